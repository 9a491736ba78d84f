/*
 * Checks the EQ parameter table PeqMetaPreset through the Meta_ functions. These turn steps into
 * display text and into logical values and back, report step limits, and return error codes for a
 * bad table, index, buffer or value. Each of the four bands holds four records in the order type,
 * gain, frequency and width, so record 4 * band + k is parameter k of that band. A record with a
 * negative id ends the table. The fixture's display helper turns any failure into readable text,
 * so a wrong result shows both the code and what was left in the buffer.
 */
#include <gtest/gtest.h>

#include "model/ParameterMetadata.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// These are offsets within a band. Band b's records sit at 4 * b plus these, so 13 is band 4's
// gain and 7 is band 2's width.
constexpr unsigned typeIndex = 0, gainIndex = 1, frequencyIndex = 2, widthIndex = 3;

class ParameterMetadata : public ::testing::Test
{
protected:
    // Runs before every test, as eqBlock in the preset tests also does before it formats a display
    // value.
    void SetUp() override { Meta_SetDefSuffixes(); }

    static std::string display (unsigned index, int step, int variant = 0)
    {
        // Prefilled so an error result shows whether the call cleared the buffer or left it alone.
        char text[64] = "untouched";
        const int result = Meta_StepToDisplay (PeqMetaPreset, index, step, variant, text, sizeof (text));
        // A failure becomes "error N [text]", which can never equal an expected display string, so
        // EXPECT_EQ prints the code and the leftover text.
        return result == 0 ? std::string (text) : "error " + std::to_string (result) + " [" + text + "]";
    }
};
} // namespace

TEST_F (ParameterMetadata, EveryFrequencyStepShowsItsPreferredNumber)
{
    // Sixty-one texts for steps 0 to 60. The steps run twenty to a decade from step 0 (10^1.3) to
    // step 60 (10^4.3), and each is shown rounded to its preferred number with three significant
    // digits.
    const char* expected[] = {
        "20.0 Hz", "22.4 Hz", "25.0 Hz", "28.0 Hz", "31.5 Hz", "35.5 Hz", "40.0 Hz", "45.0 Hz", "50.0 Hz", "56.0 Hz", "63.0 Hz", "71.0 Hz", "80.0 Hz", "90.0 Hz", "100 Hz", "112 Hz", "125 Hz", "140 Hz", "160 Hz", "180 Hz", "200 Hz", "224 Hz", "250 Hz", "280 Hz", "315 Hz", "355 Hz", "400 Hz", "450 Hz", "500 Hz", "560 Hz", "630 Hz", "710 Hz", "800 Hz", "900 Hz", "1.00 kHz", "1.12 kHz", "1.25 kHz", "1.40 kHz", "1.60 kHz", "1.80 kHz", "2.00 kHz", "2.24 kHz", "2.50 kHz", "2.80 kHz", "3.15 kHz", "3.55 kHz", "4.00 kHz", "4.50 kHz", "5.00 kHz", "5.60 kHz", "6.30 kHz", "7.10 kHz", "8.00 kHz", "9.00 kHz", "10.0 kHz", "11.2 kHz", "12.5 kHz", "14.0 kHz", "16.0 kHz", "18.0 kHz", "20.0 kHz"
    };
    static_assert (std::size (expected) == 61);

    // Every band's frequency record must show the same texts, so a fault in one band's record is
    // reported with its band number.
    for (unsigned band = 0; band < 4; ++band)
        for (int step = 0; step <= 60; ++step)
            EXPECT_EQ (display (4 * band + frequencyIndex, step), expected[step]) << "band " << band + 1 << " step " << step;
}

TEST_F (ParameterMetadata, EveryGainStepShowsOneDecimalInDecibels)
{
    for (int step = 0; step <= 480; ++step)
    {
        char expected[32];
        // Step 240 is 0 dB and each step is 0.1 dB, so step 210 gives (210 - 240) / 10 = -3.0 dB.
        // printf's own formatting of the same value is the expectation.
        std::snprintf (expected, sizeof (expected), "%.1f dB", (step - 240) / 10.0);
        EXPECT_EQ (display (gainIndex, step), expected) << "step " << step;
    }

    // Spot checks written out, including the sign at and around zero.
    for (auto [step, text] : { std::pair { 0, "-24.0 dB" }, { 210, "-3.0 dB" }, { 239, "-0.1 dB" }, { 240, "0.0 dB" }, { 245, "0.5 dB" }, { 480, "24.0 dB" } })
        EXPECT_EQ (display (13, step), text) << "step " << step;
}

