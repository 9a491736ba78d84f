#pragma once

#include "app/PasswordComponent.h"

#include <optional>

/** Asks for one password in a modal window around a PasswordComponent. The window is made
    the first time it is needed, so that its owner can be built without a display. */
class PasswordDialog : private PasswordComponent::Listener
{
public:
    /** title: what the dialog asks for, e.g. "Enter password" or "Choose password". */
    explicit PasswordDialog (const juce::String& title = "Enter password");
    ~PasswordDialog() override;

    /** Shows the dialog with an empty entry over the window of `over` (or the screen's
        centre) and waits: the password entered, or nothing when the user pressed Escape or
        closed the dialog without entering one. */
    std::optional<juce::String> ask (juce::Component* over = nullptr);

    PasswordComponent& getComponent() noexcept { return m_content; }

    /** The window, once ask() has made it. */
    juce::DialogWindow* getWindow() const noexcept { return m_window.get(); }

private:
    void passwordEntered (PasswordComponent&, const juce::String& password) override;
    void passwordEscaped (PasswordComponent&) override;
    void close();
    juce::DialogWindow& window();

    PasswordComponent m_content;
    std::unique_ptr<juce::DialogWindow> m_window; // after the content: it goes first
    std::optional<juce::String> m_entry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasswordDialog)
};
