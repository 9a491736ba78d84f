#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace amplora::test
{
/** Draws the component at its current size onto white, as it shows on the program's white
    panels; no display needed. */
juce::Image render (juce::Component& component);

/** How many pixels of the area (the whole image when empty) are exactly that colour. */
int countPixels (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {});

/** How many pixels of the area are within tolerance of the colour in each channel. */
int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area = {});
} // namespace amplora::test
