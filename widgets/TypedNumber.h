#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/*  What the program's number boxes take from typed text. Every editable number box follows
    one rule: text without a number changes nothing, and a number beyond the box's range takes
    the nearer end of it.
*/

/** The number at the start of a typed text ("-6", "12.5 dB", "+1e3", ".5"), blanks before it
    skipped and whatever follows it (a unit) ignored; nothing when the text does not start
    with a number: letters, a lone sign or point, and "inf" or "nan", which JUCE's own
    conversion would read as numbers. A number too large for a double comes back infinite, so
    that a range still takes its end. */
std::optional<double> parseTypedNumber (const juce::String& text);

/** What a box with that range takes from the text: the typed number, the nearer end of the
    range when the number lies beyond it, or current when the text holds no number. */
double typedValueInRange (const juce::String& text, juce::Range<double> range, double current);

/** Makes the slider's own text box follow the rule: a text without a number leaves the slider
    as it was and notifies nobody (the box shows the value again); a number beyond the range
    takes its nearer end. */
void acceptTypedNumbers (juce::Slider& slider);
