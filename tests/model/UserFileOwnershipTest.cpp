#include <gtest/gtest.h>

#include "model/ScopedFileSizeLimit.h"
#include "model/UserFileWriter.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using amplora::test::Identity;
using amplora::test::ownerAndMode;
using amplora::test::runInChild;

namespace
{
juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::String namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (entry.getFileName());

    names.sort (false);
    return names.joinIntoString (", ");
}

/** Gives a file its access list, or a folder its default list for new files, in the kernel's
    own form: owner, the named users, group, mask, others. 0, or the errno that setting it gave. */
int setAccessList (const juce::File& file, const char* list, const std::vector<std::pair<uid_t, int>>& namedUsers, int owner, int group, int others)
{
    struct Entry
    {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };

    constexpr std::uint32_t noId = 0xffffffff;
    std::vector<Entry> entries { { 0x01, (std::uint16_t) owner, noId } };

    for (const auto& [user, permissions] : namedUsers)
        entries.push_back ({ 0x02, (std::uint16_t) permissions, user });

    entries.push_back ({ 0x04, (std::uint16_t) group, noId });
    entries.push_back ({ 0x10, (std::uint16_t) group, noId });
    entries.push_back ({ 0x20, (std::uint16_t) others, noId });

    juce::MemoryOutputStream value;
    value.writeInt (2); // the list's version

    for (const auto& entry : entries)
        value.write (&entry, sizeof (entry));

    return ::setxattr (file.getFullPathName().toRawUTF8(), list, value.getData(), value.getDataSize(), 0) == 0 ? 0 : errno;
}

/** "readable" when this process may open the file for reading. */
juce::String readability (const juce::File& file)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return "not readable";

    ::close (descriptor);
    return "readable";
}

/** Saving as other users: Ann owns the documents, Bob shares a group ("team") with her, Eve
    shares nothing. Each saves in a child process that has become that user; root saves in one
    that stays root. The folders live in a fresh folder that every user may pass through. */
class UserFileOwnershipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! amplora::test::isRoot())
            GTEST_SKIP() << "acting as other users needs root: these cases run where the tests run as root (as in CI)";

        const auto ids = amplora::test::freeIds (4);
        ASSERT_EQ (ids.size(), 4u) << "no free user and group ids";
        m_ann = ids[0];
        m_bob = ids[1];
        m_eve = ids[2];
        m_team = ids[3];

        m_root = amplora::test::createUniqueTemporaryFolder ("amplora-owners");
        ASSERT_EQ (::chmod (m_root.getFullPathName().toRawUTF8(), 0755), 0);

        // The team's folder: its members may create files there, and new files take its group.
        m_shared = m_root.getChildFile ("shared");
        ASSERT_TRUE (m_shared.createDirectory());
        ASSERT_TRUE (amplora::test::setOwnerAndMode (m_shared, 0, m_team, 02775));
    }

    void TearDown() override
    {
        if (m_root != juce::File())
            m_root.deleteRecursively();
    }

    Identity ann() const { return { m_ann, m_ann, {} }; }
    Identity bob() const { return { m_bob, m_bob, { m_team } }; }
    Identity eve() const { return { m_eve, m_eve, {} }; }

    juce::String owners (uid_t user, gid_t group, mode_t mode) const
    {
        return juce::String (user) + ":" + juce::String (group) + " " + juce::String::formatted ("%o", (unsigned) mode);
    }

    void makeFile (const juce::File& file, const juce::String& text, uid_t user, gid_t group, mode_t mode)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        ASSERT_TRUE (amplora::test::setOwnerAndMode (file, user, group, mode));
    }

    /** Runs write in a child that has become who (root when empty); its report, or the
        reason it could not become that user. */
    static juce::String as (const std::optional<Identity>& who, const std::function<juce::String()>& write)
    {
        return runInChild ([&who, &write]
                           {
                               if (who.has_value())
                                   if (const auto failed = amplora::test::becomeUser (*who); failed.isNotEmpty())
                                       return failed;

                               return write(); });
    }

    static juce::String write (const juce::String& text, const juce::File& target)
    {
        const auto outcome = UserFileWriter::WriteBytes (bytesOf (text), target);
        return outcome == UserFileWriter::Result::written ? "written" : UserFileWriter::DescribeFailure (outcome);
    }

    uid_t m_ann = 0, m_bob = 0, m_eve = 0;
    gid_t m_team = 0;
    juce::File m_root, m_shared;
};
} // namespace

