/*
 * Tests the parameter metadata conversions that turn a step number into logical, display or text
 * values and back, using PeqMetaPreset records. An MTA_Request describes one side of a conversion:
 * data pointer, data type, number type or text variant, kind (step, logical or display), optional
 * unit, format word and buffer size. A record's axis converter, or MTA_PropCnvNumber and
 * MTA_PropCnvEnum directly, reads the source request and fills the destination. It returns 0, a
 * positive text length, or a negative MTA_Err code. Lower-level functions are also tested on their
 * own: unit text variants, the linear and R80 axis domains, SI unit conversion and unit casts.
 */
#include <gtest/gtest.h>

#include "model/MetaConversion.h"
#include "model/ParameterMetadata.h"

#include <cmath>
#include <string>

namespace
{
class MetaConversion : public ::testing::Test
{
protected:
    // Text formatting reads a global suffix table, so each test starts from the default suffix
    // set.
    void SetUp() override { Meta_SetDefSuffixes(); }

    // A source request that reads an int step; unit, format and size stay zero.
    static MTA_Request stepSource (int& step) { return { &step, MTA_DataNumber, MTA_NumInt, MTA_KindStep, nullptr, 0, 0 }; }

    // For text the third field holds the unit text variant rather than a number type, and size
    // bounds the buffer including its terminator.
    static MTA_Request textDestination (char* text, uint32_t size, int variant = 0)
    {
        return { text, MTA_DataText, variant, MTA_KindDisplay, nullptr, 0, size };
    }

    // Converts an int step to text through the record's axis converter. A negative result comes
    // back as "error N", so a failing case shows which error occurred.
    static std::string convertToText (const MetaRecord& record, int step, int variant = 0, uint32_t format = 0)
    {
        char text[64] = "";
        MTA_Request source = stepSource (step);
        MTA_Request destination = textDestination (text, sizeof (text), variant);
        destination.format = format;
        // The converter is reached through the record's own axis, as callers elsewhere in the
        // model would reach it.
        const int result = record.axis->converter (&record, &destination, &source);
        return result < 0 ? "error " + std::to_string (result) : std::string (text);
    }

    // As the expected texts show, record 1 behaves as a gain in dB and record 2 as a frequency in
    // Hz.
    const MetaRecord& gain = PeqMetaPreset[1];
    const MetaRecord& frequency = PeqMetaPreset[2];
};
} // namespace

TEST_F (MetaConversion, UnitTextsFollowTheVariant)
{
    struct Case
    {
        const MTA_Unit* unit;
        int variant;
        const char* text;
    };

    // Variant 2 gives the long name and variant 3 the bracketed one. An unknown variant such as 7
    // falls back to the short text. A null unit gives empty text, and the null unit's variants 0
    // and 1 are empty too.
    for (auto [unit, variant, expected] : { Case { &MTA_UnitHz, 0, "Hz" },
                                            Case { &MTA_UnitHz, 2, "Hertz" },
                                            Case { &MTA_UnitHz, 3, "[Hz]" },
                                            Case { &MTA_UnitHz, 7, "Hz" },
                                            Case { &MTA_UnitSec, 2, "Sec" },
                                            Case { &MTA_UnitdBAttn, 2, "dB Attenuation" },
                                            Case { &MTA_UnitNull, 0, "" },
                                            Case { &MTA_UnitNull, 1, "" },
                                            Case { &MTA_UnitNull, 3, "[Null]" },
                                            Case { nullptr, 0, "" } })
    {
        char text[32] = "untouched";
        // The return value is the number of characters written, not counting the terminator, and
        // the buffer is overwritten even when the text is empty.
        EXPECT_EQ (MTA_CopyUnitStr (unit, text, sizeof (text), variant), (int) std::string (expected).size());
        EXPECT_STREQ (text, expected);
    }

    // A three-byte buffer keeps two characters plus the terminator. The count returned is what was
    // written, 2, not the full length of "Hertz".
    char small[3];
    EXPECT_EQ (MTA_CopyUnitStr (&MTA_UnitHz, small, sizeof (small), 2), 2);
    EXPECT_STREQ (small, "He");
}

