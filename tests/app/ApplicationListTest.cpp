/*
 * Checks ApplicationList, the list of applications offered for opening: usable documents found in
 * SharedInfo's application folder, sorted by file name, followed by the factory applications of
 * the template store. Each test writes scrambled documents with writeApplication while the
 * fixture's ScopedTemporaryHome is alive, fills the list with refreshAll or refreshNew, and
 * compares the rows' titles in order. Other tests check which files are left out, when
 * newerFilesFound() turns true, how refreshNew places rows after a save, and what deleteRow does
 * to file rows and factory rows.
 */
#include <gtest/gtest.h>

#include "app/ApplicationList.h"
#include "model/BinaryXmlWrapper.h"
#include "model/SharedInfo.h"
#include "model/UserFileWriter.h"
#include "support/TestSupport.h"

using amplora::test::ScopedTemporaryHome;

namespace
{
/** Writes a small application of this revision and title into the application folder. */
juce::File writeApplication (const juce::String& fileName, int revision, const juce::String& title)
{
    // Title, Author and SvnRevision are what the list reads; the revision alone decides whether a
    // file is listed, left out as too old, or left out and remembered as newer.
    juce::XmlElement application ("Application");
    application.createNewChildElement ("Title")->addTextElement (title);
    application.createNewChildElement ("Author")->addTextElement ("Ann");
    application.createNewChildElement ("SvnRevision")->addTextElement (juce::String (revision));
    application.createNewChildElement ("Device")->setAttribute ("name", "Stage");

    const auto file = SharedInfo::GetApplicationDocFolder().getChildFile (fileName);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a failed write still fails the calling test.
    EXPECT_EQ (UserFileWriter::WriteDocument (application, file, UserFileWriter::Form::scrambled), UserFileWriter::Result::written);
    return file;
}

// Titles in row order, so a single comparison checks both which rows exist and where each one
// sits.
juce::StringArray titles (const ApplicationList& list)
{
    juce::StringArray result;
    for (int i = 0; i < list.size(); ++i)
        result.add (ApplicationList::titleOf (*list[i]));
    return result;
}

struct ApplicationListTest : ::testing::Test
{
    ScopedTemporaryHome home;
    BinaryXmlWrapper templates;
    // Declared after templates so it is initialised from a store that already exists; the list
    // only borrows this array through refreshAll.
    const juce::OwnedArray<juce::XmlElement>& factory = *templates.GetArrayOf (ApplicationTemplates);
    ApplicationList list;

    // Read straight from the templates, with the same "N/A" fallback as titleOf, so the expected
    // factory tail does not depend on ApplicationList itself.
    juce::StringArray factoryTitles() const
    {
        juce::StringArray result;
        for (const auto* application : factory)
            result.add (application->getChildElementAllSubText ("Title", "N/A"));
        return result;
    }
};
} // namespace

TEST_F (ApplicationListTest, EmptyFolderListsTheSevenFactoryApplications)
{
    list.refreshAll (&factory);

    // ASSERT, because the loop below indexes rows up to size().
    ASSERT_EQ (list.size(), 7);
    EXPECT_EQ (titles (list), factoryTitles());

    for (int i = 0; i < list.size(); ++i)
        EXPECT_TRUE (list[i]->IsFactoryRow());

    EXPECT_FALSE (list.newerFilesFound());
}

TEST_F (ApplicationListTest, FullScanListsUsableFilesByNameBeforeTheFactoryRows)
{
    writeApplication ("b.sapl", 927, "Bravo");
    writeApplication ("a.sapl", 600, "Alpha");
    // Of the six entries only a.sapl and b.sapl should be listed: revision 414 is expected to be
    // too old, c.xml has another extension, broken.sapl is not a document and sub.sapl is a
    // folder. Alpha comes first although it was written second.
    writeApplication ("old.sapl", 414, "Too old");
    writeApplication ("c.xml", 927, "Other extension");
    SharedInfo::GetApplicationDocFolder().getChildFile ("broken.sapl").replaceWithText ("not a document");
    SharedInfo::GetApplicationDocFolder().getChildFile ("sub.sapl").createDirectory();

    list.refreshAll (&factory);

    auto expected = juce::StringArray ({ "Alpha", "Bravo" });
    expected.addArray (factoryTitles());
    EXPECT_EQ (titles (list), expected);
    EXPECT_FALSE (list.newerFilesFound()) << "a file that is too old is no newer file";
}

