/*
 * Builds the saved form in one buffer sized magic plus input: the magic first, then each input
 * byte plus its index, wrapped to 8 bits, XORed with the key.
 */
#include "model/XmlEncoder.h"

XmlEncoder::XmlEncoder (const void* data, size_t size)
    : m_Encoded (MagicSize + size)
{
    auto* out = static_cast<juce::uint8*> (m_Encoded.getData());
    std::copy (Magic.begin(), Magic.end(), out);

    const auto* in = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < size; ++i)
        out[MagicSize + i] = (juce::uint8) ((juce::uint8) (in[i] + (juce::uint8) i) ^ ScrambleKey);
}
