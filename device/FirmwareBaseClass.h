#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** One firmware image: the exact sequence of SysEx messages the boot loader expects,
    handed out one message (block) at a time. Copies share the image bytes, which are static
    data, and each has its own cursor. */
class FirmwareBaseClass
{
public:
    FirmwareBaseClass (const juce::String& name, const juce::String& version, int revision);
    virtual ~FirmwareBaseClass() = default;

    FirmwareBaseClass (const FirmwareBaseClass& other);
    FirmwareBaseClass& operator= (const FirmwareBaseClass& other);

    const juce::String& getName() const noexcept { return m_Name; }
    const juce::String& getVersion() const noexcept { return m_Version; }
    int getRevision() const noexcept { return m_Revision; }

    const juce::uint8* getImageData() const noexcept { return m_ImageData; }
    juce::uint32 getImageSize() const noexcept { return m_ImageSize; }

    /** Rewinds to the start of the image and returns its first block. */
    juce::MidiMessage getFirstBlock();

    /** The block at the cursor: the bytes up to and including the next 0xF7 (or the image's
        end). At the end of the image it returns an empty SysEx and stays there. */
    juce::MidiMessage getNextBlock();

    /** True once every block has been handed out (and for an empty image). */
    bool wasLastBlock() const noexcept;

    /** How much of the image has been handed out, 0 to 100 (0 for an empty image). Read by
        other threads while the upload runs. */
    int getProgress() const noexcept;

protected:
    /** Binds the image; the bytes must outlive every copy of this object. */
    void setImage (const void* data, size_t size) noexcept;

private:
    const juce::uint8* m_ImageData = nullptr;
    juce::uint32 m_ImageSize = 0;
    juce::String m_Name;
    juce::String m_Version;
    int m_Revision = 0;
    std::atomic<juce::uint32> m_BlockOffset { 0 };
};
