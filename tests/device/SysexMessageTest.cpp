/*
 * Tests SysexMessage's wire form: F0 00 6B 2D 00, the model id, the command id, the data packed
 * into 7-bit bytes, then F7. A built message must parse back to the same fields. Anything else
 * parses invalid with model, command and data cleared, and data that would not fit is refused
 * instead of overrun.
 */
#include <gtest/gtest.h>

#include "device/SysexMessage.h"

#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes wireOf (const SysexMessage& message)
{
    const auto midi = message.toMidiMessage();

    // A message too long to send gives no MidiMessage, and then no bytes.
    if (! midi.has_value())
        return {};

    return Bytes (midi->getRawData(), midi->getRawData() + midi->getRawDataSize());
}

juce::MidiMessage midiOf (const Bytes& raw)
{
    return juce::MidiMessage (raw.data(), (int) raw.size(), 0.0);
}

Bytes dataOf (const SysexMessage& message)
{
    return Bytes (message.GetData().begin(), message.GetData().end());
}
} // namespace

TEST (SysexMessage, WithoutDataIsEightBytesAndParsesBack)
{
    const SysexMessage message (119, 3, nullptr, 0);
    EXPECT_TRUE (message.IsValid());
    // With no data the wire form is the five-byte header, the model, the command and F7, which
    // makes 8 bytes.
    EXPECT_EQ (wireOf (message), Bytes ({ 0xF0, 0x00, 0x6B, 0x2D, 0x00, 119, 3, 0xF7 }));

    const SysexMessage parsed (midiOf (wireOf (message)));
    EXPECT_TRUE (parsed.IsValid());
    EXPECT_EQ (parsed.GetModelId(), 119);
    EXPECT_EQ (parsed.GetCommandId(), 3);
    EXPECT_TRUE (parsed.GetData().isEmpty());
}

TEST (SysexMessage, DataIsPackedOnTheWireAndUnpackedWhenParsed)
{
    const Bytes data { 0x81, 0x02 };
    const SysexMessage message (4, 40, data.data(), 2);
    // Data goes in groups of up to seven bytes, each group preceded by a byte holding their top
    // bits. In 0x81, 0x02, the 0x81 loses bit 7 to the 0x40 flag that marks the group's first
    // byte, giving 0x40, 0x01, 0x02.
    EXPECT_EQ (wireOf (message), Bytes ({ 0xF0, 0x00, 0x6B, 0x2D, 0x00, 4, 40, 0x40, 0x01, 0x02, 0xF7 }));

    // The lengths cover one byte, a whole group, one past a group, a middle size, and 441, which
    // is 63 whole groups.
    for (int length : { 1, 7, 8, 64, 441 })
    {
        Bytes payload ((size_t) length);

        for (int i = 0; i < length; ++i)
            payload[(size_t) i] = (juce::uint8) (i * 37);

        const SysexMessage parsed (midiOf (wireOf (SysexMessage (5, 37, payload.data(), (juce::uint32) length))));
        EXPECT_TRUE (parsed.IsValid()) << length;
        EXPECT_EQ (dataOf (parsed), payload) << length;
    }
}

TEST (SysexMessage, AnythingButADeviceMessageParsesInvalid)
{
    // Builds a well-formed message of the given total size, with 0x01 filler between the header
    // and the final F7.
    const auto ofSize = [] (size_t size)
    {
        Bytes raw (size, 0x01);
        const Bytes start { 0xF0, 0x00, 0x6B, 0x2D, 0x00, 4, 6 };
        std::copy (start.begin(), start.end(), raw.begin());
        raw.back() = 0xF7;
        return raw;
    };

    EXPECT_TRUE (SysexMessage (midiOf (ofSize (8))).IsValid());
    // 512 raw bytes is the largest message accepted; 513 is refused below.
    EXPECT_TRUE (SysexMessage (midiOf (ofSize (512))).IsValid());

    const Bytes tooShort { 0xF0, 0x00, 0x6B, 0x2D, 0x00, 4, 0xF7 };
    const Bytes noEnd { 0xF0, 0x00, 0x6B, 0x2D, 0x00, 4, 6, 0x01 };
    const Bytes otherMaker { 0xF0, 0x00, 0x6B, 0x2E, 0x00, 4, 6, 0xF7 };
    const Bytes nonZeroFifth { 0xF0, 0x00, 0x6B, 0x2D, 0x01, 4, 6, 0xF7 };

    for (const auto& raw : { tooShort, ofSize (513), noEnd, otherMaker, nonZeroFifth })
    {
        const SysexMessage parsed (midiOf (raw));
        EXPECT_FALSE (parsed.IsValid()) << raw.size();
        EXPECT_EQ (parsed.GetModelId(), 0);
        EXPECT_EQ (parsed.GetCommandId(), 0);
        EXPECT_TRUE (parsed.GetData().isEmpty());
    }

    EXPECT_FALSE (SysexMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)).IsValid());
}

TEST (SysexMessage, MoreThan448DataBytesAreRefusedNotOverrun)
{
    const Bytes data (449, 0xAB);

    // 448 data bytes make 64 groups of 7, packed into 64 × 8 = 512 bytes. Adding the 8 header and
    // end bytes gives 520.
    const SysexMessage fits (4, 37, data.data(), 448);
    EXPECT_TRUE (fits.IsValid());
    EXPECT_EQ (wireOf (fits).size(), 520u);

    const SysexMessage tooLong (4, 37, data.data(), 449);
    EXPECT_FALSE (tooLong.IsValid());
    EXPECT_FALSE (tooLong.toMidiMessage().has_value());

    // The temporary Bytes lives until the end of the full expression, so its data pointer stays
    // valid while the message is built.
    const SysexMessage huge (4, 37, Bytes (5000, 0xFF).data(), 5000);
    EXPECT_FALSE (huge.toMidiMessage().has_value());
}

TEST (SysexMessage, TwoLeadingBytesForm)
{
    const Bytes rest { 7, 8, 9 };

    // The length counts the two leading bytes, so 5 takes 1 and 2 plus three bytes from rest.
    const SysexMessage message (4, 40, 1, 2, rest.data(), 5);
    EXPECT_TRUE (message.IsValid());
    EXPECT_EQ (dataOf (message), Bytes ({ 1, 2, 7, 8, 9 }));

    EXPECT_EQ (dataOf (SysexMessage (4, 40, 1, 2, nullptr, 2)), Bytes ({ 1, 2 }));

    // Lengths below 2 cannot hold the two leading bytes, and 449 is past the 448-byte limit. Each
    // is refused and leaves the data empty.
    for (int len : { -1, 0, 1, 449 })
    {
        const SysexMessage refused (4, 40, 1, 2, Bytes (500).data(), len);
        EXPECT_FALSE (refused.IsValid()) << len;
        EXPECT_TRUE (refused.GetData().isEmpty()) << len;
    }
}
