/*
 * Checks how the main window and its four real setup panels work together while a simulated KORVA
 * M is never plugged in. With no amplifier, selecting a card never enables Program and never
 * counts as an edit. On the KORVA Default fixture, the panels sit in tab order and are laid out
 * before their tab is shown. The GPI functions on the CONTROL panel drive the output mask and the
 * matrix's GPI flag. The last test snapshots every tab for two factory rows.
 */
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "panels/ControlComponent.h"
#include "panels/InputComponent.h"
#include "panels/MatrixComponent.h"
#include "panels/OutputComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ScopedTemporaryHome;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::SimulatedAmplifier;

// For every row, each card is selected from last to first. Program must stay disabled after each
// selection and again after one timer tick. Looking at cards must leave no unsaved changes.
TEST (SetupPanelWiring, WithoutAnAmplifierNoCardSelectionOffersProgram)
{
    const ScopedTemporaryHome home;
    // This amplifier backs both services with quick timing but is never plugged in, so the window
    // runs without an amplifier.
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) }; // never plugged in
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    ScriptedMessageBoxes boxes;
    MainContentComponent window (boxes);

    int selections = 0;

    for (int row = 0; row < window.getRows().size(); ++row)
    {
        window.getListBox().selectRow (row);
        auto* diagram = window.getDiagramView();
        ASSERT_NE (diagram, nullptr);

        // The pre-decrement in the condition visits indices getNumCards()-1 down to 0, and runs no
        // iteration when there are no cards.
        for (int card = diagram->getNumCards(); --card >= 0;)
        {
            diagram->selectDevice (card, false);
            ++selections;
            EXPECT_FALSE (window.getProgramButton().isEnabled()) << "row " << row << ", card " << card;
        }

        // The window's timer tick is the other path that could re-enable Program, so the button is
        // checked again after one.
        window.timerCallback();
        EXPECT_FALSE (window.getProgramButton().isEnabled()) << "row " << row << " after a tick";
        EXPECT_FALSE (window.hasUnsavedChanges()) << "row " << row << ": looking at cards is no edit";
    }

    // The message names what is expected: every factory application, one of them with two cards.
    // Fewer than eight selections means rows or cards went missing.
    EXPECT_GE (selections, 8) << "every factory application, one of them with two cards";
}

