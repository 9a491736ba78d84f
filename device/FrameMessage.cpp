/*
 * Builds a frame whose base message gets length len + 2, or 0 when len exceeds 64.
 */
#include "device/FrameMessage.h"

FrameMessage::FrameMessage (juce::uint8 modelId, juce::uint8 commandId, juce::uint8 frameNo, juce::uint8 totalFrames, const juce::uint8* payload, juce::uint32 len)
    : SysexMessage (modelId, commandId, frameNo, totalFrames, payload, len <= MaxPayloadBytes ? (juce::int32) len + 2 : 0)
{
    // Catches a zero length, a null payload and frameNo above the total, and reduces the data to
    // 0, 0.
    if (frameNo > totalFrames || len < 1 || len > MaxPayloadBytes || payload == nullptr)
    {
        m_Data.clearQuick();
        m_Data.add (0, 0);
        m_Valid = false;
    }
}

FrameMessage::FrameMessage (const SysexMessage& message)
    : SysexMessage (message)
{
}
