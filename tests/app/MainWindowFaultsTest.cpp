// The main window tried as a user and an amplifier would: closing and switching with edits,
// saving while synchronised, card edits, labels left open, file names, amplifiers that fall
// silent or go away in the middle of an action.

#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "model/RowItem.h"
#include "model/SharedInfo.h"
#include "support/ConnectedAmplifier.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/MouseClicks.h"
#include "support/PanelEdits.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedSaveDialog.h"
#include "support/SimulatedUsbBus.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ModalScript;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::SimulatedAmplifier;

namespace
{
// Button indices handed to the scripted message boxes as the answer to give; the save prompt
// offers these three.
constexpr int cancelButton = 0, yesButton = 1, noButton = 2;

juce::File applicationFolder() { return SharedInfo::GetApplicationDocFolder(); }

// Returns "-" for a null document, otherwise the text under its Title child, or "N/A" when there
// is none.
juce::String titleOf (const juce::XmlElement* application)
{
    return application == nullptr ? "-" : application->getChildElementAllSubText ("Title", "N/A");
}

/** The main window's content with every box and dialog scripted, its real panels, and a
    simulated amplifier (unplugged until connect) behind the shared device link. */
class MainWindowFaults : public ::testing::Test
{
protected:
    // Attaches both simulated amplifiers to the bus and scripts the device dialogs; the password
    // prompt is routed to onPasswordAsked so each test can count it and act while it is open.
    MainWindowFaults()
    {
        bus.Attach (amplifier);
        bus.Attach (otherModel);
        content.setDeviceDialogs ({ &programmingDone, &wizard, [this]
                                    { return onPasswordAsked(); } });
    }

    // Stops the window's timer before unplugging both amplifiers, so no tick of the window runs
    // while they go away during teardown.
    ~MainWindowFaults() override
    {
        content.stopTimer();
        amplifier.Unplug();
        otherModel.Unplug();
    }

    // The amplifier's fast timing with a 5 ms idle tick; the services at construction use it, so
    // the link follows plug and unplug quickly.
    static LinkTiming quickLink()
    {
        auto timing = SimulatedAmplifier::FastTiming();
        timing.idleTickMs = 5;
        return timing;
    }

    /** Lets the link follow the amplifier until it is in that state. */
    bool waitForLinkState (int wanted) { return amplora::test::PumpUntilLinkState (*link, wanted); }

    /** Plugs the amplifier in, lets the link connect, and follows the connection up. */
    void connect (SimulatedAmplifier& which)
    {
        which.PlugIn();
        // ASSERT_TRUE inside a void helper returns only from this helper, so the calling test goes
        // on after a failed wait. The explicit timerCallback then lets the window see the new link
        // state without waiting for its timer.
        ASSERT_TRUE (waitForLinkState (BaseCom::ConnectedToAppl));
        content.timerCallback();
    }

    void connect() { connect (amplifier); }

    /** Unplugs the amplifier and lets the window see it gone. */
    void unplug()
    {
        amplifier.Unplug();
        ASSERT_TRUE (waitForLinkState (BaseCom::Searching));
        content.timerCallback();
    }

    /** Loads the factory application with this title. */
    void load (const juce::String& title)
    {
        // Selects the first row whose title matches; selecting the row in the list box is what
        // loads it, and a title that matches no row fails the test.
        const auto& rows = content.getRows();

        for (int row = 0; row < rows.size(); ++row)
            if (ApplicationList::titleOf (*rows[row]) == title)
            {
                content.getListBox().selectRow (row);
                return;
            }

        FAIL() << "no row " << title;
    }

    // These accessors dereference without a check, so they need a loaded document and, for the
    // cards, a valid index or a selected card.
    DiagramView& diagram() { return *content.getDiagramView(); }
    DiagramDevice& card (int index) { return *diagram().getCard (index); }
    DiagramDevice& selectedCard() { return *diagram().getSelectedDevice(); }

    /** An edit in the selected card's INPUTS panel, as a user makes it. */
    void editPanel() { ASSERT_NE (amplora::test::editInputPreset (content), ""); }