TEST_F (ParameterMetadata, WidthShowsOneDecimalAndATrailingBlank)
{
    for (int step = 0; step <= 59; ++step)
    {
        char expected[32];
        // Width starts at 0.1 and rises 0.1 per step, so step 59 is 6.0. The text ends in a blank
        // where the other records have a unit.
        std::snprintf (expected, sizeof (expected), "%.1f ", 0.1 + step / 10.0);
        EXPECT_EQ (display (widthIndex, step), expected) << "step " << step;
    }

    // Band 2's width (index 7) at step 22 is 0.1 + 22 / 10 = 2.3.
    EXPECT_EQ (display (7, 22), "2.3 ");
}

TEST_F (ParameterMetadata, TypeShowsItsItemOrTheNumberOutsideTheItems)
{
    const char* items[] = { "LoCut12", "LoCut6", "LoShelve12", "LoShelve9", "LoShelve6", "LoShelve3", "Band", "HiShelve3", "HiShelve6", "HiShelve9", "HiShelve12", "HiCut6", "HiCut12" };

    // Index 12 is band 4's type. Steps 0 to 12 name the thirteen items in order, with step 6 being
    // Band.
    for (int step = 0; step <= 12; ++step)
        EXPECT_EQ (display (12, step), items[step]);

    // A step outside 0..12 shows as its plain number instead of an item name.
    EXPECT_EQ (display (typeIndex, 13), "13");
    EXPECT_EQ (display (typeIndex, -1), "-1");
    EXPECT_EQ (display (typeIndex, 6, 1), "6") << "a missing variant 1 gives the number";
    EXPECT_EQ (display (typeIndex, 6, 2), "Band") << "other missing variants fall back to the items";
}

TEST_F (ParameterMetadata, RecordsDescribeTheFourBands)
{
    for (unsigned index = 0; index < 16; ++index)
    {
        // Each record must carry its own index as id and a name that starts with its band number;
        // for example, index 9 starts with "3: ".
        const MetaRecord& record = PeqMetaPreset[index];
        EXPECT_EQ (record.id, (int) index);
        EXPECT_EQ (std::string (record.name).substr (0, 3), std::to_string (index / 4 + 1) + ": ");

        int minStep = -99, maxStep = -99;
        EXPECT_EQ (Meta_GetMinStep (PeqMetaPreset, index, &minStep), 0);
        EXPECT_EQ (Meta_GetMaxStep (PeqMetaPreset, index, &maxStep), 0);
        EXPECT_EQ (minStep, 0);
        // Maximum steps by position in the band: type 12, gain 480, frequency 60 and width 59.
        // Every minimum is 0.
        const int maxSteps[] = { 12, 480, 60, 59 };
        EXPECT_EQ (maxStep, maxSteps[index % 4]);
    }

    EXPECT_STREQ (PeqMetaPreset[8].name, "3: Type");
    EXPECT_STREQ (PeqMetaPreset[15].name, "4: Width");
    // The entry after the last band is the terminator that the functions search for.
    EXPECT_LT (PeqMetaPreset[16].id, 0);
}

TEST_F (ParameterMetadata, IndexPastTheTableOrNoTableIsRefused)
{
    int step = 77;
    char text[16] = "untouched";

    // Runs once with the real table at index 16, which is the terminator itself, and once with no
    // table at index 0. Both count as a bad index.
    for (const MetaRecord* table : { PeqMetaPreset, (const MetaRecord*) nullptr })
    {
        const unsigned index = table == nullptr ? 0u : 16u;
        EXPECT_EQ (Meta_GetMinStep (table, index, &step), MTA_ErrIndex);
        EXPECT_EQ (Meta_GetMaxStep (table, index, &step), MTA_ErrIndex);
        EXPECT_EQ (Meta_LogicalToStep (table, index, &step, 1.0), MTA_ErrIndex);
        // A null output pointer still yields MTA_ErrIndex here, so the index is checked before the
        // pointer.
        EXPECT_EQ (Meta_StepToLogical (table, index, 0, nullptr), MTA_ErrIndex);
        EXPECT_EQ (Meta_StepToDisplay (table, index, 0, 0, text, sizeof (text)), MTA_ErrIndex);
        // An error clears the display buffer. The buffer is then refilled so the next round can
        // see it cleared again.
        EXPECT_STREQ (text, "");
        std::strcpy (text, "untouched");
    }

    // The largest unsigned index is refused without writing the step, which keeps its 77.
    EXPECT_EQ (Meta_GetMinStep (PeqMetaPreset, 0xffffffffu, &step), MTA_ErrIndex);
    EXPECT_EQ (step, 77);
}

