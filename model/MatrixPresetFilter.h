#pragma once

#include "model/BinaryXmlWrapper.h"

/** Deep copies of the matrix presets that fit a device with the given channel counts
    (a preset's MinInChs and MinOutChs at most those counts), in template order. */
class MatrixPresetFilter
{
public:
    MatrixPresetFilter (int inChs, int outChs, BinaryXmlWrapper& store);

    /** The copies; owned by the filter and deleted with it. */
    juce::OwnedArray<juce::XmlElement>& GetArray() noexcept { return m_Presets; }

private:
    juce::OwnedArray<juce::XmlElement> m_Presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPresetFilter)
};