    /** Programs the selected card and switches synchronisation on. */
    void programWithSynchronisation()
    {
        // Scripts the answer of the programming-done dialog before programming, and then requires
        // synchronisation to be on.
        programmingDone.answer = 1;
        content.programSelectedDevice();
        ASSERT_TRUE (content.isSyncEnabled());
    }

    /** Runs the window's tick, then waits for a transfer it started. */
    void tickAndWaitForTransfer()
    {
        // The tick may start a transfer on the window's thread; waiting up to 10 s for it to exit
        // makes the frame counts read afterwards complete.
        content.timerCallback();
        ASSERT_TRUE (content.waitForThreadToExit (10000));
    }

    int framesSent (juce::uint8 command) const { return amplora::test::FramesReceived (amplifier, command); }
    std::unique_ptr<juce::XmlElement> storedSettings() const { return amplora::test::StoredSettings (amplifier); }

    /** Types into a card's label without Return and without leaving it. */
    static void typeWithoutConfirming (juce::Label& label, const juce::String& text)
    {
        // Opens the label's editor and puts the text in it without Return or focus loss, then
        // asserts the label is still in edit mode, so the text so far lives only in the editor.
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, true);
        ASSERT_TRUE (label.isBeingEdited());
    }

    // Counts each prompt and runs whilePasswordAsked first, which lets a test unplug or swap
    // amplifiers while the password is being typed; returns the scripted password, empty unless a
    // test set one.
    std::optional<juce::String> onPasswordAsked()
    {
        ++passwordAsked;

        if (whilePasswordAsked != nullptr)
            whilePasswordAsked();

        return password;
    }

    // Members are built in declaration order: the bus before the services that take it, and the
    // boxes and save dialog before the content that takes them.
    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) }; ///< a KORVA M
    SimulatedAmplifier otherModel { ConnectedAmplifier::CatalogueProduct (5) }; ///< a KORVA
    amplora::test::SimulatedUsbBus bus;
    BaseCom::ScopedServices services { bus, bus, quickLink() };
    ScriptedMessageBoxes boxes;
    amplora::test::ScriptedSaveDialog saveDialog;
    amplora::test::ScriptedProgrammingDone programmingDone;
    amplora::test::ScriptedWizard wizard;
    std::optional<juce::String> password;
    std::function<void()> whilePasswordAsked;
    int passwordAsked = 0;
    MainContentComponent content { boxes, saveDialog };
    juce::SharedResourcePointer<AmploraCom> link;
};
/** The cases that run the Program Thread against the window (the ThreadSanitizer stage runs
    suites named so). */
class MainWindowSyncThreads : public MainWindowFaults
{
};
} // namespace

