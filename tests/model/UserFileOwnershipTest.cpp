#include <gtest/gtest.h>

#include "model/ScopedFileSizeLimit.h"
#include "model/UserFileWriter.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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

/** What a child reports where its file system keeps no attributes of a kind (as tmpfs before
    Linux 6.6 kept no "user." ones), or the system does not let root set a "security." one: the
    case cannot run there. */
constexpr const char* attributesNotKept = "this file system keeps no attribute ";

/** Sets each attribute on the file: empty, or the first that could not be set and why. */
juce::String setAttributes (const juce::File& file, const std::vector<std::pair<const char*, juce::String>>& attributes)
{
    for (const auto& [name, value] : attributes)
        if (::setxattr (file.getFullPathName().toRawUTF8(), name, value.toRawUTF8(), value.getNumBytesAsUTF8(), 0) != 0)
            return errno == EOPNOTSUPP || juce::String (name).startsWith ("security.") ? attributesNotKept + juce::String (name)
                                                                                       : "could not set " + juce::String (name) + ": " + juce::String (std::strerror (errno));

    return {};
}

/** One attribute as "name=value", a long value by its length and a hash of it. */
juce::String describeAttribute (const juce::String& name, const juce::MemoryBlock& value)
{
    if (value.getSize() <= 32)
        return name + "=" + value.toString();

    return name + "=" + juce::String (value.getSize()) + " bytes #" + juce::String::toHexString (value.toBase64Encoding().hashCode64());
}

/** The file's extended attributes but its access list, sorted: read straight from the system. */
juce::String attributesOf (const juce::File& file)
{
    const auto path = file.getFullPathName().toRawUTF8();
    char names[4096];
    const auto length = ::listxattr (path, names, sizeof (names));

    if (length < 0)
        return juce::String ("cannot list: ") + juce::String (std::strerror (errno));

    juce::StringArray found;

    for (const char* name = names; name < names + length; name += std::strlen (name) + 1)
    {
        if (juce::String (name).startsWith ("system.posix_acl"))
            continue;

        juce::MemoryBlock value (65536);
        const auto size = ::getxattr (path, name, value.getData(), value.getSize());
        value.setSize (size < 0 ? 0 : (size_t) size);
        found.add (describeAttribute (name, value));
    }

    found.sort (false);
    return found.joinIntoString (", ");
}

/** The flags a user sets with chattr to say how a file is kept, as chattr's letters. */
juce::String describeFlags (unsigned flags)
{
    const std::pair<unsigned, char> letters[] = { { FS_COMPR_FL, 'c' }, { FS_SYNC_FL, 'S' }, { FS_NODUMP_FL, 'd' }, { FS_NOATIME_FL, 'A' }, { FS_NOCOW_FL, 'C' } };
    juce::String described;

    for (const auto& [flag, letter] : letters)
        if ((flags & flag) != 0)
            described << letter;

    return described;
}

/** Gives the file these flags: empty, or why not. */
juce::String setFlags (const juce::File& file, unsigned flags)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    int set = (int) flags;
    const bool given = descriptor >= 0 && ::ioctl (descriptor, FS_IOC_SETFLAGS, &set) == 0;
    const int error = errno;

    if (descriptor >= 0)
        ::close (descriptor);

    if (given)
        return {};

    return error == ENOTTY || error == EOPNOTSUPP ? attributesNotKept + describeFlags (flags)
                                                  : "could not set the flags: " + juce::String (std::strerror (error));
}

/** The file's flags, as describeFlags gives them. */
juce::String flagsOf (const juce::File& file)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    int flags = 0;

    if (descriptor < 0)
        return "cannot open";

    const bool read = ::ioctl (descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    ::close (descriptor);
    return read ? describeFlags ((unsigned) flags) : juce::String();
}

