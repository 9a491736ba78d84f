#pragma once

#include <juce_core/juce_core.h>

/** The 8-to-7-bit packing of device message payloads. Every group of up to seven bytes is
    preceded by one byte that collects their top bits: the first byte's in 0x40, the
    seventh's in 0x01. */

/** Packs n bytes of src into dst, which must hold n + ceil(n / 7) bytes; returns that
    packed length (0 for n = 0). */
juce::int32 Drv8x7Pack (juce::uint8* dst, const juce::uint8* src, juce::uint32 n);

/** Unpacks n packed bytes of src into dst, which must hold n bytes; returns the number of
    bytes written. Stops where the input ends, also inside a group. */
juce::uint32 Drv8x7Unpack (juce::uint8* dst, const juce::uint8* src, juce::uint32 n);

/** The packed length of n bytes. */
constexpr juce::uint32 Drv8x7PackedLength (juce::uint32 n) noexcept { return n + (n + 6) / 7; }