//==============================================================================
TEST_F (MainWindowFaults, CancellingTheSavePromptKeepsTheWindowTheRowAndTheEdits)
{
    // One way of leaving a document with an unsaved edit, with the answer given to the save prompt
    // and the expected result.
    struct Case
    {
        const char* what;
        bool closing; // else another row is clicked
        int answer;
        bool goesOn; // the window closes, or the clicked row is loaded
        bool changedAfter; // the loaded document still has unsaved edits
    };
    const Case cases[] = {
        { "close, Cancel", true, cancelButton, false, true },
        { "close, No: the window goes with the edits", true, noButton, true, true },
        { "row change, Cancel", false, cancelButton, false, true },
        { "row change, No", false, noButton, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        boxes.shown.clear();
        content.getListBox().selectRow (0);
        // Adding a device to the freshly loaded first row is the unsaved edit; the device count is
        // kept to check that a cancelled prompt leaves it untouched.
        ASSERT_NE (diagram().addDevice (0), nullptr); // an unsaved edit
        const auto editedTitle = titleOf (content.getApplication());
        const int devices = content.getApplication()->getNumChildElements();
        boxes.answer (c.answer);

        if (c.closing)
        {
            // For a close only confirmClose is asked, so after No the document is still loaded
            // with its edit, which is why changedAfter stays true in that case.
            EXPECT_EQ (content.confirmClose(), c.goesOn);
        }
        else
        {
            // Clicking another row raises the same prompt; after Cancel both the list box and the
            // window must still be on row 0 with the edited document, after No row 1 is loaded.
            content.getListBox().selectRow (1);
            const int expectedRow = c.goesOn ? 1 : 0;
            EXPECT_EQ (content.getListBox().getSelectedRow(), expectedRow);
            EXPECT_EQ (content.getSelectedRow(), expectedRow);
            EXPECT_EQ (titleOf (content.getApplication()) == editedTitle, ! c.goesOn);
        }

        // Every case must show exactly one prompt, with three buttons and this title.
        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_EQ (boxes.shown[0].title, "Save current application?");
        EXPECT_EQ (boxes.shown[0].buttons, 3);
        EXPECT_EQ (content.hasUnsavedChanges(), c.changedAfter);

        if (! c.goesOn)
        {
            EXPECT_EQ (content.getApplication()->getNumChildElements(), devices);
        }

        // Leaves the next case a document without edits.
        boxes.answer (noButton);
        content.getListBox().selectRow (2);
    }
}

TEST (MainWindowFaultsOnScreen, EscapeOrClosingTheRealSavePromptKeepsEverything)
{
    // Runs the real main window with real modal boxes, so it needs a display and takes the desktop
    // lock; the home folder is temporary.
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);
    ASSERT_NE (content->getDiagramView()->addDevice (0), nullptr); // an unsaved edit

    const auto pressEscape = [] (juce::Component& box)
    { box.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); };
    const auto closeBox = [] (juce::Component& box)
    { box.getPeer()->handleUserClosingWindow(); };

    // Dismisses the real prompt once by Escape and once by its close button; each must count as
    // Cancel for both closing and switching rows.
    for (const auto& dismiss : { std::function<void (juce::Component&)> (pressEscape), std::function<void (juce::Component&)> (closeBox) })
    {
        {
            ModalScript user ({ ModalScript::onWindow ("Save current application?", dismiss) });
            EXPECT_FALSE (content->confirmClose());
            EXPECT_TRUE (user.isFinished()) << user.failure;
        }
        {
            ModalScript user ({ ModalScript::onWindow ("Save current application?", dismiss) });
            content->getListBox().selectRow (1);
            EXPECT_TRUE (user.isFinished()) << user.failure;
        }

        // After both dismissals the first row is still selected and the added device is still
        // there, giving two cards.
        EXPECT_EQ (content->getListBox().getSelectedRow(), 0);
        EXPECT_TRUE (content->hasUnsavedChanges());
        EXPECT_EQ (content->getDiagramView()->getNumCards(), 2);
    }

    // Finally answers No so confirmClose returns true with the edit still unsaved.
    ModalScript user ({ ModalScript::clickIn ("Save current application?", "No") });
    EXPECT_TRUE (content->confirmClose());
    EXPECT_TRUE (user.isFinished()) << user.failure;
}

TEST_F (MainWindowFaults, EditsOnACardStillCountAfterAnotherCardIsSelected)
{
    load ("Meeting Rooms");
    ASSERT_EQ (diagram().getNumCards(), 2);
    // The edit is made in the INPUTS panel of card 0; selecting card 1 afterwards must not drop it
    // from the unsaved state.
    editPanel();

    diagram().selectDevice (1, false);
    EXPECT_TRUE (content.hasUnsavedChanges());

    boxes.answer (cancelButton);
    EXPECT_FALSE (content.confirmClose());
    EXPECT_EQ (boxes.titles(), juce::StringArray ("Save current application?"));
}

TEST_F (MainWindowSyncThreads, SelectingAnotherCardEndsSynchronisationOnEveryCard)
{
    connect();
    load ("Meeting Rooms");
    programWithSynchronisation();
    EXPECT_TRUE (card (0).isInSyncMode());

    // Selecting card 1 while card 0 is synchronised must switch synchronisation off, reset the
    // button text and clear the sync mark on each card.
    diagram().selectDevice (1, false);

    EXPECT_FALSE (content.isSyncEnabled());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");

    for (int index = 0; index < diagram().getNumCards(); ++index)
        EXPECT_FALSE (card (index).isInSyncMode()) << "card " << index + 1 << " is still marked";
}

