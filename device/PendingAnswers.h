#pragma once

#include "device/SysexMessage.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

/** Which request an arriving answer belongs to. The amplifier answers every request once, in
    the order asked, but nothing in an answer names its request: an answer that comes after
    its request gave up can only be told by what was asked and sent since.

    A late answer is the answer of the very same request asked again (same command, same data,
    same answer), and is taken by it, whether it comes while that request waits or before it
    is asked. Once something was sent that may change what the amplifier answers (a preset, a
    settings document), no answer to a request asked before is taken by one asked after, and
    an answer is never taken by a request for anything else.

    A request stays owed until an answer to it, or to anything asked after it, comes: however
    late its answer, it comes before those. Only a reset, or more owed requests than any real
    exchange leaves (a silent amplifier asked again and again), forgets one unanswered.

    Not thread-safe: the link keeps it under its answer lock. */
class PendingAnswers
{
public:
    /** One request: sent as command with data, answered by answerCommand (for a frame, by the
        answer whose first data byte is answerFrame). */
    struct Request
    {
        juce::uint8 command = 0;
        std::vector<juce::uint8> data;
        int answerCommand = -1;
        int answerFrame = -1; ///< -1 when the answer is no frame

        /** True when the message has the answer command and, for a frame, the frame number
            (an answer too short to carry one is left for the reader to refuse). */
        bool IsAnsweredBy (const SysexMessage& message) const noexcept;

        /** True when an answer to the one could pass for an answer to the other. */
        bool SharesAnswersWith (const Request& other) const noexcept;

        bool operator== (const Request& other) const noexcept;
    };

    /** What became of an arriving answer. */
    enum class Arrival
    {
        forWaitingRequest, ///< the answer of the request that waits now (its own, or that of the same request asked before)
        kept, ///< the late answer of a request asked again later: kept for it
        dropped ///< nobody asked for it, or it answers a request asked before something that may have changed it
    };

    /** answerExpectedForMs: how long after its request was sent an answer is expected; one
        later is overdue. */
    explicit PendingAnswers (double answerExpectedForMs);

    /** The request is about to be sent, at nowMs: its answer is expected from now on. */
    void Asking (const Request& request, double nowMs);

    /** The request could not be sent after all: nothing will answer it. */
    void NotSent (const Request& request);

    /** Until when, at the latest, an answer is still expected that would pass for this
        request's own but is not its answer (asked before something that may have changed it,
        or asked by another request); nothing when none is. Such a request is sent only after
        that time, or once those answers are in: its own answer could not be told from them. */
    std::optional<double> OtherAnswerExpectedUntil (const Request& request, double nowMs) const;

    /** True when such an answer is still owed past the time it was expected: it may come
        later still, and only an answer to something asked after it shows that it never will. */
    bool OtherAnswerOverdue (const Request& request, double nowMs) const;

    /** Forgets the answers OtherAnswerOverdue tells of: taken for lost. */
    void GiveUpOverdue (const Request& request, double nowMs);

    /** The late answer of this very request that came while nothing waited for it, or null. */
    std::unique_ptr<SysexMessage> TakeKeptAnswer (const Request& request);

    /** Decides whose answer arrived; waiting is the request that waits for its answer now, or
        null. A kept answer is moved in; otherwise the answer is left as it is. */
    Arrival Arrived (std::unique_ptr<SysexMessage>& answer, const Request* waiting);

    /** True once an answer came after its request gave up, since the last Forget: the
        amplifier answers late. */
    bool AnswersCameLate() const noexcept { return m_AnsweredLate; }

    /** Something was sent that may change what the amplifier answers. */
    void AnswersMayChange();

    /** The link was reset or connected anew: nothing asked before is expected or kept. */
    void Forget();

private:
    struct Asked
    {
        Request request;
        juce::uint32 generation = 0; ///< the answers it was asked for
        double expectedUntilMs = 0; ///< one later is overdue
    };

    /** An answer to the one could pass for an answer to the request. */
    bool PassesFor (const Asked& asked, const Request& request) const noexcept;

    /** More owed requests than any real exchange leaves: the oldest are forgotten. */
    static constexpr size_t maxOwed = 64;

    const double m_AnswerExpectedForMs;
    std::deque<Asked> m_Asked; // oldest first: the order the amplifier answers in
    std::vector<std::pair<Request, std::unique_ptr<SysexMessage>>> m_Kept;
    juce::uint32 m_Generation = 0; // changes whenever the answers may have changed
    bool m_AnsweredLate = false;
};
