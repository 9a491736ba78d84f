#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The MIDI ports of the system, reached by name. The link talks to an amplifier only
    through this, so that tests can put a simulated one in its place. */
class MidiPortService
{
public:
    /** An open input port. Messages reach the callback only between Start and Stop;
        once Stop (or the destructor) returns, the callback is no longer running or called. */
    class InputPort
    {
    public:
        virtual ~InputPort() = default;
        virtual void Start() = 0;
        virtual void Stop() = 0;
    };

    /** An open output port. */
    class OutputPort
    {
    public:
        virtual ~OutputPort() = default;

        /** Hands the whole message to the system at once; false if the port refused it.
            It does not say whether the device received it. */
        virtual bool Send (const juce::MidiMessage& message) = 0;
    };

    virtual ~MidiPortService() = default;

    /** The names of the ports present now, in the order the system lists them. */
    virtual juce::StringArray GetInputNames() = 0;
    virtual juce::StringArray GetOutputNames() = 0;

    /** Opens the first port with exactly this name; nullptr if there is none or it cannot
        be opened. The input is opened stopped. */
    virtual std::unique_ptr<InputPort> OpenInput (const juce::String& name, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<OutputPort> OpenOutput (const juce::String& name) = 0;
};
