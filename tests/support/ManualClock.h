#pragma once

#include "device/FramePacer.h"

namespace amplora::test
{
/** A clock that moves only when a pacer sleeps on it or the test lets time pass. */
class ManualClock final : public PacingClock
{
public:
    TimePoint Now() const override { return m_Now; }
    void SleepUntil (TimePoint when) override { m_Now = std::max (m_Now, when); }

    void Pass (std::chrono::milliseconds duration) { m_Now += duration; }
    long long Ms() const { return std::chrono::duration_cast<std::chrono::milliseconds> (m_Now.time_since_epoch()).count(); }

private:
    TimePoint m_Now {};
};
} // namespace amplora::test