namespace
{
/** The program's window with no amplifier, on the factory KORVA Default, with its real panels. */
struct WindowOnAKorva : ::testing::Test
{
    // Selects row 0 and pumps the message loop for 30 ms, so messages posted by the selection are
    // delivered before each test body runs.
    WindowOnAKorva()
    {
        window.getListBox().selectRow (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    // A reference dynamic_cast throws std::bad_cast if another panel type sits at that tab, which
    // fails the test instead of reading a wrong object.
    ControlComponent& control() { return dynamic_cast<ControlComponent&> (*window.getPanels()[SetupTabSelector::controlTab]); }
    MatrixComponent& matrix() { return dynamic_cast<MatrixComponent&> (*window.getPanels()[SetupTabSelector::matrixTab]); }

    void chooseTab (int tab)
    {
        auto& tabs = window.getTabSelector();
        // Clicks the centre of the tab's box, computed for the selector's current size, so the
        // choice goes through the same hit test as a user's click.
        tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
    }

    /** A GPI page's function chosen as a user does, its notification delivered. */
    void chooseFunction (int gpiIndex, int itemId)
    {
        auto& tabs = control().getTabs();
        tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[(size_t) gpiIndex].getCentre());
        // The notification is posted asynchronously, and the dispatch loop that follows delivers
        // it, so listeners react as they would to a real choice.
        dynamic_cast<juce::ComboBox&> (*control().getGPI (gpiIndex).findChildWithID ("function")).setSelectedId (itemId, juce::sendNotificationAsync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    /** The device matrix's SPK1 and SPK2 points of IN1, as their StepValues. */
    juce::String outputColumns()
    {
        const auto* effect = window.getDiagramView()->getSelectedDevice()->getXml()->getChildByName ("TESSORA")->getChildByAttribute ("Id", "20");
        // The two StepValues are joined with one space, which the matrix test splits on.
        return effect->getChildByAttribute ("Id", "0")->getStringAttribute ("StepValue") + " " + effect->getChildByAttribute ("Id", "4")->getStringAttribute ("StepValue");
    }

    const ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) }; // never plugged in
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    ScriptedMessageBoxes boxes;
    MainContentComponent window { boxes };
};

// Item ids of the GPI "function" combo box, as chooseFunction passes them to setSelectedId.
constexpr int sourceSelector = 3, noFunction = 1; // function item ids
} // namespace

TEST_F (WindowOnAKorva, EachCardGetsTheFourPanelsInTabOrder)
{
    const auto& panels = window.getPanels();
    ASSERT_EQ (panels.size(), 4);
    EXPECT_NE (dynamic_cast<InputComponent*> (panels[0]), nullptr);
    EXPECT_NE (dynamic_cast<MatrixComponent*> (panels[1]), nullptr);
    EXPECT_NE (dynamic_cast<OutputComponent*> (panels[2]), nullptr);
    EXPECT_NE (dynamic_cast<ControlComponent*> (panels[3]), nullptr);
    EXPECT_FALSE (window.hasUnsavedChanges()) << "the factory document is as its panels show it";
}

// Each panel's bounds and those of all its descendants are recorded before and after its tab is
// chosen. Equal lists mean showing the panel moved nothing.
TEST_F (WindowOnAKorva, EveryPanelIsLaidOutBeforeItsTabIsChosen)
{
    // A panel laid out only once it shows moves each of its children while it shows, and on a
    // window on screen every such move asks the X server a question and waits for the answer.
    const auto boundsBelow = [] (juce::Component& root)
    {
        juce::Array<juce::Rectangle<int>> bounds;
        // A std::function is used because the lambda calls itself for each child.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& component)
        {
            bounds.add (component.getBounds());

            for (auto* child : component.getChildren())
                collect (*child);
        };
        collect (root);
        return bounds;
    };

    const auto& panels = window.getPanels();
    // The bounds of the panel shown now are the reference that every other panel must already
    // have.
    const auto shownBounds = panels[window.getTabSelector().getSelected()]->getBounds();
    ASSERT_FALSE (shownBounds.isEmpty());

    for (int tab = SetupTabSelector::inputsTab; tab < SetupTabSelector::numTabs; ++tab)
    {
        SCOPED_TRACE (tab);
        auto& panel = *panels[tab];
        EXPECT_EQ (panel.getBounds(), shownBounds);
        const auto before = boundsBelow (panel);

        chooseTab (tab);
        ASSERT_TRUE (panel.isVisible());
        EXPECT_EQ (boundsBelow (panel), before) << "the tab's panel was laid out as it was shown";
    }
}

// Both GPIs set to no function give mask 0. GPI 1 as source selector gives mask 1 and sets SPK1's
// IN1 point to "1". GPI 2 as well gives mask 3, and only then is the matrix marked as controlled
// by a GPI.
TEST_F (WindowOnAKorva, TheMatrixFollowsTheOutputsTheGpisSelectSourcesFor)
{
    chooseFunction (0, noFunction);
    chooseFunction (1, noFunction);
    ASSERT_EQ (control().getOutputMask(), 0);
    EXPECT_FALSE (matrix().isControlledByGpi());
    const auto before = outputColumns();

    chooseFunction (0, sourceSelector);
    ASSERT_EQ (control().getOutputMask(), 1) << "GPI 1 selects the sources of SPK1";
    EXPECT_FALSE (matrix().isControlledByGpi());
    // fromFirstOccurrenceOf keeps SPK2's value after the space, so only SPK1's point may change.
    EXPECT_EQ (outputColumns(), "1 " + before.fromFirstOccurrenceOf (" ", false, false)) << "SPK1's points are left to the GPI";

    chooseFunction (1, sourceSelector);
    ASSERT_EQ (control().getOutputMask(), 3) << "GPI 2 is offered SPK2 only";
    EXPECT_TRUE (matrix().isControlledByGpi());

    // Choosing the MATRIX tab marks it again, whatever happened to it meanwhile.
    matrix().SetControlledByGpi (false);
    chooseTab (SetupTabSelector::matrixTab);
    EXPECT_TRUE (matrix().isControlledByGpi());
    EXPECT_TRUE (matrix().isVisible());
}

TEST (Snapshots, MainWindowSetupTabs)
{
    const ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) }; // never plugged in
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    ScriptedMessageBoxes boxes;
    MainContentComponent window (boxes);
    const char* const tabNames[] = { "inputs", "matrix", "outputs", "control" };

    // The factory rows: KORVA M Default, KORVA 70 Default.
    for (const int row : { 1, 2 })
    {
        window.getListBox().selectRow (row);
        // The device's name with spaces removed, joined with the tab name, names each snapshot.
        const auto device = window.getDiagramView()->getSelectedDevice()->getDeviceInfo().getName().removeCharacters (" ");
        auto& tabs = window.getTabSelector();

        for (int tab = 0; tab < SetupTabSelector::numTabs; ++tab)
        {
            tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            amplora::test::snapshot (window, "MainWindow-" + device + "-" + tabNames[tab]);
        }
    }

    // None of the selections or tab choices may show a message box.
    EXPECT_TRUE (boxes.shown.empty());
}
