#pragma once

#include "model/BinaryXmlWrapper.h"

/** The 16 cross-point gains of a matrix effect, read and written in its PARAMETERs.

    Point p (input p & 3 to output p >> 2) is the PARAMETER whose Id is the parameter base
    plus p: the device's "Matrix4x4 Preset" counts from 0, each "Matrix Step" effect of a
    GPI's matrix modulation from its own base. A gain is the DisplayValue in dB, or half the
    StepValue where the effect was read back from an amplifier and carries no DisplayValue. */
class MatrixEffect
{
public:
    static constexpr int numPoints = 16;
    static constexpr int deviceMatrixId = 20;

    /** A cross point that is off, and one whose output a GPI's matrix drives. */
    static constexpr float offGainDb = -30.5f;
    static constexpr float dontCareGainDb = 0.5f;

    /** The gains of a point that is on. */
    static constexpr float minOnGainDb = -30.0f;
    static constexpr float maxOnGainDb = 0.0f;

    /** Neither element is owned; a null effect reads every point as off and writes nothing. */
    MatrixEffect (juce::XmlElement* effect, juce::uint8 paramBase) noexcept;

    juce::XmlElement* getElement() const noexcept { return m_effect; }

    /** The point's PARAMETER, or null when the effect lacks it. */
    juce::XmlElement* findParameter (int point) const;

    /** The point's gain in dB; nothing when its PARAMETER is missing or holds no gain. */
    std::optional<float> readGain (int point) const;

    /** DisplayValue ("-6.0 dB") and StepValue (dB x 2, towards zero); a missing PARAMETER is
        skipped. A gain outside the range is written as withinRange() reads it. */
    void writeGain (int point, float dB);

    /** Whether the point's PARAMETER already gives the amplifier that gain, and reads as it:
        its StepValue is the gain's step (a missing one is sent as 0) and its DisplayValue, where
        it holds a number, is that gain. True for a missing PARAMETER: nothing could be written. */
    bool holdsGain (int point, float dB) const;

    /** Gives every point exactly one PARAMETER, as Program sends them: one the effect lacks
        (a hand-edited file) is added in Id order, holding no gain yet, and a point held twice
        keeps the first, which the panel reads. Nothing for a null effect. */
    void keepOneParameterPerPoint();

    /** Copies the gains of a matrix preset's first EFFECT, its k-th PARAMETER to point k. */
    void copyPresetGains (const juce::XmlElement& preset);

    /** The gain a PARAMETER holds, as readGain() reads it, within the range. */
    static std::optional<float> gainOf (const juce::XmlElement& parameter);

    /** A number of decibels as the matrix can hold it: the off and don't-care gains as they
        are, anything below the off gain (or not a number) off, anything else clamped to the
        gains of a point that is on and taken to the nearest half decibel, as the amplifier's
        steps and the gain slider go. */
    static float withinRange (double dB) noexcept;

    /** The StepValue of a gain: dB x 2, towards zero. */
    static int stepOf (float dB) noexcept { return (int) (dB * 2.0f); }

    /** "%.1f dB", as the amplifier's own texts are written. */
    static juce::String gainText (float dB);

    /** The device's matrix effect (EFFECT Id 20 of its TESSORA). A TESSORA that lacks one is
        given a copy of the device template's; null only when the device has no TESSORA. */
    static juce::XmlElement* findDeviceMatrix (juce::XmlElement& device, const BinaryXmlWrapper& templates, int typeId);

private:
    juce::XmlElement* m_effect;
    juce::uint8 m_paramBase;
};
