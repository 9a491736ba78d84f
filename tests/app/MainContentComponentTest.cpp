/*
 * Drives the main window, MainContentComponent, over a temporary home folder, with scripted
 * message boxes and a scripted save dialog answering for the user. writeApplication puts
 * application files into the folder the window lists ahead of the factory applications. The
 * fixture opens a window on that folder, makes a card or panel edit, clicks rows, saves, deletes
 * and closes. It then checks which document is loaded, which row is highlighted in both the list
 * box and the window, whether unsaved changes remain, what the boxes asked and what reached the
 * disk.
 */
#include <gtest/gtest.h>

#include "app/DiagramDocument.h"
#include "app/MainContentComponent.h"
#include "model/SharedInfo.h"
#include "model/UserFileWriter.h"
#include "support/ModalScript.h"
#include "support/PanelEdits.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedSaveDialog.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"
#include "widgets/ColourScheme.h"

using amplora::test::ModalScript;
using amplora::test::ScopedTemporaryHome;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::ScriptedSaveDialog;

namespace
{
juce::File folder() { return SharedInfo::GetApplicationDocFolder(); }

// Writes one device copied from template 0 and named Stage, in the scrambled form; these tests
// load revision 927 without notice, report 928 as newer and convert 500.
juce::File writeApplication (const juce::String& fileName, const juce::String& title, int revision = 927)
{
    juce::XmlElement application ("Application");
    application.createNewChildElement ("Title")->addTextElement (title);
    application.createNewChildElement ("Author")->addTextElement ("Ann");
    application.createNewChildElement ("Description")->addTextElement ("Hall");
    application.createNewChildElement ("SvnRevision")->addTextElement (juce::String (revision));

    // A device as the program saves it, with the state its setup panels restore.
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    // addChildElement gives the element to application, which deletes it along with itself.
    auto* device = new juce::XmlElement (*templates->GetDeviceTemplate (0));
    device->setAttribute ("name", "Stage");
    application.addChildElement (device);

    const auto file = folder().getChildFile (fileName);
    EXPECT_EQ (UserFileWriter::WriteDocument (application, file, UserFileWriter::Form::scrambled), UserFileWriter::Result::written);
    return file;
}

// "-" stands for no document and "N/A" for a document without a Title element.
juce::String titleOf (const juce::XmlElement* application) { return application == nullptr ? "-" : application->getChildElementAllSubText ("Title", "N/A"); }

struct MainWindowListTest : ::testing::Test
{
    ScopedTemporaryHome home;
    ScriptedMessageBoxes boxes;
    ScriptedSaveDialog saveDialog;
    std::unique_ptr<MainContentComponent> window;

    MainContentComponent& open()
    {
        // Each call builds a new window that reads the folder again; the previous window is
        // destroyed when it is replaced.
        window = std::make_unique<MainContentComponent> (boxes, saveDialog);
        return *window;
    }

    // Selecting a row is how the window is asked to load it, so any save question comes up here.
    void click (int row) { window->getListBox().selectRow (row); }

    /** An edit of the loaded document: a device added in the diagram. */
    void edit() { ASSERT_NE (window->getDiagramView()->addDevice (0), nullptr); }

    /** An edit in the real INPUTS panel of the first device. */
    void editPanel() { ASSERT_NE (amplora::test::editInputPreset (*window), ""); }

    /** What the first device of this document records for its first input, as a panel edit
        changes it. */
    static juce::String editedValue (const juce::XmlElement* application)
    {
        // Gives "-" when there is no document or it has no Device element.
        const auto* device = application != nullptr ? application->getChildByName ("Device") : nullptr;
        return device != nullptr ? amplora::test::recordedInputPreset (*device) : "-";
    }

    enum class Edit
    {
        none,
        card, ///< a device added in the diagram
        panel ///< a value changed in a setup panel
    };

    /** Makes an edit of this kind; for a panel's, the value it set. */
    juce::String make (Edit kind)
    {
        if (kind == Edit::card)
            edit();
        if (kind == Edit::panel)
            editPanel();
        // Returned for every kind of edit, so a case can later compare it with what the saved file
        // holds.
        return editedValue (window->getApplication());
    }

