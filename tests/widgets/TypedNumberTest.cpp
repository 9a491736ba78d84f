/*
 * Tests the parsing of what a user types into a number box. parseTypedNumber reads only the number
 * at the start of the text, typedValueInRange fits the result into a range or keeps the current
 * value, and parseTypedValue also checks and scales a unit after the number. Each table pairs
 * typed text with the double expected, a NaN standing for no number at all.
 */
#include <gtest/gtest.h>

#include "widgets/TypedNumber.h"

#include <limits>
#include <string>

TEST (TypedNumber, TheNumberAtTheStartOrNothing)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto none = std::numeric_limits<double>::quiet_NaN(); // no number

    struct Case
    {
        std::string typed;
        double number;
    };

    // Only the first comma or point acts as the decimal separator and the number stops at a second
    // one, so "1,2,3" and "1.2,3" both give 1.2. An exponent counts only with digits, so "2e+"
    // gives 2. Text that overflows a double gives an infinity, while spelled-out infinities and
    // NaNs, and text that starts with a unit, a separator or a lone sign, give nothing.
    const Case cases[] = {
        { "-6", -6.0 },
        { "12.5 dB", 12.5 },
        { "  +3", 3.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1e3", 1000.0 },
        { "-2.5E-1Vpk", -0.25 },
        { "2e", 2.0 }, // an exponent without digits is text after the number
        { "2e+", 2.0 },
        { "1.2.3", 1.2 },
        { "1,5", 1.5 }, // a comma is a decimal point
        { "-6,5 dB", -6.5 },
        { ",5", 0.5 },
        { "5,", 5.0 },
        { "1,6e3", 1600.0 },
        { "1,2,3", 1.2 },
        { "1.2,3", 1.2 },
        { "1e400", inf }, // beyond a double: still a number, the end of any range
        { "-1e400", -inf },
        { "1" + std::string (400, '0'), inf },
        { "abc", none },
        { "", none },
        { "   ", none },
        { "-", none },
        { "+.", none },
        { ".", none },
        { "e5", none },
        { "inf", none },
        { "-inf", none },
        { "Infinity", none },
        { "nan", none },
        { "NaN", none },
        { "dB 6", none },
        { ",", none },
        { "-,", none },
        { ",e5", none },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseTypedNumber (c.typed);

        // NaN compares unequal to everything, so it marks the no-number cases instead of being
        // compared; value_or only feeds the failure message.
        if (std::isnan (c.number))
            EXPECT_FALSE (parsed.has_value()) << '"' << c.typed << "\" gave " << parsed.value_or (0.0);
        else if (! parsed.has_value())
            ADD_FAILURE() << '"' << c.typed << "\" gave no number";
        else
            EXPECT_DOUBLE_EQ (*parsed, c.number) << '"' << c.typed << '"';
    }
}

TEST (TypedNumber, BeyondTheRangeTheNearerEndAndWithoutANumberTheCurrentValue)
{
    const juce::Range<double> range (-30.0, 0.0);

    struct Case
    {
        const char* typed;
        double value;
    };

    // With the range -30 to 0 and a current value of -7, "-1e400" parses to minus infinity and
    // lands on -30, while "nan" and "abc" give no number and keep -7. A unit other than decibels,
    // as in "-6 V", also keeps -7 rather than being read as -6.
    for (const auto& c : { Case { "-12.5", -12.5 },
                           Case { "-31", -30.0 },
                           Case { "5", 0.0 },
                           Case { "-1e9", -30.0 },
                           Case { "1e9", 0.0 },
                           Case { "-1e400", -30.0 },
                           Case { "abc", -7.0 },
                           Case { "nan", -7.0 },
                           Case { "-6,5 dB", -6.5 },
                           Case { "-60 dB", -30.0 },
                           Case { "-6 dBu", -7.0 }, // a unit the box cannot take
                           Case { "-6 V", -7.0 } })
        EXPECT_EQ (typedValueInRange (c.typed, TypedUnit::decibels(), range, -7.0), c.value) << '"' << c.typed << '"';
}

