// Synchronisation with the real setup panels: edits made on several pages of one panel.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "panels/ControlComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

TEST (SetupPanelSyncThreads, ProgramLeavesNoEditOfAnyGpiPageToSendAgain)
{
    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    const juce::SharedResourcePointer<AmploraCom> link;
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedProgrammingDone synchronise;
    amplora::test::ScriptedWizard wizard;
    synchronise.answer = 1;

    MainContentComponent window (boxes);
    window.setDeviceDialogs ({ &synchronise, &wizard, {} });
    amplifier.PlugIn();
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (*link));
    window.timerCallback();
    window.getListBox().selectRow (1); // KORVA M Default

    // An edit on each GPI page, not yet asked for.
    auto& control = dynamic_cast<ControlComponent&> (*window.getPanels()[SetupTabSelector::controlTab]);
    for (const int gpiIndex : { 0, 1 })
        dynamic_cast<juce::ComboBox&> (*control.getGPI (gpiIndex).findChildWithID ("function")).setSelectedId (gpiIndex == 0 ? 4 : 5, juce::sendNotificationAsync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    window.programSelectedDevice();
    ASSERT_TRUE (window.isSyncEnabled());
    ASSERT_TRUE (amplifier.WaitUntilIdle (2000));

    // Program sent both edits: the ticks after it have nothing to send.
    amplifier.ClearReceived();
    for (int tick = 0; tick < 3; ++tick)
    {
        window.timerCallback();
        EXPECT_FALSE (window.isThreadRunning()) << "tick " << tick;
    }

    EXPECT_EQ (amplora::test::FramesReceived (amplifier, DeviceCommand::TessoraData), 0);
    amplifier.Unplug();
}
