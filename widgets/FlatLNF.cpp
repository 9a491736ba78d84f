/*
 * Overrides four LookAndFeel_V3 hooks for the setup panels. Each drawing hook takes its colours
 * from the component's findColour or from ColourScheme::findAccent, so what appears follows
 * whichever scheme was applied to this look-and-feel.
 */
#include "widgets/FlatLNF.h"

#include "widgets/ColourScheme.h"

void FlatLNF::drawTickBox (juce::Graphics& g,
                           juce::Component& button,
                           float x,
                           float y,
                           float w,
                           float h,
                           bool ticked,
                           bool isEnabled,
                           bool,
                           bool)
{
    g.setColour (isEnabled ? ColourScheme::findAccent (button) : juce::Colours::grey);
    g.drawRoundedRectangle (x - 2.5f, y, w, h, 2.0f, 1.0f);

    if (! ticked)
        return;

    // The tick is laid out in a 9 x 9 design square, and the transform scales it to the w x h box
    // and then moves it to x, y. For an 18 px box, the point (6, 1.5) lands at x + 12, y + 3.
    juce::Path tick;
    tick.startNewSubPath (0.0f, 5.0f);
    tick.lineTo (2.0f, 7.5f);
    tick.lineTo (6.0f, 1.5f);

    g.strokePath (tick, juce::PathStrokeType (1.0f), juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));
}

void FlatLNF::drawComboBox (juce::Graphics& g,
                            int width,
                            int height,
                            bool,
                            int buttonX,
                            int buttonY,
                            int buttonW,
                            int buttonH,
                            juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // An enabled box with the focus gets a 2 px frame in the button colour, which the scheme sets
    // to the accent. Any other box gets a 1 px outline.
    if (box.isEnabled() && box.hasKeyboardFocus (true))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    const auto bx = (float) buttonX;
    const auto by = (float) buttonY;
    const auto bw = (float) buttonW;
    const auto bh = (float) buttonH;

    juce::Path arrows;
    // Two triangles, one pointing up and one pointing down, leave a gap from 0.45 to 0.55 of the
    // button's height. For a 20 px tall button, the tips sit at 5 and 15 px below buttonY.
    arrows.addTriangle (bx + 0.5f * bw, by + 0.25f * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw, by + 0.45f * bh);
    arrows.addTriangle (bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw, by + 0.55f * bh);

    const auto arrowColour = box.findColour (juce::ComboBox::arrowColourId);
    // A disabled box keeps its arrow colour but draws it at 30 % of its alpha.
    g.setColour (arrowColour.withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrows);
}

void FlatLNF::drawLinearSlider (juce::Graphics& g,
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
    // Only the background is filled and every position argument is ignored, so the slider shows
    // neither a track nor a thumb.
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
}

juce::Label* FlatLNF::createSliderTextBox (juce::Slider& slider)
{
    // The V2 label is restyled in place: a small plain left-aligned font and black text. It is
    // then handed to the caller.
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::left);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    return label;
}
