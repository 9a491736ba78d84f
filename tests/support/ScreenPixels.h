#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>
#include <vector>

namespace amplora::test
{
/** What the X server shows of an area of a window on the desktop (in the window's own
    coordinates), read over a connection of its own so that JUCE's is left alone. A null image
    when there is no display, the window is not viewable, or another window lies over any of
    the area, which then shows that window rather than this one. */
juce::Image shownOnScreen (const juce::Component& window, juce::Rectangle<int> area);

/** Asks the window manager to keep the window (on the desktop and shown) above the other
    programs' windows, as a window test on a display shared with other tests needs so that
    what the X server shows of it is its own. False without a display. */
bool keepAboveOtherPrograms (const juce::Component& window);

/** How many pixels of two images of one size differ by more than the tolerance in a colour
    channel; every pixel when the sizes differ. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance);

/** Keeps every core of the machine busy while it exists, as other programs and builds do on
    a loaded desktop, and runs the thread that makes it (the message thread) at a lower
    priority, as a desktop program under load runs: that thread then waits its turn, and X
    events arrive while it is in the middle of something else. */
class BusyMachine
{
public:
    BusyMachine();
    ~BusyMachine();

private:
    const int m_tid, m_nice;
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;

    JUCE_DECLARE_NON_COPYABLE (BusyMachine)
};
} // namespace amplora::test