TEST_F (MetaConversion, DisplayTextVariantsReachTheUnitText)
{
    // Step 38 of the frequency shows as "1.60 k" followed by the unit text for the chosen variant.
    EXPECT_EQ (convertToText (frequency, 38, 2), "1.60 kHertz");
    EXPECT_EQ (convertToText (frequency, 38, 3), "1.60 k[Hz]");
    EXPECT_EQ (convertToText (gain, 210, 2), "-3.0 dB Gain");
}

TEST_F (MetaConversion, RequestFormatOverridesTheRecordAndCanDropTheUnit)
{
    // A nonzero request format replaces the record's own format. 0x903 shows three digits with the
    // unit, while the other two words drop the unit and leave only the trailing space.
    EXPECT_EQ (convertToText (gain, 210, 0, 0x903), "-3.00 dB");
    EXPECT_EQ (convertToText (gain, 210, 0, 0x4011), "-3.0 ");
    EXPECT_EQ (convertToText (frequency, 38, 0, 0x4201), "1600 ");
}

TEST_F (MetaConversion, RecordFormatAppliesOnlyInItsOwnUnit)
{
    // The gain shown as an attenuation uses the unit's default (no decimals).
    int step = 210;
    char text[32] = "";
    MTA_Request source = stepSource (step);
    MTA_Request destination = textDestination (text, sizeof (text));
    destination.unit = &MTA_UnitdBAttn;
    // A positive result is the text length. Step 210 is -3 dB of gain, which becomes 3 dB once
    // cast into attenuation.
    EXPECT_GT (MTA_PropCnvNumber (&gain, &destination, &source), 0);
    EXPECT_STREQ (text, "3 dB");
}

