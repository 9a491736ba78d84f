/*
 * Converts parameter values between a raw step, a logical value in a unit, display values and
 * display text, driven by a MetaRecord. A converter first turns the source into the record's step
 * (directly, or via the record's axis domain in ToStep direction, after a cast to the record's
 * unit). It then maps step to axis step as step times stepMult plus stepOffset. Finally it asks
 * the domain for the value, casts it to the destination's unit and writes it in the destination's
 * number variant or as text. Unit casts go through SI, inverting the value between a dimension and
 * its inverse.
 */
#include "model/MetaConversion.h"

#include "model/MetaConstants.h"
#include "model/MetaText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// Each dimension names its SI unit and its inverse dimension, so Null/NullInverse and
// Time/Frequency point at each other; MTA_UnitCast relies on this pairing to allow casts across
// inverse dimensions.
const MTA_Dim MTA_DimNull { -1, "Null", "1", &MTA_UnitNull, &MTA_DimNullInverse };
const MTA_Dim MTA_DimNullInverse { -1, "NullInverse", "-1", &MTA_UnitNullInverse, &MTA_DimNull };
const MTA_Dim MTA_DimTime { -1, "Time", "T1", &MTA_UnitSec, &MTA_DimFrequency };
const MTA_Dim MTA_DimFrequency { -1, "Frequency", "T-1", &MTA_UnitHz, &MTA_DimTime };

// The dB units carry the logarithmic flag with factor 20, so MTA_UnitSIConverter_Std maps an SI
// ratio of 10 to 20 dB. MTA_UnitEnum has no dimension, so any cast from it to another unit fails
// with MTA_ErrDimension.
const MTA_Unit MTA_UnitHz { -1, 0, "Hz\nHz\nHertz\f[Hz]", &MTA_DimFrequency, &MTA_UnitSec, MTA_UnitSIConverter_Std, 1.0, 0.0, 0x913 };
const MTA_Unit MTA_UnitSec { -1, 0, "s\ns\nSec\nSeconds\f[Sec]", &MTA_DimTime, &MTA_UnitHz, MTA_UnitSIConverter_Std, 1.0, 0.0, 0x913 };
const MTA_Unit MTA_UnitdBGain { -1, MTA_UnitLogarithmic, "dB\ndB\ndB Gain\f[dBGain]", &MTA_DimNull, &MTA_UnitdBAttn, MTA_UnitSIConverter_Std, 20.0, 0.0, 0x10 };
const MTA_Unit MTA_UnitdBAttn { -1, MTA_UnitLogarithmic, "dB\ndB\ndB Attenuation\f[dBAttn]", &MTA_DimNullInverse, &MTA_UnitdBGain, MTA_UnitSIConverter_Std, 20.0, 0.0, 0x10 };
const MTA_Unit MTA_UnitNull { -1, 0, "\f[Null]", &MTA_DimNull, &MTA_UnitNullInverse, MTA_UnitSIConverter_Std, 1.0, 0.0, 0x913 };
const MTA_Unit MTA_UnitNullInverse { -1, 0, "\f[NullInv]", &MTA_DimNullInverse, &MTA_UnitNull, MTA_UnitSIConverter_Std, 1.0, 0.0, 0x913 };
const MTA_Unit MTA_UnitEnum { -1, 0, "\f[Enum]", nullptr, nullptr, MTA_UnitSIConverter_Std, 1.0, 0.0, 0x913 };

// The enumeration axis uses the enum converter over the linear domain; the R80 axis uses the
// number converter over the logarithmic R80 domain.
const MTA_Axis MTA_AxisEnum { -1, MTA_PropCnvEnum, MTA_DomainLin, nullptr };
const MTA_Axis MTA_AxisLin { -1, MTA_PropCnvNumber, MTA_DomainLin, nullptr };
const MTA_Axis MTA_AxisR80 { -1, MTA_PropCnvNumber, MTA_DomainIso3R80, nullptr };

