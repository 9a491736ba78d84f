// Save builds the diagram again on the saved document: what the user set on the cards and the
// view that the document does not hold must come through, and the selected card must be in
// sight, through the real window, its panels and a simulated amplifier.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "model/PasswordHash.h"
#include "model/SharedInfo.h"
#include "panels/ControlComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/PanelEdits.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedSaveDialog.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
// Set on the simulated amplifier and fed to PasswordHashText, so the expected hashes use the same
// serial number the amplifier has.
constexpr juce::uint32 serialNumber = 0x00C0FFEE;

/** A fresh main window for each case, with every dialog scripted and its timer stopped (the
    test gives it its ticks), on a KORVA M amplifier behind the shared link. */
class SaveRebuildThreads : public ::testing::Test
{
protected:
    // The serial number is set before the amplifier is plugged in, and the fixture waits until the
    // link reaches ConnectedToAppl, so every test starts connected. EXPECT is used rather than
    // ASSERT because a fatal assertion cannot be used in a constructor.
    SaveRebuildThreads()
    {
        amplifier.SetSerialNumber (serialNumber);
        amplifier.PlugIn();
        EXPECT_TRUE (amplora::test::PumpUntilLinkState (*link, BaseCom::ConnectedToAppl));
    }

    // The destructor's body runs before any member is destroyed, so the window, with any transfer
    // thread it runs, is reset here to be gone before Unplug disconnects the amplifier.
    ~SaveRebuildThreads() override
    {
        window.reset();
        amplifier.Unplug();
    }

    // Static because services calls it in its member initialiser: it gives fast timing with a 5 ms
    // idle tick.
    static LinkTiming quickLink()
    {
        auto timing = SimulatedAmplifier::FastTiming();
        timing.idleTickMs = 5;
        return timing;
    }

    /** A new window on the factory application with this title, the connection followed up. */
    void openWindowOn (const juce::String& title)
    {
        // The old window is destroyed before the new one is made.
        window.reset();
        window = std::make_unique<MainContentComponent> (boxes, saveDialog);
        // The timer is stopped, so the only ticks are the timerCallback calls the test makes.
        window->stopTimer();
        // The password dialog is a callback that counts each ask and returns password.
        window->setDeviceDialogs ({ &programmingDone, &wizard, [this]
                                    { ++passwordAsked; return password; } });
        // Set to the layout's minimum size; the viewport tests derive their scroll positions from
        // the view height this gives.
        window->setSize (MainLayout::minimumWidth, MainLayout::minimumHeight);

        const auto& rows = window->getRows();

        // If several rows carry the title, the last match stays selected.
        for (int row = 0; row < rows.size(); ++row)
            if (ApplicationList::titleOf (*rows[row]) == title)
                window->getListBox().selectRow (row);

        // An ASSERT in this helper returns only from the helper; the test goes on with the failure
        // recorded.
        ASSERT_EQ (window->getApplication()->getChildElementAllSubText ("Title", {}), title);
        // One tick after loading follows up the connection on the new document.
        window->timerCallback();
    }

    /** Saves the loaded application as a new file of the list, which shows it afresh. */
    void save()
    {
        // Each call writes a new file, "Saved 1.sapl", "Saved 2.sapl" and so on, because saves is
        // incremented before it is used.
        const auto target = SharedInfo::GetApplicationDocFolder().getChildFile ("Saved " + juce::String (++saves) + ".sapl");
        // Scripts the target before saveCurrentApplication asks for one.
        saveDialog.saveTo (target);
        window->saveCurrentApplication();
        const auto* row = window->getRows()[window->getSelectedRow()];
        // The selected row must hold the new file: after the save the list shows the saved
        // document, not the one it was loaded from.
        ASSERT_TRUE (row != nullptr && row->m_File == target) << "the saved document is not shown";
    }

    DiagramView& diagram() { return *window->getDiagramView(); }
    DiagramDevice& card (int index) { return *diagram().getCard (index); }
    // The nearest Viewport that contains the diagram; the scroll positions in the tests are its
    // view positions.
    juce::Viewport& viewport() { return *diagram().findParentComponentOfClass<juce::Viewport>(); }

