#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ScopedTemporaryHome;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::SimulatedAmplifier;

TEST (SetupPanelWiring, WithoutAnAmplifierNoCardSelectionOffersProgram)
{
    const ScopedTemporaryHome home;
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

        for (int card = diagram->getNumCards(); --card >= 0;)
        {
            diagram->selectDevice (card, false);
            ++selections;
            EXPECT_FALSE (window.getProgramButton().isEnabled()) << "row " << row << ", card " << card;
        }

        window.timerCallback();
        EXPECT_FALSE (window.getProgramButton().isEnabled()) << "row " << row << " after a tick";
    }

    EXPECT_GE (selections, 8) << "every factory application, one of them with two cards";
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
        const auto device = window.getDiagramView()->getSelectedDevice()->getDeviceInfo().getName().removeCharacters (" ");
        auto& tabs = window.getTabSelector();

        for (int tab = 0; tab < SetupTabSelector::numTabs; ++tab)
        {
            tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            amplora::test::snapshot (window, "MainWindow-" + device + "-" + tabNames[tab]);
        }
    }

    EXPECT_TRUE (boxes.shown.empty());
}
