// Unpacking any bytes must write no more than the unpacked length into a buffer of exactly
// that size, and packing then unpacking any bytes must give them back unchanged.
#include "FuzzCheck.h"
#include "device/Drv8x7.h"

#include <vector>

namespace
{
/** The bytes that n packed bytes unpack to: seven per group of eight, one fewer than the
    bytes of a last short group. */
juce::uint32 unpackedLength (juce::uint32 n) { return n / 8 * 7 + (n % 8 > 1 ? n % 8 - 1 : 0); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto n = (juce::uint32) size;

    // Exactly sized heap buffers, so that ASan reports a single byte written past them.
    std::vector<juce::uint8> unpacked (unpackedLength (n));
    FUZZ_CHECK (Drv8x7Unpack (unpacked.data(), data, n) == unpacked.size());

    std::vector<juce::uint8> packed (Drv8x7PackedLength (n));
    FUZZ_CHECK (Drv8x7Pack (packed.data(), data, n) == (juce::int32) packed.size());

    for (auto byte : packed)
        FUZZ_CHECK (byte < 0x80);

    std::vector<juce::uint8> back (n);
    FUZZ_CHECK (Drv8x7Unpack (back.data(), packed.data(), (juce::uint32) packed.size()) == n);
    FUZZ_CHECK (std::equal (back.begin(), back.end(), data));

    return 0;
}