TEST_F (UserFileOwnershipTest, AReplacedFileKeepsItsOwnerGroupAndPermissionsWhoeverSavesIt)
{
    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } cases[] = {
        { "root saves Ann's private file", std::nullopt, m_ann, m_ann, 0600 },
        { "root saves Ann's file of the team", std::nullopt, m_ann, m_team, 0640 },
        { "Bob saves Ann's file the team may write", bob(), m_ann, m_team, 0660 },
        { "Bob saves Ann's file the team may write and all may read", bob(), m_ann, m_team, 0664 },
        { "Bob saves his own file of the team", bob(), m_bob, m_team, 0640 },
        { "Bob saves his own file of his own group", bob(), m_bob, m_bob, 0644 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = m_shared.getChildFile ("Hall.sapl");
        makeFile (file, "the original", c.owner, c.group, c.mode);

        EXPECT_EQ (as (c.saver, [&file]
                       { return write ("the new content", file); }),
                   "written");

        EXPECT_EQ (file.loadFileAsString(), "the new content");
        EXPECT_EQ (ownerAndMode (file), owners (c.owner, c.group, c.mode));
        EXPECT_EQ (namesIn (m_shared), "Hall.sapl") << "no temporary file or backup left";
    }
}

TEST_F (UserFileOwnershipTest, AFileThisUserMayNotWriteIsRefusedAndLeftAsItIs)
{
    // A folder of Ann's that only she may create files in.
    const auto annsFolder = m_root.getChildFile ("ann");
    ASSERT_TRUE (annsFolder.createDirectory());
    ASSERT_TRUE (amplora::test::setOwnerAndMode (annsFolder, m_ann, m_team, 0755));

    const struct
    {
        const char* what;
        Identity saver;
        juce::File folder;
        mode_t mode;
        const char* reason;
    } cases[] = {
        { "Eve saves a file only the team may write", eve(), m_shared, 0664, "You have no permission to write there." },
        { "Bob saves a file marked read-only", bob(), m_shared, 0444, "The existing file is read-only." },
        { "Bob saves a file he may write where he may not make its backup", bob(), annsFolder, 0660, "You have no permission to write there." },
        { "Eve saves a new file in the team's folder", eve(), m_shared, 0, "You have no permission to write there." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = c.folder.getChildFile ("Hall.sapl");
        const bool existing = c.mode != 0;

        if (existing)
            makeFile (file, "the original", m_ann, m_team, c.mode);

        const auto expected = juce::String (c.reason) + (existing ? "\nThe existing file is unchanged." : "");
        EXPECT_EQ (as (c.saver, [&file]
                       { return write ("the new content", file); }),
                   expected);

        EXPECT_EQ (namesIn (c.folder), existing ? "Hall.sapl" : "");

        if (existing)
        {
            EXPECT_EQ (file.loadFileAsString(), "the original");
            EXPECT_EQ (ownerAndMode (file), owners (m_ann, m_team, c.mode));
            ASSERT_TRUE (file.deleteFile());
        }
    }
}

TEST_F (UserFileOwnershipTest, AColleaguesFailedSaveLeavesTheFileWholeAndNoBackup)
{
    // Bob writes Ann's file in place: with no room for the backup, and with room for the
    // backup but not for the longer new content.
    const auto original = juce::String::repeatedString ("old ", 250); // 1000 bytes
    const auto longer = juce::String::repeatedString ("new ", 750);

    for (const rlim_t limit : { 500ul, 2000ul })
    {
        SCOPED_TRACE (limit);
        const auto file = m_shared.getChildFile ("Hall.sapl");
        makeFile (file, original, m_ann, m_team, 0664);

        EXPECT_EQ (as (bob(), [&]
                       {
                           amplora::test::ScopedFileSizeLimit sizeLimit (limit);
                           return write (longer, file); }),
                   "The disk is full.\nThe existing file is unchanged.");

        EXPECT_EQ (file.loadFileAsString(), original);
        EXPECT_EQ (ownerAndMode (file), owners (m_ann, m_team, 0664));
        EXPECT_EQ (namesIn (m_shared), "Hall.sapl");
    }
}

TEST_F (UserFileOwnershipTest, AFullDiskLeavesTheDocumentWholeAndNoFileBehind)
{
    // A small disk of its own, mounted in the child's private mount namespace: root replaces
    // by rename, Bob in place. With a little room (not enough for the longer document) and with
    // room for a backup but not for the longer document beside it.
    const auto disk = m_root.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());

    constexpr size_t diskSize = 256 * 1024;
    const auto original = juce::String::repeatedString ("old content ", 5000); // 60 000 bytes
    const auto longer = juce::String::repeatedString ("new content ", 12000);

    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        size_t filler; // bytes taken by another file
    } cases[] = {
        { "root, a little room", std::nullopt, 150 * 1024 },
        { "Bob, a little room", bob(), 150 * 1024 },
        { "Bob, room for the backup only", bob(), 80 * 1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto report = runInChild ([&]() -> juce::String
                                        {
                                            if (const auto failed = amplora::test::mountPrivateTmpfs (disk, diskSize); failed.isNotEmpty())
                                                return failed;

                                            const auto folder = disk.getChildFile ("shared");
                                            const auto file = folder.getChildFile ("Hall.sapl");

                                            if (! folder.createDirectory() || ! amplora::test::setOwnerAndMode (folder, 0, m_team, 02775)
                                                || ! file.replaceWithText (original) || ! amplora::test::setOwnerAndMode (file, m_ann, m_team, 0664)
                                                || ! disk.getChildFile ("filler").replaceWithData (juce::MemoryBlock (c.filler, true).getData(), c.filler))
                                                return "could not set the disk up";

                                            if (c.saver.has_value())
                                                if (const auto failed = amplora::test::becomeUser (*c.saver); failed.isNotEmpty())
                                                    return failed;

                                            const auto written = write (longer, file);

                                            return written
                                                   + "|" + (file.loadFileAsString() == original ? "whole" : "changed")
                                                   + "|" + ownerAndMode (file)
                                                   + "|" + namesIn (folder); });

        EXPECT_EQ (report, "The disk is full.\nThe existing file is unchanged.|whole|" + owners (m_ann, m_team, 0664) + "|Hall.sapl");
    }

    EXPECT_EQ (namesIn (disk), "") << "the disk went with the child";
}

