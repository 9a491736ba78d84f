#pragma once

#include <cstdint>

/*  The plain structures of the parameter metadata library.

    A parameter is described by a MetaRecord; a table of records ends with a record whose id
    is negative. Conversions between a parameter's step, its physical value and its display
    text go through the record's axis (converter and domain) and unit. Every function returns
    an int: 0 (or a text length) for success, one of the negative codes below for a failure.
    The library allocates nothing: texts go into buffers the caller provides.
*/

struct MetaRecord;
struct MTA_Request;
struct MTA_Value;
struct MTA_Unit;
struct MTA_Dim;

/** Converts the source side of a request into its destination side. */
using MTA_Converter = int (*) (const MetaRecord* record, MTA_Request* destination, const MTA_Request* source);

/** Maps between a value in the record's unit and an axis step (see MTA_DomainToStep...). */
using MTA_Domain = int (*) (const MetaRecord* record, int direction, MTA_Value* value, int* axisStep);

/** Converts a value of the unit into the SI unit of its dimension (0) or back (1). */
using MTA_UnitConverter = int (*) (const MTA_Unit* unit, MTA_Value* result, int direction, double value);

struct MTA_Axis
{
    int32_t tag;
    MTA_Converter converter;
    MTA_Domain domain;
    const void* reserved;
};

struct MTA_Dim
{
    int32_t tag;
    const char* name;
    const char* symbol;
    const MTA_Unit* siUnit;
    const MTA_Dim* inverse;
};

struct MTA_Unit
{
    int32_t tag;
    int32_t flags; // MTA_UnitLogarithmic
    const char* texts; // '\n'-separated items, then a form feed and a bracketed name
    const MTA_Dim* dimension;
    const MTA_Unit* inverse;
    MTA_UnitConverter converter;
    double factor;
    double offset;
    uint32_t defaultFormat;
};

/** A physical value; a null unit means the record's unit. */
struct MTA_Value
{
    double value;
    const MTA_Unit* unit;
};

/** One side (source or destination) of a conversion. */
struct MTA_Request
{
    void* data;
    int32_t dataType; // MTA_DataNumber or MTA_DataText
    int32_t variant; // numbers: MTA_Num...; texts: the text variant
    int32_t kind; // MTA_Kind...
    const MTA_Unit* unit; // null: the record's unit
    uint32_t format; // format word for text output; 0: the record's or the unit's
    uint32_t size; // capacity of a text buffer, terminator included
};

struct MetaRecord
{
    const char* name;
    int32_t id; // negative: ends the table
    int32_t minStep;
    int32_t maxStep;
    int32_t stepMult; // axis step = step * stepMult + stepOffset
    int32_t stepOffset;
    const MTA_Axis* axis;
    const MTA_Unit* unit;
    const MTA_Unit* baseUnit;
    const char* enumText; // items of an enumeration, null for numbers
    double scale; // linear domain: value = offset + scale * axis step
    double offset;
    double knee; // linear domain: axis position above which slope2 applies
    double slope2; // 0: no knee
    uint32_t format; // format word for the record's own unit; 0: none
};

// Request data types, numeric types and kinds.
constexpr int32_t MTA_DataNumber = 0;
constexpr int32_t MTA_DataText = 1;

constexpr int32_t MTA_NumInt = 0;
constexpr int32_t MTA_NumDouble = 1;
constexpr int32_t MTA_NumUnitized = 2; // data is an MTA_Value
constexpr int32_t MTA_NumQ23 = 3; // a double whose integer form is the value * 2^23

constexpr int32_t MTA_KindStep = 0;
constexpr int32_t MTA_KindLogical = 1;
constexpr int32_t MTA_KindDisplay = 2;

// Domain directions: value to axis step, axis step to exact value, axis step to shown value.
constexpr int MTA_DomainToStep = 0;
constexpr int MTA_DomainLogical = 1;
constexpr int MTA_DomainDisplay = 2;

// Unit converter directions.
constexpr int MTA_UnitToSI = 0;
constexpr int MTA_UnitFromSI = 1;

constexpr int32_t MTA_UnitLogarithmic = 1;

// Format word bits (the low byte holds the signed digits and width nibbles).
constexpr uint32_t TXT_FmtSignificant = 0x100;
constexpr uint32_t TXT_FmtStripZeros = 0x200;
constexpr uint32_t TXT_FmtSuffixPoint = 0x400;
constexpr uint32_t TXT_FmtEngineering = 0x800;
constexpr uint32_t TXT_FmtNoUnit = 0x4000;
constexpr uint32_t TXT_FmtOwnUnitOnly = 0x8000;
constexpr uint32_t TXT_DefaultFormat = 0x903;
constexpr uint32_t MTA_FallbackFormat = 0x913;

// Result codes.
constexpr int MTA_Ok = 0;
constexpr int MTA_ErrIndex = -1; // no table, index past the end, no text buffer, suffixes too long
constexpr int MTA_ErrNull = -2; // a null request, data, value or target unit
constexpr int MTA_ErrKind = -3; // unsupported kind
constexpr int MTA_ErrDataType = -4; // text where a number is needed, or the reverse
constexpr int MTA_ErrNumType = -5; // unsupported numeric type
constexpr int MTA_ErrDimension = -6; // unit cast between unrelated dimensions
constexpr int MTA_ErrRange = -7; // NaN, infinity, or a step or value beyond the int range
constexpr int MTA_ErrDirection = -8; // unit conversion direction other than 0 or 1
constexpr int MTA_ErrLogNegative = -100;
constexpr int MTA_ErrLogZero = -101;
constexpr int MTA_ErrInverseZero = -102;

/** The working text before a conversion writes it. */
constexpr const char* MTA_String_Error = "-";
