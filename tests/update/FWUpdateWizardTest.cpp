#include <gtest/gtest.h>

#include "WizardDriver.h"
#include "device/AmploraCom.h"
#include "support/ConnectedAmplifier.h"
#include "support/WindowManager.h"
#include "update/FirmwareUpdateDialog.h"

#include <thread>

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;
using amplora::test::WizardDriver;

namespace
{
const juce::String required ("Firmware Update Required!");
const juce::String enableUpdateMode ("Enable Firmware Update Mode");
const juce::String readyToUpdate ("Firmware Update");
const juce::String complete ("Firmware Update Complete!");
const juce::String failed ("Firmware Update Failed!");
const juce::String newer ("Newer Firmware Detected!");

const juce::String timedOutText (FWUpdateWizard::m_pTexts[FailedAwaitingUpdateMode]);
const juce::String notStartedText (FWUpdateWizard::m_pTexts[UploadNotStartedTexts]);

/** The link's state machine on its own timer, quick enough that an upload of the carried
    image takes about a second. */
LinkTiming quickLink()
{
    auto timing = ConnectedAmplifier::QuickTiming();
    timing.idleTickMs = 5;
    timing.uploadTickMs = 1;
    return timing;
}

/** A wizard in a hurry; the time-out stays well beyond a whole upload. */
WizardTiming quickWizard (int passLimit = 1500)
{
    WizardTiming timing;
    timing.passMs = 10;
    timing.passLimit = passLimit;
    timing.settleMs = 20;
    timing.dispatchRoundMs = 10;
    return timing;
}

/** An amplifier of a catalogue model on the program's link, connected by the link's own
    ticks in a running message loop. */
struct UpdateRig
{
    explicit UpdateRig (juce::uint32 revision, const LinkTiming& timing = quickLink())
        : amplifier (ConnectedAmplifier::CatalogueProduct (4)),
          link (amplifier, amplifier, timing)
    {
        amplifier.SetRevision (revision);
    }

    bool connect (SimulatedAmplifier::Mode mode = SimulatedAmplifier::Mode::Application)
    {
        amplifier.PlugIn (mode);
        return waitForLink (mode == SimulatedAmplifier::Mode::Application ? BaseCom::ConnectedToAppl : BaseCom::ConnectedToBoot);
    }

    bool waitForLink (int state)
    {
        for (int round = 0; round < 1000 && link.GetComState() != state; ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return link.GetComState() == state;
    }

    int runWizard (const WizardTiming& timing = quickWizard()) { return ModalFirmwareUpdateDialog (timing).run (link); }

    SimulatedAmplifier amplifier;
    AmploraCom link;
};

/** What a window manager does when the user closes the wizard's window. */
void closeWindow (FWUpdateWizard& wizard)
{
    wizard.findParentComponentOfClass<juce::DialogWindow>()->userTriedToCloseWindow();
}

bool hasDisplay()
{
    return amplora::test::hasDisplay();
}

#define SKIP_WITHOUT_DISPLAY() \
    if (! hasDisplay())        \
    GTEST_SKIP() << "needs an X display"
} // namespace

TEST (FirmwareUpdateWizardThreads, UpdatesAnOlderAmplifierUntilItRunsTheCarriedFirmware)
{
    SKIP_WITHOUT_DISPLAY();

    // Found running its old firmware, or already in update mode (after an earlier failure).
    for (auto foundIn : { SimulatedAmplifier::Mode::Application, SimulatedAmplifier::Mode::BootLoader })
    {
        SCOPED_TRACE (foundIn == SimulatedAmplifier::Mode::Application ? "application" : "update mode");
        UpdateRig rig (900);
        ASSERT_TRUE (rig.connect (foundIn));

        WizardDriver driver ({
            WizardDriver::clickNextOn (required),
            WizardDriver::clickNextOn (readyToUpdate),
            WizardDriver::clickNextOn (complete),
        });
        const auto result = rig.runWizard();

        EXPECT_EQ (driver.failure, "");
        EXPECT_EQ (result, 1);
        EXPECT_EQ (driver.statesSeen, (std::vector<int> { UpdateRequired, AwaitingUpdateMode, ReadyToUpdate, Updating, UpdateComplete }));
        EXPECT_EQ (driver.lastText, FWUpdateWizard::m_pTexts[UpdateComplete]);
        EXPECT_TRUE (rig.amplifier.GetLastUpload().complete);
        EXPECT_EQ (rig.amplifier.GetUploadCount(), 1);
        EXPECT_EQ (rig.link.NeedsFirmwareUpdate(), AmploraCom::Same);
    }
}

TEST (FirmwareUpdateWizardThreads, OffersANewerAmplifierTheWayBackAndLetsItBeCancelled)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (930);
    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
        WizardDriver::clickNextOn (newer),
        WizardDriver::clickCancelOn (enableUpdateMode),
    });
    const auto result = rig.runWizard();

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 0);
    EXPECT_EQ (driver.statesSeen.front(), NewerFirmware);
    EXPECT_EQ (rig.amplifier.GetUploadCount(), 0);
}

