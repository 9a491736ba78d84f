/*
 * Tests the settings blob, checking it from both sides. Build turns an XML element into a zlib
 * stream. Inflated, that stream holds a four-byte little-endian program revision, the element's
 * text on one line with no XML declaration, and a zero byte. Parse inflates a blob, reads the
 * revision and element back, and reports a Status. The local helpers wrap Inflate and the JUCE
 * compressor so tests can inspect real content or hand-make broken content. Cases cover round
 * trips, every refusal status, the inflate limit at its exact boundary, and a damaged readback.
 */
#include <gtest/gtest.h>

#include "device/SettingsBlob.h"
#include "model/SharedInfo.h"

namespace
{
// Inflates with the default limit and returns the content. A failed inflate is reported as a test
// failure here, but the block is returned whatever the status.
juce::MemoryBlock inflate (const juce::MemoryBlock& blob)
{
    juce::MemoryBlock content;
    EXPECT_EQ (SettingsBlob::Inflate (blob.getData(), blob.getSize(), content), SettingsBlob::Status::read);
    return content;
}

juce::MemoryBlock deflate (const juce::MemoryBlock& content)
{
    juce::MemoryOutputStream blob;
    {
        // The compressor lives in its own scope so that its destructor finishes the stream before
        // the block is taken. Taking it earlier would give a stream without its end and checksum.
        juce::GZIPCompressorOutputStream compressor (blob);
        compressor.write (content.getData(), content.getSize());
    }
    return blob.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto value : values)
        block.append (&value, 1); // little-endian: the low byte
    return block;
}

juce::MemoryBlock withRevision (std::string_view text, bool terminated = true)
{
    juce::MemoryOutputStream content;
    // writeInt writes four little-endian bytes, the same revision header Build puts in front of
    // the text.
    content.writeInt (SharedInfo::ProgramSvnRev);
    content.write (text.data(), text.size());
    // Leaving out the zero gives text that never ends, which Parse reports as unterminated rather
    // than trying to read it.
    if (terminated)
        content.writeByte (0);
    return content.getMemoryBlock();
}
} // namespace

TEST (SettingsBlob, InflatesToRevisionTextOnOneLineAndZero)
{
    juce::XmlElement device ("Device");
    device.setAttribute ("name", "A");

    const auto content = inflate (SettingsBlob::Build (device));
    const juce::String expectedText ("<Device name=\"A\"/>");

    // The content is 4 revision bytes, the text and one zero. For the 18-character text here that
    // is 4 + 18 + 1 = 23 bytes.
    ASSERT_EQ (content.getSize(), 4 + (size_t) expectedText.length() + 1);
    EXPECT_EQ (content.getBitRange (0, 32), 0x0000039Fu) << "927, little-endian: 9F 03 00 00";
    EXPECT_EQ ((juce::uint8) content[0], 0x9F);
    EXPECT_EQ ((juce::uint8) content[1], 0x03);
    // The text starts right after the 4 revision bytes and has exactly the expected length, with
    // nothing before the zero.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (content.getData()) + 4, expectedText.length()), expectedText);
    EXPECT_EQ (content[content.getSize() - 1], 0);
    // BuildContent is exactly what Build deflates, so other tests can check the content without
    // inflating.
    EXPECT_EQ (content, SettingsBlob::BuildContent (device));
}

TEST (SettingsBlob, IsAZlibStreamAtTheDefaultLevel)
{
    juce::XmlElement device ("Device");
    const auto blob = SettingsBlob::Build (device);

    // A zlib stream has a 2-byte header and a 4-byte checksum trailer, so a real body makes it
    // longer than 6 bytes.
    ASSERT_GT (blob.getSize(), 6u);
    // 0x78 followed by 0x9C is the zlib header for a 32 KiB window at the default compression
    // level.
    EXPECT_EQ ((juce::uint8) blob[0], 0x78);
    EXPECT_EQ ((juce::uint8) blob[1], 0x9C);
}

TEST (SettingsBlob, NestedElementIsWrittenWithoutLineBreaksOrDeclaration)
{
    auto device = juce::parseXML ("<Device name=\"Hall\" model=\"KORVA M\"><Input id=\"1\" label=\"Mic\"/>"
                                  "<InputSelection><Widget id=\"3\" Value=\"2\"/></InputSelection></Device>");
    ASSERT_NE (device, nullptr);

    const auto content = SettingsBlob::BuildContent (*device);
    // The length is size - 5: the 4 revision bytes and the trailing zero are left out.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (content.getData()) + 4, (int) content.getSize() - 5);

    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.startsWith ("<Device name=\"Hall\" model=\"KORVA M\"><Input"));
}

