// The main window's side of the connected amplifier: the 500 ms follow-up, the Program action,
// synchronisation on the Program Thread, the firmware wizard and the hidden self test.

#include "app/ConnectionView.h"
#include "app/MainContentComponent.h"
#include "app/ProgramCopy.h"
#include "model/DeviceInfo.h"
#include "model/PasswordHash.h"

namespace
{
const juce::String serialUnknownTitle { "Serial number unknown" };
const juce::String serialUnknownText { "The serial number of the connected Korva could not be read,\n"
                                       "so it cannot be locked with a password.\n\n"
                                       "Please reconnect the device and try again." };
} // namespace

//==============================================================================
template <typename Step>
auto MainContentComponent::timedStep (const char* name, Step&& step)
{
    if (m_stepObserver == nullptr)
        return step();

    struct Report
    {
        ~Report() { observer (name, startMs, juce::Time::getMillisecondCounterHiRes()); }
        const StepObserver& observer;
        const char* name;
        double startMs;
    } report { m_stepObserver, name, juce::Time::getMillisecondCounterHiRes() };

    return step();
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button == m_saveButton.get())
        saveCurrentApplication();
    else if (button == m_programButton.get())
        programSelectedDevice();
}

DiagramDevice* MainContentComponent::selectedCard() const
{
    return m_diagramView != nullptr ? m_diagramView->getSelectedDevice() : nullptr;
}

void MainContentComponent::timerCallback()
{
    if (std::exchange (m_newerFilesMessagePending, false) && m_rows.newerFilesFound())
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon,
                             "Newer Applications detected",
                             "Applications saved by a newer version of the Amplora\n"
                             "have been detected and removed from list.\n"
                             "In order to open these applications, please download the latest Amplora.");

    if (m_busy)
        return;

    if (! isThreadRunning())
        showTransferEnded();

    const int state = m_com->GetComState();

    if (state != BaseCom::ConnectedToAppl)
    {
        if (m_syncEnabled)
            syncEnable (false);

        m_deviceRev = 0;
        m_followedConnection.reset();
        m_deviceSerial.reset();
        m_updateOffered = state == BaseCom::ConnectedToBoot;
        m_statusLabel->setColour (juce::Label::textColourId, juce::Colours::darkgrey);
        m_statusLabel->setText (ConnectionView::disconnectedStatus (state), juce::dontSendNotification);
        updateDeviceButtons();
        return;
    }

    // Another connection since the last tick (an amplifier unplugged and plugged in between
    // two ticks, the same or another) ends synchronisation, as unplugging does: what it holds
    // is unknown, and edits must not go to an amplifier the user did not program.
    if (m_syncEnabled && m_syncConnection != m_com->GetConnectionNumber())
        syncEnable (false);

    // Another connection since the follow-up is followed up again.
    if (m_followedConnection != m_com->GetConnectionNumber())
        timedStep ("connection follow-up", [this]
                   { followUpConnection(); });

    if (m_syncEnabled && ! isThreadRunning())
    {
        if (! followSyncOutcome())
            return;

        // touched() first: it clears the flags even when a resend is due anyway.
        const bool edited = timedStep ("poll of the panels", [this]
                                       { return touched(); });

        if (edited || m_syncResendDue)
            startSyncTransfer();
    }
}

void MainContentComponent::followUpConnection()
{
    m_updateOffered = false;
    readConnection();

    if (m_firmwareMatch != AmploraCom::Same)
    {
        runFirmwareUpdateWizard();

        // The wizard ran the link's state machine: the amplifier may have left meanwhile.
        if (m_com->GetComState() != BaseCom::ConnectedToAppl)
            return;

        // Updated, it came back as a new connection, asked afresh; otherwise the link
        // answers from what it already knows.
        readConnection();
        m_updateOffered = m_firmwareMatch == AmploraCom::DeviceOlder;
    }

    m_statusLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    m_statusLabel->setText (ConnectionView::connectedStatus (m_com->GetDeviceModelName(), m_deviceSerial.value_or (0), m_deviceRev),
                            juce::dontSendNotification);
    updateDeviceButtons();
}

