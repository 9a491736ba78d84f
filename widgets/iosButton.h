#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded push button with a text that the dialogs and the main window's bottom bar use.
    Its face is the colour juce::TextButton::buttonColourId; set that colour on the button to
    change it (the Program button turns orange while synchronising). */
class iosButton : public juce::Button
{
public:
    /** The text is both the component name and the button text. */
    explicit iosButton (const juce::String& buttonText);

    /** Black on a light face, white on a dark one; the face darkened when disabled. */
    static juce::Colour textColourFor (juce::Colour face, bool enabled);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (iosButton)
};