TEST_F (UserFileOwnershipTest, ACopyGetsTheOriginalsPermissionsNeverWiderAndItsOwnerWhereItCan)
{
    // A folder everybody may write in, whose new files take their maker's group.
    const auto folder = m_root.getChildFile ("open");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto original = folder.getChildFile ("Hall.sapl");
    const auto copy = folder.getChildFile ("Hall.old");

    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        gid_t group;
        mode_t mode;
        juce::String copied; // owner, group and mode of the copy
    } cases[] = {
        { "root copies Ann's private file", std::nullopt, m_ann, 0600, owners (m_ann, m_ann, 0600) },
        { "root copies Ann's file of the team", std::nullopt, m_team, 0640, owners (m_ann, m_team, 0640) },
        { "Bob copies Ann's file of the team", bob(), m_team, 0640, owners (m_bob, m_team, 0640) },
        // Eve may not give the copy the team's group: her own group gets no more than anybody.
        { "Eve copies a file the team may write and all may read", eve(), m_team, 0664, owners (m_eve, m_eve, 0644) },
        { "Eve copies a file only others may read", eve(), m_team, 0604, owners (m_eve, m_eve, 0604) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeFile (original, "the original", m_ann, c.group, c.mode);

        EXPECT_EQ (as (c.saver, [&]
                       {
                           const auto outcome = UserFileWriter::WriteCopy (bytesOf ("the original"), copy, original);
                           return outcome == UserFileWriter::Result::written ? "written" : UserFileWriter::DescribeFailure (outcome); }),
                   "written");

        EXPECT_EQ (ownerAndMode (copy), c.copied);
        EXPECT_EQ (copy.loadFileAsString(), "the original");
        EXPECT_EQ (ownerAndMode (original), owners (m_ann, c.group, c.mode));
        ASSERT_TRUE (copy.deleteFile());
    }
}

