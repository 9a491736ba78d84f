/*
 * Formats doubles as text from one shared TXT_Globals state. TXT_SetSuffixes fills the engineering
 * suffix table, and TXT_SetFormat resolves a format word against the default format and builds the
 * printf prefix. TXT_FormatDouble normalises the magnitude with NUM_Norm10 and may round it with
 * NUM_RoundSignificance. It then picks a suffix or an exponent, prints the number with a pattern
 * built from that prefix, and tidies the work text before copying it into the caller's buffer.
 */
#include "model/MetaText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double ln10 = 2.302585092994046;
constexpr double log10OfE = 0.4342944819032518;

// Single-precision constants: the normalisation is tuned to them.
constexpr double normLimit = (double) 9.99999f;
constexpr double normTenth = (double) 0.1f;

constexpr const char* defaultSuffixes = "a;f;p;n;u;m;@;k;M;G;T;>";

// Room for any double printed with fixed decimals, its suffix and the width.
constexpr int workSize = 400;

double powerOfTen (int n)
{
    return std::exp (n * ln10);
}

/** m * 10^n; beyond 10^300 in two factors, so denormals still normalise. */
double scaleByPowerOfTen (double m, int n)
{
    // Example: n = -320 becomes 10^-160 twice, and each factor stays a normal double.
    if (n > 300 || n < -300)
        return m * powerOfTen (n / 2) * powerOfTen (n - n / 2);

    return m * powerOfTen (n);
}

int signedNibble (uint32_t nibble)
{
    // Examples: 0xE gives -2 and 0x7 gives 7.
    return nibble >= 8 ? (int) nibble - 16 : (int) nibble;
}

/** A bounded text under construction; appends past its capacity are cut. */
struct TextBuffer
{
    char* text;
    int capacity; // terminator included
    int length = 0;

    void append (const char* s)
    {
        // Cuts at capacity - 1 and always writes the terminator, so capacity must be at least 1.
        while (*s != 0 && length < capacity - 1)
            text[length++] = *s++;

        text[length] = 0;
    }

    void appendChar (char c)
    {
        const char s[2] = { c, 0 };
        append (s);
    }

    void erase (int start, int count)
    {
        // The + 1 also moves the terminator. start + count must not pass length.
        std::memmove (text + start, text + start + count, (size_t) (length - start - count + 1));
        length -= count;
    }
};

/** Removes the trailing zeros of the decimals after the last '.', and the '.' when none
        remain. With a width the number moves right instead, so the length stays. */
void stripTrailingZeros (TextBuffer& t, int width)
{
    const char* dot = std::strrchr (t.text, '.');

    if (dot == nullptr)
        return;

    const int point = (int) (dot - t.text);
    int end = point + 1;

    while (end < t.length && t.text[end] >= '0' && t.text[end] <= '9')
        ++end;

    int keep = end;

    // Example: "1.500 k" keeps "1.5 k". For "2.000 k" no digit is left, so keep falls back to the
    // point and gives "2 k".
    while (keep > point + 1 && t.text[keep - 1] == '0')
        --keep;

    if (keep == point + 1)
        keep = point;

    const int removed = end - keep;

    if (removed == 0)
        return;

    t.erase (keep, removed);

    if (width != 0)
    {
        // Shifting right by the removed count restores the old length: "1.500 k" becomes "  1.5
        // k".
        std::memmove (t.text + removed, t.text, (size_t) t.length + 1);
        std::memset (t.text, ' ', (size_t) removed);
        t.length += removed;
    }
}
} // namespace

TXT_Globals* TXT_GetGlobals()
{
    // Built on first use with the header's defaults; every caller shares this one object.
    static TXT_Globals globals;
    return &globals;
}

