/*
 * Tests UserFileWriter and FileReplacement against a real temporary folder. They cover the text
 * form of a document, scrambled and plain saves, whole replacement of existing files, following
 * symbolic links the way the system resolves them, refusing anything that is not a regular file,
 * and the Result and wording reported for each failure. Each fixture test gets a fresh temporary
 * home with the target path Hall.sapl and its own sample document, and afterwards checks that no
 * temporary or backup file is left beside it. A full disk is simulated by a scoped file-size
 * limit; the in-place tests switch that limit at chosen FileReplacement steps through the callback
 * InPlace takes.
 */
#include <gtest/gtest.h>

#include "model/FileReplacement.h"
#include "model/PosixFile.h"
#include "model/ScopedFileSizeLimit.h"
#include "model/UserFileWriter.h"
#include "model/XmlDecoder.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// The long title and the six attributes of Device make ToText wrap and indent, and each call
// parses a new element, so every fixture owns its own copy.
std::unique_ptr<juce::XmlElement> sampleDocument()
{
    return juce::parseXML (R"(<Application><Title>Main hall, with a title long enough to wrap the line</Title>
            <Device name="Stage left of the main hall" model="KORVA M" a="1" b="2" c="3"/></Application>)");
}

// Compares exact bytes rather than text, so scrambled content and encoding differences show up in
// the expectations.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Members are initialised in declaration order: m_folder needs m_home and m_target needs m_folder,
// so reordering them would read an unconstructed member.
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
        // Only the direct contents are listed, files and folders alike, so a stray temporary file,
        // backup copy or leftover folder beside the target fails the comparison.
        juce::StringArray found;

        for (const auto& entry : m_folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            found.add (entry.getFileName());

        // Both lists are sorted the same way, so the comparison ignores the order in which the
        // system lists entries.
        found.sort (false);
        names.sort (false);
        EXPECT_EQ (found, names);
    }
};
} // namespace

TEST_F (UserFileWriterTest, TextHasTheUtf8DeclarationIsIndentedAndWrapped)
{
    // ToText yields the bytes that are saved; they are read here as a string for the substring
    // checks.
    const auto text = UserFileWriter::ToText (*m_document).toString();

    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));
    EXPECT_TRUE (text.contains ("\n  <Title>"));

    // The long attribute list goes on on further lines.
    EXPECT_TRUE (text.contains ("b=\"2\"\r\n          c=\"3\"/>"));
    // Indentation and wrapping must not change the document: the text parses back to an equivalent
    // element, and false makes attribute order count too.
    EXPECT_TRUE (juce::parseXML (text)->isEquivalentTo (m_document.get(), false));
}

TEST_F (UserFileWriterTest, ScrambledFileDecodesToThePlainText)
{
    // The scrambled form must both look scrambled on disk and decode to exactly the bytes ToText
    // produces, so scrambling adds and drops nothing.
    ASSERT_EQ (UserFileWriter::WriteDocument (*m_document, m_target, UserFileWriter::Form::scrambled), UserFileWriter::Result::written);

    const auto onDisk = contentOf (m_target);
    ASSERT_TRUE (XmlDecoder::IsScrambled (onDisk));
    EXPECT_EQ (XmlDecoder (onDisk).GetDecoded(), UserFileWriter::ToText (*m_document));
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, PlainFileIsTheText)
{
    ASSERT_EQ (UserFileWriter::WriteDocument (*m_document, m_target, UserFileWriter::Form::plain), UserFileWriter::Result::written);
    // The plain form is written byte for byte as ToText, with nothing added.
    EXPECT_EQ (contentOf (m_target), UserFileWriter::ToText (*m_document));
}

