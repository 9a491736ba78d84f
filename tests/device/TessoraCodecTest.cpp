/*
 * Tests a codec between TESSORA XML and a stream of big-endian 32-bit words, in both directions.
 * TessoraXmlToSyx writes a TESSORA root's children as blocks, and TessoraSyxToXml reads such a
 * stream back into XML. It can also report whether the stream had malformed blocks. The helpers
 * below build small TESSORA documents as text, write them into a memory block, convert bytes to
 * words and back, and read streams back. Expected header words pack four fields from the top byte
 * down: the block's word count including the header, the block type, the element Id and the first
 * parameter Id. The last tests round-trip hand-built and factory presets and compare step values,
 * Ids and order.
 */
#include <gtest/gtest.h>

#include "device/TessoraCodec.h"
#include "model/BinaryXmlWrapper.h"
#include "model/XmlHelper.h"

#include <vector>

namespace
{
using Words = std::vector<juce::uint32>;

// The parse failure is recorded with the offending text, but the null result is still returned,
// and callers dereference it without a further check.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

juce::String tessora (const juce::String& children)
{
    // Wraps the child markup in a TESSORA root with fixed attributes, giving the root element that
    // the writer is constructed with.
    return R"(<TESSORA Name="Test" ProductName="Korva" ProductModelId="4" SVNRev="927" TessoraRev="2" Id="1">)" + children + "</TESSORA>";
}

/** An element with one PARAMETER per (Id, StepValue) pair. */
juce::String block (const juce::String& tag, const juce::String& idAttribute, std::initializer_list<std::pair<int, int>> parameters)
{
    // idAttribute is pasted straight after the tag name, so callers pass it with its leading
    // space, e.g. R"( Id="34")". An empty or Id-less string gives an element without an Id.
    juce::String text = "<" + tag + idAttribute + ">";
    for (auto [id, step] : parameters)
        text << R"(<PARAMETER Name="P" Id=")" << id << R"(" DisplayValue="x" StepValue=")" << step << R"("/>)";
    return text + "</" + tag + ">";
}

/** Parameters with the Ids first..first+count-1 and StepValue 1000 + Id. */
juce::String run (const juce::String& tag, int elementId, int first, int count)
{
    juce::String text = "<" + tag + " Id=\"" + juce::String (elementId) + "\">";
    // Example: run ("EFFECT", 22, 0, 3) gives Ids 0, 1 and 2 with StepValues 1000, 1001 and 1002.
    // So the expected value word for parameter Id n is always 1000 + n.
    for (int id = first; id < first + count; ++id)
        text << R"(<PARAMETER Id=")" << id << R"(" StepValue=")" << 1000 + id << R"("/>)";
    return text + "</" + tag + ">";
}

Words wordsOf (const juce::MemoryBlock& bytes)
{
    // A byte count that is not a multiple of four fails here. The loop condition then drops the 1
    // to 3 trailing bytes instead of reading past the end.
    EXPECT_EQ (bytes.getSize() % 4, 0u);
    Words words;
    for (size_t i = 0; i + 4 <= bytes.getSize(); i += 4)
        words.push_back (juce::ByteOrder::bigEndianInt (static_cast<const char*> (bytes.getData()) + i));
    return words;
}

juce::MemoryBlock bytesOf (const Words& words)
{
    juce::MemoryOutputStream out;
    // Each word is written big-endian, the inverse of wordsOf, so wordsOf (bytesOf (w)) == w for
    // any word list.
    for (auto word : words)
        out.writeIntBigEndian ((int) word);
    return out.getMemoryBlock();
}

// Everything one WriteRaw call yields: whether every block fit, the bytes written, and a
// description of each block left out, such as "EFFECT 15 (parameters 0 to 253)".
struct Written
{
    bool complete;
    juce::MemoryBlock bytes;
    juce::StringArray leftOut;
};

Written write (const juce::XmlElement& root)
{
    TessoraXmlToSyx writer (&root);
    juce::MemoryOutputStream out;
    // GetLeftOutBlocks is read after WriteRaw, so it describes this write.
    const auto complete = writer.WriteRaw (&out);
    return { complete, out.getMemoryBlock(), writer.GetLeftOutBlocks() };
}

Words writeWords (const juce::String& children)
{
    const auto root = parse (tessora (children));
    const auto written = write (*root);
    // Meant for inputs that should be written whole. On an incomplete write the left-out blocks go
    // into the failure message, and the words are still returned so the case's comparison runs
    // too.
    EXPECT_TRUE (written.complete) << written.leftOut.joinIntoString ("; ");
    return wordsOf (written.bytes);
}

std::unique_ptr<juce::XmlElement> read (const juce::MemoryBlock& bytes, bool* malformed = nullptr)
{
    // With false, the input stream refers to the caller's block without copying it, so bytes must
    // outlive in and reader.
    juce::MemoryInputStream in (bytes, false);
    TessoraSyxToXml reader (&in);
    auto root = reader.WriteTSXml();
    // Set only after WriteTSXml has consumed the stream, so the flag describes this read.
    if (malformed != nullptr)
        *malformed = reader.HadMalformedBlocks();
    return root;
}

std::unique_ptr<juce::XmlElement> readWords (const Words& words, bool* malformed = nullptr)
{
    return read (bytesOf (words), malformed);
}

/** "EFFECT 22: 0=5 1=-3 | CONTROLS 0: 1=0", for readable comparisons. */
juce::String summary (const juce::XmlElement& root)
{
    juce::StringArray lines;
    // One line per top-level child, listing only its direct PARAMETER children. A MATRIXMOD, whose
    // parameters sit inside EFFECT children, therefore shows just "MATRIXMOD 20:".
    for (auto* element : root.getChildIterator())
    {
        auto line = element->getTagName() + " " + element->getStringAttribute ("Id") + ":";
        for (auto* parameter : element->getChildWithTagNameIterator ("PARAMETER"))
            line << " " << parameter->getStringAttribute ("Id") << "=" << parameter->getStringAttribute ("StepValue");
        lines.add (line);
    }
    return lines.joinIntoString (" | ");
}

// A header whose count is 1 and whose other bytes are all zero: a block without values. Every
// written stream in these tests ends with it, and the reader stops there.
constexpr juce::uint32 endWord = 0x01000000;
} // namespace