TEST_F (MetaConversion, NumberDestinations)
{
    int step = 38;
    MTA_Request source = stepSource (step);

    double logical = 0.0;
    MTA_Request destination { &logical, MTA_DataNumber, MTA_NumDouble, MTA_KindLogical, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    // A logical destination receives the exact axis value, about 1585 for step 38, while the
    // display kind below gives 1600.
    EXPECT_NEAR (logical, std::pow (10.0, 256 / 80.0), 1e-9) << "the exact value, not the preferred number";
    EXPECT_EQ (destination.unit, &MTA_UnitHz) << "a null unit becomes the record's";

    double shown = 0.0;
    destination = { &shown, MTA_DataNumber, MTA_NumDouble, MTA_KindDisplay, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    EXPECT_DOUBLE_EQ (shown, 1600.0);

    int rounded = 0;
    destination = { &rounded, MTA_DataNumber, MTA_NumInt, MTA_KindDisplay, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    EXPECT_EQ (rounded, 1600);

    int stepOut = 0;
    // Converting a step to a step returns the source step unchanged.
    destination = { &stepOut, MTA_DataNumber, MTA_NumInt, MTA_KindStep, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    EXPECT_EQ (stepOut, 38);

    double q23 = 0.0;
    // For the Q23 number type the step is scaled by 2 to the power of -23, so 38 becomes 38 /
    // 8388608.
    destination = { &q23, MTA_DataNumber, MTA_NumQ23, MTA_KindStep, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    EXPECT_DOUBLE_EQ (q23, 38.0 / 8388608.0);

    MTA_Value unitized { 0.0, &MTA_UnitHz };
    // A unitized step result carries a null unit, and the earlier Hz is cleared. The same unitized
    // type is refused for a display destination with MTA_ErrNumType.
    destination = { &unitized, MTA_DataNumber, MTA_NumUnitized, MTA_KindStep, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    EXPECT_EQ (unitized.value, 38.0);
    EXPECT_EQ (unitized.unit, nullptr);

    destination = { &unitized, MTA_DataNumber, MTA_NumUnitized, MTA_KindDisplay, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), MTA_ErrNumType);

    destination = { nullptr, MTA_DataNumber, MTA_NumDouble, MTA_KindDisplay, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0) << "a number request without data is accepted";
}

TEST_F (MetaConversion, SourcesInOtherUnitsAreCast)
{
    // 3 dB of attenuation is -3 dB of gain.
    double attenuation = 3.0;
    // The source unit differs from the record's, so the value is cast into the record's unit
    // before being mapped to a step. 3 dB of attenuation lands on step 210, the same step that
    // shows as -3 dB of gain.
    MTA_Request source { &attenuation, MTA_DataNumber, MTA_NumDouble, MTA_KindLogical, &MTA_UnitdBAttn, 0, 0 };
    int step = 0;
    MTA_Request destination { &step, MTA_DataNumber, MTA_NumInt, MTA_KindStep, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&gain, &destination, &source), 0);
    EXPECT_EQ (step, 210);

    // A period of 1 ms is 1 kHz.
    double period = 0.001;
    // Seconds invert to hertz: 0.001 s is 1000 Hz, which lands on step 34, four steps below the
    // 1600 Hz of step 38.
    source = { &period, MTA_DataNumber, MTA_NumDouble, MTA_KindDisplay, &MTA_UnitSec, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 0);
    EXPECT_EQ (step, 34);

    // dB gain has no relation to frequency, so the cast fails with MTA_ErrDimension.
    source.unit = &MTA_UnitdBGain;
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), MTA_ErrDimension);
}

TEST_F (MetaConversion, MalformedRequestsAreRefused)
{
    int step = 38;
    char text[16] = "";
    MTA_Request source = stepSource (step);
    MTA_Request destination = textDestination (text, sizeof (text));

    // A null record, source or destination each gives MTA_ErrNull.
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, nullptr, &source), MTA_ErrNull);
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, nullptr), MTA_ErrNull);
    EXPECT_EQ (MTA_PropCnvNumber (nullptr, &destination, &source), MTA_ErrNull);

    // A text source is refused with MTA_ErrDataType, and so is a unitized source below, with
    // MTA_ErrNumType.
    MTA_Request textSource { text, MTA_DataText, 0, MTA_KindStep, nullptr, 0, sizeof (text) };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &textSource), MTA_ErrDataType);

    MTA_Value value { 1.0, nullptr };
    MTA_Request unitizedSource { &value, MTA_DataNumber, MTA_NumUnitized, MTA_KindLogical, nullptr, 0, 0 };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &unitizedSource), MTA_ErrNumType);

    // Kind 3 is refused as either the source or the destination kind with MTA_ErrKind. Each kind
    // is restored afterwards so the later checks start from a valid request.
    source.kind = 3;
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), MTA_ErrKind);
    source.kind = MTA_KindStep;

    destination.kind = 3;
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), MTA_ErrKind);
    destination.kind = MTA_KindDisplay;

    // A text destination of size 0 gives MTA_ErrIndex, and a data type of 5 gives MTA_ErrDataType.
    destination.size = 0;
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), MTA_ErrIndex);
    destination = { text, 5, 0, MTA_KindStep, nullptr, 0, sizeof (text) };
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), MTA_ErrDataType);

    // A text destination asked for the step gets the step's number.
    destination = textDestination (text, sizeof (text));
    destination.kind = MTA_KindStep;
    // The result 2 is the length of the text "38".
    EXPECT_EQ (MTA_PropCnvNumber (&frequency, &destination, &source), 2);
    EXPECT_STREQ (text, "38");

    // Formatting needs a text request.
    double number = 0.0;
    MTA_Request numberDestination { &number, MTA_DataNumber, MTA_NumDouble, MTA_KindDisplay, nullptr, 0, 0 };
    MTA_Value shown { 1.0, &MTA_UnitHz };
    // MTA_ValFormatUnitized refuses a number destination even when it is given a valid unitized
    // value.
    EXPECT_EQ (MTA_ValFormatUnitized (&frequency, &numberDestination, &shown), MTA_ErrDataType);
}

