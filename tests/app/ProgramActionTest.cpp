// The main window's device actions with every dialog scripted: what is sent, asked and shown.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "device/SettingsBlob.h"
#include "model/PasswordHash.h"
#include "support/ConnectedAmplifier.h"
#include "support/PanelEdits.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::ScriptedProgrammingDone;
using amplora::test::ScriptedWizard;
using amplora::test::SimulatedAmplifier;

namespace
{
// The list row that selectKorvaM selects for every test that needs a card.
constexpr int korvaMRow = 1;
// The serial number the simulated amplifier reports. The expected password hashes use it, and so
// does the status text, where 0x00ABCDEF appears as 11259375.
constexpr juce::uint32 serialNumber = 0x00ABCDEF;

LinkTiming quickLink()
{
    auto timing = SimulatedAmplifier::FastTiming();
    timing.idleTickMs = 5;
    // No settling wait before the self-test, so the Ctrl+Shift+F7 tests finish within their pumps.
    timing.selfTestSettleMs = 0;
    return timing;
}

/** The main window's content on a simulated amplifier behind the shared link, every dialog
    scripted. The window's own timer is left to tick by itself; tests call it when they need
    a tick at once. */
class ProgramActionThreads : public ::testing::Test
{
protected:
    ProgramActionThreads()
    {
        amplifier.SetSerialNumber (serialNumber);
        // The third dialog is the password prompt: it counts each time it is asked and returns
        // whatever the test stored in password, where nullopt acts as Escape and an empty string
        // as nothing typed.
        content.setDeviceDialogs ({ &programmingDone, &wizard, [this]
                                    { ++passwordAsked; return password; } });
    }

    // Unplugs first, so the link does not stay connected while the amplifier and the services
    // routed through it are destroyed.
    ~ProgramActionThreads() override { amplifier.Unplug(); }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Plugs the amplifier in, lets the link connect, and follows the connection up. */
    void connect (SimulatedAmplifier::Mode mode = SimulatedAmplifier::Mode::Application)
    {
        amplifier.PlugIn (mode);
        // A boot loader connection settles in a different state from an application connection, so
        // the loop must wait for the state that matches the mode.
        const int wanted = mode == SimulatedAmplifier::Mode::Application ? BaseCom::ConnectedToAppl : BaseCom::ConnectedToBoot;

        // Up to 400 rounds of 5 ms, about two seconds; it stops early once connected and does not
        // fail when it never connects, so callers check what follows.
        for (int round = 0; round < 400 && m_link->GetComState() != wanted; ++round)
            pump (5);

        // One tick at once, so the window updates its status, revision and Program button now
        // instead of on its own next tick.
        content.timerCallback();
    }

    void selectKorvaM() { content.getListBox().selectRow (korvaMRow); }

    /** Programs the selected card and ticks "Enable Synchronization". */
    void programWithSynchronisation()
    {
        // Answer 1 is the Done dialog's choice with synchronisation ticked; without it, the
        // assertion below fails.
        programmingDone.answer = 1;
        content.programSelectedDevice();
        ASSERT_TRUE (content.isSyncEnabled());
    }

    /** An edit in the selected card's panel, and the tick that would send it. */
    void editAndTick()
    {
        // editInputPreset returns what it changed; an empty result means no edit was made, and
        // then the tick would have nothing to send.
        ASSERT_NE (amplora::test::editInputPreset (content), "");
        content.timerCallback();
    }

    /** Runs the message loop until the condition holds or ten seconds have passed. */
    static bool pumpUntil (std::function<bool()> condition)
    {
        for (int round = 0; round < 2000 && ! condition(); ++round)
            pump (5);

        // Checked once more after the loop, so a condition that became true during the last pump
        // still counts.
        return condition();
    }
    DiagramDevice& card() { return *content.getDiagramView()->getSelectedDevice(); }