juce::String describeAttributes (const std::vector<std::pair<const char*, juce::String>>& attributes)
{
    juce::StringArray described;

    for (const auto& [name, value] : attributes)
        described.add (describeAttribute (name, { value.toRawUTF8(), value.getNumBytesAsUTF8() }));

    described.sort (false);
    return described.joinIntoString (", ");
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

    struct Saved
    {
        juce::String outcome; // "written", or why not
        juce::String how; // "a new file" now has file's name, or still "the same file"
    };

    /** In a child process, as root: becomes saver (stays root when empty), then saves "the
        new content" to file or, given a copy, copies "the original" from file to it. */
    static Saved saveOrCopy (const std::optional<Identity>& saver, const juce::File& file, const std::optional<juce::File>& copy)
    {
        struct stat before, after;
        ::stat (file.getFullPathName().toRawUTF8(), &before);

        if (saver.has_value())
            if (const auto failed = amplora::test::becomeUser (*saver); failed.isNotEmpty())
                return { failed, {} };

        const auto outcome = copy.has_value() ? UserFileWriter::WriteCopy (bytesOf ("the original"), *copy, file)
                                              : UserFileWriter::WriteBytes (bytesOf ("the new content"), file);
        ::stat (file.getFullPathName().toRawUTF8(), &after);

        return { outcome == UserFileWriter::Result::written ? "written" : UserFileWriter::DescribeFailure (outcome),
                 after.st_ino == before.st_ino ? "the same file" : "a new file" };
    }

    /** Ann's file "the original" in the team's shared folder (made here, as root), with its
        mode, extended attributes and flags: why it could not be made, or nothing. */
    juce::String makeAnnsSharedFile (const juce::File& file, mode_t mode, const std::vector<std::pair<const char*, juce::String>>& attributes, unsigned flags) const
    {
        const auto folder = file.getParentDirectory();

        if (! folder.createDirectory() || ! amplora::test::setOwnerAndMode (folder, 0, m_team, 02775)
            || ! file.replaceWithText ("the original") || ! amplora::test::setOwnerAndMode (file, m_ann, m_team, mode))
            return "could not set the disk up";

        if (const auto failed = setAttributes (file, attributes); failed.isNotEmpty())
            return failed;

        return flags != 0 ? setFlags (file, flags) : juce::String();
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
    // by rename, Bob in place, and Ann her file with a second name (in another folder) in place
    // too. With a little room (not enough for the longer document) and with room for a backup
    // but not for the longer document beside it.
    const auto disk = m_root.getChildFile ("disk");
    const Identity annInTeam { m_ann, m_ann, { m_team } };
    ASSERT_TRUE (disk.createDirectory());

    constexpr size_t diskSize = 256 * 1024;
    const auto original = juce::String::repeatedString ("old content ", 5000); // 60 000 bytes
    const auto longer = juce::String::repeatedString ("new content ", 12000);

    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        size_t filler; // bytes taken by another file
        bool secondName = false;
        const char* attribute = nullptr; // a "user." attribute the file has
    } cases[] = {
        { "root, a little room", std::nullopt, 150 * 1024 },
        { "Bob, a little room", bob(), 150 * 1024 },
        { "Bob, room for the backup only", bob(), 80 * 1024 },
        { "root, a file with an attribute, a little room", std::nullopt, 150 * 1024, false, "user.origin" },
        { "Ann, a file with a second name, a little room", annInTeam, 150 * 1024, true },
        { "Ann, a file with a second name, room for the backup only", annInTeam, 80 * 1024, true },
    };

    juce::StringArray notKept;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto report = runInChild ([&]() -> juce::String
                                        {
                                            if (const auto failed = amplora::test::mountPrivateTmpfs (disk, diskSize); failed.isNotEmpty())
                                                return failed;

                                            const auto folder = disk.getChildFile ("shared");
                                            const auto file = folder.getChildFile ("Hall.sapl");
                                            const auto second = disk.getChildFile ("Second.sapl");

                                            if (! folder.createDirectory() || ! amplora::test::setOwnerAndMode (folder, 0, m_team, 02775)
                                                || ! file.replaceWithText (original) || ! amplora::test::setOwnerAndMode (file, m_ann, m_team, 0664)
                                                || ! disk.getChildFile ("filler").replaceWithData (juce::MemoryBlock (c.filler, true).getData(), c.filler)
                                                || (c.secondName && ::link (file.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()) != 0))
                                                return "could not set the disk up";

                                            if (c.attribute != nullptr)
                                                if (const auto failed = setAttributes (file, { { c.attribute, "Hall" } }); failed.isNotEmpty())
                                                    return failed;

                                            if (c.saver.has_value())
                                                if (const auto failed = amplora::test::becomeUser (*c.saver); failed.isNotEmpty())
                                                    return failed;

                                            const auto written = write (longer, file);

                                            return written
                                                   + "|" + (file.loadFileAsString() == original ? "whole" : "changed")
                                                   + "|" + (! c.secondName || second.loadFileAsString() == original ? "whole" : "changed")
                                                   + "|" + attributesOf (file)
                                                   + "|" + ownerAndMode (file)
                                                   + "|" + namesIn (folder); });

        const juce::String attributes = c.attribute != nullptr ? juce::String (c.attribute) + "=Hall" : "";
        if (report.startsWith (attributesNotKept))
        {
            notKept.add (c.what);
            continue;
        }

        EXPECT_EQ (report, "The disk is full.\nThe existing file is unchanged.|whole|whole|" + attributes + "|" + owners (m_ann, m_team, 0664) + "|Hall.sapl");
    }

    if (! notKept.isEmpty())
        GTEST_SKIP() << "not run, as a tmpfs here keeps no such attributes: " << notKept.joinIntoString ("; ");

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

                                            const auto [outcome, how] = saveOrCopy (c.saver, file, c.copy ? std::optional (written) : std::nullopt);

                                            return outcome
                                                   + "|" + written.loadFileAsString()
                                                   + "|" + ownerAndMode (written)
                                                   + "|" + namesIn (folder)
                                                   + "|" + how; });

        EXPECT_EQ (report, "written|" + juce::String (c.copy ? "the original" : "the new content") + "|" + c.written + "|" + (c.copy ? "Hall.old, Hall.sapl" : "Hall.sapl") + "|" + c.how);
    }
}