namespace
{
// Multiplying a natural log by this gives a log to base 10.
constexpr double log10OfE = 0.4342944819032518;
constexpr double ln10 = 2.302585092994046;
// The floor for logarithms: smaller values are reported as MTA_ErrLogZero rather than taking log
// of zero.
constexpr double smallestLogArgument = 1e-20;
constexpr double smallestInvertible = 1.175494e-38;
constexpr double q23Scale = 8388608.0; // 2^23
constexpr int r80StepsPerDecade = 80;
// The axis step reported alongside MTA_ErrLogZero when an R80 value is below smallestLogArgument.
constexpr int r80BelowRange = -2000;

/** Half away from zero, with a bias of one millionth. */
double roundHalfAway (double x)
{
    // For example 2.5 gives 3 and -2.5 gives -3; the bias also rounds 2.4999995 up to 3.
    return x >= 0.0 ? std::trunc (x + 0.500001) : -std::trunc (0.500001 - x);
}

bool fitsInt (double x)
{
    // A NaN fails both comparisons, so it never fits.
    return x >= (double) std::numeric_limits<int>::min() && x <= (double) std::numeric_limits<int>::max();
}

bool fitsInt (int64_t x)
{
    return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
}

/** The integer form of a finite double; beyond 64 bits it saturates, which callers
        then see as out of the int range. */
int64_t saturatingInt64 (double x)
{
    // Kept below the int64 maximum, so the cast below never receives a value it cannot represent.
    constexpr double limit = 9.0e18;

    if (x >= limit)
        return std::numeric_limits<int64_t>::max();

    if (x <= -limit)
        return std::numeric_limits<int64_t>::min();

    return (int64_t) x;
}

// Texts of units and enumerations: sections separated by form feeds, each a list of
// items separated by '\n'.
bool endsItem (char c) { return c == 0 || c == '\n' || c == '\f'; }

int itemLength (const char* item)
{
    int length = 0;

    // The terminator is not counted, so "s\nSec" gives 1.
    while (! endsItem (item[length]))
        ++length;

    return length;
}

/** The start of part number index of text, parts separated by separator; a list of
    '\n'-separated items ends at its section's form feed. Null when there is no such part. */
const char* findPart (const char* text, int index, char separator)
{
    if (text == nullptr || index < 0)
        return nullptr;

    for (int i = 0; i < index; ++i)
    {
        // A '\f' also ends the search, so an item lookup never crosses into the next section. For
        // example, findItem ("a\nb\fc", 2) stops at the form feed and returns null.
        while (*text != 0 && *text != separator && *text != '\f')
            ++text;

        if (*text != separator)
            return nullptr;

        ++text;
    }

    return text;
}

const char* findSection (const char* text, int index) { return findPart (text, index, '\f'); }
const char* findItem (const char* section, int index) { return findPart (section, index, '\n'); }

int copyItem (char* text, uint32_t size, const char* item)
{
    int length = itemLength (item);

    // Truncates to size - 1 characters so the terminator always fits; callers check that size is
    // at least 1.
    if ((uint32_t) length > size - 1)
        length = (int) (size - 1);

    std::memcpy (text, item, (size_t) length);
    text[length] = 0;
    return length;
}

bool isNumberType (const MTA_Request& request)
{
    return request.dataType == MTA_DataNumber && request.variant >= MTA_NumInt && request.variant <= MTA_NumQ23;
}

bool hasTextBuffer (const MTA_Request& request)
{
    return request.data != nullptr && request.size > 0;
}

/** The step whose value lies nearest to value, which the domain put at axisStep. A step may
    span several axis steps (a frequency step is four R80 steps): between two steps the nearer
    one is taken, not the one below. */
int64_t nearestStep (const MetaRecord& record, const MTA_Value& value, int axisStep)
{
    // When the axis step lies exactly on a step, it is returned without asking the domain.
    const auto fromOffset = (int64_t) axisStep - record.stepOffset;

    if (fromOffset % record.stepMult == 0)
        return fromOffset / record.stepMult;

    // For example, with stepMult 4 and stepOffset 0, an axis step of 6 gives 1.5. Steps 1 and 2
    // (axis steps 4 and 8) are then compared by their values.
    const double between = (double) fromOffset / record.stepMult;
    const auto below = (int64_t) std::floor (between);
    const auto distanceTo = [&] (int64_t candidate)
    {
        MTA_Value candidateValue { 0.0, record.unit };
        // Clamped because candidate times stepMult may leave the int range; the domain then fails
        // or reports a distant value, so that candidate loses.
        auto candidateAxisStep = (int) std::clamp<int64_t> (candidate * record.stepMult + record.stepOffset,
                                                            std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max());

        if (record.axis->domain (&record, MTA_DomainLogical, &candidateValue, &candidateAxisStep) < 0)
            return std::numeric_limits<double>::infinity();

        return std::abs (candidateValue.value - value.value);
    };

    const double toBelow = distanceTo (below), toAbove = distanceTo (below + 1);

    // On equal distances, which includes both candidates failing, the fraction is rounded half
    // away from zero.
    if (toBelow == toAbove)
        return (int64_t) roundHalfAway (between);

    return toBelow < toAbove ? below : below + 1;
}

int sourceToStep (const MetaRecord& record, const MTA_Request* source, int* step)
{
    double value = 0.0;
    int64_t integer = 0;

    if (const int result = MTA_GetSrc (source, &value, &integer); result < 0)
        return result;

    // A step source is taken as the step itself, without unit or domain.
    if (source->kind == MTA_KindStep)
    {
        if (! fitsInt (integer))
            return MTA_ErrRange;

        *step = (int) integer;
        return MTA_Ok;
    }

    if (source->kind != MTA_KindLogical && source->kind != MTA_KindDisplay)
        return MTA_ErrKind;

    // A source without a unit is taken to be in the record's unit.
    MTA_Value v { value, source->unit != nullptr ? source->unit : record.unit };

    if (v.unit != record.unit)
        if (const int result = MTA_UnitCast (&v, record.unit); result < 0)
            return result;

    int axisStep = 0;

    if (const int result = record.axis->domain (&record, MTA_DomainToStep, &v, &axisStep); result < 0)
        return result;

    // Checked before nearestStep, which divides by stepMult.
    if (record.stepMult == 0)
        return MTA_ErrRange;

    const int64_t s = nearestStep (record, v, axisStep);

    if (! fitsInt (s))
        return MTA_ErrRange;

    *step = (int) s;
    return MTA_Ok;
}

// Steps 1 and 2 of both converters: the source's step, then its axis step (in 64 bits,
// as a large step times the multiplier leaves the int range).
int sourceToAxisStep (const MetaRecord* record, const MTA_Request* source, int* step, int* axisStep)
{
    if (record == nullptr || record->axis == nullptr || record->axis->domain == nullptr)
        return MTA_ErrNull;

    if (const int result = sourceToStep (*record, source, step); result < 0)
        return result;

    // Computed in 64 bits so that a large step times stepMult is caught by fitsInt instead of
    // wrapping.
    const int64_t a = (int64_t) *step * record->stepMult + record->stepOffset;

    if (! fitsInt (a))
        return MTA_ErrRange;

    *axisStep = (int) a;
    return MTA_Ok;
}

int setDstItemText (const MetaRecord& record, MTA_Request* destination, int axisStep)
{
    if (! hasTextBuffer (*destination))
        return MTA_ErrIndex;

    // The destination's variant selects which section of the enumeration text to read the item
    // from.
    const char* section = findSection (record.enumText, destination->variant);

    // Variant 1 with no section of its own falls back to the number as text.
    if (section == nullptr && destination->variant == 1)
        return MTA_SetDst_int (destination, axisStep);

    // Any other missing or empty section falls back to section 0.
    if (section == nullptr || endsItem (*section))
        section = findSection (record.enumText, 0);

    const char* item = findItem (section, axisStep);

    // An axis step with no item, or with an empty one, is written as its number. This includes a
    // negative axis step, for which findPart returns null.
    if (item == nullptr || itemLength (item) == 0)
        return MTA_SetDst_int (destination, axisStep);

    return copyItem (static_cast<char*> (destination->data), destination->size, item);
}
} // namespace