TEST_F (MetaConversion, EnumerationsHaveNoStepDestinationAndShowItemsByVariant)
{
    MetaRecord record = PeqMetaPreset[0];
    // Items are split by newlines and variants by form feeds. Variant 0 is a, b, c; variant 1 is
    // empty; variant 2 is A, an empty item, then C.
    record.enumText = "a\nb\nc\f\fA\n\nC";

    EXPECT_EQ (convertToText (record, 1, 0), "b");
    EXPECT_EQ (convertToText (record, 1, 1), "b") << "an empty variant falls back to variant 0";
    EXPECT_EQ (convertToText (record, 0, 2), "A");
    EXPECT_EQ (convertToText (record, 1, 2), "1") << "an empty item gives the number";
    // Step 3 is past the three items of variant 0, so it shows as its number.
    EXPECT_EQ (convertToText (record, 3, 0), "3");
    EXPECT_EQ (convertToText (record, 0, 3), "a") << "a missing variant other than 1 falls back to variant 0";

    record.enumText = nullptr;
    // Without enum text every step shows as its number.
    EXPECT_EQ (convertToText (record, 4, 0), "4");

    int step = 5;
    MTA_Request source = stepSource (step);
    int out = -1;
    MTA_Request destination { &out, MTA_DataNumber, MTA_NumInt, MTA_KindStep, nullptr, 0, 0 };
    // An enumeration refuses a step destination with MTA_ErrKind and leaves the output untouched.
    // Logical and display destinations both receive the step number itself.
    EXPECT_EQ (MTA_PropCnvEnum (&record, &destination, &source), MTA_ErrKind);
    EXPECT_EQ (out, -1);

    for (int kind : { MTA_KindLogical, MTA_KindDisplay })
    {
        destination.kind = kind;
        EXPECT_EQ (MTA_PropCnvEnum (&record, &destination, &source), 0);
        EXPECT_EQ (out, 5);
    }
}

TEST_F (MetaConversion, LinearDomainWithAKnee)
{
    // With scale 1 and offset 0, steps equal values up to the knee at 10. Past the knee each step
    // adds the slope of 2, so step 15 is 10 + 5 * 2 = 20, and converting back recovers every step.
    MetaRecord record = PeqMetaPreset[1];
    record.scale = 1.0;
    record.offset = 0.0;
    record.knee = 10.0;
    record.slope2 = 2.0;

    for (auto [axisStep, value] : { std::pair { 5, 5.0 }, { 10, 10.0 }, { 15, 20.0 } })
    {
        MTA_Value v { 0.0, nullptr };
        int a = axisStep;
        EXPECT_EQ (MTA_DomainLin (&record, MTA_DomainLogical, &v, &a), 0);
        EXPECT_DOUBLE_EQ (v.value, value);

        a = -1;
        EXPECT_EQ (MTA_DomainLin (&record, MTA_DomainToStep, &v, &a), 0);
        EXPECT_EQ (a, axisStep);
    }
}

