#pragma once

#include <juce_core/juce_core.h>

namespace amplora::test
{
/** Types keys into one window of the X display (press and release each, in order), sent to
    that window itself so that no other window can take them, whatever has the focus. The
    names are X key names such as "Return", "space", "Escape". False when there is no
    display or a name is unknown. */
bool typeIntoWindow (void* nativeWindowHandle, const juce::StringArray& keyNames);
} // namespace amplora::test