void MainContentComponent::readConnection()
{
    // Once per connection, even when the amplifier does not answer: every decision until it
    // goes uses these, as each failed query would freeze the window for seconds.
    m_followedConnection = m_com->GetConnectionNumber();
    m_deviceRev = m_com->GetDeviceSvnRev();
    m_deviceSerial = m_com->FindDeviceSerialNo();
    m_firmwareMatch = m_com->NeedsFirmwareUpdate();
}

void MainContentComponent::updateDeviceButtons()
{
    auto* card = selectedCard();

    ConnectionView::Facts facts;
    facts.linkState = m_com->GetComState();
    facts.followedUp = m_followedConnection.has_value();
    facts.cardCompatible = card != nullptr && m_com->IsCompatible (card->getDeviceInfo().getTypeId());
    facts.firmwareOlder = facts.followedUp && facts.linkState == BaseCom::ConnectedToAppl && m_firmwareMatch == AmploraCom::DeviceOlder;
    facts.updateOffered = m_updateOffered;
    facts.syncEnabled = m_syncEnabled;
    facts.sending = isThreadRunning();

    const auto view = ConnectionView::decide (facts);
    m_programButton->setButtonText (view.programText);
    m_programButton->setEnabled (view.programEnabled);

    if (m_diagramView == nullptr)
        return;

    // Only the selected card can read back.
    for (int index = 0; index < m_diagramView->getNumCards(); ++index)
    {
        auto* each = m_diagramView->getCard (index);
        each->getGetSettingsButton()->setEnabled (each == card && view.getSettingsEnabled);
    }
}

void MainContentComponent::selectionRepeated (DiagramView*)
{
    // The user chose the selected card again: the buttons show what holds now, a transfer
    // that ended since the last tick included.
    if (! isThreadRunning())
        showTransferEnded();

    updateDeviceButtons();
}

//==============================================================================
void MainContentComponent::programSelectedDevice()
{
    commitLabelEdits();

    auto* card = selectedCard();

    if (card == nullptr)
        return;

    const int typeId = card->getDeviceInfo().getTypeId();

    if (m_updateOffered)
    {
        runFirmwareUpdateWizard();

        if (m_com->NeedsFirmwareUpdate() == AmploraCom::DeviceOlder)
            return;

        // Updated: follow the connection up again at the next tick.
        m_updateOffered = false;
        m_followedConnection.reset();
        m_deviceRev = 0;
        updateDeviceButtons();
        return;
    }

    if (m_syncEnabled)
    {
        syncEnable (false);
        return;
    }

    if (m_rows.size() == 0)
        return;

    // Every modal step below runs the message loop, and with it the link: the amplifier may
    // leave, or another take its place, while the user answers.
    const int connection = m_com->GetConnectionNumber();
    const auto stillConnected = [this, connection, typeId]
    {
        return m_com->GetComState() == BaseCom::ConnectedToAppl && m_com->GetConnectionNumber() == connection
               && m_com->IsCompatible (typeId);
    };

    // The hash is salted with the serial number: without it the owner would be locked out.
    const auto serialKnown = [this]
    {
        if (! m_deviceSerial.has_value())
            m_boxes.showMessage (juce::MessageBoxIconType::WarningIcon, serialUnknownTitle, serialUnknownText);

        return m_deviceSerial.has_value();
    };

    juce::String passwordHash;

    if (card->getPasswordbutton()->getToggleState())
    {
        if (! serialKnown())
            return;

        const auto password = m_deviceDialogs.askPassword != nullptr ? m_deviceDialogs.askPassword()
                                                                     : m_passwordDialog->ask (this);

        if (! password.has_value() || password->isEmpty())
            return;

        if (! stillConnected())
        {
            showProgrammingFailed();
            return;
        }

        if (! serialKnown())
            return;

        passwordHash = PasswordHashText (*password, *m_deviceSerial);
    }

    const auto copy = MakeProgramCopy (card->getXml(), passwordHash);
    juce::String whyNothingWasSent;

    if (! stillConnected() || ! m_com->ProgramDevice (copy.get(), &whyNothingWasSent))
    {
        showProgrammingFailed (whyNothingWasSent);
        return;
    }

    const int answer = m_deviceDialogs.programmingDone->show (this);

    if (answer == 1 && stillConnected())
    {
        m_syncPasswordHash = passwordHash;
        syncEnable (true);
    }
}

