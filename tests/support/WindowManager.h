#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace amplora::test
{
/** What the window manager of the test display says and does, asked through the X tools
    (xprop, xdotool) as a user's desktop would see it. Windows are named by their X ids,
    which are JUCE's native handles. */
namespace WindowManager
{
    /** The X id of the component's window, 0 when it has none. */
    juce::uint64 idOf (const juce::Component& component);

    /** The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING). */
    juce::Array<juce::uint64> stackingOrder();

    /** The window that has the focus (_NET_ACTIVE_WINDOW), 0 when none. */
    juce::uint64 activeWindow();

    /** Where the close button of the frame the window manager drew around the window is on
        the screen: the middle of the frame's top band, just inside its right end. Empty
        when the window has no frame. */
    juce::Point<int> closeButtonOf (const juce::Component& window);

    /** A real click of the pointer's left button at a screen position. */
    bool clickAt (juce::Point<int> screenPosition);
} // namespace WindowManager
} // namespace amplora::test