TEST (FirmwareUpdateWizardThreads, ClosingItsWindowFromOutsideBeforeTheUploadIsCancel)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
                             WizardDriver::on (required, closeWindow),
                             WizardDriver::when (
                                 "the window to go", [] (FWUpdateWizard&)
                                 { return false; },
                                 [] (FWUpdateWizard&) {}),
                         },
                         5000);
    const auto result = rig.runWizard();

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 0);
}

TEST (FirmwareUpdateWizardThreads, ClosingItsWindowFromOutsideWaitsForTheUploadAndThenIsOk)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
        WizardDriver::clickNextOn (required),
        WizardDriver::clickNextOn (readyToUpdate),
        WizardDriver::on ("Firmware Updating", closeWindow),
        WizardDriver::on (complete, closeWindow),
    });
    const auto result = rig.runWizard();

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 1);
    EXPECT_EQ (driver.statesSeen.back(), UpdateComplete);
}

TEST (FirmwareUpdateWizardThreads, TheDriverActsOnlyOnTheScreenAStepWaitedFor)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    ASSERT_TRUE (rig.connect());

    // The wizard shows "Enable Firmware Update Mode" and leaves it within one round of the
    // driver, as a loaded machine may make any screen do. A step's click meant for that screen
    // must not land on the next one ("Firmware Update"), where Cancel or Next means something
    // else: a test would pass having done what it never meant to.
    juce::String actedOn;

    WizardDriver driver ({
                             WizardDriver::on (required, [] (FWUpdateWizard& w)
                                               {
                                                   w.HandleEvent (NextPressed);
                                                   w.HandleEvent (BootModeDetected); }),
                             WizardDriver::on (enableUpdateMode, [&actedOn] (FWUpdateWizard& w)
                                               {
                                                   actedOn = w.getHeadline();
                                                   w.getCancelButton().triggerClick(); }),
                             WizardDriver::when (
                                 "the window to go", [] (FWUpdateWizard&)
                                 { return false; },
                                 [] (FWUpdateWizard&) {}),
                         },
                         5000);
    rig.runWizard();

    EXPECT_TRUE (actedOn.isEmpty() || actedOn == enableUpdateMode) << "the step for \"" << enableUpdateMode << "\" clicked Cancel on \"" << actedOn << "\"";
}

TEST (FirmwareUpdateWizardThreads, AnAmplifierBackOnItsOldFirmwareIsNoSuccess)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    rig.amplifier.SetRevisionAfterUpload (900);
    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
        WizardDriver::clickNextOn (required),
        WizardDriver::clickNextOn (readyToUpdate),
        WizardDriver::clickCancelOn (failed, timedOutText),
    });
    const auto result = rig.runWizard();

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 0);
    EXPECT_TRUE (rig.amplifier.GetLastUpload().complete);
    EXPECT_EQ (std::count (driver.statesSeen.begin(), driver.statesSeen.end(), (int) UpdateComplete), 0);
}

TEST (FirmwareUpdateWizardThreads, AnAmplifierThatLeavesBeforeUpdateIsPressedCannotStartAndIsAwaited)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
        WizardDriver::clickNextOn (required),
        WizardDriver::on (readyToUpdate, [&] (FWUpdateWizard&)
                          { rig.amplifier.Unplug(); }),
        WizardDriver::when (
            "the link to lose the amplifier",
            [&] (FWUpdateWizard&)
            { return rig.link.GetComState() == BaseCom::Searching; },
            [] (FWUpdateWizard& w)
            { w.getNextButton().triggerClick(); }),
        // Back in update mode, it may be tried again.
        WizardDriver::when (
            "the text of an upload not started",
            [] (FWUpdateWizard& w)
            { return w.getText() == notStartedText && w.getCancelButton().isEnabled(); },
            [&] (FWUpdateWizard&)
            { rig.amplifier.PlugIn (SimulatedAmplifier::Mode::BootLoader); }),
        WizardDriver::clickCancelOn (readyToUpdate),
    });
    const auto result = rig.runWizard();

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 0);
    EXPECT_EQ (driver.statesSeen, (std::vector<int> { UpdateRequired, AwaitingUpdateMode, ReadyToUpdate, FailedAwaitingUpdateMode, ReadyToUpdate }));
    EXPECT_EQ (rig.amplifier.GetUploadCount(), 0);
}