TEST_F (UserFileOwnershipTest, ASavedFileKeepsItsAttributesAndStaysTheOneFileEveryNameShows)
{
    // Each case on a tmpfs of its own, which keeps "user." attributes of any size. A file whose
    // attributes can all be given to a new one is replaced by rename ("a new file"); one with
    // an attribute the saver may not give, other names, or a mount over its name is written
    // where it is ("the same file"). A copy (a backup) takes every attribute the saver may give.
    const auto disk = m_root.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());
    const Identity annInTeam { m_ann, m_ann, { m_team } };
    const auto large = juce::String::repeatedString ("0123456789", 6000);

    enum class Second
    {
        none,
        inFolder, // a hard link beside the file
        inOtherFolder, // a hard link in another folder
        mountedOver, // another file, mounted over the file's name
    };

    using Attributes = std::vector<std::pair<const char*, juce::String>>;

    const struct
    {
        const char* what;
        std::optional<Identity> saver;
        Attributes attributes;
        Second second;
        bool copy; // else the file is saved
        Attributes kept; // what the written file ends with
        juce::String written; // owner, group and mode of the written file
        const char* how;
        unsigned flags = 0; // how the file is kept (chattr), and the written file too
    } cases[] = {
        { "Ann saves her file with an attribute", annInTeam, { { "user.origin", "Hall" } }, Second::none, false, { { "user.origin", "Hall" } }, owners (m_ann, m_team, 0660), "a new file" },
        { "Ann saves her file with several, one empty", annInTeam, { { "user.a", "1" }, { "user.b", "two" }, { "user.empty", "" } }, Second::none, false, { { "user.a", "1" }, { "user.b", "two" }, { "user.empty", "" } }, owners (m_ann, m_team, 0660), "a new file" },
        { "root saves Ann's file with a large attribute", std::nullopt, { { "user.large", large } }, Second::none, false, { { "user.large", large } }, owners (m_ann, m_team, 0660), "a new file" },
        { "root saves a file with trusted and security attributes", std::nullopt, { { "trusted.t", "1" }, { "security.s", "label" } }, Second::none, false, { { "trusted.t", "1" }, { "security.s", "label" } }, owners (m_ann, m_team, 0660), "a new file" },
        // The system gives new content its own integrity hash: the old one's would not fit it.
        { "root saves a file with a hash of its old content", std::nullopt, { { "security.ima", "old hash" }, { "user.a", "1" } }, Second::none, false, { { "user.a", "1" } }, owners (m_ann, m_team, 0660), "a new file" },
        // Only root may give a "security." attribute here: the second one cannot be given.
        { "Ann saves her file with an attribute she may not give", annInTeam, { { "user.a", "1" }, { "security.s", "label" } }, Second::none, false, { { "user.a", "1" }, { "security.s", "label" } }, owners (m_ann, m_team, 0660), "the same file" },
        { "Bob saves Ann's file with an attribute", bob(), { { "user.origin", "Hall" } }, Second::none, false, { { "user.origin", "Hall" } }, owners (m_ann, m_team, 0660), "the same file" },
        { "Ann saves her file with a second name beside it", annInTeam, {}, Second::inFolder, false, {}, owners (m_ann, m_team, 0660), "the same file" },
        { "Ann saves her file with a second name in another folder", annInTeam, {}, Second::inOtherFolder, false, {}, owners (m_ann, m_team, 0660), "the same file" },
        { "root saves Ann's file with a second name and an attribute", std::nullopt, { { "user.origin", "Hall" } }, Second::inOtherFolder, false, { { "user.origin", "Hall" } }, owners (m_ann, m_team, 0660), "the same file" },
        { "root saves a file mounted over its name", std::nullopt, {}, Second::mountedOver, false, {}, owners (m_ann, m_team, 0660), "the same file" },
        { "Ann saves her file kept without backups and access times", annInTeam, {}, Second::none, false, {}, owners (m_ann, m_team, 0660), "a new file", FS_NODUMP_FL | FS_NOATIME_FL },
        { "Bob copies Ann's file kept without backups", bob(), {}, Second::none, true, {}, owners (m_bob, m_team, 0660), "the same file", FS_NODUMP_FL },
        { "root copies a file with trusted, security and user attributes", std::nullopt, { { "trusted.t", "1" }, { "security.s", "label" }, { "user.large", large } }, Second::none, true, { { "trusted.t", "1" }, { "security.s", "label" }, { "user.large", large } }, owners (m_ann, m_team, 0660), "the same file" },
        { "Bob copies Ann's file with an attribute", bob(), { { "user.origin", "Hall" } }, Second::none, true, { { "user.origin", "Hall" } }, owners (m_bob, m_team, 0660), "the same file" },
        { "Ann copies her file with an attribute she may not give", annInTeam, { { "user.a", "1" }, { "security.s", "label" } }, Second::none, true, { { "user.a", "1" } }, owners (m_ann, m_team, 0660), "the same file" },
    };

    juce::StringArray notKept;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto report = runInChild ([&]() -> juce::String
                                        {
                                            if (const auto failed = amplora::test::mountPrivateTmpfs (disk, 1024 * 1024); failed.isNotEmpty())
                                                return failed;

                                            const auto folder = disk.getChildFile ("shared");
                                            const auto otherFolder = disk.getChildFile ("other");
                                            const auto file = folder.getChildFile ("Hall.sapl");
                                            const auto written = c.copy ? folder.getChildFile ("Hall.old") : file;
                                            const auto second = c.second == Second::inFolder ? folder.getChildFile ("Second.sapl") : otherFolder.getChildFile ("Second.sapl");

                                            if (const auto failed = makeAnnsSharedFile (file, 0660, c.attributes, c.flags); failed.isNotEmpty())
                                                return failed;

                                            if (! otherFolder.createDirectory() || ! amplora::test::setOwnerAndMode (otherFolder, 0, m_team, 02775))
                                                return "could not set the disk up";

                                            if (c.second == Second::mountedOver)
                                            {
                                                if (! second.replaceWithText ("the original") || ! amplora::test::setOwnerAndMode (second, m_ann, m_team, 0660))
                                                    return "could not make the mounted file";

                                                if (const auto failed = amplora::test::bindPrivate (second, file); failed.isNotEmpty())
                                                    return failed;
                                            }
                                            else if (c.second != Second::none && ::link (file.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()) != 0)
                                            {
                                                return "could not link";
                                            }

                                            const auto [outcome, how] = saveOrCopy (c.saver, file, c.copy ? std::optional (written) : std::nullopt);

                                            return outcome
                                                   + "|" + written.loadFileAsString()
                                                   + "|" + (c.second == Second::none ? "no second name" : second.loadFileAsString())
                                                   + "|" + attributesOf (written)
                                                   + "|" + flagsOf (written)
                                                   + "|" + ownerAndMode (written)
                                                   + "|" + namesIn (folder)
                                                   + "|" + how; });

        const juce::String content = c.copy ? "the original" : "the new content";
        const juce::String secondContent = c.second == Second::none ? "no second name" : content;
        const juce::String names = c.copy ? "Hall.old, Hall.sapl" : c.second == Second::inFolder ? "Hall.sapl, Second.sapl"
                                                                                                 : "Hall.sapl";

        if (report.startsWith (attributesNotKept))
        {
            notKept.add (c.what);
            continue;
        }

        EXPECT_EQ (report, "written|" + content + "|" + secondContent + "|" + describeAttributes (c.kept) + "|" + describeFlags (c.flags) + "|" + c.written + "|" + names + "|" + c.how);
    }

    if (! notKept.isEmpty())
        GTEST_SKIP() << "not run, as a tmpfs here keeps no such attributes: " << notKept.joinIntoString ("; ");
}

