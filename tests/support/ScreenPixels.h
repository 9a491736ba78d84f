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

/** How many pixels of two images of one size differ by more than the tolerance in a colour
    channel; every pixel when the sizes differ. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance);

/** Keeps every core of the machine busy while it exists, as other programs and builds do on
    a loaded desktop: the message thread then waits its turn, and X events arrive while it is
    in the middle of something else. */
class BusyMachine
{
public:
    BusyMachine();
    ~BusyMachine();

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
    int m_tid = 0, m_nice = 0;

    JUCE_DECLARE_NON_COPYABLE (BusyMachine)
};
} // namespace amplora::test
