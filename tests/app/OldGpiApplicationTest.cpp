// An application saved by an old revision, opened in the main window and programmed card by
// card into a simulated amplifier: what the amplifier receives holds the GPI settings the old
// file described, on the first opening (converted in memory) and on every later one (from the
// file written back). So does one of the current form whose source selectors lack their
// MATRIXMODs: the ones opening makes are programmed.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "device/TessoraCodec.h"
#include "model/RowItem.h"
#include "model/XmlHelper.h"
#include "support/ConnectedAmplifier.h"
#include "support/IncompleteApplication.h"
#include "support/OldGpiApplication.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::gpiModifiersOf;
using amplora::test::IncompleteApplication;
using amplora::test::matrixGainsOf;
using amplora::test::matrixPresetGains;
using amplora::test::OldGpiApplication;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::ScriptedProgrammingDone;
using amplora::test::ScriptedWizard;
using amplora::test::SimulatedAmplifier;

namespace
{
constexpr int oldApplicationRow = 0; // user files come before the factory applications

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

LinkTiming quickLink()
{
    auto timing = SimulatedAmplifier::FastTiming();
    timing.idleTickMs = 5;
    return timing;
}

/** What the amplifier received for one card, per GPI block. */
struct Received
{
    juce::String modifiers; ///< live GPI and RS232 modifiers, as gpiModifiersOf describes them
    juce::String gpiModes; ///< StepValues of CONTROLS 1 and 2
    juce::String matrixMods; ///< Ids of the MATRIXMODs
    std::unique_ptr<juce::XmlElement> preset;
};

Received decode (const juce::MemoryBlock& words)
{
    juce::MemoryInputStream stream (words, false);
    Received received;
    received.preset = TessoraSyxToXml (&stream).WriteTSXml();

    if (received.preset == nullptr)
        return received;

    received.modifiers = gpiModifiersOf (received.preset.get()).joinIntoString (" ");

    if (const auto* controls = received.preset->getChildByName ("CONTROLS"))
        for (int id : { 1, 2 })
            if (const auto* mode = XmlHelper::FindChildWithId (controls, "PARAMETER", id))
                received.gpiModes << (id > 1 ? " " : "") << mode->getStringAttribute ("StepValue");

    juce::StringArray ids;
    for (auto* matrixMod : received.preset->getChildWithTagNameIterator ("MATRIXMOD"))
        ids.add (matrixMod->getStringAttribute ("Id"));
    received.matrixMods = ids.joinIntoString (" ");
    return received;
}

class OldGpiApplicationWindow : public ::testing::Test
{
protected:
    OldGpiApplicationWindow() { amplifier.SetSerialNumber (0x00ABCDEF); }
    ~OldGpiApplicationWindow() override { amplifier.Unplug(); }

    /** A window on the application folder as it is now (the list is read at start-up). */
    MainContentComponent& openWindow()
    {
        content.reset();
        content = std::make_unique<MainContentComponent> (boxes);
        content->setDeviceDialogs ({ &programmingDone, &wizard, []
                                     { return std::optional<juce::String>(); } });
        return *content;
    }

    void connect()
    {
        amplifier.PlugIn();

        for (int round = 0; round < 400 && link->GetComState() != BaseCom::ConnectedToAppl; ++round)
            pump (5);

        content->timerCallback();
    }

    /** Selects the card, lets its panels settle and programs it; what the amplifier got. */
    Received programCard (int index)
    {
        content->getDiagramView()->selectDevice (index, false);
        pump (200);
        amplifier.ClearReceived();
        content->programSelectedDevice();
        amplifier.WaitUntilIdle (2000);
        return decode (amplifier.GetStoredData (DeviceCommand::TessoraData));
    }

    /** Programs both cards of the old application, checking each against the old file. */
    void programBothCards()
    {
        ASSERT_EQ (content->getDiagramView()->getSelectedDevice()->getXml()->getStringAttribute ("name"), "Stage");

        {
            SCOPED_TRACE ("Stage");
            const auto stage = programCard (0);
            ASSERT_NE (stage.preset, nullptr);

            // GPI 2's pot on SPK1 and SPK2 drives their D gains, as before.
            EXPECT_EQ (stage.modifiers, "3>0:17 3>0:18");
            EXPECT_EQ (stage.gpiModes, "0 0") << "both GPIs read their voltage";

            // GPI 1's selector switches the matrix among the old mode's four positions.
            EXPECT_EQ (stage.matrixMods, "20");
            const auto* matrixMod = stage.preset->getChildByName ("MATRIXMOD");

            for (int position = 0; matrixMod != nullptr && position < 4; ++position)
            {
                SCOPED_TRACE (position + 1);
                const auto* step = XmlHelper::FindChildWithId (matrixMod, "EFFECT", 2 * (position + 1));
                EXPECT_EQ (matrixGainsOf (step), matrixPresetGains (*templates, OldGpiApplication::stagePositionPresets[(size_t) position]));
            }
        }

        {
            SCOPED_TRACE ("Foyer");
            const auto foyer = programCard (1);
            ASSERT_NE (foyer.preset, nullptr);
            EXPECT_EQ (foyer.modifiers, "6>0:13 7>0:14 8>0:15 9>0:16") << "the four RS232 controls on the C gains";
            EXPECT_EQ (foyer.gpiModes, "4 4") << "RS232 takes both GPIs";
            EXPECT_EQ (foyer.matrixMods, "");
        }
    }

