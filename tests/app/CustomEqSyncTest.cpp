// "Custom..." on a synchronised amplifier, through the program's window, the panels it builds
// and their own EQ dialogs: the amplifier follows the dialog live, and once the dialog is
// closed it holds what the document holds, its preset and its settings document (the records
// Get Settings shows the channel by) alike, so that reading it back brings the channel back.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "device/TessoraCodec.h"
#include "model/RowItem.h"
#include "model/XmlHelper.h"
#include "panels/InputComponent.h"
#include "panels/OutputComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedEqDialog.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
constexpr int editedGainStep = 300;

struct Model
{
    const char* application;
    juce::uint8 amplifierModelId; ///< a model of the catalogue the card programs
    int lastInput, lastOutput;
};

const Model models[] = {
    { "KORVA Default", 5, 1, 1 },
    { "KORVA M Default", 4, 3, 3 },
    { "KORVA 70 Default", 18, 1, 0 },
};

void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** The program's window on a model's factory application, programmed with synchronisation
    into a connected amplifier of that model; the test gives the window's ticks. */
class CustomEqSyncThreads : public ::testing::TestWithParam<size_t>
{
protected:
    CustomEqSyncThreads()
    {
        window.stopTimer();
        synchronise.answer = 1;
        window.setDeviceDialogs ({ &synchronise, &wizard, {} });
        amplifier.PlugIn();
        EXPECT_TRUE (SimulatedAmplifier::TickUntilConnected (*link));
        window.timerCallback();

        for (int row = 0; row < window.getRows().size(); ++row)
            if (ApplicationList::titleOf (*window.getRows()[row]) == model().application)
                window.getListBox().selectRow (row);

        pump (200);
        window.programSelectedDevice();
        EXPECT_TRUE (window.isSyncEnabled());
        EXPECT_TRUE (amplifier.WaitUntilIdle (2000));
    }

    ~CustomEqSyncThreads() override { amplifier.Unplug(); }

    static const Model& model() { return models[GetParam()]; }

    /** One tick of the window, and the transfer it started run to its end. */
    void tickAndWaitForTransfer()
    {
        window.timerCallback();
        ASSERT_TRUE (window.waitForThreadToExit (10000));
        ASSERT_TRUE (amplifier.WaitUntilIdle (2000));
    }

    const juce::XmlElement& device() const { return *window.getDiagramView()->getSelectedDevice()->getXml(); }

    /** The amplifier's stored preset, as the program reads it back. */
    std::unique_ptr<juce::XmlElement> storedPreset() const
    {
        amplifier.WaitUntilIdle (2000);
        const auto words = amplifier.GetStoredData (DeviceCommand::TessoraData);
        juce::MemoryInputStream stream (words, false);
        return TessoraSyxToXml (&stream).WriteTSXml();
    }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (model().amplifierModelId) };
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    const juce::SharedResourcePointer<AmploraCom> link;
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedProgrammingDone synchronise;
    amplora::test::ScriptedWizard wizard;
    MainContentComponent window { boxes };
    amplora::test::ScriptedEqLauncher launcher;
};

/** Every step of a block, by parameter Id. */
juce::String stepsOf (const juce::XmlElement* block)
{
    juce::StringArray steps;

    if (block != nullptr)
        for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
            steps.add (parameter->getStringAttribute ("Id") + "=" + parameter->getStringAttribute ("StepValue"));

    return steps.joinIntoString (" ");
}

/** A channel's record as Get Settings would show it: its text and item id. */
juce::String recordOf (const juce::XmlElement* settings, bool input, int channel)
{
    const auto* selection = settings != nullptr ? settings->getChildByName (input ? "InputSelection" : "OutputSelection") : nullptr;
    const auto* record = XmlHelper::FindChildWithId (selection, "ComboBox", channel);
    return record == nullptr ? juce::String ("none") : record->getStringAttribute ("Value") + " (" + record->getStringAttribute ("SelId") + ")";
}
} // namespace