TEST_F (UserFileOwnershipTest, AFileItsOwnerMayWriteButNotReadKeepsWhatItHasWhenSaved)
{
    // Ann keeps a file she may write but not read (a log the program appends to, a drop box):
    // her save is as good as any other, and the flags of how the file is kept stay. An
    // attribute she may not read cannot be given to the new file, nor the old content backed
    // up to write the file in place: her save goes through without it, as a copy of hers
    // would. Root looks at the result, as Ann may not read it; each case on a tmpfs of its
    // own, which keeps "user." attributes.
    const auto disk = m_root.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());
    const Identity annInTeam { m_ann, m_ann, { m_team } };

    const struct
    {
        const char* what;
        unsigned flags; // how the file is kept (chattr)
        std::vector<std::pair<const char*, juce::String>> attributes;
        bool attributesKept;
    } cases[] = {
        { "kept without backups", FS_NODUMP_FL, {}, true },
        { "kept without backups and access times", FS_NODUMP_FL | FS_NOATIME_FL, {}, true },
        { "with an attribute of her own", 0, { { "user.origin", "Hall" } }, false },
    };

    juce::StringArray notKept;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto report = runInChild ([&]() -> juce::String
                                        {
                                            if (const auto failed = amplora::test::mountPrivateTmpfs (disk, 1024 * 1024); failed.isNotEmpty())
                                                return failed;

                                            const auto folder = disk.getChildFile ("shared");
                                            const auto file = folder.getChildFile ("Hall.sapl");

                                            if (const auto failed = makeAnnsSharedFile (file, 0220, c.attributes, c.flags); failed.isNotEmpty())
                                                return failed;

                                            const auto saved = as (annInTeam, [&file]
                                                                   { return write ("the new content", file); });

                                            return saved
                                                   + "|" + file.loadFileAsString()
                                                   + "|" + attributesOf (file)
                                                   + "|" + flagsOf (file)
                                                   + "|" + ownerAndMode (file)
                                                   + "|" + namesIn (folder); });

        if (report.startsWith (attributesNotKept))
        {
            notKept.add (c.what);
            continue;
        }

        const auto attributes = c.attributesKept ? describeAttributes (c.attributes) : describeAttributes ({});
        EXPECT_EQ (report, "written|the new content|" + attributes + "|" + describeFlags (c.flags) + "|" + owners (m_ann, m_team, 0220) + "|Hall.sapl");
    }

    if (! notKept.isEmpty())
        GTEST_SKIP() << "not run, as a tmpfs here keeps no such attributes: " << notKept.joinIntoString ("; ");
}

