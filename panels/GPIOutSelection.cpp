/*
 * Picks one static mask table by device type id and reads items out of it; an instance stores only
 * a pointer to that table and its length, so it copies cheaply.
 */
#include "panels/GPIOutSelection.h"

const juce::uint8 GPIOutSelection::m_GPIOutSelections[3] = { 1, 2, 3 };
const juce::uint8 GPIOutSelection::m_GPIOutSelections_70[1] = { 1 };
const juce::uint8 GPIOutSelection::m_GPIOutSelections_M[15] = { 1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15 };
const char* const GPIOutSelection::m_GPIOutNames[4] = { "SPK1", "SPK2", "OUT3", "OUT4" };

GPIOutSelection::GPIOutSelection (int deviceTypeId)
{
    switch (deviceTypeId)
    {
        case 0:
            m_Masks = m_GPIOutSelections;
            m_Count = (int) std::size (m_GPIOutSelections);
            break;
        case 2:
            m_Masks = m_GPIOutSelections_70;
            m_Count = (int) std::size (m_GPIOutSelections_70);
            break;
        default:
            m_Masks = m_GPIOutSelections_M;
            m_Count = (int) std::size (m_GPIOutSelections_M);
            break;
    }
}

juce::uint8 GPIOutSelection::getMask (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, m_Count) ? m_Masks[index] : juce::uint8 (0);
}

juce::String GPIOutSelection::GetName (int index) const
{
    juce::StringArray names;
    const auto mask = getMask (index);

    // Walks the bits from output 1 up, so the names come in output order: mask 5 gives "SPK1 and
    // OUT3", and a mask of 0, from an index outside the table, gives an empty string.
    for (int output = 0; output < (int) std::size (m_GPIOutNames); ++output)
        if ((mask & (1 << output)) != 0)
            names.add (m_GPIOutNames[output]);

    return names.joinIntoString (" and ");
}
