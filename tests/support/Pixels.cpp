/*
 * Draws components off screen and counts pixels by colour: render paints onto white, and
 * countPixels is countPixelsNear with a tolerance of 0.
 */
#include "support/Pixels.h"

#include <cstdlib>

namespace amplora::test
{
juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), false);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    // The true asks JUCE to ignore the component's alpha level, so a half-transparent component is
    // drawn opaque.
    component.paintEntireComponent (g, true);
    return image;
}

int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        area = image.getBounds();

    // A partly outside area is clipped, so getPixelAt only reads existing pixels; one wholly
    // outside counts 0.
    area = area.getIntersection (image.getBounds());

    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= tolerance; };
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            // Alpha counts too: with tolerance 2, (255,12,8,10) matches (255,10,10,10) but
            // (255,13,10,10) does not.
            if (near (pixel.getAlpha(), colour.getAlpha()) && near (pixel.getRed(), colour.getRed())
                && near (pixel.getGreen(), colour.getGreen()) && near (pixel.getBlue(), colour.getBlue()))
                ++count;
        }
    }

    return count;
}

int countPixels (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    return countPixelsNear (image, colour, 0, area);
}
} // namespace amplora::test