    /** The lock as a user switches it: a click on the card's padlock. */
    void clickLock (int index)
    {
        card (index).getPasswordbutton()->triggerClick();
        // Runs the message loop for 20 ms, so whatever the click posted is handled before the lock
        // is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** Each card's padlock, "1" on and "0" off, in card order. */
    juce::String locks()
    {
        // One character per card: six cards with cards 1 and 4 locked read "010010".
        juce::String shown;

        for (int index = 0; index < diagram().getNumCards(); ++index)
            shown << (card (index).getPasswordbutton()->getToggleState() ? "1" : "0");

        return shown;
    }

    /** The hash of the Password element the amplifier holds, "" when it holds none. */
    juce::String storedPasswordHash() const
    {
        // Waits up to 5 s for the amplifier to go idle. Only the first child of the stored
        // settings is looked at: a Password element gives its value attribute, and anything else
        // gives an empty string.
        EXPECT_TRUE (amplifier.WaitUntilIdle (5000));
        const auto settings = amplora::test::StoredSettings (amplifier);
        const auto* first = settings != nullptr ? settings->getFirstChildElement() : nullptr;
        return first != nullptr && first->hasTagName ("Password") ? first->getStringAttribute ("value") : juce::String();
    }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) }; ///< a KORVA M
    BaseCom::ScopedServices services { amplifier, amplifier, quickLink() };
    // The shared link; the constructor waits on its state.
    juce::SharedResourcePointer<AmploraCom> link;
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedSaveDialog saveDialog;
    amplora::test::ScriptedProgrammingDone programmingDone;
    amplora::test::ScriptedWizard wizard;
    // What the password callback returns; the tests set it before each Program.
    std::optional<juce::String> password;
    // Counts the callback's calls, so a test can compare the asks made before and after a Program.
    int passwordAsked = 0;
    int saves = 0;
    // Declared last, so it is the first member destroyed; the destructor resets it earlier still,
    // before Unplug.
    std::unique_ptr<MainContentComponent> window;
};
} // namespace

