#include <gtest/gtest.h>

#include "device/FramePacer.h"
#include "support/ManualClock.h"

#include <vector>

namespace
{
using amplora::test::ManualClock;
using std::chrono::milliseconds;

/** Sends a stream of this many frames through a pacer of 20 ms, each send taking the time the
    table gives it (and the thread waking that much later before it), and returns the start
    time of every send and the time the stream ended. */
struct Schedule
{
    std::vector<long long> starts;
    long long end = 0;
};

Schedule sendFrames (const std::vector<int>& lateMs, const std::vector<int>& sendMs)
{
    ManualClock clock;
    FramePacer pacer (20, clock);
    Schedule schedule;

    for (size_t k = 0; k < sendMs.size(); ++k)
    {
        pacer.WaitForSlot();
        clock.Pass (milliseconds (lateMs[k]));
        schedule.starts.push_back (clock.Ms());
        clock.Pass (milliseconds (sendMs[k]));
        pacer.Sent();
    }

    pacer.Finish();
    schedule.end = clock.Ms();
    return schedule;
}
} // namespace

TEST (FramePacer, GivesEachFrameItsSlot)
{
    const struct
    {
        const char* name;
        std::vector<int> lateMs, sendMs;
        std::vector<long long> starts;
        long long end;
    } cases[] = {
        { "instant sends, one pause apart", { 0, 0, 0 }, { 0, 0, 0 }, { 0, 20, 40 }, 60 },
        { "a thread that wakes a little late keeps the schedule", { 0, 1, 0 }, { 0, 0, 0 }, { 0, 21, 40 }, 60 },
        { "a send that takes long moves the next slot, never closer than 19 ms", { 0, 0, 0 }, { 0, 10, 0 }, { 0, 20, 49 }, 69 },
        { "after a long hold-up the schedule starts afresh, no burst", { 0, 50, 0, 0 }, { 0, 0, 0, 0 }, { 0, 70, 89, 109 }, 129 },
        { "one frame still pauses after it", { 0 }, { 0 }, { 0 }, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto schedule = sendFrames (c.lateMs, c.sendMs);
        EXPECT_EQ (schedule.starts, c.starts);
        EXPECT_EQ (schedule.end, c.end);
    }
}

TEST (FramePacer, PacedPauseCountsFromItsStart)
{
    ManualClock clock;
    {
        const PacedPause pause (20, clock);
        clock.Pass (milliseconds (5)); // the send
        pause.Wait();
    }
    EXPECT_EQ (clock.Ms(), 20);

    const PacedPause pause (20, clock);
    clock.Pass (milliseconds (30)); // a send longer than the pause
    pause.Wait();
    EXPECT_EQ (clock.Ms(), 50);
}
