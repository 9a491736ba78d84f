#include <gtest/gtest.h>

#include "support/RunAgain.h"

// A window test run where DISPLAY names an X server that does not answer (a shell left over
// from a remote session, a display that has gone) skips, as it does with DISPLAY unset,
// rather than crash when it puts its first window on the desktop.
TEST (WindowTestsWithoutADisplay, SkipRatherThanCrashWhenDisplayNamesNoServer)
{
    const char* windowTests[] = {
        "MainWindow.OpensTitledAmploraAndClosesCleanly",
        "PasswordDialog.AsksInARealWindow",
        "ProgramDialog.RealWindowAnswersReturnSpaceAndEscape",
        "SaveAsBox.AsksBeforeAnExistingFileIsReplaced",
        "SaveFileDialog.ChooserClosedByTheWindowManagerCancels",
        "DiagramReadback.ALockedDeviceReadsBackThroughTheLinkAndThePasswordDialog",
        "FirmwareUpdateWizardThreads.UpdatesAnOlderAmplifierUntilItRunsTheCarriedFirmware",
        "EQDialogTest.RealWindowFollowsEditsWhileModalAndEndsWithOkOrCancel",
        "Snapshots.MessageBoxInTheDefaultLook",
    };

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (const auto* test : windowTests)
    {
        SCOPED_TRACE (test);
        auto command = amplora::test::withoutADisplay();
        command.addArray ({ self, juce::String ("--gtest_filter=") + test });

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (60000));

        // A crash reads as exit code 0: only gtest's own summary says that the test skipped
        // (a text this test must not print itself: ctest would take it for a skip).
        const bool skipped = child.getExitCode() == 0 && output.contains (juce::String ("[  SKIPPED") + " ] 1 test");
        EXPECT_TRUE (skipped) << "it did not skip; its last lines:\n"
                              << output.substring (juce::jmax (0, output.length() - 400));
    }
}