//==============================================================================
TEST (TessoraXmlToSyx, WritesBlockHeadersAndSignedValues)
{
    struct Case
    {
        const char* what;
        juce::String children;
        Words expected;
    };

    // Worked cases: { 4, 40 } and { 7, 500 } in EFFECT 34 are not consecutive, so they give two
    // headers. These are 0x02012204 and 0x02012207, each with count 2 (the header plus one value),
    // element 0x22 = 34 and first Id 4 or 7.
    const Case cases[] = {
        { "an effect with Ids 0..15 is one block", run ("EFFECT", 22, 0, 16), []
          {
              Words w { 0x11011600 };
              for (juce::uint32 id = 0; id < 16; ++id)
                  w.push_back (1000 + id);
              w.push_back (endWord);
              return w;
          }() },
        { "a parameter gap gives one block per run", block ("EFFECT", R"( Name="Apm1 Preset" Id="34")", { { 4, 40 }, { 7, 500 } }), { 0x02012204, 40, 0x02012207, 500, endWord } },
        { "runs keep document order", block ("EFFECT", R"( Id="34")", { { 7, 500 }, { 4, 40 } }), { 0x02012207, 500, 0x02012204, 40, endWord } },
        { "negative steps are two's complement", block ("EFFECT", R"( Id="20")", { { 0, -61 }, { 1, 0 } }), { 0x03011400, 0xFFFFFFC3, 0, endWord } },
        { "modifier is type 2", block ("MODIFIER", R"( Name="Mod 2 Preset" Id="2")", { { 0, 2 }, { 1, 0 }, { 2, 13 } }), { 0x04020200, 2, 0, 13, endWord } },
        { "controls are type 3 and start at Id 1", block ("CONTROLS", R"( Name="Controls" Id="0")", { { 1, 0 }, { 2, 2 }, { 3, 0 } }), { 0x04030001, 0, 2, 0, endWord } },
        { "any other tag is type 0", block ("OTHER", R"( Id="3")", { { 5, 9 } }), { 0x02000305, 9, endWord } },
        { "missing step and parameter Id read as 0", R"(<EFFECT Id="88"><PARAMETER Name="Time"/></EFFECT>)", { 0x02015800, 0, endWord } },
        { "steps beyond 32 bits are clamped", block ("EFFECT", R"( Id="1")", {}).replace ("</EFFECT>", R"(<PARAMETER Id="0" StepValue="99999999999"/><PARAMETER Id="1" StepValue="-99999999999"/></EFFECT>)"), { 0x03010100, 0x7FFFFFFF, 0x80000000, endWord } },
        { "blocks follow document order", run ("EFFECT", 0, 0, 1) + run ("MODIFIER", 4, 0, 1) + run ("EFFECT", 88, 0, 1), { 0x02010000, 1000, 0x02020400, 1000, 0x02015800, 1000, endWord } },
        { "element without Id", block ("EFFECT", R"( Name="x")", { { 0, 1 } }), { endWord } },
        { "element with Id -1", block ("EFFECT", R"( Id="-1")", { { 0, 1 } }), { endWord } },
        { "element without parameters", R"(<EFFECT Name="Empty" Id="22"><Note/></EFFECT>)", { endWord } },
        { "no children at all", "", { endWord } },
    };

    // All cases share one EXPECT, so the trace names the failing case. A value of -61 is written
    // as 0xFFFFFFC3, and 99999999999 does not fit 32 bits, so it becomes 0x7FFFFFFF. The last four
    // cases write no block at all, only endWord.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (writeWords (c.children), c.expected);
    }
}

