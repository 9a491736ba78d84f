/*
 * Holds four gain parameters per output and moves them between three places. takeGains reads them
 * from a preset's or the device's blocks. write puts them, or the zero gains, into the device
 * blocks together with the bypass switch. readRecord and writeRecord keep them in the
 * OutputSelection record while the blocks hold zeros.
 */
#include "panels/OutputDynamics.h"

#include "model/PlainInteger.h"
#include "model/XmlHelper.h"

const XmlParameter OutputDynamics::m_paramVD3ZeroGainL { 31, 37, "0 dB" };
const XmlParameter OutputDynamics::m_paramVD3ZeroGainM { 32, 37, "0 dB" };
const XmlParameter OutputDynamics::m_paramVD3ZeroGainH { 33, 37, "0 dB" };
const XmlParameter OutputDynamics::m_paramSingleBandZeroGain { 1, 240, "0 dB" };

namespace
{
constexpr int bypassParameterId = 5;
constexpr int bandGainIds[] = { 31, 32, 33 };
constexpr int singleBandGainId = 1;
// Index of the single-band gain in m_gains, and also the number of dynamics bands that come before
// it.
constexpr size_t singleBand = 3;

// In the same order as m_gains, so write can pick the zero gain for each index.
const XmlParameter* const zeroGains[] = { &OutputDynamics::m_paramVD3ZeroGainL,
                                          &OutputDynamics::m_paramVD3ZeroGainM,
                                          &OutputDynamics::m_paramVD3ZeroGainH,
                                          &OutputDynamics::m_paramSingleBandZeroGain };

/** The record's attributes of the gains (low, mid, high band, single band), each with a
    companion for its text. */
const char* const gainAttributes[] = { "LowGain", "MidGain", "HighGain", "SingleBandGain" };

juce::String gainTextAttribute (size_t gain)
{
    return juce::String (gainAttributes[gain]) + "Text";
}

// Empty when the attribute is missing or ParsePlainInteger finds no plain integer in it.
std::optional<int> recordedGainStep (const juce::XmlElement& record, size_t gain)
{
    return ParsePlainInteger (record.getStringAttribute (gainAttributes[gain]).trim());
}
} // namespace

OutputDynamics::OutputDynamics()
    : m_gains { m_paramVD3ZeroGainL, m_paramVD3ZeroGainM, m_paramVD3ZeroGainH, m_paramSingleBandZeroGain }
{
}

void OutputDynamics::takeGains (const juce::XmlElement* dynamics, const juce::XmlElement* singleBandBlock)
{
    for (size_t band = 0; band < singleBand; ++band)
        m_gains[band].CopyFromEffect (dynamics, bandGainIds[band]);

    m_gains[singleBand].CopyFromEffect (singleBandBlock, singleBandGainId);
}

void OutputDynamics::write (juce::XmlElement* dynamics, juce::XmlElement* singleBandBlock, bool on) const
{
    if (auto* bypass = XmlHelper::FindChildWithId (dynamics, "PARAMETER", bypassParameterId))
    {
        bypass->setAttribute ("DisplayValue", on ? "On" : "Bypass");
        // StepValue 0 leaves the dynamics on and 1 bypasses them, matching the display text.
        bypass->setAttribute ("StepValue", on ? 0 : 1);
    }

    for (size_t band = 0; band < singleBand; ++band)
        (on ? m_gains[band] : *zeroGains[band]).CopyToEffect (dynamics);

    (on ? m_gains[singleBand] : m_paramSingleBandZeroGain).CopyToEffect (singleBandBlock);
}

void OutputDynamics::readRecord (const juce::XmlElement& record)
{
    for (size_t gain = 0; gain < m_gains.size(); ++gain)
    {
        const auto step = recordedGainStep (record, gain);
        const auto text = gainTextAttribute (gain);

        // Both the step and its text are needed; if either is missing, the gain kept from the
        // blocks stays.
        if (step.has_value() && record.hasAttribute (text))
        {
            m_gains[gain].stepValue = *step;
            m_gains[gain].displayValue = record.getStringAttribute (text);
        }
    }
}

void OutputDynamics::writeRecord (juce::XmlElement& record) const
{
    for (size_t gain = 0; gain < m_gains.size(); ++gain)
    {
        const auto& kept = m_gains[gain];
        const auto textAttribute = gainTextAttribute (gain);

        // An empty optional never equals a step, so a missing or unreadable step is always
        // rewritten. An equal step that has a text leaves the record untouched, which keeps a text
        // the amplifier could not supply.
        if (recordedGainStep (record, gain) == kept.stepValue && record.hasAttribute (textAttribute))
            continue;

        record.setAttribute (gainAttributes[gain], kept.stepValue);
        record.setAttribute (textAttribute, kept.displayValue);
    }
}

bool OutputDynamics::keepsTheSameSteps (const OutputDynamics& other) const
{
    for (size_t gain = 0; gain < m_gains.size(); ++gain)
        if (m_gains[gain].stepValue != other.m_gains[gain].stepValue)
            return false;

    return true;
}