TEST_F (UserFileWriterTest, ReplacesAnExistingFileWhole)
{
    // About 12000 bytes of old content against 3 new ones: a write that overwrote only the start
    // without truncating would leave "newcontent ..." behind, which the equality below would
    // catch.
    ASSERT_TRUE (m_target.replaceWithText (juce::String::repeatedString ("old content ", 1000)));

    const juce::MemoryBlock bytes ("new", 3);
    ASSERT_EQ (UserFileWriter::WriteBytes (bytes, m_target), UserFileWriter::Result::written);
    EXPECT_EQ (contentOf (m_target), bytes);
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, AReadOnlyFileIsNeverReplacedAndAReplacedOneKeepsItsPermissions)
{
    // stat follows links, so through Linked.sapl this reports the bits of the file it leads to; -1
    // on failure never matches an expected mode.
    const auto permissions = [] (const juce::File& file)
    {
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    // Directly, and through a link (whose own permissions mean nothing).
    const auto linked = m_folder.getChildFile ("Linked.sapl");
    // Linked.sapl leads to Hall.sapl; false refuses to overwrite an existing file of that name.
    ASSERT_TRUE (m_target.createSymbolicLink (linked, false));

    // Read-only is judged by the file a link leads to: 0444 and 0400 both lack the owner's write
    // bit and are refused; 0600 and 0664 are written, and 0664 must keep its group write bit after
    // replacement.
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
        // Each case starts from a fresh regular file, so a case cannot inherit the content or mode
        // of the one before; removing a read-only file depends only on the folder's permissions.
        ASSERT_TRUE (m_target.deleteFile());
        ASSERT_TRUE (m_target.replaceWithText ("the original"));
        ASSERT_EQ (::chmod (m_target.getFullPathName().toRawUTF8(), (mode_t) c.before), 0);
        // IsReadOnly must agree with what WriteBytes then reports for the same file, directly or
        // through the link.
        EXPECT_EQ (UserFileWriter::IsReadOnly (*c.written), c.result == UserFileWriter::Result::readOnly);

        EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), *c.written), c.result);
        EXPECT_EQ (m_target.loadFileAsString(), c.result == UserFileWriter::Result::written ? "new" : "the original");
        // Replacement must carry the old mode over to the new file, and a refusal must leave it as
        // it was.
        EXPECT_EQ (permissions (m_target), c.before);
        expectFolderHolds ({ "Hall.sapl", "Linked.sapl" });
        ::chmod (m_target.getFullPathName().toRawUTF8(), 0644);
    }

    // A file that does not exist yet has nothing to protect, so it is never read-only.
    EXPECT_FALSE (UserFileWriter::IsReadOnly (m_folder.getChildFile ("New.sapl"))) << "a new file";
}

TEST_F (UserFileWriterTest, MissingFolderCannotBeWritten)
{
    const auto target = m_folder.getChildFile ("missing/Hall.sapl");
    // The missing subfolder is reported as such and is not created, so no file appears anywhere.
    EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("x", 1), target), UserFileWriter::Result::folderNotFound);
    EXPECT_FALSE (target.exists());
}

TEST_F (UserFileWriterTest, FailedWriteLeavesTheTargetAsItWas)
{
    ASSERT_TRUE (m_target.replaceWithText ("the original"));
    const auto original = contentOf (m_target);

    // Both a write that fits the stream's buffer and one that bypasses it must be caught.
    for (size_t size : { 1000u, 100000u })
    {
        // The limit lives only for one iteration, so it is lifted before the checks below read the
        // file back.
        amplora::test::ScopedFileSizeLimit limit (100);
        // The zero-filled block is 1000 or 100000 bytes against a 100-byte limit, so the failure
        // comes on the first write that goes past 100 bytes.
        EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock (size, true), m_target), UserFileWriter::Result::diskFull) << size;
    }

    // The target is compared byte for byte with what it held, and no temporary file may be left
    // beside it.
    EXPECT_EQ (contentOf (m_target), original);
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, FailedReplacementLeavesNoTemporaryFile)
{
    // A folder in the target's place cannot be replaced by a file.
    ASSERT_TRUE (m_target.getChildFile ("inside").createDirectory());

    // The folder standing in the target's place is refused as not a regular file, not replaced.
    EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("x", 1), m_target), UserFileWriter::Result::notRegularFile);
    // The folder and its content survive, so the refusal happens before anything is removed.
    EXPECT_TRUE (m_target.getChildFile ("inside").isDirectory());
    expectFolderHolds ({ "Hall.sapl" });
}

TEST_F (UserFileWriterTest, WritesThroughSymbolicLinks)
{
    // A document kept elsewhere and linked into the folder, directly or through a second link
    // given by a relative path.
    const auto elsewhere = m_folder.getChildFile ("elsewhere");
    // The chain is Hall.sapl, then elsewhere/hop.sapl (relative, resolved from the folder that
    // holds the link), then elsewhere/Hall.sapl, the regular file.
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto document = elsewhere.getChildFile ("Hall.sapl");
    ASSERT_TRUE (document.replaceWithText ("the original"));
    const auto hop = elsewhere.getChildFile ("hop.sapl");
    ASSERT_TRUE (document.createSymbolicLink (hop, false));
    ASSERT_EQ (::symlink ("elsewhere/hop.sapl", m_target.getFullPathName().toRawUTF8()), 0);

    const juce::MemoryBlock bytes ("new", 3);
    // The writer must follow the whole chain and write the regular file at its end.
    ASSERT_EQ (UserFileWriter::WriteBytes (bytes, m_target), UserFileWriter::Result::written);

    EXPECT_EQ (contentOf (document), bytes);
    // Both links are still links: the content went into the file they lead to, not in place of a
    // link.
    EXPECT_TRUE (m_target.isSymbolicLink());
    EXPECT_TRUE (hop.isSymbolicLink());
    EXPECT_EQ (contentOf (m_target), bytes);
    expectFolderHolds ({ "Hall.sapl", "elsewhere" });
}