TEST (TessoraXmlToSyx, MatrixModIsOneBlockOfAllItsEffectsParameters)
{
    // Builds nine effects. Effect 0 has Id 0. Then each position p adds an effect of 2 parameters
    // from Id 18p+1 and one of 16 parameters from Id 18p+3; e.g. p = 1 gives Ids 19-20 and 21-36.
    // Together these are Ids 0 to 72, 73 parameters without a gap.
    juce::String matrixMod = R"(<MATRIXMOD Name="GPI1 Matrix" Id="20">)" + run ("EFFECT", 0, 0, 1);
    for (int position = 0; position < 4; ++position)
        matrixMod << run ("EFFECT", 2 * position + 1, 18 * position + 1, 2) << run ("EFFECT", 2 * position + 2, 18 * position + 3, 16);
    matrixMod << "</MATRIXMOD>";

    const auto words = writeWords (matrixMod);

    // All 73 values go into one type-2 block, even though they sit in nine nested effects. The
    // header is 0x4A021400: count 0x4A = 74 words (73 values plus the header), type 2, element 20,
    // first Id 0. With endWord that makes 75 words.
    ASSERT_EQ (words.size(), 75u);
    EXPECT_EQ (words[0], 0x4A021400u);
    for (juce::uint32 id = 0; id < 73; ++id)
        EXPECT_EQ (words[id + 1], 1000 + id);
    EXPECT_EQ (words.back(), endWord);
}

TEST (TessoraXmlToSyx, LongRunsAreSplitAt254Values)
{
    struct Case
    {
        int count;
        Words headers;
    };

    // A count byte caps a block at 255 words, so at most 254 values. For 255 values the second
    // header 0x020116FE starts at Id 254 (0xFE) and holds one value. For 300 it holds 46 values,
    // count 0x2F = 47.
    for (const auto& c : { Case { 254, { 0xFF011600 } },
                           Case { 255, { 0xFF011600, 0x020116FE } },
                           Case { 300, { 0xFF011600, 0x2F0116FE } } })
    {
        SCOPED_TRACE (c.count);
        const auto words = writeWords (run ("EFFECT", 22, 0, c.count));

        // Total words: every value, one header per block and the end word.
        ASSERT_EQ (words.size(), (size_t) c.count + c.headers.size() + 1);
        EXPECT_EQ (words[0], c.headers[0]);
        if (c.headers.size() > 1)
        {
            // The second header follows the first block's 255 words, so it sits at index 255.
            EXPECT_EQ (words[255], c.headers[1]);
        }
        EXPECT_EQ (words.back(), endWord);
    }
}

