/*
 * Tests TXT_FormatDouble, which writes a double as text according to a format word, and the suffix
 * table it uses for engineering notation. The table lives in the global state returned by
 * TXT_GetGlobals and is replaced by TXT_SetSuffixes. The fixture therefore restores the default
 * set with Meta_SetDefSuffixes both before and after each test. NUM_Norm10 and
 * NUM_RoundSignificance are checked on their own at the end.
 */
#include <gtest/gtest.h>

#include "model/MetaText.h"
#include "model/ParameterMetadata.h"

#include <cstring>
#include <limits>
#include <string>

namespace
{
class MetaText : public ::testing::Test
{
protected:
    void SetUp() override { Meta_SetDefSuffixes(); }
    void TearDown() override { Meta_SetDefSuffixes(); }

    // Formats into a 128-byte buffer and checks that the returned length equals the length of the
    // text actually written.
    static std::string format (uint32_t word, double value)
    {
        char text[128];
        const int length = TXT_FormatDouble (text, sizeof (text), word, value);
        EXPECT_EQ (length, (int) std::strlen (text));
        return text;
    }
};
} // namespace

TEST_F (MetaText, FormatsByTheFormatWord)
{
    struct Case
    {
        uint32_t format;
        double value;
        const char* text;
    };

    // Rounding can carry into the next decade or suffix, so 9.996 becomes "10.0" and 999.6 becomes
    // "1.00 k". Zero keeps its decimals. Past T, or below a, the exponent is written out as E+15
    // or E-21.
    for (auto [word, value, expected] : {
             // Three significant digits in engineering notation with SI suffixes.
             Case { 0x903, 1600.0, "1.60 k" },
             Case { 0x903, -1600.0, "-1.60 k" },
             Case { 0x903, 0.0, "0.00 " },
             Case { 0x903, 100.0, "100 " },
             Case { 0x903, 9.996, "10.0 " },
             Case { 0x903, 999.6, "1.00 k" },
             Case { 0x903, 0.0015, "1.50 m" },
             Case { 0x903, 4.7e-6, "4.70 u" },
             Case { 0x903, 1.5e-18, "1.50 a" },
             Case { 0x903, 1.5e12, "1.50 T" },
             Case { 0x903, 1.5e15, "1.50 E+15" },
             Case { 0x903, 1.5e-21, "1.50 E-21" },
             // Fixed decimals, widths and zero stripping.
             Case { 0x11, -3.0, "-3.0 " },
             Case { 0x11, 24.0, "24.0 " },
             Case { 0x10, -3.04, "-3 " },
             Case { 0x211, 2.0, "2 " },
             Case { 0x211, 2.5, "2.5 " },
             Case { 0x201, 20.0, "20 " },
             Case { 0x202, 1.25, "1.25 " },
             Case { 0x202, 1.20, "1.2 " },
             Case { 0x051, 2.0, " 2.0 " },
             Case { 0x251, 2.0, "   2 " },
             Case { 0x0b1, 2.0, "2.0   " }, // width -5: left-justified
             // Nibbles of 15 and the word 0x400 alone take the default format's parts.
             Case { 0x90f, 1600.0, "1.60 k" },
             Case { 0x9f3, 1600.0, "1.60 k" },
             Case { 0x400, 1600.0, "1.60 k" },
             // A one-character suffix in place of the decimal point.
             Case { 0xd03, 1600.0, "1k60 " },
             Case { 0xd03, 160000.0, "160 k" },
             Case { 0xd03, 100.0, "100 " } })
    {
        EXPECT_EQ (format (word, value), expected) << std::hex << "format 0x" << word << " value " << value;
    }
}

TEST_F (MetaText, ChangingFormatsRebuildsThePattern)
{
    // Calling with 0x11 again after a different word must repeat the first text exactly.
    EXPECT_EQ (format (0x11, 2.0), "2.0 ");
    EXPECT_EQ (format (0x913, 2.0), "2.00 ");
    EXPECT_EQ (format (0x11, 2.0), "2.0 ");
}

TEST_F (MetaText, NonFiniteValuesAndMissingBuffersAreErrors)
{
    char text[16] = "untouched";

    for (double value : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        // NaN and both infinities return MTA_ErrRange and leave an empty string in the buffer.
        EXPECT_EQ (TXT_FormatDouble (text, sizeof (text), 0x903, value), MTA_ErrRange);
        EXPECT_STREQ (text, "");
    }

    // A null buffer or a size of 0 gives MTA_ErrIndex, and with size 0 not even the first byte is
    // written.
    EXPECT_EQ (TXT_FormatDouble (nullptr, 16, 0x903, 1.0), MTA_ErrIndex);
    text[0] = 'x';
    EXPECT_EQ (TXT_FormatDouble (text, 0, 0x903, 1.0), MTA_ErrIndex);
    EXPECT_EQ (text[0], 'x');
}

