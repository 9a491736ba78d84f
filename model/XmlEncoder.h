#pragma once

#include <array>
#include <juce_core/juce_core.h>

/** Scrambles the bytes of a user file into the form the program saves: the 6-byte magic
    "KORVA\0", then each byte i stored as ((byte + (i mod 256)) mod 256) XOR 0x6D. The form has
    no length or checksum; readers tell it from plain XML by the magic alone. */
class XmlEncoder
{
public:
    static constexpr size_t MagicSize = 6;
    static constexpr std::array<juce::uint8, MagicSize> Magic { 'K', 'O', 'R', 'V', 'A', 0 };
    static constexpr juce::uint8 ScrambleKey = 0x6D;

    XmlEncoder (const void* data, size_t size);

    juce::MemoryBlock& GetEncoded() noexcept { return m_Encoded; }

private:
    juce::MemoryBlock m_Encoded;
};
