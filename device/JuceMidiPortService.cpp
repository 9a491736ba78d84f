/*
 * Implements the port service on JUCE's device lists. Names come from the list of available
 * devices. Opening by name first looks up the name's identifier in a freshly read list, then wraps
 * the opened JUCE port in a small adapter. On Linux the constructor silences alsa-lib's error
 * printing.
 */
#include "device/JuceMidiPortService.h"

#include <juce_audio_devices/juce_audio_devices.h>

#if JUCE_LINUX
#include <alsa/asoundlib.h>
#endif

namespace
{
#if JUCE_LINUX
// alsa-lib prints every failed open (e.g. "open /dev/snd/seq failed" on a machine
// without sound hardware) to stderr; a missing port is an ordinary state for us.
void ignoreAlsaError (const char*, int, const char*, int, const char*, ...) {}
#endif

// Duplicate names stay in the list. identifierOf returns the first match, so of two ports with the
// same name only the first can be opened.
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;

    for (const auto& device : devices)
        names.add (device.name);

    return names;
}

juce::String identifierOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (const auto& device : devices)
        if (device.name == name)
            return device.identifier;

    // An empty identifier tells the callers that no port has this name.
    return {};
}

class JuceInputPort : public MidiPortService::InputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> input) : m_Input (std::move (input)) {}
    // The input is stopped in the destructor body, before the JUCE object is destroyed, so
    // delivery ends while the port still exists.
    ~JuceInputPort() override { m_Input->stop(); }

    void Start() override { m_Input->start(); }
    void Stop() override { m_Input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> m_Input;
};

class JuceOutputPort : public MidiPortService::OutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> output) : m_Output (std::move (output)) {}

    bool Send (const juce::MidiMessage& message) override
    {
        // sendMessageNow reports no failure, so this adapter always returns true.
        m_Output->sendMessageNow (message);
        return true;
    }

private:
    std::unique_ptr<juce::MidiOutput> m_Output;
};
} // namespace

JuceMidiPortService::JuceMidiPortService()
{
#if JUCE_LINUX
    // The alsa-lib error handler is process-wide, so this silences error output from every
    // alsa-lib call, not only this service's.
    snd_lib_error_set_handler (ignoreAlsaError);
#endif
}

juce::StringArray JuceMidiPortService::GetInputNames()
{
    return namesOf (juce::MidiInput::getAvailableDevices());
}

juce::StringArray JuceMidiPortService::GetOutputNames()
{
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiPortService::InputPort> JuceMidiPortService::OpenInput (const juce::String& name, juce::MidiInputCallback& callback)
{
    // The device list is read again on every open, so a port listed earlier but gone now yields
    // nullptr here.
    const auto identifier = identifierOf (juce::MidiInput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return nullptr;

    // openDevice can still fail for a name that was found; that case also returns nullptr.
    if (auto input = juce::MidiInput::openDevice (identifier, &callback))
        return std::make_unique<JuceInputPort> (std::move (input));

    return nullptr;
}

std::unique_ptr<MidiPortService::OutputPort> JuceMidiPortService::OpenOutput (const juce::String& name)
{
    const auto identifier = identifierOf (juce::MidiOutput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return nullptr;

    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));

    return nullptr;
}
