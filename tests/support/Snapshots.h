#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace amplora::test
{
/** Renders a component at its current size into an image (no display needed) and, when the
    environment variable AMPLORA_SNAPSHOT_DIR names a folder, writes it there as
    "<name>.png" for review. Name snapshots "<Component>-<state>". */
juce::Image snapshot (juce::Component& component, const juce::String& name);

/** The folder snapshots are written to, or an invalid File when none is asked for. */
juce::File snapshotFolder();

/** Writes an image already taken (of a real window, say) under the same rule. */
void saveSnapshot (const juce::Image& image, const juce::String& name);
} // namespace amplora::test
