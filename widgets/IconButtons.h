#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small buttons of the diagram, the device cards and the GPI panel, drawn in code.
    Each only draws itself: what a click does belongs to its owner's listener. */

/** The state an icon button is drawn in. */
struct IconState
{
    bool enabled = true;
    bool over = false; // the mouse is over the button
    bool down = false; // the mouse button is held on it
    bool toggled = false;
};

/** What an icon button shows in one state. */
struct IconColours
{
    juce::Colour background;
    juce::Colour symbol;

    bool operator== (const IconColours& other) const noexcept { return background == other.background && symbol == other.symbol; }
};

/** The device card's padlock: toggled on while the card's settings are locked. */
class PasswordButton : public juce::ToggleButton
{
public:
    PasswordButton();

    static IconColours coloursFor (IconState state, juce::Colour accent);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override {}

private:
    juce::Colour m_background, m_foreground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasswordButton)
};

/** The device card's readback: an arrow down onto a bar. */
class GetSettingsButton : public juce::Button
{
public:
    GetSettingsButton();

    static IconColours coloursFor (IconState state, juce::Colour accent);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GetSettingsButton)
};

/** The diagram's plus: adds a device. */
class AddButton : public juce::Button
{
public:
    AddButton();

    static IconColours coloursFor (IconState state, juce::Colour accent);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddButton)
};

/** The diagram's cross: deletes the selected device. */
class DeleteButton : public juce::Button
{
public:
    DeleteButton();

    static IconColours coloursFor (IconState state, juce::Colour accent);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteButton)
};

/** The diagram's "i": toggles the description overlay. */
class InfoButton : public juce::Button
{
public:
    InfoButton();

    static IconColours coloursFor (IconState state, juce::Colour accent);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoButton)
};

/** A pencil over a box, one per GPI position row: toggled on while its matrix is open. */
class EditButton : public juce::Button
{
public:
    EditButton();

    /** As InfoButton; a disabled one is then veiled in half-transparent white. */
    static IconColours coloursFor (IconState state, juce::Colour accent);

    /** Where the outlines go: the bounds inset by 1, centred, proportions kept. */
    static juce::AffineTransform outlineTransform (juce::Rectangle<int> bounds);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override;

private:
    juce::Path m_box, m_pencil, m_nib;
    juce::AffineTransform m_transform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditButton)
};
