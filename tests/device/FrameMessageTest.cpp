/*
 * Checks FrameMessage's limits on frame number and payload length, a full frame's round trip
 * through a system-exclusive message, and how data too short for a frame reads back.
 */
#include <gtest/gtest.h>

#include "device/FrameMessage.h"

TEST (FrameMessage, LimitsOfFrameNumberAndPayload)
{
    const std::vector<juce::uint8> payload (70, 0x33);

    const struct
    {
        int frameNo, total, length;
        bool valid;
    } cases[] = {
        { 1, 1, 1, true },
        { 3, 3, 64, true },
        { 0, 0, 5, true },
        { 1, 3, 0, false },
        { 1, 3, 65, false },
        { 4, 3, 10, false },
    };

    // Valid cases run from frame 0 of 0 up to 3 of 3 with 64 bytes. An empty payload, 65 bytes, or
    // a frame number above the total make the frame invalid, and its data is then just two zero
    // bytes.
    for (const auto& c : cases)
    {
        const FrameMessage frame (4, 40, (juce::uint8) c.frameNo, (juce::uint8) c.total, payload.data(), (juce::uint32) c.length);
        SCOPED_TRACE (juce::String (c.frameNo) + "/" + juce::String (c.total) + " with " + juce::String (c.length));
        EXPECT_EQ (frame.IsValid(), c.valid);

        if (c.valid)
        {
            // Valid data is two bytes longer than the payload.
            EXPECT_EQ (frame.GetData().size(), c.length + 2);
            EXPECT_EQ (frame.GetFrameNumber(), c.frameNo);
            EXPECT_EQ (frame.GetTotalFrames(), c.total);
            EXPECT_EQ (frame.GetPayloadSize(), c.length);
        }
        else
        {
            EXPECT_EQ (frame.GetData(), juce::Array<juce::uint8> ({ 0, 0 }));
        }
    }
}

TEST (FrameMessage, FullFrameIs84BytesOnTheWireAndReadsBack)
{
    std::vector<juce::uint8> payload (64);

    // Payload bytes run from 255 down to 192, so every one has its top bit set.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = (juce::uint8) (255 - i);

    const FrameMessage frame (119, 37, 3, 3, payload.data(), 64);
    const auto wire = frame.toMidiMessage();
    ASSERT_TRUE (wire.has_value());
    EXPECT_EQ (wire->getRawDataSize(), 84);

    const FrameMessage received { SysexMessage (*wire) };
    EXPECT_TRUE (received.IsValid());
    EXPECT_EQ (received.GetCommandId(), 37);
    EXPECT_EQ (received.GetFrameNumber(), 3);
    EXPECT_EQ (received.GetTotalFrames(), 3);
    ASSERT_EQ (received.GetPayloadSize(), 64);
    EXPECT_TRUE (std::equal (payload.begin(), payload.end(), received.GetPayload()));
}

TEST (FrameMessage, ShortDataReadsAsNoFrame)
{
    const juce::uint8 one = 2;
    const FrameMessage frame { SysexMessage (4, 40, &one, 1) };
    // The single data byte reads as the frame number. With no second byte, the total is 0 and
    // there is no payload.
    EXPECT_EQ (frame.GetFrameNumber(), 2);
    EXPECT_EQ (frame.GetTotalFrames(), 0);
    EXPECT_EQ (frame.GetPayloadSize(), 0);
    EXPECT_EQ (frame.GetPayload(), nullptr);
}
