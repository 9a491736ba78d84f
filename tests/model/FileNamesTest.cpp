/*
 * Tests how a folder and a name or typed path become a file: names taken as children whatever
 * their first character, extensions replaced or added, blank names, paths that name a folder,
 * paths typed from the home folder, and paths that go up through folders that are not there. Most
 * cases run on a fixed folder path; a temporary home folder stands behind the home and on-disk
 * cases. The last test acts as another user in a child process and runs only as root.
 */
#include <gtest/gtest.h>

#include "model/FileNames.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <pwd.h>
#include <unistd.h>

namespace
{
/** The folder of the cases, and the name of a user of this machine, whose home folder JUCE
    puts in place of "~" + that name. */
struct Names
{
    // Only its path is used in these cases; none of them creates it.
    juce::File folder { "/srv/documents/shared" };
    juce::String user;

    Names()
    {
        // Falls back to root when the effective user has no account entry, so user is never empty.
        const auto* account = ::getpwuid (::geteuid());
        user = account != nullptr ? juce::String (account->pw_name) : juce::String ("root");
    }

    // Joined by hand with a slash, so expected paths are built without the code under test.
    juce::String in (const juce::String& name) const { return folder.getFullPathName() + "/" + name; }
};
} // namespace

TEST (FileNames, ANameIsAFileInItsFolderWhateverItsFirstCharacter)
{
    const Names names;
    // A file in the folder, so that SiblingOf must give the same result as ChildOf.
    const auto sibling = juce::File (names.in ("Hall.sapl"));

    // A leading tilde, even one spelling this machine's user, and a leading dash stay part of the
    // name; only dot segments are resolved, so ../ goes up one level.
    const struct
    {
        juce::String name;
        juce::String child; // ChildOf the folder, and SiblingOf a file in it
    } cases[] = {
        { "Hall.sapl", names.in ("Hall.sapl") },
        { "~Hall.sapl", names.in ("~Hall.sapl") },
        { "~" + names.user, names.in ("~" + names.user) },
        { "~", names.in ("~") },
        { "~old/Hall.sapl", names.in ("~old/Hall.sapl") },
        { "-Hall.sapl", names.in ("-Hall.sapl") },
        { "../Hall.sapl", "/srv/documents/Hall.sapl" },
        { "./~Hall.sapl", names.in ("~Hall.sapl") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (FileNames::ChildOf (names.folder, c.name).getFullPathName(), c.child);
        EXPECT_EQ (FileNames::SiblingOf (sibling, c.name).getFullPathName(), c.child);
    }

    // At the root the name still becomes a child, with a single slash.
    EXPECT_EQ (FileNames::ChildOf (juce::File ("/"), "~Hall.sapl").getFullPathName(), "/~Hall.sapl");
}

TEST (FileNames, AnExtensionTakesThePlaceOfTheLastOneOrIsAdded)
{
    const Names names;

    // Only the text after the last dot is the extension, so Hall v1.5 loses .5; a dot given with
    // the extension is not doubled, and a trailing dot is replaced.
    const struct
    {
        juce::String name;
        juce::String extension;
        juce::String result;
    } cases[] = {
        { "Hall", "sapl", "Hall.sapl" },
        { "Hall.", "sapl", "Hall.sapl" },
        { "Hall.xml", ".sapl", "Hall.sapl" },
        { "~Hall", "sapl", "~Hall.sapl" },
        { "~" + names.user, "spre", "~" + names.user + ".spre" },
        { "~Hall v1.5", "sapl", "~Hall v1.sapl" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (FileNames::WithExtension (juce::File (names.in (c.name)), c.extension).getFullPathName(), names.in (c.result));
    }
}

TEST (FileNames, ANameOfBlanksOnlyBeforeItsExtensionIsNoName)
{
    // Blanks or tabs alone before the last dot make a blank name, as does the empty name; " . " is
    // blank since its name is a single space, while blanks around a real name are kept.
    const struct
    {
        juce::String fileName;
        juce::String name; // before the extension
        bool blank;
    } cases[] = {
        { "", "", true },
        { "  ", "  ", true },
        { "  .sapl", "  ", true },
        { "\t .sapl", "\t ", true },
        { " . ", " ", true },
        // A hidden file's name is its whole name, dot and all.
        { ".sapl", ".sapl", false },
        { ".Hall.sapl", ".Hall", false },
        { " Hall ", " Hall ", false },
        { " Hall .sapl", " Hall ", false },
        { "Hall.", "Hall", false },
        { "Hall v1.5", "Hall v1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.fileName + "\"");
        EXPECT_EQ (FileNames::NameBeforeExtension (c.fileName), c.name);
        EXPECT_EQ (FileNames::IsBlankName (c.fileName), c.blank);
    }
}

TEST (FileNames, APathEndingInASlashOrADotNamesAFolder)
{
    // A trailing slash, a final . or .. segment, or the root names a folder; three dots, a file
    // name starting with a dot and the empty path do not.
    const struct
    {
        const char* typed;
        bool folder;
    } cases[] = {
        { "Hall.sapl/", true },
        { "Hall.sapl/.", true },
        { "Old/..", true },
        { ".", true },
        { "..", true },
        { "/", true },
        { "Hall.sapl", false },
        { ".Hall.sapl", false },
        { "Hall.", false },
        { "Old/...", false },
        { "Old/.sapl", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (FileNames::NamesAFolder (c.typed), c.folder);
    }
}

TEST (FileNames, OnlyAPathTypedFromTildeSlashLeadsToTheHomeFolder)
{
    const Names names;
    // The first cases expect "~" to resolve to this temporary home folder.
    const amplora::test::ScopedTemporaryHome home;

    // Only ~ alone or followed by a slash leads home; ~name, this user's included, stays a name in
    // the folder. Relative paths resolve against the folder, a trailing slash is dropped, and
    // absolute paths keep their own root.
    const struct
    {
        juce::String typed;
        juce::String file;
    } cases[] = {
        { "~", home.getFolder().getFullPathName() },
        { "~/", home.getFolder().getFullPathName() },
        { "~/Music/Hall.sapl", home.getFolder().getFullPathName() + "/Music/Hall.sapl" },
        { "~Draft.sapl", names.in ("~Draft.sapl") },
        { "~" + names.user, names.in ("~" + names.user) },
        { "~" + names.user + "/Hall.sapl", names.in ("~" + names.user + "/Hall.sapl") },
        { "Old/Hall.sapl", names.in ("Old/Hall.sapl") },
        { "Old/", names.in ("Old") },
        { "../Hall.sapl", "/srv/documents/Hall.sapl" },
        { "/tmp/Hall.sapl", "/tmp/Hall.sapl" },
        // Above the root is the root, as the system reads it: never the program's own folder.
        { "../../../../tmp/Hall.sapl", "/tmp/Hall.sapl" },
        { "/../tmp/Hall.sapl", "/tmp/Hall.sapl" },
        // A folder typed by its dots is the folder itself, whose parent is the one above it.
        { "..", "/srv/documents" },
        { ".", names.folder.getFullPathName() },
        { "", names.folder.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (FileNames::Typed (names.folder, c.typed).getFullPathName(), c.file);
    }
}

TEST (FileNames, APathGoesUpOnlyFromAFolderThatIsThere)
{
    // Unlike the cases above, these run against a real folder holding an Old folder and a
    // Hall.sapl file.
    const amplora::test::ScopedTemporaryHome home;
    const auto folder = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (folder.getChildFile ("Old").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Hall.sapl").replaceWithText ("a file"));

    // The result is the first missing folder that a .. would climb out of; a file in that place
    // counts as missing, and a missing folder with no .. after it is not reported.
    const struct
    {
        juce::String typed;
        juce::String noFolder; // empty: none
    } cases[] = {
        { "Old/../Hall.sapl", {} },
        { "../Documents/Old/..", {} },
        { "Hall.sapl", {} },
        { "Lost/Hall.sapl", {} }, // no ".." after it: the save itself finds the folder missing
        { "Lost/../Hall.sapl", folder.getChildFile ("Lost").getFullPathName() },
        { "Hall.sapl/..", folder.getChildFile ("Hall.sapl").getFullPathName() },
        { "Old/Lost/../..", folder.getChildFile ("Old/Lost").getFullPathName() },
        { "/../tmp", {} }, // the root is its own parent
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // An empty result means every folder a .. leaves is there.
        const auto noFolder = FileNames::NoFolderBeforeUp (folder, c.typed);
        EXPECT_EQ (noFolder.has_value() ? noFolder->getFullPathName() : juce::String(), c.noFolder);
    }
}

TEST (FileNames, AFolderClosedToTheUserIsNoMissingFolderOnTheWayUp)
{
    // Ann's folder is closed to Eve: the folder in it is there, though Eve may not look into
    // it. Taking it for a missing one tells Eve "There is no folder" where her save would be
    // refused for want of permission.
    if (! amplora::test::isRoot())
        GTEST_SKIP() << "acting as another user needs root";

    // Two unused ids: the first owns the closed folder, the second is the user the child becomes.
    const auto ids = amplora::test::freeIds (2);
    ASSERT_EQ (ids.size(), 2u);
    const auto root = amplora::test::createUniqueTemporaryFolder ("amplora-names");
    // The temporary root must be open to others, or the child would stop there before it reaches
    // the closed folder.
    ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0755), 0);
    const auto annsFolder = root.getChildFile ("ann");
    ASSERT_TRUE (annsFolder.getChildFile ("Projects").createDirectory());
    // Mode 0700 leaves the folder open only to its owner, the first id.
    ASSERT_TRUE (amplora::test::setOwnerAndMode (annsFolder, ids[0], ids[0], 0700));

    // Runs in a child process, since a root process that becomes another user cannot turn back;
    // the child returns its finding as text.
    const auto seen = amplora::test::runInChild ([&]
                                                 {
                                                     // A failed switch returns its message, which then
                                                     // fails the comparison with none.
                                                     if (const auto failed = amplora::test::becomeUser ({ ids[1], ids[1], {} }); failed.isNotEmpty())
                                                         return failed;

                                                     const auto noFolder = FileNames::NoFolderBeforeUp (root, "ann/Projects/../Hall.sapl");
                                                     return noFolder.has_value() ? noFolder->getFullPathName() : juce::String ("none"); });

    EXPECT_EQ (seen, "none") << "taken for no folder: the box says \"There is no folder\"";
    // Removed by the parent, still root, after the child has finished.
    root.deleteRecursively();
}