TEST_F (UserFileOwnershipTest, ALinkIntoAFolderClosedToTheSaverSaysSheMayNotWriteThere)
{
    // Ann's own folder, closed to everyone else, holds her projects; the team's folder holds
    // links to a document in them. Eve may not pass into Ann's folder: through a link or by
    // its path, her save is refused for want of permission, not for a folder that is there.
    const auto annsFolder = m_root.getChildFile ("ann");
    const auto projects = annsFolder.getChildFile ("Projects");
    ASSERT_TRUE (projects.createDirectory());
    ASSERT_TRUE (amplora::test::setOwnerAndMode (projects, m_ann, m_ann, 0755));
    ASSERT_TRUE (amplora::test::setOwnerAndMode (annsFolder, m_ann, m_ann, 0700));
    const auto document = projects.getChildFile ("Hall.sapl");
    makeFile (document, "the original", m_ann, m_ann, 0644);

    const struct
    {
        const char* what;
        juce::String linkText; // empty: Eve names the document by its own path
    } cases[] = {
        { "by its path", {} },
        { "through a link by its whole path", document.getFullPathName() },
        { "through a link from the link's folder", "../ann/Projects/Hall.sapl" },
        { "through a link to a new file there", "../ann/Projects/New.sapl" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto link = m_shared.getChildFile ("Shared.sapl");
        const auto target = c.linkText.isEmpty() ? document : link;

        if (c.linkText.isNotEmpty())
        {
            ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        }

        EXPECT_EQ (as (eve(), [&target]
                       { return write ("the new content", target); }),
                   "You have no permission to write there.");

        EXPECT_EQ (document.loadFileAsString(), "the original");
        EXPECT_EQ (namesIn (projects), "Hall.sapl");
        ::unlink (link.getFullPathName().toRawUTF8());
    }
}
