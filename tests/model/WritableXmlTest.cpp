/*
 * Checks that UserFileReader::Parse gives back only documents that JUCE's writers can reproduce.
 * Each parsed document must print to the expected single-line form. It must also survive being
 * written out again, both as one line and through UserFileWriter::ToText, and parsed back
 * equivalent. A second test pins which numeric character references make a file damaged and which
 * are read.
 */
#include <gtest/gtest.h>

#include "model/UserFileReader.h"
#include "model/UserFileWriter.h"

namespace
{
// Copies exactly the UTF-8 bytes of the text, with no terminating zero, so the reader sees what a
// file on disk would hold.
juce::MemoryBlock plain (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// Uses one line and no header, so the expected strings in the table can be compared directly.
juce::String oneLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

// Outside text that JUCE parses into elements its writers cannot reproduce: what the reader
// returns is what it writes, on one line and as a file, and reads back the same.
TEST (WritableXml, ReaderReturnsOnlyWhatWritesAndReadsBack)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* expected; // on one line
    } cases[] = {
        { "text before a child that has children (wrote a null line end on one line)",
          "<Device>x<Input><Label/></Input></Device>",
          "<Device><Input><Label/></Input></Device>" },
        { "text between and after blocks", "<TESSORA><MODIFIER/>A<EFFECT/>B</TESSORA>", "<TESSORA><MODIFIER/><EFFECT/></TESSORA>" },
        { "text beside elements, deeper down", "<a><b>t<c/></b><d>keep</d></a>", "<a><b><c/></b><d>keep</d></a>" },
        { "CDATA beside text joins into one text", "<Title>a<![CDATA[<b>]]>c</Title>", "<Title>a&lt;b&gt;c</Title>" },
        { "CR from a reference becomes a line feed", "<Title>a&#13;b&#13;&#10;c</Title>", "<Title>a\nb\nc</Title>" },
        { "CR in CDATA becomes a line feed", "<Title><![CDATA[a\r\nb\rc]]></Title>", "<Title>a\nb\nc</Title>" },
        { "whitespace-only CDATA is dropped", "<Title><![CDATA[ \t ]]></Title>", "<Title/>" },
        { "empty CDATA is dropped", "<Title><![CDATA[]]></Title>", "<Title/>" },
        { "text keeps its own blanks", "<Title>  a b  </Title>", "<Title>  a b  </Title>" },
        { "attributes keep CRs", "<a v=\"x&#13;y\"/>", "<a v=\"x&#13;y\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reader must accept every case outright. ASSERT stops the case here so that the
        // document is never dereferenced after a failed read.
        const auto read = UserFileReader::Parse (plain (c.text));
        ASSERT_EQ (read.status, UserFileReader::Status::read);
        EXPECT_EQ (oneLine (*read.document), c.expected);

        // The written text is tried in two forms: the single-line string as bytes, and the file
        // form that UserFileWriter produces.
        for (const auto& written : { plain (oneLine (*read.document)), UserFileWriter::ToText (*read.document) })
        {
            const auto again = UserFileReader::Parse (written);
            ASSERT_EQ (again.status, UserFileReader::Status::read);
            // The second argument, false, means equivalence is checked without ignoring attribute
            // order.
            EXPECT_TRUE (again.document->isEquivalentTo (read.document.get(), false)) << written.toString();
        }
    }
}

// Each of these references names no legal character: zero, surrogates from D800 to DFFF, anything
// above 10FFFF, or a number too large to hold. Each must make the whole file damaged, whether it
// appears in text or in an attribute.
TEST (WritableXml, ReferencesToWhatIsNoCharacterAreDamaged)
{
    // JUCE stores any number a reference gives; past U+10FFFF it writes a negative reference.
    for (auto* text : { "<a>&#0;</a>", "<a v=\"&#x0;\"/>", "<a>&#xD800;</a>", "<a>&#57343;</a>", "<a>&#x110000;</a>", "<a>&#xFFFFFFFF;</a>", "<a>&#9999999999;</a>" })
        EXPECT_EQ (UserFileReader::Parse (plain (text)).status, UserFileReader::Status::damaged) << text;

    // These sit just inside the legal ranges: 1, D7FF, E000 and 10FFFF. Leading zeros are allowed,
    // so 0000000065 is read as 65.
    for (auto* text : { "<a>&#1;&#xD7FF;&#xE000;&#x10FFFF;&#0000000065;</a>", "<a v=\"&#x9;&#12;\"/>" })
        EXPECT_EQ (UserFileReader::Parse (plain (text)).status, UserFileReader::Status::read) << text;
}