int MTA_PropCnvNumber (const MetaRecord* record, MTA_Request* destination, const MTA_Request* source)
{
    int step = 0;
    int axisStep = 0;

    if (const int result = sourceToAxisStep (record, source, &step, &axisStep); result < 0)
        return result;

    if (destination == nullptr)
        return MTA_ErrNull;

    // A step destination receives the step, not the axis step.
    if (destination->kind == MTA_KindStep)
        return MTA_SetDst_int (destination, step);

    if (destination->kind != MTA_KindLogical && destination->kind != MTA_KindDisplay)
        return MTA_ErrKind;

    MTA_Value v { 0.0, record->unit };

    // The domain fills v in the record's unit; destination->kind doubles as the domain direction
    // (logical or display).
    if (const int result = record->axis->domain (record, destination->kind, &v, &axisStep); result < 0)
        return result;

    // A destination without a unit is given the record's unit, and this is written back so the
    // caller sees which unit the value is in.
    if (destination->unit == nullptr)
        destination->unit = record->unit;

    if (destination->unit != v.unit)
        if (const int result = MTA_UnitCast (&v, destination->unit); result < 0)
            return result;

    return MTA_SetDst_Unitized (record, destination, &v);
}

int MTA_PropCnvEnum (const MetaRecord* record, MTA_Request* destination, const MTA_Request* source)
{
    int step = 0;
    int axisStep = 0;

    if (const int result = sourceToAxisStep (record, source, &step, &axisStep); result < 0)
        return result;

    if (destination == nullptr)
        return MTA_ErrNull;

    switch (destination->kind)
    {
        case MTA_KindLogical:
            // For an enumeration, the logical value is the axis step itself.
            return MTA_SetDst_int (destination, axisStep);

        case MTA_KindDisplay:
            // Display text is the item of the enumeration text at the axis step; any other display
            // type receives the axis step as a number.
            if (destination->dataType == MTA_DataText)
                return setDstItemText (*record, destination, axisStep);

            return MTA_SetDst_int (destination, axisStep);

        default:
            return MTA_ErrKind; // an enumeration has no step destination
    }
}

