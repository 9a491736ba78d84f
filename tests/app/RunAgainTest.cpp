#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/RunAgain.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
/** How the process run again ends once its test has passed, told through the environment. */
constexpr const char* endingVariable = "AMPLORA_TEST_RUN_AGAIN_ENDING";

/** A crash on the way out, after gtest has printed its summary: a fault in shutdown, or a
    sanitizer that reports a leak at exit and aborts (abort_on_error=1, as the sanitizer
    stage runs). No core file is left behind. */
void endAsAsked()
{
    const auto ending = juce::SystemStats::getEnvironmentVariable (endingVariable, {});

    if (ending == "normally")
        return;

    const rlimit noCore { 0, 0 };
    setrlimit (RLIMIT_CORE, &noCore);

    if (ending == "abort")
        std::atexit ([]
                     { std::abort(); });
    else if (ending == "segfault")
        std::atexit ([]
                     { std::raise (SIGSEGV); });
    else if (ending == "exit code 1")
        std::atexit ([]
                     { std::_Exit (1); });
}

juce::StringArray endingThen (const char* ending, const juce::StringArray& launcher)
{
    juce::StringArray command { "env", juce::String (endingVariable) + "=" + ending };
    command.addArray (launcher);
    return command;
}
} // namespace

// A test run again reports what its process did: a process that passed its test and then died
// on the way out did not pass, whichever launcher started it.
TEST (RunAgain, AProcessThatDiesAfterItsTestPassedFails)
{
    if (amplora::test::isRunAgain())
    {
        endAsAsked();
        return;
    }

    struct Case
    {
        const char* what;
        const char* ending;
        juce::StringArray launcher;
        bool fails;
    };

    const Case cases[] = {
        { "without a display, ends normally", "normally", amplora::test::withoutADisplay(), false },
        { "without a display, exits with 1", "exit code 1", amplora::test::withoutADisplay(), true },
        { "without a display, aborts at exit", "abort", amplora::test::withoutADisplay(), true },
        { "without a display, crashes at exit", "segfault", amplora::test::withoutADisplay(), true },
        { "on a display of its own, aborts at exit", "abort", amplora::test::onADisplayOfItsOwn(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ::testing::TestPartResultArray reported;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercept (::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
            amplora::test::runAgainThrough (endingThen (c.ending, c.launcher));
        }

        bool failed = false;

        for (int i = 0; i < reported.size(); ++i)
            failed = failed || reported.GetTestPartResult (i).failed();

        EXPECT_EQ (failed, c.fails) << (failed ? "reported as failed" : "reported as passed");
    }
}

//==============================================================================
namespace
{
/** The lines a child process has written so far, waiting for at least `count` of them. */
juce::StringArray firstLines (juce::ChildProcess& child, int count)
{
    juce::String text;
    char c = 0;

    // One byte at a time: a read waits until its buffer is full.
    while (text.retainCharacters ("\n").length() < count && child.readProcessOutput (&c, 1) == 1)
        text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);

    return juce::StringArray::fromLines (text.trimEnd());
}

bool isAlive (int pid)
{
    return pid > 0 && ::kill (pid, 0) == 0;
}

/** Whether the process has gone within a few seconds. */
bool endsSoon (int pid)
{
    for (int round = 0; round < 50 && isAlive (pid); ++round)
        juce::Thread::sleep (100);

    return ! isAlive (pid);
}
} // namespace

// The X server and window manager started for a test end with their launcher, whichever way it
// ends: its command done, or the launcher itself stopped by a signal (a runner or a user
// stopping the test), rather than stay on the machine.
TEST (ADisplayOfItsOwn, EndsWithItsLauncherHoweverTheLauncherEnds)
{
    struct Case
    {
        const char* what;
        int signal; ///< sent to the launcher alone; 0: its command ends by itself
    };

    const Case cases[] = {
        { "its command ends", 0 },
        { "SIGTERM to the launcher", SIGTERM },
        { "SIGHUP to the launcher", SIGHUP },
        { "SIGINT to the launcher", SIGINT },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The launcher's process id, then the display and the process id of its command.
        juce::StringArray command { "bash", "-c", "echo $$; exec \"$@\"", "launcher" };
        command.addArray (amplora::test::onADisplayOfItsOwn());
        command.addArray ({ "bash", "-c", c.signal == 0 ? "echo $DISPLAY $$; exec sleep 2" : "echo $DISPLAY $$; exec sleep 10" });

        juce::ChildProcess launcher;
        ASSERT_TRUE (launcher.start (command, juce::ChildProcess::wantStdOut));
        const auto lines = firstLines (launcher, 2);

        if (lines[1].startsWith ("needs") || lines[1].startsWith ("Xvfb did not start"))
            GTEST_SKIP() << lines[1];

        ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("|");
        const auto launcherId = lines[0].getIntValue();
        const auto display = lines[1].upToFirstOccurrenceOf (" ", false, false);
        const auto commandId = lines[1].fromFirstOccurrenceOf (" ", false, false).getIntValue();
        // The server writes its process id into its display's lock file.
        const auto lock = juce::File ("/tmp/.X" + display.fromFirstOccurrenceOf (":", false, false) + "-lock");
        const auto serverId = lock.loadFileAsString().trim().getIntValue();
        ASSERT_TRUE (isAlive (serverId)) << "no server of " << display << " in " << lock.getFullPathName();

        if (c.signal != 0)
            ::kill (launcherId, c.signal);

        EXPECT_TRUE (endsSoon (serverId)) << "the server of " << display << " outlived its launcher";

        // Whatever the outcome, nothing is left running.
        for (auto id : { commandId, serverId })
            if (isAlive (id))
                ::kill (id, SIGTERM);

        ASSERT_TRUE (endsSoon (serverId));

        launcher.waitForProcessToFinish (5000);
    }
}
