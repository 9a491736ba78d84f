/*
 * Tests SaveFileDialog with no user present: where its chooser starts, which file a chosen name
 * becomes, what is written and read back, when it asks before replacing a file, how failures are
 * reported, its layout, and how the native chooser behaves when it is closed. The fixture builds
 * one dialog on a small parsed Application document. Its message boxes and chooser answer from
 * scripts and record what they were shown. Most tests call saveTo directly with a target and a
 * plain flag. One test clicks Save and runs the message loop, so the chooser is reached the way a
 * user reaches it. The checks then look at files in the application document folder, at the
 * recorded boxes and at the document's elements.
 */
#include <gtest/gtest.h>

#include "app/SaveFileDialog.h"
#include "model/RowItem.h"
#include "model/ScopedFileSizeLimit.h"
#include "model/SharedInfo.h"
#include "model/XmlEncoder.h"
#include "support/ModalScript.h"
#include "support/SaveFailures.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ScopedTemporaryHome;
using amplora::test::ScriptedMessageBoxes;

namespace
{
/** Answers the file chooser from a script and records where it started. */
struct ScriptedChooser final : SaveFileDialog::TargetChooser
{
    // Records the full path of each start file in call order, then returns the scripted answer
    // whatever the start was.
    juce::File chooseFileToSave (const juce::File& initialFile) override
    {
        initialFiles.add (initialFile.getFullPathName());
        return answer;
    }

    // Returned on every call until a test changes it. An empty File stands for a cancelled chooser
    // in the test that expects nothing to change.
    juce::File answer;
    // One entry per call, so a test can check both how often the chooser opened and where it
    // started.
    juce::StringArray initialFiles;
};

// Every save target and every expected start file in these tests is built under this folder.
juce::File folder() { return SharedInfo::GetApplicationDocFolder(); }

// Yields "-" when the tag is missing, so a missing element reads as "-" and not as empty text.
juce::String textOf (const juce::XmlElement& application, const char* tag) { return application.getChildElementAllSubText (tag, "-"); }

template <typename Widget>
Widget* childNamed (juce::Component& parent, const juce::String& name)
{
    // Only direct children are searched, and the first child of the right type and name wins. A
    // widget nested one level deeper is not found, and the result is nullptr.
    for (auto* child : parent.getChildren())
        if (auto* widget = dynamic_cast<Widget*> (child); widget != nullptr && widget->getName() == name)
            return widget;

    return nullptr;
}

// Callers dereference these results at once, so each widget they look up has to be a direct child
// of the dialog.
juce::Button* buttonNamed (juce::Component& parent, const juce::String& name) { return childNamed<juce::Button> (parent, name); }
juce::Label* labelNamed (juce::Component& parent, const juce::String& name) { return childNamed<juce::Label> (parent, name); }

// Members are built in declaration order. The temporary home comes first, so the document folder
// lies under it. Then come the document, the boxes and the chooser, which the dialog is given and
// so must exist before it; being declared earlier, they are also destroyed after it.
struct SaveFileDialogTest : ::testing::Test
{
    ScopedTemporaryHome home;
    // The document carries a revision of 600 and a Device element, so a read-back can show that
    // the revision is replaced while the other elements come through.
    std::unique_ptr<juce::XmlElement> application = juce::parseXML (
        "<Application><Title>Hall</Title><Author>Ann</Author><Description>Two zones</Description>"
        "<SvnRevision>600</SvnRevision><Device name=\"Stage\" model=\"KORVA\"/></Application>");
    ScriptedMessageBoxes boxes;
    ScriptedChooser chooser;
    // Given the program's revision, not the document's.
    SaveFileDialog dialog { *application, SharedInfo::ProgramSvnRev, boxes, chooser };
};
} // namespace

