#pragma once

#include "device/FirmwareBaseClass.h"

namespace amplora::test
{
/** A firmware image made up for a test, in the stored form the boot loader takes: one
        9-byte ImageStart message, dataMessages ImageData messages of messageSize bytes, and
        a closing 9-byte ImageData message. It owns its bytes, so it must outlive every
        copy (e.g. the one in a product given to a link). */
class SimulatedFirmware : public FirmwareBaseClass
{
public:
    SimulatedFirmware (juce::uint8 modelId, int dataMessages, int messageSize = 599, int revision = 925);

    /** An image of exactly these bytes. */
    explicit SimulatedFirmware (const juce::MemoryBlock& image, int revision = 925);

    const juce::MemoryBlock& GetImage() const noexcept { return m_Image; }

    static juce::MemoryBlock MakeImage (juce::uint8 modelId, int dataMessages, int messageSize);

private:
    juce::MemoryBlock m_Image;
};
} // namespace amplora::test
