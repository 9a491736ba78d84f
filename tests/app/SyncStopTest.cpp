// Synchronisation ended while a transfer is under way, through the real setup panels against a
// simulated amplifier: whatever ends it, the amplifier keeps a preset and a settings document
// that belong together, and the window never claims an amplifier it cannot know is in step.

#include <gtest/gtest.h>
#include <thread>

#include "app/ConnectionView.h"
#include "app/MainContentComponent.h"
#include "app/ProgramCopy.h"
#include "device/DeviceCommand.h"
#include "model/SharedInfo.h"
#include "support/ConnectedAmplifier.h"
#include "support/ModalScript.h"
#include "support/MouseClicks.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedSaveDialog.h"
#include "support/SimulatedUsbBus.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
/** The main window with its real panels and scripted boxes, a KORVA M and a KORVA amplifier
    (unplugged until connected) behind the shared link. The window's own timer is stopped: the
    test gives it its ticks, so that what happens between two of them is the test's to say. */
class SyncStopThreads : public ::testing::Test
{
protected:
    SyncStopThreads()
    {
        bus.Attach (amplifier);
        bus.Attach (otherModel);

        amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::GetSvnRev, [this] (const SysexMessage&, const juce::MidiMessage&)
                              {
                                  if (answerHeld)
                                      answerReleased.wait (10000);

                                  const auto revision = amplifier.GetRevision();
                                  amplifier.Answer (DeviceCommand::SvnRev, { (juce::uint8) revision, (juce::uint8) (revision >> 8), (juce::uint8) (revision >> 16), (juce::uint8) (revision >> 24) }); });
    }

    /** Until released, the amplifier holds its answer to the question that ends every
        transfer (is it still there?): the transfer stays under way however slowly the window
        works meanwhile. */
    void holdTheTransferOpen()
    {
        answerReleased.reset();
        answerHeld = true;
    }

    void releaseTheTransfer()
    {
        answerHeld = false;
        answerReleased.signal();
    }

    ~SyncStopThreads() override
    {
        releaseTheTransfer();
        window.reset();
        amplifier.Unplug();
        otherModel.Unplug();
    }

    static LinkTiming quickLink()
    {
        auto timing = SimulatedAmplifier::FastTiming();
        timing.idleTickMs = 5;
        timing.framePauseMs = 10; // a preset of some 30 frames: a stop lands in its midst
        timing.maxPolls = 10000; // an answer held by the test is still awaited
        return timing;
    }

    bool waitForLinkState (int wanted) { return amplora::test::PumpUntilLinkState (*link, wanted); }

    void openWindow()
    {
        window = std::make_unique<MainContentComponent> (boxes, saveDialog);
        window->stopTimer();
        window->setDeviceDialogs ({ &programmingDone, &wizard, {} });
    }

    void connect (SimulatedAmplifier& which)
    {
        which.PlugIn();
        ASSERT_TRUE (waitForLinkState (BaseCom::ConnectedToAppl));
        window->timerCallback();
    }

    void unplug (SimulatedAmplifier& which)
    {
        which.Unplug();
        ASSERT_TRUE (waitForLinkState (BaseCom::Searching));
    }

    /** For each amplifier that can take the synchronised one's place: a new window
        synchronised with the amplifier, which is then unplugged and that one plugged in, all
        between two ticks of the window; then what the window does first. Afterwards nothing
        claims synchronisation, and an edit is not sent to an amplifier the user never
        programmed. */
    void expectEveryReplacementEndsSynchronisation (const std::function<void (const juce::String& what)>& first)
    {
        const struct
        {
            const char* what;
            SimulatedAmplifier* pluggedIn;
            juce::uint32 serialNumber;
        } cases[] = {
            { "the same amplifier again", &amplifier, 0x01020304 },
            { "another of its model", &amplifier, 0x00FEDCBA },
            { "another model", &otherModel, 0x01020304 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            amplifier.SetSerialNumber (0x01020304);
            openWindow();
            connect (amplifier);
            synchronise();

            unplug (amplifier);
            c.pluggedIn->SetSerialNumber (c.serialNumber);
            c.pluggedIn->ClearReceived();
            c.pluggedIn->PlugIn();
            ASSERT_TRUE (waitForLinkState (BaseCom::ConnectedToAppl));

            first (c.what);
            expectNothingClaimed();

            editDelay (40.0);
            window->timerCallback();
            EXPECT_FALSE (window->isThreadRunning());
            EXPECT_EQ (amplora::test::FramesReceived (*c.pluggedIn, DeviceCommand::TessoraData), 0);
            EXPECT_EQ (amplora::test::FramesReceived (*c.pluggedIn, DeviceCommand::AuxData), 0);

            window.reset();
            unplug (*c.pluggedIn);
        }
    }

    /** A click on the card's own surface, where the diagram selects it. */
    void clickCard (int index)
    {
        auto& view = *window->getDiagramView();
        view.mouseUp (amplora::test::mouseClick (view, card (index).getBounds().getCentre().toFloat()));
    }

    int rowTitled (const juce::String& title)
    {
        const auto& rows = window->getRows();

        for (int row = 0; row < rows.size(); ++row)
            if (ApplicationList::titleOf (*rows[row]) == title)
                return row;

        return -1;
    }

    /** Loads "Meeting Rooms" (two KORVA M cards), programs its first card and switches
        synchronisation on. */
    void synchronise()
    {
        window->getListBox().selectRow (rowTitled ("Meeting Rooms"));
        ASSERT_EQ (window->getDiagramView()->getNumCards(), 2);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the new panels replay their widgets

        programmingDone.answer = 1;
        window->programSelectedDevice();
        ASSERT_TRUE (window->isSyncEnabled());
    }

    DiagramDevice& card (int index) { return *window->getDiagramView()->getCard (index); }
    DiagramDevice& selectedCard() { return *window->getDiagramView()->getSelectedDevice(); }

    /** Sets SPK1's delay through the output panel, as a user drags its slider. */
    void editDelay (double ms)
    {
        auto* outputs = window->getPanels()[SetupTabSelector::outputsTab];
        ASSERT_NE (outputs, nullptr);
        auto* delay = amplora::test::ModalScript::find<juce::Slider> (*outputs, [] (juce::Slider& slider)
                                                                      { return slider.isEnabled() && slider.getMaximum() == 120.0; });
        ASSERT_NE (delay, nullptr);
        delay->setValue (ms, juce::sendNotificationSync);
    }

    /** What the amplifier held before the edit, and what its transfer sends. */
    struct EditUnderWay
    {
        std::unique_ptr<juce::XmlElement> programmed, sending;
    };

    /** A new window, synchronised with the amplifier, and an edit of a delay whose transfer has
        sent its first preset frame. */
    EditUnderWay startSendingAnEdit()
    {
        openWindow();
        connect (amplifier);
        synchronise();
        EditUnderWay edit { readBack(), nullptr };

        editDelay (40.0);
        edit.sending = tickUntilThePresetIsUnderWay();
        EXPECT_FALSE (sameSettings (*edit.programmed, *edit.sending));
        EXPECT_FALSE (samePreset (*edit.programmed, *edit.sending)) << "the delay is in the preset too";
        return edit;
    }

    /** Ticks the window, which starts sending the edit, and waits for its first preset frame.
        What the transfer sends, as the window prepares it, is returned. */
    std::unique_ptr<juce::XmlElement> tickUntilThePresetIsUnderWay()
    {
        amplifier.ClearReceived();
        window->timerCallback();
        EXPECT_TRUE (window->isThreadRunning());
        auto sending = MakeProgramCopy (selectedCard().getXml(), {});

        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (amplifier.GetReceived (DeviceCommand::TessoraData).empty() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        return sending;
    }

    /** How many preset frames have arrived, and of how many. */
    std::pair<int, int> presetFramesArrived() const
    {
        const auto frames = amplifier.GetReceived (DeviceCommand::TessoraData);
        return { (int) frames.size(), frames.empty() ? 0 : (int) frames.front().GetData()[1] };
    }

    /** What the amplifier holds, read back as Get Settings reads it. */
    std::unique_ptr<juce::XmlElement> readBack()
    {
        auto read = std::make_unique<juce::XmlElement> ("Device");
        EXPECT_TRUE (amplifier.WaitUntilIdle (5000));
        EXPECT_EQ (link->ReadDevice (read.get()), PiloCom::ReadOk);
        return read;
    }

    static bool sameSettings (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        return PiloCom::MakeSettingsDocument (a)->isEquivalentTo (PiloCom::MakeSettingsDocument (b).get(), false);
    }

    static bool samePreset (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        const auto* presetA = a.getChildByName ("TESSORA");
        const auto* presetB = b.getChildByName ("TESSORA");
        return presetA != nullptr && presetB != nullptr && PiloCom::CollectStepValues (*presetA) == PiloCom::CollectStepValues (*presetB);
    }

    /** The amplifier holds this device: its settings document and its preset. */
    void expectHolds (const juce::XmlElement& device)
    {
        const auto read = readBack();
        EXPECT_TRUE (sameSettings (*read, device)) << "the settings document is another";
        EXPECT_TRUE (samePreset (*read, device)) << "the preset is another";
    }

    /** Nothing says that the amplifier is synchronised, or sending. */
    void expectNothingClaimed()
    {
        EXPECT_FALSE (window->isSyncEnabled());
        EXPECT_EQ (window->getProgramButton().getButtonText(), "Program");

        for (int index = 0; index < window->getDiagramView()->getNumCards(); ++index)
        {
            EXPECT_FALSE (card (index).isInSyncMode()) << "card " << index + 1;
            EXPECT_FALSE (card (index).isSyncing()) << "card " << index + 1;
        }
    }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) }; ///< a KORVA M
    SimulatedAmplifier otherModel { ConnectedAmplifier::CatalogueProduct (5) }; ///< a KORVA
    amplora::test::SimulatedUsbBus bus;
    BaseCom::ScopedServices services { bus, bus, quickLink() };
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedSaveDialog saveDialog;
    amplora::test::ScriptedProgrammingDone programmingDone;
    amplora::test::ScriptedWizard wizard;
    juce::SharedResourcePointer<AmploraCom> link;
    std::unique_ptr<MainContentComponent> window;
    std::atomic<bool> answerHeld { false };
    juce::WaitableEvent answerReleased { true };
};
} // namespace

