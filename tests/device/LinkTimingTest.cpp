/*
 * Pins every default of LinkTiming, so any changed wait shows up here. The expected 1000 ms answer
 * wait equals 200 polls of 5 ms each.
 */
#include <gtest/gtest.h>

#include "device/LinkTiming.h"

TEST (LinkTiming, DefaultsAreTheProtocolsWaits)
{
    const LinkTiming timing;
    EXPECT_EQ (timing.pollIntervalMs, 5);
    EXPECT_EQ (timing.maxPolls, 200);
    EXPECT_EQ (timing.AnswerWaitMs(), 1000);
    EXPECT_EQ (timing.framePauseMs, 20);
    EXPECT_EQ (timing.blockPauseMs, 20);
    EXPECT_EQ (timing.idleTickMs, 200);
    EXPECT_EQ (timing.uploadTickMs, 20);
    EXPECT_EQ (timing.usbConfirmTicks, 2);
    EXPECT_EQ (timing.settleTicks, 2);
}
