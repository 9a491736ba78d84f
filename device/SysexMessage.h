#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** One device message: model id, command id and the unpacked payload. On the wire it is
    the device header, the model id, the command id, the payload packed into 7-bit bytes
    and the SysEx end byte. */
class SysexMessage
{
public:
    /** The most payload a message may carry: 448 bytes pack into 512. */
    static constexpr juce::uint32 MaxDataBytes = 448;
    /** Incoming messages are accepted from 8 (no payload) to this many raw bytes. */
    static constexpr int MaxRawBytes = 512;

    /** A message carrying the len bytes of data; valid when they fit into one message. */
    SysexMessage (juce::uint8 modelId, juce::uint8 commandId, const juce::uint8* data, juce::uint32 len);

    /** A message carrying b1, b2 and the first len - 2 bytes of data (len counts b1 and b2).
        Outside 2..MaxDataBytes its data is empty and it is not valid. */
    SysexMessage (juce::uint8 modelId, juce::uint8 commandId, juce::uint8 b1, juce::uint8 b2, const juce::uint8* data, juce::int32 len);

    /** Parses an incoming message; anything that is not a device message of acceptable
        length leaves model and command id 0, no data, and is not valid. */
    explicit SysexMessage (const juce::MidiMessage& message);

    virtual ~SysexMessage() = default;
    SysexMessage (const SysexMessage&) = default;
    SysexMessage& operator= (const SysexMessage&) = default;

    /** The wire form, or nothing when the data is too long for one message. */
    std::optional<juce::MidiMessage> toMidiMessage() const;

    juce::uint8 GetModelId() const noexcept { return m_ModelId; }
    juce::uint8 GetCommandId() const noexcept { return m_CommandId; }
    const juce::Array<juce::uint8>& GetData() const noexcept { return m_Data; }
    bool IsValid() const noexcept { return m_Valid; }

    /** Turns the message into a rejected one: command id 0, not valid. */
    void Reject() noexcept;

protected:
    SysexMessage() = default;

    juce::uint8 m_ModelId = 0;
    juce::uint8 m_CommandId = 0;
    juce::Array<juce::uint8> m_Data;
    bool m_Valid = false;

private:
    JUCE_LEAK_DETECTOR (SysexMessage)
};
