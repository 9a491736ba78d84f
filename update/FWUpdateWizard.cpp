/*
 * Runs a firmware update dialog as a state machine. HandleEvent takes an event from the Next or
 * Cancel button or from the worker thread, asks WizardStateTable for an action and the next
 * screen, acts on the link, and Show puts that screen's texts, step and buttons up. The worker
 * loops in run, and on each pass looks at the link as the current state requires: waiting for the
 * boot loader, or following the upload and the restart. m_State and the progress counters are
 * atomics shared by both threads. The worker reaches HandleEvent only through PostEvent, under the
 * message-manager lock.
 */
#include "update/FWUpdateWizard.h"

#include "device/AmploraCom.h"
#include "widgets/ColourScheme.h"

// Indexed by a screen's texts value; the three failure screens share one headline and differ only
// in their text.
const char* const FWUpdateWizard::m_pHeadLines[9] = {
    "Firmware Update Required!",
    "Enable Firmware Update Mode",
    "Firmware Update",
    "Firmware Updating",
    "Firmware Update Complete!",
    "Firmware Update Failed!",
    "Firmware Update Failed!",
    "Firmware Update Failed!",
    "Newer Firmware Detected!",
};

const char* const FWUpdateWizard::m_pTexts[9] = {
    "The firmware in the connected KORVA is incompatible with this version of the Amplora. The firmware must be updated in order to proceed.\n\nPress Next to proceed with firmware update or Cancel to abort.",
    "In order for the update to proceed you need to put the KORVA in update mode.\n\nIf this does not happen automatically, press and hold the recessed UTIL button on the back plate of the KORVA.\n\nWhen update mode is detected you will be able to proceed.",
    "The connected KORVA is now ready to be updated.\n\nThe update will take approximately 10 seconds. Please, do not turn the KORVA off while the update is running.",
    "The connected KORVA is now being updated.\n\nThe update will take approximately 10 seconds. Please, do not turn the KORVA off while the update is running.",
    "The firmware in the connected KORVA has been successfully updated.",
    "The firmware update timed out waiting for the KORVA to reboot. The firmware may be in a corrupted state.\n\nIn order to proceed you must put the KORVA in update mode.\n\nRemove mains power and USB cable from the KORVA. Wait for power LED to turn off. Then press and hold the recessed UTIL button while inserting the USB cable.\n\nWhen update mode is detected you will be able to proceed.",
    "The firmware update timed out waiting for the KORVA to reboot. The firmware may be in a corrupted state.\n\nThe KORVA is now in update mode. Press Next to retry firmware update or press Cancel to abort.\n\n",
    "The firmware update could not be started. \n\nIn order to proceed you need to put the KORVA in update mode.\n\nRemove mains power and USB cable from the KORVA.  Wait for power LED to turn off. Then press and hold the recessed UTIL button while inserting the USB cable.\n\nWhen update mode is detected you will be able to proceed.",
    "The firmware in the connected KORVA is newer than the one included in this version of the Amplora. Correct operation can not be guarantied.\n\nPress Next to downgrade the device firmware or Cancel to continue working with the never firmware.",
};

namespace
{
constexpr int margin = 15;
constexpr int buttonWidth = 150, buttonHeight = 25;
constexpr int buttonBandHeight = 55;
constexpr int infoCircleSize = 150;
constexpr int stepWidth = 144, stepHeight = 16;
constexpr int textTop = 48;
} // namespace