TEST_F (UserFileWriterTest, ALinkGivenRelativelyLeadsFromItsOwnFolderWhateverItsFirstCharacter)
{
    // Built by hand: File::getChildFile reads a leading "~" as a home folder.
    const auto inFolder = [this] (const juce::String& name)
    { return juce::File (m_folder.getFullPathName() + "/" + name); };

    for (const auto* linkText : { "~Hall.sapl", "~old/Hall.sapl", "./~Hall.sapl" })
    {
        SCOPED_TRACE (linkText);
        // The part after the last "./" is the name the link resolves to; a text without "./", such
        // as "~Hall.sapl", is taken whole. For "./~Hall.sapl" this gives "~Hall.sapl".
        const auto document = inFolder (juce::String (linkText).fromLastOccurrenceOf ("./", false, false));
        // For "~old/Hall.sapl" this makes the folder "~old" beside the link; for the other two it
        // is the test folder itself.
        ASSERT_TRUE (document.getParentDirectory().createDirectory());
        ASSERT_TRUE (document.replaceWithText ("the original"));
        ASSERT_EQ (::symlink (linkText, m_target.getFullPathName().toRawUTF8()), 0);

        const auto outcome = UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), m_target);

        // An empty description means written, and on failure the assertion shows the reason.
        EXPECT_EQ (UserFileWriter::DescribeFailure (outcome), juce::String());
        EXPECT_EQ (document.loadFileAsString(), juce::String ("new"));
        EXPECT_TRUE (m_target.isSymbolicLink());
        // Only the link is removed, so the next link text can be made at the same path.
        ASSERT_TRUE (m_target.deleteFile());
    }
}

TEST_F (UserFileWriterTest, ALinkLeadsWhereTheSystemReadsItThroughLinkedFolders)
{
    // "inner" is a link to the folder deep/inner: the system reads "inner/.." as deep, not as
    // the folder that holds the link "inner", where a decoy of the same name waits.
    const auto deep = m_folder.getChildFile ("deep");
    // The layout is deep/inner as a real folder and inner as a link to it, beside the decoy
    // Shared.sapl; deep/Shared.sapl is the document.
    ASSERT_TRUE (deep.getChildFile ("inner").createDirectory());
    ASSERT_EQ (::symlink ("deep/inner", m_folder.getChildFile ("inner").getFullPathName().toRawUTF8()), 0);
    const auto document = deep.getChildFile ("Shared.sapl");
    const auto decoy = m_folder.getChildFile ("Shared.sapl");
    const auto innerFolder = m_folder.getFullPathName() + "/inner";

    const struct
    {
        const char* what;
        juce::String link; // made, linking to linkText
        juce::String linkText;
        juce::String saved; // the name the document is saved under
    } cases[] = {
        { "a link beside a linked folder's content leads up from it", deep.getFullPathName() + "/inner/Hall.sapl", "../Shared.sapl", innerFolder + "/Hall.sapl" },
        { "a relative link goes up after a linked folder", m_target.getFullPathName(), "inner/../Shared.sapl", m_target.getFullPathName() },
        { "an absolute link goes up after a linked folder", m_target.getFullPathName(), innerFolder + "/../Shared.sapl", m_target.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both files are reset each case, so a write that reached the decoy in an earlier case
        // cannot hide in a later one.
        ASSERT_TRUE (document.replaceWithText ("the original"));
        ASSERT_TRUE (decoy.replaceWithText ("a decoy"));
        ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), c.link.toRawUTF8()), 0);

        // The save is given the spelling through the linked folder; only resolution by the system
        // leads to the document.
        EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), juce::File (c.saved)), UserFileWriter::Result::written);
        EXPECT_EQ (document.loadFileAsString(), "new");
        // An untouched decoy shows the path was not resolved by its text alone.
        EXPECT_EQ (decoy.loadFileAsString(), "a decoy");
        EXPECT_TRUE (juce::File (c.link).isSymbolicLink());
        // The link is removed, so the next case can create its own at the same path.
        ASSERT_EQ (::unlink (c.link.toRawUTF8()), 0);
    }
}