TEST (TessoraXmlToSyx, BlocksThatDoNotFitOneTransferAreReported)
{
    // Fifteen blocks of 255 words fill 15300 of the 16320 bytes; the sixteenth would leave no
    // room for the end word, a small block after it still fits.
    juce::String children;
    for (int id = 0; id < 16; ++id)
        children << run ("EFFECT", id, 0, 254);
    children << run ("EFFECT", 88, 0, 1);

    const auto root = parse (tessora (children));
    const auto written = write (*root);

    EXPECT_FALSE (written.complete);
    // A left-out block is described by tag, element Id and the first and last parameter Id of its
    // run.
    EXPECT_EQ (written.leftOut.joinIntoString ("; "), "EFFECT 15 (parameters 0 to 253)");
    EXPECT_LE (written.bytes.getSize(), (size_t) TessoraStream::maxStreamBytes);

    const auto words = wordsOf (written.bytes);
    // Fifteen full blocks, the 2-word EFFECT 88 block and endWord. The left-out EFFECT 15
    // contributes nothing, and the writer goes on with the blocks after it.
    ASSERT_EQ (words.size(), 15u * 255 + 2 + 1);
    EXPECT_EQ (words[15 * 255], 0x02015800u);
    EXPECT_EQ (words.back(), endWord);
}

TEST (TessoraXmlToSyx, IdsBeyondOneByteAreReportedNotWrapped)
{
    struct Case
    {
        const char* what;
        juce::String children;
        juce::String leftOut;
    };

    // An element Id or first parameter Id outside 0 to 255 does not fit its header byte, so the
    // block is reported rather than written. In the last case Ids 10 to 309 split into 254 values
    // (Ids 10 to 263), which fit, and a run from Id 264, which is left out.
    const Case cases[] = {
        { "element Id 256", run ("EFFECT", 256, 0, 2), "EFFECT 256 (parameters 0 to 1)" },
        { "first parameter Id 300", run ("EFFECT", 22, 300, 1), "EFFECT 22 (parameters 300 to 300)" },
        { "negative parameter Id", run ("EFFECT", 22, -1, 1), "EFFECT 22 (parameters -1 to -1)" },
        { "run split past Id 255", run ("EFFECT", 22, 10, 300), "EFFECT 22 (parameters 264 to 309)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // EFFECT 88 is appended to every case. Finding its header three words from the end shows
        // that writing went on past the left-out block.
        const auto root = parse (tessora (c.children + run ("EFFECT", 88, 0, 1)));
        const auto written = write (*root);

        EXPECT_FALSE (written.complete);
        EXPECT_EQ (written.leftOut.joinIntoString ("; "), c.leftOut);
        const auto words = wordsOf (written.bytes);
        ASSERT_GE (words.size(), 3u);
        EXPECT_EQ (words[words.size() - 3], 0x02015800u);
        EXPECT_EQ (words.back(), endWord);
    }
}

TEST (TessoraXmlToSyx, NullRootOrOutputFails)
{
    TessoraXmlToSyx noRoot (nullptr);
    juce::MemoryOutputStream out;
    EXPECT_FALSE (noRoot.WriteRaw (&out));
    // Without a root nothing is written, not even the end word.
    EXPECT_EQ (out.getDataSize(), 0u);

    const auto root = parse (tessora (run ("EFFECT", 22, 0, 1)));
    TessoraXmlToSyx noOutput (root.get());
    EXPECT_FALSE (noOutput.WriteRaw (nullptr));
}

// Writing the same root twice must give identical bytes, so one writer can be used for repeated
// transfers.
TEST (TessoraXmlToSyx, WritingTwiceGivesTheSameStream)
{
    const auto root = parse (tessora (run ("EFFECT", 22, 0, 16) + run ("CONTROLS", 0, 1, 3)));
    TessoraXmlToSyx writer (root.get());
    juce::MemoryOutputStream first, second;
    ASSERT_TRUE (writer.WriteRaw (&first));
    ASSERT_TRUE (writer.WriteRaw (&second));
    EXPECT_EQ (first.getMemoryBlock(), second.getMemoryBlock());
}

//==============================================================================
TEST (TessoraSyxToXml, EmptyStreamsReadAsTheBareWrapper)
{
    // wrapperString is the bare root that every empty or absent stream reads into.
    const auto wrapper = juce::parseXML (TessoraSyxToXml::wrapperString);
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getStringAttribute ("Name"), "KORVA Device TS");
    EXPECT_EQ (wrapper->getStringAttribute ("ProductName"), "Korva 150/2M");

    // An end word alone, no bytes at all, and two zero words each give the wrapper without
    // children, and so does a null input stream. These reads are not checked for the malformed
    // flag here.
    for (const auto& words : { Words { endWord }, Words {}, Words { 0, 0 } })
    {
        const auto root = readWords (words);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->isEquivalentTo (wrapper.get(), false));
        EXPECT_EQ (root->getNumChildElements(), 0);
    }

    TessoraSyxToXml noInput (nullptr);
    EXPECT_TRUE (noInput.WriteTSXml()->isEquivalentTo (wrapper.get(), false));
}