// A title becomes a file in the document folder with ".sapl" added. Characters not allowed in a
// file name are dropped, so "Bar/Stage: left?" gives "BarStage left", and an empty title gives
// "Untitled". A title of only dots gives the table's "Untitled....sapl".
TEST (SaveFileDialog, ChooserStartsFromTheTitleAsALegalFileName)
{
    // This is a plain TEST, not the fixture, so it holds its own temporary home for the folder.
    const ScopedTemporaryHome home;
    const struct
    {
        const char* title;
        const char* fileName;
    } cases[] = {
        { "Hall A", "Hall A.sapl" },
        { "Bar/Stage: left?", "BarStage left.sapl" },
        { "", "Untitled.sapl" },
        { "...", "Untitled....sapl" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // initialFileFor is static: no dialog or document is needed to derive the start file.
        const auto file = SaveFileDialog::initialFileFor (c.title);
        EXPECT_EQ (file.getParentDirectory(), folder());
        EXPECT_EQ (file.getFileName(), c.fileName);
    }
}

// The extension is added only when the name has none: "Hall" becomes "Hall.sapl", while
// "Hall.sapl" and "Hall.xml" are kept as they are.
TEST (SaveFileDialog, NameWithoutExtensionGetsTheApplicationOne)
{
    // Nothing is written; only the names that targetFor returns are compared, so this folder need
    // not exist.
    const juce::File base ("/tmp/x");
    EXPECT_EQ (SaveFileDialog::targetFor (base.getChildFile ("Hall")).getFileName(), "Hall.sapl");
    EXPECT_EQ (SaveFileDialog::targetFor (base.getChildFile ("Hall.sapl")).getFileName(), "Hall.sapl");
    EXPECT_EQ (SaveFileDialog::targetFor (base.getChildFile ("Hall.xml")).getFileName(), "Hall.xml");
}

TEST_F (SaveFileDialogTest, ANameStartingWithATildeIsAFileInTheApplicationFolder)
{
    // Built by hand: File::getChildFile reads a leading "~" as a home folder.
    const auto inFolder = [] (const juce::String& name)
    { return juce::File (folder().getFullPathName() + "/" + name); };

    const struct
    {
        const char* name; // the title, and the name chosen without an extension
        const char* fileName;
    } cases[] = {
        { "~Draft", "~Draft.sapl" },
        { "~ old hall", "~ old hall.sapl" },
        { "~Hall v1.5", "~Hall v1.5.sapl" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared per case so that the failure loop below reports only the boxes this case showed.
        boxes.shown.clear();
        // The tilde must stay a literal first character of the file name, both where the chooser
        // starts and where saveTo writes.
        EXPECT_EQ (SaveFileDialog::initialFileFor (c.name).getFullPathName(), inFolder (c.fileName).getFullPathName()) << "where the chooser starts";

        // The name is passed without an extension, so this also checks that ".sapl" is added and
        // that the result stays in the document folder.
        EXPECT_TRUE (dialog.saveTo (inFolder (c.name), false));
        EXPECT_EQ (dialog.getWrittenFile().getFullPathName(), inFolder (c.fileName).getFullPathName());
        EXPECT_TRUE (inFolder (c.fileName).existsAsFile());

        // Any box at all, such as a replace question or a failure report, fails the case and shows
        // its title and text.
        for (const auto& shown : boxes.shown)
            ADD_FAILURE() << shown.title << ": " << shown.text;
    }
}

// A document with no Title: the chooser starts from "Specify title here.sapl", the author field
// shows the document's author, and cancelling leaves the document without a Title element.
TEST_F (SaveFileDialogTest, FieldsStartFromTheDocumentAndKeepTheirTextWhereItHasNone)
{
    juce::XmlElement bare ("Application");
    bare.createNewChildElement ("Author")->addTextElement ("Bob");
    // Built on the bare document with revision 927, beside the fixture's dialog, whose title field
    // is read below to cover a document that does have a Title.
    SaveFileDialog fresh (bare, 927, boxes, chooser);

    // An empty answer makes the chooser act as a cancel.
    chooser.answer = juce::File();
    buttonNamed (fresh, "Save")->triggerClick();
    // Runs the message loop for 50 ms, so anything the click posted is handled before the
    // chooser's calls are counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ASSERT_EQ (chooser.initialFiles.size(), 1);
    EXPECT_TRUE (chooser.initialFiles[0].endsWith ("Specify title here.sapl"));
    EXPECT_EQ (labelNamed (fresh, "AuthorEdit")->getText(), "Bob");
    EXPECT_EQ (labelNamed (dialog, "TitleEdit")->getText(), "Hall");
    EXPECT_FALSE (bare.getChildByName ("Title")) << "a cancelled chooser changes nothing";
}

// Each pass sets the title field, saves, then checks the first bytes. A plain file starts with
// "<?xml" and a scrambled one with XmlEncoder's magic bytes, and neither starts with the other's.
// RowItem reads both back to the same document.
TEST_F (SaveFileDialogTest, WritesScrambledOrPlainAndTheFileReadsBackAsThisRevision)
{
    for (const bool plain : { false, true })
    {
        SCOPED_TRACE (plain ? "plain" : "scrambled");
        const auto target = folder().getChildFile (plain ? "Plain.sapl" : "Scrambled.sapl");
        // The field is set without notification, so the title reaches the file only if saveTo
        // reads the fields itself.
        labelNamed (dialog, "TitleEdit")->setText ("Hall B", juce::dontSendNotification);

        ASSERT_TRUE (dialog.saveTo (target, plain));
        EXPECT_EQ (dialog.getWrittenFile(), target);

        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        const auto start = juce::String::fromUTF8 ((const char*) bytes.getData(), 5);
        EXPECT_EQ (plain, start == "<?xml");
        EXPECT_EQ (! plain, std::memcmp (bytes.getData(), XmlEncoder::Magic.data(), XmlEncoder::MagicSize) == 0);

        // Reads the file back as a row of its own would; a null m_Xml means the file could not be
        // read.
        RowItem row (target);
        ASSERT_NE (row.m_Xml, nullptr);
        // The document's 600 must be replaced by the revision the dialog writes, while Description
        // and Device come from the document untouched.
        EXPECT_EQ (textOf (*row.m_Xml, "SvnRevision"), "927");
        EXPECT_EQ (textOf (*row.m_Xml, "Title"), "Hall B");
        EXPECT_EQ (textOf (*row.m_Xml, "Description"), "Two zones");
        EXPECT_NE (row.m_Xml->getChildByName ("Device"), nullptr);
    }

    // Neither save may show a box: a fresh name asks nothing, and a successful write reports
    // nothing.
    EXPECT_TRUE (boxes.shown.empty());
}

// Adding ".sapl" to "Hall" lands on an existing file the chooser never saw, so the dialog must ask
// by itself. A name typed with its extension was already asked about by the chooser and is
// replaced without a second question.
TEST_F (SaveFileDialogTest, AsksAgainWhenTheAddedExtensionNamesAnExistingFile)
{
    const auto existing = folder().getChildFile ("Hall.sapl");
    existing.replaceWithText ("keep me");

    // The scripted answer to the next box: 0 refuses the replace, so saveTo returns false and the
    // old text is kept.
    boxes.answer (0);
    EXPECT_FALSE (dialog.saveTo (folder().getChildFile ("Hall"), false));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    ASSERT_EQ (boxes.titles(), juce::StringArray ("Replace existing file?"));

    boxes.answer (1);
    // Answer 1 accepts, and the file is overwritten.
    EXPECT_TRUE (dialog.saveTo (folder().getChildFile ("Hall"), false));
    EXPECT_NE (existing.loadFileAsString(), "keep me");

    // The chooser itself asked about a name typed with its extension.
    EXPECT_TRUE (dialog.saveTo (existing, false));
    // Still only the two questions above. boxes.shown is not cleared in this test, so a third box
    // would show up in this count.
    EXPECT_EQ (boxes.shown.size(), 2u);
}

// Three ways a write can fail. Each is reported once as a "Save failed" warning whose text names
// the reason, with no written file and with the dialog's edits already in the document.
TEST_F (SaveFileDialogTest, FailedWriteIsReportedAndKeepsTheDialogAndTheEdits)
{
    // A regular file standing where a folder is expected, so the first target's parent is not a
    // folder.
    const auto notAFolder = folder().getChildFile ("file");
    notAFolder.replaceWithText ("x");
    const auto existing = folder().getChildFile ("Full.sapl");
    // "old " is 4 bytes, so the file starts at 4000 bytes. Under a 64-byte size limit a full
    // rewrite cannot fit.
    existing.replaceWithText (juce::String::repeatedString ("old ", 1000));
    const auto readOnly = folder().getChildFile ("Kept.sapl");
    readOnly.replaceWithText ("kept");
    readOnly.setReadOnly (true);

    const struct
    {
        juce::File target;
        // Empty where the case needs no limit.
        std::optional<rlim_t> sizeLimit;
        const char* reason;
    } cases[] = {
        { notAFolder.getChildFile ("Hall.sapl"), {}, "Folder not found" },
        { existing, 64, "disk is full" },
        { readOnly, {}, "read-only" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        boxes.shown.clear();
        {
            // Held in an inner block so the limit ends before the checks and before the next case.
            std::optional<amplora::test::ScopedFileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace (*c.sizeLimit);

            // Set without notification before each save; the document's Author reads "Edited"
            // afterwards even though the write failed.
            labelNamed (dialog, "AuthorEdit")->setText ("Edited", juce::dontSendNotification);
            EXPECT_FALSE (dialog.saveTo (c.target, false));
        }

        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_EQ (boxes.shown[0].title, "Save failed");
        EXPECT_EQ (boxes.shown[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (boxes.shown[0].text.contains (c.reason)) << boxes.shown[0].text;
        // An empty File: nothing counts as written.
        EXPECT_EQ (dialog.getWrittenFile(), juce::File());
        EXPECT_EQ (textOf (*application, "Author"), "Edited");
    }

    // Still 4000 bytes, so the failed write neither truncated the file nor partly replaced it.
    EXPECT_EQ (existing.getSize(), 4000) << "a failed write leaves the old file whole";
    EXPECT_EQ (readOnly.loadFileAsString(), "kept");
}

// The failures come from the shared list, and each report must name both its reason and the full
// path of its target.
TEST_F (SaveFileDialogTest, AFailedSaveNamesItsReason)
{
    for (const auto& failure : amplora::test::makeSaveFailures (folder(), SharedInfo::ApplFileExt))
    {
        SCOPED_TRACE (failure.what);
        boxes.shown.clear();
        {
            std::optional<amplora::test::ScopedFileSizeLimit> limit;

            if (failure.sizeLimit)
                limit.emplace (*failure.sizeLimit);

            EXPECT_FALSE (dialog.saveTo (failure.target, false));
        }

        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_EQ (boxes.shown[0].title, "Save failed");
        EXPECT_TRUE (boxes.shown[0].text.contains (failure.reason)) << boxes.shown[0].text;
        EXPECT_TRUE (boxes.shown[0].text.contains (failure.target.getFullPathName()));
    }
}

// The dialog filled from a document with a two-line description, compared as the snapshot named
// here. It is built from only the document and a revision, since only its look is checked.
TEST (Snapshots, SaveFileDialog)
{
    const ScopedTemporaryHome home;
    auto application = juce::parseXML ("<Application><Title>Conference Room</Title><Author>Ann Example</Author>"
                                       "<Description>Two zones, one paging input.\nLevels set on site.</Description></Application>");
    SaveFileDialog dialog (*application, 927);
    amplora::test::snapshot (dialog, "SaveFileDialog-filled");
}

// Worked layout: the dialog is 400 wide and the fields keep a 15-pixel margin, so they are 370
// wide. Each label is 20 high with its edit straight below it (15, then 35), and the groups are 55
// apart (15, 70, 125). The description edit runs 180 high, down to 325. The buttons are 120 by 30
// with their top at 355, leaving 15 below. Cancel sits at the left margin and Save at 265, which
// is 400 − 15 − 120.
TEST_F (SaveFileDialogTest, LaysOutItsFieldsDownTheDialogAndTheButtonsInTheBar)
{
    ASSERT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 400, 400));

    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "TitleLabel", { 15, 15, 370, 20 } },
        { "TitleEdit", { 15, 35, 370, 20 } },
        { "AuthorLabel", { 15, 70, 370, 20 } },
        { "AuthorEdit", { 15, 90, 370, 20 } },
        { "DescLabel", { 15, 125, 370, 20 } },
        { "DescEdit", { 15, 145, 370, 180 } },
        { "Cancel", { 15, 355, 120, 30 } },
        { "Save", { 265, 355, 120, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Asks for any component type, so labels, edits and buttons are all found by name alike.
        auto* child = childNamed<juce::Component> (dialog, c.name);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), c.bounds);
    }
}

// Closing the native chooser the way the window manager does must give back an empty File.
TEST (SaveFileDialog, ChooserClosedByTheWindowManagerCancels)
{
    // Skipped where there is no display for a native window.
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const ScopedTemporaryHome home;
    bool closed = false;
    // The script acts on the window titled "Save file as...". It asks that window to close and
    // records whether the window stopped being modal. If it did not, the script clicks Cancel, so
    // the test ends with a failure instead of waiting on an open chooser.
    amplora::test::ModalScript user ({ amplora::test::ModalScript::onWindow ("Save file as...",
                                                                             [&closed] (juce::Component& chooser)
                                                                             {
                                                                                 // What Alt+F4 or the close command of the window manager does.
                                                                                 chooser.userTriedToCloseWindow();
                                                                                 closed = ! chooser.isCurrentlyModal();

                                                                                 if (! closed)
                                                                                     amplora::test::ModalScript::findButton (chooser, "Cancel")->triggerClick();
                                                                             }) });

    // Starts at Hall.sapl in the folder and returns only after the scripted user has dismissed the
    // chooser.
    const auto chosen = SaveFileDialog::TargetChooser::native().chooseFileToSave (folder().getChildFile ("Hall.sapl"));

    EXPECT_TRUE (user.isFinished()) << user.failure;
    EXPECT_TRUE (closed) << "the chooser stayed open";
    // Empty, as for a cancel.
    EXPECT_EQ (chosen, juce::File());
}

// Names that begin with a dot, with and without an extension; "Hall" is the ordinary name for
// comparison.
TEST_F (SaveFileDialogTest, ANameTheListCannotShowIsEitherListedOnceSavedOrReported)
{
    // The list skips hidden files: a name starting with "." must not vanish without a word.
    const char* const names[] = { ".sapl", ".Hall", ".Hall.sapl", "Hall" };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        boxes.shown.clear();
        // The check below uses getWrittenFile, not the name given here, since saveTo may add an
        // extension.
        ASSERT_TRUE (dialog.saveTo (juce::File (folder().getFullPathName() + "/" + name), false));

        // Listed means the written file is among the files FindUserFiles finds in the folder for
        // the pattern built from the application extension. Otherwise the dialog must have shown
        // "Saved outside the list".
        const auto listed = SharedInfo::FindUserFiles (folder(), "*." + SharedInfo::ApplFileExt).contains (dialog.getWrittenFile());
        EXPECT_TRUE (listed || boxes.titles().contains ("Saved outside the list"))
            << "saved as " << dialog.getWrittenFile().getFileName() << ": not in the list, and nothing said";
    }
}