TEST_F (UserFileWriterTest, ALinkTheSystemCannotFollowWritesNoFileOfTheSameNameElsewhere)
{
    // The system cannot follow each of these links (a folder on the way is missing, loops, is a
    // file, or a file is named as a folder): a save through it must not write "Shared.sapl"
    // beside the link, which reading the link's text alone would lead to.
    const auto decoy = m_folder.getChildFile ("Shared.sapl");
    // "loop" links to itself, so any path through it cannot be resolved.
    ASSERT_EQ (::symlink ("loop", m_folder.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    // Notes.txt is a regular file, used as a folder in one of the link texts.
    ASSERT_TRUE (m_folder.getChildFile ("Notes.txt").replaceWithText ("notes"));

    // Each text fails for a different reason: "gone" is missing, "loop" loops, Notes.txt is a
    // file, and "Shared.sapl/" names a file as a folder.
    for (const auto* linkText : { "gone/../Shared.sapl", "loop/../Shared.sapl", "Notes.txt/../Shared.sapl", "Shared.sapl/" })
    {
        SCOPED_TRACE (linkText);
        ASSERT_TRUE (decoy.replaceWithText ("a decoy"));
        ASSERT_EQ (::symlink (linkText, m_target.getFullPathName().toRawUTF8()), 0);

        // What the system itself does when a program writes through the link.
        EXPECT_LT (::open (m_target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644), 0);

        // A non-empty description means the writer did not report success, whatever Result it
        // chose.
        const auto outcome = UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), m_target);
        EXPECT_NE (UserFileWriter::DescribeFailure (outcome), juce::String()) << "written";
        // Reading ".." or a trailing slash by text would lead to the decoy, which must keep its
        // content.
        EXPECT_EQ (decoy.loadFileAsString(), juce::String ("a decoy"));
        EXPECT_TRUE (m_target.isSymbolicLink());
        // Only the link is removed; the decoy is reset at the top of the next iteration.
        ASSERT_TRUE (m_target.deleteFile());
    }
}

TEST_F (UserFileWriterTest, AFolderOnTheWayThatLoopsIsAFolderNotFoundNotSomethingInTheFilesPlace)
{
    // "loop" links to itself: no folder can be reached through it. Nothing has the file's
    // name, so the user must not be told that something other than a file has it; the box
    // itself reports such a folder as not found.
    ASSERT_EQ (::symlink ("loop", m_folder.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    // Into.sapl is a link into the looping folder, used as the middle of a chain.
    const auto intoLoop = m_folder.getChildFile ("Into.sapl");
    ASSERT_EQ (::symlink ("loop/Shared.sapl", intoLoop.getFullPathName().toRawUTF8()), 0);

    const struct
    {
        const char* what;
        juce::String linkText; // empty: the file is named in the looping folder directly
    } cases[] = {
        { "named in the folder", {} },
        { "through a link into the folder", "loop/Shared.sapl" },
        { "through a link up from the folder", "loop/../Shared.sapl" },
        { "through a link by its whole path", m_folder.getFullPathName() + "/loop/Shared.sapl" },
        { "through a chain of links", "Into.sapl" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With no link text, the save names a file inside the looping folder directly; otherwise
        // Hall.sapl becomes a link with that text.
        const auto target = c.linkText.isEmpty() ? m_folder.getChildFile ("loop").getFullPathName() + "/Shared.sapl" : m_target.getFullPathName();

        if (c.linkText.isNotEmpty())
        {
            ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), m_target.getFullPathName().toRawUTF8()), 0);
        }

        // Every case goes through the looping folder, directly or through one or two links.
        const auto outcome = UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), juce::File (target));

        // Comparing the texts also checks that no existing file is claimed: the bare result
        // describes a failure with nothing there, without the "unchanged" sentence.
        EXPECT_EQ (UserFileWriter::DescribeFailure (outcome), UserFileWriter::DescribeFailure (UserFileWriter::Result::folderNotFound));
        ::unlink (m_target.getFullPathName().toRawUTF8());
    }

    // Only the two links made for the test remain, so no file or link was created through the
    // loop.
    expectFolderHolds ({ "loop", "Into.sapl" });
}

