/*
 * Draws a rounded push button as a darker rim with a vertical gradient face, shades the face while
 * pressed, and centres the text in a colour chosen from how bright the face is.
 */
#include "widgets/iosButton.h"

iosButton::iosButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
}

juce::Colour iosButton::textColourFor (juce::Colour face, bool enabled)
{
    if (! enabled)
        return face.darker (0.4f);

    // Weighted sum of the channels scaled to 0..1; pure yellow (255, 255, 0) gives 0.886 and gets
    // black text, while pure blue gives 0.114 and gets white.
    const auto luminance = (0.299f * face.getRed() + 0.587f * face.getGreen() + 0.114f * face.getBlue()) / 255.0f;
    return luminance > 0.5f ? juce::Colours::black : juce::Colours::white;
}

void iosButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    // The rim width scales with the height, so a 30 px tall button gets a 1 px rim.
    const auto inset = h / 30.0f;
    const auto face = findColour (juce::TextButton::buttonColourId);

    g.setGradientFill ({ juce::Colours::black.withAlpha (0.3f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.3f), 0.0f, h, false });
    g.fillRoundedRectangle (bounds, h / 5.0f);

    const auto faceArea = bounds.reduced (inset);
    // Shrinking the corner radius by the inset keeps the face's curve parallel to the rim's.
    const auto faceCorner = h / 5.0f - inset;
    g.setGradientFill ({ face.brighter (0.2f), 0.0f, faceArea.getY(), face.darker (0.2f), 0.0f, faceArea.getBottom(), false });
    g.fillRoundedRectangle (faceArea, faceCorner);

    if (isButtonDown)
    {
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillRoundedRectangle (faceArea, faceCorner);
    }

    g.setColour (textColourFor (face, isEnabled()));
    // A font made with a height, not g.setFont (height): the context's default font is cached
    // by JUCE as another typeface, which loads every glyph of the same face a second time.
    g.setFont (juce::Font (h / 2.0f));
    // The text box stops short of the bottom rim, and the text is held to one line that may be
    // squeezed to 70% of its width before it is cut short.
    g.drawFittedText (getButtonText(),
                      juce::Rectangle<float> (0.0f, 0.0f, w, h - inset).toNearestInt(),
                      juce::Justification::centred,
                      1,
                      0.7f);
}
