#include "widgets/TypedNumber.h"

namespace
{
bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isDecimalPoint (juce::juce_wchar c)
{
    return c == '.' || c == ',';
}

/** The length of the run of digits starting at index. */
int digitsFrom (const juce::String& text, int index)
{
    int end = index;

    while (isDigit (text[end]))
        ++end;

    return end - index;
}

struct ScannedNumber
{
    double value;
    juce::String rest; // what follows the number
};

std::optional<ScannedNumber> scanNumber (const juce::String& typed)
{
    const auto text = typed.trimStart();
    int end = (text[0] == '+' || text[0] == '-') ? 1 : 0;

    const auto whole = digitsFrom (text, end);
    end += whole;
    int fraction = 0;

    if (isDecimalPoint (text[end]))
    {
        fraction = digitsFrom (text, end + 1);
        end += 1 + fraction;
    }

    if (whole + fraction == 0)
        return std::nullopt;

    // An exponent counts only with its digits: "2e" is 2 followed by text.
    if (text[end] == 'e' || text[end] == 'E')
    {
        const auto sign = (text[end + 1] == '+' || text[end + 1] == '-') ? 1 : 0;

        if (const auto exponent = digitsFrom (text, end + 1 + sign); exponent > 0)
            end += 1 + sign + exponent;
    }

    return ScannedNumber { text.substring (0, end).replaceCharacter (',', '.').getDoubleValue(), text.substring (end) };
}

/** A prefix as the box's list holds it: in lower case, any micro sign as 'u'. */
juce::juce_wchar plainPrefix (juce::juce_wchar c)
{
    if (c == 0xb5 || c == 0x3bc)
        return 'u';

    return juce::CharacterFunctions::toLowerCase (c);
}

int powerOfPrefix (juce::juce_wchar prefix)
{
    switch (prefix)
    {
        case 'u':
            return -6;
        case 'm':
            return -3;
        case 'k':
            return 3;
        default:
            jassertfalse; // a prefix this list does not know
            return 0;
    }
}

/** Exact for the powers the units use: 1600 Hz is 1.6 kHz, not 1600.0000000000002. */
double scaledByPowerOfTen (double value, int power)
{
    double factor = 1.0;

    for (int i = 0; i < std::abs (power); ++i)
        factor *= 10.0;

    return power >= 0 ? value * factor : value / factor;
}
} // namespace

//==============================================================================
TypedUnit::TypedUnit (juce::StringArray symbols, juce::String prefixes, juce::juce_wchar shownPrefix)
    : m_symbols (std::move (symbols)),
      m_prefixes (std::move (prefixes)),
      m_shownPower (shownPrefix == 0 ? 0 : powerOfPrefix (plainPrefix (shownPrefix)))
{
}

TypedUnit TypedUnit::decibels()
{
    return { { "dB" }, {} };
}

TypedUnit TypedUnit::hertz()
{
    return { { "Hz" }, "k" };
}

TypedUnit TypedUnit::milliseconds()
{
    return { { "s", "sec" }, "um", 'm' };
}

TypedUnit TypedUnit::volts()
{
    return { { "V", "Vp", "Vpk" }, "m" };
}

TypedUnit TypedUnit::ohms()
{
    // "R" as the amplifier's own limiter texts write it ("4 R"); the ohm sign in both forms.
    return { { "Ohm", "Ohms", "R", juce::String::charToString (0x3a9), juce::String::charToString (0x2126) }, "k" };
}

TypedUnit TypedUnit::watts()
{
    return { { "W" }, "mk" };
}

std::optional<int> TypedUnit::powerOf (const juce::String& unitText) const
{
    const auto text = unitText.trim();

    if (text.isEmpty())
        return 0;

    const auto prefix = plainPrefix (text[0]);
    const auto takesPrefix = m_prefixes.containsChar (prefix);

    for (const auto& symbol : m_symbols)
    {
        if (text.equalsIgnoreCase (symbol))
            return -m_shownPower;

        if (takesPrefix && text.length() == symbol.length() + 1 && text.endsWithIgnoreCase (symbol))
            return powerOfPrefix (prefix) - m_shownPower;
    }

    if (takesPrefix && prefix == 'k' && text.length() == 1)
        return powerOfPrefix (prefix) - m_shownPower;

    return std::nullopt;
}

//==============================================================================
std::optional<double> parseTypedNumber (const juce::String& text)
{
    if (const auto number = scanNumber (text))
        return number->value;

    return std::nullopt;
}

std::optional<double> parseTypedValue (const juce::String& text, const TypedUnit& unit)
{
    const auto number = scanNumber (text);

    if (! number.has_value())
        return std::nullopt;

    if (const auto power = unit.powerOf (number->rest))
        return scaledByPowerOfTen (number->value, *power);

    return std::nullopt;
}

double typedValueInRange (const juce::String& text, const TypedUnit& unit, juce::Range<double> range, double current)
{
    if (const auto typed = parseTypedValue (text, unit))
        return range.clipValue (*typed);

    return current;
}

void acceptTypedNumbers (juce::Slider& slider, TypedUnit unit)
{
    // The slider hands over its text without its suffix, when it ends with it as written, and
    // keeps the component alive as long as the function.
    slider.valueFromTextFunction = [&slider, unit = std::move (unit)] (const juce::String& text)
    {
        return typedValueInRange (text, unit, slider.getRange(), slider.getValue());
    };
}