TEST (TessoraSyxToXml, ReadsBlocksByTypeWithIdsFromTheHeader)
{
    struct Case
    {
        const char* what;
        Words words;
        juce::String expected;
    };

    // Type-2 blocks from Id 20 on are matrix modulations only in the matrix layout: the GPI
    // source selector's modifiers have Ids 20 to 46 as well.
    Words matrixModFromId1 { 0x4A021401 };
    // A 74-word type-2 block for element 20, shaped like a matrix modulation but starting at Id 1
    // (header 0x4A021401), with 73 values of 1. It is read as a MODIFIER with Ids 1 to 73.
    matrixModFromId1.resize (74, 1);
    matrixModFromId1.push_back (endWord);

    juce::String modifierFromId1 = "MODIFIER 20:";
    for (int id = 1; id <= 73; ++id)
        modifierFromId1 << " " << id << "=1";

    // Element Ids come from the header, and parameter Ids count up from its first Id. For example,
    // 0x0302130B gives MODIFIER 19 (0x13) with Ids 11 and 12 (from 0x0B). Consecutive blocks of
    // one element join into one element even when their Ids go backwards. A block of another
    // element, or a skipped type-0 block, starts a new element.
    const Case cases[] = {
        { "effect", { 0x03011600, 5, 0xFFFFFFC3, endWord }, "EFFECT 22: 0=5 1=-61" },
        { "modifier below Id 20", { 0x0302130B, 1, 2, endWord }, "MODIFIER 19: 11=1 12=2" },
        { "controls keep their Ids", { 0x04030001, 0, 2, 0, endWord }, "CONTROLS 0: 1=0 2=2 3=0" },
        { "a gap run starts at its own Id", { 0x02012207, 500, endWord }, "EFFECT 34: 7=500" },
        { "runs of one element join", { 0x02012207, 500, 0x02012204, 40, endWord }, "EFFECT 34: 7=500 4=40" },
        { "other elements stay apart", { 0x02010407, 500, 0x02012404, 40, 0x02020404, 1, endWord }, "EFFECT 4: 7=500 | EFFECT 36: 4=40 | MODIFIER 4: 4=1" },
        { "a skipped block separates runs", { 0x02011600, 1, 0x02000000, 9, 0x02011601, 2, endWord }, "EFFECT 22: 0=1 | EFFECT 22: 1=2" },
        { "blocks of other elements are skipped by length", { 0x03000000, 7, 7, 0x02015800, 3, endWord }, "EFFECT 88: 0=3" },
        { "zeros after the end word", { 0x02015800, 3, endWord, 0, 0 }, "EFFECT 88: 0=3" },
        { "a header without values gives an empty element", { 0x01011600, endWord }, "EFFECT 22:" },
        { "a short type-2 block from Id 20 is a modifier", { 0x04021600, 2, 20, 3, endWord }, "MODIFIER 22: 0=2 1=20 2=3" },
        { "a type-2 block not starting at Id 0 is a modifier", matrixModFromId1, modifierFromId1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The flag starts true, so EXPECT_FALSE shows that the reader actually assigned it.
        bool malformed = true;
        const auto root = readWords (c.words, &malformed);
        EXPECT_EQ (summary (*root), c.expected);
        EXPECT_FALSE (malformed);
    }
}

TEST (TessoraSyxToXml, ReadsAMatrixModIntoItsFixedLayout)
{
    // Element 22 with first Id 0 and 73 values selects the matrix layout. Each value id * 10 lets
    // the loop below check which parameter landed where.
    Words words { 0x4A021600 };
    for (juce::uint32 id = 0; id < 73; ++id)
        words.push_back (id * 10);
    words.push_back (endWord);

    const auto root = readWords (words);
    const auto* matrixMod = root->getChildByName ("MATRIXMOD");
    ASSERT_NE (matrixMod, nullptr);
    EXPECT_EQ (matrixMod->getStringAttribute ("Id"), "22");
    // The reader rebuilds the nine-effect layout the writer test builds: 1 parameter, then
    // alternately 2 and 16. Effect Ids are 0 to 8, parameter Ids run consecutively across effects,
    // and the effects get no Name attribute.
    ASSERT_EQ (matrixMod->getNumChildElements(), 9);

    int nextId = 0;
    for (int effect = 0; effect < 9; ++effect)
    {
        const auto* e = matrixMod->getChildElement (effect);
        EXPECT_EQ (e->getTagName(), "EFFECT");
        EXPECT_EQ (e->getIntAttribute ("Id", -1), effect);
        EXPECT_FALSE (e->hasAttribute ("Name"));
        EXPECT_EQ (e->getNumChildElements(), effect == 0 ? 1 : (effect % 2 == 1 ? 2 : 16));

        for (auto* parameter : e->getChildIterator())
        {
            EXPECT_EQ (parameter->getIntAttribute ("Id", -1), nextId);
            EXPECT_EQ (parameter->getIntAttribute ("StepValue", -1), nextId * 10);
            ++nextId;
        }
    }
    EXPECT_EQ (nextId, 73);
}

TEST (TessoraSyxToXml, MalformedDataIsNotReadPastItsEnd)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String expected;
        bool malformed;
    };

    juce::MemoryBlock partialWord = bytesOf ({ 0x02015800 });
    // Only three bytes, 00 00 01, follow the header. The reader pads them to the word 0x00000100 =
    // 256, keeps that as the value and flags the stream malformed.
    partialWord.append ("\x00\x00\x01", 3);

    juce::MemoryBlock endWordCutOff = bytesOf ({ 0x02015800, 3 });
    // The first three bytes of endWord, so there is no complete end word.
    endWordCutOff.append ("\x01\x00\x00", 3);

    juce::MemoryBlock zeroBytesAfterTheEnd = bytesOf ({ 0x02015800, 3, endWord });
    // Two zero bytes after a complete end word are not treated as malformed.
    zeroBytesAfterTheEnd.append ("\x00\x00", 2);

    // maxReadWords words, starting with the end word and then zeros, with a block appended beyond
    // the limit. That block is never read, and since the stream ended properly it is not flagged.
    Words beyondReadLimit ((size_t) TessoraStream::maxReadWords, 0);
    beyondReadLimit[0] = endWord;
    beyondReadLimit.insert (beyondReadLimit.end(), { 0x02015800, 3 });

    // The stream is whole only up to its end word: anything else may be the shifted remains
    // of a frame that lost bytes, and is not taken.
    const Case cases[] = {
        { "a block longer than the data", bytesOf ({ 0x02011600, 1, 0x11011800, 1, 2, 3 }), "EFFECT 22: 0=1", true },
        { "a header cut off after 3 bytes", juce::MemoryBlock ("\x02\x01\x16", 3), {}, true },
        { "a last partial word, padded with zero bytes", partialWord, "EFFECT 88: 0=256", true },
        { "no end word", bytesOf ({ 0x02015800, 3 }), "EFFECT 88: 0=3", true },
        { "an end word cut off", endWordCutOff, "EFFECT 88: 0=3", true },
        { "nothing at all", {}, {}, true },
        { "a zero length", bytesOf ({ 0x02015800, 3, 0x00011600, 0x02011600, 4, endWord }), "EFFECT 88: 0=3", true },
        { "an unknown block type", bytesOf ({ 0x02011600, 1, 0x02070000, 9, 0x02011601, 2, endWord }), "EFFECT 22: 0=1", true },
        { "blocks after the end word", bytesOf ({ endWord, 0x02015800, 3 }), {}, true },
        { "zero bytes after the end word", zeroBytesAfterTheEnd, "EFFECT 88: 0=3", false },
        { "words past the read limit are ignored", bytesOf (beyondReadLimit), {}, false },
    };

    // In the faulty cases the reader keeps the blocks before the fault and drops the rest. With an
    // unknown type 7 block or a zero-length header, the later block is not read. A header claiming
    // 17 words with only 3 following contributes nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The flag starts opposite to the expectation, so a reader that never assigns it fails the
        // case.
        bool malformed = ! c.malformed;
        const auto root = read (c.bytes, &malformed);
        EXPECT_EQ (summary (*root), c.expected);
        EXPECT_EQ (malformed, c.malformed);
    }
}