void MainContentComponent::showProgrammingFailed (const juce::String& whyNothingWasSent)
{
    // A device that cannot be sent as it stands needs an edit, not another try.
    m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon,
                         "Programming failed",
                         whyNothingWasSent.isEmpty() ? "The device could not be programmed.\n"
                                                       "Please check the connection and try again."
                                                     : "The device could not be programmed. " + whyNothingWasSent + "\n"
                                                                                                                    "Nothing was sent: the device keeps its settings.");
}

//==============================================================================
void MainContentComponent::syncEnable (bool on)
{
    if (! on)
    {
        // A transfer under way is not waited for: it is stopped only if it has not begun,
        // else it finishes on its own, so that the amplifier keeps a preset and a settings
        // document that belong together, and the window shows it still sending meanwhile.
        if (isThreadRunning())
            signalThreadShouldExit();
    }
    else
    {
        // Synchronisation programs the connection that Program just reached, after the last
        // one's transfer (which that Program waited for on the link).
        waitForThreadToExit (-1);
        m_syncConnection = m_com->GetConnectionNumber();

        // What Program just sent is not sent again. The control panel clears one of its pages'
        // flags per call, so ask until nothing is left.
        for (int call = 0; call < 4 && touched(); ++call)
        {
        }
    }

    m_syncEnabled = on;
    m_syncOutcome = SyncOutcome::none;
    m_syncFailures = 0;
    m_syncResendDue = false;

    if (! on)
        m_syncPasswordHash.clear();

    m_programButton->setColour (juce::TextButton::buttonColourId,
                                on ? juce::Colours::orange : getLookAndFeel().findColour (juce::TextButton::buttonColourId));

    if (on)
    {
        if (auto* card = selectedCard())
            card->setSyncMode (true);
    }
    else if (m_diagramView != nullptr)
    {
        // The selection may have moved on already: the card that was the target is another.
        // Only a card whose transfer still goes out goes on showing it.
        for (int index = 0; index < m_diagramView->getNumCards(); ++index)
        {
            auto* card = m_diagramView->getCard (index);
            card->setSyncMode (false);
            card->showSyncing (m_transferShown && card == m_sendingCard.getComponent());
        }
    }

    updateDeviceButtons();
}

void MainContentComponent::keepSyncThroughRebuild (bool unsentEdits)
{
    auto* card = selectedCard();

    // Only the connection that Program reached is synchronised: another one since, or a card it
    // cannot take, ends synchronisation.
    if (card == nullptr || ! m_com->IsCompatible (card->getDeviceInfo().getTypeId())
        || m_com->GetConnectionNumber() != m_syncConnection)
    {
        syncEnable (false);
        return;
    }

    // The rebuilt panels hold what the old ones did: nothing of theirs is new.
    for (int call = 0; call < 4 && touched(); ++call)
    {
    }

    m_syncResendDue = m_syncResendDue || unsentEdits;
    card->setSyncMode (true);
    updateDeviceButtons();
}

bool MainContentComponent::touched()
{
    // Every panel is asked; a panel made of pages answers for one page per call.
    bool any = false;

    for (auto* panel : m_panels)
        any = panel->touched() || any;

    // The card's own labels are part of what the amplifier stores.
    if (auto* card = selectedCard())
        any = card->takeTouched() || any;

    return any;
}