    int framesSent (juce::uint8 command) const { return amplora::test::FramesReceived (amplifier, command); }
    std::unique_ptr<juce::XmlElement> storedSettings() const { return amplora::test::StoredSettings (amplifier); }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    // Routes the shared link through the simulated amplifier for the fixture's lifetime. It is
    // declared after the amplifier, so it is destroyed before it.
    BaseCom::ScopedServices services { amplifier, amplifier, quickLink() };
    ScriptedMessageBoxes boxes;
    ScriptedProgrammingDone programmingDone;
    ScriptedWizard wizard;
    std::optional<juce::String> password;
    int passwordAsked = 0;
    // Built after the boxes and dialogs it uses, and therefore destroyed before them.
    MainContentComponent content { boxes };
    juce::SharedResourcePointer<AmploraCom> m_link;
};
} // namespace

struct LockCase
{
    // Used by caseName as the test name, so it must be a plain identifier, as gtest requires.
    const char* what;
    // false installs a handler that never answers GetSerialNo.
    bool serialAnswers;
    // What the password prompt returns: nullopt acts as Escape, an empty string as nothing typed.
    std::optional<juce::String> typed;
    // Whether AuxData frames, which carry the lock, must reach the amplifier.
    bool sent;
    const char* box; ///< the box shown, if any
};

std::string caseName (const ::testing::TestParamInfo<LockCase>& param)
{
    return param.param.what;
}

class LockedProgram : public ProgramActionThreads,
                      public ::testing::WithParamInterface<LockCase>
{
};

TEST_P (LockedProgram, SendsTheHashOfWhatWasTypedOrNothing)
{
    const auto& c = GetParam();

    if (! c.serialAnswers)
        amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::GetSerialNo, [] (const SysexMessage&, const juce::MidiMessage&) {});

    connect();
    selectKorvaM();
    // Ticks the card's lock without notification, so only the state that programSelectedDevice
    // reads changes.
    card().getPasswordbutton()->setToggleState (true, juce::dontSendNotification);
    // Cleared here, so the frame counts below come from this Program only.
    amplifier.ClearReceived();
    password = c.typed;

    content.programSelectedDevice();

    // The prompt comes only once the serial number is known, since the hash is made from the typed
    // text and the serial number; an unreadable serial ends the program before asking.
    EXPECT_EQ (passwordAsked, c.serialAnswers ? 1 : 0);
    EXPECT_EQ (framesSent (DeviceCommand::AuxData) > 0, c.sent);
    EXPECT_EQ (programmingDone.shown, c.sent ? 1 : 0);
    EXPECT_EQ (boxes.titles().joinIntoString ("|"), juce::String (c.box != nullptr ? c.box : ""));

    if (c.sent)
    {
        const auto settings = storedSettings();
        ASSERT_NE (settings, nullptr);
        ASSERT_NE (settings->getFirstChildElement(), nullptr);
        EXPECT_EQ (settings->getFirstChildElement()->getTagName(), "Password");
        // The stored value must be the hash of exactly what was typed together with this
        // amplifier's serial number, and not the plain text.
        EXPECT_EQ (settings->getFirstChildElement()->getStringAttribute ("value"), PasswordHashText (*c.typed, serialNumber));
        EXPECT_EQ (card().getXml()->getChildByName ("Password"), nullptr) << "the document itself stays unlocked";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          LockedProgram,
                          ::testing::Values (LockCase { "typed", true, juce::String ("secret"), true, nullptr },
                                             LockCase { "typedCancelIsAPassword", true, juce::String ("cancel"), true, nullptr },
                                             LockCase { "escape", true, std::nullopt, false, nullptr },
                                             LockCase { "nothingTyped", true, juce::String(), false, nullptr },
                                             LockCase { "serialUnreadable", false, juce::String ("secret"), false, "Serial number unknown" }),
                          caseName);

TEST_F (ProgramActionThreads, AFailedProgramIsReportedAndOffersNoSynchronisation)
{
    connect();
    selectKorvaM();
    programmingDone.answer = 1;
    // With no answer from the amplifier, Program fails: the failure box appears and the Done
    // dialog, which alone could enable synchronisation, does not.
    amplifier.SetSilent (true);

    content.programSelectedDevice();

    EXPECT_EQ (boxes.titles().joinIntoString ("|"), "Programming failed");
    EXPECT_EQ (programmingDone.shown, 0);
    EXPECT_FALSE (content.isSyncEnabled());
    // Restored so the teardown's unplug meets an amplifier that answers.
    amplifier.SetSilent (false);
}