TEST_F (UserFileWriterTest, ABackupCopyWhoseFolderLoopsIsAFolderNotFound)
{
    // The copy beside a document and the document it copies are reached by the same rule as a
    // save: a folder on the way that loops cannot be reached, and nothing has the copy's name.
    ASSERT_EQ (::symlink ("loop", m_folder.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (m_target.replaceWithText ("the original"));
    // The path is joined by hand, so nothing tries to resolve the loop while building it.
    const auto inLoop = [this] (const char* name)
    { return juce::File (m_folder.getChildFile ("loop").getFullPathName() + "/" + name); };

    // Each case puts one of the two files inside the looping folder, the copy or the original.
    const struct
    {
        const char* what;
        juce::File copy, original;
    } cases[] = {
        { "the copy in the looping folder", inLoop ("Hall.old"), m_target },
        { "the original in the looping folder", m_folder.getChildFile ("Hall.old"), inLoop ("Hall.sapl") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = UserFileWriter::WriteCopy (juce::MemoryBlock ("old", 3), c.copy, c.original);

        EXPECT_EQ (UserFileWriter::DescribeFailure (outcome), UserFileWriter::DescribeFailure (UserFileWriter::Result::folderNotFound));
    }

    // No Hall.old was made beside the loop, and the original is still there.
    expectFolderHolds ({ "loop", "Hall.sapl" });
}

TEST_F (UserFileWriterTest, ALinkAtTheEndThatIsRefusedOnPurposeIsNoMissingFolder)
{
    // The folder is there and reached: only the last name is a link, which these writes refuse
    // to follow on purpose. "Folder not found" would send the user looking for a folder that
    // is there.
    using FileReplacement::Step;
    const auto other = m_folder.getChildFile ("other.sapl");

    {
        SCOPED_TRACE ("the file written in place is replaced by a link before it is opened");
        ASSERT_TRUE (m_target.replaceWithText ("the original"));
        ASSERT_TRUE (other.replaceWithText ("another file"));
        struct stat existing;
        // The state of the file before the save is handed to InPlace as what it is replacing.
        ASSERT_EQ (::stat (m_target.getFullPathName().toRawUTF8(), &existing), 0);

        // At the backup step the regular file is swapped for a link to other.sapl, after InPlace
        // took its state and before it opens the file.
        const auto outcome = FileReplacement::InPlace (juce::MemoryBlock ("new", 3), m_target, existing, [&] (Step step)
                                                       {
                                                           if (step == Step::backup)
                                                           {
                                                               ASSERT_TRUE (m_target.deleteFile());
                                                               ASSERT_EQ (::symlink ("other.sapl", m_target.getFullPathName().toRawUTF8()), 0);
                                                           } });

        EXPECT_NE (outcome, UserFileWriter::Result::written);
        // The folder is reachable, so the failure must name some other reason.
        EXPECT_NE (outcome, UserFileWriter::Result::folderNotFound) << "said: " << UserFileWriter::DescribeFailure (outcome);
        // The write must not pass through the swapped-in link into other.sapl.
        EXPECT_EQ (other.loadFileAsString(), "another file");
        // Hall.sapl, now the link, and other.sapl remain; no backup or temporary file is left.
        expectFolderHolds ({ "Hall.sapl", "other.sapl" });
    }

    {
        SCOPED_TRACE ("the original of a copy is a link to itself");
        ASSERT_TRUE (m_target.deleteFile());
        // A link to itself sits where the original of the copy should be: the folder is there,
        // only the last name loops.
        ASSERT_EQ (::symlink ("Hall.sapl", m_target.getFullPathName().toRawUTF8()), 0);

        const auto outcome = UserFileWriter::WriteCopy (juce::MemoryBlock ("old", 3), m_folder.getChildFile ("Hall.old"), m_target);

        EXPECT_NE (outcome, UserFileWriter::Result::written);
        EXPECT_NE (outcome, UserFileWriter::Result::folderNotFound) << "said: " << UserFileWriter::DescribeFailure (outcome);
        // No Hall.old was created, and the self-link is still in place.
        expectFolderHolds ({ "Hall.sapl", "other.sapl" });
    }
}

TEST_F (UserFileWriterTest, ALinkThatLeadsNowhereIsNotReplaced)
{
    const auto other = m_folder.getChildFile ("other.sapl");
    // Each link leads to the other, so neither resolves to a file.
    ASSERT_TRUE (m_target.createSymbolicLink (other, false));
    ASSERT_TRUE (other.createSymbolicLink (m_target, false));

    // The folder is reachable, so this is reported as not a regular file rather than a missing
    // folder.
    EXPECT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("x", 1), m_target), UserFileWriter::Result::notRegularFile);
    EXPECT_TRUE (m_target.isSymbolicLink());
    // Neither link is removed or replaced by the refused write.
    EXPECT_TRUE (other.isSymbolicLink());
}

TEST_F (UserFileWriterTest, WhatIsNotARegularFileIsRefusedAndLeftAsItIs)
{
    // Each maker puts something in the target's place and says whether it is still there.
    const auto fifo = m_folder.getChildFile ("pipe");
    const auto socketPath = m_folder.getChildFile ("socket");
    const auto elsewhere = m_folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    const int listener = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (listener, 0);
    // The zeroed address, with the copy stopped one short of the buffer's size, keeps sun_path
    // terminated even for a long path.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketPath.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    // Binding creates the socket entry in the folder; closing the descriptor leaves that entry
    // behind for the links to point at.
    ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (listener);

    // stat follows links, so this reports what a link leads to; "missing" would show the writer
    // removed or broke what was there.
    const auto kindOf = [] (const juce::File& file)
    {
        struct stat info;

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return juce::String ("missing");

        return juce::String (S_ISDIR (info.st_mode) ? "folder" : S_ISFIFO (info.st_mode) ? "pipe"
                                                             : S_ISSOCK (info.st_mode)   ? "socket"
                                                                                         : "file");
    };

    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        const char* kind;
        // Entries expected inside the target when it is a folder; zero unless a case says
        // otherwise.
        int content = 0;
    } cases[] = {
        { "an empty folder", [] (const juce::File& f)
          { ASSERT_TRUE (f.createDirectory()); },
          "folder" },
        { "a folder with content", [] (const juce::File& f)
          { ASSERT_TRUE (f.getChildFile ("Kept.sapl").create()); },
          "folder",
          1 },
        { "a named pipe", [] (const juce::File& f)
          { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); },
          "pipe" },
        { "a link to a folder", [&elsewhere] (const juce::File& f)
          { ASSERT_TRUE (elsewhere.createSymbolicLink (f, false)); },
          "folder" },
        { "a link to a pipe", [&fifo] (const juce::File& f)
          { ASSERT_TRUE (fifo.createSymbolicLink (f, false)); },
          "pipe" },
        { "a link to a socket", [&socketPath] (const juce::File& f)
          { ASSERT_TRUE (socketPath.createSymbolicLink (f, false)); },
          "socket" },
        // The system reads these as the folder itself, as a shell completes a folder's name.
        { "a link to a folder, named with its closing slash", [] (const juce::File& f)
          { ASSERT_EQ (::symlink ("elsewhere/", f.getFullPathName().toRawUTF8()), 0); },
          "folder" },
        { "a link to a folder, named as its \".\"", [] (const juce::File& f)
          { ASSERT_EQ (::symlink ("elsewhere/.", f.getFullPathName().toRawUTF8()), 0); },
          "folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // false does not follow links, so a link to elsewhere is removed without emptying
        // elsewhere; a target that is not there yet passes too.
        ASSERT_TRUE (m_target.deleteRecursively (false));
        c.make (m_target);

        // Both forms must refuse before writing, as the scrambled and plain paths are checked
        // separately.
        for (auto form : { UserFileWriter::Form::scrambled, UserFileWriter::Form::plain })
            EXPECT_EQ (UserFileWriter::WriteDocument (*m_document, m_target, form), UserFileWriter::Result::notRegularFile);

        EXPECT_EQ (kindOf (m_target), c.kind);
        expectFolderHolds ({ "Hall.sapl", "elsewhere", "pipe", "socket" });
        // Through a link this counts the contents of elsewhere, which stays empty; for the folder
        // with content it is the one Kept.sapl.
        EXPECT_EQ (m_target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), c.content) << "what a folder holds stays";
    }
}

