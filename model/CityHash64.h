#pragma once

#include <juce_core/juce_core.h>

/** The 64-bit CityHash of a block of bytes, in the form of the CityHash 1.0.0 to 1.0.2
    releases: words are read little-endian, and inputs over 64 bytes take the path those
    releases had (1.0.3 changed it). Locked amplifiers in the field store values made with
    exactly this form, so it must never follow a later release. */
juce::uint64 CityHash64 (const void* data, size_t length) noexcept;
