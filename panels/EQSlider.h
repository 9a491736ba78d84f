#pragma once

#include "widgets/TypedNumber.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One gain, frequency or width of a parametric EQ band, bound to a record of the EQ's
    parameter metadata. The slider's value is the parameter's step; its text is the step's
    display text ("0.0 dB", "1.60 kHz", "2.3 "), or "-" while the slider is disabled, and a
    typed value ("1,6 kHz", "1.6k", "-3 dB", "100") is turned back into the nearest step: the
    first or last step beyond the range, the step it had for text without a number or with a
    unit of another kind. The gain is typed in dB, the frequency in Hz or kHz, the width as a
    bare number. */
class EQSlider : public juce::Slider
{
public:
    /** record: the index of the parameter in the EQ's metadata table (4 x band + 1..3). */
    explicit EQSlider (int record);

    int getRecord() const noexcept { return m_record; }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    /** Outline and highlight of the text box, and velocity dragging, as every slider of the
        EQ dialog has them. */
    static void styleAsEqSlider (juce::Slider& slider);

private:
    const int m_record;
    const TypedUnit m_unit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSlider)
};

/** The look of the EQ dialog's sliders: the bar is a plain field in the slider's background
    colour, so a slider shows as a value box that is dragged up and down. */
class EQSliderLookNFeel : public juce::LookAndFeel_V2
{
public:
    EQSliderLookNFeel() = default;

    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSliderLookNFeel)
};