TEST_F (MetaConversion, R80DomainRoundsLikeTheDisplay)
{
    struct Case
    {
        int axisStep;
        double shown;
    };

    // Below 1 the series continues downwards (negative axis steps).
    for (auto [axisStep, expected] : { Case { 0, 1.0 }, Case { 79, 9.75 }, Case { 80, 10.0 }, Case { -1, 0.975 }, Case { -80, 0.1 }, Case { 104, 20.0 } })
    {
        MTA_Value v { 0.0, nullptr };
        int a = axisStep;
        EXPECT_EQ (MTA_DomainIso3R80 (&frequency, MTA_DomainDisplay, &v, &a), 0);
        EXPECT_NEAR (v.value, expected, 1e-12) << axisStep;
    }

    // A value of 1e-21 is refused with MTA_ErrLogZero, yet the step is still written, set to
    // -2000.
    MTA_Value v { 1e-21, nullptr };
    int a = 5;
    EXPECT_EQ (MTA_DomainIso3R80 (&frequency, MTA_DomainToStep, &v, &a), MTA_ErrLogZero);
    EXPECT_EQ (a, -2000);

    v.value = 0.5;
    EXPECT_EQ (MTA_DomainIso3R80 (&frequency, MTA_DomainToStep, &v, &a), 0);
    EXPECT_EQ (a, -23) << "truncated toward zero below 1";
    // Direction value 3 is neither logical, display nor to-step, so MTA_ErrKind is returned.
    EXPECT_EQ (MTA_DomainIso3R80 (&frequency, 3, &v, &a), MTA_ErrKind);
}

TEST_F (MetaConversion, UnitConversionAndCasts)
{
    MTA_Value result { 0.0, nullptr };
    // Converting 20 dB of gain to SI gives a factor of 10, and the result's unit is MTA_UnitNull.
    EXPECT_EQ (MTA_UnitSIConverter_Std (&MTA_UnitdBGain, &result, MTA_UnitToSI, 20.0), 0);
    EXPECT_NEAR (result.value, 10.0, 1e-12);
    EXPECT_EQ (result.unit, &MTA_UnitNull);

    // Coming back from SI, a factor of 0 gives MTA_ErrLogZero but still stores -400 dB. A factor
    // of -10 gives MTA_ErrLogNegative and stores the 20 dB of its magnitude. Direction 2 gives
    // MTA_ErrDirection.
    EXPECT_EQ (MTA_UnitSIConverter_Std (&MTA_UnitdBGain, &result, MTA_UnitFromSI, 0.0), MTA_ErrLogZero);
    EXPECT_NEAR (result.value, -400.0, 1e-9) << "the result is still stored";
    EXPECT_EQ (MTA_UnitSIConverter_Std (&MTA_UnitdBGain, &result, MTA_UnitFromSI, -10.0), MTA_ErrLogNegative);
    EXPECT_NEAR (result.value, 20.0, 1e-12);
    EXPECT_EQ (MTA_UnitSIConverter_Std (&MTA_UnitdBGain, &result, 2, 1.0), MTA_ErrDirection);

    MTA_Value value { 6.0, &MTA_UnitdBGain };
    // Casting gain to attenuation negates the dB value. Casting Hz to seconds takes the
    // reciprocal, which fails with MTA_ErrInverseZero on a value of 0.
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitdBAttn), 0);
    EXPECT_NEAR (value.value, -6.0, 1e-12);
    EXPECT_EQ (value.unit, &MTA_UnitdBAttn);

    value = { 0.0, &MTA_UnitdBGain };
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitdBAttn), 0);
    EXPECT_NEAR (value.value, 0.0, 1e-12) << "0 dB inverts to 0 dB";

    value = { 1000.0, &MTA_UnitHz };
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitSec), 0);
    EXPECT_NEAR (value.value, 0.001, 1e-15);

    value = { 0.0, &MTA_UnitSec };
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitHz), MTA_ErrInverseZero);

    // A value with no unit simply takes the target unit and keeps its value. A null target gives
    // MTA_ErrNull, and casting to the enum or the null unit gives MTA_ErrDimension.
    value = { 5.0, nullptr };
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitHz), 0);
    EXPECT_EQ (value.unit, &MTA_UnitHz);
    EXPECT_EQ (value.value, 5.0);

    EXPECT_EQ (MTA_UnitCast (&value, nullptr), MTA_ErrNull);
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitEnum), MTA_ErrDimension);
    EXPECT_EQ (MTA_UnitCast (&value, &MTA_UnitNull), MTA_ErrDimension);
}
