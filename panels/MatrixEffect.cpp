/*
 * Reads and writes the 16 cross-point gains of a matrix effect element, point p being the
 * PARAMETER whose Id is the base plus p. Every read and write goes through findParameter(), so a
 * missing PARAMETER is skipped rather than created; only keepOneParameterPerPoint() adds or
 * removes PARAMETERs. Gains pass through withinRange() both when read and when written, so a value
 * read back always lies within the matrix's range.
 */
#include "panels/MatrixEffect.h"

#include "model/XmlHelper.h"

#include <array>
#include <cmath>
#include <utility>

MatrixEffect::MatrixEffect (juce::XmlElement* effect, juce::uint8 paramBase) noexcept
    : m_effect (effect),
      m_paramBase (paramBase)
{
}

juce::XmlElement* MatrixEffect::findParameter (int point) const
{
    // Points outside 0 to 15 find nothing, so no Id beyond this effect's 16 is ever read or
    // written.
    if (point < 0 || point >= numPoints)
        return nullptr;

    return XmlHelper::FindChildWithId (m_effect, "PARAMETER", m_paramBase + point);
}

std::optional<float> MatrixEffect::readGain (int point) const
{
    if (const auto* parameter = findParameter (point))
        return gainOf (*parameter);

    return {};
}

void MatrixEffect::writeGain (int point, float dB)
{
    if (auto* parameter = findParameter (point))
    {
        // Clamping once, before both attributes are set, keeps them in agreement: +6 dB is written
        // as "0.0 dB" with step 0.
        const auto gain = withinRange (dB);
        parameter->setAttribute ("DisplayValue", gainText (gain));
        parameter->setAttribute ("StepValue", stepOf (gain));
    }
}

void MatrixEffect::keepOneParameterPerPoint()
{
    if (m_effect == nullptr)
        return;

    const auto pointOf = [this] (const juce::XmlElement& child)
    {
        // A child that is no PARAMETER, or has no Id, maps to a negative point and is left alone
        // below.
        return child.hasTagName ("PARAMETER") ? child.getIntAttribute ("Id", -1) - m_paramBase : -1;
    };

    // Asked in document order: the first PARAMETER of a point stays.
    std::array<bool, numPoints> held {};
    XmlHelper::RemoveChildrenIf (*m_effect, [&] (const juce::XmlElement& child)
                                 {
                                     const auto point = pointOf (child);

                                     if (point < 0 || point >= numPoints)
                                         return false;

                                     // exchange() returns the earlier flag: false for a point's
                                     // first PARAMETER, which stays, and true for any later one,
                                     // which is removed.
                                     return std::exchange (held[(size_t) point], true); });

    for (int point = 0; point < numPoints; ++point)
    {
        if (held[(size_t) point])
            continue;

        auto parameter = std::make_unique<juce::XmlElement> ("PARAMETER");
        parameter->setAttribute ("Name", "In" + juce::String ((point & 3) + 1) + " to Out" + juce::String ((point >> 2) + 1));
        parameter->setAttribute ("Id", m_paramBase + point);

        // The new PARAMETER goes before the first child of a higher point. With points 0, 1 and 3
        // present, point 2 lands just before point 3, while other children are passed over.
        int index = 0;
        for (auto* child : m_effect->getChildIterator())
        {
            if (pointOf (*child) > point)
                break;

            ++index;
        }

        m_effect->insertChildElement (parameter.release(), index);
    }
}

bool MatrixEffect::holdsGain (int point, float dB) const
{
    const auto* parameter = findParameter (point);

    if (parameter == nullptr)
        return true;

    // Read as the amplifier's data is made of it: a 64-bit number, 0 when missing.
    if (parameter->getStringAttribute ("StepValue").getLargeIntValue() != stepOf (dB))
        return false;

    // A DisplayValue without a digit is not compared, just as gainOf() then reads the StepValue
    // instead.
    const auto display = parameter->getStringAttribute ("DisplayValue");
    return ! display.containsAnyOf ("0123456789") || display.getDoubleValue() == (double) dB;
}

void MatrixEffect::copyPresetGains (const juce::XmlElement& preset)
{
    const auto* presetEffect = preset.getChildByName ("EFFECT");

    if (presetEffect == nullptr)
        return;

    // By position in the preset, by Id in the effect: a step effect numbers its points from
    // its own base, and one that lacks a point must not shift the others.
    int point = 0;

    // The counter rises even where the target lacks that point, so a missing one shifts nothing.
    for (const auto* source : presetEffect->getChildWithTagNameIterator ("PARAMETER"))
    {
        if (point >= numPoints)
            break;

        if (auto* target = findParameter (point++))
            for (const auto* attribute : { "DisplayValue", "StepValue" })
                if (source->hasAttribute (attribute))
                    target->setAttribute (attribute, source->getStringAttribute (attribute));
    }
}

std::optional<float> MatrixEffect::gainOf (const juce::XmlElement& parameter)
{
    const auto display = parameter.getStringAttribute ("DisplayValue");

    // Read as doubles: a file may hold numbers beyond an int or a float.
    if (display.containsAnyOf ("0123456789"))
        return withinRange (display.getDoubleValue());

    // Example: StepValue "-12" reads as -6 dB.
    if (parameter.hasAttribute ("StepValue"))
        return withinRange (parameter.getStringAttribute ("StepValue").getDoubleValue() * 0.5);

    return {};
}

float MatrixEffect::withinRange (double dB) noexcept
{
    // The don't-care gain lies above maxOnGainDb, so it must be returned before the clamp, which
    // would turn it into 0 dB.
    if (dB == (double) offGainDb || dB == (double) dontCareGainDb)
        return (float) dB;

    // Example: -31 is off; -30.2 clamps to -30; -6.3 doubles to -12.6, rounds to -13 and reads as
    // -6.5.
    if (std::isnan (dB) || dB < (double) offGainDb)
        return offGainDb;

    // Adding zero turns a -0.0 rounded from a small negative gain into 0.0.
    return (float) (std::round (juce::jlimit ((double) minOnGainDb, (double) maxOnGainDb, dB) * 2.0) / 2.0 + 0.0);
}

juce::String MatrixEffect::gainText (float dB)
{
    // Adding zero turns -0.0 into 0.0, which would otherwise be written "-0.0 dB".
    return juce::String::formatted ("%.1f dB", (double) dB + 0.0);
}

juce::XmlElement* MatrixEffect::findDeviceMatrix (juce::XmlElement& device, const BinaryXmlWrapper& templates, int typeId)
{
    if (auto* effect = XmlHelper::FindFxWithId (&device, deviceMatrixId))
        return effect;

    // The template's matrix is copied into the device and then looked up again, so the pointer
    // returned is the device's own copy and never the template's.
    XmlHelper::CopyFxXml (&device, XmlHelper::FindFxWithId (templates.GetDeviceTemplate (typeId), deviceMatrixId));
    return XmlHelper::FindFxWithId (&device, deviceMatrixId);
}