//==============================================================================
TEST (TessoraCodec, RoundTripKeepsStepValuesIdsAndOrder)
{
    // The same 73-parameter layout as in the writer test, here under element Id 20.
    juce::String matrixMod = R"(<MATRIXMOD Id="20">)" + run ("EFFECT", 0, 0, 1);
    for (int position = 0; position < 4; ++position)
        matrixMod << run ("EFFECT", 2 * position + 1, 18 * position + 1, 2) << run ("EFFECT", 2 * position + 2, 18 * position + 3, 16);
    matrixMod << "</MATRIXMOD>";

    // The mix includes a 25-value run, and two runs of one element in reverse order. It also has a
    // 400-value run split into 254 and 146 values, a modifier, the matrix modulation, and controls
    // starting at Id 1 with a negative step.
    const auto original = parse (tessora (run ("EFFECT", 0, 0, 25)
                                          + block ("EFFECT", R"( Name="Apm1 Preset" Id="34")", { { 7, 500 }, { 4, 40 } })
                                          + run ("EFFECT", 22, 0, 400)
                                          + run ("MODIFIER", 2, 0, 13)
                                          + matrixMod
                                          + block ("CONTROLS", R"( Name="Controls" Id="0")", { { 1, 0 }, { 2, -2 }, { 3, 0 } })));
    const auto written = write (*original);
    ASSERT_TRUE (written.complete);

    bool malformed = true;
    const auto readBack = read (written.bytes, &malformed);
    EXPECT_FALSE (malformed);
    // summary covers direct parameters only, so the matrix modulation's nested effects are
    // compared separately just below.
    EXPECT_EQ (summary (*readBack), summary (*original));

    const auto* matrixModBack = readBack->getChildByName ("MATRIXMOD");
    const auto* matrixModOriginal = original->getChildByName ("MATRIXMOD");
    ASSERT_NE (matrixModBack, nullptr);
    EXPECT_EQ (summary (*matrixModBack), summary (*matrixModOriginal));

    // What is read back is written back to the same words.
    EXPECT_EQ (write (*readBack).bytes, written.bytes);
}

