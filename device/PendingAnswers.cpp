/*
 * Tracks the requests whose answers are owed, in the order asked, and matches each arriving answer
 * to the oldest request it could answer. A generation counter marks requests asked before the last
 * AnswersMayChange, and their answers are dropped. Answers to current requests that nobody is
 * waiting for are kept until TakeKeptAnswer claims them. The owed list holds at most maxOwed
 * entries, and the oldest entry is dropped first. Forget clears everything, including the flag
 * recording that the amplifier answered late.
 */
#include "device/PendingAnswers.h"

bool PendingAnswers::Request::IsAnsweredBy (const SysexMessage& message) const noexcept
{
    // A negative answerCommand never matches. A negative answerFrame, or an answer with no data,
    // matches any frame; otherwise answerFrame 3 matches only an answer whose first data byte is
    // 3.
    if (answerCommand < 0 || (int) message.GetCommandId() != answerCommand)
        return false;

    return answerFrame < 0 || message.GetData().isEmpty() || (int) message.GetData()[0] == answerFrame;
}

bool PendingAnswers::Request::SharesAnswersWith (const Request& other) const noexcept
{
    // Two requests share answers when one answer could satisfy both: the same answer command, and
    // the same frame or either one accepting any frame.
    return answerCommand == other.answerCommand && (answerFrame == other.answerFrame || answerFrame < 0 || other.answerFrame < 0);
}

bool PendingAnswers::Request::operator== (const Request& other) const noexcept
{
    return command == other.command && data == other.data && answerCommand == other.answerCommand && answerFrame == other.answerFrame;
}

//==============================================================================
PendingAnswers::PendingAnswers (double answerExpectedForMs)
    : m_AnswerExpectedForMs (answerExpectedForMs)
{
}

void PendingAnswers::Asking (const Request& request, double nowMs)
{
    if (m_Asked.size() >= maxOwed)
        m_Asked.pop_front();

    // The answer is expected until answerExpectedForMs after asking; asked at 1000 ms with 2000
    // ms, that is until 3000 ms.
    m_Asked.push_back ({ request, m_Generation, nowMs + m_AnswerExpectedForMs });
}

void PendingAnswers::NotSent (const Request& request)
{
    // Searching from the newest removes the latest of several equal requests.
    // std::next(asked).base() gives the forward iterator to that same element.
    const auto asked = std::find_if (m_Asked.rbegin(), m_Asked.rend(), [&request] (const Asked& candidate)
                                     { return candidate.request == request; });

    if (asked != m_Asked.rend())
        m_Asked.erase (std::next (asked).base());
}

bool PendingAnswers::PassesFor (const Asked& asked, const Request& request) const noexcept
{
    // An entry passes for the request when it shares its answers, except when it is this very
    // request asked in the current generation.
    return asked.request.SharesAnswersWith (request) && (asked.generation != m_Generation || ! (asked.request == request));
}

std::optional<double> PendingAnswers::OtherAnswerExpectedUntil (const Request& request, double nowMs) const
{
    std::optional<double> until;

    // Takes the latest expectation among entries that are not yet overdue; if there are none, the
    // optional stays empty.
    for (const auto& asked : m_Asked)
        if (PassesFor (asked, request) && asked.expectedUntilMs >= nowMs)
            until = juce::jmax (until.value_or (asked.expectedUntilMs), asked.expectedUntilMs);

    return until;
}

bool PendingAnswers::OtherAnswerOverdue (const Request& request, double nowMs) const
{
    return std::any_of (m_Asked.begin(), m_Asked.end(), [this, &request, nowMs] (const Asked& asked)
                        { return PassesFor (asked, request) && asked.expectedUntilMs < nowMs; });
}

void PendingAnswers::GiveUpOverdue (const Request& request, double nowMs)
{
    // Removes only the overdue entries that could be mistaken for the request's answer; all other
    // entries stay owed.
    m_Asked.erase (std::remove_if (m_Asked.begin(), m_Asked.end(), [this, &request, nowMs] (const Asked& asked)
                                   { return PassesFor (asked, request) && asked.expectedUntilMs < nowMs; }),
                   m_Asked.end());
}

std::unique_ptr<SysexMessage> PendingAnswers::TakeKeptAnswer (const Request& request)
{
    const auto kept = std::find_if (m_Kept.begin(), m_Kept.end(), [&request] (const auto& candidate)
                                    { return candidate.first == request; });

    if (kept == m_Kept.end())
        return nullptr;

    // A kept answer is handed out only once.
    auto answer = std::move (kept->second);
    m_Kept.erase (kept);
    return answer;
}

PendingAnswers::Arrival PendingAnswers::Arrived (std::unique_ptr<SysexMessage>& answer, const Request* waiting)
{
    // The amplifier answers in order: of the requests this could answer, the oldest is
    // answered, and every request asked before it that is still owed never will be.
    const auto asked = std::find_if (m_Asked.begin(), m_Asked.end(), [&answer] (const Asked& candidate)
                                     { return candidate.request.IsAnsweredBy (*answer); });

    if (asked == m_Asked.end())
        return Arrival::dropped;

    auto answered = std::move (*asked);
    // Erasing up to and including the match also drops every older entry, which the in-order rule
    // says will never be answered.
    m_Asked.erase (m_Asked.begin(), std::next (asked));

    // The waiting request was asked last: an answer to anything asked before it came after
    // its request gave up.
    const auto isWaitingRequests = [waiting] (const Asked& candidate)
    { return waiting != nullptr && candidate.request == *waiting; };

    // Late when the answer is for something other than the waiting request, or when a newer entry
    // for the waiting request remains, which means an earlier ask of it was the one answered.
    if (! isWaitingRequests (answered) || std::any_of (m_Asked.begin(), m_Asked.end(), isWaitingRequests))
        m_AnsweredLate = true;

    // An answer to a request from an older generation is dropped, but erasing it above still
    // cleared the entries before it.
    if (answered.generation != m_Generation)
        return Arrival::dropped;

    if (waiting != nullptr && *waiting == answered.request)
        return Arrival::forWaitingRequest;

    const auto kept = std::find_if (m_Kept.begin(), m_Kept.end(), [&answered] (const auto& candidate)
                                    { return candidate.first == answered.request; });

    // Only the newest answer per request is kept.
    if (kept != m_Kept.end())
        kept->second = std::move (answer);
    else
        m_Kept.emplace_back (std::move (answered.request), std::move (answer));

    return Arrival::kept;
}

void PendingAnswers::AnswersMayChange()
{
    // Owed entries stay in the list under the old generation, so their answers are dropped yet
    // still clear the older entries when they arrive.
    ++m_Generation;
    m_Kept.clear();
}

void PendingAnswers::Forget()
{
    AnswersMayChange();
    m_Asked.clear();
    m_AnsweredLate = false;
}
