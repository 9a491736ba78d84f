// The program's real window with an amplifier attached the way the program finds a real one:
// on the USB registry and the MIDI ports behind the one shared device link. Every dialog and
// message box is the real one, answered by a script as a user would, and so are the setup
// panels.

#include <gtest/gtest.h>

#include "../update/WizardDriver.h"
#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "app/ProgramCopy.h"
#include "device/DeviceCommand.h"
#include "device/SettingsBlob.h"
#include "device/TessoraCodec.h"
#include "model/PasswordHash.h"
#include "model/XmlHelper.h"
#include "panels/ControlComponent.h"
#include "panels/InputComponent.h"
#include "panels/MatrixComponent.h"
#include "panels/OutputComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ModalScript.h"
#include "support/PanelEdits.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ModalScript;
using amplora::test::SimulatedAmplifier;
using amplora::test::WizardDriver;

namespace
{
constexpr int korvaMRow = 1; // the factory "KORVA M Default"
// Also passed with the password to PasswordHashText, so the expected hash depends on it. The
// status line shows it in decimal.
constexpr juce::uint32 serialNumber = 0x01020304;

// Encodes the device's TESSORA with the same codec the program uses, so the amplifier's stored
// bytes can be compared directly. WriteRaw's result is ignored, so an incomplete write still
// yields its partial stream.
juce::MemoryBlock presetWords (const juce::XmlElement& device)
{
    juce::MemoryOutputStream stream;
    TessoraXmlToSyx (device.getChildByName ("TESSORA")).WriteRaw (&stream);
    return stream.getMemoryBlock();
}

/** The link's waits shortened, its own timer quick, so that a connection takes a moment. */
LinkTiming quickLink()
{
    // Starts from the simulator's fast timing and only loosens the limits this suite depends on.
    auto timing = SimulatedAmplifier::FastTiming();
    // An answer ends its wait as soon as it comes, so a long wait costs nothing here, while
    // a machine loaded by the other tests can hold one back for half a second.
    timing.maxPolls = 2000;
    // Short ticks let connection checks and uploads finish well inside the waits used by the
    // tests.
    timing.idleTickMs = 20;
    timing.uploadTickMs = 2;
    return timing;
}

// Members are built in declaration order: the temporary home, then the simulated amplifier of
// catalogue product 4, then the services that route the link to it, all before SetUp creates the
// window. TearDown destroys the window first and then checks that the amplifier answered every
// request.
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AMPLORA_SKIP_WITHOUT_DISPLAY();

