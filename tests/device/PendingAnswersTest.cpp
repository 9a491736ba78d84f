/*
 * Table-drives PendingAnswers through scripted steps. Each case builds a fresh instance whose
 * answers are expected for two waits of 100 ms, then replays sends, resets and tagged arrivals in
 * order and checks what each query returns. An arriving answer goes to the request now waiting, is
 * kept for the same request asked later, or is dropped. After AnswersMayChange, an answer to an
 * earlier send is still owed but is dropped when it comes, and an owed answer past its time counts
 * as overdue until a later answer shows it never comes. A second test bounds how many owed answers
 * are remembered.
 */
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "device/PendingAnswers.h"

#include <optional>

namespace
{
using Request = PendingAnswers::Request;
using Arrival = PendingAnswers::Arrival;

/** An answer is expected for two waits of this length after its request was sent. */
constexpr double waitMs = 100;

// The last two fields are the answer command and the answer frame, -1 meaning the answer carries
// no frame number.
const Request revision { DeviceCommand::GetSvnRev, {}, DeviceCommand::SvnRev, -1 };
const Request serialNumber { DeviceCommand::GetSerialNo, {}, DeviceCommand::SerialNo, -1 };
// Both frame reads expect the same answer command, so only the frame number tells their answers
// apart.
const Request frame1 { DeviceCommand::ReadAuxData, { 1 }, DeviceCommand::AuxData, 1 };
const Request frame2 { DeviceCommand::ReadAuxData, { 2 }, DeviceCommand::AuxData, 2 };
// Asks with a different command but expects the same answer command as revision, so the two
// compete for one kind of answer.
const Request otherRevisionRequest { DeviceCommand::TestCommand, {}, DeviceCommand::SvnRev, -1 };

/** The amplifier's answer to a request; tag tells answers apart. */
std::unique_ptr<SysexMessage> answerTo (const Request& request, juce::uint8 tag)
{
    std::vector<juce::uint8> data;

    // A framed answer starts with its frame number and a further byte. In both forms the tag is
    // the last data byte, which the takeKept check reads back with getLast.
    if (request.answerFrame >= 0)
        data = { (juce::uint8) request.answerFrame, 1 };

    data.push_back (tag);
    return std::make_unique<SysexMessage> (4, (juce::uint8) request.answerCommand, data.data(), (juce::uint32) data.size());
}

/** One thing that happens to the pending answers, and what must come of it. */
struct Step
{
    enum Kind
    {
        ask, ///< request is sent at atMs
        notSent, ///< request could not be sent after all
        change, ///< something was sent that may change the answers
        forget, ///< the link was reset
        arrive, ///< the answer tagged tag to request arrives at atMs while waiting waits
        takeKept, ///< request is asked again: the kept answer tagged tag, or none (tag 0)
        othersUntil, ///< request is to be sent at atMs: until when another answer may pass for its own (negative: none)
        overdue ///< request is to be sent at atMs: whether such an answer is owed past its time (tag 1) or not (tag 0)
    };

    // Which fields a step uses depends on kind: tag doubles as the expected flag of an overdue
    // step, and an untilMs below zero stands for no time at all.
    Kind kind;
    const Request* request = nullptr;
    double atMs = 0;
    juce::uint8 tag = 0;
    const Request* waiting = nullptr;
    // Only arrive steps set this; every other kind leaves the default.
    Arrival arrival = Arrival::dropped;
    double untilMs = -1;
};

// The helpers fill Step in aggregate order, so each argument must stay in the position of its
// field.
Step ask (const Request& request, double atMs) { return { Step::ask, &request, atMs }; }
Step notSent (const Request& request) { return { Step::notSent, &request }; }
Step change() { return { Step::change }; }
Step forget() { return { Step::forget }; }
Step arrive (const Request& request, juce::uint8 tag, double atMs, const Request* waiting, Arrival arrival) { return { Step::arrive, &request, atMs, tag, waiting, arrival }; }
Step takeKept (const Request& request, juce::uint8 tag) { return { Step::takeKept, &request, 0, tag }; }
Step othersUntil (const Request& request, double atMs, double untilMs) { return { Step::othersUntil, &request, atMs, 0, nullptr, Arrival::dropped, untilMs }; }
Step overdue (const Request& request, double atMs, bool isOverdue) { return { Step::overdue, &request, atMs, (juce::uint8) (isOverdue ? 1 : 0) }; }
} // namespace