int MTA_DomainLin (const MetaRecord* record, int direction, MTA_Value* value, int* axisStep)
{
    if (record == nullptr || value == nullptr || axisStep == nullptr)
        return MTA_ErrNull;

    // Above the knee, a step counts slope2 times as much.
    const bool hasKnee = record->slope2 > 0.0;

    if (direction == MTA_DomainToStep)
    {
        double x = (value->value - record->offset) / record->scale;

        // For example, with offset 0, scale 1, knee 10 and slope2 2, the value 30 gives x = 30,
        // then (30 - 10) / 2 + 10 = 20.
        if (hasKnee && x > record->knee)
            x = (x - record->knee) / record->slope2 + record->knee;

        x = roundHalfAway (x);

        if (! fitsInt (x))
            return MTA_ErrRange;

        *axisStep = (int) x;
        return MTA_Ok;
    }

    if (direction != MTA_DomainLogical && direction != MTA_DomainDisplay)
        return MTA_ErrKind;

    // The reverse of the above: step 20 gives 2 * (20 - 10) + 10 = 30.
    double x = *axisStep;

    if (hasKnee && x > record->knee)
        x = record->slope2 * (x - record->knee) + record->knee;

    value->value = record->offset + record->scale * x;
    value->unit = record->unit;
    return std::isfinite (value->value) ? MTA_Ok : MTA_ErrRange;
}

