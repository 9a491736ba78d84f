/*
 * Defines the record table of the 4-band EQ and the Meta_ entry points. Each entry point finds a
 * record by index, counting up to the record with a negative id. It then either reads a step limit
 * or builds source and destination MTA_Request sides and calls the converter of the record's axis.
 * Display text goes through a local working buffer and is copied out, cut to the caller's size,
 * only when the conversion succeeds.
 */
#include "model/ParameterMetadata.h"

#include "model/MetaConversion.h"
#include "model/MetaText.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int maxRecords = 100;
constexpr int workingTextSize = 256;

// 13 items, one for each step 0..12 of typeRecord.
constexpr const char* peqTypeItems = "LoCut12\nLoCut6\nLoShelve12\nLoShelve9\nLoShelve6\nLoShelve3\nBand\n"
                                     "HiShelve3\nHiShelve6\nHiShelve9\nHiShelve12\nHiCut6\nHiCut12";

// 1 digit, width 1, with TXT_FmtOwnUnitOnly set.
constexpr uint32_t peqOneDecimal = 0x8011;

constexpr MetaRecord typeRecord (const char* name, int32_t id)
{
    // Fields are filled by position, in MetaRecord's declaration order.
    return { name, id, 0, 12, 1, 0, &MTA_AxisEnum, &MTA_UnitEnum, &MTA_UnitEnum, peqTypeItems, 1.0, 0.0, 0.0, 0.0, 0 };
}

constexpr MetaRecord gainRecord (const char* name, int32_t id)
{
    // value = -24 + 0.1 * step: step 0 gives -24 dB, 240 gives 0 dB and 480 gives +24 dB.
    return { name, id, 0, 480, 1, 0, &MTA_AxisLin, &MTA_UnitdBGain, &MTA_UnitdBGain, nullptr, 0.1, -24.0, 0.0, 0.0, peqOneDecimal };
}

constexpr MetaRecord frequencyRecord (const char* name, int32_t id)
{
    // axis step = 4 * step + 104. Step 0 gives 104/80 = 1.3 decades (about 20 Hz), and step 60
    // gives 344/80 = 4.3 decades. Each step is 1/20 of a decade.
    return { name, id, 0, 60, 4, 104, &MTA_AxisR80, &MTA_UnitHz, &MTA_UnitHz, nullptr, 1.0, 0.0, 0.0, 0.0, 0 };
}

constexpr MetaRecord widthRecord (const char* name, int32_t id)
{
    // value = 0.1 + 0.1 * step, from 0.1 at step 0 to 6.0 at step 59.
    return { name, id, 0, 59, 1, 0, &MTA_AxisLin, &MTA_UnitNull, &MTA_UnitNull, nullptr, 0.1, 0.1, 0.0, 0.0, peqOneDecimal };
}

/** The number of records before the terminator, or -1 when none stands within the
        first maxRecords + 1 records (no table). */
int countRecords (const MetaRecord* table)
{
    if (table == nullptr)
        return -1;

    // The table is counted again on every lookup.
    for (int i = 0; i <= maxRecords; ++i)
        if (table[i].id < 0)
            return i;

    return -1;
}

const MetaRecord* findRecord (const MetaRecord* table, unsigned index)
{
    const int count = countRecords (table);
    // The index is unsigned, so it cannot be negative. An index at or past the count gives null,
    // which callers report as MTA_ErrIndex.
    return count >= 0 && index < (unsigned) count ? table + index : nullptr;
}

// A member pointer lets minStep and maxStep share this code. The index is checked first, so a bad
// index is reported even when result is null.
int readStepLimit (const MetaRecord* table, unsigned index, int32_t MetaRecord::*limit, int* result)
{
    const MetaRecord* record = findRecord (table, index);

    if (record == nullptr)
        return MTA_ErrIndex;

    if (result == nullptr)
        return MTA_ErrNull;

    *result = record->*limit;
    return MTA_Ok;
}

MTA_Converter converterOf (const MetaRecord* record)
{
    return record != nullptr && record->axis != nullptr ? record->axis->converter : nullptr;
}

/** One number through the record's converter into a number of another kind; the result is
    written only on success. */