TEST_F (MainWindowFaults, ASilentAmplifierIsAskedOncePerConnectionNotOnEveryClick)
{
    // A silent amplifier answers no query; the counts of revision and serial queries right after
    // connecting are the baseline that later clicks must not raise.
    amplifier.SetSilent (true);
    connect();
    const auto queriesSent = [this]
    { return framesSent (DeviceCommand::GetSvnRev) + framesSent (DeviceCommand::GetSerialNo); };
    const int followUpQueries = queriesSent();

    EXPECT_EQ (wizard.runs, 1) << "an unreadable revision counts as older firmware";
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Update Firmware");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    load ("Meeting Rooms");
    diagram().selectDevice (1, false);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
    // The elapsed time is printed as a figure only; nothing asserts on it.
    std::printf ("[  FIGURE  ] a row and a card selected with a silent amplifier connected: %.1f ms\n", elapsedMs);

    // Reading the card's settings and two more ticks must still send no new query, show only the
    // readback box and leave the wizard at its single run.
    selectedCard().getSettings();
    content.timerCallback();
    content.timerCallback();

    EXPECT_EQ (queriesSent(), followUpQueries) << "asked again after the follow-up";
    EXPECT_EQ (boxes.titles(), juce::StringArray ("Readback not supported"));
    EXPECT_EQ (wizard.runs, 1);
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Update Firmware");
    EXPECT_TRUE (content.getProgramButton().isEnabled());
    amplifier.SetSilent (false);
}

TEST_F (MainWindowFaults, AnAmplifierUnpluggedOrSwappedWhileThePasswordIsTypedGetsNothing)
{
    enum Meanwhile
    {
        unplugged,
        anotherOfItsModel,
        anotherModel
    };

    for (const auto meanwhile : { unplugged, anotherOfItsModel, anotherModel })
    {
        SCOPED_TRACE (meanwhile);
        // The serial is reset on each pass because the anotherOfItsModel case changes it inside
        // the hook.
        amplifier.SetSerialNumber (0x00ABCDEF);
        connect();
        load ("Meeting Rooms");
        // Turns on the card's password button without notification, so programming asks for the
        // password.
        selectedCard().getPasswordbutton()->setToggleState (true, juce::dontSendNotification);
        boxes.shown.clear();
        amplifier.ClearReceived();
        otherModel.ClearReceived();
        password = "secret";
        // Runs while the prompt is open: the amplifier is unplugged, then either nothing, the same
        // model with another serial, or the other model is connected.
        whilePasswordAsked = [this, meanwhile]
        {
            unplug();

            if (meanwhile == anotherOfItsModel)
            {
                amplifier.SetSerialNumber (0x00FEDCBA);
                connect();
            }
            else if (meanwhile == anotherModel)
            {
                connect (otherModel);
            }
        };

        content.programSelectedDevice();

        EXPECT_EQ (passwordAsked, 1);
        // Whatever was connected meanwhile, no data frame reaches either amplifier, the done
        // dialog is not shown and one failure box appears.
        EXPECT_EQ (framesSent (DeviceCommand::AuxData) + framesSent (DeviceCommand::TessoraData), 0);
        EXPECT_EQ (amplora::test::FramesReceived (otherModel, DeviceCommand::AuxData), 0);
        EXPECT_EQ (programmingDone.shown, 0);
        EXPECT_EQ (boxes.titles(), juce::StringArray ("Programming failed"));
        EXPECT_FALSE (content.isSyncEnabled());

        // Resets the counters and the hook and unplugs both amplifiers, waiting until the link is
        // searching again, so the next pass connects from scratch.
        passwordAsked = 0;
        whilePasswordAsked = nullptr;
        amplifier.Unplug();
        otherModel.Unplug();
        ASSERT_TRUE (waitForLinkState (BaseCom::Searching));
        content.timerCallback();
    }
}

