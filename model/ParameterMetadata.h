#pragma once

#include "model/MetaTypes.h"

/*  The public entry points of the parameter metadata library (Meta_).

    A table is a pointer to its first record and records are addressed by their index. The
    functions return 0 for success or a negative MTA_Err... code; they run on the message
    thread only, because the number formatter keeps one shared state.
*/

/** The 16 parameters of the 4-band parametric EQ: for each band its type, gain,
    frequency and width, ids equal to indices; a record with id -1 ends the table. */
extern const MetaRecord PeqMetaPreset[17];

/** The smallest step of the record at index. */
int Meta_GetMinStep (const MetaRecord* table, unsigned index, int* minStep);

/** The largest step of the record at index. */
int Meta_GetMaxStep (const MetaRecord* table, unsigned index, int* maxStep);

/** The display text of a step, with its unit ("1.60 kHz", "-3.0 dB", "Band"), cut to
    size - 1 characters. The text is emptied first and stays empty on failure; a null text or
    a size of 0 gives MTA_ErrIndex. */
int Meta_StepToDisplay (const MetaRecord* table, unsigned index, int step, int textVariant, char* text, unsigned size);

/** The step of a physical value in the record's unit, not clamped to the record's range.
    The step is written only on success. */
int Meta_LogicalToStep (const MetaRecord* table, unsigned index, int* step, double value);

/** The exact physical value of a step, in the record's unit (a frequency step gives 10^(a/80),
    not the rounded number its text shows). The value is written only on success. */
int Meta_StepToLogical (const MetaRecord* table, unsigned index, int step, double* value);

/** Installs the default engineering suffixes (a, f, p, n, u, m, unity, k, M, G, T). */
void Meta_SetDefSuffixes();