        // Set before the window exists, so the first connection already reports this serial.
        amplifier.SetSerialNumber (serialNumber);
        window = std::make_unique<AmploraApplication::MainWindow>();
        // content is a non-owning pointer into window and is valid only until window.reset().
        content = dynamic_cast<MainContentComponent*> (window->getContentComponent());
        ASSERT_NE (content, nullptr);
    }

    void TearDown() override
    {
        // The window goes first, so the answered-request check covers everything the program sent
        // while it was alive.
        window.reset();
        amplora::test::ExpectEveryRequestAnswered (amplifier);
    }

    /** Runs the message loop until the condition holds; false after the time-out. */
    static bool waitFor (std::function<bool()> condition, int timeoutMs = 10000)
    {
        // Each round dispatches messages for up to 10 ms, so timers, async notifications and modal
        // dialogs keep running while the test waits. The condition is checked again after each
        // round, and false is returned only once the deadline has passed.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }

    // The status label is how the tests observe connection state, e.g. "No device connected" or
    // "Connected to ...".
    juce::String status() const { return content->getStatusLabel().getText(); }
    juce::Button& program() const { return content->getProgramButton(); }
    DiagramDevice& card() const { return *content->getDiagramView()->getSelectedDevice(); }

    void shot (const juce::String& step) const { amplora::test::snapshot (*content, "e2e-" + step); }

    bool connect (SimulatedAmplifier::Mode mode = SimulatedAmplifier::Mode::Application)
    {
        // Plugs the amplifier in, in the given mode, then waits up to the default 10 s for the
        // label to report a connection.
        amplifier.PlugIn (mode);
        return waitFor ([this]
                        { return status().startsWith ("Connected to"); });
    }

    void selectKorvaM()
    {
        // Selecting the list row selects its card. The assertion guards the assumption that row 1
        // is the KORVA M.
        content->getListBox().selectRow (korvaMRow);
        ASSERT_EQ (card().getDeviceInfo().getName(), "KORVA M");
    }

    /** Clicks Program and answers the dialogs that follow; true once they are all answered. */
    bool programWith (std::vector<ModalScript::Step> steps)
    {
        // The script exists before the click, so it is waiting when the first dialog opens.
        // Success needs every step run, no modal left open and no script failure, which is also
        // reported on its own.
        ModalScript script (std::move (steps));
        program().triggerClick();
        const bool done = waitFor ([&script]
                                   { return script.isFinished() && juce::Component::getCurrentlyModalComponent() == nullptr; });
        EXPECT_EQ (script.failure, "");
        return done && script.failure.isEmpty();
    }

    static ModalScript::Step programmingDone (bool synchronise)
    {
        // Sets the dialog's toggle, when it has one, to the given choice before pressing OK.
        // Passing true leaves synchronisation on.
        return ModalScript::onWindow ("Programming Done", [synchronise] (juce::Component& dialog)
                                      {
                                          if (auto* box = ModalScript::find<juce::ToggleButton> (dialog))
                                              box->setToggleState (synchronise, juce::sendNotificationSync);

                                          ModalScript::findButton (dialog, "OK")->triggerClick(); });
    }

    static ModalScript::Step typePassword (const juce::String& title, const juce::String& password)
    {
        return ModalScript::onWindow (title, [password] (juce::Component& dialog)
                                      {
                                          // Fills the dialog's text editor and confirms. The same
                                          // helper serves the dialogs that choose a password and
                                          // that ask for one.
                                          ModalScript::find<juce::TextEditor> (dialog)->setText (password);
                                          ModalScript::findButton (dialog, "OK")->triggerClick(); });
    }

    /** What the amplifier stored equals what the program sends for the selected card. */
    void expectAmplifierHolds (const juce::String& passwordHash = {})
    {
        // Waits for the amplifier to go idle so its store is final. Then it compares the TESSORA
        // words and the parsed auxiliary settings with what MakeProgramCopy of the selected card
        // would send. passwordHash stays empty for an unlocked device.
        ASSERT_TRUE (amplifier.WaitUntilIdle (2000));
        const auto sent = MakeProgramCopy (card().getXml(), passwordHash);

        EXPECT_EQ (amplifier.GetStoredData (DeviceCommand::TessoraData), presetWords (*sent));

        const auto stored = amplifier.GetStoredData (DeviceCommand::AuxData);
        const auto settings = SettingsBlob::Parse (stored.getData(), stored.getSize());
        ASSERT_NE (settings.element, nullptr);
        EXPECT_TRUE (settings.element->isEquivalentTo (PiloCom::MakeSettingsDocument (*sent).get(), false));
    }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    BaseCom::ScopedServices services { amplifier, amplifier, quickLink() };
    std::unique_ptr<AmploraApplication::MainWindow> window;
    MainContentComponent* content = nullptr;
};
} // namespace