//==============================================================================
namespace
{
/** Every factory preset element: the device templates and the devices of the factory
        applications, with a name for traces. */
std::vector<std::pair<juce::String, const juce::XmlElement*>> factoryPresets (const BinaryXmlWrapper& store)
{
    // The three device templates' TESSORA elements come first, then the TESSORA of every Device in
    // every application template. A missing TESSORA becomes a null entry, which the test's
    // ASSERT_NE reports.
    std::vector<std::pair<juce::String, const juce::XmlElement*>> presets;
    for (int typeId = 0; typeId < 3; ++typeId)
        if (auto* device = store.GetDeviceTemplate (typeId))
            presets.emplace_back ("device template " + juce::String (typeId), device->getChildByName ("TESSORA"));

    if (auto* applications = store.GetArrayOf (ApplicationTemplates))
        for (auto* application : *applications)
            for (auto* device : application->getChildWithTagNameIterator ("Device"))
                presets.emplace_back (application->getChildElementAllSubText ("Title", {}) + " / " + device->getStringAttribute ("name"),
                                      device->getChildByName ("TESSORA"));
    return presets;
}

/** The step values of the PARAMETERs of every block, in document order. */
std::vector<int> stepValues (const juce::XmlElement& preset)
{
    // Only direct PARAMETER children are collected, so matrix modulation values are left out;
    // parameterPlaces covers them. A missing StepValue reads as 0.
    std::vector<int> steps;
    for (auto* element : preset.getChildIterator())
        for (auto* parameter : element->getChildWithTagNameIterator ("PARAMETER"))
            steps.push_back (parameter->getIntAttribute ("StepValue", 0));
    return steps;
}

/** "tag Id/parameter Id" of every PARAMETER, matrix modulations included, in order. */
std::vector<juce::String> parameterPlaces (const juce::XmlElement& preset)
{
    std::vector<juce::String> places;
    // Entries look like "EFFECT 22/5=1005". Parameters of a nested element get the top-level
    // element's prefix, so a matrix effect's parameter reads "MATRIXMOD 20/3=1003" and the nested
    // effect's own Id does not appear.
    const auto collect = [&places] (const juce::XmlElement& element, const juce::String& prefix)
    {
        for (auto* parameter : element.getChildWithTagNameIterator ("PARAMETER"))
            places.push_back (prefix + "/" + parameter->getStringAttribute ("Id") + "=" + parameter->getStringAttribute ("StepValue"));
    };

    for (auto* element : preset.getChildIterator())
    {
        const auto prefix = element->getTagName() + " " + element->getStringAttribute ("Id");
        collect (*element, prefix);
        for (auto* inner : element->getChildIterator())
            collect (*inner, prefix);
    }
    return places;
}
} // namespace