TEST_F (MainWindowSyncThreads, SynchronisationSendsTheCardsNameAndPortLabels)
{
    connect();
    load ("Meeting Rooms");
    programWithSynchronisation();

    struct Edit
    {
        juce::Label* label;
        juce::String text;
    };
    const Edit edits[] = {
        { selectedCard().getNameLabel(), "Lobby" },
        { selectedCard().getPortLabel (DevicePorts::Kind::output, 1), "Ceiling left" },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.text);
        amplifier.ClearReceived();
        // Sets the label with a synchronous notification so the window sees the edit before the
        // tick that sends it.
        edit.label->setText (edit.text, juce::sendNotificationSync);

        tickAndWaitForTransfer();

        EXPECT_GT (framesSent (DeviceCommand::AuxData), 0);
        const auto settings = storedSettings();
        ASSERT_NE (settings, nullptr);
        // The amplifier's stored settings must contain the new text, so the name and the port
        // label both travel with the device.
        EXPECT_TRUE (settings->toString().contains (edit.text));
    }

    // Sent once: the next tick finds nothing new.
    amplifier.ClearReceived();
    tickAndWaitForTransfer();
    EXPECT_EQ (framesSent (DeviceCommand::AuxData), 0);
}

TEST_F (MainWindowSyncThreads, AFailedSynchronisationIsSentAgainAndGivenUpAfterThreeFailuresInARow)
{
    connect();
    load ("Meeting Rooms");
    programWithSynchronisation();

    // Each tick ends one transfer: whether the amplifier took it, and what the window does next.
    struct Tick
    {
        bool answers;
        // answers sets whether the amplifier is silent for this tick; sends is whether any AuxData
        // frame arrived; syncOnAfter is the expected sync state after it.
        bool sends; // a transfer starts at this tick
        bool syncOnAfter;
    };
    const Tick ticks[] = {
        { false, true, true }, // the edit; it fails
        { false, true, true }, // sent again, unedited; fails
        { true, true, true }, // sent again; taken: the count starts over
        { false, false, true }, // nothing new to send
        { false, false, true },
    };

    editPanel();

    // Traced: ticks 1 and 2 fail, tick 3 is taken and resets the failure count, ticks 4 and 5 send
    // nothing; synchronisation stays on throughout and no box is shown.
    for (size_t i = 0; i < std::size (ticks); ++i)
    {
        SCOPED_TRACE ("tick " + std::to_string (i + 1));
        amplifier.SetSilent (! ticks[i].answers);
        amplifier.ClearReceived();
        tickAndWaitForTransfer();
        EXPECT_EQ (framesSent (DeviceCommand::AuxData) > 0, ticks[i].sends);
        EXPECT_EQ (content.isSyncEnabled(), ticks[i].syncOnAfter);
    }

    EXPECT_TRUE (boxes.shown.empty());

    // Three failures in a row: the amplifier is not sent the device a fourth time.
    editPanel();
    // The amplifier stays silent from tick 4, so these three sends all fail.
    for (int failure = 1; failure <= 3; ++failure)
    {
        amplifier.ClearReceived();
        tickAndWaitForTransfer();
        EXPECT_GT (framesSent (DeviceCommand::AuxData), 0) << "transfer " << failure;
    }

    // The fourth tick sends nothing, switches synchronisation off, resets the button and shows a
    // single failure box.
    amplifier.ClearReceived();
    tickAndWaitForTransfer();
    EXPECT_EQ (framesSent (DeviceCommand::AuxData), 0);
    EXPECT_FALSE (content.isSyncEnabled());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");
    EXPECT_EQ (boxes.titles(), juce::StringArray ("Synchronisation failed"));
    amplifier.SetSilent (false);
}