// Follows the main path: no device, then connected, a row chosen that this model can run,
// programmed with synchronisation off, and the amplifier's store checked.
TEST_F (EndToEnd, AnAmplifierAppearsAndIsProgrammed)
{
    ASSERT_TRUE (waitFor ([this]
                          { return status() == "No device connected"; }));
    EXPECT_FALSE (program().isEnabled());
    shot ("no-device");

    ASSERT_TRUE (connect());
    // The serial shows as its decimal value; the revision is the simulator's.
    EXPECT_EQ (status(), "Connected to Korva 150/2M\nSerial Number: 16909060 Rev:924");
    EXPECT_FALSE (program().isEnabled()) << "the first factory row is a KORVA, which this model cannot run";

    selectKorvaM();
    EXPECT_TRUE (program().isEnabled());
    EXPECT_TRUE (card().getGetSettingsButton()->isEnabled());
    shot ("connected");

    // Declining synchronisation leaves the button reading "Program".
    ASSERT_TRUE (programWith ({ programmingDone (false) }));
    EXPECT_FALSE (content->isSyncEnabled());
    EXPECT_EQ (program().getButtonText(), "Program");
    expectAmplifierHolds();
    shot ("programmed");
}

TEST_F (EndToEnd, SynchronisationFollowsEditsUntilTheAmplifierLeaves)
{
    ASSERT_TRUE (connect());
    selectKorvaM();
    ASSERT_TRUE (programWith ({ programmingDone (true) }));

    EXPECT_TRUE (content->isSyncEnabled());
    EXPECT_EQ (program().getButtonText(), "Sync Enabled");
    shot ("sync-enabled");

    // Taken before the edit, so any later change of the store counts as the edit arriving. The
    // wait for the transfer to end makes the full comparison see the final state.
    const auto before = amplifier.GetStoredData (DeviceCommand::TessoraData);
    ASSERT_NE (amplora::test::editInputPreset (*content), "");
    EXPECT_TRUE (waitFor ([&]
                          { return amplifier.GetStoredData (DeviceCommand::TessoraData) != before; },
                          1500))
        << "the edit did not reach the amplifier within a second and a half";
    ASSERT_TRUE (waitFor ([this]
                          { return ! content->isThreadRunning(); }));
    expectAmplifierHolds();

    // Unplugging must end synchronisation, restore the button text and disable Program.
    amplifier.Unplug();
    ASSERT_TRUE (waitFor ([this]
                          { return status() == "No device connected"; }));
    EXPECT_FALSE (content->isSyncEnabled());
    EXPECT_EQ (program().getButtonText(), "Program");
    EXPECT_FALSE (program().isEnabled());
    shot ("unplugged");
}

TEST_F (EndToEnd, ALockedDeviceReadsBackOnlyWithItsPassword)
{
    ASSERT_TRUE (connect());
    selectKorvaM();
    // With the lock on, Program first asks for a password, and the stored settings carry its hash
    // computed with the serial.
    card().getPasswordbutton()->setToggleState (true, juce::sendNotificationSync);

    ASSERT_TRUE (programWith ({ typePassword ("Choose password", "secret"), programmingDone (false) }));
    const auto hash = PasswordHashText ("secret", serialNumber);
    expectAmplifierHolds (hash);
    shot ("locked");

    // Runs the Get Settings flow: confirm the download, type the password, then any extra steps.
    // Failures are reported with EXPECT, so both attempts below always run.
    const auto readBack = [this] (const juce::String& password, std::vector<ModalScript::Step> more)
    {
        std::vector<ModalScript::Step> steps { ModalScript::clickIn ("Download settings?", "OK"), typePassword ("Enter password", password) };
        steps.insert (steps.end(), more.begin(), more.end());
        ModalScript script (std::move (steps));
        card().getGetSettingsButton()->triggerClick();
        EXPECT_TRUE (waitFor ([&script]
                              { return script.isFinished() && juce::Component::getCurrentlyModalComponent() == nullptr; }));
        EXPECT_EQ (script.failure, "");
    };

    // A wrong password changes nothing.
    card().getNameLabel()->setText ("Renamed here", juce::sendNotificationSync);
    // The wrong password gets a "Sorry" box to dismiss. The local rename surviving shows that
    // nothing was read back.
    readBack ("guess", { ModalScript::clickIn ("Sorry", "OK") });
    EXPECT_EQ (card().getXml()->getStringAttribute ("name"), "Renamed here");

    // The right one brings the amplifier's settings back, lock included.
    readBack ("secret", {});
    // The settings are applied after the dialogs close, so the test waits for the Password element
    // rather than checking at once.
    ASSERT_TRUE (waitFor ([this]
                          { return card().getXml()->getChildByName ("Password") != nullptr; },
                          2000));
    EXPECT_EQ (card().getXml()->getChildByName ("Password")->getStringAttribute ("value"), hash);
    // The rename is replaced by the name the amplifier stored when it was programmed.
    EXPECT_NE (card().getXml()->getStringAttribute ("name"), "Renamed here");
    shot ("read-back");
}