// A device read from a file may be too large to send. Program sends neither half then,
// and says why; synchronisation, which sends the same, says why when it gives up.
TEST_F (ProgramActionThreads, ADeviceTooLargeToSendSendsNothingAndSaysWhy)
{
    const auto enlarge = [this]
    {
        // A fixed seed makes the label the same on each run, and it is built to at least 40000
        // characters.
        juce::Random random (3);
        juce::String label;
        while (label.length() < 40000)
            label << juce::String::toHexString (random.nextInt64());

        card().getXml()->createNewChildElement ("Output")->setAttribute ("label", label);
    };

    // Both rounds share one fixture. The first round's successful Program shows the Done dialog
    // once, which is why the Program round compares against the count it finds.
    for (const bool synchronised : { true, false })
    {
        SCOPED_TRACE (synchronised ? "synchronised" : "Program");
        connect();
        selectKorvaM();

        if (synchronised)
        {
            programWithSynchronisation();
            enlarge();
            amplifier.ClearReceived();
            editAndTick();
            // The timer is ticked in every round because synchronisation gives up on a tick, not
            // on its own.
            ASSERT_TRUE (pumpUntil ([this]
                                    {
                                        content.timerCallback();
                                        return ! content.isSyncEnabled();
                                    }));
            EXPECT_EQ (boxes.titles().joinIntoString ("|"), "Synchronisation failed");
        }
        else
        {
            enlarge();
            amplifier.ClearReceived();
            // Saved so the check below sees only this round; after the first round it is already
            // 1.
            const int doneShown = programmingDone.shown;
            programmingDone.answer = 1;
            content.programSelectedDevice();
            EXPECT_EQ (boxes.titles().joinIntoString ("|"), "Programming failed");
            EXPECT_EQ (programmingDone.shown, doneShown);
        }

        ASSERT_FALSE (boxes.shown.empty());
        // The box must blame the size of the settings, not the connection.
        EXPECT_TRUE (boxes.shown.back().text.contains ("Its settings take")) << boxes.shown.back().text;
        EXPECT_FALSE (boxes.shown.back().text.contains ("check the connection")) << boxes.shown.back().text;
        // Waiting until the amplifier is idle lets any late frame be counted before the zero
        // checks.
        ASSERT_TRUE (amplifier.WaitUntilIdle (2000));
        EXPECT_EQ (framesSent (DeviceCommand::TessoraData), 0);
        EXPECT_EQ (framesSent (DeviceCommand::AuxData), 0);
        EXPECT_FALSE (content.isSyncEnabled());
        boxes.shown.clear();
    }
}

TEST_F (ProgramActionThreads, SynchronisationSendsEditsWithTheLockOfItsProgram)
{
    connect();
    selectKorvaM();
    card().getPasswordbutton()->setToggleState (true, juce::dontSendNotification);
    password = "secret";
    programmingDone.answer = 1;

    content.programSelectedDevice();
    ASSERT_TRUE (content.isSyncEnabled());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Sync Enabled");

    // Nothing new to send: the tick after Program starts no transfer.
    amplifier.ClearReceived();
    // Nothing was edited since Program, so this tick must start no transfer thread.
    content.timerCallback();
    EXPECT_FALSE (content.isThreadRunning());
    EXPECT_EQ (framesSent (DeviceCommand::TessoraData), 0);

    editAndTick();
    // The edit's transfer runs on the window's thread; waiting up to ten seconds for it to finish
    // lets the stored settings be read afterwards.
    ASSERT_TRUE (content.waitForThreadToExit (10000));
    EXPECT_GT (framesSent (DeviceCommand::TessoraData), 0);

    const auto settings = storedSettings();
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (settings->getChildByName ("Password"), nullptr) << "an edit must not unlock the amplifier";
    EXPECT_EQ (settings->getChildByName ("Password")->getStringAttribute ("value"), PasswordHashText ("secret", serialNumber));

    // A click on "Sync Enabled" only switches it off.
    amplifier.ClearReceived();
    // While synchronisation is on, the same action only switches it off and sends nothing.
    content.programSelectedDevice();
    EXPECT_FALSE (content.isSyncEnabled());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");
    EXPECT_EQ (framesSent (DeviceCommand::TessoraData), 0);
}

