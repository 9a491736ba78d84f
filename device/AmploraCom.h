#pragma once

#include "device/FirmwareImages.h"
#include "device/PiloCom.h"

#include <atomic>
#include <optional>

/** The program's one device link: the command set filled with the nine amplifier models it
    knows and the answers it accepts, plus the queries the user interface asks of the
    connected amplifier. Every holder reaches the one instance through
    juce::SharedResourcePointer<AmploraCom>; the first creates it and starts its timer. */
class AmploraCom : public PiloCom
{
public:
    /** How the connected amplifier's firmware compares with the image the program carries. */
    enum FirmwareMatch : int
    {
        DeviceOlder = -1,
        Same = 0,
        DeviceNewer = 1
    };

    /** The link on the system's MIDI ports and USB devices. */
    AmploraCom();

    /** A link on the given services (which must outlive it), for tests and benchmarks. */
    AmploraCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing = {});

    ~AmploraCom() override;

    /** True iff an amplifier runs its application and its model can run a device of this
        type id (0 "KORVA", 1 "KORVA M", 2 "KORVA 70"). */
    bool IsCompatible (int deviceTypeId) const;

    /** The connected amplifier's firmware revision, asked once per connection; 0 when not
        connected in application mode or when it does not answer. An amplifier that did not
        answer is not asked again before it reconnects: each failed query costs seconds. */
    juce::uint32 GetDeviceSvnRev();

    /** The connected amplifier's serial number, cached like the revision. */
    juce::uint32 GetDeviceSerialNo();

    /** The same, but nothing when no amplifier runs its application or it does not answer,
        so that a serial number of 0 is told apart from a failed read. */
    std::optional<juce::uint32> FindDeviceSerialNo();

    /** FirmwareMatch of the connected amplifier; Same when not connected in application mode.
        A device that does not tell its revision counts as older. */
    int NeedsFirmwareUpdate();

    /** Changes with every connection and disconnection: two equal numbers mean that the
        same connection lasted in between. */
    int GetConnectionNumber() const noexcept { return m_Connection.load(); }

    /** Forget the cached revision and serial number with every connection. */
    void ConnectedToApplCB() override;
    void DisconnectedFromApplCB() override;

    /** The value of a revision answer (little-endian) and of a serial-number answer
        (big-endian), each of exactly four bytes. */
    static juce::uint32 RevisionFromAnswer (const juce::uint8* answer) noexcept;
    static juce::uint32 SerialNoFromAnswer (const juce::uint8* answer) noexcept;

private:
    /** How many times a query is tried before it gives 0. */
    static constexpr int QueryTries = 4;

    void Initialise();
    void ForgetDevice() noexcept;
    std::optional<juce::uint32> CachedQuery (std::atomic<juce::uint32>& cache, std::atomic<bool>& failed, juce::uint8 request, juce::uint8 answer, juce::uint32 (*decode) (const juce::uint8*) noexcept);
    std::optional<juce::uint32> FetchFourByteAnswer (juce::uint8 request, juce::uint8 answer, juce::uint32 (*decode) (const juce::uint8*) noexcept);

    std::atomic<juce::uint32> m_CachedSvnRev { 0 };
    std::atomic<juce::uint32> m_CachedSerialNo { 0 };
    std::atomic<bool> m_SvnRevFailed { false }; ///< the revision was asked and not told on this connection
    std::atomic<bool> m_SerialNoFailed { false };
    std::atomic<int> m_Connection { 0 }; ///< changes with every connection and disconnection

    // Each product keeps its own copy of its model's image.
    Korva300_2M_FirmwareClass m_Korva300_2M_Firmware;
    Korva150_2M_FirmwareClass m_Korva150_2M_Firmware;
    Korva75_2M_FirmwareClass m_Korva75_2M_Firmware;
    Korva300_2_FirmwareClass m_Korva300_2_Firmware;
    Korva150_2_FirmwareClass m_Korva150_2_Firmware;
    Korva75_2_FirmwareClass m_Korva75_2_Firmware;
    Korva300_1_FirmwareClass m_Korva300_1_Firmware;
    Korva150_1_FirmwareClass m_Korva150_1_Firmware;
    Korva75_1_FirmwareClass m_Korva75_1_Firmware;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmploraCom)
};
