#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/UserFileReader.h"
#include "model/UserFileWriter.h"
#include "model/XmlEncoder.h"
#include "support/TestSupport.h"
#include "support/TextEncodings.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Status = UserFileReader::Status;

const juce::String wholeDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Application>
  <Title>Hall</Title>
  <SvnRevision>927</SvnRevision>
  <Device name="Stage" model="KORVA"><Input id="0" label="IN1"/></Device>
</Application>
)";

juce::MemoryBlock plain (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::MemoryBlock scrambled (const juce::String& text)
{
    const auto bytes = plain (text);
    return XmlEncoder (bytes.getData(), bytes.getSize()).GetEncoded();
}

Status statusOf (const juce::String& text) { return UserFileReader::Parse (plain (text)).status; }
} // namespace

TEST (UserFileReader, PlainAndScrambledReadTheSame)
{
    const auto fromPlain = UserFileReader::Parse (plain (wholeDocument));
    const auto fromScrambled = UserFileReader::Parse (scrambled (wholeDocument));

    ASSERT_EQ (fromPlain.status, Status::read);
    ASSERT_EQ (fromScrambled.status, Status::read);
    EXPECT_TRUE (fromPlain.document->isEquivalentTo (fromScrambled.document.get(), false));
    EXPECT_EQ (fromPlain.document->getChildByName ("Title")->getAllSubText(), "Hall");
}

TEST (UserFileReader, CompleteDocumentsAreRead)
{
    for (auto* text : {
             "<Application/>",
             "<Application />\r\n",
             "<Application></Application >",
             "<a:Application xmlns:a=\"x\"><b/></a:Application>",
             "<Application><!-- <Device> --><![CDATA[<Device>]]><Title a=\"<x>\"/></Application>",
             "<?xml version=\"1.0\"?>\n<?other?><Application>x</Application>\n\n",
         })
        EXPECT_EQ (statusOf (text), Status::read) << text;
}

TEST (UserFileReader, FilesAPersonEditedAreRead)
{
    const auto withBom = juce::String::fromUTF8 ("\xEF\xBB\xBF") + wholeDocument;

    // A byte-order mark (a Windows editor), and comments or processing instructions after the
    // root (legal XML) are kept by editors and tools; the document is the same.
    for (const auto& text : { withBom,
                              wholeDocument + "<!-- edited by hand -->\n",
                              wholeDocument + "<?editor cursor=\"12\"?>\r\n<!-- a -->  <!-- b -->",
                              withBom + "<!-- saved -->" })
    {
        for (const auto& bytes : { plain (text), scrambled (text) })
        {
            const auto read = UserFileReader::Parse (bytes);
            ASSERT_EQ (read.status, Status::read) << text;
            EXPECT_TRUE (read.document->isEquivalentTo (UserFileReader::Parse (plain (wholeDocument)).document.get(), false)) << text;
        }
    }

    // What follows the root is still checked.
    for (const auto& text : { wholeDocument + "<!-- cut", wholeDocument + "<?pi", wholeDocument + "<b/>", wholeDocument + "text" })
        EXPECT_EQ (statusOf (text), Status::damaged) << text;
}

// A plain file saved by an editor in UTF-16 (with its mark, as XML requires) is the same
// document; UTF-16 that is cut or broken is not read.
TEST (UserFileReader, FilesInUtf16AreRead)
{
    using namespace TextEncodings;
    const auto beyondAscii = wholeDocument.replace ("Hall", juce::String::fromUTF8 ("Salle \xC3\xA0 caf\xC3\xA9 \xF0\x9F\x94\x8A"));

    for (const auto& text : { wholeDocument, beyondAscii })
    {
        const auto expected = UserFileReader::Parse (plain (text));
        ASSERT_EQ (expected.status, Status::read);

        for (const auto encoding : { Encoding::utf16LittleEndian, Encoding::utf16BigEndian })
        {
            const auto bytes = Encode (text, encoding, true);

            for (const auto& fileBytes : { bytes, XmlEncoder (bytes.getData(), bytes.getSize()).GetEncoded() })
            {
                const auto read = UserFileReader::Parse (fileBytes);
                ASSERT_EQ (read.status, Status::read) << text;
                EXPECT_TRUE (read.document->isEquivalentTo (expected.document.get(), false));
            }
        }
    }

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        Status status;
    } refused[] = {
        { "without its mark", Encode (wholeDocument, Encoding::utf16LittleEndian, false), Status::damaged },
        { "cut inside a unit", WithoutLast (Encode (wholeDocument, Encoding::utf16LittleEndian, true), 1), Status::damaged },
        { "cut off", WithoutLast (Encode (wholeDocument, Encoding::utf16BigEndian, true), 30), Status::damaged },
        { "a lone surrogate", WithBytes (Encode (wholeDocument, Encoding::utf16LittleEndian, true), 0x00, 0xD8), Status::damaged },
        { "only the mark", Encode ({}, Encoding::utf16BigEndian, true), Status::notXml },
    };

    for (const auto& c : refused)
        EXPECT_EQ (UserFileReader::Parse (c.bytes).status, c.status) << c.name;
}

