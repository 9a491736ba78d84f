#pragma once

#include <juce_core/juce_core.h>

namespace amplora::test
{
/** Runs the running test again in a process of its own, started through `launcher` (a
    command and its first arguments, put before the test program), and reports that run as
    this one: its failures with its output, or its skip with its reason. Use it through
    AMPLORA_RUN_AGAIN_THROUGH at the start of a test. */
void runAgainThrough (const juce::StringArray& launcher);

/** True in the process that runAgainThrough started, where the test goes on. */
bool isRunAgain();

/** A launcher that takes the X display away: for what the program does without one. */
juce::StringArray withoutADisplay();

/** A launcher that puts the test on an X server of its own, with a window manager: for a
    test that clicks with the real pointer. On the display the other tests share, such a
    click lands on whatever window is on top at that spot, another test's included (its
    close button, say). Skips the test when Xvfb or openbox is missing. */
juce::StringArray onADisplayOfItsOwn();

/** Whether this process is on an X server that onADisplayOfItsOwn started for it. */
bool isOnADisplayOfItsOwn();
} // namespace amplora::test

/** Runs the rest of the test in a process started through that launcher (see
    runAgainThrough), and nothing more in this one. */
#define AMPLORA_RUN_AGAIN_THROUGH(launcher)        \
    if (! amplora::test::isRunAgain())             \
    {                                              \
        amplora::test::runAgainThrough (launcher); \
        return;                                    \
    }