TEST_F (ParameterMetadata, ATableWithoutTerminatorInReachIsNoTable)
{
    // 102 copies of the gain record with the terminator at position 101. That is more than 100
    // records before the end, so even index 0 is refused.
    std::vector<MetaRecord> records (102, PeqMetaPreset[1]);
    records[101].id = -1;
    int step = 0;
    EXPECT_EQ (Meta_GetMaxStep (records.data(), 0, &step), MTA_ErrIndex);

    // A terminator at position 100 leaves exactly 100 records, the most accepted. Index 99 is a
    // gain copy whose maximum is 480.
    records[100].id = -1; // exactly 100 records
    EXPECT_EQ (Meta_GetMaxStep (records.data(), 99, &step), 0);
    EXPECT_EQ (step, 480);
}

TEST_F (ParameterMetadata, DisplayTextIsBoundedByTheBuffer)
{
    char text[8] = "xxxxxxx";
    // Step 38 shows "1.60 kHz", but a five-byte buffer keeps only four characters and the
    // terminator, leaving byte 5 unwritten.
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, frequencyIndex, 38, 0, text, 5), 0);
    EXPECT_STREQ (text, "1.60");
    EXPECT_EQ (text[5], 'x');

    std::strcpy (text, "xxxxxxx");
    // With room for just the terminator, the text is empty and the result is still 0.
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, typeIndex, 2, 0, text, 1), 0);
    EXPECT_STREQ (text, "");
    EXPECT_EQ (text[1], 'x');

    text[0] = 'y';
    // A zero size or a null buffer is an index error rather than a truncation.
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, frequencyIndex, 38, 0, text, 0), MTA_ErrIndex);
    EXPECT_EQ (text[0], 'y') << "nothing is written into a zero-size buffer";
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, frequencyIndex, 38, 0, nullptr, 64), MTA_ErrIndex);
}

TEST_F (ParameterMetadata, StepsBeyondTheIntRangeOfTheAxisAreAnError)
{
    char text[64] = "untouched";
    const int big = std::numeric_limits<int>::max();
    // Steps whose position on the frequency axis would leave the int range fail with MTA_ErrRange
    // and clear the buffer.
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, frequencyIndex, big, 0, text, sizeof (text)), MTA_ErrRange);
    EXPECT_STREQ (text, "");
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, frequencyIndex, std::numeric_limits<int>::min(), 0, text, sizeof (text)), MTA_ErrRange);

    // Large but representable axis steps: the value overflows, still an error and no text.
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, frequencyIndex, 400000000, 0, text, sizeof (text)), MTA_ErrRange);
    // 400000000 steps would give 10^(1.3 + 20000000), which no double holds, so the result is the
    // same range error and empty text.
    EXPECT_STREQ (text, "");

    // The linear records still format huge steps, bounded by the buffer.
    EXPECT_EQ (Meta_StepToDisplay (PeqMetaPreset, gainIndex, big, 0, text, sizeof (text)), 0);
    // (2147483647 - 240) / 10 = 214748340.7, so the gain record formats INT_MAX without
    // overflowing.
    EXPECT_EQ (std::string (text), "214748340.7 dB");
}

TEST_F (ParameterMetadata, ValuesConvertToStepsWithoutClamping)
{
    struct Case
    {
        unsigned index;
        double value;
        int step;
    };

    // Linear records divide by their step size, and frequency counts twenty steps per decade from
    // 10^1.3, each result rounded to the nearest step. For example, 1000 Hz gives (3 - 1.3) * 20 =
    // 34 and 1.6 Hz gives (0.204 - 1.3) * 20 ≈ -22. Values past the ends are not clamped, so 30 dB
    // gives step 540.
    for (auto [index, value, expected] : { Case { gainIndex, -3.0, 210 },
                                           Case { gainIndex, 0.0, 240 },
                                           Case { gainIndex, 30.0, 540 },
                                           Case { gainIndex, -30.0, -60 },
                                           Case { frequencyIndex, 1000.0, 34 },
                                           Case { frequencyIndex, 1500.0, 38 }, // 1585 Hz is nearer than 1413 Hz
                                           Case { frequencyIndex, 1450.0, 37 },
                                           Case { frequencyIndex, 12000.0, 56 },
                                           Case { frequencyIndex, 11800.0, 55 }, // its axis step lies half-way
                                           Case { frequencyIndex, 22.0, 1 },
                                           Case { frequencyIndex, 1600.0, 38 },
                                           Case { frequencyIndex, 20000.0, 60 },
                                           Case { frequencyIndex, 20.0, 0 },
                                           Case { frequencyIndex, 1.6, -22 },
                                           Case { widthIndex, 2.3, 22 },
                                           Case { widthIndex, 0.1, 0 },
                                           Case { widthIndex, 6.0, 59 } })
    {
        // Prefilled so a call that returns 0 without writing would show up as -999.
        int step = -999;
        EXPECT_EQ (Meta_LogicalToStep (PeqMetaPreset, index, &step, value), 0) << value;
        EXPECT_EQ (step, expected) << "index " << index << " value " << value;
    }
}

