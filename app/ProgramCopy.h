#pragma once

#include <juce_core/juce_core.h>

/** What Program and synchronisation send for a Device element: a deep copy whose TESSORA
    keeps only the first EFFECT block of each Id, without any Password child the document
    carried, and, for a locked device, a new Password child (first) holding the hash text.
    The document itself is never changed. Null for a null device. */
std::unique_ptr<juce::XmlElement> MakeProgramCopy (const juce::XmlElement* device, const juce::String& passwordHash);
