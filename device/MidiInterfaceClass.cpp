/*
 * Keeps the amplifier's output and input ports behind one critical section. The open calls turn a
 * name into an index in the service's current name list and back into that name before opening.
 * Tx, Close and the state checks take the same lock, so a send never runs on a port that is being
 * replaced.
 */
#include "device/MidiInterfaceClass.h"

MidiInterfaceClass::~MidiInterfaceClass()
{
    // Closing under the lock stops the input before either port is freed.
    Close();
}

int MidiInterfaceClass::OutputDeviceNameToId (const juce::String& name)
{
    return m_Ports.GetOutputNames().indexOf (name);
}

int MidiInterfaceClass::InputDeviceNameToId (const juce::String& name)
{
    return m_Ports.GetInputNames().indexOf (name);
}

bool MidiInterfaceClass::OpenOutputDevice (int index)
{
    const auto names = m_Ports.GetOutputNames();

    // Checked before locking and before any change, so a bad index such as -1 from an unknown name
    // leaves the current port open.
    if (! juce::isPositiveAndBelow (index, names.size()))
        return false;

    const juce::ScopedLock lock (m_Lock);
    // The old port is released first, so if the new open fails no output remains open.
    m_Output.reset();
    m_Output = m_Ports.OpenOutput (names[index]);
    return m_Output != nullptr;
}

bool MidiInterfaceClass::OpenOutputDevice (const juce::String& name)
{
    return OpenOutputDevice (OutputDeviceNameToId (name));
}

bool MidiInterfaceClass::OpenInputDevice (int index, juce::MidiInputCallback* callback)
{
    const auto names = m_Ports.GetInputNames();

    // A null callback is refused before anything changes.
    if (callback == nullptr || ! juce::isPositiveAndBelow (index, names.size()))
        return false;

    const juce::ScopedLock lock (m_Lock);

    // Stopping first ensures the old callback is no longer running or called when the port is
    // released.
    if (m_Input != nullptr)
        m_Input->Stop();

    m_Input.reset();
    m_Input = m_Ports.OpenInput (names[index], *callback);

    if (m_Input == nullptr)
        return false;

    m_Input->Start();
    return true;
}

bool MidiInterfaceClass::OpenInputDevice (const juce::String& name, juce::MidiInputCallback* callback)
{
    return OpenInputDevice (InputDeviceNameToId (name), callback);
}

void MidiInterfaceClass::Close()
{
    const juce::ScopedLock lock (m_Lock);
    // Output first, then the input is stopped and released, all under the lock that a concurrent
    // Tx waits on.
    m_Output.reset();

    if (m_Input != nullptr)
        m_Input->Stop();

    m_Input.reset();
}

bool MidiInterfaceClass::Tx (const juce::MidiMessage& message)
{
    const juce::ScopedLock lock (m_Lock);
    // A send after Close returns false instead of touching a freed port.
    return m_Output != nullptr && m_Output->Send (message);
}

bool MidiInterfaceClass::IsOutputOpen() const
{
    const juce::ScopedLock lock (m_Lock);
    return m_Output != nullptr;
}

bool MidiInterfaceClass::IsInputOpen() const
{
    const juce::ScopedLock lock (m_Lock);
    return m_Input != nullptr;
}
