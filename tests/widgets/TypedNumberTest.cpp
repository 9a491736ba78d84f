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
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseTypedNumber (c.typed);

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

    for (const auto& c : { Case { "-12.5", -12.5 },
                           Case { "-31", -30.0 },
                           Case { "5", 0.0 },
                           Case { "-1e9", -30.0 },
                           Case { "1e9", 0.0 },
                           Case { "-1e400", -30.0 },
                           Case { "abc", -7.0 },
                           Case { "nan", -7.0 } })
        EXPECT_EQ (typedValueInRange (c.typed, range, -7.0), c.value) << '"' << c.typed << '"';
}
