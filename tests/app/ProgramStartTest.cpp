/*
 * Checks start-up: runProgram launches the built executable behind a command prefix and collects
 * its output and exit code. The window test builds the main window directly under a desktop lock
 * and a temporary home.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/AmploraApplication.h"
#include "support/DesktopLock.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

namespace
{
struct ProgramRun
{
    int exitCode = -1;
    juce::String output;
};

ProgramRun runProgram (const juce::StringArray& environmentPrefix)
{
    juce::StringArray command (environmentPrefix);
    command.add (AMPLORA_PROGRAM_PATH);

    juce::ChildProcess process;
    ProgramRun run;

    if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = process.readAllProcessOutput();
        // A process that never starts, or outlives ten seconds, keeps exitCode at -1, which counts
        // as a failure.
        run.exitCode = process.waitForProcessToFinish (10000) ? (int) process.getExitCode() : -1;
    }

    return run;
}
} // namespace

TEST (ProgramStart, WithoutADisplayItSaysSoInOneLineAndFails)
{
    // An empty DISPLAY and ":987" must each give a nonzero exit and one line mentioning the
    // display.
    for (auto* display : { "", ":987" })
    {
        SCOPED_TRACE (display);
        const auto run = runProgram ({ "env", juce::String ("DISPLAY=") + display });

        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.containsIgnoreCase ("display"));
        // trimEnd drops the trailing newline, so any newline still found means a second line.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    }
}

TEST (MainWindow, OpensTitledAmploraAndClosesCleanly)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    auto window = std::make_unique<AmploraApplication::MainWindow>();
    EXPECT_EQ (window->getName(), "Amplora");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    window.reset();
}