template <typename Result, typename Source>
int convertNumber (const MetaRecord* table,
                   unsigned index,
                   Result* result,
                   int32_t resultVariant,
                   int32_t resultKind,
                   Source value,
                   int32_t sourceVariant,
                   int32_t sourceKind)
{
    const MetaRecord* record = findRecord (table, index);
    const MTA_Converter convert = converterOf (record);

    if (convert == nullptr)
        return MTA_ErrIndex;

    if (result == nullptr)
        return MTA_ErrNull;

    Result converted {};
    // A null unit means the record's unit. The size is 0 because numbers need no buffer. value is
    // a by-value parameter, so its address stays valid for the call.
    MTA_Request destination { &converted, MTA_DataNumber, resultVariant, resultKind, nullptr, 0, 0 };
    MTA_Request source { &value, MTA_DataNumber, sourceVariant, sourceKind, nullptr, 0, 0 };

    const int code = convert (record, &destination, &source);

    if (code >= 0)
        *result = converted;

    return code;
}
} // namespace

// Ids 0..15 equal their indices, and the seventeenth record (id -1) ends the table, so
// countRecords gives 16.
const MetaRecord PeqMetaPreset[17] = {
    typeRecord ("1: Type", 0),
    gainRecord ("1: Gain", 1),
    frequencyRecord ("1: Freq", 2),
    widthRecord ("1: Width", 3),
    typeRecord ("2: Type", 4),
    gainRecord ("2: Gain", 5),
    frequencyRecord ("2: Freq", 6),
    widthRecord ("2: Width", 7),
    typeRecord ("3: Type", 8),
    gainRecord ("3: Gain", 9),
    frequencyRecord ("3: Freq", 10),
    widthRecord ("3: Width", 11),
    typeRecord ("4: Type", 12),
    gainRecord ("4: Gain", 13),
    frequencyRecord ("4: Freq", 14),
    widthRecord ("4: Width", 15),
    { nullptr, -1, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, 0 },
};

int Meta_GetMinStep (const MetaRecord* table, unsigned index, int* minStep)
{
    return readStepLimit (table, index, &MetaRecord::minStep, minStep);
}

int Meta_GetMaxStep (const MetaRecord* table, unsigned index, int* maxStep)
{
    return readStepLimit (table, index, &MetaRecord::maxStep, maxStep);
}

int Meta_StepToDisplay (const MetaRecord* table, unsigned index, int step, int textVariant, char* text, unsigned size)
{
    if (text == nullptr || size == 0)
        return MTA_ErrIndex;

    text[0] = 0;

    const MetaRecord* record = findRecord (table, index);
    const MTA_Converter convert = converterOf (record);

    if (convert == nullptr)
        return MTA_ErrIndex;

    char working[workingTextSize];
    // strncpy pads the rest of working with zeros after MTA_String_Error.
    std::strncpy (working, MTA_String_Error, sizeof (working));

    // The converter gets the full working capacity, not the caller's size. A short caller buffer
    // therefore truncates the text instead of failing.
    MTA_Request destination { working, MTA_DataText, textVariant, MTA_KindDisplay, nullptr, 0, sizeof (working) };
    MTA_Request source { &step, MTA_DataNumber, MTA_NumInt, MTA_KindStep, nullptr, 0, 0 };

    if (const int result = convert (record, &destination, &source); result < 0)
        return result;

    // Example: size 4 cuts "1.60 kHz" to "1.6".
    const size_t length = std::min (std::strlen (working), (size_t) size - 1);
    std::memcpy (text, working, length);
    text[length] = 0;
    return MTA_Ok;
}

int Meta_LogicalToStep (const MetaRecord* table, unsigned index, int* step, double value)
{
    return convertNumber (table, index, step, MTA_NumInt, MTA_KindStep, value, MTA_NumDouble, MTA_KindLogical);
}

int Meta_StepToLogical (const MetaRecord* table, unsigned index, int step, double* value)
{
    return convertNumber (table, index, value, MTA_NumDouble, MTA_KindLogical, step, MTA_NumInt, MTA_KindStep);
}

void Meta_SetDefSuffixes()
{
    // The result code of TXT_SetSuffixes is not passed on.
    TXT_SetSuffixes (nullptr, nullptr);
}
