#pragma once

#include <juce_core/juce_core.h>

/** Converts EQ preset files of the older format (root KORVA_EQPRESET, revision 1, one child per
    EQ parameter with an "Id" and its display text in "Value") into the EQ block of a preset.

    Such files come from outside the program, so the block built is always complete and in
    range: exactly the 16 parameters of the four bands, Ids 0..15, each with the name and the
    display text of its step. A parameter the file lacks or gives no number for takes the value
    of the flat preset's band; a type text that names no type is "Band"; values beyond a
    parameter's range are clamped to it.
*/
class EQPresetParser
{
public:
    /** The type texts of the file format, in the order of the type steps 0..12. */
    static constexpr int NumTypes = 13;
    static constexpr const char* TypeNames[NumTypes] = {
        "Low Cut 12",
        "Low Cut 6",
        "Low Shelve 12",
        "Low Shelve 9",
        "Low Shelve 6",
        "Low Shelve 3",
        "Band",
        "High Shelve 3",
        "High Shelve 6",
        "High Shelve 9",
        "High Shelve 12",
        "High Cut 6",
        "High Cut 12"
    };

    /** The EQ block ("EQ1 Preset", Id 22, for kind 2; "PEQ1 Preset", Id 12, for kind 6; no
        attributes for other kinds) of an old preset file, or null when root is not one of
        revision 1. */
    static std::unique_ptr<juce::XmlElement> Parse (const juce::XmlElement* root, juce::uint8 kind);

    /** The step 0..12 of the first type name that the text contains, ignoring case
        ("Low Shelve 12 dB/Oct" gives 2); -1 when it contains none. */
    static int TypeToStep (const juce::String& text);

    /** The step of a gain, frequency or width text ("-3.0 dB", "1.60 kHz", "2.3") for the EQ
        parameter id (0..15), not clamped; 0 when it cannot be converted. */
    static int FloatDispToStep (const juce::String& text, int id);
};
