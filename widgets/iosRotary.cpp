/*
 * Draws a knob as a pointer wedge over a scale arc, with a voltage reading in the middle and the
 * slider's name at the bottom, coloured from the accent and the slider's enabled and hover state.
 */
#include "widgets/iosRotary.h"

#include "widgets/ColourScheme.h"

// Maps the proportion of travel, 0 to 1, linearly onto 0 to 3.3 and keeps one decimal.
juce::String iosRotary::voltageText (float sliderPos)
{
    // Single precision on purpose: half way is 1.6V, as the knob has always shown it.
    return juce::String (sliderPos * 3.3f, 1) + "V";
}

juce::Colour iosRotary::knobColour (bool enabled, bool mouseOverOrDragging, juce::Colour accent)
{
    if (! enabled)
        return juce::Colour (0x80808080);

    return mouseOverOrDragging ? accent.darker (0.8f) : accent;
}

void iosRotary::drawRotarySlider (juce::Graphics& g,
                                  int x,
                                  int y,
                                  int width,
                                  int height,
                                  float sliderPos,
                                  float rotaryStartAngle,
                                  float rotaryEndAngle,
                                  juce::Slider& slider)
{
    g.setColour (knobColour (slider.isEnabled(), slider.isMouseOverOrDragging(), ColourScheme::findAccent (slider)));

    // Integer halves minus 2 leave a margin for the scale's stroke; a 61 x 80 knob gets radius 28.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const auto centreX = (float) x + 0.5f * (float) width;
    const auto centreY = (float) y + 0.5f * (float) height;
    const juce::Rectangle<float> square (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path pointer;
    // The wedge spans 0.15 radians around the angle and fills only the outer 30% of the radius,
    // because 0.7 is the inner hole's share.
    pointer.addPieSegment (square, angle - 0.075f, angle + 0.075f, 0.7f);
    g.fillPath (pointer);

    g.setFont (juce::Font (11.0f, juce::Font::plain));
    // The texts use 0,0 rather than x,y, so they are placed in the slider's own whole box.
    g.drawText (voltageText (sliderPos), 0, 0, width, height, juce::Justification::centred, false);

    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (slider.getName(), 0, 0, width, height, juce::Justification::centredBottom, false);

    juce::Path scale;
    // With a 0.95 hole the scale is a thin ring band, so stroking its outline gives two close arcs
    // joined at both ends.
    scale.addPieSegment (square, rotaryStartAngle, rotaryEndAngle, 0.95f);
    g.strokePath (scale, juce::PathStrokeType (1.2f));
}