TEST_F (UserFileOwnershipTest, WhoMayReadAFileIsTheSameAfterASaveOrInItsCopy)
{
    // Carol reads Ann's file because its access list names her; Eve is named in the default
    // list of the folder for new files, but not in this file's, and may not read it. Neither
    // may change with a save of the file (whoever saves it) or in a copy of it (a backup).
    const auto carol = amplora::test::freeIds (5)[4];
    const Identity carolsId { carol, carol, {} };
    const Identity annInTeam { m_ann, m_ann, { m_team } };

    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        bool copy; // else the file is saved
        bool carolNamed; // else Eve is named in the folder's default list
    } cases[] = {
        { "root saves a file that names Carol", std::nullopt, false, true },
        { "Ann saves her file that names Carol", annInTeam, false, true },
        { "Bob saves Ann's file that names Carol", bob(), false, true },
        { "root saves a file Eve may not read", std::nullopt, false, false },
        { "Ann saves her file Eve may not read", annInTeam, false, false },
        { "root copies a file Eve may not read", std::nullopt, true, false },
        { "Bob copies a file Eve may not read", bob(), true, false },
        { "root copies a file that names Carol", std::nullopt, true, true },
        { "Bob copies Ann's file that names Carol", bob(), true, true },
    };

    int folderNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = m_root.getChildFile ("team" + juce::String (++folderNumber));
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (amplora::test::setOwnerAndMode (folder, 0, m_team, 02775));

        const auto file = folder.getChildFile ("Hall.sapl");
        const auto written = c.copy ? folder.getChildFile ("Hall.old") : file;
        makeFile (file, "the original", m_ann, m_team, c.carolNamed ? 0660 : 0640);

        const int listSet = c.carolNamed ? setAccessList (file, "system.posix_acl_access", { { carol, 6 } }, 6, 6, 0)
                                         : setAccessList (folder, "system.posix_acl_default", { { m_eve, 4 } }, 7, 7, 0);

        if (listSet == EOPNOTSUPP)
            GTEST_SKIP() << "this file system keeps no access lists";

        ASSERT_EQ (listSet, 0);
        const auto reader = c.carolNamed ? carolsId : eve();
        const juce::String expected = c.carolNamed ? "readable" : "not readable";
        ASSERT_EQ (as (reader, [&file]
                       { return readability (file); }),
                   expected);

        EXPECT_EQ (as (c.saver, [&]
                       {
                           const auto outcome = c.copy ? UserFileWriter::WriteCopy (bytesOf ("the original"), written, file)
                                                       : UserFileWriter::WriteBytes (bytesOf ("the new content"), file);
                           return outcome == UserFileWriter::Result::written ? "written" : UserFileWriter::DescribeFailure (outcome); }),
                   "written");

        EXPECT_EQ (as (reader, [&written]
                       { return readability (written); }),
                   expected);
    }
}

TEST_F (UserFileOwnershipTest, WhereTheFileSystemKeepsNoAccessListsSavesAndCopiesAreAsBefore)
{
    // ramfs keeps no extended attributes at all: there is no list to read, give or take away.
    const auto disk = m_root.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());

    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        bool copy; // else the file is saved
        juce::String written; // owner, group and mode of what was written
        const char* how; // a save renames a new file over the old one, or writes the same file
    } cases[] = {
        { "root saves Ann's file", std::nullopt, false, owners (m_ann, m_team, 0660), "a new file" },
        { "Ann saves her file", Identity { m_ann, m_ann, { m_team } }, false, owners (m_ann, m_team, 0660), "a new file" },
        { "Bob saves Ann's file", bob(), false, owners (m_ann, m_team, 0660), "the same file" },
        { "root copies Ann's file", std::nullopt, true, owners (m_ann, m_team, 0660), "the same file" },
        { "Bob copies Ann's file", bob(), true, owners (m_bob, m_team, 0660), "the same file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto report = runInChild ([&]() -> juce::String
                                        {
                                            if (const auto failed = amplora::test::mountPrivate (disk, "ramfs", "mode=0755"); failed.isNotEmpty())
                                                return failed;

                                            const auto folder = disk.getChildFile ("shared");
                                            const auto file = folder.getChildFile ("Hall.sapl");
                                            const auto written = c.copy ? folder.getChildFile ("Hall.old") : file;

                                            if (! folder.createDirectory() || ! amplora::test::setOwnerAndMode (folder, 0, m_team, 02775)
                                                || ! file.replaceWithText ("the original") || ! amplora::test::setOwnerAndMode (file, m_ann, m_team, 0660))
                                                return "could not set the disk up";

                                            struct stat before, after;
                                            ::stat (file.getFullPathName().toRawUTF8(), &before);

                                            if (c.saver.has_value())
                                                if (const auto failed = amplora::test::becomeUser (*c.saver); failed.isNotEmpty())
                                                    return failed;

                                            const auto outcome = c.copy ? UserFileWriter::WriteCopy (bytesOf ("the original"), written, file)
                                                                        : UserFileWriter::WriteBytes (bytesOf ("the new content"), file);
                                            ::stat (file.getFullPathName().toRawUTF8(), &after);

                                            return (outcome == UserFileWriter::Result::written ? "written" : UserFileWriter::DescribeFailure (outcome))
                                                   + "|" + written.loadFileAsString()
                                                   + "|" + ownerAndMode (written)
                                                   + "|" + namesIn (folder)
                                                   + "|" + (after.st_ino == before.st_ino ? "the same file" : "a new file"); });

        EXPECT_EQ (report, "written|" + juce::String (c.copy ? "the original" : "the new content") + "|" + c.written + "|" + (c.copy ? "Hall.old, Hall.sapl" : "Hall.sapl") + "|" + c.how);
    }
}