TEST (FirmwareUpdateWizardThreads, AnImageTheBootLoaderDidNotTakeIsReportedAtOnceAndCanBeTriedAgain)
{
    SKIP_WITHOUT_DISPLAY();
    // The link gives up long before the wizard would (never so by default), so that its report
    // is told apart from the wizard's own time-out; still with seconds to spare for the whole
    // upload of the retry on a busy machine.
    auto timing = quickLink();
    timing.uploadFinishMs = 3000;
    UpdateRig rig (900, timing);

    // The boot loader checks the image, so a block lost on the way leaves it waiting.
    for (const auto* product : rig.link.GetProducts())
        if (product->m_ModelId == 4)
            rig.amplifier.SetExpectedImage (product->m_Firmware.getImageData(), product->m_Firmware.getImageSize());

    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
                             WizardDriver::clickNextOn (required),
                             WizardDriver::on (readyToUpdate, [&] (FWUpdateWizard& w)
                                               {
                                                   rig.amplifier.RefuseSentMessage (3);
                                                   w.getNextButton().triggerClick(); }),
                             WizardDriver::when (
                                 "the failure in update mode, with Next to retry",
                                 [] (FWUpdateWizard& w)
                                 { return w.getText() == FWUpdateWizard::m_pTexts[FailedInUpdateMode] && w.getNextButton().isEnabled(); },
                                 [] (FWUpdateWizard& w)
                                 { w.getNextButton().triggerClick(); }),
                             WizardDriver::clickNextOn (readyToUpdate),
                             WizardDriver::clickNextOn (complete),
                         },
                         20000);

    // Told by the link, not by the wizard's own time-out (a minute here, out of the driver's
    // patience).
    const auto result = rig.runWizard (quickWizard (6000));

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 1);
    EXPECT_EQ (driver.statesSeen, (std::vector<int> { UpdateRequired, AwaitingUpdateMode, ReadyToUpdate, Updating, FailedInUpdateMode, ReadyToUpdate, Updating, UpdateComplete }));
    EXPECT_EQ (rig.amplifier.GetUploadCount(), 1);
    EXPECT_TRUE (rig.amplifier.UploadMatchedImage());
}

/** The wizard shows this state with the buttons as they must be in it: Next's text and
    whether it can be pressed, and whether Cancel can (hidden: not visible). */
WizardDriver::Step showsWithButtons (int state, const juce::String& nextText, bool nextEnabled, const char* cancel)
{
    return WizardDriver::when (
        juce::String (FWUpdateWizard::m_pHeadLines[state]) + " with Next \"" + nextText + "\" " + (nextEnabled ? "enabled" : "disabled") + ", Cancel " + cancel,
        [=] (FWUpdateWizard& w)
        {
            const auto& next = w.getNextButton();
            const auto& cancelButton = w.getCancelButton();
            const juce::String cancelState = ! cancelButton.isVisible() ? "hidden" : cancelButton.isEnabled() ? "enabled"
                                                                                                              : "disabled";
            return w.getState() == state && next.getButtonText() == nextText && next.isEnabled() == nextEnabled && cancelState == cancel;
        },
        nullptr);
}

