// Every application the program meets, opened in the main window and looked at card by card
// and tab by tab: leaving it asks nothing. What opening completes (converted GPI records, RS232
// taking both GPIs, an output two GPIs claim, matrix points beyond their range, a source
// selector's missing or partial MATRIXMOD, records a file lacks) is part of opening, whatever
// the form of the file; an edit after it still asks.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "model/RowItem.h"
#include "panels/ControlComponent.h"
#include "support/IncompleteApplication.h"
#include "support/OldGpiApplication.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedSaveDialog.h"
#include "support/TestSupport.h"

using amplora::test::IncompleteApplication;
using amplora::test::OldGpiAnnexApplication;
using amplora::test::OldGpiApplication;

namespace
{
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

/** The program's window on an application folder holding the old test applications and one
    of the current form that opening completes, beside the factory applications it lists
    itself; every box scripted. */
struct WindowOnEveryApplication : ::testing::Test
{
    WindowOnEveryApplication()
    {
        OldGpiApplication::write (*templates);
        OldGpiAnnexApplication::write (*templates);
        IncompleteApplication::write (*templates);
        window = std::make_unique<MainContentComponent> (boxes, saveDialog);
        pump();
    }

    ControlComponent& control() const { return dynamic_cast<ControlComponent&> (*window->getPanels()[SetupTabSelector::controlTab]); }

    void chooseTab (int tab)
    {
        auto& tabs = window->getTabSelector();
        tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
        pump();
    }

    void choosePage (int page)
    {
        auto& tabs = control().getTabs();
        tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[(size_t) page].getCentre());
        pump();
    }

    void open (int row)
    {
        window->getListBox().selectRow (row);
        pump();
    }

    /** Every card selected, and on each every tab chosen and every page of its CONTROL panel. */
    void lookAtEveryCard()
    {
        auto& diagram = *window->getDiagramView();

        for (int card = 0; card < diagram.getNumCards(); ++card)
        {
            diagram.selectDevice (card, false);
            pump();

            for (int tab = SetupTabSelector::inputsTab; tab < SetupTabSelector::numTabs; ++tab)
                chooseTab (tab);

            for (const int page : { ControlTabs::gpi2Tab, ControlTabs::gpoTab, ControlTabs::gpi1Tab })
                choosePage (page);
        }
    }

    /** GPI 2 of the selected card given the next function, as a user chooses it. */
    void editGpi2()
    {
        chooseTab (SetupTabSelector::controlTab);
        choosePage (ControlTabs::gpi2Tab);
        auto& function = dynamic_cast<juce::ComboBox&> (*control().getGPI (1).findChildWithID ("function"));
        function.setSelectedId (function.getSelectedId() % GPIPresetEditing::NumFunctions + 1, juce::sendNotificationAsync);
        pump();
    }

    /** Leaves for the next application; the titles of the boxes that asked or told anything
        on the way ("No" answers a question). */
    juce::String leave (int row)
    {
        boxes.shown.clear();
        boxes.answers.clear();
        boxes.answer ("No");
        open ((row + 1) % window->getRows().size());
        boxes.answers.clear();
        return boxes.titles().joinIntoString ("|");
    }

    const amplora::test::ScopedTemporaryHome home;
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedSaveDialog saveDialog;
    std::unique_ptr<MainContentComponent> window;
};
} // namespace

TEST_F (WindowOnEveryApplication, LookingAtEveryCardOnEveryTabIsNoEditButAnEditAfterItIs)
{
    struct Visit
    {
        const char* what;
        bool edit;
        const char* question;
    };

    // The old applications are converted on the first visit and written back in the current
    // form; the later visits open what was written.
    const Visit visits[] = {
        { "first opening, looked at", false, "" },
        { "opened again, looked at", false, "" },
        { "looked at, then GPI 2 edited", true, "Save current application?" },
    };

    const auto& rows = window->getRows();
    ASSERT_EQ (rows.size(), templates->GetArrayOf (ApplicationTemplates)->size() + 3);
    ASSERT_EQ (ApplicationList::titleOf (*rows[0]) + ", " + ApplicationList::titleOf (*rows[1]) + ", " + ApplicationList::titleOf (*rows[2]),
               juce::String (IncompleteApplication::title) + ", Old Annex, Old Hall");

    for (const auto& visit : visits)
    {
        for (int row = 0; row < rows.size(); ++row)
        {
            SCOPED_TRACE (ApplicationList::titleOf (*rows[row]) + ", " + visit.what);
            open (row);
            lookAtEveryCard();

            if (visit.edit)
                editGpi2();

            EXPECT_EQ (leave (row).replace (RowItem::ConvertedTitle, "").removeCharacters ("|"), visit.question);
        }
    }
}
