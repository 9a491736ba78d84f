#pragma once

#include "device/MidiPortService.h"

/** The system's MIDI ports through JUCE (ALSA on Linux). */
class JuceMidiPortService : public MidiPortService
{
public:
    JuceMidiPortService();

    juce::StringArray GetInputNames() override;
    juce::StringArray GetOutputNames() override;
    std::unique_ptr<InputPort> OpenInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    std::unique_ptr<OutputPort> OpenOutput (const juce::String& name) override;
};
