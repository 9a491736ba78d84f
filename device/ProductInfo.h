#pragma once

#include "device/FirmwareBaseClass.h"

/** One amplifier model as the link knows it: how it shows on USB and MIDI in application
    and boot-loader mode, its model byte, and its own copy of its firmware image. */
class ProductInfo
{
public:
    /** The firmware of a product that has none: "N/A", version "0", revision 0, no image.
        A function, so that products made during static initialisation can use it. */
    static const FirmwareBaseClass& DummyFirmware();

    ProductInfo();
    ProductInfo (const juce::String& name,
                 const juce::String& platform,
                 juce::uint16 applicationPid,
                 juce::uint16 bootLoaderPid,
                 juce::uint8 modelId,
                 const juce::String& applicationMidiName,
                 const juce::String& bootLoaderMidiName,
                 const FirmwareBaseClass& firmware);
    virtual ~ProductInfo() = default;

    ProductInfo (const ProductInfo&) = default;
    ProductInfo& operator= (const ProductInfo&) = default;

    juce::String m_Name; ///< shown to the user, e.g. "Korva 300/2M"
    juce::String m_Platform; ///< hardware platform; kept for reference only
    juce::uint16 m_ApplicationPid = 0; ///< USB product id running its application
    juce::uint16 m_BootLoaderPid = 0; ///< USB product id in its boot loader
    juce::uint8 m_ModelId = 0; ///< byte 5 of every message to and from it
    juce::String m_ApplicationMidiName; ///< port pair name in application mode
    juce::String m_BootLoaderMidiName; ///< port pair name in boot-loader mode
    FirmwareBaseClass m_Firmware; ///< its own copy, with its own block cursor
};

using ProductInfoList = juce::OwnedArray<ProductInfo>;