void MainContentComponent::startSyncTransfer()
{
    auto* card = selectedCard();

    if (card == nullptr || card->getXml() == nullptr)
        return;

    // The thread sends a copy made here, prepared as Program prepares its own, so that edits,
    // saving and readback never meet a transfer reading the document.
    m_syncCopy = timedStep ("copy for the transfer", [this, card]
                            { return MakeProgramCopy (card->getXml(), m_syncPasswordHash); });
    m_syncResendDue = false;
    m_sendingCard = card;
    m_transferShown = true;
    card->showSyncing (true);
    timedStep ("start of the Program Thread", [this]
               { startThread (juce::Thread::Priority::normal); });
}

void MainContentComponent::waitForSyncTransfer()
{
    if (! isThreadRunning())
        return;

    // One that has not begun stops at once; one that has begun finishes, in under a second
    // and its check that the amplifier answered.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    showTransferEnded();
}

void MainContentComponent::showTransferEnded()
{
    if (! std::exchange (m_transferShown, false))
        return;

    if (auto* card = m_sendingCard.getComponent())
        card->showSyncing (false);

    m_sendingCard = nullptr;
    updateDeviceButtons();
}

void MainContentComponent::run()
{
    m_syncWhyNothingWasSent.clear();
    const bool sent = m_syncCopy != nullptr && m_com->GetComState() == BaseCom::ConnectedToAppl
                      && m_com->ProgramDevice (m_syncCopy.get(), &m_syncWhyNothingWasSent);

    // Asked to stop, synchronisation is off: nothing follows what became of this transfer.
    if (! threadShouldExit())
        m_syncOutcome = sent ? SyncOutcome::sent : SyncOutcome::failed;
}

bool MainContentComponent::followSyncOutcome()
{
    switch (m_syncOutcome.exchange (SyncOutcome::none))
    {
        case SyncOutcome::sent:
            m_syncFailures = 0;
            break;

        case SyncOutcome::failed:
            // The amplifier may hold older settings than the window shows: the whole device
            // goes again, until it has failed too often to be worth more tries.
            if (++m_syncFailures >= MaxSyncFailures)
            {
                syncEnable (false);
                m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon,
                                     "Synchronisation failed",
                                     m_syncWhyNothingWasSent.isEmpty() ? "The device did not take the latest settings.\n"
                                                                         "Synchronisation has been switched off.\n"
                                                                         "Please check the connection and program the device again."
                                                                       : "The device did not take the latest settings. " + m_syncWhyNothingWasSent + "\n"
                                                                                                                                                     "Synchronisation has been switched off.");
                return false;
            }

            m_syncResendDue = true;
            break;

        case SyncOutcome::none:
            break;
    }

    return true;
}

void MainContentComponent::readbackStarting (DiagramView*, DiagramDevice&)
{
    // The readback holds the window anyway, and reads what the transfer leaves behind.
    syncEnable (false);
    waitForSyncTransfer();
}

//==============================================================================
void MainContentComponent::runFirmwareUpdateWizard()
{
    if (m_syncEnabled)
        syncEnable (false);

    // The wizard restarts the amplifier: a transfer still going out ends first.
    waitForSyncTransfer();

    const juce::ScopedValueSetter<bool> busy (m_busy, true);
    m_deviceDialogs.firmwareUpdate->run (*m_com);
}

bool MainContentComponent::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::F7Key && modifiers.isCommandDown() && modifiers.isShiftDown())
        runSelfTest();

    // Keys always travel on to the window.
    return false;
}

void MainContentComponent::runSelfTest()
{
    if (! m_boxes.askTwoButtons (juce::MessageBoxIconType::InfoIcon,
                                 "Run test",
                                 "The program will now perform a self test of device programming.\n"
                                 "This will cause the UI to be unresponsive for up to 1 minute!",
                                 "OK",
                                 "Cancel"))
        return;

    if (m_syncEnabled)
        syncEnable (false);

    waitForSyncTransfer();

    if (m_com->RunDeviceDataSelfTest())
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon, "Success", "Test successful!");
    else
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon, "Fail", "Test failed!");
}

void MainContentComponent::setPanelFactory (PanelFactory factory)
{
    m_panelFactory = std::move (factory);

    if (m_diagramView != nullptr)
        diagramViewChanged (m_diagramView.get());
}