// Trace of the second case: revision is asked at 0 and again at 100. The answer tagged 1 at 150
// goes to the waiting request. The one tagged 2 at 250 finds nobody waiting and is kept. The next
// ask takes it, and the ask after that finds nothing left to take.
TEST (PendingAnswers, ALateAnswerBelongsToTheSameRequestAskedAgainUntilSomethingIsSent)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "on time", { ask (revision, 0), arrive (revision, 1, 10, &revision, Arrival::forWaitingRequest), takeKept (revision, 0) } },
        { "late, while the same request waits; its own answer is kept",
          { ask (revision, 0), ask (revision, 100), arrive (revision, 1, 150, &revision, Arrival::forWaitingRequest), arrive (revision, 2, 250, nullptr, Arrival::kept), takeKept (revision, 2), takeKept (revision, 0) } },
        { "late, before the same request is asked", { ask (revision, 0), arrive (revision, 1, 150, nullptr, Arrival::kept), takeKept (revision, 1) } },
        { "the latest late answer is kept",
          { ask (revision, 0), ask (revision, 100), arrive (revision, 1, 150, nullptr, Arrival::kept), arrive (revision, 2, 160, nullptr, Arrival::kept), takeKept (revision, 2), takeKept (revision, 0) } },
        { "late, while the same request waits after something was sent",
          { ask (revision, 0), change(), ask (revision, 100), arrive (revision, 1, 150, &revision, Arrival::dropped), arrive (revision, 2, 160, &revision, Arrival::forWaitingRequest) } },
        { "late, kept, then something was sent", { ask (revision, 0), arrive (revision, 1, 150, nullptr, Arrival::kept), change(), takeKept (revision, 0) } },
        { "late, while another request waits",
          { ask (serialNumber, 0), ask (revision, 100), arrive (serialNumber, 1, 150, &revision, Arrival::kept), arrive (revision, 2, 160, &revision, Arrival::forWaitingRequest), takeKept (serialNumber, 1) } },
        { "late frame while the next frame waits",
          { ask (frame1, 0), ask (frame2, 100), arrive (frame1, 1, 150, &frame2, Arrival::kept), arrive (frame2, 2, 160, &frame2, Arrival::forWaitingRequest), takeKept (frame1, 1), takeKept (frame2, 0) } },
        { "answered in order: the oldest request of the same answer is answered first",
          { ask (frame1, 0), change(), ask (frame2, 10), ask (frame1, 20), arrive (frame1, 1, 30, &frame1, Arrival::dropped), arrive (frame1, 2, 40, &frame1, Arrival::forWaitingRequest) } },
        { "an answer nobody asked for", { ask (revision, 0), arrive (serialNumber, 1, 10, &revision, Arrival::dropped), arrive (frame1, 1, 10, &revision, Arrival::dropped) } },
        { "an answer not come two waits after its request is overdue, and still told apart when it comes",
          { ask (revision, 0), change(), othersUntil (revision, 201, -1), overdue (revision, 201, true), ask (revision, 201), arrive (revision, 1, 500, &revision, Arrival::dropped), overdue (revision, 501, false), arrive (revision, 2, 510, &revision, Arrival::forWaitingRequest) } },
        { "an answer to something asked after an overdue one shows that it never comes",
          { ask (revision, 0), change(), overdue (revision, 201, true), ask (serialNumber, 201), arrive (serialNumber, 1, 210, &serialNumber, Arrival::forWaitingRequest), overdue (revision, 211, false), ask (revision, 211), arrive (revision, 2, 220, &revision, Arrival::forWaitingRequest) } },
        { "an answer to something asked before an overdue one shows nothing",
          { ask (serialNumber, 0), ask (revision, 10), change(), arrive (serialNumber, 1, 150, nullptr, Arrival::dropped), overdue (revision, 211, true) } },
        { "the same request asked again is never overdue", { ask (revision, 0), overdue (revision, 500, false), ask (frame1, 500), overdue (frame2, 900, false) } },
        { "a request not sent owes nothing", { ask (revision, 0), notSent (revision), change(), ask (revision, 10), arrive (revision, 2, 20, &revision, Arrival::forWaitingRequest) } },
        { "the same request asked again waits for no other answer", { ask (revision, 0), othersUntil (revision, 50, -1) } },
        { "after something was sent, an earlier answer is awaited until it comes",
          { ask (revision, 0), change(), othersUntil (revision, 50, 200), arrive (revision, 1, 60, nullptr, Arrival::dropped), othersUntil (revision, 70, -1) } },
        { "after something was sent, an earlier answer is awaited no longer than it is expected",
          { ask (revision, 0), ask (revision, 100), change(), othersUntil (revision, 150, 300), othersUntil (revision, 250, 300), othersUntil (revision, 301, -1) } },
        { "another request of the same answer is awaited", { ask (otherRevisionRequest, 0), othersUntil (revision, 10, 200) } },
        { "other answers are no reason to wait", { ask (frame1, 0), ask (serialNumber, 0), change(), othersUntil (frame2, 10, -1), othersUntil (revision, 10, -1) } },
        { "nothing asked before a reset is owed or kept",
          { ask (serialNumber, 0), arrive (serialNumber, 1, 150, nullptr, Arrival::kept), ask (revision, 160), forget(), takeKept (serialNumber, 0), arrive (revision, 1, 170, nullptr, Arrival::dropped) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh instance per case, so no state carries from one case into the next; answers are
        // expected for 2 × 100 = 200 ms, which is why 201 ms is just past time for a request sent
        // at 0.
        PendingAnswers pending (2 * waitMs);
        int stepNumber = 0;

        for (const auto& step : c.steps)
        {
            // Numbered from 1 within a case, so a failed expectation points at the exact step.
            SCOPED_TRACE ("step " + std::to_string (++stepNumber));

            switch (step.kind)
            {
                case Step::ask:
                    // ask, notSent, change and forget only alter state; the checks happen in the
                    // other four kinds.
                    pending.Asking (*step.request, step.atMs);
                    break;
                case Step::notSent:
                    pending.NotSent (*step.request);
                    break;
                case Step::change:
                    pending.AnswersMayChange();
                    break;
                case Step::forget:
                    pending.Forget();
                    break;

                case Step::arrive:
                {
                    auto answer = answerTo (*step.request, step.tag);
                    EXPECT_EQ (pending.Arrived (answer, step.waiting), step.arrival);
                    // Arrived empties the unique_ptr exactly when it keeps the answer; an answer
                    // forwarded to the waiting request or dropped stays with the caller.
                    EXPECT_EQ (answer == nullptr, step.arrival == Arrival::kept) << "only a kept answer is taken in";
                    break;
                }

                case Step::othersUntil:
                {
                    const auto until = pending.OtherAnswerExpectedUntil (*step.request, step.atMs);
                    // An untilMs below zero means no other answer should be expected, so it is
                    // compared as nullopt.
                    EXPECT_EQ (until, step.untilMs >= 0 ? std::optional<double> (step.untilMs) : std::nullopt);
                    break;
                }

                case Step::overdue:
                    EXPECT_EQ (pending.OtherAnswerOverdue (*step.request, step.atMs), step.tag != 0);
                    break;

                case Step::takeKept:
                {
                    const auto kept = pending.TakeKeptAnswer (*step.request);
                    // A missing kept answer compares as nullopt, which matches an expected tag of
                    // 0.
                    const auto tag = kept != nullptr ? std::optional<int> (kept->GetData().getLast()) : std::nullopt;
                    EXPECT_EQ (tag, step.tag != 0 ? std::optional<int> (step.tag) : std::nullopt);
                    break;
                }
            }
        }
    }
}

// Revision is asked at 0 and the answers then may change. The next step confirms its answer is
// overdue 201 ms later, past the 200 ms it was expected for.
TEST (PendingAnswers, ASilentAmplifierAskedAgainAndAgainIsOwedABoundedNumberOfAnswers)
{
    PendingAnswers pending (2 * waitMs);
    pending.Asking (revision, 0);
    pending.AnswersMayChange();
    ASSERT_TRUE (pending.OtherAnswerOverdue (revision, 201));

    // Every request to it stays owed: past any real exchange, the oldest are forgotten.
    for (int k = 0; k < 63; ++k)
        pending.Asking (serialNumber, 300 + k);
    // The 63 asks at 300 to 362 still leave the revision asked at 0 remembered, so it stays
    // overdue at 400.
    EXPECT_TRUE (pending.OtherAnswerOverdue (revision, 400)) << "a few dozen owed answers are all remembered";

    // One more ask makes the revision the one that is forgotten, so at 401 nothing is overdue any
    // more.
    pending.Asking (serialNumber, 400);
    EXPECT_FALSE (pending.OtherAnswerOverdue (revision, 401));
}