FWUpdateWizard::FWUpdateWizard (AmploraCom& link, const WizardTiming& timing)
    : juce::Thread ("Wiz Timer Thread"),
      m_Link (link),
      m_Timing (timing),
      m_Step (NumSteps, juce::Colours::lightgrey, ColourScheme::findAccent (*this))
{
    m_Headline.setFont (juce::Font (16.0f, juce::Font::bold));
    m_Text.setJustificationType (juce::Justification::topLeft);
    m_Text.setFont (juce::Font (13.0f));

    for (auto* label : { &m_Headline, &m_Text })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setBorderSize ({});
        addAndMakeVisible (label);
    }

    for (auto* button : { &m_CancelButton, &m_NextButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setWantsKeyboardFocus (true);
    setSize (420, 270);

    // The state is set here, before the worker starts, so its first pass already reads the screen
    // that the firmware check chose.
    Show (WizardStateTable::initialScreen (m_Link.NeedsFirmwareUpdate()));
    startThread();
}

FWUpdateWizard::~FWUpdateWizard()
{
    // The signal makes a pending wait for the message-manager lock give up, so the worker
    // ends while this thread waits for it. It is not killed after a time-out: a killed
    // worker could leave the link's transfer lock held, and its every wait is bounded.
    signalThreadShouldExit();
    // Wakes the worker from its wait between passes or its settle wait, so it sees the exit flag
    // at once instead of after the time-out.
    notify();
    waitForThreadToExit (-1);

    for (auto* button : { &m_CancelButton, &m_NextButton })
        button->removeListener (this);
}

//==============================================================================
void FWUpdateWizard::HandleEvent (int event)
{
    using WizardStateTable::Action;
    const int state = m_State.load();
    bool uploadStarted = false;

    switch (WizardStateTable::actionFor (state, event))
    {
        case Action::None:
            break;
        case Action::EraseNBoot:
            m_Link.EraseNBoot();
            break;
        // The counters restart with each upload, so the bar starts at zero and the time-out is
        // counted from this upload, not from an earlier try.
        case Action::StartUpload:
            m_Progress = 0;
            m_PassCount = 0;
            uploadStarted = m_Link.ProgramFirmware();
            break;
        case Action::ExitCancelled:
            Exit (0);
            return;
        case Action::ExitCompleted:
            Exit (1);
            return;
    }

    // The table also sees the link's state and whether the upload started, so one event can lead
    // to different screens; when it gives none, the current screen stays.
    if (const auto screen = WizardStateTable::screenAfter (state, event, m_Link.GetComState(), uploadStarted))
        Show (*screen);
}

void FWUpdateWizard::Show (const WizardStateTable::Screen& screen)
{
    using WizardStateTable::CancelButton;

    // The state is stored first, so the worker's next pass already acts for the new screen.
    m_State = screen.state;
    m_Step.setStep (screen.step);
    m_Headline.setText (m_pHeadLines[screen.texts], juce::dontSendNotification);
    m_Text.setText (m_pTexts[screen.texts], juce::dontSendNotification);
    m_NextButton.setButtonText (screen.nextText);
    m_NextButton.setEnabled (screen.nextEnabled);

    switch (screen.cancel)
    {
        case CancelButton::Unchanged:
            break;
        // Enabled also shows the button again, as an earlier Hidden screen may have hidden it;
        // Disabled leaves its visibility as it was.
        case CancelButton::Enabled:
            m_CancelButton.setVisible (true);
            m_CancelButton.setEnabled (true);
            break;
        case CancelButton::Disabled:
            m_CancelButton.setEnabled (false);
            break;
        case CancelButton::Hidden:
            m_CancelButton.setVisible (false);
            break;
    }

    // The step image, the info circle and the progress bar are drawn in paint, not by child
    // components, so they need a repaint.
    repaint();

    if (onScreenShown != nullptr)
        onScreenShown();
}

void FWUpdateWizard::Exit (int result)
{
    // Kept even without a dialog window as parent, so getExitResult still reports how the wizard
    // ended.
    m_ExitResult = result;

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void FWUpdateWizard::buttonClicked (juce::Button* button)
{
    if (button == &m_NextButton)
        HandleEvent (NextPressed);
    else if (button == &m_CancelButton)
        HandleEvent (CancelPressed);
}

//==============================================================================
void FWUpdateWizard::run()
{
    while (! threadShouldExit())
    {
        Pass();
        // wait returns early on notify, so the destructor need not sit out a whole passMs.
        wait (m_Timing.passMs);
    }
}

void FWUpdateWizard::Pass()
{
    // Only the two waiting states and Updating have work; every other state idles until the next
    // pass.
    switch (m_State.load())
    {
        case AwaitingUpdateMode:
            WatchForUpdateMode (true);
            break;
        case FailedAwaitingUpdateMode:
            WatchForUpdateMode (false);
            break;
        case Updating:
            WatchUpload();
            break;
        default:
            break;
    }
}

void FWUpdateWizard::WatchForUpdateMode (bool settleFirst)
{
    if (m_Link.GetComState() != BaseCom::ConnectedToBoot)
        return;

    // The boot loader gets a moment before Update is offered. Waited here rather than
    // under the message-manager lock, so that the window stays live meanwhile.
    if (settleFirst)
    {
        wait (m_Timing.settleMs);

        // Checked again after the settle wait: the wizard may be closing, or the link may have
        // left the boot loader meanwhile.
        if (threadShouldExit() || m_Link.GetComState() != BaseCom::ConnectedToBoot)
            return;
    }

    PostEvent (BootModeDetected);
}

void FWUpdateWizard::WatchUpload()
{
    // A boot loader that did not take the image stays in update mode: no use waiting for the
    // time-out, the failure (and the retry it offers) can be shown now.
    if (m_Link.FirmwareUploadFailed())
    {
        PostEvent (TimedOut);
        return;
    }

    const int shown = m_Progress.load();

    if (shown < ProgressDone)
    {
        // The step is 5 to 14, as nextInt (10) gives 0 to 9. With 40 shown, the upload at 47 and a
        // step of 12, the bar moves to 47. With 85 shown and the upload at 100, a step of 10 takes
        // it to 95, past ProgressDone.
        m_Progress = nextProgress (shown, m_Link.GetFirmwareProgress(), 5 + m_Random.nextInt (10));
        // Taken only for the repaint, and only the bar's rectangle is redrawn; like PostEvent's,
        // this lock gives up when the thread is asked to stop.
        const juce::MessageManagerLock lock (this);

        if (lock.lockWasGained())
            repaint (m_ProgressBounds);
    }
    else if (m_Link.GetComState() == BaseCom::ConnectedToAppl)
    {
        // Back in application mode is not enough: an amplifier that restarted on its old
        // firmware, or a bar fed by an earlier upload, would pass. The query is made before
        // taking the message-manager lock, as it holds the link's transfer lock.
        const bool runsCarriedFirmware = m_Link.NeedsFirmwareUpdate() == AmploraCom::Same;

        // An amplifier gone meanwhile also answers Same: it proves nothing yet.
        if (m_Link.GetComState() == BaseCom::ConnectedToAppl)
            PostEvent (runsCarriedFirmware ? UpdateFinished : UpdateNotTaken);
    }

    // Counted on every Updating pass that gets this far, including those spent waiting for the
    // restart. With passMs of 100 and passLimit of 50, TimedOut is posted on the 51st pass, no
    // sooner than about five seconds after the upload started.
    if (++m_PassCount > m_Timing.passLimit)
        PostEvent (TimedOut);
}

void FWUpdateWizard::PostEvent (int event)
{
    // Gives up when the thread is asked to stop: the destructor waits for it on the
    // message thread, which then never hands the lock over.
    const juce::MessageManagerLock lock (this);

    if (lock.lockWasGained())
        HandleEvent (event);
}

//==============================================================================
void FWUpdateWizard::paint (juce::Graphics& g)
{
    // The window is white apart from the button band, which gets a vertical gradient from a
    // lighter to a darker shade of the window background and a darker line along its top.
    g.fillAll (juce::Colours::white);

    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    const auto band = m_ButtonBand.toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (background.brighter (0.4f), band.getY(), background.darker (0.4f), band.getBottom()));
    g.fillRect (band);
    g.setColour (background.darker (0.4f));
    g.drawHorizontalLine (m_ButtonBand.getY(), band.getX(), band.getRight());

    const auto accent = ColourScheme::findAccent (*this);
    g.setColour (accent.withAlpha (0.2f));
    g.fillEllipse (m_InfoCircle.toFloat());
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) m_InfoCircle.getHeight() * 0.7f, juce::Font::bold));
    g.drawText ("i", m_InfoCircle, juce::Justification::centred, false);

    g.drawImageWithin (m_Step.getImage(), m_StepBounds.getX(), m_StepBounds.getY(), m_StepBounds.getWidth(), m_StepBounds.getHeight(), juce::RectanglePlacement::centred);

    if (m_State.load() == Updating)
        paintProgress (g);
}

