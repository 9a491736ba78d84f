#include <gtest/gtest.h>

#include "model/ScopedFileSizeLimit.h"
#include "model/UserFileWriter.h"
#include "model/XmlDecoder.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::unique_ptr<juce::XmlElement> sampleDocument()
{
    return juce::parseXML (R"(<Application><Title>Main hall, with a title long enough to wrap the line</Title>
            <Device name="Stage left of the main hall" model="KORVA M" a="1" b="2" c="3"/></Application>)");
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

class UserFileWriterTest : public ::testing::Test
{
protected:
    amplora::test::ScopedTemporaryHome m_home;
    juce::File m_folder = m_home.getFolder();
    juce::File m_target = m_folder.getChildFile ("Hall.sapl");
    std::unique_ptr<juce::XmlElement> m_document = sampleDocument();

    /** The folder holds exactly these names: no temporary file is left behind. */
    void expectFolderHolds (juce::StringArray names)
    {
        juce::StringArray found;

        for (const auto& entry : m_folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            found.add (entry.getFileName());

        found.sort (false);
        names.sort (false);
        EXPECT_EQ (found, names);
    }
};
} // namespace

TEST_F (UserFileWriterTest, TextHasTheUtf8DeclarationIsIndentedAndWrapped)
{
    const auto text = UserFileWriter::ToText (*m_document).toString();

    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));
    EXPECT_TRUE (text.contains ("\n  <Title>"));

    // The long attribute list goes on on further lines.
    EXPECT_TRUE (text.contains ("b=\"2\"\r\n          c=\"3\"/>"));
    EXPECT_TRUE (juce::parseXML (text)->isEquivalentTo (m_document.get(), false));
}

TEST_F (UserFileWriterTest, ScrambledFileDecodesToThePlainText)
{
    ASSERT_EQ (UserFileWriter::WriteDocument (*m_document, m_target, UserFileWriter::Form::scrambled), UserFileWriter::Result::written);

    const auto onDisk = contentOf (m_target);
    ASSERT_TRUE (XmlDecoder::IsScrambled (onDisk));
    EXPECT_EQ (XmlDecoder (onDisk).GetDecoded(), UserFileWriter::ToText (*m_document));
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, PlainFileIsTheText)
{
    ASSERT_EQ (UserFileWriter::WriteDocument (*m_document, m_target, UserFileWriter::Form::plain), UserFileWriter::Result::written);
    EXPECT_EQ (contentOf (m_target), UserFileWriter::ToText (*m_document));
}

TEST_F (UserFileWriterTest, ReplacesAnExistingFileWhole)
{
    ASSERT_TRUE (m_target.replaceWithText (juce::String::repeatedString ("old content ", 1000)));

    const juce::MemoryBlock bytes ("new", 3);
    ASSERT_EQ (UserFileWriter::WriteBytes (bytes, m_target), UserFileWriter::Result::written);
    EXPECT_EQ (contentOf (m_target), bytes);
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, AReadOnlyFileIsNeverReplacedAndAReplacedOneKeepsItsPermissions)
{
    const auto permissions = [] (const juce::File& file)
    {
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    // Directly, and through a link (whose own permissions mean nothing).
    const auto linked = m_folder.getChildFile ("Linked.sapl");
    ASSERT_TRUE (m_target.createSymbolicLink (linked, false));

    const struct
    {
        int before;
        const juce::File* written;
        UserFileWriter::Result result;
    } cases[] = {
        { 0444, &m_target, UserFileWriter::Result::readOnly },
        { 0400, &m_target, UserFileWriter::Result::readOnly },
        { 0444, &linked, UserFileWriter::Result::readOnly },
        { 0600, &m_target, UserFileWriter::Result::written },
        { 0664, &linked, UserFileWriter::Result::written },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written->getFileName() + juce::String::formatted (" %o", c.before));
        ASSERT_TRUE (m_target.deleteFile());
        ASSERT_TRUE (m_target.replaceWithText ("the original"));
        ASSERT_EQ (::chmod (m_target.getFullPathName().toRawUTF8(), (mode_t) c.before), 0);
        EXPECT_EQ (UserFileWriter::IsReadOnly (*c.written), c.result == UserFileWriter::Result::readOnly);

        EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), *c.written), c.result);
        EXPECT_EQ (m_target.loadFileAsString(), c.result == UserFileWriter::Result::written ? "new" : "the original");
        EXPECT_EQ (permissions (m_target), c.before);
        expectFolderHolds ({ "Hall.sapl", "Linked.sapl" });
        ::chmod (m_target.getFullPathName().toRawUTF8(), 0644);
    }

    EXPECT_FALSE (UserFileWriter::IsReadOnly (m_folder.getChildFile ("New.sapl"))) << "a new file";
}

TEST_F (UserFileWriterTest, MissingFolderCannotBeWritten)
{
    const auto target = m_folder.getChildFile ("missing/Hall.sapl");
    EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("x", 1), target), UserFileWriter::Result::cannotCreate);
    EXPECT_FALSE (target.exists());
}

TEST_F (UserFileWriterTest, FailedWriteLeavesTheTargetAsItWas)
{
    ASSERT_TRUE (m_target.replaceWithText ("the original"));
    const auto original = contentOf (m_target);

    // Both a write that fits the stream's buffer and one that bypasses it must be caught.
    for (size_t size : { 1000u, 100000u })
    {
        amplora::test::ScopedFileSizeLimit limit (100);
        EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock (size, true), m_target), UserFileWriter::Result::writeFailed) << size;
    }

    EXPECT_EQ (contentOf (m_target), original);
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, FailedReplacementLeavesNoTemporaryFile)
{
    // A folder in the target's place cannot be replaced by a file.
    ASSERT_TRUE (m_target.getChildFile ("inside").createDirectory());

    EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("x", 1), m_target), UserFileWriter::Result::replaceFailed);
    EXPECT_TRUE (m_target.getChildFile ("inside").isDirectory());
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, WritesThroughSymbolicLinks)
{
    // A document kept elsewhere and linked into the folder, directly or through a second link
    // given by a relative path.
    const auto elsewhere = m_folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto document = elsewhere.getChildFile ("Hall.sapl");
    ASSERT_TRUE (document.replaceWithText ("the original"));
    const auto hop = elsewhere.getChildFile ("hop.sapl");
    ASSERT_TRUE (document.createSymbolicLink (hop, false));
    ASSERT_EQ (::symlink ("elsewhere/hop.sapl", m_target.getFullPathName().toRawUTF8()), 0);

    const juce::MemoryBlock bytes ("new", 3);
    ASSERT_EQ (UserFileWriter::WriteBytes (bytes, m_target), UserFileWriter::Result::written);

    EXPECT_EQ (contentOf (document), bytes);
    EXPECT_TRUE (m_target.isSymbolicLink());
    EXPECT_TRUE (hop.isSymbolicLink());
    EXPECT_EQ (contentOf (m_target), bytes);
    expectFolderHolds ({ "Hall.sapl", "elsewhere" });
}

TEST_F (UserFileWriterTest, ALinkThatLeadsNowhereIsNotReplaced)
{
    const auto other = m_folder.getChildFile ("other.sapl");
    ASSERT_TRUE (m_target.createSymbolicLink (other, false));
    ASSERT_TRUE (other.createSymbolicLink (m_target, false));

    EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("x", 1), m_target), UserFileWriter::Result::cannotCreate);
    EXPECT_TRUE (m_target.isSymbolicLink());
    EXPECT_TRUE (other.isSymbolicLink());
}
