/*
 * Keeps the product ids the registry reported under VendorId and answers presence queries from
 * that snapshot until the next rescan.
 */
#include "device/UsbDevice.h"

void UsbDevice::UpdateDeviceList()
{
    m_device_array.clearQuick();

    for (auto pid : m_Registry.GetProductIds (VendorId))
        m_device_array.add ({ VendorId, pid });
}

bool UsbDevice::IsQZDevicePresent (juce::uint16 pid) const
{
    for (const auto& device : m_device_array)
        if (device.vid == VendorId && device.pid == pid)
            return true;

    return false;
}