TEST (FirmwareUpdateWizardThreads, ARetryAfterATimeOutStartsItsBarAndItsTimeOutAfresh)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    rig.amplifier.SetReturnAfterUpload (SimulatedAmplifier::ReturnAfterUpload::BootLoader);
    ASSERT_TRUE (rig.connect());

    // Room for a whole upload on a loaded machine, and never less than this to the time-out.
    const auto timing = quickWizard (500);
    const auto timeOutMs = (juce::uint32) (timing.passLimit * timing.passMs);
    juce::uint32 updatePressed = 0, timedOut = 0;
    const auto clickNext = [] (FWUpdateWizard& w)
    { w.getNextButton().triggerClick(); };

    WizardDriver driver ({
        showsWithButtons (UpdateRequired, "Next", true, "enabled"),
        WizardDriver::clickNextOn (required),
        showsWithButtons (AwaitingUpdateMode, "Awaiting update mode", false, "enabled"),
        WizardDriver::on (readyToUpdate, [&] (FWUpdateWizard& w)
                          {
                              updatePressed = juce::Time::getMillisecondCounter();
                              w.getNextButton().triggerClick(); }),
        showsWithButtons (Updating, "Updating", false, "disabled"),
        // Back in update mode instead of running: failed, with Next to try again.
        WizardDriver::when (
            "the failure in update mode",
            [] (FWUpdateWizard& w)
            { return w.getState() == FailedInUpdateMode; },
            [&] (FWUpdateWizard&)
            {
                timedOut = juce::Time::getMillisecondCounter();
                rig.amplifier.SetReturnAfterUpload (SimulatedAmplifier::ReturnAfterUpload::Application);
            }),
        showsWithButtons (FailedInUpdateMode, "Next", true, "enabled"),
        WizardDriver::when (
            "Next to retry", [] (FWUpdateWizard& w)
            { return w.getState() == FailedInUpdateMode; },
            clickNext),
        WizardDriver::clickNextOn (readyToUpdate),
        // The second upload starts from an empty bar and a full time-out.
        WizardDriver::when (
            "the bar empty again", [] (FWUpdateWizard& w)
            { return w.getState() == Updating && w.getProgress() < FWUpdateWizard::ProgressDone; },
            [] (FWUpdateWizard&) {}),
        showsWithButtons (UpdateComplete, "OK", true, "hidden"),
        WizardDriver::clickNextOn (complete),
    });
    const auto result = rig.runWizard (timing);

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 1);
    EXPECT_EQ (rig.amplifier.GetUploadCount(), 2);
    EXPECT_GE (timedOut - updatePressed, timeOutMs) << "the time-out came before its passes were done";
}

TEST (FirmwareUpdateWizardThreads, UpdateIsOfferedOnlyAfterTheBootLoaderSettledAndIsStillThere)
{
    SKIP_WITHOUT_DISPLAY();
    UpdateRig rig (900);
    ASSERT_TRUE (rig.connect());

    auto timing = quickWizard();
    timing.settleMs = 1500;
    juce::uint32 updateModeSeen = 0, leftUpdateMode = 0, backInUpdateMode = 0;

    // Well inside the settle time, and long after the worker's next pass has seen update mode.
    const auto settling = [&] (FWUpdateWizard&)
    {
        if (rig.link.GetComState() != BaseCom::ConnectedToBoot)
            return false;

        if (updateModeSeen == 0)
            updateModeSeen = juce::Time::getMillisecondCounter();

        return juce::Time::getMillisecondCounter() > updateModeSeen + (juce::uint32) timing.settleMs / 3;
    };

    WizardDriver driver ({
        WizardDriver::clickNextOn (required),
        // The amplifier leaves update mode while the wizard lets it settle.
        WizardDriver::when ("the boot loader settling", settling, [&] (FWUpdateWizard&)
                            {
                                leftUpdateMode = juce::Time::getMillisecondCounter();
                                rig.amplifier.Unplug(); }),
        WizardDriver::when (
            "the settle time over",
            [&] (FWUpdateWizard&)
            { return juce::Time::getMillisecondCounter() > leftUpdateMode + (juce::uint32) timing.settleMs * 2; },
            [&] (FWUpdateWizard& w)
            {
                EXPECT_EQ (w.getState(), AwaitingUpdateMode) << "Update offered for an amplifier that is gone";
                backInUpdateMode = juce::Time::getMillisecondCounter();
                rig.amplifier.PlugIn (SimulatedAmplifier::Mode::BootLoader);
            }),
        WizardDriver::on (readyToUpdate, [&] (FWUpdateWizard& w)
                          {
                              EXPECT_GE (juce::Time::getMillisecondCounter() - backInUpdateMode, (juce::uint32) timing.settleMs) << "Update offered before the boot loader settled";
                              w.getCancelButton().triggerClick(); }),
    });
    const auto result = rig.runWizard (timing);

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 0);
    EXPECT_EQ (driver.statesSeen, (std::vector<int> { UpdateRequired, AwaitingUpdateMode, ReadyToUpdate }));
}