TEST (TessoraCodec, EveryFactoryPresetRoundTrips)
{
    const BinaryXmlWrapper store;
    const auto presets = factoryPresets (store);
    // The expected count of templates and application devices in the store; a change to the
    // factory data must change this sum.
    ASSERT_EQ (presets.size(), 3u + 3 + 2 + 2 + 1 + 1);

    for (const auto& [name, preset] : presets)
    {
        SCOPED_TRACE (name);
        ASSERT_NE (preset, nullptr);

        const auto written = write (*preset);
        EXPECT_TRUE (written.complete) << written.leftOut.joinIntoString ("; ");

        bool malformed = true;
        const auto readBack = read (written.bytes, &malformed);
        EXPECT_FALSE (malformed);
        // A preset with no parameters would make the comparisons below pass trivially.
        EXPECT_FALSE (stepValues (*preset).empty());
        EXPECT_EQ (stepValues (*readBack), stepValues (*preset));
        EXPECT_EQ (parameterPlaces (*readBack), parameterPlaces (*preset));
    }
}

TEST (TessoraCodec, EveryGpiPresetRoundTrips)
{
    // Their MODIFIER blocks use the Ids of matrix modulations (20 and above).
    const BinaryXmlWrapper store;

    // Each preset element of these arrays is itself written as the root.
    for (const auto type : { GpiSelectorPresets, GpiTargetPresets, Rs232Modifiers })
    {
        auto* presets = store.GetArrayOf (type);
        ASSERT_NE (presets, nullptr);
        ASSERT_FALSE (presets->isEmpty());

        for (auto* preset : *presets)
        {
            SCOPED_TRACE (preset->getStringAttribute ("Name"));
            const auto written = write (*preset);
            EXPECT_TRUE (written.complete) << written.leftOut.joinIntoString ("; ");

            bool malformed = true;
            const auto readBack = read (written.bytes, &malformed);
            EXPECT_FALSE (malformed);
            EXPECT_EQ (parameterPlaces (*readBack), parameterPlaces (*preset));
        }
    }
}

TEST (TessoraCodec, ADeviceWithAnOutputPresetAppliedRoundTrips)
{
    // A preset adds "R Out" (Id 4) after "V Lim" (Id 7) to the limiter block: two runs that
    // must read back as one block with both Ids.
    const BinaryXmlWrapper store;
    auto* presets = store.GetArrayOf (OutputEqPresets);
    ASSERT_NE (presets, nullptr);
    ASSERT_FALSE (presets->isEmpty());

    // The XmlElement copy constructor makes a deep copy, so patching does not alter the store's
    // template.
    auto device = std::make_unique<juce::XmlElement> (*store.GetDeviceTemplate (0));
    ASSERT_TRUE (XmlHelper::PatchFromTemplateXml (device.get(), presets->getFirst(), 1));
    const auto* preset = device->getChildByName ("TESSORA");

    const auto written = write (*preset);
    ASSERT_TRUE (written.complete);
    const auto readBack = read (written.bytes);

    EXPECT_EQ (parameterPlaces (*readBack), parameterPlaces (*preset));
    // m_apmFxIds[1] picks the limiter block named in the comment above. Two parameters, including
    // Ids 7 and 4, show that the two written runs joined into one element.
    const auto* limiter = XmlHelper::FindChildWithId (readBack.get(), "EFFECT", XmlHelper::m_apmFxIds[1]);
    ASSERT_NE (limiter, nullptr);
    EXPECT_EQ (limiter->getNumChildElements(), 2);
    EXPECT_NE (XmlHelper::FindChildWithId (limiter, "PARAMETER", 7), nullptr);
    EXPECT_NE (XmlHelper::FindChildWithId (limiter, "PARAMETER", 4), nullptr);
}