TEST (UserFileReader, CutOffDocumentsAreDamaged)
{
    const auto full = wholeDocument.trimEnd();

    // Cut anywhere, a document is never read, whether or not the parser makes something of it.
    for (int cut = 1; cut < full.length(); ++cut)
        EXPECT_NE (statusOf (full.dropLastCharacters (cut)), Status::read) << cut;

    // These parse to partial documents: the parser alone would accept them.
    for (auto* text : { "<Application><Title>x</Ti", "<Application><Title>x</Title></Applic" })
    {
        EXPECT_NE (juce::parseXML (juce::String (text)), nullptr) << text;
        EXPECT_EQ (statusOf (text), Status::damaged) << text;
    }

    EXPECT_EQ (statusOf (full.dropLastCharacters (1)), Status::damaged);
    EXPECT_EQ (UserFileReader::Parse (scrambled (full.dropLastCharacters (3))).status, Status::damaged);
}

TEST (UserFileReader, WhatIsNotXmlIsRefused)
{
    for (auto* text : { "", "   ", "hello", "KORVA", "<" })
        EXPECT_EQ (statusOf (text), Status::notXml) << text;

    EXPECT_EQ (UserFileReader::Parse (scrambled ("")).status, Status::notXml);
}

TEST (UserFileReader, MarkupThatHangsTheParserIsRefusedBeforeParsing)
{
    // JUCE's parser loops forever on a processing instruction followed by text in an element,
    // and overflows the stack expanding a self-referencing DTD entity; our files hold neither.
    for (auto* text : {
             "<a><?x?>b</a>",
             "<a>b<?x?>c</a>",
             "<a><b/><?xml version=\"1.0\"?></a>",
             "<!DOCTYPE a [<!ENTITY e \"x&e;x\">]><a>&e;</a>",
             "<a><!ELEMENT a ANY></a>",
         })
        EXPECT_EQ (statusOf (text), Status::damaged) << text;
}

TEST (UserFileReader, DeepNestingIsRefusedBeforeParsing)
{
    // Far deeper than the parser's recursion survives.
    const int levels = 200000;
    const auto deep = juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    EXPECT_EQ (statusOf (deep), Status::damaged);

    const auto limit = UserFileReader::MaxNesting;
    EXPECT_EQ (statusOf (juce::String::repeatedString ("<a>", limit) + juce::String::repeatedString ("</a>", limit)), Status::read);
    EXPECT_EQ (statusOf (juce::String::repeatedString ("<a>", limit + 1) + juce::String::repeatedString ("</a>", limit + 1)), Status::damaged);

    // Empty elements, end tags, comments and quoted markup do not nest.
    EXPECT_EQ (statusOf ("<r>" + juce::String::repeatedString ("<a/><b></b><!-- <c> --><d x='<e>'/>", 5000) + "</r>"), Status::read);
}