TEST_F (MainWindowSyncThreads, SavingWhileSynchronisedKeepsTheCardAndTheSynchronisation)
{
    connect();
    load ("Meeting Rooms");
    // Synchronises card 1 rather than card 0, so the checks below can tell whether the save kept
    // the selected card.
    diagram().selectDevice (1, false);
    programWithSynchronisation();
    editPanel(); // not sent yet when the save comes

    // Saving into the application folder reloads the saved document; the selection, sync state and
    // sync mark must survive that.
    saveDialog.saveTo (applicationFolder().getChildFile ("Rooms"));
    content.saveCurrentApplication();

    ASSERT_EQ (titleOf (content.getApplication()), "Title") << "the saved document is loaded";
    EXPECT_EQ (diagram().getSelectedIndex(), 1);
    EXPECT_TRUE (content.isSyncEnabled());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Sync Enabled");
    EXPECT_TRUE (card (1).isInSyncMode());
    EXPECT_FALSE (card (0).isInSyncMode());

    // The edit made before the save reaches the amplifier that holds the second card.
    amplifier.ClearReceived();
    tickAndWaitForTransfer();
    EXPECT_GT (framesSent (DeviceCommand::AuxData), 0);
    const auto settings = storedSettings();
    ASSERT_NE (settings, nullptr);
    // The sent settings carry card 1's name, and the names of the two cards differ, so the
    // transfer went for the right card.
    EXPECT_EQ (settings->getStringAttribute ("name"), card (1).getXml()->getStringAttribute ("name"));
    EXPECT_NE (card (0).getXml()->getStringAttribute ("name"), card (1).getXml()->getStringAttribute ("name"));

    // A close that is cancelled leaves synchronisation on; a confirmed one ends it.
    editPanel();
    // A new edit makes the close prompt appear: Cancel keeps synchronisation on, No lets the
    // window close and ends it.
    boxes.answer (cancelButton);
    EXPECT_FALSE (content.confirmClose());
    EXPECT_TRUE (content.isSyncEnabled());

    boxes.answer (noButton);
    EXPECT_TRUE (content.confirmClose());
    EXPECT_FALSE (content.isSyncEnabled());
}

TEST_F (MainWindowSyncThreads, WhateverComesBetweenFailedSynchronisationsTheThirdInARowEndsIt)
{
    enum class Between
    {
        nothing,
        clickOnTheSelectedCard,
        saveInTheList,
        saveOutsideTheList
    };

    // Each case puts something between the second and third failed transfer; the .sapl save lands
    // in the listed folder, the .xml one does not.
    const struct
    {
        const char* what;
        Between between;
        const char* file;
    } cases[] = {
        { "nothing", Between::nothing, "" },
        { "a click on the selected card", Between::clickOnTheSelectedCard, "" },
        { "Save, which builds the diagram again", Between::saveInTheList, "Rooms.sapl" },
        { "Save as a file the list does not show", Between::saveOutsideTheList, "Rooms.xml" },
    };

    // Connected once; each case reloads the row and programs again, and the end of each case
    // unsilences the amplifier and ticks once.
    connect();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load ("Meeting Rooms");
        programWithSynchronisation();
        boxes.shown.clear();
        amplifier.SetSilent (true);
        editPanel();

        tickAndWaitForTransfer(); // the edit; it fails
        tickAndWaitForTransfer(); // sent again; it fails: two in a row

        switch (c.between)
        {
            case Between::nothing:
                break;
            case Between::clickOnTheSelectedCard:
                // A synthetic click at the centre of the already selected card.
                diagram().mouseUp (amplora::test::mouseClick (diagram(), selectedCard().getBounds().getCentre().toFloat()));
                break;
            case Between::saveInTheList:
            case Between::saveOutsideTheList:
                saveDialog.saveTo (applicationFolder().getChildFile (c.file));
                content.saveCurrentApplication();
                break;
        }

        ASSERT_TRUE (content.isSyncEnabled());
        // The third failure in a row, wherever it falls after the event, must end synchronisation
        // and show exactly one failure box.
        tickAndWaitForTransfer(); // sent again; it fails: the third in a row
        content.timerCallback();

        EXPECT_FALSE (content.isSyncEnabled()) << "the amplifier took nothing three times in a row, and the window still claims it in step";
        EXPECT_EQ (boxes.titles().joinIntoString ("|"), "Synchronisation failed");

        amplifier.SetSilent (false);
        content.timerCallback();
    }
}

TEST_F (MainWindowFaults, ALabelStillBeingTypedCountsWhenClosing)
{
    load ("Meeting Rooms");
    // The name is still only in the label's editor when the close is asked.
    typeWithoutConfirming (*selectedCard().getNameLabel(), "Lobby");

    boxes.answer (cancelButton);
    EXPECT_FALSE (content.confirmClose());

    EXPECT_EQ (boxes.titles(), juce::StringArray ("Save current application?"));
    // Closing, even when cancelled, must commit the typed name into the card's XML and end the
    // editing.
    EXPECT_EQ (selectedCard().getXml()->getStringAttribute ("name"), "Lobby");
    EXPECT_FALSE (selectedCard().getNameLabel()->isBeingEdited());
}

