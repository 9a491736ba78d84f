/*
 * Checks SharedInfo's folder getters and its file search against a temporary home folder made for
 * each test by ScopedTemporaryHome. Each test first builds the folders or files it needs. It then
 * compares the paths, names or counts that SharedInfo returns with fixed expectations.
 */
#include <gtest/gtest.h>

#include "model/SharedInfo.h"
#include "support/TestSupport.h"

TEST (SharedInfo, FoldersLiveInTheDocumentsFolderAndAreCreated)
{
    amplora::test::ScopedTemporaryHome home;
    // The expected paths are built from the temporary home's documents folder, so a getter that
    // resolves anywhere else fails the equality checks.
    const auto applications = home.getDocuments().getChildFile ("KORVA Applications");

    const struct
    {
        // Each row pairs a static getter with the folder it must return and create.
        juce::File (*function)();
        juce::File expected;
    } cases[] = {
        { SharedInfo::GetApplicationDocFolder, applications },
        { SharedInfo::GetInEqPresetFolder, applications.getChildFile ("Input EQ Presets") },
        { SharedInfo::GetOutEqPresetFolder, applications.getChildFile ("Output EQ Presets") },
    };

    for (const auto& c : cases)
    {
        // Row order matters: the application folder is made first, and each later row asserts that
        // its own folder is still absent, so a getter that also made a sibling folder would fail
        // here.
        ASSERT_FALSE (c.expected.exists());
        EXPECT_EQ (c.function(), c.expected);
        EXPECT_TRUE (c.expected.isDirectory());
        EXPECT_EQ (c.function(), c.expected); // and again, now that it exists
    }
}

TEST (SharedInfo, Extensions)
{
    EXPECT_EQ (SharedInfo::ApplFileExt, "sapl");
    EXPECT_EQ (SharedInfo::PresetFileExt, "spre");
    EXPECT_EQ (SharedInfo::BackupFileExt, "old");
}

TEST (SharedInfo, FindUserFilesListsOnlyVisibleMatchingFilesOfTheFolderItself)
{
    amplora::test::ScopedTemporaryHome home;
    const auto folder = SharedInfo::GetApplicationDocFolder();

    // Besides two plain matches, the list holds a hidden dot-file, another extension, a text file
    // and an upper-case extension; only the upper-case one is expected back.
    for (auto* name : { "Hall.sapl", "Foyer.sapl", ".Hall_temp1a2b.sapl", "Hall.old", "notes.txt", "Hall.SAPL" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

    // A folder whose name fits the pattern, with a match inside it, must be left out: neither the
    // folder nor its contents appear in the result.
    ASSERT_TRUE (folder.getChildFile ("Sub.sapl").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Sub.sapl/Inner.sapl").replaceWithText ("x"));

    juce::StringArray names;

    for (const auto& file : SharedInfo::FindUserFiles (folder, "*." + SharedInfo::ApplFileExt))
        names.add (file.getFileName());

    // The pattern ignores letter case, as the folder listing does everywhere in JUCE.
    names.sort (false);
    // A case-sensitive sort puts "Hall.SAPL" before "Hall.sapl", so the expected string also fixes
    // the order.
    EXPECT_EQ (names.joinIntoString (","), "Foyer.sapl,Hall.SAPL,Hall.sapl");
}

TEST (SharedInfo, FindUserFilesTakesSeveralPatterns)
{
    amplora::test::ScopedTemporaryHome home;
    const auto folder = SharedInfo::GetInEqPresetFolder();

    for (auto* name : { "a.spre", "b.xml", "c.txt" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

    // Patterns are joined by semicolons; here a.spre and b.xml match and c.txt does not.
    EXPECT_EQ (SharedInfo::FindUserFiles (folder, "*.spre;*.xml").size(), 2);
    // A folder that does not exist gives an empty result rather than a failure.
    EXPECT_TRUE (SharedInfo::FindUserFiles (home.getFolder().getChildFile ("missing"), "*").isEmpty());
}
