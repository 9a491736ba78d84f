/*
 * Lists the product ids of one vendor by reading the idVendor and idProduct text files under each
 * entry of a devices folder.
 */
#include "device/SysfsUsbRegistry.h"

SysfsUsbRegistry::SysfsUsbRegistry (juce::File root)
    : m_Root (std::move (root))
{
}

int SysfsUsbRegistry::ParseId (const juce::String& text)
{
    const auto digits = text.trim();

    // Trimming drops the file's trailing newline, and at most four hex digits keep the value
    // within 0xFFFF, so the later cast to uint16 cannot wrap.
    if (digits.isEmpty() || digits.length() > 4 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return -1;

    return digits.getHexValue32();
}

juce::Array<juce::uint16> SysfsUsbRegistry::GetProductIds (juce::uint16 vendorId)
{
    juce::Array<juce::uint16> productIds;

    // sysfs entries are symbolic links to folders; a missing root is no device at all.
    auto entries = m_Root.findChildFiles (juce::File::findFilesAndDirectories, false);
    entries.sort();

    for (const auto& entry : entries)
    {
        const auto vendor = ParseId (entry.getChildFile ("idVendor").loadFileAsString());
        const auto product = ParseId (entry.getChildFile ("idProduct").loadFileAsString());

        // A missing file loads as an empty string and parses to -1, so entries without both ids
        // are skipped.
        if (vendor == (int) vendorId && product >= 0)
            productIds.add ((juce::uint16) product);
    }

    return productIds;
}