TEST_F (MainWindowFaults, ALabelStillBeingTypedIsSaved)
{
    load ("Meeting Rooms");
    // The port label is left open while saving; the written file must contain its text.
    typeWithoutConfirming (*selectedCard().getPortLabel (DevicePorts::Kind::input, 0), "Lectern");
    const auto target = applicationFolder().getChildFile ("Rooms.sapl");

    saveDialog.saveTo (target);
    content.saveCurrentApplication();

    const RowItem saved (target);
    ASSERT_NE (saved.m_Xml, nullptr);
    EXPECT_TRUE (saved.m_Xml->toString().contains ("Lectern"));
}

TEST_F (MainWindowFaults, ALabelStillBeingTypedIsProgrammed)
{
    connect();
    load ("Meeting Rooms");
    typeWithoutConfirming (*selectedCard().getNameLabel(), "Lobby");

    // Programming with the name label still open must send the typed name to the amplifier.
    content.programSelectedDevice();

    const auto settings = storedSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("name"), "Lobby");
}

//==============================================================================
TEST (SaveFileDialogNames, DigitsAfterTheLastDotAreAVersionNumberNotAnExtension)
{
    const juce::File base ("/tmp/x");
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {
        { "Hall v1.5", "Hall v1.5.sapl" },
        { "Hall 2024.10", "Hall 2024.10.sapl" },
        { "Hall.", "Hall.sapl" },
        { "Hall", "Hall.sapl" },
        { "Hall.sapl", "Hall.sapl" },
        { "Hall v1.5.sapl", "Hall v1.5.sapl" },
        { "Hall.xml", "Hall.xml" },
        { "Hall.v2", "Hall.v2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SaveFileDialog::targetFor (base.getChildFile (c.chosen)).getFileName(), c.written) << c.chosen;
}

TEST (SaveFileDialogNames, AFileTheListWillNotShowIsNamedInAMessage)
{
    const amplora::test::ScopedTemporaryHome home;
    juce::XmlElement application ("Application");
    ScriptedMessageBoxes boxes;

    const struct
    {
        juce::File chosen;
        bool told;
    } cases[] = {
        { applicationFolder().getChildFile ("Hall v1.5"), false },
        { applicationFolder().getChildFile ("Hall.xml"), true },
        { home.getFolder().getChildFile ("Hall.sapl"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        boxes.shown.clear();
        // Each case saves a fresh dialog for an empty Application element with the program
        // revision, and must write the file wherever it goes.
        SaveFileDialog dialog (application, SharedInfo::ProgramSvnRev, boxes);

        ASSERT_TRUE (dialog.saveTo (c.chosen, false));
        EXPECT_TRUE (dialog.getWrittenFile().existsAsFile());
        // A file is listed only when it is a .sapl in the application folder; .xml there or .sapl
        // elsewhere is not, and then one box names its full path.
        EXPECT_EQ (SaveFileDialog::isListed (dialog.getWrittenFile()), ! c.told);
        ASSERT_EQ (boxes.shown.size(), c.told ? 1u : 0u);

        if (c.told)
        {
            EXPECT_EQ (boxes.shown[0].title, "Saved outside the list");
            EXPECT_TRUE (boxes.shown[0].text.contains (c.chosen.getFullPathName()));
        }
    }
}

TEST_F (MainWindowFaults, AnApplicationSavedWithAVersionInItsNameIsListedAndLoaded)
{
    load ("Meeting Rooms");
    // The chosen name has no extension, so the saved file gets .sapl appended after v1.5.
    saveDialog.saveTo (applicationFolder().getChildFile ("Hall v1.5"));

    content.saveCurrentApplication();

    // The saved file must be selected in the list and in the window, with no message from the save
    // dialog.
    const int row = content.getListBox().getSelectedRow();
    ASSERT_GE (row, 0);
    EXPECT_EQ (content.getRows()[row]->m_File, applicationFolder().getChildFile ("Hall v1.5.sapl"));
    EXPECT_EQ (content.getSelectedRow(), row);
    EXPECT_TRUE (saveDialog.boxes.shown.empty());
}
