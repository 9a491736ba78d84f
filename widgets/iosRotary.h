#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The GPI panel's voltage knobs: a thin pointer wedge on a thin scale, the position shown
    as 0 to 3.3 V whatever the slider's range, and the knob's name below. */
class iosRotary : public juce::LookAndFeel_V2
{
public:
    explicit iosRotary (bool flag) : m_flag (flag) {}

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

    /** What a knob at that proportion of its travel shows, e.g. "3.3V" at its end. */
    static juce::String voltageText (float sliderPos);

    /** Accent when enabled, darker while the mouse is over or dragging it, half-transparent
        grey when disabled. */
    static juce::Colour knobColour (bool enabled, bool mouseOverOrDragging, juce::Colour accent);

private:
    [[maybe_unused]] bool m_flag; // kept for the panel that passes it; the drawing does not depend on it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (iosRotary)
};
