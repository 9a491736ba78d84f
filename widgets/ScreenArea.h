#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where on the screen a pop-up (a call-out box, say) may go. The desktop can have no display
    at all (a program or test run without an X server), and a window can lie off every
    display (moved there, or left there when a monitor went away): a pop-up fitted into such
    a window would be a modal window that nobody sees. Each function comes in two forms: one
    on the user areas of the desktop's displays, one on given areas. */
namespace ScreenArea
{
/** The user area of the display that holds most of `area`, or of the display nearest to it
    when it lies on none; empty without a display. */
juce::Rectangle<int> displayAreaFor (juce::Rectangle<int> area, const juce::Array<juce::Rectangle<int>>& userAreas);
juce::Rectangle<int> displayAreaFor (juce::Rectangle<int> area);

/** The part of `window` that the user sees on its display; the nearest display's whole user
    area when none of the window is on a display; empty without a display. */
juce::Rectangle<int> visiblePartOf (juce::Rectangle<int> window, const juce::Array<juce::Rectangle<int>>& userAreas);
juce::Rectangle<int> visiblePartOf (juce::Rectangle<int> window);
} // namespace ScreenArea