TEST_F (UserFileWriterTest, AFailedWriteSaysWhyAndLeavesWhatWasThere)
{
    const auto aFile = m_folder.getChildFile ("file");
    ASSERT_TRUE (aFile.replaceWithText ("a file, not a folder"));
    const auto readOnly = m_folder.getChildFile ("Kept.sapl");
    ASSERT_TRUE (readOnly.replaceWithText ("kept"));
    ASSERT_TRUE (readOnly.setReadOnly (true));
    const auto existing = m_folder.getChildFile ("Full.sapl");
    ASSERT_TRUE (existing.replaceWithText ("the original"));

    // The name is five bytes longer than the folder allows.
    const auto tooLong = juce::String::repeatedString ("x", (int) PosixFile::MaxNameLength (m_folder)) + ".sapl";

    const struct
    {
        const char* what;
        juce::File target;
        // Empty means no size limit for the case; 100 bytes against the 1000 written simulates a
        // full disk.
        std::optional<rlim_t> sizeLimit;
        UserFileWriter::Result result;
        bool existed;
    } cases[] = {
        { "folder missing", m_folder.getChildFile ("Old/Hall.sapl"), {}, UserFileWriter::Result::folderNotFound, false },
        { "a file where the folder should be", aFile.getChildFile ("Hall.sapl"), {}, UserFileWriter::Result::folderNotFound, false },
        { "name too long", m_folder.getChildFile (tooLong), {}, UserFileWriter::Result::nameTooLong, false },
        { "read-only file", readOnly, {}, UserFileWriter::Result::readOnly, true },
        { "disk full, new file", m_folder.getChildFile ("New.sapl"), 100, UserFileWriter::Result::diskFull, false },
        { "disk full, existing file", existing, 100, UserFileWriter::Result::diskFull, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UserFileWriter::Outcome outcome;
        {
            // The limit exists only during the write and is lifted before the checks below.
            std::optional<amplora::test::ScopedFileSizeLimit> limit;

            if (c.sizeLimit)
                limit.emplace (*c.sizeLimit);

            outcome = UserFileWriter::WriteBytes (juce::MemoryBlock (1000, true), c.target);
        }

        EXPECT_EQ (outcome, c.result);
        // Only targets that already existed are flagged, so the message says the existing file is
        // unchanged only when there was one.
        EXPECT_EQ (outcome.existed, c.existed);
        // None of these failures leaves old content in a backup.
        EXPECT_EQ (outcome.oldContentKeptIn, juce::File());
    }

    EXPECT_EQ (aFile.loadFileAsString(), "a file, not a folder");
    EXPECT_EQ (readOnly.loadFileAsString(), "kept");
    EXPECT_EQ (existing.loadFileAsString(), "the original");
    // Nothing new was created, not even the hidden temporary file or a backup.
    expectFolderHolds ({ "file", "Kept.sapl", "Full.sapl" });
}

TEST_F (UserFileWriterTest, ANameAsLongAsTheFolderAllowsIsWritten)
{
    // The hidden temporary file beside it must fit the same limit.
    const auto limit = (int) PosixFile::MaxNameLength (m_folder);
    // Each name is exactly the limit in bytes: with 255, 250 x's plus ".sapl", or 125 two-byte
    // characters (250 bytes) plus ".sapl".
    const juce::String names[] = {
        juce::String::repeatedString ("x", limit - 5) + ".sapl",
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), (limit - 5) / 2) + ".sapl",
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        const auto target = m_folder.getChildFile (name);
        ASSERT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("new", 3), target), UserFileWriter::Result::written);
        // The second write replaces an existing file, so it goes through the temporary file beside
        // it, whose name must fit as well.
        ASSERT_EQ (UserFileWriter::WriteBytes (juce::MemoryBlock ("newer", 5), target), UserFileWriter::Result::written);
        EXPECT_EQ (target.loadFileAsString(), "newer");
        // Only the document remains; the temporary file was renamed or removed.
        expectFolderHolds ({ name });
        ASSERT_TRUE (target.deleteFile());
    }
}

