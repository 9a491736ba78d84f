#include "widgets/TypedNumber.h"

namespace
{
bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** The length of the run of digits starting at index. */
int digitsFrom (const juce::String& text, int index)
{
    int end = index;

    while (isDigit (text[end]))
        ++end;

    return end - index;
}
} // namespace

std::optional<double> parseTypedNumber (const juce::String& typed)
{
    const auto text = typed.trimStart();
    int end = (text[0] == '+' || text[0] == '-') ? 1 : 0;

    const auto whole = digitsFrom (text, end);
    end += whole;
    int fraction = 0;

    if (text[end] == '.')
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

    return text.substring (0, end).getDoubleValue();
}

double typedValueInRange (const juce::String& text, juce::Range<double> range, double current)
{
    if (const auto typed = parseTypedNumber (text))
        return range.clipValue (*typed);

    return current;
}

void acceptTypedNumbers (juce::Slider& slider)
{
    // The slider hands over its text without its suffix and keeps the component alive as long
    // as the function.
    slider.valueFromTextFunction = [&slider] (const juce::String& text)
    {
        return typedValueInRange (text, slider.getRange(), slider.getValue());
    };
}
