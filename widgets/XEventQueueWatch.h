#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hands JUCE the X events that wait unread in Xlib's queue.

    JUCE reads X events only when its connection to the display has data. Its own round trips
    also read whatever events have arrived by then into Xlib's queue: the XSync that follows
    destroying a window (a menu, a dialog, a message box) takes the Expose of the window below,
    and a repaint's wait for its shared-memory completion takes anything that came with it.
    Those events are handled only once more data arrives, so on a busy machine the picture of
    a closed window stays on the window below, and a click or a key goes unanswered, until the
    user next moves the mouse or clicks.

    While it exists, at every refresh of the window it is attached to, this looks whether
    events wait, and if so runs JUCE's own reader for them. Does nothing without an X display. */
class XEventQueueWatch : private juce::AsyncUpdater
{
public:
    /** Watches at the refreshes of this window; the window must outlive the watch. */
    explicit XEventQueueWatch (juce::Component& window);
    ~XEventQueueWatch() override;

private:
    void handleAsyncUpdate() override;

    juce::VBlankAttachment m_refresh;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWatch)
};
