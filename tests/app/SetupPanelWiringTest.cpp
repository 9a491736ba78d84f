#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedMessageBoxes.h"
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
