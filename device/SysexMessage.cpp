/*
 * Builds device messages from ids and payload bytes, or by parsing incoming SysEx, and turns them
 * back into wire bytes; each constructor decides validity, and Reject clears it later.
 */
#include "device/SysexMessage.h"

#include "device/DeviceCommand.h"
#include "device/Drv8x7.h"

SysexMessage::SysexMessage (juce::uint8 modelId, juce::uint8 commandId, const juce::uint8* data, juce::uint32 len)
    : m_ModelId (modelId),
      m_CommandId (commandId),
      m_Valid (len <= MaxDataBytes)
{
    // A null pointer keeps only a zero-length message valid, while non-null data is copied even
    // past MaxDataBytes, giving a message that holds its data but is not valid.
    if (data != nullptr)
        m_Data.addArray (data, (int) len);
    else
        m_Valid = m_Valid && len == 0;
}

SysexMessage::SysexMessage (juce::uint8 modelId, juce::uint8 commandId, juce::uint8 b1, juce::uint8 b2, const juce::uint8* data, juce::int32 len)
    : m_ModelId (modelId),
      m_CommandId (commandId)
{
    // Returning here leaves m_Data empty and m_Valid at its false default; len 2 with null data
    // passes and carries only b1 and b2.
    if (len < 2 || len > (juce::int32) MaxDataBytes || (data == nullptr && len > 2))
        return;

    m_Data.add (b1, b2);
    m_Data.addArray (data, len - 2);
    m_Valid = true;
}

SysexMessage::SysexMessage (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const auto size = message.getRawDataSize();

    // The smallest accepted message is 8 bytes: bytes 0 to 4, model id, command id and the end
    // byte, with no payload.
    if (size < 8 || size > MaxRawBytes || raw[size - 1] != DeviceSysexHeader::end
        || std::memcmp (raw, DeviceSysexHeader::bytes, (size_t) DeviceSysexHeader::size) != 0)
        return;

    m_ModelId = raw[5];
    m_CommandId = raw[6];

    if (size >= 9)
    {
        // The packed payload lies between the command id and the end byte, so 12 raw bytes give 4
        // packed bytes starting at index 7.
        const auto packedLength = (juce::uint32) size - 8;
        juce::HeapBlock<juce::uint8> unpacked (packedLength);
        const auto n = Drv8x7Unpack (unpacked, raw + 7, packedLength);
        m_Data.addArray (unpacked.get(), (int) n);
    }

    m_Valid = true;
}

std::optional<juce::MidiMessage> SysexMessage::toMidiMessage() const
{
    const auto dataSize = (juce::uint32) m_Data.size();

    if (dataSize > MaxDataBytes)
        return std::nullopt;

    // Seven leading bytes, the packed payload and the end byte make packedLength + 8.
    const auto packedLength = Drv8x7PackedLength (dataSize);
    juce::HeapBlock<juce::uint8> wire (packedLength + 8);
    std::memcpy (wire, DeviceSysexHeader::bytes, (size_t) DeviceSysexHeader::size);
    wire[5] = m_ModelId;
    wire[6] = m_CommandId;
    Drv8x7Pack (wire + 7, m_Data.getRawDataPointer(), dataSize);
    wire[7 + packedLength] = DeviceSysexHeader::end;

    return juce::MidiMessage (wire.get(), (int) packedLength + 8, 0.0);
}

void SysexMessage::Reject() noexcept
{
    m_CommandId = 0;
    m_Valid = false;
}
