/*
 * Holds the fixed table of the three device types and finds a row by type id or by exact name,
 * handing back an empty DeviceInfo when nothing matches.
 */
#include "model/DeviceInfo.h"

const DeviceInfo DeviceInfo::m_DevInfo[DeviceInfo::numTypes] = {
    { "KORVA", 0, 2, 2, 2, 1 },
    { "KORVA M", 1, 4, 4, 2, 1 },
    { "KORVA 70", 2, 2, 1, 2, 1 },
};

DeviceInfo::DeviceInfo (const juce::String& name, int typeId, int inputs, int outputs, int gpis, int gpos)
    : m_Name (name),
      m_TypeId (typeId),
      m_Inputs (inputs),
      m_Outputs (outputs),
      m_GPIs (gpis),
      m_GPOs (gpos)
{
}

DeviceInfo DeviceInfo::getDeviceInfo (int typeId)
{
    return isTypeIdValid (typeId) ? m_DevInfo[typeId] : DeviceInfo();
}

DeviceInfo DeviceInfo::getDeviceInfo (const juce::String& name)
{
    const auto id = getDeviceInfoId (name);
    // getDeviceInfoId gives -1 when no name matches, which selects the empty value here.
    return id >= 0 ? m_DevInfo[id] : DeviceInfo();
}

int DeviceInfo::getDeviceInfoId (const juce::String& name)
{
    for (int i = 0; i < numTypes; ++i)
        if (m_DevInfo[i].m_Name == name)
            return i;

    return -1;
}

bool DeviceInfo::isTypeIdValid (int id) noexcept
{
    // The unsigned cast turns a negative id into a huge value, so one comparison rejects ids below
    // 0 and ids at or above numTypes.
    return (unsigned int) id < (unsigned int) numTypes;
}

bool DeviceInfo::isNameValid (const juce::String& name)
{
    return getDeviceInfoId (name) >= 0;
}

juce::uint8 DeviceInfo::getOutputMask() const noexcept
{
    return (juce::uint8) (((1 << m_Outputs) - 1) & 0xFF);
}