TEST_F (ParameterMetadata, ValuesWithoutAStepLeaveTheStepUnchanged)
{
    struct Case
    {
        unsigned index;
        double value;
        int result;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Type is an enumeration (MTA_ErrKind), and a frequency at or below zero has no logarithm
    // (MTA_ErrLogZero). NaN, the infinities and steps beyond int give MTA_ErrRange; for example, a
    // width of 3e8 would be a step of about 3e9.
    for (auto [index, value, expected] : { Case { typeIndex, 6.0, MTA_ErrKind },
                                           Case { frequencyIndex, 0.0, MTA_ErrLogZero },
                                           Case { frequencyIndex, -100.0, MTA_ErrLogZero },
                                           Case { frequencyIndex, nan, MTA_ErrRange },
                                           Case { frequencyIndex, inf, MTA_ErrRange },
                                           Case { frequencyIndex, -inf, MTA_ErrRange },
                                           Case { gainIndex, nan, MTA_ErrRange },
                                           Case { gainIndex, 1e300, MTA_ErrRange },
                                           Case { gainIndex, -1e10, MTA_ErrRange },
                                           Case { widthIndex, 3e8, MTA_ErrRange } })
    {
        int step = 77;
        EXPECT_EQ (Meta_LogicalToStep (PeqMetaPreset, index, &step, value), expected) << "index " << index << " value " << value;
        // No failing call may touch the step.
        EXPECT_EQ (step, 77);
    }

    // With a valid index and value, a null step pointer is reported as its own error.
    EXPECT_EQ (Meta_LogicalToStep (PeqMetaPreset, gainIndex, nullptr, 1.0), MTA_ErrNull);
}

TEST_F (ParameterMetadata, TheEndStepsHaveTheirExactValuesWhichTurnBackIntoThem)
{
    struct Case
    {
        unsigned index;
        int step;
        double value;
    };

    for (auto [index, step, value] : { Case { gainIndex, 0, -24.0 },
                                       Case { gainIndex, 480, 24.0 },
                                       Case { frequencyIndex, 0, std::pow (10.0, 1.3) }, // not the 20.0 it shows
                                       Case { frequencyIndex, 60, std::pow (10.0, 4.3) },
                                       Case { widthIndex, 0, 0.1 },
                                       Case { widthIndex, 59, 6.0 },
                                       Case { typeIndex, 6, 6.0 } })
    {
        double logical = 0.0;
        // The end steps map to the exact range ends. Frequency step 0 is 10^1.3 ≈ 19.95 Hz,
        // although it displays as 20.0 Hz.
        ASSERT_EQ (Meta_StepToLogical (PeqMetaPreset, index, step, &logical), 0) << "index " << index << " step " << step;
        // The tolerance is relative because the values span 0.1 to about 20000.
        EXPECT_NEAR (logical, value, 1e-9 * std::abs (value)) << "index " << index << " step " << step;

        if (index == typeIndex)
            continue; // an enumeration has no step destination

        int back = -1;
        EXPECT_EQ (Meta_LogicalToStep (PeqMetaPreset, index, &back, logical), 0);
        // Converting the exact value back must land on the same step, so rounding never pushes an
        // end step one off.
        EXPECT_EQ (back, step) << "index " << index;
    }

    // A null value pointer gives MTA_ErrNull once the index and step are valid.
    EXPECT_EQ (Meta_StepToLogical (PeqMetaPreset, gainIndex, 0, nullptr), MTA_ErrNull);
}

TEST_F (ParameterMetadata, FrequenciesFarAboveTheRangeStillGiveAStep)
{
    // The frequency's axis grows with the logarithm, so a huge value is only a large step.
    int step = 0;
    EXPECT_EQ (Meta_LogicalToStep (PeqMetaPreset, frequencyIndex, &step, 1e12), 0);
    // log10(1e12) = 12 gives step (12 - 1.3) * 20 = 214, the same as (960 - 104) / 4. No clamp to
    // 60 applies.
    EXPECT_EQ (step, (960 - 104) / 4);
}
