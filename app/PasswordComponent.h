#pragma once

#include "widgets/iosButton.h"

/** The content of a password dialog: a title, a masked single-line entry, "Show text" and
    OK. It reports each entry once to its listeners: the text typed when OK (or Return) is
    pressed on a non-empty entry, or that Escape was pressed. Escape is reported apart from
    any text, so every text, "cancel" included, is a password like any other. */
class PasswordComponent : public juce::Component,
                          private juce::Button::Listener,
                          private juce::KeyListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** OK or Return on a non-empty entry; the entry is cleared again. */
        virtual void passwordEntered (PasswordComponent& source, const juce::String& password) = 0;

        /** Escape in the entry: the user gave up. */
        virtual void passwordEscaped (PasswordComponent& source) = 0;
    };

    /** Bullet (U+2022): how the entry shows each typed character while masked. */
    static constexpr juce::juce_wchar maskCharacter = 0x2022;

    PasswordComponent();
    ~PasswordComponent() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The text drawn at the top ("Enter password" at first). */
    void setTitle (const juce::String& newTitle);
    const juce::String& getTitleText() const noexcept { return m_title; }

    /** An empty, masked entry with "Show text" off, ready for the next password. */
    void clearEntry();

    /** Puts the keyboard focus into the entry. */
    void focusEntry();

    juce::TextEditor& getEntry() noexcept { return m_textField; }
    juce::Button& getOkButton() noexcept { return m_okButton; }
    juce::ToggleButton& getShowTextButton() noexcept { return m_showText; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    using juce::Component::keyPressed;

private:
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void submit();
    void showText (bool show);

    static constexpr int m_xMargin = 15;
    static constexpr int m_yMargin = 15;
    juce::Rectangle<int> m_titleArea, m_bottomArea;
    juce::Rectangle<int> m_okArea { 0, 0, 100, 25 };
    juce::String m_title { "Enter password" };

    iosButton m_okButton { "OK" };
    juce::TextEditor m_textField { "PasswordTextfield", maskCharacter };
    juce::ToggleButton m_showText { "Show text" };

    juce::ListenerList<Listener> m_listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasswordComponent)
};