TEST_F (UserFileWriterTest, AFailedWriteInPlacePutsTheOldContentBackOrKeepsItInABackup)
{
    using FileReplacement::Step;
    const auto original = juce::String::repeatedString ("old ", 250); // 1000 bytes
    const juce::MemoryBlock longer (3000, true);
    // An earlier backup of this name forces the writer to choose another name for a new backup.
    const auto earlier = m_folder.getChildFile ("Hall.sapl.backup");

    const struct
    {
        const char* what;
        // For example, "nor to put the old content back": from the overwrite step the 3000 new
        // bytes exceed 2000; from the restore step the 1000 old bytes exceed 10, so the old
        // content can only stay in a backup.
        std::vector<std::pair<Step, rlim_t>> limits; // the file-size limit from each step on
        bool earlierBackup;
        UserFileWriter::Result result;
        bool keptInBackup;
    } cases[] = {
        { "nothing fails", {}, false, UserFileWriter::Result::written, false },
        { "an earlier backup is there", {}, true, UserFileWriter::Result::written, false },
        { "no room for the backup", { { Step::backup, 500 } }, false, UserFileWriter::Result::diskFull, false },
        { "no room for the new content", { { Step::overwrite, 2000 } }, false, UserFileWriter::Result::diskFull, false },
        { "nor to put the old content back", { { Step::overwrite, 2000 }, { Step::restore, 10 } }, true, UserFileWriter::Result::diskFull, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh folder each case, so a backup left by one case cannot stand in for another's.
        ASSERT_TRUE (m_folder.deleteRecursively() && m_folder.createDirectory());
        ASSERT_TRUE (m_target.replaceWithText (original));

        if (c.earlierBackup)
        {
            ASSERT_TRUE (earlier.replaceWithText ("an earlier backup"));
        }

        struct stat existing;
        ASSERT_EQ (::stat (m_target.getFullPathName().toRawUTF8(), &existing), 0);
        // Declared outside the callback, so a limit set at one step stays active through the
        // following steps.
        std::optional<amplora::test::ScopedFileSizeLimit> limit;

        const auto outcome = FileReplacement::InPlace (longer, m_target, existing, [&] (Step step)
                                                       {
                                                           for (const auto& [from, bytes] : c.limits)
                                                           {
                                                               if (from == step)
                                                               {
                                                                   // Reset first, so the earlier limit is lifted before
                                                                   // the new one is applied.
                                                                   limit.reset();
                                                                   limit.emplace (bytes);
                                                               }
                                                           } });
        // The limit is lifted before the checks, so reading the files back is not affected.
        limit.reset();

        EXPECT_EQ (outcome, c.result);
        EXPECT_TRUE (outcome.existed);
        struct stat after;
        ASSERT_EQ (::stat (m_target.getFullPathName().toRawUTF8(), &after), 0);
        // The same inode shows the file itself was written, not replaced by a new one.
        EXPECT_EQ (after.st_ino, existing.st_ino) << "the file itself was written";

        if (c.result == UserFileWriter::Result::written)
        {
            EXPECT_EQ (contentOf (m_target), longer);
        }
        else if (! c.keptInBackup)
        {
            EXPECT_EQ (m_target.loadFileAsString(), original);
        }

        juce::StringArray names { "Hall.sapl" };

        if (c.earlierBackup)
        {
            names.add ("Hall.sapl.backup");
            // An earlier backup is never overwritten or removed.
            EXPECT_EQ (earlier.loadFileAsString(), "an earlier backup");
        }

        if (c.keptInBackup)
        {
            // With Hall.sapl.backup already taken, the kept copy is named Hall.sapl.backup-2.
            const auto kept = m_folder.getChildFile ("Hall.sapl.backup-2");
            names.add (kept.getFileName());
            EXPECT_EQ (outcome.oldContentKeptIn, kept);
            EXPECT_EQ (kept.loadFileAsString(), original);
            // The message gives the full path of the backup so the user can find the old content.
            EXPECT_TRUE (UserFileWriter::DescribeFailure (outcome).contains (kept.getFullPathName()));
        }
        else
        {
            // When the old content was restored or never touched, no backup is reported.
            EXPECT_EQ (outcome.oldContentKeptIn, juce::File());
        }

        expectFolderHolds (names);
    }
}

TEST (UserFileWriterText, EachFailureNamesItsReasonAndWhatBecameOfTheFile)
{
    using Result = UserFileWriter::Result;

    const struct
    {
        Result result;
        const char* words;
    } reasons[] = {
        { Result::folderNotFound, "Folder not found" },
        { Result::nameTooLong, "name is too long" },
        { Result::noPermission, "no permission" },
        { Result::readOnly, "file is read-only" },
        { Result::readOnlyDisk, "disk is read-only" },
        { Result::diskFull, "disk is full" },
        { Result::notRegularFile, "not a file" },
        { Result::writeFailed, "error while writing" },
        { Result::replaceFailed, "could not be replaced" },
    };

    for (const auto& r : reasons)
    {
        SCOPED_TRACE (r.words);
        // A bare Result describes a failure with no file there, hence no "unchanged".
        const auto text = UserFileWriter::DescribeFailure (r.result);
        EXPECT_TRUE (text.contains (r.words)) << text;
        EXPECT_FALSE (text.contains ("unchanged")) << "no file was there";
        // With existed set, the message adds that the existing file is unchanged.
        EXPECT_TRUE (UserFileWriter::DescribeFailure ({ r.result, true }).contains ("The existing file is unchanged."));

        // Any absolute path serves; the file need not exist for the message.
        const juce::File backup ("/home/ann/Hall.sapl.backup");
        const auto kept = UserFileWriter::DescribeFailure ({ r.result, true, backup });
        EXPECT_TRUE (kept.contains (r.words));
        // The kept path follows a line break after the sentence, and replaces the "unchanged"
        // sentence checked below.
        EXPECT_TRUE (kept.contains ("old content is kept in\n" + backup.getFullPathName())) << kept;
        EXPECT_FALSE (kept.contains ("unchanged"));
    }

    // Success has an empty description, which the link tests above use to tell a write from a
    // failure.
    EXPECT_EQ (UserFileWriter::DescribeFailure (Result::written), "");
}
