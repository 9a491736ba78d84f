#pragma once

#include <juce_core/juce_core.h>

/** The USB devices attached right now, as far as the link needs them. */
class UsbRegistry
{
public:
    virtual ~UsbRegistry() = default;

    /** The product ids of the attached devices with this vendor id, in the order the system
        lists them; asked afresh on every call. */
    virtual juce::Array<juce::uint16> GetProductIds (juce::uint16 vendorId) = 0;
};
