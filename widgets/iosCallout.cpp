/*
 * Paints call-out boxes white with a grey border over a drop shadow, which is rendered into the
 * box's cached image on the first paint and reused while that image stays non-null.
 */
#include "widgets/iosCallout.h"

void iosCallout::drawCallOutBoxBackground (juce::CallOutBox& box,
                                           juce::Graphics& g,
                                           const juce::Path& path,
                                           juce::Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        // The image covers the whole box and is drawn at its origin, so the path's coordinates
        // line up with the shadow.
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (juce::Colours::white);
    g.fillPath (path);

    g.setColour (juce::Colours::grey.withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (4.0f));
}
