#pragma once

#include <juce_core/juce_core.h>

/** One PARAMETER of an effect block held in memory: its Id within the block, the step value
    sent to the amplifier and the text shown for it. A value type. */
struct XmlParameter
{
    int id = 0;
    int stepValue = 0;
    juce::String displayValue;

    /** Takes the parameter's StepValue and DisplayValue. A null parameter, or an attribute the
        parameter lacks (or whose step is not a number), leaves that value as it was. */
    void SetFromParameter (const juce::XmlElement* parameter);

    /** Becomes the effect's PARAMETER with that Id. A null effect changes nothing; a missing
        parameter changes only the id. */
    void CopyFromEffect (const juce::XmlElement* effect, int parameterId);

    /** Writes the values into the effect's PARAMETER with this id; nothing when the effect or
        the parameter is missing. */
    void CopyToEffect (juce::XmlElement* effect) const;
};