    juce::String loadedTitle() const { return titleOf (window->getApplication()); }
    juce::String rowTitle (int row) const { return ApplicationList::titleOf (*window->getRows()[row]); }
    int listSelection() const { return window->getListBox().getSelectedRow(); }
};
} // namespace

TEST_F (MainWindowListTest, StartsWithTheFirstRowLoaded)
{
    writeApplication ("b.sapl", "Bravo");
    writeApplication ("a.sapl", "Alpha");
    open();

    // Seven factory rows follow the two files, and Alpha sorts before Bravo, so Alpha's row is
    // loaded first.
    EXPECT_EQ (window->getRows().size(), 9);
    EXPECT_EQ (listSelection(), 0);
    EXPECT_EQ (window->getSelectedRow(), 0);
    EXPECT_EQ (loadedTitle(), "Alpha");
    EXPECT_FALSE (window->hasUnsavedChanges());
    EXPECT_NE (window->getApplication(), window->getRows()[0]->m_Xml.get()) << "the window edits a copy";
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (MainWindowListTest, NewerFilesAreNoticedOnTheFirstTickOnly)
{
    for (const bool newer : { false, true })
    {
        SCOPED_TRACE (newer ? "with a newer file" : "without");
        boxes.shown.clear();
        folder().deleteRecursively();
        writeApplication ("n.sapl", "Newer", newer ? 928 : 927);
        open();

        // Ticked twice, but only the first tick looks for newer files, so the notice can appear
        // only once; the newer file is also left out of the list, giving 7 rows instead of 8.
        window->timerCallback();
        window->timerCallback();

        EXPECT_EQ (boxes.titles(), newer ? juce::StringArray ("Newer Applications detected") : juce::StringArray());
        EXPECT_EQ (window->getRows().size(), newer ? 7 : 8);
    }
}

TEST_F (MainWindowListTest, ChangingRowsAsksToSaveEditsOnly)
{
    writeApplication ("a.sapl", "Alpha");
    writeApplication ("b.sapl", "Bravo");
    const auto saved = folder().getChildFile ("saved.sapl");

    struct Case
    {
        const char* name;
        Edit edit;
        const char* answer;
        bool saves;
        juce::String expectedTitle; // of the loaded document afterwards
        int expectedSelection;
        bool changedAfter;
    };
    // answer is the button pressed on the save question (null when none is expected); saves tells
    // whether the save dialog is given a target instead of being cancelled. A completed save adds
    // a row above Bravo, moving it from row 1 to row 2.
    const Case cases[] = {
        { "no edits: no question", Edit::none, nullptr, false, "Bravo", 1, false },
        { "No discards the edits", Edit::card, "No", false, "Bravo", 1, false },
        { "No discards a panel's edit", Edit::panel, "No", false, "Bravo", 1, false },
        { "Yes and a cancelled save stays", Edit::card, "Yes", false, "Alpha", 0, true },
        { "Yes and a cancelled save keeps a panel's edit", Edit::panel, "Yes", false, "Alpha", 0, true },
        { "Yes and a save loads the clicked row, moved down", Edit::card, "Yes", true, "Bravo", 2, false },
        { "Yes saves a panel's edit", Edit::panel, "Yes", true, "Bravo", 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        boxes.shown.clear();
        // Deleted before each case, so existsAsFile shows whether this case's save happened.
        saved.deleteFile();
        open();
        const auto edited = make (c.edit);
        if (c.answer != nullptr)
            boxes.answer (c.answer);
        // Given without an extension; the saved file ends up as saved.sapl.
        if (c.saves)
            saveDialog.saveTo (folder().getChildFile ("saved"));

        // With unsaved edits, clicking row 1 asks to save first; Yes followed by a cancelled save
        // keeps Alpha loaded and row 0 highlighted.
        click (1);

        EXPECT_EQ (boxes.titles(), c.edit != Edit::none ? juce::StringArray ("Save current application?") : juce::StringArray());
        EXPECT_EQ (loadedTitle(), c.expectedTitle);
        EXPECT_EQ (listSelection(), c.expectedSelection);
        EXPECT_EQ (window->getSelectedRow(), c.expectedSelection);
        EXPECT_EQ (window->hasUnsavedChanges(), c.changedAfter);
        EXPECT_EQ (saved.existsAsFile(), c.saves);

        if (c.edit == Edit::panel && c.saves)

        {
            EXPECT_EQ (editedValue (RowItem (saved).m_Xml.get()), edited) << "the file holds the panel's edit";
        }
        if (c.edit == Edit::panel && c.changedAfter)
        {
            EXPECT_EQ (editedValue (window->getApplication()), edited) << "the edit is still there to save";
        }
    }

    // The copy saved under Alpha's title stays listed after the last window is built.
    EXPECT_EQ (rowTitle (0), "Alpha") << "the saved copy of Alpha is listed at the top";
}

TEST_F (MainWindowListTest, SaveSelectsTheRowOfTheFileWritten)
{
    writeApplication ("a.sapl", "Alpha");
    open();
    // With one file written, row 0 is Alpha and the rows from 1 on are factory applications.
    click (2); // a factory row
    const auto factoryTitle = loadedTitle();

    // Cancelled: the working copy keeps the factory texts, and the diagram still edits it.
    window->saveCurrentApplication();
    // Each time the dialog opens, it records the title and author it was offered as one
    // "title|author" entry.
    EXPECT_EQ (saveDialog.offered, juce::StringArray ("Title|Author"));
    EXPECT_EQ (loadedTitle(), factoryTitle);
    const int devices = window->getApplication()->getNumChildElements();
    edit();
    EXPECT_EQ (window->getApplication()->getNumChildElements(), devices + 1);

    // Saved under a new name: that file's row is loaded, not the factory row.
    saveDialog.saveTo (folder().getChildFile ("Mine"));
    edit();
    window->saveCurrentApplication();
    // Mine.sapl, with the extension added, becomes row 0, is highlighted in both places and loaded
    // with nothing left unsaved.
    EXPECT_EQ (rowTitle (0), "Title");
    EXPECT_EQ (window->getRows()[0]->m_File, folder().getChildFile ("Mine.sapl"));
    EXPECT_EQ (listSelection(), 0);
    EXPECT_EQ (window->getSelectedRow(), 0);
    EXPECT_EQ (loadedTitle(), "Title");
    EXPECT_FALSE (window->hasUnsavedChanges());

    // Saved under another extension: not listed, so the working copy stays, on its moved row.
    click (1);
    saveDialog.saveTo (folder().getChildFile ("Copy.xml"));
    window->saveCurrentApplication();
    EXPECT_TRUE (folder().getChildFile ("Copy.xml").existsAsFile());
    EXPECT_EQ (listSelection(), 1);
    EXPECT_EQ (window->getSelectedRow(), 1);
    EXPECT_EQ (loadedTitle(), "Alpha");
}

TEST_F (MainWindowListTest, AfterEverySaveTheDescriptionAndTheHighlightAgreeWithTheDocumentShown)
{
    const auto alpha = writeApplication ("a.sapl", "Alpha");
    ASSERT_TRUE (home.getFolder().getChildFile ("Elsewhere").createDirectory());

    const struct
    {
        const char* what;
        int row; // the row loaded first: 0 is Alpha's, 1 a factory application
        juce::File target; // File(): the dialog is cancelled
        bool written;
        bool listed; // else the row it was loaded from stays highlighted
    } cases[] = {
        // The document shown stays the working copy: the overlay shows its texts, and the list
        // highlights the row of its file, or the row it came from when the list cannot show it.
        { "into another folder", 0, home.getFolder().getChildFile ("Elsewhere/Alpha.sapl"), true, false },
        { "under a name the list does not show", 0, folder().getChildFile ("Alpha.xml"), true, false },
        { "as a hidden file", 0, folder().getChildFile (".Alpha.sapl"), true, false },
        { "into a folder that is gone", 0, home.getFolder().getChildFile ("Gone/Alpha.sapl"), false, false },
        { "cancelled", 0, {}, false, false },
        { "a factory application into another folder", 1, home.getFolder().getChildFile ("Elsewhere/Mine.sapl"), true, false },
        { "a factory application, cancelled", 1, {}, false, false },
        { "as a new file of the list", 0, folder().getChildFile ("Beta.sapl"), true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case reopens the window, so the rows read back Alpha at row 0.
        open();
        ASSERT_EQ (window->getRows()[0]->m_File, alpha);
        click (c.row);
        const auto* loadedRow = window->getRows()[c.row];
        const auto before = DiagramDocument::readDescription (*window->getApplication());
        // Shown first, so the checks below confirm that a save leaves it visible and up to date.
        window->getDiagramView()->showDescription (true);

        // The user gives the document a new title and description in the dialog's own boxes.
        const juce::String description = juce::String ("Saved ") + c.what;
        // Runs inside the dialog: it finds the title label and the description editor by name and
        // types into them, so any save that goes ahead carries these texts.
        saveDialog.typeIntoFields = [&description] (SaveFileDialog& dialog)
        {
            auto* title = ModalScript::find<juce::Label> (dialog, [] (juce::Label& label)
                                                          { return label.getName() == "TitleEdit"; });
            ASSERT_NE (title, nullptr);
            title->setText ("Beta", juce::sendNotificationSync); // as its editor commits it
            auto* text = ModalScript::find<juce::TextEditor> (dialog, [] (juce::TextEditor& editor)
                                                              { return editor.getName() == "DescEdit"; });
            ASSERT_NE (text, nullptr);
            text->setText (description, true);
        };

        // A default File stands for a cancelled dialog.
        if (c.target != juce::File())
            saveDialog.saveTo (c.target);

        window->saveCurrentApplication();
        ASSERT_EQ (c.target.existsAsFile(), c.written);

        // A failed write keeps what was typed in the dialog, to be saved again.
        const bool typed = c.target != juce::File();
        // Once a target is chosen, even in a missing folder where the write fails, the document
        // takes the typed title; only a cancel keeps the old one.
        EXPECT_EQ (loadedTitle(), typed ? "Beta" : before.title);

        const auto& overlay = window->getDiagramView()->getDescriptionView();
        const auto shown = DiagramDocument::readDescription (*window->getApplication());
        EXPECT_EQ (overlay.getTitle(), shown.title);
        EXPECT_EQ (overlay.getAuthor(), shown.author);
        EXPECT_EQ (overlay.getDescription(), shown.description);
        EXPECT_EQ (overlay.getDescription(), typed ? description : before.description);
        EXPECT_TRUE (overlay.isVisible());

        // The highlight is never lost, and the list box and the window agree on it.
        ASSERT_GE (listSelection(), 0);
        EXPECT_EQ (listSelection(), window->getSelectedRow());

        if (c.listed)
            EXPECT_EQ (window->getRows()[listSelection()]->m_File, c.target);
        else
            EXPECT_EQ (window->getRows()[listSelection()], loadedRow);
    }
}

TEST_F (MainWindowListTest, DeleteAsksAndLoadsTheRowAbove)
{
    const auto a = writeApplication ("a.sapl", "Alpha");
    const auto b = writeApplication ("b.sapl", "Bravo");
    open();

    // Row 3 is a factory application, so the delete key asks nothing there.
    window->deleteKeyPressed (3); // a factory row
    EXPECT_TRUE (boxes.shown.empty());

    click (1);
    boxes.answer ("No");
    // Answering No leaves Bravo's file in place.
    window->deleteKeyPressed (1);
    EXPECT_TRUE (b.existsAsFile());

    boxes.answer ("Yes");
    window->deleteKeyPressed (1);
    EXPECT_FALSE (b.existsAsFile());
    EXPECT_EQ (boxes.shown.back().text, "Do you want to delete the current application, Bravo?");
    // With one of the two files gone, 8 rows remain and the row above, Alpha at row 0, is loaded.
    EXPECT_EQ (window->getRows().size(), 8);
    EXPECT_EQ (listSelection(), 0);
    EXPECT_EQ (loadedTitle(), "Alpha");

    // Deleting row 0 loads the row that takes its place.
    boxes.answer ("Yes");
    window->deleteKeyPressed (0);
    EXPECT_FALSE (a.existsAsFile());
    EXPECT_EQ (listSelection(), 0);
    EXPECT_EQ (window->getSelectedRow(), 0);
    EXPECT_EQ (loadedTitle(), rowTitle (0));
    EXPECT_TRUE (window->getRows()[0]->IsFactoryRow());
}

TEST_F (MainWindowListTest, DeletingTheEditedDocumentOffersToSaveItNotItsNeighbour)
{
    writeApplication ("a.sapl", "Alpha");
    const auto b = writeApplication ("b.sapl", "Bravo");
    open();
    click (1);
    edit();

    // Delete, then "Yes" to saving the edits, which the user cancels: nothing is overwritten.
    boxes.answer ("Yes").answer ("Yes");
    // The first Yes confirms the delete and the second agrees to save the edits; the dialog has no
    // target, so the save is cancelled, yet the file is already gone and the edited document stays
    // loaded with no row highlighted.
    window->deleteKeyPressed (1);

    EXPECT_EQ (boxes.titles(), juce::StringArray ({ "Delete current application?", "Save current application?" }));
    EXPECT_FALSE (b.existsAsFile());
    EXPECT_EQ (loadedTitle(), "Bravo") << "the edits of the deleted document stay";
    EXPECT_EQ (listSelection(), -1);
    EXPECT_EQ (window->getSelectedRow(), -1);

    // Saving now writes the deleted document under a name of the user's, not over Alpha.
    saveDialog.saveTo (folder().getChildFile ("Bravo again"));
    window->saveCurrentApplication();
    // The second entry offered to the dialog carries the deleted document's title and author.
    EXPECT_EQ (saveDialog.offered[1], "Bravo|Ann");
    // Alpha's file still holds Alpha, so the save did not go to any listed row.
    EXPECT_EQ (titleOf (RowItem (folder().getChildFile ("a.sapl")).m_Xml.get()), "Alpha");
    EXPECT_EQ (loadedTitle(), "Bravo");
    EXPECT_EQ (rowTitle (window->getSelectedRow()), "Bravo");
}

TEST_F (MainWindowListTest, FailedDeleteIsReportedAndTheRowStays)
{
    const auto a = writeApplication ("a.sapl", "Alpha");
    open();
    a.deleteFile();
    a.getChildFile ("inside").create(); // a folder that cannot be removed took its place

    boxes.answer ("Yes");
    window->deleteKeyPressed (0);

    // The confirmation is followed by a failure notice, and both the row and the loaded document
    // stay.
    EXPECT_EQ (boxes.titles(), juce::StringArray ({ "Delete current application?", "Delete failed" }));
    EXPECT_EQ (window->getRows().size(), 8);
    EXPECT_EQ (loadedTitle(), "Alpha");
}

TEST_F (MainWindowListTest, ClosePromptCancelsTheCloseWhenTheSaveDidNotHappen)
{
    const auto saved = folder().getChildFile ("closing.sapl");

    const struct
    {
        const char* name;
        Edit edit;
        const char* answer;
        bool saves;
        bool closes;
    } cases[] = {
        { "no edits: no question", Edit::none, nullptr, false, true },
        { "No: closes without saving", Edit::card, "No", false, true },
        { "a panel's edit, No: closes without saving", Edit::panel, "No", false, true },
        { "Yes, then cancel: stays open", Edit::card, "Yes", false, false },
        { "a panel's edit, Yes, then cancel: stays open", Edit::panel, "Yes", false, false },
        { "Yes, then saved: closes", Edit::card, "Yes", true, true },
        { "a panel's edit, Yes, then saved: closes", Edit::panel, "Yes", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        boxes.shown.clear();
        saved.deleteFile();
        open();
        const auto edited = make (c.edit);
        if (c.answer != nullptr)
            boxes.answer (c.answer);
        if (c.saves)
            saveDialog.saveTo (saved);

        // confirmClose returns false only when the user answered Yes and then cancelled the save.
        EXPECT_EQ (window->confirmClose(), c.closes);
        EXPECT_EQ (boxes.titles(), c.edit != Edit::none ? juce::StringArray ("Save current application?") : juce::StringArray());
        EXPECT_EQ (window->hasUnsavedChanges(), c.edit != Edit::none && ! c.saves);
        EXPECT_EQ (saved.existsAsFile(), c.saves);

        if (c.edit == Edit::panel && c.saves)

        {
            EXPECT_EQ (editedValue (RowItem (saved).m_Xml.get()), edited) << "the file holds the panel's edit";
        }
    }
}

TEST_F (MainWindowListTest, AnOlderApplicationIsBackedUpRewrittenAndAnnouncedOnceWhenLoaded)
{
    const auto file = writeApplication ("old.sapl", "Old", 500);
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (file.loadFileAsData (oldBytes));

    open(); // its row is the first, loaded at once

    // Opening shows a single conversion notice and leaves nothing unsaved.
    ASSERT_EQ (boxes.titles(), juce::StringArray (RowItem::ConvertedTitle));
    EXPECT_EQ (boxes.shown[0].text, RowItem::ConvertedText);
    EXPECT_EQ (loadedTitle(), "Old");
    EXPECT_FALSE (window->hasUnsavedChanges());

    juce::MemoryBlock backupBytes;
    EXPECT_TRUE (folder().getChildFile ("old.old").loadFileAsData (backupBytes));
    // The backup takes the file's name with the extension .old.
    EXPECT_EQ (backupBytes, oldBytes) << "the backup holds the file as it was";

    const RowItem rewritten (file);
    ASSERT_NE (rewritten.m_Xml, nullptr);
    // The file on disk and the row's element both carry revision 927 after the rewrite.
    EXPECT_EQ (rewritten.m_Xml->getChildElementAllSubText ("SvnRevision", {}), "927");
    EXPECT_EQ (window->getRows()[0]->m_Xml->getChildElementAllSubText ("SvnRevision", {}), "927");

    // Loaded again: nothing left to convert, so no second notice and no second backup.
    click (1);
    click (0);
    EXPECT_EQ (boxes.shown.size(), 1u);
    EXPECT_FALSE (folder().getChildFile ("old (2).old").exists());
}

TEST (Snapshots, MainWindow)
{
    const ScopedTemporaryHome home;
    // Built without scripted boxes or dialog; with no files in the temporary home, every row is a
    // factory application.
    MainContentComponent window;
    window.getListBox().selectRow (1);
    amplora::test::snapshot (window, "MainWindow-factoryApplicationLoaded");
}

TEST_F (MainWindowListTest, RowsDrawTheAuthorInTheAccentForFactoryApplicationsOnly)
{
    writeApplication ("a.sapl", "Alpha");
    open();
    const auto accent = ColourScheme::findAccent (*window);

    /** How many pixels of the author line are close to the colour. */
    const auto authorPixels = [this] (int row, bool selected, juce::Colour colour)
    {
        // Paints one 256 × 46 row onto white; the loop then counts pixels within 24 of the colour
        // in each channel, over x 0 to 119 and y 28 to 41.
        juce::Image image (juce::Image::RGB, 256, 46, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            window->paintListBoxItem (row, g, 256, 46, selected);
        }

        const auto near = [colour] (juce::Colour pixel)
        {
            return std::abs (pixel.getRed() - colour.getRed()) < 24 && std::abs (pixel.getGreen() - colour.getGreen()) < 24
                   && std::abs (pixel.getBlue() - colour.getBlue()) < 24;
        };

        int count = 0;
        for (int y = 28; y < 42; ++y)
            for (int x = 0; x < 120; ++x)
                count += near (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    };

    // Row 1, a factory application, draws its author in the accent; row 0, Alpha's file, draws it
    // in grey; neither row uses the other's colour.
    EXPECT_GT (authorPixels (1, false, accent), 10) << "a factory row";
    EXPECT_EQ (authorPixels (0, false, accent), 0) << "a file row";
    EXPECT_GT (authorPixels (0, false, juce::Colours::grey), 10);
    EXPECT_EQ (authorPixels (1, false, juce::Colours::grey), 0);

    juce::Image outside (juce::Image::RGB, 10, 10, true);
    juce::Graphics g (outside);
    window->paintListBoxItem (99, g, 10, 10, true); // draws nothing, fails nothing
}
