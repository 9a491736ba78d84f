#pragma once

#include <array>

#include "panels/XmlParameter.h"

/** One output's OVLC dynamics as the output panel keeps them: the gains its switch writes when
    on (the low, mid and high band of the dynamics block, and the single-band gain), taken from
    the preset that brought them.

    While the switch is off the blocks hold zero gains, and a preset with an EQ only brings none
    of its own, so the gains are kept in the output's dynamics record (the CheckBox record of
    OutputSelection): LowGain, MidGain, HighGain and SingleBandGain hold the steps, each with its
    text in LowGainText and so on. A value type. */
class OutputDynamics
{
public:
    /** The gains that leave the dynamics and the single-band EQ neutral. */
    static const XmlParameter m_paramVD3ZeroGainL;
    static const XmlParameter m_paramVD3ZeroGainM;
    static const XmlParameter m_paramVD3ZeroGainH;
    static const XmlParameter m_paramSingleBandZeroGain;

    /** Keeps the zero gains. */
    OutputDynamics();

    /** Keeps the band gains a dynamics block holds and the gain a single-band block holds. A
        null block, or a gain it lacks, leaves that gain as kept, so a preset with an EQ only
        keeps the gains of the preset before it, whatever the switch wrote meanwhile. */
    void takeGains (const juce::XmlElement* dynamics, const juce::XmlElement* singleBand);

    /** The switch into the blocks: the dynamics block's PARAMETER 5 bypasses it or not, and the
        gains kept (on) or the zero gains (off) are written. A missing block or parameter is
        skipped. */
    void write (juce::XmlElement* dynamics, juce::XmlElement* singleBand, bool on) const;

    /** Keeps the gains the record holds with their texts; a gain recorded without a text, or
        with a step that is no number, stays as kept. */
    void readRecord (const juce::XmlElement& record);

    /** Records the gains; one whose step did not change keeps the text recorded with it (a gain
        read back from the amplifier has a step but not the text). */
    void writeRecord (juce::XmlElement& record) const;

    /** Whether the other keeps the same gain steps, whatever texts describe them. */
    bool keepsTheSameSteps (const OutputDynamics& other) const;

private:
    std::array<XmlParameter, 4> m_gains;
};
