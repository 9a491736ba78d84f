#pragma once

#include "model/MetaTypes.h"

#include <cstdint>

/*  Conversions of the metadata library (MTA_): the units, dimensions and axes, the
    converters and domains that the records point to, and the helpers that read a source
    and write a destination request.
*/

extern const MTA_Dim MTA_DimNull;
extern const MTA_Dim MTA_DimNullInverse;
extern const MTA_Dim MTA_DimTime;
extern const MTA_Dim MTA_DimFrequency;

extern const MTA_Unit MTA_UnitHz;
extern const MTA_Unit MTA_UnitSec;
extern const MTA_Unit MTA_UnitdBGain;
extern const MTA_Unit MTA_UnitdBAttn;
extern const MTA_Unit MTA_UnitNull;
extern const MTA_Unit MTA_UnitNullInverse;
extern const MTA_Unit MTA_UnitEnum;

extern const MTA_Axis MTA_AxisEnum;
extern const MTA_Axis MTA_AxisLin;
extern const MTA_Axis MTA_AxisR80;

/** Numbers: any source kind to any destination kind. */
int MTA_PropCnvNumber (const MetaRecord* record, MTA_Request* destination, const MTA_Request* source);

/** Enumerations: a step to the item number (logical) or the item text (display). */
int MTA_PropCnvEnum (const MetaRecord* record, MTA_Request* destination, const MTA_Request* source);

/** value = offset + scale * axis step, with an optional second slope above the knee. */
int MTA_DomainLin (const MetaRecord* record, int direction, MTA_Value* value, int* axisStep);

/** 80 axis steps a decade; the display value is the ISO 3 R80 preferred number. */
int MTA_DomainIso3R80 (const MetaRecord* record, int direction, MTA_Value* value, int* axisStep);

/** The unit's converter into SI (MTA_UnitToSI) and back (MTA_UnitFromSI). */
int MTA_UnitSIConverter_Std (const MTA_Unit* unit, MTA_Value* result, int direction, double value);

/** Expresses the value in the target unit (same or inverse dimension). */
int MTA_UnitCast (MTA_Value* value, const MTA_Unit* target);

/** Reads a number source: its value and its integer form (64 bits, so callers see overflow). */
int MTA_GetSrc (const MTA_Request* source, double* value, int64_t* integer);

/** Writes an integer (a step or an item number) into a destination. */
int MTA_SetDst_int (MTA_Request* destination, int value);

/** Writes a value into a destination; a text destination gets it formatted with its unit. */
int MTA_SetDst_Unitized (const MetaRecord* record, MTA_Request* destination, const MTA_Value* value);

/** The value and its unit's text into a text destination; returns the length. */
int MTA_ValFormatUnitized (const MetaRecord* record, MTA_Request* destination, const MTA_Value* value);

/** Copies one text of the unit (variant 1 or 2: that item, 3: the bracketed name, otherwise
    item 0) into text, at most size - 1 characters. Returns the number copied. */
int MTA_CopyUnitStr (const MTA_Unit* unit, char* text, uint32_t size, int variant);
