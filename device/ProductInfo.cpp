/*
 * Builds products either empty, copying the shared placeholder firmware, or from all their fields,
 * copying the given firmware into each product's own member.
 */
#include "device/ProductInfo.h"

const FirmwareBaseClass& ProductInfo::DummyFirmware()
{
    // A function-local static, built on the first call, so products made during static
    // initialisation still find it constructed.
    static const FirmwareBaseClass dummy ("N/A", "0", 0);
    return dummy;
}

// Without its own firmware, a product takes a copy of the placeholder.
ProductInfo::ProductInfo()
    : m_Firmware (DummyFirmware())
{
}

ProductInfo::ProductInfo (const juce::String& name,
                          const juce::String& platform,
                          juce::uint16 applicationPid,
                          juce::uint16 bootLoaderPid,
                          juce::uint8 modelId,
                          const juce::String& applicationMidiName,
                          const juce::String& bootLoaderMidiName,
                          const FirmwareBaseClass& firmware)
    : m_Name (name),
      m_Platform (platform),
      m_ApplicationPid (applicationPid),
      m_BootLoaderPid (bootLoaderPid),
      m_ModelId (modelId),
      m_ApplicationMidiName (applicationMidiName),
      m_BootLoaderMidiName (bootLoaderMidiName),
      m_Firmware (firmware)
{
}
