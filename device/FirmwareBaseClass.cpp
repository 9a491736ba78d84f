/*
 * Walks a firmware image held as raw bytes, cutting it into SysEx messages at each end byte. It
 * keeps one atomic cursor, which getNextBlock advances and getProgress and wasLastBlock read from
 * other threads. Copies share the image pointer, and each copy gets its own atomic holding the
 * cursor value at the time of copying.
 */
#include "device/FirmwareBaseClass.h"

#include "device/DeviceCommand.h"

FirmwareBaseClass::FirmwareBaseClass (const juce::String& name, const juce::String& version, int revision)
    : m_Name (name),
      m_Version (version),
      m_Revision (revision)
{
}

// std::atomic cannot be copied, so the copy loads the other cursor's current value into its own.
FirmwareBaseClass::FirmwareBaseClass (const FirmwareBaseClass& other)
    : m_ImageData (other.m_ImageData),
      m_ImageSize (other.m_ImageSize),
      m_Name (other.m_Name),
      m_Version (other.m_Version),
      m_Revision (other.m_Revision),
      m_BlockOffset (other.m_BlockOffset.load())
{
}

FirmwareBaseClass& FirmwareBaseClass::operator= (const FirmwareBaseClass& other)
{
    m_ImageData = other.m_ImageData;
    m_ImageSize = other.m_ImageSize;
    m_Name = other.m_Name;
    m_Version = other.m_Version;
    m_Revision = other.m_Revision;
    m_BlockOffset = other.m_BlockOffset.load();
    return *this;
}

void FirmwareBaseClass::setImage (const void* data, size_t size) noexcept
{
    m_ImageData = static_cast<const juce::uint8*> (data);
    // A null pointer gives size 0, so getNextBlock returns empty at once and wasLastBlock is true.
    m_ImageSize = data != nullptr ? (juce::uint32) size : 0;
    m_BlockOffset = 0;
}

juce::MidiMessage FirmwareBaseClass::getFirstBlock()
{
    m_BlockOffset = 0;
    return getNextBlock();
}

juce::MidiMessage FirmwareBaseClass::getNextBlock()
{
    const auto start = m_BlockOffset.load();

    if (start >= m_ImageSize)
        return {};

    // The block starts at the cursor and ends with the next end byte after it, inclusive.
    auto last = start + 1;

    // The search starts one past the cursor, so a block is at least one byte long even if the byte
    // at the cursor is an end byte.
    while (last < m_ImageSize && m_ImageData[last] != DeviceSysexHeader::end)
        ++last;

    // With no end byte the block runs to the image's end. For size 10 and start 4 with no 0xF7,
    // last stops at 10 and end = min(11, 10) = 10.
    const auto end = juce::jmin (last + 1, m_ImageSize);
    m_BlockOffset = end;
    return juce::MidiMessage (m_ImageData + start, (int) (end - start), 0.0);
}

bool FirmwareBaseClass::wasLastBlock() const noexcept
{
    // Also true with one byte still unhanded: for a 100-byte image, a cursor of 99 gives 100 >=
    // 100.
    return m_BlockOffset.load() + 1 >= m_ImageSize;
}

int FirmwareBaseClass::getProgress() const noexcept
{
    const auto offset = m_BlockOffset.load();

    if (m_ImageSize == 0)
        return 0;

    if (offset >= m_ImageSize)
        return 100;

    // For a 300-byte image with the cursor at 150 this gives 50; the float math avoids offset *
    // 100 overflowing 32 bits on large images.
    return (int) ((float) offset * 100.0f / (float) m_ImageSize);
}