TEST_F (EndToEnd, OlderFirmwareIsUpdatedOnceAtConnection)
{
    // The simulator reports an older revision, so connecting starts the update wizard. Its three
    // pages are answered with Next in order.
    amplifier.SetRevision (900);
    WizardDriver wizard ({
        WizardDriver::clickNextOn ("Firmware Update Required!"),
        WizardDriver::clickNextOn ("Firmware Update"),
        WizardDriver::clickNextOn ("Firmware Update Complete!"),
    });

    ASSERT_TRUE (connect());
    EXPECT_EQ (wizard.failure, "");
    EXPECT_EQ (amplifier.GetUploadCount(), 1);
    // After the upload the status shows the simulator's revision again.
    EXPECT_TRUE (status().endsWith ("Rev:924")) << status();

    // Followed up once: no second wizard at later ticks.
    waitFor ([]
             { return false; },
             1500);
    // The loop above only ran messages for 1.5 s; afterwards no dialog may be open and no second
    // upload may have happened.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (amplifier.GetUploadCount(), 1);
    shot ("updated");
}

TEST_F (EndToEnd, AnAmplifierInItsBootLoaderOffersTheUpdate)
{
    // In boot-loader mode the status, the button text and the disabled settings button all change,
    // without any connection message.
    amplifier.PlugIn (SimulatedAmplifier::Mode::BootLoader);
    ASSERT_TRUE (waitFor ([this]
                          { return status() == "Device is in update mode"; }));
    EXPECT_EQ (program().getButtonText(), "Update Firmware");
    EXPECT_TRUE (program().isEnabled());
    EXPECT_FALSE (card().getGetSettingsButton()->isEnabled());
    shot ("update-mode");
}

//==============================================================================
/** The real setup panels on a synchronised amplifier: each edit, made as a user makes it,
    reaches the amplifier within about a second, and the amplifier then holds exactly what
    Program would send. */
class PanelsEndToEnd : public EndToEnd
{
protected:
    using Stored = std::pair<juce::MemoryBlock, juce::MemoryBlock>;

    // TESSORA and auxiliary data together, so a change to either counts as a change.
    Stored stored() const { return { amplifier.GetStoredData (DeviceCommand::TessoraData), amplifier.GetStoredData (DeviceCommand::AuxData) }; }

    void selectRowTitled (const juce::String& title)
    {
        // Every row with the title is selected in turn, so the last match stays selected. The
        // assertion checks the application that ended up selected.
        for (int row = 0; row < content->getRows().size(); ++row)
            if (ApplicationList::titleOf (*content->getRows()[row]) == title)
                content->getListBox().selectRow (row);

        ASSERT_EQ (content->getApplication()->getChildElementAllSubText ("Title", {}), title);
    }

    /** The Id of the first speaker preset whose limiter allows more than that many tenths of a
        volt; 0 when there is none. */
    int speakerPresetLimitingAbove (int tenthsOfVolt) const
    {
        const juce::SharedResourcePointer<BinaryXmlWrapper> templates;

        // Presets are searched in store order. Effect 34 parameter 7 holds the limit in tenths of
        // a volt, so 300 means 30 V.
        for (const auto* preset : *templates->GetArrayOf (SpeakerPresets))
        {
            const auto* limiter = XmlHelper::FindChildWithId (preset, "EFFECT", 34);
            const auto* limit = XmlHelper::FindChildWithId (limiter, "PARAMETER", 7);

            if (limit != nullptr && limit->getIntAttribute ("StepValue") > tenthsOfVolt)
                return preset->getIntAttribute ("Id");
        }

        return 0;
    }

