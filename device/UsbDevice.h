#pragma once

#include "device/UsbRegistry.h"

/** The family's vendor id with one product id. */
struct VidPid
{
    juce::uint16 vid = 0;
    juce::uint16 pid = 0;
};

/** Whether a product of the amplifier family is attached, by its USB product id. The list
    changes only when UpdateDeviceList rescans. */
class UsbDevice
{
public:
    static constexpr juce::uint16 VendorId = 0x7A5C;

    explicit UsbDevice (UsbRegistry& registry) : m_Registry (registry) {}

    /** Replaces the list with the devices of the family attached now. */
    void UpdateDeviceList();

    /** True iff the last scan saw this product id. */
    bool IsQZDevicePresent (juce::uint16 pid) const;

    const juce::Array<VidPid>& GetDevices() const noexcept { return m_device_array; }

private:
    UsbRegistry& m_Registry;
    juce::Array<VidPid> m_device_array;
};
