/*
 * Implements a step-valued EQ slider whose range and text come from the metadata record it is
 * given. The constructor reads the record's first and last steps; getTextFromValue turns a step
 * into the record's display text; getValueFromText parses typed text in the record's unit, clamps
 * it between the logical values of the two end steps, and converts it back to a step.
 * styleAsEqSlider is also applied to other sliders of the dialog, and the look-and-feel paints
 * only the background.
 */
#include "panels/EQSlider.h"

#include "model/ParameterMetadata.h"
#include "widgets/ColourScheme.h"

namespace
{
constexpr unsigned displayTextSize = 64;

/** The unit a band's value is typed in: its gain in dB, its frequency in Hz, its width bare. */
TypedUnit typedUnitOf (int record)
{
    // Records come four to a band, so record % 4 picks the kind. For example, record 6 gives 2,
    // which is frequency, while 3 and 0 fall to the unitless width.
    switch (record % 4)
    {
        case 1:
            return TypedUnit::decibels();
        case 2:
            return TypedUnit::hertz();
        default:
            return {};
    }
}
} // namespace

EQSlider::EQSlider (int record)
    : m_record (record),
      m_unit (typedUnitOf (record))
{
    Meta_SetDefSuffixes();

    int minStep = 0;
    int maxStep = 0;
    Meta_GetMinStep (PeqMetaPreset, (unsigned) m_record, &minStep);
    Meta_GetMaxStep (PeqMetaPreset, (unsigned) m_record, &maxStep);

    // Steps are whole numbers, and the slider starts at the middle step, with integer division
    // rounding down: steps 0..41 start at 20.
    setRange (minStep, maxStep, 1.0);
    setValue ((minStep + maxStep) / 2, juce::dontSendNotification);
    styleAsEqSlider (*this);
}

void EQSlider::styleAsEqSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());
    slider.setVelocityBasedMode (true);
    slider.setVelocityModeParameters (5.0, 1, 0.0, true);

    const auto light = ColourScheme::accentColour.brighter (0.4f);
    slider.setColour (juce::Slider::textBoxOutlineColourId, light);
    slider.setColour (juce::Slider::textBoxHighlightColourId, light);
}

juce::String EQSlider::getTextFromValue (double value)
{
    // A disabled slider shows a dash instead of its step text.
    if (! isEnabled())
        return "-";

    // The buffer is zero-filled so the text stays terminated even if the conversion writes
    // nothing. The step is truncated to an int before conversion.
    char text[displayTextSize] = {};
    Meta_StepToDisplay (PeqMetaPreset, (unsigned) m_record, (int) value, 0, text, displayTextSize);
    return juce::String::fromUTF8 (text);
}

double EQSlider::getValueFromText (const juce::String& text)
{
    const auto typed = parseTypedValue (text, m_unit);

    // Text that does not parse leaves the slider on its current step.
    if (! typed.has_value())
        return getValue();

    const auto value = *typed;

    // Within the values of the first and last steps: beyond them the conversion fails (0 Hz
    // has no step) or leaves the int range, and the nearer end is meant.
    const auto minStep = (int) getMinimum(), maxStep = (int) getMaximum();
    double lowest = 0.0, highest = 0.0;

    // If either end step cannot be converted, there is no range to clamp to, so the typed value is
    // dropped and the current step kept.
    if (Meta_StepToLogical (PeqMetaPreset, (unsigned) m_record, minStep, &lowest) < 0
        || Meta_StepToLogical (PeqMetaPreset, (unsigned) m_record, maxStep, &highest) < 0)
        return getValue();

    // The current step is passed in as the starting value of the output, and the result is clamped
    // to the slider's step range once more.
    int step = (int) getValue();
    Meta_LogicalToStep (PeqMetaPreset, (unsigned) m_record, &step, juce::jlimit (lowest, highest, value));
    return juce::jlimit (minStep, maxStep, step);
}

void EQSliderLookNFeel::drawLinearSlider (juce::Graphics& g,
                                          int,
                                          int,
                                          int,
                                          int,
                                          float,
                                          float,
                                          float,
                                          juce::Slider::SliderStyle,
                                          juce::Slider& slider)
{
    // Only the background is filled; the value is seen in the text box below.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
}