TEST_F (ProgramActionThreads, TheFollowUpRunsOncePerConnectionEvenWhenTheRevisionIsUnreadable)
{
    // GetSvnRev goes unanswered, so the firmware revision stays unknown.
    amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::GetSvnRev, [] (const SysexMessage&, const juce::MidiMessage&) {});
    // Selected before connecting, so the connection's follow-up finds a card already chosen.
    selectKorvaM();
    connect();

    // Three more ticks must not start the wizard again: the follow-up runs once for each
    // connection.
    for (int tick = 0; tick < 3; ++tick)
        content.timerCallback();

    EXPECT_EQ (wizard.runs, 1);
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Update Firmware");
    EXPECT_TRUE (content.getProgramButton().isEnabled());

    // The offer survives another selection.
    content.getListBox().selectRow (0);
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Update Firmware");
}

TEST_F (ProgramActionThreads, AnAmplifierThatAnswersLateIsFollowedUpWithWhatItTold)
{
    // How long the link waits for one answer. The rounds answer on time, 1.5 waits late and 2.5
    // waits late; with 2.5, each answer arrives after two and a half waits.
    const double waitMs = quickLink().AnswerWaitMs();
    selectKorvaM();

    for (const double lateWaits : { 0.0, 1.5, 2.5 })
    {
        SCOPED_TRACE ("answers " + juce::String (lateWaits) + " waits late");
        amplifier.SetAnswerLatenessMs (lateWaits * waitMs);
        connect();

        // 11259375 is serialNumber in decimal, and Rev:924 is the simulated firmware's own
        // revision.
        EXPECT_EQ (content.getStatusLabel().getText(), "Connected to Korva 150/2M\nSerial Number: 11259375 Rev:924");
        EXPECT_EQ (wizard.runs, 0) << "its firmware is the program's own";
        EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");
        EXPECT_TRUE (content.getProgramButton().isEnabled());
        EXPECT_TRUE (card().getGetSettingsButton()->isEnabled());

        amplifier.Unplug();
        // Waiting for Searching and ticking once lets the window see the disconnection before the
        // next round connects.
        ASSERT_TRUE (pumpUntil ([this]
                                { return m_link->GetComState() == BaseCom::Searching; }));
        content.timerCallback();
        // Up to ten answer waits for late answers still on their way.
        ASSERT_TRUE (amplifier.WaitUntilIdle (10 * (int) waitMs));
    }
}

