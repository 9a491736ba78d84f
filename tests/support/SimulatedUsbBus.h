#pragma once

#include "support/SimulatedAmplifier.h"

namespace amplora::test
{
/** Several simulated amplifiers attached at once: their USB ids and MIDI ports side by
        side, in the order they were attached. The amplifiers must outlive the bus. */
class SimulatedUsbBus : public MidiPortService,
                        public UsbRegistry
{
public:
    void Attach (SimulatedAmplifier& amplifier) { m_Amplifiers.push_back (&amplifier); }

    juce::StringArray GetInputNames() override;
    juce::StringArray GetOutputNames() override;
    std::unique_ptr<InputPort> OpenInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    std::unique_ptr<OutputPort> OpenOutput (const juce::String& name) override;
    juce::Array<juce::uint16> GetProductIds (juce::uint16 vendorId) override;

private:
    std::vector<SimulatedAmplifier*> m_Amplifiers;
};
} // namespace amplora::test
