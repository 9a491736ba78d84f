#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "model/SharedInfo.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ScopedTemporaryHome;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::SimulatedAmplifier;

namespace
{
/** A KORVA M amplifier (model 4) behind the program's shared link, connected before the
    window is built, as the program would find it on USB. */
struct WindowOnAmplifier : ::testing::Test
{
    ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    const juce::SharedResourcePointer<AmploraCom> link;
    ScriptedMessageBoxes boxes;

    void SetUp() override
    {
        amplifier.PlugIn();
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (*link));
    }
};
} // namespace

TEST_F (WindowOnAmplifier, EachCardSelectionSetsTheTabLinesAndWhetherItCanBeProgrammed)
{
    MainContentComponent window (boxes);

    // The factory rows: KORVA, KORVA M, KORVA 70.
    const struct
    {
        int row, inputs, outputs;
        bool programmable;
    } cases[] = {
        { 1, 4, 4, true },
        { 0, 2, 2, false },
        { 2, 2, 1, false },
        { 1, 4, 4, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        window.getListBox().selectRow (c.row);
        ASSERT_NE (window.getDiagramView()->getSelectedDevice(), nullptr);
        EXPECT_EQ (window.getTabSelector().getNumInputs(), c.inputs);
        EXPECT_EQ (window.getTabSelector().getNumOutputs(), c.outputs);
        EXPECT_EQ (window.getProgramButton().isEnabled(), c.programmable);
    }

    // Another card of the same document: a KORVA added to the KORVA M application.
    ASSERT_NE (window.getDiagramView()->addDevice (0), nullptr);
    EXPECT_FALSE (window.getProgramButton().isEnabled());
    EXPECT_EQ (window.getTabSelector().getNumOutputs(), 2);

    window.getDiagramView()->selectDevice (0, false);
    EXPECT_TRUE (window.getProgramButton().isEnabled());

    // Gone from the bus: no card can be programmed.
    amplifier.Unplug();
    for (int i = 0; i < 10 && link->GetComState() != BaseCom::Searching; ++i)
        link->timerCallback();

    window.getDiagramView()->selectDevice (1, false);
    window.getDiagramView()->selectDevice (0, false);
    EXPECT_FALSE (window.getProgramButton().isEnabled());
}

TEST (MainWindowWiring, DocumentWithoutDevicesLoadsWithNoCardAndKeepsTheChosenTab)
{
    const ScopedTemporaryHome home;
    SharedInfo::GetApplicationDocFolder().getChildFile ("empty.sapl").replaceWithText ("<?xml version=\"1.0\"?>\n<Application><Title>Empty</Title><SvnRevision>927</SvnRevision></Application>");

    ScriptedMessageBoxes boxes;
    MainContentComponent window (boxes);
    ASSERT_EQ (window.getApplication()->getChildElementAllSubText ("Title", {}), "Empty");

    EXPECT_EQ (window.getDiagramView()->getSelectedDevice(), nullptr);
    EXPECT_FALSE (window.getProgramButton().isEnabled());

    // Choosing another tab with no panels, then loading a document with a device: that
    // device's panels area follows the chosen tab.
    auto& tabs = window.getTabSelector();
    tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[SetupTabSelector::matrixTab].getCentre());
    EXPECT_EQ (tabs.getSelected(), SetupTabSelector::matrixTab);

    window.getListBox().selectRow (1);
    EXPECT_NE (window.getDiagramView()->getSelectedDevice(), nullptr);
    EXPECT_EQ (tabs.getSelected(), SetupTabSelector::matrixTab);
    EXPECT_TRUE (boxes.shown.empty());
}