int MTA_DomainIso3R80 (const MetaRecord* record, int direction, MTA_Value* value, int* axisStep)
{
    if (record == nullptr || value == nullptr || axisStep == nullptr)
        return MTA_ErrNull;

    if (direction == MTA_DomainToStep)
    {
        if (std::isnan (value->value))
            return MTA_ErrRange;

        // Zero and negative values have no logarithm, so they are reported below range with an
        // error.
        if (value->value < smallestLogArgument)
        {
            *axisStep = r80BelowRange;
            return MTA_ErrLogZero;
        }

        // Each decade spans 80 axis steps: the value 10 gives trunc(80.500001) = 80, and the value
        // 1 gives 0.
        const double x = std::trunc (std::log (value->value) * log10OfE * r80StepsPerDecade + 0.500001);

        if (! fitsInt (x))
            return MTA_ErrRange;

        *axisStep = (int) x;
        return MTA_Ok;
    }

    const int a = *axisStep;

    if (direction == MTA_DomainLogical)
    {
        // 0.0125 is 1/80, so this is 10^(a/80): axis step 80 gives 10.
        value->value = std::exp (a * 0.0125 * ln10);
    }
    else if (direction == MTA_DomainDisplay)
    {
        // Floor division: integer division truncates toward zero, so a negative remainder is moved
        // up one decade. For example, a = -5 gives q = 0 and r = -5, which becomes r = 75 and q =
        // -1. The value is then table entry 75 times 10^-3, and axis step 0 gives the first entry
        // divided by 100.
        int q = a / r80StepsPerDecade;
        int r = a - r80StepsPerDecade * q;

        if (r < 0)
        {
            r += r80StepsPerDecade;
            q -= 1;
        }

        value->value = CNV_Iso3R80_int[r] * std::pow (10.0, q - 2);
    }
    else
    {
        return MTA_ErrKind;
    }

    value->unit = record->unit;
    return std::isfinite (value->value) ? MTA_Ok : MTA_ErrRange;
}

int MTA_UnitSIConverter_Std (const MTA_Unit* unit, MTA_Value* result, int direction, double value)
{
    if (unit == nullptr || result == nullptr)
        return MTA_ErrNull;

    const bool logarithmic = (unit->flags & MTA_UnitLogarithmic) != 0;

    // From an SI value to this unit: value times factor plus offset, with a log to base 10 applied
    // first for logarithmic units.
    if (direction == MTA_UnitFromSI)
    {
        int code = MTA_Ok;
        double x = value;

        if (logarithmic)
        {
            const double magnitude = std::fabs (value);

            // The magnitude is used so that a result is still written; the code tells the caller
            // it was zero or negative.
            if (magnitude < smallestLogArgument)
                code = MTA_ErrLogZero;
            else if (value < 0.0)
                code = MTA_ErrLogNegative;

            // For example, a ratio of 10 in dB Gain gives log10 = 1, then 1 * 20 = 20. A ratio of
            // 0 is raised to 1e-20 and gives -400 with MTA_ErrLogZero.
            x = std::log (std::fmax (magnitude, smallestLogArgument)) * log10OfE;
        }

        result->value = x * unit->factor + unit->offset;
        result->unit = unit;
        return code;
    }

    if (direction == MTA_UnitToSI)
    {
        // The inverse: 20 dB gives (20 - 0) / 20 = 1, then 10^1 = 10. The result is labelled with
        // the dimension's SI unit, or null when the unit has no dimension.
        double x = (value - unit->offset) / unit->factor;

        if (logarithmic)
            x = std::exp (x * ln10);

        result->value = x;
        result->unit = unit->dimension != nullptr ? unit->dimension->siUnit : nullptr;
        return MTA_Ok;
    }

    return MTA_ErrDirection;
}

