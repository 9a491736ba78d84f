// Synchronisation with the real setup panels: edits made on several pages of one panel, and
// edits made while a transfer fails.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "panels/ControlComponent.h"
#include "panels/MatrixComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
/** The program's window on the factory KORVA M Default with its real panels, a KORVA M
    connected; the test gives the window's ticks. */
class SetupPanelSyncThreads : public ::testing::Test
{
protected:
    SetupPanelSyncThreads()
    {
        window.stopTimer();
        synchronise.answer = 1;
        window.setDeviceDialogs ({ &synchronise, &wizard, {} });
        amplifier.PlugIn();
        EXPECT_TRUE (SimulatedAmplifier::TickUntilConnected (*link));
        window.timerCallback();
        window.getListBox().selectRow (1);
    }

    ~SetupPanelSyncThreads() override { amplifier.Unplug(); }

    static void deliverAsyncNotifications() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    /** Program, with synchronisation chosen in the dialog after it. */
    void programWithSynchronisation()
    {
        window.programSelectedDevice();
        ASSERT_TRUE (window.isSyncEnabled());
        ASSERT_TRUE (amplifier.WaitUntilIdle (2000));
    }

    /** One tick of the window, and the transfer it started run to its end. */
    void tickAndWaitForTransfer()
    {
        window.timerCallback();
        ASSERT_TRUE (window.waitForThreadToExit (10000));
        ASSERT_TRUE (amplifier.WaitUntilIdle (2000));
    }

    template <typename Panel>
    Panel& panel (int tab)
    {
        return dynamic_cast<Panel&> (*window.getPanels()[tab]);
    }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    const juce::SharedResourcePointer<AmploraCom> link;
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedProgrammingDone synchronise;
    amplora::test::ScriptedWizard wizard;
    MainContentComponent window { boxes };
};
} // namespace

TEST_F (SetupPanelSyncThreads, ProgramLeavesNoEditOfAnyGpiPageToSendAgain)
{
    // An edit on each GPI page, not yet asked for.
    auto& control = panel<ControlComponent> (SetupTabSelector::controlTab);
    for (const int gpiIndex : { 0, 1 })
        dynamic_cast<juce::ComboBox&> (*control.getGPI (gpiIndex).findChildWithID ("function")).setSelectedId (gpiIndex == 0 ? 4 : 5, juce::sendNotificationAsync);
    deliverAsyncNotifications();

    programWithSynchronisation();

    // Program sent both edits: the ticks after it have nothing to send.
    amplifier.ClearReceived();
    for (int tick = 0; tick < 3; ++tick)
    {
        window.timerCallback();
        EXPECT_FALSE (window.isThreadRunning()) << "tick " << tick;
    }

    EXPECT_EQ (amplora::test::FramesReceived (amplifier, DeviceCommand::TessoraData), 0);
}

TEST_F (SetupPanelSyncThreads, ATransferThatFailsWhileAnotherEditWaitsIsSentAgainOnceWithThatEdit)
{
    deliverAsyncNotifications();
    programWithSynchronisation();
    auto& matrix = panel<MatrixComponent> (SetupTabSelector::matrixTab);

    // Each tick ends the transfer it started: what the amplifier did with it, what was sent.
    struct Tick
    {
        const char* what;
        int presetChosenBefore; // 0: none
        bool amplifierAnswers;
        bool sends;
    };

    const Tick ticks[] = {
        { "an edit, sent to an amplifier that does not answer", 9, false, true },
        { "another edit, sent with the failed one's resend", 2, true, true },
        { "nothing left", 0, true, false },
    };

    for (const auto& tick : ticks)
    {
        SCOPED_TRACE (tick.what);

        if (tick.presetChosenBefore != 0)
        {
            matrix.getPresetBox().setSelectedId (tick.presetChosenBefore, juce::sendNotificationAsync);
            deliverAsyncNotifications();
        }

        amplifier.SetSilent (! tick.amplifierAnswers);
        amplifier.ClearReceived();
        tickAndWaitForTransfer();

        EXPECT_EQ (amplora::test::FramesReceived (amplifier, DeviceCommand::AuxData) > 0, tick.sends);
        EXPECT_TRUE (window.isSyncEnabled());
    }

    // The amplifier holds the second edit.
    const auto settings = amplora::test::StoredSettings (amplifier);
    ASSERT_NE (settings, nullptr);
    const auto* record = settings->getChildByName ("MatrixSelection") != nullptr ? settings->getChildByName ("MatrixSelection")->getFirstChildElement() : nullptr;
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->getStringAttribute ("Value"), "Mono 1");
    EXPECT_TRUE (boxes.shown.empty());
}
