#include "model/EQPresetParser.h"

#include "model/ParameterMetadata.h"
#include "model/PlainInteger.h"

namespace
{
constexpr int parameterCount = 16;
constexpr int bandStepBand = 6;

// The flat preset, band by band: what a parameter missing from a file falls back to.
constexpr int flatGainStep = 240;
constexpr int flatFrequencySteps[4] = { 19, 26, 32, 38 };
constexpr int flatWidthSteps[4] = { 22, 19, 19, 22 };

int flatStep (int id)
{
    const int band = id / 4;

    switch (id % 4)
    {
        case 0:
            return bandStepBand;
        case 1:
            return flatGainStep;
        case 2:
            return flatFrequencySteps[band];
        default:
            return flatWidthSteps[band];
    }
}

/** An integer attribute as the file has it, or fallback when it is missing or not a plain
    small integer. */
int smallIntAttribute (const juce::XmlElement& element, const juce::String& name, int fallback)
{
    return ParsePlainInteger (element.getStringAttribute (name).trim()).value_or (fallback);
}

/** The number at the start of the text, in single precision as the old files were written;
    false when the text does not start with one. Files written where the decimal mark is a
    comma ("1,6 kHz") hold it in place of the point. */
bool leadingNumber (const juce::String& text, float& value)
{
    // The pointer must not outlive the string it points into.
    const auto trimmed = text.trimStart().replaceCharacter (',', '.');
    auto p = trimmed.getCharPointer();

    if (*p == '-' || *p == '+')
        ++p;

    if (*p == '.')
        ++p;

    if (! p.isDigit())
        return false;

    value = trimmed.getFloatValue();
    return true;
}

bool valueTextToStep (const juce::String& text, int id, int& step)
{
    float number = 0.0f;

    if (id < 0 || id >= parameterCount || ! leadingNumber (text, number))
        return false;

    double value = number;

    if (text.contains ("kHz"))
        value *= 1000.0;

    return Meta_LogicalToStep (PeqMetaPreset, (unsigned) id, &step, value) == 0;
}

int clampedStep (int id, int step)
{
    int minStep = 0;
    int maxStep = 0;
    Meta_GetMinStep (PeqMetaPreset, (unsigned) id, &minStep);
    Meta_GetMaxStep (PeqMetaPreset, (unsigned) id, &maxStep);
    return juce::jlimit (minStep, maxStep, step);
}

int stepOfValueText (int id, const juce::String& text)
{
    if (id % 4 == 0)
    {
        const int type = EQPresetParser::TypeToStep (text);
        return type >= 0 ? type : bandStepBand;
    }

    int step = 0;
    return valueTextToStep (text, id, step) ? clampedStep (id, step) : flatStep (id);
}
} // namespace

std::unique_ptr<juce::XmlElement> EQPresetParser::Parse (const juce::XmlElement* root, juce::uint8 kind)
{
    if (root == nullptr || root->getTagName() != "KORVA_EQPRESET" || smallIntAttribute (*root, "Rev", 0) != 1)
        return nullptr;

    auto fx = std::make_unique<juce::XmlElement> ("EFFECT");

    if (kind == 2)
    {
        fx->setAttribute ("Name", "EQ1 Preset");
        fx->setAttribute ("Id", 22);
    }
    else if (kind == 6)
    {
        fx->setAttribute ("Name", "PEQ1 Preset");
        fx->setAttribute ("Id", 12);
    }

    // The first child naming each parameter wins; children with other Ids are ignored.
    juce::String texts[parameterCount];
    bool given[parameterCount] = {};

    for (auto* child : root->getChildIterator())
    {
        const int id = smallIntAttribute (*child, "Id", -1);

        if (id >= 0 && id < parameterCount && ! given[id])
        {
            given[id] = true;
            texts[id] = child->getStringAttribute ("Value");
        }
    }

    Meta_SetDefSuffixes();

    for (int id = 0; id < parameterCount; ++id)
    {
        const int step = given[id] ? stepOfValueText (id, texts[id]) : flatStep (id);

        char display[64];
        Meta_StepToDisplay (PeqMetaPreset, (unsigned) id, step, 0, display, sizeof (display));

        auto* parameter = fx->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Name", PeqMetaPreset[id].name);
        parameter->setAttribute ("Id", id);
        parameter->setAttribute ("DisplayValue", display);
        parameter->setAttribute ("StepValue", step);
    }

    return fx;
}

int EQPresetParser::TypeToStep (const juce::String& text)
{
    for (int i = 0; i < NumTypes; ++i)
        if (text.containsIgnoreCase (TypeNames[i]))
            return i;

    return -1;
}

int EQPresetParser::FloatDispToStep (const juce::String& text, int id)
{
    int step = 0;
    return valueTextToStep (text, id, step) ? step : 0;
}
