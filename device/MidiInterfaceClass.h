#pragma once

#include "device/MidiPortService.h"

/** The MIDI port pair of the connected amplifier: one output and one input, opened by name.
    Sending may happen on a worker thread while the message thread closes the ports, so the
    ports are only touched under one lock. */
class MidiInterfaceClass
{
public:
    explicit MidiInterfaceClass (MidiPortService& ports) : m_Ports (ports) {}
    virtual ~MidiInterfaceClass();

    /** The index of the first port with exactly this name, or -1. */
    int OutputDeviceNameToId (const juce::String& name);
    int InputDeviceNameToId (const juce::String& name);

    /** Replaces the open output by the port at this index; false, and the open port kept,
        when the index is out of range. */
    bool OpenOutputDevice (int index);
    bool OpenOutputDevice (const juce::String& name);

    /** Replaces (stopping it first) the open input by the port at this index, delivering to
        callback, and starts it; false, and the open port kept, when the index is out of range. */
    bool OpenInputDevice (int index, juce::MidiInputCallback* callback);
    bool OpenInputDevice (const juce::String& name, juce::MidiInputCallback* callback);

    /** Always true: a vanished amplifier is noticed through USB instead. */
    bool IsOutputDeviceStillConnected (const juce::String&) const { return true; }
    bool IsInputDeviceStillConnected (const juce::String&) const { return true; }

    /** Closes both ports; after it returns the input callback is no longer called. */
    void Close();

    /** Sends on the open output; false when none is open or the port refused the message. */
    bool Tx (const juce::MidiMessage& message);

    bool IsOutputOpen() const;
    bool IsInputOpen() const;

private:
    MidiPortService& m_Ports;
    juce::CriticalSection m_Lock;
    std::unique_ptr<MidiPortService::OutputPort> m_Output;
    std::unique_ptr<MidiPortService::InputPort> m_Input;

    JUCE_DECLARE_NON_COPYABLE (MidiInterfaceClass)
};
