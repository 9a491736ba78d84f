#pragma once

#include "device/BaseCom.h"

/** The operations the program asks of a connected amplifier: a service text command, the
    restart into the boot loader, programming a device element (its preset and its settings
    document), reading both back, and a round-trip self test. Every public operation holds
    one transfer lock, so that the transfers of different threads never interleave on the
    link, and does nothing unless an amplifier runs its application (ConnectedToAppl). */
class PiloCom : public BaseCom
{
public:
    /** The result of ReadDevice (and of the partial reads). */
    enum ReadDeviceResult : int
    {
        ReadOk = 0, ///< settings document and preset read; the target holds both
        ReadEmptyPreset = 1, ///< the preset read back holds no blocks
        ReadPresetOnly = 2, ///< the settings document was read without a target to take it
        ReadFailed = 3, ///< not connected, a transfer failed, or the data read is unusable
        ReadNoTarget = 4 ///< no target element was given
    };

    /** A service text is sent in one message and cut to this many bytes. */
    static constexpr int MaxTestCommandBytes = 127;

    PiloCom();
    PiloCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing = {});
    ~PiloCom() override;

    /** Sends a service text (command TestCommand); nothing answers it. */
    void SendTestCommand (const juce::String& text);

    /** Sends "erasenboot" and resets the link: the amplifier restarts into its boot loader
        and is found again there. Only while connected to the application. */
    void EraseNBoot();

    /** Sends a TESSORA element as the amplifier's preset word stream. False when nothing or
        not everything could be sent, or a block did not fit into the stream (the rest is
        sent). */
    bool ProgramTessora (const juce::XmlElement* preset);

    /** Sends an element as the settings document; false if it could not be sent whole. */
    bool ProgramAuxData (const juce::XmlElement* element);

    /** Programs a Device element: its TESSORA child as preset first, then the rest as the
        settings document, then asks for the revision: a port keeps taking messages after its
        amplifier has left, so only an amplifier still on USB that answers has the data. The
        element is only read, before the first frame. Both streams are built first: when
        either cannot be sent whole (no TESSORA, a preset block the stream cannot carry, a
        settings document longer than a transfer or than a readback takes), nothing is sent, the result is false
        (tooLong but for a missing preset) and whyNothingWasSent, when given, tells the user
        why. Also false, with nothing sent, on a thread asked to exit (cancelled); such a
        thread is not stopped once the preset has begun. When the preset could not be sent
        whole, the settings document is not sent. False when either transfer failed or the
        amplifier is gone or silent afterwards (the reason is GetLastTransferFailure()). */
    bool ProgramDevice (const juce::XmlElement* device, juce::String* whyNothingWasSent = nullptr);

    /** Reads the settings document into target (which is left unchanged unless the result
        is ReadOk). ReadPresetOnly when the document was read without a target. */
    int ReadAuxData (juce::XmlElement* target);

    /** Reads the preset into target (ReadOk or ReadEmptyPreset); on ReadFailed the target
        is left unchanged. */
    int ReadTessora (juce::XmlElement* target);

    /** Reads the device's Device element and its preset; on ReadOk the target holds the
        element with the read TESSORA as its last child, otherwise it is left unchanged. */
    int ReadDevice (juce::XmlElement* target);

    /** Programs and reads back every output EQ and speaker preset as a settings document
        and every device of every factory application, and compares what comes back. Leaves
        the last factory device programmed. */
    bool RunDeviceDataSelfTest();

    //==============================================================================
    /** The bytes of a service text as sent: UTF-8, no terminator, at most MaxTestCommandBytes. */
    static juce::MemoryBlock MakeTestCommandPayload (const juce::String& text);

    /** A copy of a Device element without its (first) TESSORA child: the settings document. */
    static std::unique_ptr<juce::XmlElement> MakeSettingsDocument (const juce::XmlElement& device);

    /** The StepValues (missing: 0) of the PARAMETER children of every child of a preset, in
        document order. */
    static juce::Array<int> CollectStepValues (const juce::XmlElement& preset);

protected:
    /** Held by every public operation, including those of derived classes. */
    juce::CriticalSection& GetTransferLock() noexcept { return m_TransferLock; }
    bool IsConnectedToAppl() const noexcept { return GetComState() == ConnectedToAppl; }

private:
    /** The two streams ProgramDevice sends, and whatever keeps them from going out whole. */
    struct DeviceStreams
    {
        bool hasPreset = false;
        juce::MemoryBlock preset, settings;
        size_t settingsInflatedBytes = 0; ///< what a readback of the settings inflates
        juce::StringArray presetBlocksLeftOut;

        /** Empty when both streams can be sent whole; otherwise why not, for the user. */
        juce::String whyUnsendable() const;
    };

    static DeviceStreams MakeDeviceStreams (const juce::XmlElement& device);

    std::unique_ptr<juce::XmlElement> ReadSettingsDocument();
    int ReadPreset (std::unique_ptr<juce::XmlElement>& preset);
    void SettleBeforeReadingBack() const;
    bool RoundTripSettingsDocument (const juce::XmlElement& document, juce::XmlElement& readBack);
    bool RoundTripDevice (const juce::XmlElement& device, juce::XmlElement& readBack);

    juce::CriticalSection m_TransferLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PiloCom)
};