TEST_F (ApplicationListTest, FileOfANewerProgramIsLeftOutAndRemembered)
{
    // Revision 928 is expected to be newer than the program accepts: no row for it, yet
    // newerFilesFound() becomes true.
    writeApplication ("new.sapl", 928, "Newer");

    list.refreshAll (&factory);

    EXPECT_EQ (list.size(), 7);
    EXPECT_TRUE (list.newerFilesFound());
}

TEST_F (ApplicationListTest, RefreshAfterASaveInsertsNewFilesAtTheTopAndRereadsChangedOnes)
{
    const auto kept = writeApplication ("kept.sapl", 927, "Kept");
    const auto vanishing = writeApplication ("vanishing.sapl", 927, "Vanishing");
    list.refreshAll (&factory);
    const int before = list.size();

    writeApplication ("new 1.sapl", 927, "New 1");
    writeApplication ("new 2.sapl", 927, "New 2");
    writeApplication ("newer.sapl", 930, "Newer");
    // The rewrite may keep the same modification time, so the expected title below only holds if
    // refreshNew rereads the file it was given, kept.
    writeApplication ("kept.sapl", 927, "Kept, edited"); // within the same second as its first write
    vanishing.deleteFile();

    list.refreshNew (kept);

    // Worked count: before is 2 files + 7 factory rows = 9; the two new files add 2, newer.sapl
    // (930) adds none but sets the flag, and the vanished file keeps its row, giving 11 as [New 1,
    // New 2, Kept, edited, Vanishing, factory…].
    ASSERT_EQ (list.size(), before + 2);
    EXPECT_EQ (titles (list)[0], "New 1");
    EXPECT_EQ (titles (list)[1], "New 2");
    EXPECT_EQ (titles (list)[2], "Kept, edited");
    EXPECT_EQ (titles (list)[3], "Vanishing") << "a vanished file keeps its row";
    EXPECT_TRUE (list.newerFilesFound());
    EXPECT_EQ (list.indexOfFile (kept), 2);
    EXPECT_EQ (list.indexOfFile ({}), -1) << "factory rows have no file to be found by";
}

TEST_F (ApplicationListTest, DeletingAFileRowRemovesTheFileAndKeepsEverythingElse)
{
    const auto first = writeApplication ("first.sapl", 927, "First");
    const auto second = writeApplication ("second.sapl", 927, "Second");
    list.refreshAll (&factory);

    // With two file rows, index 2 is the first factory row; 99 is past the 9 rows. Neither call
    // may change the list.
    EXPECT_FALSE (list.deleteRow (2)) << "a factory row cannot be deleted";
    EXPECT_FALSE (list.deleteRow (99));
    EXPECT_EQ (list.size(), 9);

    EXPECT_TRUE (list.deleteRow (0));
    EXPECT_FALSE (first.exists());
    EXPECT_EQ (list.size(), 8);
    EXPECT_EQ (ApplicationList::titleOf (*list[0]), "Second");

    // Something that cannot be deleted took the file's place: the row stays and says so.
    second.deleteFile();
    // The path now names a folder holding a file, so deleting it fails and deleteRow reports
    // false.
    second.getChildFile ("inside").create();
    EXPECT_FALSE (list.deleteRow (0));
    EXPECT_EQ (list.size(), 8);

    // A file that is already gone is simply removed from the list.
    second.deleteRecursively();
    EXPECT_TRUE (list.deleteRow (0));
    EXPECT_EQ (list.size(), 7);
}

// RowItem built on a bare element, with no file behind it, is enough for titleOf and authorOf.
TEST (ApplicationList, TitleAndAuthorReadNAWhenMissing)
{
    const auto withBoth = juce::parseXML ("<Application><Title>Hall</Title><Author>Ann</Author></Application>");
    const auto without = juce::parseXML ("<Application/>");

    EXPECT_EQ (ApplicationList::titleOf (RowItem (*withBoth)), "Hall");
    EXPECT_EQ (ApplicationList::authorOf (RowItem (*withBoth)), "Ann");
    EXPECT_EQ (ApplicationList::titleOf (RowItem (*without)), "N/A");
    EXPECT_EQ (ApplicationList::authorOf (RowItem (*without)), "N/A");
}
