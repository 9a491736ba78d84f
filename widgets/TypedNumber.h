#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/*  What the program's number boxes take from typed text. Every editable number box follows
    one rule: a number, with a point or a comma as its decimal point, then nothing or a unit the
    box takes, in any letter case and with the prefixes usual for it ("1,6 kHz" and "1600 Hz" in
    a frequency box, "0.5 s" and "500 ms" in a delay box). Text without a number, or with a unit
    the box cannot take, changes nothing; a number beyond the box's range takes the nearer end
    of it.
*/

/** The unit a number box shows its value in, and how a user may name it after a number. */
class TypedUnit
{
public:
    /** A box of plain numbers: nothing may follow the number. */
    TypedUnit() = default;

    /** symbols: the unit's names ("V", "Vpk"), read in any letter case. prefixes: those the
        symbols take, of "u" (micro, also typed as a micro sign), "m" (milli) and "k" (kilo);
        "M" is not among them, as in any letter case it could not be told from milli. A "k"
        may also stand alone for the unit ("1.6k"); "m" never does, as it reads as metres or
        minutes. shownPrefix: the prefix of the box's own value (0, or 'm' for milliseconds). */
    TypedUnit (juce::StringArray symbols, juce::String prefixes, juce::juce_wchar shownPrefix = 0);

    /** The units of the program's number boxes. */
    static TypedUnit decibels();
    static TypedUnit hertz();
    static TypedUnit milliseconds();
    static TypedUnit volts();
    static TypedUnit ohms();
    static TypedUnit watts();

    /** The power of ten that turns a number followed by unitText (blanks around it ignored)
        into the box's value: 0 for no unit or the box's own, 3 for "s" in a box of
        milliseconds; nothing when the box cannot take that unit. */
    std::optional<int> powerOf (const juce::String& unitText) const;

private:
    juce::StringArray m_symbols;
    juce::String m_prefixes;
    int m_shownPower = 0;
};

/** The number at the start of a text ("-6", "12.5 dB", "+1e3", ".5", "1,5"), blanks before it
    skipped and whatever follows it ignored; a comma stands for the decimal point. Nothing when
    the text does not start with a number: letters, a lone sign or point, and "inf" or "nan",
    which JUCE's own conversion would read as numbers. A number too large for a double comes
    back infinite, so that a range still takes its end. */
std::optional<double> parseTypedNumber (const juce::String& text);

/** The value a box of that unit reads in typed text: its number in the box's own unit;
    nothing when the text holds no number, or anything after it but a unit the box takes. */
std::optional<double> parseTypedValue (const juce::String& text, const TypedUnit& unit);

/** What a box of that unit and range takes from the text: the typed value, the nearer end of
    the range when the value lies beyond it, or current when the text holds no value for it. */
double typedValueInRange (const juce::String& text, const TypedUnit& unit, juce::Range<double> range, double current);

/** Makes the slider's own text box follow the rule for a box of that unit: a text without a
    value for it leaves the slider as it was and notifies nobody (the box shows the value
    again); a value beyond the range takes its nearer end. */
void acceptTypedNumbers (juce::Slider& slider, TypedUnit unit);
