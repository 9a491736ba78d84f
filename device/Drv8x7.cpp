/*
 * Converts payloads between 8-bit bytes and the 7-bit form that SysEx data needs, one group at a
 * time. Unpack applied to Pack's output gives back the original bytes.
 */
#include "device/Drv8x7.h"

juce::int32 Drv8x7Pack (juce::uint8* dst, const juce::uint8* src, juce::uint32 n)
{
    juce::uint32 written = 0;

    for (juce::uint32 groupStart = 0; groupStart < n; groupStart += 7)
    {
        // The last group may be short. For n = 9 the groups are 7 and 2 bytes, which packs to 1 +
        // 7 + 1 + 2 = 11 bytes.
        const auto groupSize = juce::jmin ((juce::uint32) 7, n - groupStart);
        auto& header = dst[written++];
        header = 0;

        for (juce::uint32 k = 0; k < groupSize; ++k)
        {
            const auto byte = src[groupStart + k];

            if ((byte & 0x80) != 0)
                header = (juce::uint8) (header | (0x40 >> k));

            dst[written++] = (juce::uint8) (byte & 0x7F);
        }
    }

    return (juce::int32) written;
}

juce::uint32 Drv8x7Unpack (juce::uint8* dst, const juce::uint8* src, juce::uint32 n)
{
    juce::uint32 read = 0, written = 0;

    while (read < n)
    {
        const auto header = src[read++];

        // The read < n test ends a short last group early, and a header that is the input's last
        // byte writes nothing.
        for (juce::uint32 k = 0; k < 7 && read < n; ++k)
        {
            const auto byte = src[read++];
            dst[written++] = (juce::uint8) ((header & (0x40 >> k)) != 0 ? (byte | 0x80) : byte);
        }
    }

    return written;
}