TEST (UserFileReader, ReadsFilesUpToTheSizeLimit)
{
    amplora::test::ScopedTemporaryHome home;
    const auto file = home.getFolder().getChildFile ("Hall.sapl");

    EXPECT_EQ (UserFileReader::Read (file).status, Status::missing);
    EXPECT_EQ (UserFileReader::Read (home.getFolder()).status, Status::missing);

    ASSERT_EQ (UserFileWriter::WriteBytes (scrambled (wholeDocument), file), UserFileWriter::Result::written);
    EXPECT_EQ (UserFileReader::Read (file).status, Status::read);

    // Padding within a comment keeps the document valid at any size.
    const auto padded = [] (juce::int64 size)
    {
        const juce::String head = "<Application><!--", tail = "--></Application>";
        return head + juce::String::repeatedString (" ", (int) size - head.length() - tail.length()) + tail;
    };

    ASSERT_TRUE (file.replaceWithText (padded (UserFileReader::MaxFileSize)));
    ASSERT_EQ (file.getSize(), UserFileReader::MaxFileSize);
    EXPECT_EQ (UserFileReader::Read (file).status, Status::read);

    ASSERT_TRUE (file.replaceWithText (padded (UserFileReader::MaxFileSize + 1)));
    EXPECT_EQ (UserFileReader::Read (file).status, Status::tooLarge);
}

TEST (UserFileReader, OnlyRegularFilesAreRead)
{
    // Named pipes and devices list as files, but opening a pipe waits for a writer and a
    // device may never end: the list would hang at start.
    amplora::test::ScopedTemporaryHome home;
    const auto pipe = home.getFolder().getChildFile ("Pipe.sapl");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto linkToPipe = home.getFolder().getChildFile ("Link.sapl");
    ASSERT_TRUE (pipe.createSymbolicLink (linkToPipe, false));
    const auto linkToDevice = home.getFolder().getChildFile ("Zero.sapl");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToDevice, false));

    for (const auto& file : { pipe, linkToPipe, linkToDevice })
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (file.existsAsFile());
        auto read = std::async (std::launch::async, [file]
                                { return UserFileReader::Read (file).status; });

        if (read.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            // A writer that comes and goes lets the stuck open return, so that the test can end.
            ::close (::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY));
            FAIL() << "the read never ended";
        }

        EXPECT_EQ (read.get(), Status::unreadable);
    }
}

TEST (UserFileReader, ReadsEveryEmbeddedTemplateAsJuceParsesIt)
{
    int count = 0;

    for (auto* row = xml::listOfBinaries(); row->data != nullptr; ++row, ++count)
    {
        SCOPED_TRACE (count);
        const juce::MemoryBlock bytes (row->data, (size_t) row->size);
        const auto read = UserFileReader::Parse (bytes);

        ASSERT_EQ (read.status, Status::read);
        EXPECT_TRUE (read.document->isEquivalentTo (juce::parseXML (bytes.toString()).get(), false));
    }

    EXPECT_EQ (count, 112);
}

TEST (UserFileReader, ReadsBackWhatTheWriterWrites)
{
    amplora::test::ScopedTemporaryHome home;
    const auto file = home.getFolder().getChildFile ("Hall.sapl");
    const BinaryXmlWrapper templates;

    for (auto* application : *templates.GetArrayOf (ApplicationTemplates))
    {
        for (auto form : { UserFileWriter::Form::scrambled, UserFileWriter::Form::plain })
        {
            ASSERT_EQ (UserFileWriter::WriteDocument (*application, file, form), UserFileWriter::Result::written);
            const auto read = UserFileReader::Read (file);

            ASSERT_EQ (read.status, Status::read);
            EXPECT_TRUE (read.document->isEquivalentTo (application, false)) << application->getChildElementAllSubText ("Title", {});
        }
    }
}

TEST (UserFileReader, ReadsBackAnyTextAndAttributeTheWriterEscapes)
{
    // Every character a title, label or description may hold: controls, markup, quotes,
    // ampersands, and characters of one to four bytes.
    juce::String awkward;

    for (juce::juce_wchar c = 1; c < 128; ++c)
        awkward << juce::String::charToString (c);

    awkward << juce::String (juce::CharPointer_UTF8 ("\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x8A ]]> --> <?x?> &amp; &#10;"));

    juce::XmlElement document ("Application");
    document.setAttribute ("label", awkward);
    document.createNewChildElement ("Description")->addTextElement (awkward);

    // Accepted, and read as JUCE reads it (which normalises some line breaks in text).
    const auto text = UserFileWriter::ToText (document);
    const auto read = UserFileReader::Parse (text);
    ASSERT_EQ (read.status, Status::read);
    EXPECT_TRUE (read.document->isEquivalentTo (juce::parseXML (text.toString()).get(), false));
    EXPECT_EQ (read.document->getStringAttribute ("label"), awkward);
}
