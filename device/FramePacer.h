#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

/** A pause measured from the start of a send, so that the time the send itself takes does
    not add up over a stream: sends start one pause apart, never closer. */
class PacedPause
{
public:
    explicit PacedPause (int pauseMs)
        : m_End (std::chrono::steady_clock::now() + std::chrono::milliseconds (pauseMs))
    {
    }

    void Wait() const { std::this_thread::sleep_until (m_End); }

private:
    std::chrono::steady_clock::time_point m_End;
};

/** Gives the frames of a stream their slots one pause apart. The slots follow a fixed
    schedule, so a thread that wakes a little late does not push every later frame back;
    after a long delay the schedule starts afresh instead of sending a burst to catch up.
    The next slot is taken once a send has returned, so two sends are never closer than the
    pause less a twentieth, however long the sending thread was held up in between. */
class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer (int pauseMs)
        : m_Pause (std::chrono::milliseconds (pauseMs)),
          m_Slack (m_Pause / 20)
    {
    }

    /** Waits for the next slot; call right before each send. */
    void WaitForSlot() const { std::this_thread::sleep_until (m_NextSlot); }

    /** Takes the slot after this one; call right after each send. */
    void Sent() { m_NextSlot = std::max (m_NextSlot + m_Pause, Clock::now() + m_Pause - m_Slack); }

    /** The pause after the last send. */
    void Finish() const { std::this_thread::sleep_until (m_NextSlot); }

private:
    const Clock::duration m_Pause, m_Slack;
    Clock::time_point m_NextSlot = Clock::now();
};