TEST (SettingsBlob, RoundTripKeepsTheElement)
{
    // The documents cover character references up to a code point above U+FFFF, quotes and markup
    // characters inside attributes, a newline inside text, and a root element other than Device.
    const juce::String documents[] = {
        "<Device name=\"A\"/>",
        "<Device name=\"S&#228;al &#8364; &#119070; &quot;2&quot; &amp; &lt;B&gt;\" model=\"KORVA\"><Output id=\"1\" label=\"L\"/></Device>",
        "<Device name=\"x\"><Description>line one\nline two</Description><GPI id=\"1\" label=\"\"/></Device>",
        "<EQPRESET Name=\"Flat\"><EFFECT Id=\"3\"><PARAMETER Id=\"0\" StepValue=\"-61\"/></EFFECT></EQPRESET>",
    };

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document);
        const auto element = juce::parseXML (document);
        ASSERT_NE (element, nullptr);

        const auto blob = SettingsBlob::Build (*element);
        const auto result = SettingsBlob::Parse (blob.getData(), blob.getSize());

        ASSERT_EQ (result.status, SettingsBlob::Status::read);
        // Build stamps SharedInfo::ProgramSvnRev, and Parse hands it back as the revision.
        EXPECT_EQ (result.revision, 927);
        ASSERT_NE (result.element, nullptr);
        // Passing false makes attribute order count, so the element read back must keep the order
        // it was built with.
        EXPECT_TRUE (result.element->isEquivalentTo (element.get(), false)) << result.element->toString();
    }
}

TEST (SettingsBlob, RefusesWhatIsNotAWholeSettingsDocument)
{
    using Status = SettingsBlob::Status;
    const auto good = SettingsBlob::Build (juce::XmlElement ("Device"));

    juce::MemoryBlock cutShort (good.getData(), good.getSize() / 2);
    // Dropping the last 4 bytes removes the zlib Adler-32 trailer. Flipping the lowest bit of the
    // last byte keeps a whole stream whose checksum no longer matches.
    juce::MemoryBlock withoutChecksum (good.getData(), good.getSize() - 4);
    juce::MemoryBlock checksumWrong (good);
    checksumWrong[good.getSize() - 1] = (char) (checksumWrong[good.getSize() - 1] ^ 0x01);
    juce::MemoryBlock followedByMore (good);
    // Bytes after a complete stream are ignored, which is why the "followed by more bytes" case
    // expects read.
    followedByMore.append ("\0\0\0", 3);
    juce::MemoryBlock flipped (good);
    flipped[good.getSize() / 2] = (char) (flipped[good.getSize() / 2] ^ 0x5A);

    // A zero-filled block one byte over the limit deflates to little but inflates past it, which
    // yields tooLarge.
    juce::MemoryBlock huge ((size_t) SettingsBlob::MaxInflatedBytes + 1);

    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
        Status status;
    } cases[] = {
        { "empty", {}, Status::notInflatable },
        { "not zlib", bytes ({ 0x3C, 0x44, 0x65, 0x76, 0x69, 0x63, 0x65, 0x2F, 0x3E }), Status::notInflatable },
        { "zlib header only", bytes ({ 0x78, 0x9C }), Status::notInflatable },
        { "cut in half", cutShort, Status::notInflatable },
        { "without its checksum", withoutChecksum, Status::notInflatable },
        { "with a checksum that does not match", checksumWrong, Status::notInflatable },
        { "followed by more bytes", followedByMore, Status::read },
        { "only a revision", deflate (bytes ({ 0x9F, 0x03, 0x00, 0x00 })), Status::unterminated },
        { "shorter than a revision", deflate (bytes ({ 0x9F, 0x03 })), Status::unterminated },
        { "text without its zero", deflate (withRevision ("<Device/>", false)), Status::unterminated },
        { "text that is not XML", deflate (withRevision ("Device name=A")), Status::notXml },
        { "text that is not UTF-8", deflate (withRevision ("<Device name=\"Caf\xE9xx\"/>")), Status::notXml },
        { "an overlong UTF-8 form", deflate (withRevision ("<Device name=\"A\xC0\x80\"/>")), Status::notXml },
        { "a UTF-16 surrogate", deflate (withRevision ("<Device name=\"\xED\xA0\x80\"/>")), Status::notXml },
        { "past U+10FFFF", deflate (withRevision ("<Device name=\"\xF4\x90\x80\x80\"/>")), Status::notXml },
        { "element cut off", deflate (withRevision ("<Device name=\"A\"><Input id=\"1\"/>")), Status::notXml },
        { "nested too deeply to parse safely", deflate (withRevision (juce::String::repeatedString ("<a>", 30000).toStdString())), Status::notXml },
        { "a processing instruction inside the root", deflate (withRevision ("<E>d<\x1f<E<?>d</E>")), Status::notXml },
        { "with a DTD", deflate (withRevision ("<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>")), Status::notXml },
        { "empty text", deflate (withRevision ("")), Status::notXml },
        { "inflates past the limit", deflate (huge), Status::tooLarge },
        { "a small element", deflate (withRevision ("<a/>")), Status::read },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = SettingsBlob::Parse (c.blob.getData(), c.blob.getSize());
        EXPECT_EQ ((int) result.status, (int) c.status);
        // An element is returned exactly when the status is read; every refusal leaves it null.
        EXPECT_EQ (result.element != nullptr, c.status == Status::read);
    }

    // A flipped byte either fails to inflate or spoils the text; it never reads as the original.
    const auto result = SettingsBlob::Parse (flipped.getData(), flipped.getSize());
    // The && stops before dereferencing the element unless the status is read, because only then
    // is an element present.
    EXPECT_FALSE (result.status == Status::read && result.element->isEquivalentTo (juce::parseXML ("<Device/>").get(), false));
}