//==============================================================================
TEST_F (SaveRebuildThreads, EveryCardKeepsItsLockThroughSaveAndProgramSendsThePassword)
{
    // Each case locks the cards its locked string marks, selects a card and may start
    // synchronisation with "first". It then saves and checks that the locks, the selection and
    // synchronisation came through. After that, Program with "second" must ask for a password only
    // when the selected card is locked.
    const struct
    {
        const char* what;
        const char* application;
        juce::String locked; ///< as locks() shows them
        int selected;
        bool synchronised;
    } cases[] = {
        { "the only card", "KORVA M Default", "1", 0, false },
        { "the only card, synchronised", "KORVA M Default", "1", 0, true },
        { "the second of two", "Meeting Rooms", "01", 1, false },
        { "the second of two, synchronised", "Meeting Rooms", "01", 1, true },
        { "the first of two, the second selected", "Meeting Rooms", "10", 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openWindowOn (c.application);
        // The locked string holds one character per card.
        ASSERT_EQ (diagram().getNumCards(), c.locked.length());

        for (int index = 0; index < c.locked.length(); ++index)
            if (c.locked[index] == '1')
                clickLock (index);

        diagram().selectDevice (c.selected, false);
        ASSERT_EQ (locks(), c.locked);

        if (c.synchronised)
        {
            password = "first";
            // Answer 1 to the dialog after Program turns synchronisation on, as the next line
            // checks.
            programmingDone.answer = 1;
            window->programSelectedDevice();
            ASSERT_TRUE (window->isSyncEnabled());
            ASSERT_NE (amplora::test::editInputPreset (*window), ""); // sent after the save
        }

        save();

        EXPECT_EQ (locks(), c.locked);
        EXPECT_EQ (diagram().getSelectedIndex(), c.selected);
        EXPECT_EQ (window->isSyncEnabled(), c.synchronised);

        if (c.synchronised)
        {
            // The edit goes with the lock of the Program that started synchronisation.
            amplifier.ClearReceived();
            // The tick after the save sends the edit made before it; the transfer thread is given
            // up to 10 s to end.
            window->timerCallback();
            ASSERT_TRUE (window->waitForThreadToExit (10000));
            // The hash of "first", the password of the Program that started synchronisation, not
            // of "second".
            EXPECT_EQ (storedPasswordHash(), PasswordHashText ("first", serialNumber));

            window->programSelectedDevice(); // "Sync Enabled" only switches it off
            ASSERT_FALSE (window->isSyncEnabled());
        }

        // Program asks for a password for a locked card, and the amplifier gets its hash.
        const bool selectedLocked = c.locked[c.selected] == '1';
        const int askedBefore = passwordAsked;
        password = "second";
        // Answer 0 leaves synchronisation off.
        programmingDone.answer = 0;
        window->programSelectedDevice();

        // Example: in "the first of two, the second selected" the locks read "10" and card 1 is
        // selected. Card 1 is unlocked, so there is no ask and no stored hash.
        EXPECT_EQ (passwordAsked - askedBefore, selectedLocked ? 1 : 0);
        EXPECT_EQ (storedPasswordHash(), selectedLocked ? PasswordHashText ("second", serialNumber) : juce::String());
        EXPECT_EQ (locks(), c.locked) << "Program changes no lock";
    }
}

// Each case selects a card, scrolls to a start position and saves. After the save the selected
// card must be in sight, brought there with the least scrolling, or left where it was when it was
// already visible.
TEST_F (SaveRebuildThreads, AfterSaveTheSelectedCardIsInSightWithTheViewMovedTheLeast)
{
    // Six cards, of which the 600-pixel window shows two and a half.
    openWindowOn ("Meeting Rooms");
    // Four cards added to the application's two make six.
    for (int added = 0; added < 4; ++added)
        ASSERT_NE (diagram().addDevice (1), nullptr);

    const int viewHeight = viewport().getViewHeight();
    // The largest view top, with the diagram scrolled to its end.
    const int bottom = diagram().getHeight() - viewHeight;
    // These bounds keep the cases distinct: the view holds more than one card but fewer than
    // three.
    ASSERT_LT (viewHeight, 3 * DiagramDevice::cardHeight);
    ASSERT_GT (viewHeight, DiagramDevice::cardHeight + 60);

    // The cards are taken as stacked from the top with no gap, so card n starts at n × cardHeight.
    const auto cardTop = [] (int index)
    { return index * DiagramDevice::cardHeight; };

    // Worked case: card 4, below a view at 0, ends at cardTop (5). The view top becomes cardTop
    // (5) − viewHeight, which puts that end at the view's bottom. Card 1, above a view scrolled to
    // the bottom, brings the view top to cardTop (1).
    const struct
    {
        const char* what;
        int selected;
        int viewTopBefore;
        int viewTopAfter;
    } cases[] = {
        { "below the view: its bottom comes to the view's bottom", 4, 0, cardTop (5) - viewHeight },
        { "above the view: its top comes to the view's top", 1, bottom, cardTop (1) },
        { "already in view: nothing moves", 2, cardTop (2) - 100, cardTop (2) - 100 },
        { "the last card below the view: Add and Delete come along", 5, 0, bottom },
        { "the first card, the view at the top", 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        diagram().selectDevice (c.selected, false);
        viewport().setViewPosition (0, c.viewTopBefore);
        // Guards that the start position was actually taken before the save.
        ASSERT_EQ (viewport().getViewPositionY(), c.viewTopBefore);

        save();

        ASSERT_EQ (diagram().getSelectedIndex(), c.selected);
        EXPECT_EQ (viewport().getViewPositionY(), c.viewTopAfter);
        // Card bounds and the view area are both in the diagram's coordinates, so containment
        // means the whole card is visible.
        EXPECT_TRUE (viewport().getViewArea().contains (card (c.selected).getBounds()));
    }
}

// The four saves run in order on one loaded document: the second writes over Hall.sapl, which the
// first one made and loaded. Every save must keep the locks on cards 1 and 4, card 4 selected and
// the view where it was, and must leave no unsaved changes.
TEST_F (SaveRebuildThreads, EveryWayOfSavingKeepsTheLocksTheCardAndTheView)
{
    openWindowOn ("Meeting Rooms");
    for (int added = 0; added < 4; ++added)
        ASSERT_NE (diagram().addDevice (1), nullptr);

    clickLock (1);
    clickLock (4);
    diagram().selectDevice (4, false);
    // After each save the view must come back to exactly this position, 100 pixels above card 4's
    // top.
    const int viewTop = 4 * DiagramDevice::cardHeight - 100;
    viewport().setViewPosition (0, viewTop);

    const auto folder = SharedInfo::GetApplicationDocFolder();
    const struct
    {
        const char* what;
        juce::File target;
    } cases[] = {
        { "as a new file of the list", folder.getChildFile ("Hall.sapl") },
        { "over the file it was loaded from", folder.getChildFile ("Hall.sapl") },
        { "as a file the list does not show", folder.getChildFile ("Hall.xml") },
        { "as another file of the list", folder.getChildFile ("Other hall.sapl") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The scripted save dialog answers with this target when the window asks for one.
        saveDialog.saveTo (c.target);
        window->saveCurrentApplication();
        ASSERT_TRUE (c.target.existsAsFile());

        EXPECT_EQ (locks(), "010010");
        EXPECT_EQ (diagram().getSelectedIndex(), 4);
        EXPECT_EQ (viewport().getViewPositionY(), viewTop);
        EXPECT_FALSE (window->hasUnsavedChanges());
    }
}

// Deleting the first card while the view is scrolled to the end leaves the new first card
// selected. The view scrolls back to the top to show it, and five of the six cards remain.
TEST_F (SaveRebuildThreads, DeletingACardShowsTheCardSelectedInItsPlace)
{
    openWindowOn ("Meeting Rooms");
    for (int added = 0; added < 4; ++added)
        ASSERT_NE (diagram().addDevice (1), nullptr);

    // The first card selected, the view scrolled to the bottom; then "CTRL + D".
    diagram().selectDevice (0, false);
    viewport().setViewPosition (0, diagram().getHeight());
    // Scripted so that a box shown by the delete is answered 1.
    boxes.answer (1);
    diagram().deleteSelectedDevice();

    ASSERT_EQ (diagram().getNumCards(), 5);
    ASSERT_EQ (diagram().getSelectedIndex(), 0);
    EXPECT_EQ (viewport().getViewPositionY(), 0);
}

// The control panel is chosen by a click on its tab. Then, for each GPI and GPO page, the page
// chosen before a save must be the page shown after it, with the control panel still chosen.
TEST_F (SaveRebuildThreads, AfterSaveTheControlPanelShowsThePageItShowedBefore)
{
    openWindowOn ("Meeting Rooms");
    auto& tabs = window->getTabSelector();
    // A click at the centre of the control tab's box, as boxesFor lays the boxes out for the
    // selector's current size.
    tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) SetupTabSelector::controlTab].getCentre());

    // Looked up through the window at each use, so no reference to the panel or its tabs is held
    // across a save.
    const auto pages = [this]() -> ControlTabs&
    { return dynamic_cast<ControlComponent&> (*window->getPanels()[SetupTabSelector::controlTab]).getTabs(); };

    const struct
    {
        const char* what;
        int page;
    } cases[] = {
        { "GPI 1", ControlTabs::gpi1Tab },
        { "GPI 2", ControlTabs::gpi2Tab },
        { "GPO", ControlTabs::gpoTab },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pages().chooseAt (ControlTabs::tabsFor (pages().getWidth(), pages().getHeight())[(size_t) c.page].getCentre());
        ASSERT_EQ (pages().getSelected(), c.page);

        save();

        ASSERT_EQ (tabs.getSelected(), SetupTabSelector::controlTab);
        EXPECT_EQ (pages().getSelected(), c.page) << "the page the user worked on is gone";
    }
}

