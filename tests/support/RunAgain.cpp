#include "support/RunAgain.h"

#include <gtest/gtest.h>

namespace amplora::test
{
namespace
{
    constexpr const char* runAgainVariable = "AMPLORA_TEST_RUN_AGAIN";
    constexpr const char* ownDisplayVariable = "AMPLORA_OWN_DISPLAY";
    constexpr int launcherSkips = 77; // the launcher's exit code for "cannot run here"

    juce::String environment (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }

    /** The reason gtest printed for a skip: the lines after "Skipped", up to its next report. */
    juce::String skipReason (const juce::String& output)
    {
        return output.fromFirstOccurrenceOf ("Skipped\n", false, false).upToFirstOccurrenceOf ("[", false, false).trim();
    }
} // namespace

void runAgainThrough (const juce::StringArray& launcher)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto name = juce::String (test->test_suite_name()) + "." + test->name();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    juce::StringArray command (launcher);
    // Through a shell that waits for it: the framework reads a process killed by a signal (a
    // crash, or a sanitizer's abort at exit) as exit code 0; the shell turns it into 128 + the
    // signal's number.
    command.addArray ({ "env", juce::String (runAgainVariable) + "=1", "bash", "-c", "\"$@\"; exit $?", "run-again", self, "--gtest_filter=" + name });

    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start: " << command.joinIntoString (" ");
        return;
    }

    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    const auto exitCode = (int) child.getExitCode();

    if (exitCode == launcherSkips && ! output.contains ("[ RUN      ]"))
        GTEST_SKIP() << output.trim();

    if (exitCode == 0 && output.contains ("[  SKIPPED ] 1 test"))
        GTEST_SKIP() << skipReason (output);

    // A process killed by a signal (a crash) reads as exit code 0: only its summary says it passed.
    EXPECT_TRUE (exitCode == 0 && output.contains ("[  PASSED  ] 1 test"))
        << "run again through \"" << launcher.joinIntoString (" ") << "\", it did not pass (exit code " << exitCode << "):\n"
        << output;
}

bool isRunAgain()
{
    return environment (runAgainVariable).isNotEmpty();
}

juce::StringArray withoutADisplay()
{
    // Without DISPLAY the framework tries ":0", which may well be there: a display that
    // cannot exist stands for none.
    return { "env", "DISPLAY=:65535" };
}

juce::StringArray onADisplayOfItsOwn()
{
    return { "bash", juce::File (AMPLORA_SOURCE_DIR).getChildFile ("tests/support/on-own-display.sh").getFullPathName() };
}

bool isOnADisplayOfItsOwn()
{
    const auto display = environment ("DISPLAY");
    return display.isNotEmpty() && environment (ownDisplayVariable) == display;
}
} // namespace amplora::test