//==============================================================================
// An upload that does not end in the carried firmware is reported after the time-out.
struct UnfinishedUpload
{
    const char* name;
    SimulatedAmplifier::ReturnAfterUpload returns;
    int leaveAfterMessages;
    int endState;
    const char* text;
};

void PrintTo (const UnfinishedUpload& upload, std::ostream* out)
{
    *out << upload.name;
}

class FirmwareUpdateTimeOut : public ::testing::TestWithParam<UnfinishedUpload>
{
};

TEST_P (FirmwareUpdateTimeOut, ReportsAnAmplifierThatDoesNotComeBackRunning)
{
    SKIP_WITHOUT_DISPLAY();
    const auto& c = GetParam();
    UpdateRig rig (900);
    rig.amplifier.SetReturnAfterUpload (c.returns);
    ASSERT_TRUE (rig.connect());

    WizardDriver driver ({
        WizardDriver::clickNextOn (required),
        WizardDriver::on (readyToUpdate, [&] (FWUpdateWizard& w)
                          {
            rig.amplifier.LeaveBusAfterMessages (c.leaveAfterMessages);
            w.getNextButton().triggerClick(); }),
        WizardDriver::clickCancelOn (failed, c.text),
    });

    // About 5 s: room for a whole upload on a loaded machine.
    const auto result = rig.runWizard (quickWizard (500));

    EXPECT_EQ (driver.failure, "");
    EXPECT_EQ (result, 0);
    EXPECT_EQ (driver.statesSeen.back(), c.endState);
}

INSTANTIATE_TEST_SUITE_P (
    FirmwareUpdateWizard,
    FirmwareUpdateTimeOut,
    ::testing::Values (
        UnfinishedUpload { "ReturnsInItsBootLoader", SimulatedAmplifier::ReturnAfterUpload::BootLoader, -1, FailedInUpdateMode, FWUpdateWizard::m_pTexts[FailedInUpdateMode] },
        UnfinishedUpload { "NeverReturns", SimulatedAmplifier::ReturnAfterUpload::Never, -1, FailedAwaitingUpdateMode, FWUpdateWizard::m_pTexts[FailedAwaitingUpdateMode] },
        UnfinishedUpload { "LeavesMidUpload", SimulatedAmplifier::ReturnAfterUpload::Application, 100, FailedAwaitingUpdateMode, FWUpdateWizard::m_pTexts[FailedAwaitingUpdateMode] }),
    [] (const ::testing::TestParamInfo<UnfinishedUpload>& param)
    { return std::string (param.param.name); });

//==============================================================================
TEST (FirmwareUpdateWizardThreads, ClosesWhileItsWorkerWaits)
{
    const struct
    {
        const char* name;
        int settleMs;
    } cases[] = {
        // It has seen update mode and asks for the message thread, which is busy here.
        { "for the message thread", 0 },
        // It lets the boot loader settle before offering the upload.
        { "for the boot loader to settle", 24 * 3600 * 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier rig;
        ASSERT_TRUE (rig.Connect (SimulatedAmplifier::Mode::BootLoader));

        WizardTiming timing;
        timing.passMs = 1;
        timing.settleMs = c.settleMs;
        auto wizard = std::make_unique<FWUpdateWizard> (rig.link, timing);
        wizard->HandleEvent (NextPressed);
        ASSERT_EQ (wizard->getState(), AwaitingUpdateMode);

        // Time for the worker to start waiting; the wizard must then close without it.
        juce::Thread::sleep (50);
        wizard.reset();
    }
}

TEST (FirmwareUpdateWizardDeathTest, TheModalLoopEndsWhenTheProgramQuits)
{
    SKIP_WITHOUT_DISPLAY();
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            // A loop that spins instead of ending fails here rather than at the test's time limit.
            std::thread ([]
                         { std::this_thread::sleep_for (std::chrono::seconds (60)); std::_Exit (3); })
                .detach();

            UpdateRig rig (900);
            rig.connect();
            WizardDriver driver ({ WizardDriver::on (required, [] (FWUpdateWizard&)
                                                     { juce::MessageManager::getInstance()->stopDispatchLoop(); }) });
            const auto result = rig.runWizard();
            std::_Exit (result == 0 && driver.failure.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "");
}