// The limit is the most a document may inflate to: one of exactly that size is still read.
TEST (SettingsBlob, InflatesUpToTheLimitAndNotOneByteMore)
{
    using Status = SettingsBlob::Status;

    const struct
    {
        int size;
        int limit;
        Status status;
    } cases[] = {
        { SettingsBlob::MaxInflatedBytes - 1, SettingsBlob::MaxInflatedBytes, Status::read },
        { SettingsBlob::MaxInflatedBytes, SettingsBlob::MaxInflatedBytes, Status::read },
        { SettingsBlob::MaxInflatedBytes + 1, SettingsBlob::MaxInflatedBytes, Status::tooLarge },
        { 4096, 4096, Status::read }, // ends on a whole buffer of the inflater
        { 4097, 4096, Status::tooLarge },
        { 0, 0, Status::read },
        { 1, 0, Status::tooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " bytes, limit " + juce::String (c.limit));
        // The content is size bytes of 'x', which compresses well. The inflated size alone
        // therefore decides between read and tooLarge.
        juce::MemoryBlock content ((size_t) c.size);
        content.fillWith ('x');
        const auto blob = deflate (content);
        juce::MemoryBlock out;
        // This four-argument Inflate takes its own limit, so small limits such as 4096 and 0 can
        // probe the boundary cheaply.
        EXPECT_EQ ((int) SettingsBlob::Inflate (blob.getData(), blob.getSize(), out, c.limit), (int) c.status);
        // On tooLarge the out block stays empty rather than being filled up to the limit.
        EXPECT_EQ ((int) out.getSize(), c.status == Status::read ? c.size : 0);
    }
}

// A damaged document read back from an amplifier, with text beside its elements: the next
// Program built a blob from it and crashed writing it on one line. (It came in a stream cut
// short, which is now refused before parsing; here the same text is in a whole stream.)
TEST (SettingsBlob, DamagedReadbackBuildsAndReadsBackAgain)
{
    // These 122 bytes are a whole zlib stream holding the damaged text. Parse must read it, and
    // building from what Parse kept and parsing again must give an equivalent element.
    juce::MemoryBlock blob;
    blob.loadFromHexString (
        "789c9bcfccc060e3926496999caa9097986aabe491ab6467e2909b9f9a63abe48053c651c157c9ce8e072e9d0b924f"
        "ccc95152c8cd4f0129f0f60f0a032b32f1cc2b282d51c84cb15515544852cc4902c9fa66662be9dbd90424161797e7"
        "17a5289425e694024d3034320609eb438cb563a487250c00356e4bcb");
    ASSERT_EQ (blob.getSize(), 122u);

    const auto read = SettingsBlob::Parse (blob.getData(), blob.getSize());
    ASSERT_EQ (read.status, SettingsBlob::Status::read);

    const auto again = SettingsBlob::Build (*read.element);
    const auto reread = SettingsBlob::Parse (again.getData(), again.getSize());
    ASSERT_EQ (reread.status, SettingsBlob::Status::read);
    EXPECT_TRUE (reread.element->isEquivalentTo (read.element.get(), false));
    EXPECT_NE (read.element->getChildByName ("Password"), nullptr) << "the elements stay; only the stray text goes";
}
