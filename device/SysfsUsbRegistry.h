#pragma once

#include "device/UsbRegistry.h"

/** Reads the attached USB devices from Linux sysfs: every entry of the devices folder that
    holds the files idVendor and idProduct (four hex digits each) is one device. */
class SysfsUsbRegistry : public UsbRegistry
{
public:
    /** The root is the devices folder; tests pass a fake tree. */
    explicit SysfsUsbRegistry (juce::File root = juce::File ("/sys/bus/usb/devices"));

    juce::Array<juce::uint16> GetProductIds (juce::uint16 vendorId) override;

    /** The value of an idVendor or idProduct file, or -1 unless it is 1 to 4 hex digits. */
    static int ParseId (const juce::String& text);

private:
    juce::File m_Root;
};
