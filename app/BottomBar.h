#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar along the bottom of the main window and of the save dialog: a vertical gradient
    from the window colour brightened to it darkened, under a line in the window colour. */
namespace BottomBar
{
inline void paint (juce::Graphics& g, juce::Rectangle<int> bar, juce::Colour windowColour)
{
    g.setGradientFill ({ windowColour.brighter (0.4f), 0.0f, (float) bar.getY(), windowColour.darker (0.4f), 0.0f, (float) bar.getBottom(), false });
    g.fillRect (bar);
    g.setColour (windowColour);
    g.drawHorizontalLine (bar.getY(), (float) bar.getX(), (float) bar.getRight());
}
} // namespace BottomBar