void FWUpdateWizard::paintProgress (juce::Graphics& g) const
{
    // Clamped because the value comes from nextProgress, which caps it only by the link's upload
    // figure.
    const auto progress = juce::jlimit (0, 100, m_Progress.load());
    const auto accent = ColourScheme::findAccent (*this);
    const auto bar = m_ProgressBounds.toFloat();

    g.setColour (accent.brighter (0.4f));
    // The fill sits 2 pixels inside the frame: a 390-pixel bar at 50 percent fills (390 - 4) times
    // 0.5, 193 pixels.
    g.fillRect (bar.reduced (2.0f).withWidth ((bar.getWidth() - 4.0f) * (float) progress / 100.0f));
    g.setColour (accent);
    g.drawRect (bar, 2.0f);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (16.0f)); // the plain typeface the rest of the program draws with
    g.drawText (juce::String (progress) + "%", m_ProgressBounds, juce::Justification::centred, false);
}

void FWUpdateWizard::resized()
{
    // With the 420 by 270 size set in the constructor, the band starts at y 215 and both buttons
    // at y 230, 15 pixels inside it. Next is at x 255, the text runs from y 48 to 215, the bar
    // sits at y 160 and is 390 wide, and the info circle is at x 285, y 60.
    const int w = getWidth();
    const int h = getHeight();

    m_ButtonBand = { 0, h - buttonBandHeight, w, buttonBandHeight };
    m_CancelButton.setBounds (margin, h - 40, buttonWidth, buttonHeight);
    m_NextButton.setBounds (w - margin - buttonWidth, h - 40, buttonWidth, buttonHeight);
    m_Headline.setBounds (margin, margin, w - 2 * margin, 18);
    m_Text.setBounds (margin, textTop, w - 2 * margin, m_ButtonBand.getY() - textTop);
    m_StepBounds = { w - margin - stepWidth, margin, stepWidth, stepHeight };
    m_ProgressBounds = { margin, h - 110, w - 2 * margin, 25 };
    m_InfoCircle = { w - 135, (h - infoCircleSize) / 2, infoCircleSize, infoCircleSize };
}
