#include "app/MessageBoxes.h"

namespace
{
class ModalMessageBoxes final : public MessageBoxes
{
public:
    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
    {
        juce::AlertWindow::showMessageBox (icon, title, text);
    }

    bool askTwoButtons (juce::MessageBoxIconType icon,
                        const juce::String& title,
                        const juce::String& text,
                        const juce::String& firstButton,
                        const juce::String& secondButton) override
    {
        return juce::AlertWindow::showOkCancelBox (icon, title, text, firstButton, secondButton, nullptr, nullptr);
    }

    int askThreeButtons (juce::MessageBoxIconType icon,
                         const juce::String& title,
                         const juce::String& text,
                         const juce::String& firstButton,
                         const juce::String& secondButton,
                         const juce::String& thirdButton) override
    {
        return juce::AlertWindow::showYesNoCancelBox (icon, title, text, firstButton, secondButton, thirdButton, nullptr, nullptr);
    }
};
} // namespace

MessageBoxes& MessageBoxes::modal()
{
    // Stateless, so one instance serves every window.
    static ModalMessageBoxes boxes;
    return boxes;
}
