/*
 * Builds the filter from the store's MatrixPresets array; when the store has no such array, the
 * filter stays empty.
 */
#include "model/MatrixPresetFilter.h"

MatrixPresetFilter::MatrixPresetFilter (int inChs, int outChs, BinaryXmlWrapper& store)
{
    if (const auto* presets = store.GetArrayOf (MatrixPresets))
        for (const auto* preset : *presets)
            if (preset->getIntAttribute ("MinInChs") <= inChs && preset->getIntAttribute ("MinOutChs") <= outChs)
                m_Presets.add (new juce::XmlElement (*preset));
}
