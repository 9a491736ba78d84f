/*
 * Merges the attached amplifiers into one MIDI port service and one USB registry by asking each
 * amplifier in turn, in attach order.
 */
#include "support/SimulatedUsbBus.h"

namespace amplora::test
{
juce::StringArray SimulatedUsbBus::GetInputNames()
{
    // One shared ThroughPortName comes first; each amplifier's list is added from its second name
    // on, skipping its first.
    juce::StringArray names (SimulatedAmplifier::ThroughPortName);

    for (auto* amplifier : m_Amplifiers)
        names.addArray (amplifier->GetInputNames(), 1);

    return names;
}

juce::StringArray SimulatedUsbBus::GetOutputNames()
{
    return GetInputNames();
}

std::unique_ptr<MidiPortService::InputPort> SimulatedUsbBus::OpenInput (const juce::String& name, juce::MidiInputCallback& callback)
{
    // The first amplifier that opens a port by this name wins; nullptr when none does.
    for (auto* amplifier : m_Amplifiers)
        if (auto port = amplifier->OpenInput (name, callback))
            return port;

    return nullptr;
}

std::unique_ptr<MidiPortService::OutputPort> SimulatedUsbBus::OpenOutput (const juce::String& name)
{
    for (auto* amplifier : m_Amplifiers)
        if (auto port = amplifier->OpenOutput (name))
            return port;

    return nullptr;
}

juce::Array<juce::uint16> SimulatedUsbBus::GetProductIds (juce::uint16 vendorId)
{
    juce::Array<juce::uint16> productIds;

    // The ids are concatenated in attach order, with duplicates kept.
    for (auto* amplifier : m_Amplifiers)
        productIds.addArray (amplifier->GetProductIds (vendorId));

    return productIds;
}
} // namespace amplora::test
