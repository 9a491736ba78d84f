/*
 * Builds test firmware images as a chain of sysex messages and wraps them in a FirmwareBaseClass.
 * The modelId, count and size constructor delegates to MakeImage, which calls appendMessage once
 * per message into one growing block. The other constructor copies the bytes into m_Image and
 * hands the address of that copy to setImage.
 */
#include "support/SimulatedFirmware.h"

#include "device/DeviceCommand.h"

namespace amplora::test
{
namespace
{
    void appendMessage (juce::MemoryBlock& image, juce::uint8 modelId, juce::uint8 commandId, int size, int seed)
    {
        juce::MemoryOutputStream out (image, true);
        out.write (DeviceSysexHeader::bytes, (size_t) DeviceSysexHeader::size);
        out.writeByte ((char) modelId);
        out.writeByte ((char) commandId);

        // Writes size - 8 filler bytes: a size of 9 gives one and the default 599 gives 591.
        // Masking with 0x7F keeps each one a MIDI data byte; seed 1 starts 31, 38, 45.
        for (int i = 0; i < size - 8; ++i)
            out.writeByte ((char) ((seed * 31 + i * 7) & 0x7F));

        out.writeByte ((char) DeviceSysexHeader::end);
    }
} // namespace

juce::MemoryBlock SimulatedFirmware::MakeImage (juce::uint8 modelId, int dataMessages, int messageSize)
{
    juce::MemoryBlock image;
    appendMessage (image, modelId, DeviceCommand::ImageStart, 9, 0);

    for (int i = 0; i < dataMessages; ++i)
        appendMessage (image, modelId, DeviceCommand::ImageData, messageSize, i + 1);

    appendMessage (image, modelId, DeviceCommand::ImageData, 9, dataMessages + 1);
    return image;
}

SimulatedFirmware::SimulatedFirmware (juce::uint8 modelId, int dataMessages, int messageSize, int revision)
    : SimulatedFirmware (MakeImage (modelId, dataMessages, messageSize), revision)
{
}

SimulatedFirmware::SimulatedFirmware (const juce::MemoryBlock& image, int revision)
    : FirmwareBaseClass ("Test", "1.0.0", revision),
      m_Image (image)
{
    setImage (m_Image.getData(), m_Image.getSize());
}
} // namespace amplora::test