    template <typename Panel>
    Panel& panel (int tab)
    {
        // Tab indices come from the SetupTabSelector constants; the cast checks that the tab holds
        // the expected panel class.
        auto* found = dynamic_cast<Panel*> (content->getPanels()[tab]);
        EXPECT_NE (found, nullptr) << "no panel of that kind at tab " << tab;
        return *found;
    }

    void chooseTab (int tab)
    {
        auto& tabs = content->getTabSelector();
        // Clicks the centre of the tab's box, as a user would, instead of setting the selection
        // directly; the assertion confirms the click landed.
        tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
        ASSERT_EQ (tabs.getSelected(), tab);
    }

    /** Waits until synchronisation has nothing left to send: no transfer running and the
        amplifier's store unchanged for longer than a poll. */
    void settle()
    {
        // Any running transfer or store change resets the quiet timer. settle returns once the
        // store has stayed unchanged for more than two poll intervals plus 100 ms. waitFor's
        // result is ignored, so after 10 s it just returns.
        auto last = stored();
        auto quietSince = juce::Time::getMillisecondCounter();

        waitFor ([&]
                 {
                     if (content->isThreadRunning() || stored() != last)
                     {
                         last = stored();
                         quietSince = juce::Time::getMillisecondCounter();
                         return false;
                     }

                     return juce::Time::getMillisecondCounter() - quietSince > 2 * MainContentComponent::PollIntervalMs + 100; });
    }

    /** Makes one edit and checks that it reached the amplifier in time and whole. */
    void expectEditReaches (const juce::String& step, std::function<void()> edit)
    {
        SCOPED_TRACE (step);
        const auto before = stored();
        const auto start = juce::Time::getMillisecondCounter();
        edit();
        // The failure message adds synchronisation, transfer, connection number and link state, so
        // a slow or lost edit can be told apart from one that was never sent.
        EXPECT_TRUE (waitFor ([&]
                              { return stored() != before; },
                              1500))
            << "the edit did not reach the amplifier within about a second; synchronisation "
            << (content->isSyncEnabled() ? "on" : "off") << ", a transfer " << (content->isThreadRunning() ? "running" : "not running")
            << ", connection " << juce::SharedResourcePointer<AmploraCom>()->GetConnectionNumber() << " in state "
            << juce::SharedResourcePointer<AmploraCom>()->GetComState();
        const auto arrivedAfterMs = juce::Time::getMillisecondCounter() - start;
        // Measured from just before the edit, including the time taken to run the edit itself.
        EXPECT_LT (arrivedAfterMs, 1500u);

        // Later sends may still follow the first change, so the test settles before comparing the
        // whole store.
        settle();
        expectAmplifierHolds();
        shot ("panels-" + step);
    }
};

