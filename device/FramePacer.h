#pragma once

#include <algorithm>
#include <chrono>

/** Time as the pacers below see it: the steady clock with a real sleep, or a test's clock
    that moves only when told to, so that pacing is tested without sleeping. */
class PacingClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PacingClock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepUntil (TimePoint when) = 0;

    /** The steady clock; it holds no state, so every pacer may share it. */
    static PacingClock& Steady();
};

/** A pause measured from the start of a send, so that the time the send itself takes
    does not add up over a stream: sends start one pause apart, never closer. */
class PacedPause
{
public:
    explicit PacedPause (int pauseMs, PacingClock& clock = PacingClock::Steady())
        : m_Clock (clock),
          m_End (clock.Now() + std::chrono::milliseconds (pauseMs))
    {
    }

    void Wait() const { m_Clock.SleepUntil (m_End); }

private:
    PacingClock& m_Clock;
    const PacingClock::TimePoint m_End;
};

/** Gives the frames of a stream their slots one pause apart. The slots follow a fixed
    schedule, so a thread that wakes a little late does not push every later frame back;
    after a long delay the schedule starts afresh instead of sending a burst to catch up.
    The next slot is taken once a send has returned, so two sends are never closer than the
    pause less a twentieth, however long the sending thread was held up in between. */
class FramePacer
{
public:
    explicit FramePacer (int pauseMs, PacingClock& clock = PacingClock::Steady())
        : m_Clock (clock),
          m_Pause (std::chrono::milliseconds (pauseMs)),
          m_Slack (m_Pause / 20),
          m_NextSlot (clock.Now())
    {
    }

    /** Waits for the next slot; call right before each send. */
    void WaitForSlot() const { m_Clock.SleepUntil (m_NextSlot); }

    /** Takes the slot after this one; call right after each send. */
    void Sent() { m_NextSlot = std::max (m_NextSlot + m_Pause, m_Clock.Now() + m_Pause - m_Slack); }

    /** The pause after the last send. */
    void Finish() const { m_Clock.SleepUntil (m_NextSlot); }

private:
    PacingClock& m_Clock;
    const PacingClock::TimePoint::duration m_Pause, m_Slack;
    PacingClock::TimePoint m_NextSlot;
};
