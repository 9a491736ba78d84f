#include "update/FirmwareUpdateDialog.h"

#include "update/FWUpdateWizard.h"

FirmwareUpdateDialog& FirmwareUpdateDialog::modal()
{
    static ModalFirmwareUpdateDialog dialog;
    return dialog;
}

int ModalFirmwareUpdateDialog::run (AmploraCom& link)
{
    FWUpdateWizard wizard (link, m_Timing);

    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&wizard);
    options.dialogTitle = "Firmware Update";
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.componentToCentreAround = m_CentreAround.getComponent();

    // The dialog deletes itself once it is closed.
    juce::Component::SafePointer<juce::DialogWindow> dialog (options.launchAsync());

    if (dialog != nullptr)
        dialog->setTitleBarHeight (0);

    auto* messageManager = juce::MessageManager::getInstance();

    while (dialog != nullptr && dialog->isCurrentlyModal())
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
