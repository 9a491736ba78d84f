#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace amplora::test
{
/** Whether the framework found an X display to put windows on. Use it through
    AMPLORA_SKIP_WITHOUT_DISPLAY. */
bool hasDisplay();

/** What the window manager of the test display says and does, asked through the X tools
    (xprop, xdotool) as a user's desktop would see it. Windows are named by their X ids,
    which are JUCE's native handles. */
namespace WindowManager
{
    /** Whether a window manager runs on the test display: the root window names a window
        that names itself as the manager's (_NET_SUPPORTING_WM_CHECK). Use it through
        AMPLORA_SKIP_WITHOUT_WINDOW_MANAGER. */
    bool isRunning();

    /** The X id of the component's window, 0 when it has none. */
    juce::uint64 idOf (const juce::Component& component);

    /** The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING). */
    juce::Array<juce::uint64> stackingOrder();

    /** The window that the window's WM_TRANSIENT_FOR names as its owner, 0 when none. */
    juce::uint64 ownerOf (juce::uint64 window);

    /** The window that has the focus (_NET_ACTIVE_WINDOW), 0 when none. */
    juce::uint64 activeWindow();

    /** Where the close button of the frame the window manager drew around the window is on
        the screen: the middle of the frame's top band, just inside its right end. Empty
        when the window has no frame. */
    juce::Point<int> closeButtonOf (const juce::Component& window);

    /** A real click of the pointer's left button at a screen position. Only on a display
        of the test's own (see onADisplayOfItsOwn): false elsewhere, clicking nothing. */
    bool clickAt (juce::Point<int> screenPosition);
} // namespace WindowManager
} // namespace amplora::test

/** Skips a test that puts windows on the desktop when there is no X display. */
#define AMPLORA_SKIP_WITHOUT_DISPLAY() \
    if (! amplora::test::hasDisplay()) \
    GTEST_SKIP() << "needs an X display"

/** Skips a test that relies on what a window manager does (stacking, focus, frames) when
    none runs on the display, or there is no display. */
#define AMPLORA_SKIP_WITHOUT_WINDOW_MANAGER()        \
    if (! amplora::test::WindowManager::isRunning()) \
    GTEST_SKIP() << "needs an X display with a window manager"
