#pragma once

#include <juce_core/juce_core.h>

/** The outputs a GPI can act on, as the items of an output combo box: one mask per item
    (bit k = output k+1), from the table that suits the device's number of outputs. Item i
    has the combo-box id i+1. A small value type pointing into static tables. */
class GPIOutSelection
{
public:
    /** The table for that device type id: two outputs (0), one output (2), else four. */
    explicit GPIOutSelection (int deviceTypeId);

    int getCount() const noexcept { return m_Count; }

    /** The mask of item index, or 0 for an index outside the table. */
    juce::uint8 getMask (int index) const noexcept;

    /** The names of the item's outputs joined by " and " ("SPK1 and OUT3"); empty outside
        the table. */
    juce::String GetName (int index) const;

    static const juce::uint8 m_GPIOutSelections[3];
    static const juce::uint8 m_GPIOutSelections_70[1];
    static const juce::uint8 m_GPIOutSelections_M[15];
    static const char* const m_GPIOutNames[4];

private:
    const juce::uint8* m_Masks;
    int m_Count;
};
