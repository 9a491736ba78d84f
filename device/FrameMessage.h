#pragma once

#include "device/SysexMessage.h"

/** One piece of a multi-frame transfer: its data is the 1-based frame number, the total
    number of frames and 1 to 64 payload bytes. */
class FrameMessage : public SysexMessage
{
public:
    static constexpr juce::uint32 MaxPayloadBytes = 64;

    /** Frame number and total are one byte each, so a stream has at most this many frames,
        and at most MaxStreamBytes bytes. */
    static constexpr juce::uint32 MaxFramesPerStream = 255;
    static constexpr juce::uint32 MaxStreamBytes = MaxFramesPerStream * MaxPayloadBytes;

    /** A frame; outside its limits (frame number above the total, payload not 1..64 bytes)
        it carries the data 0, 0 and is not valid. */
    FrameMessage (juce::uint8 modelId, juce::uint8 commandId, juce::uint8 frameNo, juce::uint8 totalFrames, const juce::uint8* payload, juce::uint32 len);

    /** Reads a received message as a frame. */
    explicit FrameMessage (const SysexMessage& message);

    /** Frame number and total; 0 when the data is too short to hold them. */
    juce::uint8 GetFrameNumber() const noexcept { return m_Data.size() >= 1 ? m_Data[0] : (juce::uint8) 0; }
    juce::uint8 GetTotalFrames() const noexcept { return m_Data.size() >= 2 ? m_Data[1] : (juce::uint8) 0; }

    /** The payload after the two frame bytes. */
    const juce::uint8* GetPayload() const noexcept { return m_Data.size() > 2 ? m_Data.getRawDataPointer() + 2 : nullptr; }
    int GetPayloadSize() const noexcept { return juce::jmax (0, m_Data.size() - 2); }
};
