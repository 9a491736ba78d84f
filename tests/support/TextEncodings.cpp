/*
 * Produces byte images of text for tests. Encode writes UTF-8 directly, or UTF-16 through one unit
 * writer. WithBytes and WithoutLast damage a result by appending two bytes or by trimming its
 * tail.
 */
#include "support/TextEncodings.h"

juce::MemoryBlock TextEncodings::Encode (const juce::String& text, Encoding encoding, bool withMark)
{
    juce::MemoryOutputStream bytes;

    if (encoding == Encoding::utf8)
    {
        if (withMark)
            bytes.write ("\xEF\xBB\xBF", 3);

        bytes.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return bytes.getMemoryBlock();
    }

    // Writes one 16-bit unit in the chosen byte order: 0xFEFF comes out as FE FF in big-endian and
    // as FF FE in little-endian.
    const auto unit = [&bytes, encoding] (juce::uint32 value)
    {
        const auto high = (char) (value >> 8), low = (char) (value & 0xFF);
        bytes.writeByte (encoding == Encoding::utf16BigEndian ? high : low);
        bytes.writeByte (encoding == Encoding::utf16BigEndian ? low : high);
    };

    if (withMark)
        unit (0xFEFF);

    for (auto character = text.getCharPointer(); ! character.isEmpty(); ++character)
    {
        const auto codePoint = (juce::uint32) *character;

        if (codePoint < 0x10000)
        {
            unit (codePoint);
        }
        else
        {
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D
            // and 0xDC00 + 0x200 = 0xDE00.
            unit (0xD800 + ((codePoint - 0x10000) >> 10));
            unit (0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
    }

    return bytes.getMemoryBlock();
}

juce::MemoryBlock TextEncodings::WithBytes (juce::MemoryBlock bytes, juce::uint8 first, juce::uint8 second)
{
    bytes.append (&first, 1);
    bytes.append (&second, 1);
    return bytes;
}

juce::MemoryBlock TextEncodings::WithoutLast (juce::MemoryBlock bytes, int count)
{
    // Clamped to the size: removing 5 from 3 bytes leaves none.
    bytes.setSize (bytes.getSize() - (size_t) juce::jmin ((int) bytes.getSize(), count));
    return bytes;
}