int TXT_SetSuffixes (TXT_Globals* state, const char* suffixText)
{
    if (state == nullptr)
        state = TXT_GetGlobals();

    if (suffixText == nullptr)
        suffixText = defaultSuffixes;

    // The table is emptied before parsing, so a text that does not fit leaves it empty.
    state->suffixCount = 0;
    state->unitySuffix = 0;
    state->suffixStart[0] = 0;

    int separators = 0;
    int unity = 0;
    int used = 0;
    const char* c = suffixText;

    // Stops after TXT_MaxSuffixes separators or when storage is full; any text left over is an
    // error.
    while (*c != 0 && separators <= TXT_MaxSuffixes - 1 && used < TXT_SuffixStorage)
    {
        if (*c == ';')
        {
            state->suffixStorage[used++] = 0;
            state->suffixStart[++separators] = used;
        }
        else if (*c == '@')
        {
            // '@' stores no character. It records the index of the item it stands in, which is 6
            // (an empty text) in the default table.
            unity = separators;
        }
        else
        {
            state->suffixStorage[used++] = *c;
        }

        ++c;
    }

    state->suffixStorage[used] = 0;

    if (*c != 0)
        return MTA_ErrIndex;

    // The count is the number of ';', so the text after the last one ('>' in the default) is
    // stored but lies past every index the formatter accepts.
    state->suffixCount = separators;
    state->unitySuffix = unity;
    return MTA_Ok;
}

void TXT_SetFormat (TXT_Globals* state, uint32_t format)
{
    if (state == nullptr)
        state = TXT_GetGlobals();

    state->lastFormat = format;
    state->formatApplied = true;

    // The bare TXT_FmtSuffixPoint word takes the whole default format, and a nibble of 15 takes
    // the default's nibble. Example: 0x8011 gives 1 digit, width 1 and the prefix "%1"; a width of
    // -2 gives "%-2", which printf left-justifies.
    uint32_t applied = format == TXT_FmtSuffixPoint ? state->defaultFormat : format;

    if ((applied & 0x0f) == 0x0f)
        applied = (applied & ~0x0fu) | (state->defaultFormat & 0x0f);

    if ((applied & 0xf0) == 0xf0)
        applied = (applied & ~0xf0u) | (state->defaultFormat & 0xf0);

    state->appliedFormat = applied;

    const int width = signedNibble ((applied >> 4) & 0x0f);

    if (width != 0)
        std::snprintf (state->patternPrefix, sizeof (state->patternPrefix), "%%%d", width);
    else
        std::snprintf (state->patternPrefix, sizeof (state->patternPrefix), "%%");
}

void NUM_Norm10 (double* mantissa, int* exponent)
{
    double m = *mantissa;

    // Zero, negative values and NaN give exponent 0 and leave the mantissa unchanged.
    if (! (m > 0.0))
    {
        *exponent = 0;
        return;
    }

    // trunc rounds toward zero, so e is lowered by one for e <= 0 and the decade check below
    // raises it back when needed. Examples: 5 gives 0, then -1, then 50, then 5.0 with e 0; 0.05
    // gives -1, then -2, then 5.0.
    int e = (int) std::trunc (std::log (m) * log10OfE);

    if (e <= 0)
        e -= 1;

    m = scaleByPowerOfTen (m, -e);

    if (m >= normLimit)
    {
        m *= normTenth;
        e += 1;
    }

    *mantissa = m;
    *exponent = e;
}

void NUM_RoundSignificance (double* mantissa, int* exponent, int digits)
{
    // Exact powers: a rounding up to the next decade (9.996 to 10.0) must renormalise.
    *mantissa = std::floor (std::pow (10.0, digits - 1) * *mantissa + 0.5) * std::pow (10.0, *exponent - digits + 1);
    // The product is the whole rounded value, not a mantissa. Example: 1.2345 with e 3 and 3
    // digits gives 123 * 10^1 = 1230, then 1.23 with e 3.
    NUM_Norm10 (mantissa, exponent);
}