//==============================================================================
TEST_F (SyncStopThreads, EveryWayOfEndingSynchronisationMidPresetLeavesTheAmplifierWithBothHalvesOfTheEdit)
{
    enum class Stop
    {
        syncEnabledClicked,
        anotherCard,
        anotherApplication,
        closedAnsweredNo,
        getSettings
    };

    const struct
    {
        const char* what;
        Stop stop;
        bool showsSending; // the window shows the transfer finishing, without waiting for it
    } cases[] = {
        { "\"Sync Enabled\" clicked", Stop::syncEnabledClicked, true },
        { "another card selected", Stop::anotherCard, true },
        { "another application selected, not saved", Stop::anotherApplication, true },
        { "window closed, answered \"No\"", Stop::closedAnsweredNo, false },
        { "Get Settings, which reads once the transfer is over", Stop::getSettings, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto [programmed, sending] = startSendingAnEdit();
        boxes.shown.clear();
        const auto [framesAtStop, presetFrames] = presetFramesArrived();
        EXPECT_LT (framesAtStop, presetFrames) << "the preset went out before the stop";

        if (c.showsSending)
            holdTheTransferOpen();

        switch (c.stop)
        {
            case Stop::syncEnabledClicked:
                window->programSelectedDevice();
                break;
            case Stop::anotherCard:
                window->getDiagramView()->selectDevice (1, false);
                break;
            case Stop::anotherApplication:
                boxes.answer ("No");
                window->getListBox().selectRow (rowTitled ("KORVA M Default"));
                break;
            case Stop::closedAnsweredNo:
                boxes.answer ("No");
                EXPECT_TRUE (window->confirmClose());
                break;
            case Stop::getSettings:
                boxes.answer (1);
                selectedCard().getSettings();
                EXPECT_TRUE (sameSettings (*selectedCard().getXml(), *sending)) << "the readback shows the edit";
                EXPECT_TRUE (samePreset (*selectedCard().getXml(), *sending));
                break;
        }

        EXPECT_FALSE (window->isSyncEnabled());

        if (c.showsSending)
        {
            EXPECT_EQ (window->getProgramButton().getButtonText(), ConnectionView::sendingText);
            EXPECT_FALSE (window->getProgramButton().isEnabled());

            // The card that was sent shows it while it is there.
            for (int index = 0; index < window->getDiagramView()->getNumCards(); ++index)
                EXPECT_EQ (card (index).isSyncing(), index == 0 && c.stop != Stop::anotherApplication) << "card " << index + 1;

            releaseTheTransfer();
        }

        if (c.stop == Stop::closedAnsweredNo)
        {
            window.reset(); // waits for the transfer
        }
        else
        {
            ASSERT_TRUE (window->waitForThreadToExit (10000));
            window->timerCallback();
            expectNothingClaimed();
            EXPECT_TRUE (window->getProgramButton().isEnabled());
        }

        expectHolds (*sending);

        window.reset();
        unplug (amplifier);
    }
}

TEST_F (SyncStopThreads, AnAmplifierUnpluggedMidTransferIsNotClaimedInStepAndTheNextProgramSendsTheWholeDevice)
{
    const auto [programmed, sending] = startSendingAnEdit();
    unplug (amplifier);
    window->timerCallback();

    EXPECT_FALSE (window->isSyncEnabled());
    EXPECT_NE (window->getProgramButton().getButtonText(), "Sync Enabled");
    ASSERT_TRUE (window->waitForThreadToExit (10000));
    window->timerCallback();
    expectNothingClaimed();
    EXPECT_TRUE (boxes.shown.empty());

    // Plugged in again it is not synchronised: the amplifier kept what Program sent, whole.
    connect (amplifier);
    expectNothingClaimed();
    expectHolds (*programmed);

    programmingDone.answer = 0;
    window->programSelectedDevice();
    EXPECT_EQ (programmingDone.shown, 2);
    expectHolds (*sending);
}

TEST_F (SyncStopThreads, AnAmplifierChangedBetweenTwoTicksEndsSynchronisation)
{
    expectEveryReplacementEndsSynchronisation ([this] (const juce::String&)
                                               { window->timerCallback(); });
}

TEST_F (SyncStopThreads, SavingAfterAnAmplifierWasReplacedBetweenTwoTicksLeavesSynchronisationOff)
{
    expectEveryReplacementEndsSynchronisation ([this] (const juce::String& what)
                                               {
                                                   saveDialog.saveTo (SharedInfo::GetApplicationDocFolder().getChildFile ("Replaced by " + what));
                                                   window->saveCurrentApplication();
                                                   EXPECT_EQ (window->getApplication()->getChildElementAllSubText ("Title", {}), "Title") << "the saved document is shown"; });
}

TEST_F (SyncStopThreads, SavingWhileATransferGoesOutLeavesItToFinishOnItsOwnAndTheCardShowsIt)
{
    const struct
    {
        const char* what;
        bool synchronised; // else "Sync Enabled" was clicked and the transfer goes on alone
        const char* programText;
    } cases[] = {
        { "synchronised", true, "Sync Enabled" },
        { "synchronisation switched off, the transfer still going out", false, "Sending..." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto [programmed, sending] = startSendingAnEdit();
        holdTheTransferOpen();

        if (! c.synchronised)
            window->programSelectedDevice();

        // A window that waits for the amplifier is let go after a while, and fails below.
        juce::WaitableEvent looked;
        std::thread letGo ([this, &looked]
                           {
                               looked.wait (3000);
                               releaseTheTransfer(); });

        saveDialog.saveTo (SharedInfo::GetApplicationDocFolder().getChildFile (juce::String ("Saved, ") + c.what + ".sapl"));
        window->saveCurrentApplication();
        ASSERT_EQ (window->getDiagramView()->getSelectedIndex(), 0);

        EXPECT_TRUE (window->isThreadRunning()) << "Save held the window until the amplifier answered";
        EXPECT_EQ (window->isSyncEnabled(), c.synchronised);
        EXPECT_EQ (window->getProgramButton().getButtonText(), c.programText);
        EXPECT_TRUE (card (0).isSyncing()) << "the card whose transfer goes out does not show it";
        EXPECT_FALSE (card (1).isSyncing());

        looked.signal();
        letGo.join();
        ASSERT_TRUE (window->waitForThreadToExit (10000));
        window->timerCallback();
        EXPECT_FALSE (card (0).isSyncing());
        EXPECT_EQ (window->isSyncEnabled(), c.synchronised);
        expectHolds (*sending);

        window.reset();
        unplug (amplifier);
    }
}

TEST_F (SyncStopThreads, AClickOnTheSelectedCardLeavesGetSettingsAsTheWindowsRuleSays)
{
    const auto getSettingsEnabled = [this]
    { return selectedCard().getGetSettingsButton()->isEnabled(); };

    const auto expectGetSettingsThroughAClick = [&] (bool enabled)
    {
        EXPECT_EQ (getSettingsEnabled(), enabled) << "before the click";
        clickCard (window->getDiagramView()->getSelectedIndex());
        EXPECT_EQ (getSettingsEnabled(), enabled) << "after a click on the selected card";

        for (int index = 0; index < window->getDiagramView()->getNumCards(); ++index)
        {
            const bool others = &card (index) != &selectedCard();
            EXPECT_FALSE (others && card (index).getGetSettingsButton()->isEnabled()) << "card " << index + 1 << " is not selected";
        }
    };

    {
        SCOPED_TRACE ("no amplifier");
        openWindow();
        window->getListBox().selectRow (rowTitled ("Meeting Rooms")); // two KORVA M cards
        window->timerCallback();
        expectGetSettingsThroughAClick (false);
    }
    {
        SCOPED_TRACE ("another model connected");
        connect (otherModel);
        ASSERT_FALSE (link->IsCompatible (selectedCard().getDeviceInfo().getTypeId()));
        expectGetSettingsThroughAClick (false);
        unplug (otherModel);
        window->timerCallback();
    }
    {
        SCOPED_TRACE ("a model the card runs on, idle");
        connect (amplifier);
        expectGetSettingsThroughAClick (true);
        SCOPED_TRACE ("and the second card chosen");
        clickCard (1);
        ASSERT_EQ (window->getDiagramView()->getSelectedIndex(), 1);
        expectGetSettingsThroughAClick (true);
    }

    window.reset();
    unplug (amplifier);
    startSendingAnEdit();
    holdTheTransferOpen();
    window->programSelectedDevice(); // synchronisation off; the transfer goes on
    ASSERT_TRUE (window->isThreadRunning());
    {
        SCOPED_TRACE ("a transfer still sending");
        expectGetSettingsThroughAClick (false);
    }

    releaseTheTransfer();
    ASSERT_TRUE (window->waitForThreadToExit (10000));
    {
        SCOPED_TRACE ("the transfer over, no tick since: the click has the window look again");
        EXPECT_FALSE (getSettingsEnabled());
        clickCard (0);
        EXPECT_TRUE (getSettingsEnabled());
        EXPECT_FALSE (selectedCard().isSyncing());
        EXPECT_EQ (window->getProgramButton().getButtonText(), "Program");
    }
}