    const amplora::test::ScopedTemporaryHome home;
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    const juce::File file = OldGpiApplication::write (*templates);
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    BaseCom::ScopedServices services { amplifier, amplifier, quickLink() };
    ScriptedMessageBoxes boxes;
    ScriptedProgrammingDone programmingDone;
    ScriptedWizard wizard;
    std::unique_ptr<MainContentComponent> content;
    juce::SharedResourcePointer<AmploraCom> link;
};
} // namespace

TEST_F (OldGpiApplicationWindow, EachCardProgramsTheGpiSettingsOfTheOldFile)
{
    openWindow();
    connect();
    content->getListBox().selectRow (oldApplicationRow);
    EXPECT_EQ (boxes.titles().joinIntoString ("|"), RowItem::ConvertedTitle);

    programBothCards();
    EXPECT_EQ (boxes.titles().joinIntoString ("|"), RowItem::ConvertedTitle) << "programming went without a word";
}

TEST_F (OldGpiApplicationWindow, TheFileWrittenBackKeepsThem)
{
    openWindow();
    content->getListBox().selectRow (oldApplicationRow);
    ASSERT_TRUE (file.withFileExtension ("old").existsAsFile());

    // A new window reads the written-back file as one of the current form.
    openWindow();
    connect();
    content->getListBox().selectRow (oldApplicationRow);
    EXPECT_EQ (boxes.titles().joinIntoString ("|"), RowItem::ConvertedTitle) << "converted once only";

    programBothCards();
}

TEST_F (OldGpiApplicationWindow, SourceSelectorsWithoutTheirMatrixModsProgramTheOnesOpeningMakes)
{
    IncompleteApplication::write (*templates);
    openWindow();
    connect();
    content->getListBox().selectRow (0);
    ASSERT_EQ (content->getDiagramView()->getSelectedDevice()->getXml()->getStringAttribute ("name"), "Two Selectors");

    // Looked at on every tab first, as a user would before programming.
    auto& tabs = content->getTabSelector();
    for (int tab = SetupTabSelector::inputsTab; tab < SetupTabSelector::numTabs; ++tab)
    {
        tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
        pump (30);
    }

    const auto received = programCard (0);
    ASSERT_NE (received.preset, nullptr);
    EXPECT_EQ (received.gpiModes, "0 0") << "both GPIs read their voltage";
    EXPECT_EQ (received.matrixMods, "20 22");

    // Per GPI: its source, each position's interval along the knobs, and each position's
    // matrix: its preset on the outputs the GPI drives, the others don't care (+0.5 dB).
    struct Expected
    {
        int source;
        juce::uint8 outputs;
        const char* intervals;
    };
    const Expected expected[] = { { 2, 0x03, "752-1023 540-751 0-539 2048-2048" },
                                  { 3, 0x0C, "511-1023 0-510 2048-2048 2048-2048" } };

    for (int gpi = 0; gpi < 2; ++gpi)
    {
        SCOPED_TRACE ("GPI " + juce::String (gpi + 1));
        const auto* matrixMod = XmlHelper::FindChildWithId (received.preset.get(), "MATRIXMOD", 20 + 2 * gpi);
        ASSERT_NE (matrixMod, nullptr);

        const auto* source = matrixMod->getFirstChildElement() != nullptr ? matrixMod->getFirstChildElement()->getFirstChildElement() : nullptr;
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->getIntAttribute ("StepValue"), expected[gpi].source);

        juce::StringArray intervals;
        for (int position = 0; position < 4; ++position)
        {
            SCOPED_TRACE ("position " + juce::String (position + 1));
            const auto* interval = XmlHelper::FindChildWithId (matrixMod, "EFFECT", 2 * position + 1);
            const auto reading = [interval] (int id)
            {
                const auto* parameter = XmlHelper::FindChildWithId (interval, "PARAMETER", id);
                return parameter != nullptr ? parameter->getStringAttribute ("StepValue") : juce::String ("?");
            };
            intervals.add (reading (18 * position + 1) + "-" + reading (18 * position + 2));

            auto gains = matrixPresetGains (*templates, IncompleteApplication::twoSelectorsPresets[(size_t) gpi][(size_t) position]);
            for (int point = 0; point < gains.size(); ++point)
                if ((expected[gpi].outputs & (1 << (point / 4))) == 0)
                    gains.set (point, "1");

            EXPECT_EQ (matrixGainsOf (XmlHelper::FindChildWithId (matrixMod, "EFFECT", 2 * position + 2)), gains);
        }

        EXPECT_EQ (intervals.joinIntoString (" "), expected[gpi].intervals);
    }

    // Programming is no edit either: leaving for a factory application asks nothing.
    boxes.shown.clear();
    content->getListBox().selectRow (2);
    pump (30);
    EXPECT_EQ (boxes.titles().joinIntoString ("|"), "");
}