TEST_F (MetaText, OutputIsCutToTheBuffer)
{
    char text[8] = "xxxxxxx";
    // With a 4-byte buffer the text is cut to 3 characters plus the terminator. The return value
    // is the cut length, and bytes past the given size stay untouched.
    EXPECT_EQ (TXT_FormatDouble (text, 4, 0x903, 1600.0), 3);
    EXPECT_STREQ (text, "1.6");
    EXPECT_EQ (text[4], 'x');

    // Fixed notation of the largest doubles is longer than any working text.
    char big[400];
    // 1e308 in fixed notation has more than 300 digits, yet the output still matches its returned
    // length.
    const int length = TXT_FormatDouble (big, sizeof (big), 0x11, 1e308);
    EXPECT_EQ (length, (int) std::strlen (big));
    EXPECT_GT (length, 300);

    EXPECT_EQ (format (0x11, 4.9e-324), "0.0 ") << "denormals normalise without overflowing";
}

TEST_F (MetaText, SuffixTables)
{
    // '@' marks the unity suffix; the text after the last ';' is not counted.
    EXPECT_EQ (TXT_SetSuffixes (nullptr, "x;@;y"), 0);
    // Two items are counted, x and @, so x is the suffix one step below unity. That makes 0.0015
    // show "x" and 1.5 show no suffix. 1500 has nothing above unity, so it falls back to an
    // exponent.
    EXPECT_EQ (TXT_GetGlobals()->suffixCount, 2);
    EXPECT_EQ (TXT_GetGlobals()->unitySuffix, 1);
    EXPECT_EQ (format (0x903, 0.0015), "1.50 x");
    EXPECT_EQ (format (0x903, 1.5), "1.50 ");
    EXPECT_EQ (format (0x903, 1500.0), "1.50 E+3");

    EXPECT_EQ (TXT_SetSuffixes (nullptr, "a;b;c;d;e;f;@;h;i;j;k;l"), 0) << "12 items";
    // Twelve items give a count of eleven, since the text after the last ';' is not counted.
    EXPECT_EQ (TXT_GetGlobals()->suffixCount, 11);

    EXPECT_EQ (TXT_SetSuffixes (nullptr, ""), 0);
    EXPECT_EQ (TXT_GetGlobals()->suffixCount, 0);
    // With an empty table even 1600 falls back to an exponent.
    EXPECT_EQ (format (0x903, 1600.0), "1.60 E+3");

    // Thirteen items, or one 64-character item, are too long and give MTA_ErrIndex. After that the
    // table is empty instead of keeping its previous contents.
    for (const char* tooLong : { "a;b;c;d;e;f;@;h;i;j;k;l;m", "0123456789012345678901234567890123456789012345678901234567890123" })
    {
        Meta_SetDefSuffixes();
        EXPECT_EQ (TXT_SetSuffixes (nullptr, tooLong), MTA_ErrIndex) << tooLong;
        EXPECT_EQ (TXT_GetGlobals()->suffixCount, 0);
        EXPECT_EQ (format (0x903, 1600.0), "1.60 E+3");
    }

    // A state of one's own leaves the process's table alone.
    Meta_SetDefSuffixes();
    TXT_Globals own;
    // When a state is given, TXT_SetSuffixes fills that state instead of the global one.
    EXPECT_EQ (TXT_SetSuffixes (&own, "q;@"), 0);
    EXPECT_EQ (own.suffixCount, 1);
    EXPECT_EQ (TXT_GetGlobals()->suffixCount, 11);
    EXPECT_EQ (format (0x903, 1600.0), "1.60 k");
}

TEST_F (MetaText, Normalisation)
{
    double m = 1600.0;
    int e = 99;
    // NUM_Norm10 overwrites both arguments with a mantissa and a power of ten. 1600 gives 1.6 and
    // 3, 0.05 gives 5 and -2, and zero gives 0 and 0.
    NUM_Norm10 (&m, &e);
    EXPECT_NEAR (m, 1.6, 1e-9);
    EXPECT_EQ (e, 3);

    m = 0.05;
    NUM_Norm10 (&m, &e);
    EXPECT_NEAR (m, 5.0, 1e-9);
    EXPECT_EQ (e, -2);

    m = 0.0;
    NUM_Norm10 (&m, &e);
    EXPECT_EQ (m, 0.0);
    EXPECT_EQ (e, 0);

    m = 9.996;
    NUM_Norm10 (&m, &e);
    // Rounding 9.996 to three significant digits carries to 10, which is renormalised to 1.0 with
    // the exponent raised to 1.
    NUM_RoundSignificance (&m, &e, 3);
    EXPECT_NEAR (m, 1.0, 1e-9);
    EXPECT_EQ (e, 1);
}
