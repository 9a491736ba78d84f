#pragma once

#include <juce_core/juce_core.h>

/** One device type of the amplifier family: its name (as written in a Device element's
    "model" attribute), its type id and its port counts. A value type. */
class DeviceInfo
{
public:
    DeviceInfo() = default;
    DeviceInfo (const juce::String& name, int typeId, int inputs, int outputs, int gpis, int gpos);

    /** The row of that type id, or an empty DeviceInfo (empty name, every number 0). */
    static DeviceInfo getDeviceInfo (int typeId);

    /** The row whose name equals the text exactly, or an empty DeviceInfo. */
    static DeviceInfo getDeviceInfo (const juce::String& name);

    /** The row index 0..2 of that name (case-sensitive), -1 if none. */
    static int getDeviceInfoId (const juce::String& name);

    static bool isTypeIdValid (int id) noexcept;
    static bool isNameValid (const juce::String& name);

    /** One bit per output (bit k = output k+1): 3, 15 or 1. */
    juce::uint8 getOutputMask() const noexcept;

    const juce::String& getName() const noexcept { return m_Name; }
    int getTypeId() const noexcept { return m_TypeId; }
    int getInputs() const noexcept { return m_Inputs; }
    int getOutputs() const noexcept { return m_Outputs; }
    int getGPIs() const noexcept { return m_GPIs; }
    int getGPOs() const noexcept { return m_GPOs; }

    static constexpr int numTypes = 3;

    /** The three device types, in type-id order. */
    static const DeviceInfo m_DevInfo[numTypes];

private:
    juce::String m_Name;
    int m_TypeId = 0;
    int m_Inputs = 0;
    int m_Outputs = 0;
    int m_GPIs = 0;
    int m_GPOs = 0;
};
