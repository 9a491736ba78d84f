#pragma once

#include <juce_core/juce_core.h>

/** Unscrambles a user file written by XmlEncoder. It does not check the magic (see
    IsScrambled); input too short to hold the magic decodes to nothing. */
class XmlDecoder
{
public:
    explicit XmlDecoder (const juce::MemoryBlock& encoded);

    juce::MemoryBlock& GetDecoded() noexcept { return m_Decoded; }

    /** True when the bytes begin with the magic, i.e. they are scrambled; anything else,
        including input shorter than the magic, is plain text. */
    static bool IsScrambled (const juce::MemoryBlock& bytes) noexcept;

private:
    juce::MemoryBlock m_Decoded;
};