int TXT_FormatDouble (char* text, uint32_t size, uint32_t format, double value)
{
    if (text == nullptr || size == 0)
        return MTA_ErrIndex;

    text[0] = 0;

    if (! std::isfinite (value))
        return MTA_ErrRange;

    TXT_Globals& g = *TXT_GetGlobals();

    // The prefix is rebuilt only when the format word differs from the last one.
    if (! g.formatApplied || format != g.lastFormat)
        TXT_SetFormat (&g, format);

    const uint32_t f = g.appliedFormat;
    const int digits = signedNibble (f & 0x0f);
    const int width = signedNibble ((f >> 4) & 0x0f);

    g.negative = value < 0.0;
    g.mantissa = std::fabs (value);
    NUM_Norm10 (&g.mantissa, &g.exponent);
    g.digitsBeforePoint = 1;

    if ((f & TXT_FmtSignificant) != 0)
        NUM_RoundSignificance (&g.mantissa, &g.exponent, digits);

    char suffix[24] = "";

    if ((f & TXT_FmtEngineering) != 0)
    {
        // C++ % keeps the sign, so adding 3 keeps r in 0..2. Example: exponent -2 gives r 1 and
        // shown exponent -3.
        const int r = ((g.exponent % 3) + 3) % 3;
        const int shownExponent = g.exponent - r;
        const int index = g.unitySuffix + shownExponent / 3;

        g.mantissa *= powerOfTen (r);
        g.digitsBeforePoint = 1 + r;

        // Example with the default suffixes and format: 1600 gives e 3, index 7 "k" and 2
        // decimals, so "1.60 k". 0.047 gives mantissa 47 and index 5 "m", so "47.0 m". An index
        // outside the table gives text such as "E+15".
        if (g.suffixCount > 0 && index >= 0 && index < g.suffixCount)
            std::snprintf (suffix, sizeof (suffix), "%s", g.suffixStorage + g.suffixStart[index]);
        else
            std::snprintf (suffix, sizeof (suffix), "E%+d", shownExponent);
    }
    else
    {
        // In fixed notation the mantissa is scaled back to the value itself.
        g.digitsBeforePoint = 1 + g.exponent;
        g.mantissa = scaleByPowerOfTen (g.mantissa, g.exponent);
    }

    // With significant or engineering notation, digits counts the whole number. Example: 47.0 with
    // 3 digits gets 1 decimal. Otherwise digits is the fixed decimal count.
    int decimals = (f & (TXT_FmtSignificant | TXT_FmtEngineering)) != 0 ? digits - g.digitsBeforePoint : digits;

    if (decimals < 0)
        decimals = 0;

    const bool suffixIsPoint = (f & TXT_FmtSuffixPoint) != 0 && std::strlen (suffix) == 1;

    char pattern[64]; // roomy enough that the optimiser can prove no truncation
    std::snprintf (pattern, sizeof (pattern), "%s.%df", g.patternPrefix, decimals);

    char work[workSize];
    TextBuffer t { work, workSize };
    std::snprintf (work, sizeof (work), pattern, g.negative ? -g.mantissa : g.mantissa);
    t.length = (int) std::strlen (work);
    // The blank separates the number from the suffix and stays even when the unity suffix is
    // empty.
    t.appendChar (' ');

    bool tidy = true;

    if (! suffixIsPoint)
    {
        t.append (suffix);
    }
    else if (suffix[0] != ' ')
    {
        // A one-letter suffix replaces the point: "1.60 " becomes "1k60 ". With no point (0
        // decimals) the suffix is appended instead, and tidying is skipped.
        if (char* dot = std::strrchr (work, '.'))
        {
            *dot = suffix[0];
        }
        else
        {
            t.append (suffix);
            tidy = false;
        }
    }

    if (tidy)
    {
        if ((f & TXT_FmtStripZeros) != 0)
            stripTrailingZeros (t, width);

        int start = 0;

        // printf padding is removed only while the text is longer than the width.
        while (t.length - start > width && work[start] == ' ')
            ++start;

        t.erase (0, start);
    }

    // Copies at most size - 1 characters, capped at workSize, and returns the count copied.
    TextBuffer out { text, size > (uint32_t) workSize ? workSize : (int) size };
    out.append (work);
    return out.length;
}