int MTA_UnitCast (MTA_Value* value, const MTA_Unit* target)
{
    if (value == nullptr || target == nullptr)
        return MTA_ErrNull;

    const MTA_Unit* source = value->unit;

    // A value without a unit is just labelled with the target unit, its number unchanged.
    if (source == nullptr || source == target)
    {
        value->unit = target;
        return MTA_Ok;
    }

    const MTA_Dim* from = source->dimension;
    const MTA_Dim* to = target->dimension;
    // Both checks need a dimension on the source; the inverse check also needs one on the target.
    const bool sameDimension = from != nullptr && from == to;
    const bool inverseDimension = from != nullptr && to != nullptr && from->inverse == to;

    if (! sameDimension && ! inverseDimension)
        return MTA_ErrDimension;

    if (source->converter == nullptr || target->converter == nullptr)
        return MTA_ErrNull;

    MTA_Value si { 0.0, nullptr };
    const int first = source->converter (source, &si, MTA_UnitToSI, value->value);

    // For example, 50 Hz is 50 in SI, inverted to 0.02 and written as 0.02 s. Likewise 6 dB Gain
    // becomes about 1.995, inverted to about 0.501, which gives about -6 dB Attenuation.
    if (inverseDimension)
    {
        // Checked on the SI value: 0 dB is a ratio of 1 and inverts fine.
        if (std::fabs (si.value) < smallestInvertible)
            return MTA_ErrInverseZero;

        si.value = 1.0 / si.value;
    }

    const int second = target->converter (target, value, MTA_UnitFromSI, si.value);
    // The target conversion always writes value; an error from the source conversion still takes
    // precedence over its code.
    return first < 0 ? first : second;
}

int MTA_GetSrc (const MTA_Request* source, double* value, int64_t* integer)
{
    if (source == nullptr)
        return MTA_ErrNull;

    if (source->dataType != MTA_DataNumber)
        return MTA_ErrDataType;

    if (source->data == nullptr)
        return MTA_ErrNull;

    switch (source->variant)
    {
        case MTA_NumInt:
        {
            // An int source gives the same number as both value and integer.
            const int32_t i = *static_cast<const int32_t*> (source->data);
            *value = i;
            *integer = i;
            return MTA_Ok;
        }

        case MTA_NumDouble:
        case MTA_NumQ23:
        {
            // Typed text can carry NaN or infinity: no step or value can come of them.
            const double d = *static_cast<const double*> (source->data);

            if (! std::isfinite (d))
                return MTA_ErrRange;

            *value = d;
            *integer = saturatingInt64 (source->variant == MTA_NumDouble ? roundHalfAway (d) : std::trunc (d * q23Scale));
            return MTA_Ok;
        }

        default:
            return MTA_ErrNumType;
    }
}

int MTA_SetDst_int (MTA_Request* destination, int value)
{
    if (destination == nullptr)
        return MTA_ErrNull;

    // A number destination without storage succeeds and writes nothing; any other type without
    // storage gives MTA_ErrIndex.
    if (destination->data == nullptr)
        return isNumberType (*destination) ? MTA_Ok : MTA_ErrIndex;

    if (destination->dataType == MTA_DataText)
    {
        if (destination->size == 0)
            return MTA_ErrIndex;

        char number[16];
        std::snprintf (number, sizeof (number), "%d", value);
        // Returns the text length, truncated to fit the buffer.
        return copyItem (static_cast<char*> (destination->data), destination->size, number);
    }

    if (destination->dataType != MTA_DataNumber)
        return MTA_ErrDataType;

    switch (destination->variant)
    {
        case MTA_NumInt:
            *static_cast<int32_t*> (destination->data) = value;
            return MTA_Ok;

        case MTA_NumDouble:
            *static_cast<double*> (destination->data) = value;
            return MTA_Ok;

        case MTA_NumUnitized:
            *static_cast<MTA_Value*> (destination->data) = { (double) value, nullptr };
            return MTA_Ok;

        case MTA_NumQ23:
            *static_cast<double*> (destination->data) = value / q23Scale;
            return MTA_Ok;

        default:
            return MTA_ErrNumType;
    }
}