TEST_F (PanelsEndToEnd, EveryPanelsEditsReachASynchronisedAmplifier)
{
    ASSERT_TRUE (connect());
    selectRowTitled ("Meeting Rooms");
    ASSERT_EQ (card().getDeviceInfo().getName(), "KORVA M");
    // Programming with synchronisation on is the precondition for every edit below reaching the
    // amplifier without pressing Program.
    ASSERT_TRUE (programWith ({ programmingDone (true) }));
    ASSERT_TRUE (content->isSyncEnabled());
    settle();
    expectAmplifierHolds();
    shot ("panels-synchronised");

    // INPUTS: a preset, then a custom EQ followed live and cancelled.
    chooseTab (SetupTabSelector::inputsTab);
    auto& inputs = panel<InputComponent> (SetupTabSelector::inputsTab);

    expectEditReaches ("in2-vocal", [&]
                       { inputs.getComboBox (1).setText ("Vocal 100Hz CUT", juce::sendNotificationAsync); });

    // The script's second step waits until the TESSORA data has changed while the EQ dialog is
    // still open, takes a snapshot and then cancels. After Cancel the TESSORA bytes must return to
    // exactly this earlier state.
    const auto beforeDialog = stored();
    ModalScript script ({
        ModalScript::onWindow (EQDialogLauncher::title, [] (juce::Component& dialogWindow)
                               { ModalScript::find<EQDialog> (dialogWindow)->getGainSlider (0).setValue (6.0, juce::sendNotificationSync); }),
        { "the moved gain on the amplifier while the dialog is open",
          [&] (juce::Component&)
          { return stored().first != beforeDialog.first; },
          [&] (juce::Component& dialogWindow)
          {
              shot ("panels-in1-custom-live");
              ModalScript::findButton (dialogWindow, "Cancel")->triggerClick();
          } },
    });
    // Choosing the custom EQ item opens the dialog the script is waiting for.
    inputs.getComboBox (0).setSelectedId (InputComponent::CustomEqId, juce::sendNotificationAsync);
    ASSERT_TRUE (waitFor ([&script]
                          { return script.isFinished() && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_EQ (script.failure, "");
    EXPECT_TRUE (waitFor ([&]
                          { return stored().first == beforeDialog.first; },
                          1500))
        << "after Cancel the old EQ block goes to the amplifier again";
    settle();
    expectAmplifierHolds();
    shot ("panels-in1-cancelled");

    // MATRIX: the selected cross point switched.
    chooseTab (SetupTabSelector::matrixTab);
    auto& matrix = panel<MatrixComponent> (SetupTabSelector::matrixTab);
    ASSERT_FALSE (matrix.isControlledByGpi());
    // Clicks the centre of the selected cross point's cell, toggling it the way a user would.
    expectEditReaches ("matrix-point", [&matrix]
                       { matrix.clickAt (matrix.getLayout().getCell (matrix.getSelectedPoint()).getCentre()); });

    // OUTPUTS: SPK1 a speaker preset that limits above 30 V, then limit, delay and OVLC.
    chooseTab (SetupTabSelector::outputsTab);
    auto& outputs = panel<OutputComponent> (SetupTabSelector::outputsTab);
    // Reads a StepValue from the card's current XML. A missing block or parameter gives "none",
    // which compares unequal instead of being dereferenced.
    const auto spk1Parameter = [this] (int blockId, int parameterId)
    {
        const auto* block = XmlHelper::FindFxWithId (card().getXml(), blockId);
        const auto* parameter = XmlHelper::FindChildWithId (block, "PARAMETER", parameterId);
        return parameter == nullptr ? juce::String ("none") : parameter->getStringAttribute ("StepValue");
    };
    // Finds the enabled slider with the given maximum: 50 is the limit slider and 120 the delay
    // slider in the steps below.
    const auto spk1Slider = [&outputs] (double maximum)
    {
        return ModalScript::find<juce::Slider> (outputs, [maximum] (juce::Slider& slider)
                                                { return slider.isEnabled() && slider.getMaximum() == maximum; });
    };

    // A preset above 30 V is chosen so that setting the limit slider to 30 afterwards is a real
    // change.
    const auto presetAbove30V = speakerPresetLimitingAbove (300);
    ASSERT_GT (presetAbove30V, 0);
    expectEditReaches ("spk1-preset", [&]
                       { ModalScript::find<juce::ComboBox> (outputs)->setSelectedId (presetAbove30V, juce::sendNotificationAsync); });
    EXPECT_GT (spk1Parameter (34, 7).getIntValue(), 300);

    expectEditReaches ("spk1-limit", [&]
                       { spk1Slider (50.0)->setValue (30.0, juce::sendNotificationAsync); });
    EXPECT_EQ (spk1Parameter (34, 7), "300") << "V Lim in tenths of a volt";

    expectEditReaches ("spk1-delay", [&]
                       { spk1Slider (120.0)->setValue (10.0, juce::sendNotificationAsync); });
    EXPECT_EQ (spk1Parameter (88, 0), "480") << "samples at 48 per ms";

    // OVLC ends on; a device that has it on already goes off first.
    auto* ovlc = ModalScript::find<juce::ToggleButton> (outputs);
    ASSERT_NE (ovlc, nullptr);
    // The list ends with the switch on either way. When it starts on, it is first switched off, so
    // each click is a change the amplifier must receive.
    const auto switches = ovlc->getToggleState() ? std::vector<bool> { false, true } : std::vector<bool> { true };

    for (const bool on : switches)
    {
        expectEditReaches (on ? "spk1-ovlc-on" : "spk1-ovlc-off", [ovlc]
                           { ovlc->triggerClick(); });
        EXPECT_EQ (spk1Parameter (26, 5), on ? "0" : "1") << "the compressor of SPK1 on or bypassed";
    }

    // CONTROL: GPI 1 drives the level of SPK1 and SPK2; GPI 2 selects the sources of OUT3.
    chooseTab (SetupTabSelector::controlTab);
    auto& control = panel<ControlComponent> (SetupTabSelector::controlTab);
    // Clicks the GPI's tab first, then sets the combo box with that component ID inside that GPI's
    // panel.
    const auto chooseGpi = [&control] (int gpiIndex, const juce::String& boxId, int itemId)
    {
        auto& tabs = control.getTabs();
        tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[(size_t) gpiIndex].getCentre());
        dynamic_cast<juce::ComboBox&> (*control.getGPI (gpiIndex).findChildWithID (boxId)).setSelectedId (itemId, juce::sendNotificationAsync);
    };
    const auto tessora = [this]
    { return card().getXml()->getChildByName ("TESSORA"); };

    expectEditReaches ("gpi1-output-level", [&]
                       {
                           chooseGpi (0, "function", 2);
                           chooseGpi (0, "outputLevelOutputs", 5); });
    juce::StringArray gpi1Targets;
    // Modifiers whose first parameter has StepValue 2 are taken as GPI 1's. Their parameter 2
    // DisplayValue names the gain they drive.
    for (auto* modifier : tessora()->getChildWithTagNameIterator ("MODIFIER"))
        if (modifier->getFirstChildElement()->getIntAttribute ("StepValue") == 2)
            gpi1Targets.add (XmlHelper::FindChildWithId (modifier, "PARAMETER", 2)->getStringAttribute ("DisplayValue"));
    EXPECT_EQ (gpi1Targets, juce::StringArray ({ "Output Gain 1C", "Output Gain 2C" })) << "SPK1 and SPK2";

    expectEditReaches ("gpi2-source-selector", [&]
                       {
                           chooseGpi (1, "function", 3);
                           chooseGpi (1, "sourceSelectorOutputs", 3); });
    // Choosing source selection adds MATRIXMOD 22. Parameters 8 to 11 of the device matrix, effect
    // 20, must all show "0.5 dB".
    EXPECT_NE (XmlHelper::FindChildWithId (tessora(), "MATRIXMOD", 22), nullptr);
    const auto* deviceMatrix = XmlHelper::FindChildWithId (tessora(), "EFFECT", 20);
    for (int input = 0; input < 4; ++input)
        EXPECT_EQ (XmlHelper::FindChildWithId (deviceMatrix, "PARAMETER", 8 + input)->getStringAttribute ("DisplayValue"), "0.5 dB")
            << "OUT3 is left to GPI 2, input " << input;

    // Another card: synchronisation ends, and no card stays marked.
    content->getDiagramView()->selectDevice (1, false);
    // Selecting another card must switch synchronisation off. The loop checks that no card, the
    // previous one included, still shows the sync mark.
    EXPECT_FALSE (content->isSyncEnabled());

    for (int index = 0; index < content->getDiagramView()->getNumCards(); ++index)
        EXPECT_FALSE (content->getDiagramView()->getCard (index)->isInSyncMode()) << "card " << index;

    shot ("panels-other-card");
}
