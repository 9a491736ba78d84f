#pragma once

#include <juce_core/juce_core.h>

namespace amplora::test
{
/** Types keys into one window of the X display (press and release each, in order), sent to
    that window itself so that no other window can take them, whatever has the focus. The
    names are X key names such as "Return", "space", "Escape". False when there is no
    display or a name is unknown. */
bool typeIntoWindow (void* nativeWindowHandle, const juce::StringArray& keyNames);

/** Sends the window an event that JUCE ignores, to make it read X events again. JUCE 7.0.5
    reads X events only when its connection has data: events that one of its own round trips
    (a repaint, a focus query) took off the connection wait in Xlib's queue until something
    else arrives, so a key typed at that moment is never handled. A test waiting for a key's
    effect wakes the window until the effect shows. */
bool wakeWindow (void* nativeWindowHandle);
} // namespace amplora::test
