#pragma once

#include "model/MetaTypes.h"

/*  Number formatting of the metadata library (TXT_ and NUM_).

    A format word holds the digits (bits 0-3) and the minimum width (bits 4-7), each a
    signed nibble where 15 takes the default format's, and the TXT_Fmt... flags. The
    formatter keeps one process-wide state: the suffix table of engineering notation, the
    pattern built for the last format word and the number being formatted. It is therefore
    not reentrant; use it from the message thread only.
*/

constexpr int TXT_MaxSuffixes = 12;
constexpr int TXT_SuffixStorage = 63;

struct TXT_Globals
{
    // Suffix table: suffixStart[i] indexes suffix i in suffixStorage.
    int suffixCount = 0;
    int unitySuffix = 0;
    int suffixStart[TXT_MaxSuffixes + 1] {};
    char suffixStorage[TXT_SuffixStorage + 1] {};

    uint32_t defaultFormat = TXT_DefaultFormat;
    bool formatApplied = false;
    uint32_t lastFormat = 0; // the word asked for
    uint32_t appliedFormat = 0; // that word with the defaults filled in
    char patternPrefix[8] {}; // "%" and the width

    // The number being formatted.
    double mantissa = 0.0;
    int exponent = 0;
    int digitsBeforePoint = 1;
    bool negative = false;
};

/** The formatter state of the process. */
TXT_Globals* TXT_GetGlobals();

/** Fills the suffix table from a ';'-separated text ('@' marks the unity suffix). A null
    state is the global one; a null text is the default "a;f;p;n;u;m;@;k;M;G;T;>".
    Returns 0, or MTA_ErrIndex (and an empty table) when the text does not fit. */
int TXT_SetSuffixes (TXT_Globals* state, const char* suffixText);

/** Makes the format word the one applied (null state: the global one). */
void TXT_SetFormat (TXT_Globals* state, uint32_t format);

/** Writes the value formatted by the format word into text (at most size - 1 characters
    and a terminator). Returns the length written, or a negative code (text emptied). */
int TXT_FormatDouble (char* text, uint32_t size, uint32_t format, double value);

/** Splits a magnitude m >= 0 into a mantissa in [1, 10) and a decimal exponent. */
void NUM_Norm10 (double* mantissa, int* exponent);

/** Rounds mantissa * 10^exponent to the given number of significant digits, normalised. */
void NUM_RoundSignificance (double* mantissa, int* exponent, int digits);
