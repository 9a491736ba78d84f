/*
 * Pins down the scrambled file format. The format is a fixed six-byte magic followed by each plain
 * byte, offset by its position modulo 256 and XORed with 0x6D. XmlEncoder produces it, and
 * XmlDecoder recognises and reverses it. The tests use known answers, the wrap of the position, a
 * random round trip, and which headers count as scrambled.
 */
#include <gtest/gtest.h>

#include "model/XmlDecoder.h"
#include "model/XmlEncoder.h"

namespace
{
// Builds a block from a list of small ints, taking one byte from each value.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto value : values)
        block.append (&value, 1); // little-endian: the low byte

    return block;
}

juce::MemoryBlock encode (const juce::MemoryBlock& plain)
{
    return XmlEncoder (plain.getData(), plain.getSize()).GetEncoded();
}

// Prints the bytes as lower-case hex pairs separated by spaces, so the expected strings can list
// bytes one by one.
std::string hexOf (const juce::MemoryBlock& block) { return juce::String::toHexString (block.getData(), (int) block.getSize()).toStdString(); }

juce::uint8 byteAt (const juce::MemoryBlock& block, size_t index)
{
    return static_cast<const juce::uint8*> (block.getData())[index];
}
} // namespace

TEST (XmlEncoder, EmptyInputIsTheMagicAlone)
{
    // With no input, the output is just the six magic bytes.
    EXPECT_EQ (hexOf (encode ({})), "4b 4f 52 56 41 00");
}

TEST (XmlEncoder, KnownAnswers)
{
    // stored = ((plain + position) mod 256) XOR 0x6D, position counted after the magic.
    EXPECT_EQ (hexOf (encode (bytesOf ({ '<', '?' }))), "4b 4f 52 56 41 00 51 2d");
    // 'A' is 0x41. At positions 0, 1 and 2 it becomes 0x41, 0x42 and 0x43, which XOR 0x6D turn
    // into 2c, 2f and 2e. In the same way, '<' at position 0 gives 0x3C ^ 0x6D = 0x51, and '?' at
    // position 1 gives 0x40 ^ 0x6D = 0x2D.
    EXPECT_EQ (hexOf (encode (bytesOf ({ 'A', 'A', 'A' }))), "4b 4f 52 56 41 00 2c 2f 2e");
    EXPECT_EQ (hexOf (encode (bytesOf ({ 0, 0xFF }))), "4b 4f 52 56 41 00 6d 6d"); // 0xFF + 1 wraps to 0
}

TEST (XmlEncoder, PositionCountsModulo256)
{
    // All 600 bytes are zero, so each stored byte reduces to (position mod 256) XOR 0x6D.
    // Positions 256 and 512 must give the same byte as position 0.
    juce::MemoryBlock zeros (600, true);
    const auto encoded = encode (zeros);
    ASSERT_EQ (encoded.getSize(), 606u);

    for (size_t i : { 0u, 1u, 2u, 255u, 256u, 257u, 511u, 512u, 599u })
        EXPECT_EQ (byteAt (encoded, 6 + i), (juce::uint8) ((i % 256) ^ 0x6D)) << "position " << i;

    // Equal plain bytes give differing stored bytes, repeating every 256 positions.
    EXPECT_NE (byteAt (encoded, 6), byteAt (encoded, 7));
    // The 256 bytes after the magic must equal the next 256, which shows the pattern has a period
    // of exactly 256.
    EXPECT_EQ (juce::MemoryBlock (encoded.begin() + 6, 256), juce::MemoryBlock (encoded.begin() + 6 + 256, 256));
}

TEST (XmlEncoder, RoundTripsThroughTheDecoder)
{
    // A fixed seed gives the same bytes on every run. The lengths are chosen to cover an empty
    // input and both sides of the 256 wrap.
    juce::Random random (7);

    for (size_t length : { 0u, 1u, 255u, 256u, 257u })
    {
        juce::MemoryBlock plain (length);

        for (auto& byte : plain)
            byte = (char) random.nextInt (256);

        const auto encoded = encode (plain);
        EXPECT_EQ (encoded.getSize(), length + 6);
        // Every encoded block, even one that carries no data, starts with the magic that
        // IsScrambled looks for.
        EXPECT_TRUE (XmlDecoder::IsScrambled (encoded));
        EXPECT_EQ (hexOf (XmlDecoder (encoded).GetDecoded()), hexOf (plain)) << "length " << length;
    }
}

TEST (XmlDecoder, InputShorterThanTheMagicDecodesToNothing)
{
    for (size_t length = 0; length < 6; ++length)
        EXPECT_EQ (XmlDecoder (juce::MemoryBlock ("KORVA\0", length)).GetDecoded().getSize(), 0u) << length;
}

TEST (XmlDecoder, OnlyTheSixMagicBytesMarkAScrambledFile)
{
    const struct
    {
        const char* bytes;
        size_t size;
        bool scrambled;
    } cases[] = {
        { "KORVA\0", 6, true },
        { "KORVA\0<x/>", 10, true },
        { "KORVA", 5, false }, // too short
        { "KORVA<x/>", 9, false }, // letters without the zero byte
        { "KORVA \0", 7, false }, // something else in place of the zero byte
        { "korva\0abc", 9, false }, // letter case matters
        { "<?xml version", 13, false },
        { "", 0, false },
    };

    // The case is true only when all six bytes match exactly, including the zero byte and the
    // upper-case letters.
    for (const auto& c : cases)
        EXPECT_EQ (XmlDecoder::IsScrambled (juce::MemoryBlock (c.bytes, c.size)), c.scrambled) << juce::String (c.bytes, c.size);
}
