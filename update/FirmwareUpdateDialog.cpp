#include "update/FirmwareUpdateDialog.h"

#include "update/FWUpdateWizard.h"
#include "widgets/ModalWindow.h"

namespace
{
/** The wizard's window: no title bar, no resizing, Escape does nothing. Closed from outside
    (by the window manager), it does what the wizard's buttons would: OK once the update is
    complete, Cancel before, and nothing while the amplifier is being written, so that the
    dialog still ends only through the wizard. */
class WizardWindow : public juce::DialogWindow
{
public:
    explicit WizardWindow (FWUpdateWizard& wizard)
        : juce::DialogWindow ("Firmware Update", juce::Colours::lightgrey, false),
          m_Wizard (wizard)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&wizard, true);
        setResizable (false, false);
        setTitleBarHeight (0);
    }

    void closeButtonPressed() override { m_Wizard.HandleEvent (m_Wizard.getState() == UpdateComplete ? NextPressed : CancelPressed); }

private:
    FWUpdateWizard& m_Wizard;
};
} // namespace

FirmwareUpdateDialog& FirmwareUpdateDialog::modal()
{
    static ModalFirmwareUpdateDialog dialog;
    return dialog;
}

int ModalFirmwareUpdateDialog::run (AmploraCom& link)
{
    FWUpdateWizard wizard (link, m_Timing);

    auto window = std::make_unique<WizardWindow> (wizard);
    window->centreAroundComponent (m_CentreAround.getComponent(), window->getWidth(), window->getHeight());
    ModalWindow::keepAbove (*window, m_CentreAround.getComponent());
    window->setVisible (true);
    juce::Component::SafePointer<juce::DialogWindow> dialog (window.get());

    // From here the modal manager owns the window: it deletes it once it is closed.
    window.release()->enterModalState (true, nullptr, true);

    auto* messageManager = juce::MessageManager::getInstance();

    // Until the window is gone, not only closed: it deletes itself on the next round.
    while (dialog != nullptr)
    {
        // A program that is quitting dispatches nothing more: leave instead of spinning.
        if (! messageManager->runDispatchLoopUntil (m_Timing.dispatchRoundMs))
            break;

        juce::Timer::callPendingTimersSynchronously();
    }

    // A dialog still open (the program is quitting) must not keep the wizard as content.
    if (dialog != nullptr)
    {
        dialog->setVisible (false);
        dialog->clearContentComponent();
    }

    return wizard.getExitResult();
}
