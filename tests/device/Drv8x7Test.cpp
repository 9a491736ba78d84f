/*
 * Checks the Drv8x7 codec, which turns any bytes into bytes below 0x80 and back. Fixed tables pin
 * exact output, a length table pins the growth of one header per seven bytes, seeded random input
 * tests round trips, and cut-short input tests where unpacking stops.
 */
#include <gtest/gtest.h>

#include "device/Drv8x7.h"

#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes pack (const Bytes& input)
{
    // One guard byte of 0xEE past the predicted length catches any write beyond it; the buffer is
    // then cut to the count the packer returns.
    Bytes packed (Drv8x7PackedLength ((juce::uint32) input.size()) + 1, 0xEE);
    const auto n = Drv8x7Pack (packed.data(), input.data(), (juce::uint32) input.size());
    EXPECT_EQ (packed.back(), 0xEE) << "wrote past the packed length";
    packed.resize ((size_t) n);
    return packed;
}

Bytes unpack (const Bytes& packed)
{
    // A packed form is never shorter than what it unpacks to, so packed.size() + 1 bytes is enough
    // room; only the n bytes returned are kept.
    Bytes output (packed.size() + 1, 0xEE);
    const auto n = Drv8x7Unpack (output.data(), packed.data(), (juce::uint32) packed.size());
    output.resize (n);
    return output;
}
} // namespace

TEST (Drv8x7, PacksKnownBytes)
{
    // The header's bit 6 carries the first byte's top bit, so 0x81 packs to header 0x40 followed
    // by 0x01, and 0x02 passes through unchanged.
    const struct
    {
        Bytes input, packed;
    } cases[] = {
        { {}, {} },
        { { 0x81, 0x02 }, { 0x40, 0x01, 0x02 } },
        { { 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF }, { 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x40, 0x7F } },
        { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, { 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F } },
        { { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80 }, { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (pack (c.input), c.packed);
        EXPECT_EQ (unpack (c.packed), c.input);
    }
}

TEST (Drv8x7, PackedLengthGrowsByOneByteInSeven)
{
    // Each group of seven that is started adds one header byte, so 8 bytes pack to 8 + 2 = 10 and
    // 448 bytes pack to 448 + 64 = 512.
    for (auto [n, packed] : { std::pair { 0, 0 }, { 1, 2 }, { 7, 8 }, { 8, 10 }, { 64, 74 }, { 448, 512 } })
    {
        EXPECT_EQ ((int) pack (Bytes ((size_t) n, 0x9A)).size(), packed) << n;
        EXPECT_EQ ((int) Drv8x7PackedLength ((juce::uint32) n), packed) << n;
    }
}

TEST (Drv8x7, EveryByteStringRoundTripsAndPacksBelow0x80)
{
    juce::Random random (42);

    for (int length = 0; length < 80; ++length)
    {
        Bytes input ((size_t) length);

        for (auto& byte : input)
            byte = (juce::uint8) random.nextInt (256);

        const auto packed = pack (input);

        for (auto byte : packed)
            ASSERT_LT (byte, 0x80);

        EXPECT_EQ (unpack (packed), input) << length;
    }
}

TEST (Drv8x7, UnpackStopsWhereTheInputEnds)
{
    EXPECT_EQ (unpack ({}), Bytes {});
    EXPECT_EQ (unpack ({ 0x40 }), Bytes {}); // a header alone
    EXPECT_EQ (unpack ({ 0x60, 0x01 }), Bytes ({ 0x81 })); // cut inside a group
    // The trailing 0x7F is a header with nothing after it, so it adds nothing to the seven bytes.
    EXPECT_EQ (unpack ({ 0x00, 1, 2, 3, 4, 5, 6, 7, 0x7F }), Bytes ({ 1, 2, 3, 4, 5, 6, 7 }));
}