TEST_P (CustomEqSyncThreads, OnceTheDialogClosesTheAmplifierHoldsTheChannelsEqAndItsRecordAsTheDocumentDoes)
{
    struct Case
    {
        const char* what;
        bool input;
        bool edit; ///< band 1's gain moved, and followed live; otherwise OK untouched
        bool firstChannel; ///< the first input or output, else the last
    };

    // The factory inputs show the preset "Line", whose EQ is not the Flat the dialog offers:
    // OK takes Flat even untouched, after the amplifier followed the dialog to it.
    const Case cases[] = {
        { "input, OK after an edit the amplifier followed", true, true, false },
        { "input opened on a preset, OK untouched", true, false, true },
        { "output, OK after an edit the amplifier followed", false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (model().application) + ", " + c.what);
        const auto channel = c.firstChannel ? 0 : (c.input ? model().lastInput : model().lastOutput);
        auto& panel = *window.getPanels()[c.input ? SetupTabSelector::inputsTab : SetupTabSelector::outputsTab];
        auto* input = dynamic_cast<InputComponent*> (&panel);
        auto* output = dynamic_cast<OutputComponent*> (&panel);
        ASSERT_TRUE (input != nullptr || output != nullptr);

        if (input != nullptr)
            input->setDialogLauncher (launcher);
        else
            output->setEqDialogLauncher (launcher);

        int sendsDuringTheDialog = 0;

        launcher.user = [&] (EQDialog& dialog)
        {
            if (c.edit)
                dialog.getGainSlider (0).setValue (editedGainStep, juce::sendNotificationSync);

            amplifier.ClearReceived();
            tickAndWaitForTransfer();
            sendsDuringTheDialog = amplora::test::FramesReceived (amplifier, DeviceCommand::TessoraData);
            return 1;
        };

        auto& box = input != nullptr ? input->getComboBox (channel) : output->getPresetBox (channel);
        box.setSelectedId (input != nullptr ? InputComponent::CustomEqId : OutputComponent::CustomPresetId, juce::sendNotificationSync);
        pump();
        ASSERT_EQ (launcher.runs, 1);
        launcher.runs = 0;
        EXPECT_GT (sendsDuringTheDialog, 0) << "the amplifier follows the dialog live";

        tickAndWaitForTransfer();
        tickAndWaitForTransfer();

        const auto& eqIds = c.input ? XmlHelper::m_peqFxIds : XmlHelper::m_eqFxIds;
        const auto preset = storedPreset();
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (stepsOf (XmlHelper::FindChildWithId (preset.get(), "EFFECT", eqIds[channel])),
                   stepsOf (XmlHelper::FindFxWithId (&device(), eqIds[channel])));

        const auto settings = amplora::test::StoredSettings (amplifier);
        EXPECT_EQ (recordOf (settings.get(), c.input, channel), recordOf (&device(), c.input, channel))
            << "Get Settings would show the channel by another record than the document's";

        // Read back, the channel is what the user confirmed: its EQ and its name.
        const auto confirmedEq = stepsOf (XmlHelper::FindFxWithId (&device(), eqIds[channel]));
        const auto confirmedRecord = recordOf (&device(), c.input, channel);
        boxes.answer (1);
        window.getDiagramView()->getSelectedDevice()->getGetSettingsButton()->triggerClick();
        pump (200);
        EXPECT_EQ (boxes.titles(), juce::StringArray ({ "Download settings?" }));
        boxes.shown.clear();
        EXPECT_EQ (stepsOf (XmlHelper::FindFxWithId (&device(), eqIds[channel])), confirmedEq) << "read back";
        EXPECT_EQ (recordOf (&device(), c.input, channel), confirmedRecord) << "read back";

        window.programSelectedDevice(); // synchronised again for the next case
        ASSERT_TRUE (window.isSyncEnabled());
        ASSERT_TRUE (amplifier.WaitUntilIdle (2000));
    }
}

INSTANTIATE_TEST_SUITE_P (Models,
                          CustomEqSyncThreads,
                          ::testing::Range (size_t {}, std::size (models)),
                          [] (const auto& instance)
                          { return juce::String (models[instance.param].application).removeCharacters (" ").toStdString(); });
