/*
 * Implements MessageBoxes with real modal boxes. Each call is forwarded to
 * ModalWindow::showMessageBox with its button texts in the order given, and modal() hands out one
 * shared instance.
 */
#include "app/MessageBoxes.h"

#include "widgets/ModalWindow.h"

namespace
{
class ModalMessageBoxes final : public MessageBoxes
{
public:
    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
    {
        ModalWindow::showMessageBox (icon, title, text, { "OK" });
    }

    bool askTwoButtons (juce::MessageBoxIconType icon,
                        const juce::String& title,
                        const juce::String& text,
                        const juce::String& firstButton,
                        const juce::String& secondButton) override
    {
        // The result counts as the first button only when showMessageBox returns 1; any other
        // result reads as false.
        return ModalWindow::showMessageBox (icon, title, text, { firstButton, secondButton }) == 1;
    }

    int askThreeButtons (juce::MessageBoxIconType icon,
                         const juce::String& title,
                         const juce::String& text,
                         const juce::String& firstButton,
                         const juce::String& secondButton,
                         const juce::String& thirdButton) override
    {
        // Passed through unchanged, so the 1/2/0 meaning the interface documents comes straight
        // from showMessageBox.
        return ModalWindow::showMessageBox (icon, title, text, { firstButton, secondButton, thirdButton });
    }
};
} // namespace

MessageBoxes& MessageBoxes::modal()
{
    // Stateless, so one instance serves every window.
    static ModalMessageBoxes boxes;
    return boxes;
}