int MTA_SetDst_Unitized (const MetaRecord* record, MTA_Request* destination, const MTA_Value* value)
{
    if (destination == nullptr || value == nullptr)
        return MTA_ErrNull;

    if (destination->dataType == MTA_DataText)
        return hasTextBuffer (*destination) ? MTA_ValFormatUnitized (record, destination, value) : MTA_ErrIndex;

    // Text destinations are handled above, since their storage check lives in hasTextBuffer.
    if (destination->data == nullptr)
        return isNumberType (*destination) ? MTA_Ok : MTA_ErrIndex;

    if (destination->dataType != MTA_DataNumber)
        return MTA_ErrDataType;

    switch (destination->variant)
    {
        case MTA_NumDouble:
        case MTA_NumQ23:
            *static_cast<double*> (destination->data) = value->value;
            return MTA_Ok;

        case MTA_NumInt:
        {
            // Rounded half away from zero before the range check, so 2147483647.4 still fits.
            const double rounded = roundHalfAway (value->value);

            if (! fitsInt (rounded))
                return MTA_ErrRange;

            *static_cast<int32_t*> (destination->data) = (int32_t) rounded;
            return MTA_Ok;
        }

        default:
            return MTA_ErrNumType;
    }
}

int MTA_ValFormatUnitized (const MetaRecord* record, MTA_Request* destination, const MTA_Value* value)
{
    if (destination == nullptr || value == nullptr)
        return MTA_ErrNull;

    if (destination->dataType != MTA_DataText)
        return MTA_ErrDataType;

    if (! hasTextBuffer (*destination))
        return MTA_ErrIndex;

    uint32_t format = destination->format;

    // Format choice order: the destination's own format first, then the record's, then the unit's
    // default, then the fallback. A record format marked TXT_FmtOwnUnitOnly applies only to values
    // in the record's unit, and that marker bit is dropped before use.
    if (format == 0)
    {
        const bool recordFormatApplies = record != nullptr && record->format != 0
                                         && ((record->format & TXT_FmtOwnUnitOnly) == 0 || value->unit == record->unit);

        if (recordFormatApplies)
            format = record->format & ~TXT_FmtOwnUnitOnly;
        else if (value->unit != nullptr && value->unit->defaultFormat != 0)
            format = value->unit->defaultFormat;
        else
            format = MTA_FallbackFormat;
    }

    char* text = static_cast<char*> (destination->data);
    int length = TXT_FormatDouble (text, destination->size, format, value->value);

    // A negative length from formatting is returned as it is, and no unit is appended.
    if (length < 0 || (format & TXT_FmtNoUnit) != 0)
        return length;

    const bool valueKind = destination->kind == MTA_KindLogical || destination->kind == MTA_KindDisplay;
    // The unit text is appended after the number; only value destinations pass their variant, so
    // any other kind gets the unit's first item.
    length += MTA_CopyUnitStr (value->unit, text + length, destination->size - (uint32_t) length, valueKind ? destination->variant : 0);
    return length;
}

int MTA_CopyUnitStr (const MTA_Unit* unit, char* text, uint32_t size, int variant)
{
    if (text == nullptr || size == 0)
        return 0;

    text[0] = 0;

    if (unit == nullptr || unit->texts == nullptr)
        return 0;

    const char* chosen = nullptr;

    // Variants 1 and 2 pick an item of the first section, and 3 picks the second section. For
    // MTA_UnitSec, variant 2 gives "Sec" and variant 3 gives "[Sec]".
    if (variant == 1 || variant == 2)
        chosen = findItem (unit->texts, variant);
    else if (variant == 3)
        chosen = findSection (unit->texts, 1);

    // A missing or empty choice falls back to the first item. For MTA_UnitNull that first item is
    // empty, so nothing is appended and 0 is returned.
    if (chosen == nullptr || itemLength (chosen) == 0)
        chosen = unit->texts;

    return copyItem (text, size, chosen);
}
