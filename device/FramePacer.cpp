/*
 * Supplies the pacers' real clock: steady-clock time and a thread sleep until a given point, in
 * one instance built on the first call and shared.
 */
#include "device/FramePacer.h"

#include <thread>

namespace
{
class SteadyPacingClock final : public PacingClock
{
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void SleepUntil (TimePoint when) override { std::this_thread::sleep_until (when); }
};
} // namespace

PacingClock& PacingClock::Steady()
{
    static SteadyPacingClock clock;
    return clock;
}