TEST_F (ProgramActionThreads, TheSelfTestKeyAsksFirst)
{
    connect();
    const auto ctrlShiftF7 = juce::KeyPress (juce::KeyPress::F7Key, juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

    // Plain F7 without the modifiers must open nothing.
    content.keyPressed (juce::KeyPress (juce::KeyPress::F7Key));
    EXPECT_TRUE (boxes.shown.empty());

    // The scripted answer 0 for the Run test question; afterwards only that box appears, so no
    // test result is shown.
    boxes.answer (0);
    content.keyPressed (ctrlShiftF7);
    EXPECT_EQ (boxes.titles().joinIntoString ("|"), "Run test");
}

TEST_F (ProgramActionThreads, ChoosingAnotherCardStopsSynchronisationSoItsEditsAreNotSent)
{
    connect();
    selectKorvaM();
    auto& view = *content.getDiagramView();
    // A second card, so that selecting it below is a change of card.
    ASSERT_NE (view.addDevice (1), nullptr);
    view.selectDevice (0, false);
    programWithSynchronisation();

    view.selectDevice (1, false); // as a click on the other card does
    EXPECT_FALSE (content.isSyncEnabled());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");

    amplifier.ClearReceived();
    editAndTick();
    // Waits in case a transfer started anyway, so that the count below is final.
    content.waitForThreadToExit (10000);
    EXPECT_EQ (framesSent (DeviceCommand::TessoraData), 0) << "the other card's preset went to the amplifier";
}

TEST_F (ProgramActionThreads, AReadbackStopsSynchronisationFirst)
{
    connect();
    selectKorvaM();
    programWithSynchronisation();
    // A transfer may still be running when the readback starts.
    editAndTick(); // a transfer may be running when the user asks

    // A readback that fails leaves the card as it was, so only the readback itself can have
    // switched synchronisation off.
    amplifier.SetSilent (true);
    boxes.answer ("OK"); // "Download settings?"
    card().getGetSettingsButton()->triggerClick();
    // The second box is the readback's failure message; it arrives asynchronously, so the test
    // pumps until it appears.
    ASSERT_TRUE (pumpUntil ([this]
                            { return boxes.shown.size() == 2; }));
    amplifier.SetSilent (false);

    EXPECT_EQ (boxes.titles().joinIntoString ("|"), "Download settings?|No data recieved");
    EXPECT_FALSE (content.isSyncEnabled());
    EXPECT_FALSE (content.isThreadRunning());
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");
}

TEST_F (ProgramActionThreads, TheWizardStartsOnlyOnceSynchronisationHasStopped)
{
    connect();
    selectKorvaM();
    programWithSynchronisation();
    editAndTick(); // a transfer is running

    // Both start true, so a wizard that never calls meanwhile also fails the checks.
    bool syncedDuringWizard = true, transferDuringWizard = true;
    wizard.meanwhile = [&]
    {
        syncedDuringWizard = content.isSyncEnabled();
        transferDuringWizard = content.isThreadRunning();
    };
    content.runFirmwareUpdateWizard();

    EXPECT_EQ (wizard.runs, 1);
    EXPECT_FALSE (syncedDuringWizard);
    EXPECT_FALSE (transferDuringWizard);
    EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");
}

TEST_F (ProgramActionThreads, UpdateFirmwareOpensTheWizardAndFollowsTheUpdatedAmplifierUp)
{
    const struct
    {
        const char* name;
        SimulatedAmplifier::Mode foundIn;
        juce::uint32 revision;
        // 0 when found in the boot loader; 1 when found on revision 900, because that connection
        // offers the wizard by itself.
        int wizardsBefore; ///< the connection's own offer
    } cases[] = {
        { "found in its boot loader", SimulatedAmplifier::Mode::BootLoader, 924, 0 },
        { "found running older firmware", SimulatedAmplifier::Mode::Application, 900, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        amplifier.Unplug();
        // Each case starts from a disconnected amplifier, and the tick lets the window follow that
        // first.
        ASSERT_TRUE (pumpUntil ([this]
                                { return m_link->GetComState() < BaseCom::ConnectedToAppl; }));
        content.timerCallback();
        // Resets the run count and the meanwhile callback that the previous case set.
        wizard = {};
        amplifier.SetRevision (c.revision);
        selectKorvaM();
        connect (c.foundIn);
        ASSERT_EQ (wizard.runs, c.wizardsBefore);
        ASSERT_EQ (content.getProgramButton().getButtonText(), "Update Firmware");
        ASSERT_TRUE (content.getProgramButton().isEnabled());

        // The update: the amplifier restarts running the carried firmware.
        wizard.meanwhile = [this]
        {
            amplifier.Unplug();
            pumpUntil ([this]
                       { return m_link->GetComState() < BaseCom::ConnectedToAppl; });
            amplifier.SetRevision (924);
            amplifier.PlugIn (SimulatedAmplifier::Mode::Application);
            pumpUntil ([this]
                       { return m_link->GetComState() == BaseCom::ConnectedToAppl; });
        };
        content.getProgramButton().triggerClick();
        // Waited for with pumps because the click is delivered through the message loop.
        ASSERT_TRUE (pumpUntil ([&]
                                { return wizard.runs > c.wizardsBefore; }));

        EXPECT_EQ (wizard.runs, c.wizardsBefore + 1);
        EXPECT_EQ (programmingDone.shown, 0) << "nothing is programmed";
        EXPECT_EQ (content.getProgramButton().getButtonText(), "Program");

        // The next tick reads the new firmware's revision and offers Program.
        content.timerCallback();
        EXPECT_TRUE (content.getStatusLabel().getText().endsWith ("Rev:924")) << content.getStatusLabel().getText();
        EXPECT_TRUE (content.getProgramButton().isEnabled());
        EXPECT_EQ (wizard.runs, c.wizardsBefore + 1);
    }
}

//==============================================================================
struct SelfTestCase
{
    const char* what;
    // Applied after connecting; nullptr means the amplifier gives back exactly what it was sent.
    std::function<void (SimulatedAmplifier&)> fault; ///< what the amplifier gets wrong, if anything
    const char* title;
    const char* text;
};

class SelfTestKey : public ProgramActionThreads,
                    public ::testing::WithParamInterface<SelfTestCase>
{
};

TEST_P (SelfTestKey, ReportsWhetherTheAmplifierGaveBackWhatItWasSent)
{
    const auto& c = GetParam();
    connect();

    if (c.fault != nullptr)
        c.fault (amplifier);

    // Confirms the Run test question, so the test runs and its result box follows.
    boxes.answer ("OK");
    content.keyPressed (juce::KeyPress (juce::KeyPress::F7Key, juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));

    ASSERT_EQ (boxes.titles().joinIntoString ("|"), juce::String ("Run test|") + c.title);
    EXPECT_EQ (boxes.shown[1].text, c.text);
    // Drops the requests a fault left unanswered, so none are still pending at teardown.
    amplifier.ClearUnansweredRequests();
}

namespace
{
void noAnswer (const SysexMessage&, const juce::MidiMessage&) {}

/** An amplifier that gives back either the settings of a device or those of an EQ or speaker
    preset with an attribute added, and the others as they were sent. */
std::function<void (SimulatedAmplifier&)> changeStoredSettings (bool ofDevices)
{
    return [ofDevices] (SimulatedAmplifier& amplifier)
    {
        amplifier.SetHandler (SimulatedAmplifier::Mode::Application,
                              DeviceCommand::ReadAuxData,
                              [&amplifier, ofDevices] (const SysexMessage& request, const juce::MidiMessage&)
                              {
                                  // Starts from what was last stored with AuxData, so the readback
                                  // differs from what was sent only by the added attribute.
                                  auto blob = amplifier.GetStoredData (DeviceCommand::AuxData);

                                  // Only settings whose root is Device, when ofDevices is true, or
                                  // any other root, when it is false, get the Changed attribute.
                                  if (auto element = SettingsBlob::Parse (blob.getData(), blob.getSize()).element;
                                      element != nullptr && (element->getTagName() == "Device") == ofDevices)
                                  {
                                      element->setAttribute ("Changed", 1);
                                      blob = SettingsBlob::Build (*element);
                                  }

                                  const int frameSize = (int) FrameMessage::MaxPayloadBytes;
                                  // Rounded up: a blob one byte longer than two payloads takes
                                  // three frames, the last carrying one byte.
                                  const int frames = ((int) blob.getSize() + frameSize - 1) / frameSize;
                                  // The request's first data byte is the number of the frame
                                  // wanted, starting at 1; a request with no data gives 0 and gets
                                  // no answer.
                                  const int frame = request.GetData().isEmpty() ? 0 : (int) request.GetData()[0];

                                  if (frame >= 1 && frame <= frames)
                                      amplifier.AnswerFrame (DeviceCommand::AuxData,
                                                             frame,
                                                             frames,
                                                             static_cast<const juce::uint8*> (blob.getData()) + (frame - 1) * frameSize,
                                                             juce::jmin (frameSize, (int) blob.getSize() - (frame - 1) * frameSize));
                              });
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Cases,
    SelfTestKey,
    ::testing::Values (
        SelfTestCase { "faithful", nullptr, "Success", "Test successful!" },
        SelfTestCase { "presetSettingsChanged", changeStoredSettings (false), "Fail", "Test failed!" },
        SelfTestCase { "deviceSettingsChanged", changeStoredSettings (true), "Fail", "Test failed!" },
        SelfTestCase { "settingsNotReadBack",
                       [] (SimulatedAmplifier& amplifier)
                       { amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::ReadAuxData, noAnswer); },
                       "Fail",
                       "Test failed!" },
        SelfTestCase { "presetNotReadBack",
                       [] (SimulatedAmplifier& amplifier)
                       { amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::ReadTessora, noAnswer); },
                       "Fail",
                       "Test failed!" }),
    [] (const ::testing::TestParamInfo<SelfTestCase>& param)
    { return std::string (param.param.what); });
