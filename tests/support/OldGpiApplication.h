#pragma once

#include "model/BinaryXmlWrapper.h"

namespace amplora::test
{
/** An application as program revisions 415 to 529 saved it: two KORVA M devices whose GPI
    settings are kept in the old flat form (ControlSelection holding ComboBox 0 to 3 directly)
    and whose TESSORA holds the MODIFIER blocks the old program placed for them.

    "Stage": GPI 1 a source selector of the old mode 2 (Mute, Stereo 1/2, Stereo 3/4,
    Stereo Mix), which the old program made of the 16 matrix-gain modifiers of its selector
    template (Ids 16 to 46); GPI 2 an output-level pot on "SPK1 and SPK2" (old mode 5), two
    modifiers in slots 2 and 3 driving "Output Gain 1D" and "2D".
    "Foyer": GPI 1 on RS232, the four RS232 modifiers in slots 2 to 5; GPI 2 left on
    No Function. */
struct OldGpiApplication
{
    static constexpr int revision = 500;
    static constexpr int stageSelectorMode = 2;
    static constexpr int stageOutputLevelMode = 5; // "SPK1 and SPK2"

    /** The matrix presets of the Stage selector's positions 1 to 4, by Id. */
    static constexpr std::array<int, 4> stagePositionPresets { 12, 9, 10, 11 };

    /** The document, built from the program's own templates. */
    static std::unique_ptr<juce::XmlElement> build (const BinaryXmlWrapper& templates);

    /** Writes it, plain XML, as "Old Hall.sapl" into the application folder; returns the file. */
    static juce::File write (const BinaryXmlWrapper& templates);
};

/** Another application of that revision, whose settings opening has to complete: "Lobby", a
    KORVA M whose two GPIs are both source selectors (old modes 1 and 3), so that both claim
    every output; "Bar", a KORVA whose GPI 1 is an output-level pot on SPK1 and GPI 2 Mute All,
    and whose matrix holds two points beyond its range: IN1 to SPK1 at +6 dB, IN2 to SPK2 at
    -40 dB. */
struct OldGpiAnnexApplication
{
    static constexpr int lobbyModes[2] = { 1, 3 };

    static std::unique_ptr<juce::XmlElement> build (const BinaryXmlWrapper& templates);

    /** Writes it, plain XML, as "Old Annex.sapl" into the application folder; returns the file. */
    static juce::File write (const BinaryXmlWrapper& templates);
};

/** A modifier as "source>effect:parameter" (the StepValues of its PARAMETERs 0, 1 and 2):
    "3>0:17" is GPI 2 driving "Output Gain 1D" of the Router block. */
juce::String describeModifier (const juce::XmlElement& modifier);

/** The live modifiers (source not -1) of a TESSORA in slots 2 and above, described and sorted:
    what the GPIs and RS232 make the amplifier do, whatever slot each sits in. */
juce::StringArray gpiModifiersOf (const juce::XmlElement* tessora);
/** The gains of a 16-gain matrix EFFECT, as StepValues in document order. */
juce::StringArray matrixGainsOf (const juce::XmlElement* matrix);

/** The gains of the matrix preset with this Id (TemplateType 4). */
juce::StringArray matrixPresetGains (const BinaryXmlWrapper& templates, int presetId);
} // namespace amplora::test