TEST (TypedNumber, EachUnitTakesItsNamesAndUsualPrefixesInAnyCaseAndNothingElse)
{
    constexpr auto none = std::numeric_limits<double>::quiet_NaN(); // the box takes nothing
    // Built from code points: the micro sign and the Greek small mu are both taken as micro, and
    // the capital omega and the ohm sign both as ohms.
    const auto micro = juce::String::charToString (0xb5), greekMu = juce::String::charToString (0x3bc);
    const auto omega = juce::String::charToString (0x3a9), ohmSign = juce::String::charToString (0x2126);

    struct Case
    {
        const char* unitName;
        TypedUnit unit;
        juce::String typed;
        double value; // in the box's own unit
    };

    const auto dB = TypedUnit::decibels(), hz = TypedUnit::hertz(), ms = TypedUnit::milliseconds();
    const auto volts = TypedUnit::volts(), ohms = TypedUnit::ohms(), watts = TypedUnit::watts();
    // A default-constructed unit takes a bare number and nothing after it but spaces.
    const TypedUnit bare;

    // Prefixes scale into the box's unit: "1.6k" for hertz is 1.6 times 1000, 1600, and "50000 us"
    // for milliseconds is 50000 times 0.001, 50. Since case is ignored, a capital M would read as
    // milli, so mega is refused, and decibels take no prefix at all. A lone k stands for kilohertz
    // and kilohms, while a lone m is refused.
    const Case cases[] = {
        { "dB", dB, "-6", -6.0 },
        { "dB", dB, "-6 dB", -6.0 },
        { "dB", dB, "  -6dB  ", -6.0 },
        { "dB", dB, "-6 DB", -6.0 },
        { "dB", dB, "-6,5 db", -6.5 },
        { "dB", dB, "-6 dBu", none },
        { "dB", dB, "-6 dB dB", none },
        { "dB", dB, "-6 mdB", none }, // no prefixes
        { "dB", dB, "-6 k", none },
        { "dB", dB, "6 V", none },
        { "dB", dB, "dB", none },

        { "Hz", hz, "1600", 1600.0 },
        { "Hz", hz, "1600 Hz", 1600.0 },
        { "Hz", hz, "1600hz", 1600.0 },
        { "Hz", hz, "1.6k", 1600.0 },
        { "Hz", hz, "1.6 K", 1600.0 },
        { "Hz", hz, "1.6kHz", 1600.0 },
        { "Hz", hz, "1,6 kHz", 1600.0 },
        { "Hz", hz, "2khz", 2000.0 },
        { "Hz", hz, "2 KHZ", 2000.0 },
        { "Hz", hz, "1e400 Hz", std::numeric_limits<double>::infinity() },
        { "Hz", hz, "2 MHz", none }, // in any case it could be milli
        { "Hz", hz, "2 mHz", none },
        { "Hz", hz, "2 m", none },
        { "Hz", hz, "1.6 k Hz", none },
        { "Hz", hz, "1.6 kk", none },
        { "Hz", hz, "1.6 kHzz", none },
        { "Hz", hz, "1.6 s", none },
        { "Hz", hz, "kHz", none },
        { "Hz", hz, "inf Hz", none },

        { "ms", ms, "50", 50.0 },
        { "ms", ms, "50 ms", 50.0 },
        { "ms", ms, "50MS", 50.0 },
        { "ms", ms, "50 msec", 50.0 },
        { "ms", ms, "0.5 s", 500.0 },
        { "ms", ms, "0,05 S", 50.0 },
        { "ms", ms, "0.05 sec", 50.0 },
        { "ms", ms, "50000 us", 50.0 },
        { "ms", ms, "50000 " + micro + "s", 50.0 },
        { "ms", ms, "50000 " + greekMu + "s", 50.0 },
        { "ms", ms, "50 m", none }, // metres or minutes
        { "ms", ms, "50 min", none },
        { "ms", ms, "0.05 ks", none },
        { "ms", ms, "50 Hz", none },

        { "V", volts, "12,5", 12.5 },
        { "V", volts, "12.5 V", 12.5 },
        { "V", volts, "12.5v", 12.5 },
        { "V", volts, "12.5 Vpk", 12.5 },
        { "V", volts, "12.5 VPK", 12.5 },
        { "V", volts, "12.5 Vp", 12.5 },
        { "V", volts, "12500 mV", 12.5 },
        { "V", volts, "12.5 Vrms", none }, // not a peak voltage
        { "V", volts, "12.5 Vpp", none },
        { "V", volts, "0.0125 kV", none },
        { "V", volts, "12500 m", none },
        { "V", volts, "12.5 W", none },

        { "Ohm", ohms, "4 R", 4.0 },
        { "Ohm", ohms, "4r", 4.0 },
        { "Ohm", ohms, "4,7 Ohm", 4.7 },
        { "Ohm", ohms, "8 ohms", 8.0 },
        { "Ohm", ohms, "8 OHM", 8.0 },
        { "Ohm", ohms, "8 " + omega, 8.0 },
        { "Ohm", ohms, "8" + ohmSign, 8.0 },
        { "Ohm", ohms, "0.008 kOhm", 8.0 },
        { "Ohm", ohms, "0.008k", 8.0 },
        { "Ohm", ohms, "8 mOhm", none },
        { "Ohm", ohms, "4R7", none },
        { "Ohm", ohms, "8 dB", none },

        { "W", watts, "50 W", 50.0 },
        { "W", watts, "50w", 50.0 },
        { "W", watts, "0.05 kW", 50.0 },
        { "W", watts, "50000 mW", 50.0 },
        { "W", watts, "50 VA", none },

        { "bare", bare, "2,3", 2.3 },
        { "bare", bare, "2.3 ", 2.3 }, // as a width shows itself
        { "bare", bare, "2.3 oct", none },
        { "bare", bare, "2.3 Q", none },
        { "bare", bare, "2.3k", none },
        { "bare", bare, "2.3 dB", none },
        { "bare", bare, "abc", none },
    };

    // SCOPED_TRACE tags every failure inside the loop with the unit and the typed text.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.unitName) + " \"" + c.typed + "\"");
        const auto parsed = parseTypedValue (c.typed, c.unit);

        if (std::isnan (c.value))
            EXPECT_FALSE (parsed.has_value()) << "gave " << parsed.value_or (0.0);
        else if (! parsed.has_value())
            ADD_FAILURE() << "gave nothing";
        else
            EXPECT_DOUBLE_EQ (*parsed, c.value);
    }
}
