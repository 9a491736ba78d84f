/*
 * Undoes XmlEncoder's scrambling: the magic is skipped without being checked, and each later byte
 * is XORed with the key and then has its index subtracted, wrapping to 8 bits.
 */
#include "model/XmlDecoder.h"

#include "model/XmlEncoder.h"

XmlDecoder::XmlDecoder (const juce::MemoryBlock& encoded)
{
    if (encoded.getSize() < XmlEncoder::MagicSize)
        return;

    const auto size = encoded.getSize() - XmlEncoder::MagicSize;
    m_Decoded.setSize (size);

    const auto* in = static_cast<const juce::uint8*> (encoded.getData()) + XmlEncoder::MagicSize;
    auto* out = static_cast<juce::uint8*> (m_Decoded.getData());

    // The 8-bit casts wrap the index, so byte 300 subtracts 300 mod 256 = 44, as the encoder added
    // it.
    for (size_t i = 0; i < size; ++i)
        out[i] = (juce::uint8) ((in[i] ^ XmlEncoder::ScrambleKey) - (juce::uint8) i);
}

bool XmlDecoder::IsScrambled (const juce::MemoryBlock& bytes) noexcept
{
    return bytes.getSize() >= XmlEncoder::MagicSize
           && std::equal (XmlEncoder::Magic.begin(), XmlEncoder::Magic.end(), static_cast<const juce::uint8*> (bytes.getData()));
}
