/*
 * Checks that WellFormedXml::Check sorts text into three verdicts: wellFormed for a single
 * complete document, notXml for text that never starts an element, and damaged for anything cut
 * off, malformed, wrongly encoded or nested too deeply. One table test runs every input through
 * the same check and compares readable verdict names. A second test builds deep and wide documents
 * and pins the nesting limit.
 */
#include <gtest/gtest.h>

#include "model/WellFormedXml.h"

namespace
{
using Verdict = WellFormedXml::Verdict;

// Every case in the table uses a nesting limit of 8. That is why NestingIsLimited expects 8 levels
// to pass and 9 to fail.
Verdict check (std::string_view text, int maxNesting = 8) { return WellFormedXml::Check (text, maxNesting); }

// Turns a verdict into its name so that EXPECT_STREQ prints words rather than enum numbers when a
// case fails.
const char* name (Verdict verdict)
{
    switch (verdict)
    {
        case Verdict::wellFormed:
            return "wellFormed";
        case Verdict::notXml:
            return "notXml";
        case Verdict::damaged:
            return "damaged";
    }

    // Reached only for a value that matches none of the three enumerators.
    return "?";
}
} // namespace

TEST (WellFormedXml, Verdicts)
{
    // Each row is raw text and the verdict it must get. Rows that hold zero bytes are built with
    // an explicit length, because a plain literal would stop at the first zero.
    const struct
    {
        std::string_view text;
        Verdict verdict;
    } cases[] = {
        // Whole documents, as JUCE writes them and as people write them by hand.
        { "<a/>", Verdict::wellFormed },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<a>\r\n  <b x=\"1\"\r\n     y='2'/>\r\n</a>\r\n", Verdict::wellFormed },
        { "\xEF\xBB\xBF<a></a >", Verdict::wellFormed },
        { "<!-- c --><?pi x?><a>t &amp; &lt;&gt;&quot;&apos; &#10;&#x1F600;</a>", Verdict::wellFormed },
        { "<a x=\"&lt;b&gt; &amp; '\" y='\"'>1 > 0</a>", Verdict::wellFormed },
        { "<a><!-- <b> --><![CDATA[<b> & </c>]]></a>", Verdict::wellFormed },
        { "<ns:a.b-c_1 \xC3\xA9=\"\xC3\xA9\"><ns:x/></ns:a.b-c_1>", Verdict::wellFormed },
        { "<a/>\n<!-- c -->\n<?pi x?> ", Verdict::wellFormed },

        // Not XML at all.
        { "", Verdict::notXml },
        { " \r\n", Verdict::notXml },
        { "hello", Verdict::notXml },
        { "<", Verdict::notXml },
        { "< a/>", Verdict::notXml },
        { "<?xml version=\"1.0\"?>plain text", Verdict::notXml },

        // Cut off.
        { "<a>", Verdict::damaged },
        { "<a><b/>", Verdict::damaged },
        { "<a><b>x</b></a", Verdict::damaged },
        { "<a x=\"1", Verdict::damaged },
        { "<a>&amp", Verdict::damaged },
        { "<a><!-- x", Verdict::damaged },
        { "<a><![CDATA[x", Verdict::damaged },
        { "<?xml version=\"1.0\"", Verdict::damaged },
        { "<!-- x", Verdict::damaged },
        { "<a/><!-- x", Verdict::damaged },
        { "<a/><?pi", Verdict::damaged },

        // Malformed.
        { "<a></b>", Verdict::damaged },
        { "<a><b></a></b>", Verdict::damaged },
        { "<a/><b/>", Verdict::damaged },
        { "<a/>text", Verdict::damaged },
        { "<a x=1/>", Verdict::damaged },
        { "<a x/>", Verdict::damaged },
        { "<a x=\"&unknown;\"/>", Verdict::damaged },
        { "<a>&unknown; <b/>;</a>", Verdict::damaged },
        { "<a>& </a>", Verdict::damaged },
        { "<a>&#;</a>", Verdict::damaged },
        { "<a>&#x123456789;</a>", Verdict::damaged },
        { "<a>&#12345678901;</a>", Verdict::damaged },
        { "<a>&#830146600222220000000000000000000931;</a>", Verdict::damaged },
        { "<a>&#x8301466002222200000000000000000000931;</a>", Verdict::damaged },
        { "<a>< b/></a>", Verdict::damaged },

        // Malformed UTF-8 and zero bytes.
        { "<a>\xC3</a>", Verdict::damaged },
        { "<a>\xFF\xFF</a>", Verdict::damaged },
        { "<a>\xC0\xAF</a>", Verdict::damaged }, // overlong
        { "<a>\xED\xA0\x80</a>", Verdict::damaged }, // surrogate
        { "<a>\xF4\x90\x80\x80</a>", Verdict::damaged }, // beyond U+10FFFF
        { "<a \xF2=\"\"/>", Verdict::damaged },
        { "<a>\xE2\x82", Verdict::damaged },
        { std::string_view ("<a>\0</a>", 8), Verdict::damaged },
        { std::string_view ("<a/>\0", 5), Verdict::damaged },
        { "<a>\xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF</a>", Verdict::wellFormed },

        // Markup that crashes or hangs JUCE's parser.
        { "<a><?x?>b</a>", Verdict::damaged },
        { "<a>b<?x?>c</a>", Verdict::damaged },
        { "<!DOCTYPE a [<!ENTITY e \"x&e;x\">]><a>&e;</a>", Verdict::damaged },
        { "<a><!DOCTYPE a></a>", Verdict::damaged },
    };

    // Streaming the text into the failure message shows which row failed, since every row shares
    // the same assertion.
    for (const auto& c : cases)
        EXPECT_STREQ (name (check (c.text)), name (c.verdict)) << c.text;
}

TEST (WellFormedXml, NestingIsLimited)
{
    // Levels 1 and 8 stay within the limit. Level 9 is one over it. 100000 makes sure a very deep
    // document is still reported as damaged.
    for (int levels : { 1, 8, 9, 100000 })
    {
        std::string text;

        for (int i = 0; i < levels; ++i)
            text += "<a>";

        for (int i = 0; i < levels; ++i)
            text += "</a>";

        // An opening tag counts one level only until its matching close. For example, 9 opening
        // tags in a row exceed the limit of 8, even though each of them is closed later.
        EXPECT_STREQ (name (check (text)), name (levels <= 8 ? Verdict::wellFormed : Verdict::damaged)) << levels;
    }

    // Empty elements and closed siblings do not nest.
    std::string siblings = "<r>";

    // This builds 20000 children under one root. Their depth never goes past 2, so the document
    // must pass despite its size.
    for (int i = 0; i < 10000; ++i)
        siblings += "<a/><b></b>";

    EXPECT_STREQ (name (check (siblings + "</r>")), name (Verdict::wellFormed));
}