// Saving as a new file must bring the new first row into sight. A click on the lowest visible row,
// answered "Yes" to save first, must leave that row highlighted and in sight after it moves down
// one.
TEST_F (SaveRebuildThreads, AfterSaveTheListShowsTheRowItHighlights)
{
    openWindowOn ("Meeting Rooms");

    // More applications than the list shows at once.
    auto& list = window->getListBox();
    // Each save adds a row. Saving stops once the rows take more than the list's height plus two
    // rows, so some rows are always out of sight.
    while (window->getRows().size() * list.getRowHeight() < list.getHeight() + 2 * list.getRowHeight())
        save();

    // True when the row's whole rectangle lies inside the list's viewport bounds.
    const auto rowInSight = [&list] (int row)
    { return list.getViewport()->getBounds().contains (list.getRowPosition (row, true)); };

    const struct
    {
        const char* what;
        bool promptedByAClick; // else Save
    } cases[] = {
        { "Save as a new file, the list scrolled to its end", false },
        { "\"Yes\" to the question of a click on the lowest row in sight, saved as a new file", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.promptedByAClick)
        {
            list.getViewport()->setViewPosition (0, 0);
            // The row under the view's last line of pixels may be cut off; if it is not wholly in
            // sight, the row above it is taken.
            int lowest = list.getRowContainingPosition (10, list.getViewport()->getBottom() - 1);
            if (! rowInSight (lowest))
                --lowest;

            // An edit, then a click on that row.
            ASSERT_NE (amplora::test::editInputPreset (*window), "");
            // "Yes" answers the question the click raises over the edit, and the scripted save
            // dialog then gives Prompted.sapl.
            boxes.answer ("Yes");
            saveDialog.saveTo (SharedInfo::GetApplicationDocFolder().getChildFile ("Prompted.sapl"));
            list.selectRow (lowest);
            ASSERT_EQ (window->getSelectedRow(), lowest + 1) << "the clicked row moved down one";
        }
        else
        {
            // Selecting the last row scrolls the list to its end, which the next check confirms by
            // row 0 being out of sight.
            list.selectRow (window->getRows().size() - 1);
            ASSERT_FALSE (rowInSight (0));
            save();
            ASSERT_EQ (window->getSelectedRow(), 0) << "the new file is listed first";
        }

        EXPECT_TRUE (rowInSight (window->getSelectedRow())) << "no row in sight is highlighted";
    }
}
