/*
 * Drives the save-as box through scripted user actions and checks how it reads what is typed,
 * picked or clicked. Each test runs only with a display, holds the desktop lock and a temporary
 * home folder, and builds its folders and files under that home. It then sets up a ModalScript of
 * steps and calls SaveAsBox::choose, which blocks in the box's modal loop while the steps act on
 * it. Each step waits for a window of a given title or state, acts, and may note what the box
 * shows into locals captured by reference. After choose returns, the test checks the file handed
 * back, what the steps noted, and whether every step ran.
 */
#include <gtest/gtest.h>

#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/MouseClicks.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "widgets/SaveAsBox.h"

#include <pwd.h>
#include <unistd.h>

using amplora::test::ModalScript;

namespace
{
/** Types into the browser's path box as a user does: the box's editor, then Return. */
void typeIntoPathBox (juce::FileBrowserComponent& browser, const juce::String& text)
{
    // The path box is found by its name "path", so typing never lands in another combo box; if
    // there is none, the assertion below fails.
    auto* pathBox = ModalScript::find<juce::ComboBox> (browser, [] (juce::ComboBox& box)
                                                       { return box.getName() == "path"; });
    // ASSERT_NE inside a void helper returns from this helper only; the calling step ends with
    // nothing typed, and the test's later checks report it.
    ASSERT_NE (pathBox, nullptr);
    // The combo box's label has no text editor until it is opened, so getCurrentTextEditor below
    // would be null without this call.
    pathBox->showEditor();
    auto* label = ModalScript::find<juce::Label> (*pathBox);
    ASSERT_NE (label, nullptr);
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Passing true sends the text-changed notification, as real typing does, so listeners see the
    // new text before Return arrives.
    editor->setText (text, true);
    // Return is sent through the editor's own key handling, so the path box takes the text the way
    // it takes a user's Return.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

/** Closes every modal window still open after a while, unless it goes first: a box left open
    where it should have closed fails the test instead of hanging it. */
class CloseWhatStaysOpen final : private juce::Timer
{
public:
    // The timer starts at construction, so the countdown covers everything run while the guard is
    // in scope.
    explicit CloseWhatStaysOpen (int milliseconds) { startTimer (milliseconds); }
    // A guard that leaves scope before its time has run out closes nothing, which is why the tests
    // scope it around choose.
    ~CloseWhatStaysOpen() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // Stopping first makes the callback run once only, even if closing the windows below takes
        // time.
        stopTimer();

        // Each pass closes the topmost modal component. With a message shown over the box, the
        // first pass closes the message and the second closes the box, so choose returns. The
        // count of five bounds the loop when closing one window opens another.
        for (int i = 0; i < 5; ++i)
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);
    }
};

juce::String pathBoxText (juce::FileBrowserComponent& browser)
{
    // Uses the same lookup by name as typeIntoPathBox, so both helpers act on the same box.
    auto* pathBox = ModalScript::find<juce::ComboBox> (browser, [] (juce::ComboBox& box)
                                                       { return box.getName() == "path"; });
    // An empty string stands for a missing path box, so the check that uses it fails as a mismatch
    // instead of dereferencing null.
    return pathBox != nullptr ? pathBox->getText() : juce::String();
}
/** A step for a box still open: notes the folder it shows and what its name box holds, then
    cancels it. */
ModalScript::Step noteWhereItStandsAndCancel (juce::File& shown, juce::String& nameText)
{
    // The references are written when the step runs and read by the test after choose returns, so
    // the caller's variables must outlive the script.
    return ModalScript::onWindow (SaveAsBox::title, [&shown, &nameText] (juce::Component& box)
                                  {
                                      auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                      // getRoot is the folder the browser lists, which the tests
                                      // compare with the folder they expect the box to show.
                                      shown = browser.getRoot();
                                      // The first text editor found in the browser is taken as the
                                      // file name box, as everywhere in these tests.
                                      nameText = ModalScript::find<juce::TextEditor> (browser)->getText();
                                      // Leaving the modal state with 0 cancels the box, so choose
                                      // hands back File().
                                      box.exitModalState (0); });
}
} // namespace

// Each case types into the path box, dismisses the "Folder not found" message if one is expected,
// waits until the browser shows the expected folder, notes what the box shows, and cancels.
TEST (SaveAsBox, PathTypedIntoItsPathBoxIsTakenAsTheUserMeansIt)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    // The "~" and "~/Music" cases expect "~" to resolve to the folder this object hands out.
    const amplora::test::ScopedTemporaryHome home;
    // The start file lies in this folder, so relative paths typed in the path box are read from
    // here.
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.getChildFile ("Projects/2026").createDirectory());
    ASSERT_TRUE (home.getFolder().getChildFile ("Music").createDirectory());
    // A file in the tree lets one case type a file's path: the browser then shows its folder and
    // the name box takes its name.
    ASSERT_TRUE (base.getChildFile ("Projects/2026/Hall.sapl").replaceWithText ("x"));

    // For example, " Projects/../Projects " must show base/Projects, so blanks around the path and
    // the ".." step are resolved, while "Projects/2027" does not exist, so the user is told, the
    // browser stays on base, and the name box keeps "Start.sapl".
    const struct
    {
        juce::String typed;
        juce::File shown; // the folder the browser shows after it
        juce::String fileName; // what the file name box holds after it
        bool reported; // the user is told that nothing of that name exists
    } cases[] = {
        { "Projects/2026", base.getChildFile ("Projects/2026"), {}, false },
        { " Projects/../Projects ", base.getChildFile ("Projects"), {}, false },
        { "~", home.getFolder(), {}, false },
        { "~/Music", home.getFolder().getChildFile ("Music"), {}, false },
        { base.getChildFile ("Projects").getFullPathName(), base.getChildFile ("Projects"), {}, false },
        { "Projects/2026/Hall.sapl", base.getChildFile ("Projects/2026"), "Hall.sapl", false },
        { "Projects/2027", base, "Start.sapl", true },
        { "/no/such/folder", base, "Start.sapl", true },
    };

    for (const auto& c : cases)
    {
        // Each failure is labelled with the text typed, as the loop runs all cases in one test.
        SCOPED_TRACE (c.typed.toStdString());
        bool reported = false;
        juce::File shown;
        juce::String shownPath, fileName;

        std::vector<ModalScript::Step> steps { ModalScript::onWindow (SaveAsBox::title, [&c] (juce::Component& box)
                                                                      { typeIntoPathBox (*ModalScript::find<juce::FileBrowserComponent> (box), c.typed); }) };

        // The message step is added only when a message is expected; otherwise it would wait for a
        // window that never opens and leave the script unfinished.
        if (c.reported)
            steps.push_back (ModalScript::onWindow ("Folder not found", [&reported] (juce::Component& box)
                                                    {
                                                        // Set only when the message actually opens, so the
                                                        // check below tells a missing message from one that
                                                        // was not wanted.
                                                        reported = true;
                                                        // Clicking OK dismisses the message so the later
                                                        // step can find the box still open.
                                                        ModalScript::findButton (box, "OK")->triggerClick(); }));

        // This step is given as a description, a condition on the box, and an action to run once
        // the condition holds.
        steps.push_back ({ "the browser to show " + c.shown.getFullPathName(),
                           [&c] (juce::Component& box)
                           {
                               auto* browser = ModalScript::find<juce::FileBrowserComponent> (box);
                               // The browser may show the typed folder later than Return is
                               // pressed, so the condition waits until its root equals the
                               // expected folder.
                               return browser != nullptr && browser->getRoot() == c.shown;
                           },
                           [&] (juce::Component& box)
                           {
                               auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                               shown = browser.getRoot();
                               // Read from the path box itself, so the check below also catches a
                               // path box that shows text other than the folder listed.
                               shownPath = pathBoxText (browser);
                               fileName = ModalScript::find<juce::TextEditor> (browser)->getText();
                               // Cancelling ends choose with File(), which the line below expects.
                               box.exitModalState (0);
                           } });

        // The script is set up before choose is called, so its steps are waiting when the box
        // opens.
        ModalScript user (std::move (steps), 5000);
        EXPECT_EQ (SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl"), juce::File()) << "cancelled";

        // The failure text says which step did not run, and is printed only when the check fails.
        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_EQ (shown.getFullPathName(), c.shown.getFullPathName());
        EXPECT_EQ (shownPath, c.shown.getFullPathName()) << "the path box shows the folder shown";
        EXPECT_EQ (reported, c.reported);

        // Cases that leave the file name unspecified do not check the name box.
        if (c.fileName.isNotEmpty())
        {
            EXPECT_EQ (fileName, c.fileName);
        }
    }
}

TEST (SaveAsBox, AFolderTypedWithDotsIsShownByItsOwnPath)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.getChildFile ("Projects/2026").createDirectory());

    // Shown as ".../Documents/..", the folder above would list right, but "Up" from there
    // would lead back down into Documents, and every path box entry would carry the dots.
    const struct
    {
        // Text typed into the path box, with "." or ".." in it.
        juce::String typed;
        // The folder the browser must show, by its own path without dots.
        juce::File shown;
    } cases[] = {
        { "..", home.getFolder() },
        { "Projects/2026/..", base.getChildFile ("Projects") },
        { "Projects/.", base.getChildFile ("Projects") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::String shown, shownPath;

        ModalScript user ({ ModalScript::onWindow (SaveAsBox::title, [&c] (juce::Component& box)
                                                   { typeIntoPathBox (*ModalScript::find<juce::FileBrowserComponent> (box), c.typed); }),
                            { "the browser to leave the folder it showed",
                              [&base] (juce::Component& box)
                              {
                                  auto* browser = ModalScript::find<juce::FileBrowserComponent> (box);
                                  // The condition waits for any folder other than base rather than
                                  // the expected one, so a wrong folder is reported by the checks
                                  // below instead of only by the script running out of time.
                                  return browser != nullptr && browser->getRoot() != base;
                              },
                              [&] (juce::Component& box)
                              {
                                  auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                  shown = browser.getRoot().getFullPathName();
                                  // The path box text must match the resolved path too, so a path
                                  // box still holding the dots fails the check on shownPath.
                                  shownPath = pathBoxText (browser);
                                  box.exitModalState (0);
                              } } },
                          5000);
        // The guard allows 8000, more than the 5000 given to the script, so a box left open is
        // closed and choose returns before the checks run.
        const CloseWhatStaysOpen guard (8000);

        // Expects File() because the last step cancels the box.
        EXPECT_EQ (SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl"), juce::File());
        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_EQ (shown, c.shown.getFullPathName());
        EXPECT_EQ (shownPath, c.shown.getFullPathName()) << "the path box shows the folder shown";
    }
}

TEST (SaveAsBox, AsksBeforeAnExistingFileIsReplaced)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    // The box starts on this existing file, so the first Save aims at it and raises the question
    // about replacing it.
    const auto existing = home.getFolder().getChildFile ("Hall.sapl");
    ASSERT_TRUE (existing.replaceWithText ("x"));

    bool keptOpen = false;
    // The steps run in order: Save, Cancel in the question, Save again in the box, then Overwrite.
    ModalScript user ({ ModalScript::clickIn (SaveAsBox::title, "Save"),
                        ModalScript::clickIn ("File already exists", "Cancel"),
                        ModalScript::onWindow (SaveAsBox::title, [&keptOpen] (juce::Component& box)
                                               {
                                                   // This step can only run if the box is still open
                                                   // after Cancel, which is what keptOpen records.
                                                   keptOpen = true;
                                                   ModalScript::findButton (box, "Save")->triggerClick(); }),
                        ModalScript::clickIn ("File already exists", "Overwrite") });

    // After Overwrite the box hands back the existing file itself.
    EXPECT_EQ (SaveAsBox::choose (existing, "*.sapl"), existing);
    EXPECT_TRUE (user.isFinished()) << user.failure;
    // keptOpen stays false if the third step never found the box open after Cancel.
    EXPECT_TRUE (keptOpen) << "Cancel in the question closed the box";
}

// A path typed into the name box names a folder; when that folder is missing, the user is told and
// the box stays where it was with the typed name intact.
TEST (SaveAsBox, APathTypedIntoTheNameBoxNeedsAnExistingFolder)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.getChildFile ("Projects").createDirectory());

    const struct
    {
        juce::String typed;
        // Return in the name box does not close the box for an existing folder; the extra step
        // below then presses Save.
        bool pressSave; // else Return in the name box
        bool reported; // "Folder not found", and the box stays open where it was
        // File() in the cases with a message, because the box is cancelled after the message.
        juce::File chosen; // what the box hands back once Save is pressed (again)
    } cases[] = {
        { "Old/Hall.sapl", false, true, {} },
        { "Old/Hall.sapl", true, true, {} },
        { "/no/such/folder/Hall.sapl", true, true, {} },
        { "Projects/Hall.sapl", false, false, base.getChildFile ("Projects/Hall.sapl") },
        { "Projects/Hall.sapl", true, false, base.getChildFile ("Projects/Hall.sapl") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed + (c.pressSave ? " and Save" : " and Return"));
        bool reported = false;
        juce::File shown;
        juce::String nameText;

        std::vector<ModalScript::Step> steps { ModalScript::onWindow (SaveAsBox::title, [&c] (juce::Component& box)
                                                                      {
                                                                          auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                                                          auto* nameBox = ModalScript::find<juce::TextEditor> (browser);
                                                                          // Passing true sends the text-changed notification,
                                                                          // as typing would.
                                                                          nameBox->setText (c.typed, true);

                                                                          if (c.pressSave)
                                                                              ModalScript::findButton (box, "Save")->triggerClick();
                                                                          else
                                                                              nameBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }) };

        // Only the cases that expect a message add this step; a step for a message that never
        // opens would leave the script unfinished.
        if (c.reported)
            steps.push_back (ModalScript::onWindow ("Folder not found", [&reported] (juce::Component& box)
                                                    {
                                                        reported = true;
                                                        ModalScript::findButton (box, "OK")->triggerClick(); }));

        // Still open after a report or Return: note where it stands, then save or cancel.
        if (c.reported || ! c.pressSave)
            steps.push_back (ModalScript::onWindow (SaveAsBox::title, [&] (juce::Component& box)
                                                    {
                                                    auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                                    shown = browser.getRoot();
                                                    nameText = ModalScript::find<juce::TextEditor> (browser)->getText();

                                                    // After a message, the box is cancelled; after a
                                                    // plain Return, Save is pressed to finish, so choose
                                                    // returns base/Projects/Hall.sapl.
                                                    if (c.reported)
                                                        box.exitModalState (0);
                                                    else
                                                        ModalScript::findButton (box, "Save")->triggerClick(); }));

        ModalScript user (std::move (steps), 5000);
        const auto chosen = SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl");

        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_EQ (reported, c.reported);
        // For the cases with a message, chosen is File() because the box was cancelled.
        EXPECT_EQ (chosen, c.chosen);

        if (c.reported)
        {
            // base is the folder of the start file, which the box showed before the name was
            // typed.
            EXPECT_EQ (shown, base) << "the box shows the folder it showed";
            EXPECT_EQ (nameText, c.typed) << "the name typed stays, to be mended";
        }
    }
}

// A name starting with "~" is a file in the folder shown, not a home folder; "Old/" with Save
// names a missing folder, so the user is told and the box is left.
TEST (SaveAsBox, ANameTypedIntoTheNameBoxIsTakenAsTheUserMeansIt)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.createDirectory());

    // Built by hand: File::getChildFile would read the "~" as a home folder.
    const auto inBase = [&base] (const char* name)
    { return juce::File (base.getFullPathName() + "/" + name); };

    // In the three tilde cases the box hands back a file in base; only "Old/" leaves it open.
    const struct
    {
        juce::String typed;
        bool pressSave; // else Return in the name box
        // File() marks the case where the message must appear, which the check on reported depends
        // on.
        juce::File chosen; // File() when the box must report a missing folder and stay open
    } cases[] = {
        { "~Draft.sapl", true, inBase ("~Draft.sapl") },
        { "~Draft.sapl", false, inBase ("~Draft.sapl") },
        { "~ old hall.sapl", true, inBase ("~ old hall.sapl") },
        // A folder typed with its closing slash, as the path box takes it.
        { "Old/", true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed + (c.pressSave ? " and Save" : " and Return"));
        bool reported = false;

        // Whatever the box reports is noted, and then the box is left: the test never hangs.
        ModalScript user ({ ModalScript::onWindow (SaveAsBox::title, [&c] (juce::Component& box)
                                                   {
                                                       // Each case types into the name box, then presses
                                                       // Save or Return as given.
                                                       auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                                       auto* nameBox = ModalScript::find<juce::TextEditor> (browser);
                                                       nameBox->setText (c.typed, true);

                                                       if (c.pressSave)
                                                           ModalScript::findButton (box, "Save")->triggerClick();
                                                       else
                                                           nameBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }),
                            ModalScript::onWindow ("Folder not found", [&reported] (juce::Component& report)
                                                   {
                                                       reported = true;
                                                       ModalScript::findButton (report, "OK")->triggerClick();

                                                       // Index 0 is the topmost modal component, here still
                                                       // the message, so index 1 is the save box under it;
                                                       // closing it makes choose return.
                                                       if (auto* box = juce::ModalComponentManager::getInstance()->getModalComponent (1))
                                                           box->exitModalState (0); }) },
                          5000);

        // No isFinished check follows, because the message step runs only for the "Old/" case and
        // is left unused by the others.
        const auto chosen = SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl");

        // Full path names are compared, so a mismatch prints readable paths.
        EXPECT_EQ (chosen.getFullPathName(), c.chosen.getFullPathName());
        // reported must be true exactly for the case that expects File().
        EXPECT_EQ (reported, c.chosen == juce::File()) << "\"Folder not found\" shown";
    }
}

// A name starting with "~" is taken as a file or folder in the folder shown, whether the user
// picks it in the list or types it.
TEST (SaveAsBox, ANameStartingWithATildeIsAFileInTheFolderShownWhetherPickedOrTyped)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");

    // Built by hand: File::getChildFile would read the "~" as a home folder.
    const auto inBase = [&base] (const juce::String& name)
    { return juce::File (base.getFullPathName() + "/" + name); };

    // A folder and a file with tilde names give the list rows to click and double-click.
    ASSERT_TRUE (inBase ("~old").createDirectory());
    ASSERT_TRUE (inBase ("~Hall.sapl").replaceWithText ("x"));

    // A name JUCE reads as the home folder of a user of this machine: this one's.
    const auto* account = ::getpwuid (::geteuid());
    // The account is needed for the user name and home folder used by the typed cases.
    ASSERT_NE (account, nullptr);
    // For example, for an account named "ada" the name typed is "~ada".
    const auto userName = "~" + juce::String (account->pw_name);
    // The home folder must exist, so that a box reading "~ada" as that folder would show it and
    // fail the checks instead of passing by chance.
    ASSERT_TRUE (juce::File (account->pw_dir).isDirectory()) << "the folder JUCE would show";

    using Act = std::function<void (juce::FileListComponent&, juce::TextEditor & nameBox, juce::Component & box)>;

    // rowOf scans the directory contents list from row 0 until getFileInfo fails, and gives -1
    // when no row has that file name.
    const auto rowOf = [] (juce::FileListComponent& list, const juce::String& name)
    {
        juce::DirectoryContentsList::FileInfo info;

        for (int row = 0; list.directoryContentsList.getFileInfo (row, info); ++row)
            if (info.filename == name)
                return row;

        return -1;
    };

    const auto pick = [rowOf] (const juce::String& name, bool twice) -> Act
    {
        return [=] (juce::FileListComponent& list, juce::TextEditor&, juce::Component&)
        {
            // The component for the row found is the item that receives the clicks below.
            auto* item = list.getComponentForRowNumber (rowOf (list, name));
            ASSERT_NE (item, nullptr);
            // A single press selects the row, which puts a file's name into the name box.
            item->mouseDown (amplora::test::mouseClick (*item, {}));

            // A double click opens the row: a file is chosen at once, a folder is entered.
            if (twice)
                item->mouseDoubleClick (amplora::test::mouseClick (*item, {}));
        };
    };

    const auto type = [userName] (bool pressSave) -> Act
    {
        return [=] (juce::FileListComponent&, juce::TextEditor& nameBox, juce::Component& box)
        {
            // The user's "~" name goes into the name box as typed, then Save or Return finishes
            // it.
            nameBox.setText (userName, true);

            if (pressSave)
                ModalScript::findButton (box, "Save")->triggerClick();
            else
                nameBox.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        };
    };

    const struct
    {
        const char* what;
        Act act;
        // Only the double-clicked existing file raises the replace question.
        bool replaces; // the box asks before replacing the file
        // For example, a single click on "~Hall.sapl" leaves the box open on base with
        // "~Hall.sapl" in the name box.
        juce::File chosen; // File(): the box stays open, showing the folder below
        // The folder shown is checked only in the cases where the box stays open.
        juce::File shown;
        // Double-clicking "~old" enters that folder and leaves "Start.sapl" in the name box.
        juce::String nameText; // what the name box holds then
    } cases[] = {
        { "a listed file clicked", pick ("~Hall.sapl", false), false, {}, base, "~Hall.sapl" },
        { "a listed file double-clicked", pick ("~Hall.sapl", true), true, inBase ("~Hall.sapl"), {}, {} },
        { "a listed folder double-clicked", pick ("~old", true), false, {}, inBase ("~old"), "Start.sapl" },
        { "a user's name typed, and Save", type (true), false, inBase (userName), {}, {} },
        { "a user's name typed, and Return", type (false), false, inBase (userName), {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::File shown;
        juce::String nameText;

        std::vector<ModalScript::Step> steps { { "the box listing the folder",
                                                 [] (juce::Component& box)
                                                 {
                                                     // The condition checks the title too, because other
                                                     // windows with a file list may be open.
                                                     auto* list = ModalScript::find<juce::FileListComponent> (box);
                                                     // The list must have finished loading and hold both
                                                     // entries made above, so rowOf finds the row to act
                                                     // on.
                                                     return ModalScript::titleOf (box) == SaveAsBox::title && list != nullptr
                                                            && ! list->directoryContentsList.isStillLoading()
                                                            && list->directoryContentsList.getNumFiles() >= 2;
                                                 },
                                                 [&c] (juce::Component& box)
                                                 {
                                                     auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                                     // The list, the name box and the box are handed to
                                                     // the case's act, which uses those it needs.
                                                     c.act (*ModalScript::find<juce::FileListComponent> (box), *ModalScript::find<juce::TextEditor> (browser), box);
                                                 } } };

        // Overwrite confirms the question for the double-clicked existing file.
        if (c.replaces)
            steps.push_back (ModalScript::clickIn ("File already exists", "Overwrite"));

        // Only the cases where the box stays open add the step that notes its state and cancels
        // it.
        if (c.chosen == juce::File())
            steps.push_back (noteWhereItStandsAndCancel (shown, nameText));

        ModalScript user (std::move (steps), 5000);
        juce::File chosen;

        {
            // Scoped so the guard stops before the checks and cannot fire during the next case.
            const CloseWhatStaysOpen guard (8000);
            chosen = SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl");
        }

        EXPECT_TRUE (user.isFinished()) << user.failure;
        // Compared by full path names, so a "~" name resolved to a home folder shows as a
        // different path.
        EXPECT_EQ (chosen.getFullPathName(), c.chosen.getFullPathName());

        if (c.chosen == juce::File())
        {
            // Checked only for the cases that left the box open, since only those noted anything.
            EXPECT_EQ (shown.getFullPathName(), c.shown.getFullPathName());
            EXPECT_EQ (nameText, c.nameText);
        }
    }
}

// Whatever its name, even one starting with "~", the new folder is made inside base and shown in
// the list.
TEST (SaveAsBox, ANewFolderIsMadeInTheFolderShownWhateverItsName)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.createDirectory());

    // The second is a name JUCE reads as the home folder of a user of this machine.
    const auto* account = ::getpwuid (::geteuid());
    // The account name makes the second name one that could be read as that user's home folder.
    ASSERT_NE (account, nullptr);

    for (const auto& name : { juce::String ("~new"), "~" + juce::String (account->pw_name), juce::String ("Projects") })
    {
        SCOPED_TRACE (name);
        bool listed = false;

        // The steps click "New Folder" in the box, type the name into the prompt, press "Create
        // Folder", then wait until the list shows the folder and cancel.
        ModalScript user ({ ModalScript::clickIn (SaveAsBox::title, "New Folder"),
                            ModalScript::onWindow ("New Folder", [&name] (juce::Component& prompt)
                                                   {
                                                       ModalScript::find<juce::TextEditor> (prompt)->setText (name, true);
                                                       ModalScript::findButton (prompt, "Create Folder")->triggerClick(); }),
                            { "the new folder listed",
                              [&name] (juce::Component& box)
                              {
                                  auto* list = ModalScript::find<juce::FileListComponent> (box);
                                  juce::DirectoryContentsList::FileInfo info;

                                  // The loop stops at the end of the list, and the condition is
                                  // simply false while the list is missing or still lacks the
                                  // folder.
                                  for (int row = 0; list != nullptr && list->directoryContentsList.getFileInfo (row, info); ++row)
                                      if (info.filename == name)
                                          return true;

                                  return false;
                              },
                              [&listed] (juce::Component& box)
                              {
                                  // Set only after the folder appears in the list.
                                  listed = true;
                                  box.exitModalState (0);
                              } } },
                          5000);
        const CloseWhatStaysOpen guard (8000);

        // Cancelling the box after the folder appears makes choose return File().
        EXPECT_EQ (SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl"), juce::File());
        EXPECT_TRUE (user.isFinished()) << user.failure;
        // The path is built by hand so the tilde names are taken as they stand and not as home
        // folders.
        EXPECT_TRUE (juce::File (base.getFullPathName() + "/" + name).isDirectory());
        EXPECT_TRUE (listed);
    }
}

// Each name is refused with "Folder name missing"; the box stays open on base with its name box
// unchanged.
TEST (SaveAsBox, ANewFolderNamedWithBlanksOnlyIsRefusedAndTheBoxStaysOpen)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.createDirectory());

    // The names are given in quotes in the trace so their blanks are visible.
    for (const auto& name : { juce::String ("   "), juce::String (" .old") })
    {
        SCOPED_TRACE ("\"" + name + "\"");
        juce::File shown;
        juce::String nameText;

        ModalScript user ({ ModalScript::clickIn (SaveAsBox::title, "New Folder"),
                            ModalScript::onWindow ("New Folder", [&name] (juce::Component& prompt)
                                                   {
                                                       ModalScript::find<juce::TextEditor> (prompt)->setText (name, true);
                                                       ModalScript::findButton (prompt, "Create Folder")->triggerClick(); }),
                            ModalScript::clickIn ("Folder name missing", "OK"),
                            noteWhereItStandsAndCancel (shown, nameText) },
                          5000);
        const CloseWhatStaysOpen guard (8000);

        EXPECT_EQ (SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl"), juce::File());
        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_EQ (shown, base);
        // The name box still holds the name of the start file.
        EXPECT_EQ (nameText, "Start.sapl");
        // base was made empty above, so any file or folder in it here was made by the box.
        EXPECT_EQ (base.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing made";
    }
}

// Each refused name gives a message whose title and text are checked; after it is dismissed by OK,
// Escape or the close button, the box stays open on the same folder with what was typed. Names
// that can be saved come back as typed, blanks and all.
TEST (SaveAsBox, ANameItCannotSaveAsIsRefusedWithItsFaultAndTheBoxKeepsWhatWasTyped)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    const auto base = home.getFolder().getChildFile ("Documents");
    ASSERT_TRUE (base.getChildFile ("Projects").createDirectory());
    ASSERT_TRUE (base.getChildFile ("Hall.sapl").replaceWithText ("x"));
    ASSERT_TRUE (base.getChildFile ("Projects/  .sapl").replaceWithText ("x")); // made by another program

    // Built by hand, blanks and all, as the box builds the names typed.
    const auto inBase = [&base] (const juce::String& name)
    { return juce::File (base.getFullPathName() + "/" + name); };

    // The four ways to enter a name: the name box by Save or Return, or the path box by Return
    // alone or followed by Save.
    enum class Way
    {
        nameBoxSave,
        nameBoxReturn,
        pathBoxReturn,
        pathBoxThenSave // the path box picks a listed file, then Save
    };

    // The three ways a message is dismissed, each of which must leave the box open.
    enum class Dismiss
    {
        ok,
        escape,
        close // the window manager's close
    };

    // The three message titles that the cases expect.
    const juce::String blank ("File name missing"), notAFolder ("Not a folder"), missing ("Folder not found");

    // For example, "Projects/  .sapl" through the path box shows base/Projects with "  .sapl" in
    // the name box, and Save then reports "File name missing".
    const struct
    {
        juce::String typed;
        Way way;
        juce::String title; // the message shown, empty when the box hands back a file
        juce::String says; // part of the message's text
        Dismiss dismiss;
        juce::File shown; // the folder the box shows once the message is gone
        juce::String nameText; // what its name box holds then
        juce::File chosen; // what the box hands back when it says nothing
    } cases[] = {
        // A name of blanks only, before its extension or without one.
        { "  ", Way::nameBoxSave, blank, "only blanks", Dismiss::ok, base, "  ", {} },
        { "  ", Way::nameBoxReturn, blank, "only blanks", Dismiss::escape, base, "  ", {} },
        { "  .sapl", Way::nameBoxSave, blank, "only blanks before \".sapl\"", Dismiss::close, base, "  .sapl", {} },
        { "\t .sapl", Way::nameBoxReturn, blank, "only blanks", Dismiss::ok, base, "\t .sapl", {} },
        { "Projects/  .sapl", Way::nameBoxReturn, blank, "only blanks", Dismiss::escape, base, "Projects/  .sapl", {} },
        { "Projects/  .sapl", Way::pathBoxThenSave, blank, "only blanks", Dismiss::ok, base.getChildFile ("Projects"), "  .sapl", {} },
        // Any other name is taken as typed, blanks and all; one starting with a dot is hidden.
        { ".sapl", Way::nameBoxSave, {}, {}, Dismiss::ok, {}, {}, inBase (".sapl") },
        { " Hall 2.sapl ", Way::nameBoxSave, {}, {}, Dismiss::ok, {}, {}, inBase (" Hall 2.sapl ") },
        { " Hall 2", Way::nameBoxReturn, {}, {}, Dismiss::ok, {}, {}, inBase (" Hall 2") },
        // A closing "/" names a folder: a file of that name is not one, and a missing one is said so.
        { "Hall.sapl/", Way::nameBoxSave, notAFolder, base.getChildFile ("Hall.sapl").getFullPathName() + "\nis a file", Dismiss::ok, base, "Hall.sapl/", {} },
        { "Hall.sapl/", Way::nameBoxReturn, notAFolder, "without the closing \"/\"", Dismiss::escape, base, "Hall.sapl/", {} },
        { "Hall.sapl/", Way::pathBoxReturn, notAFolder, "is a file", Dismiss::close, base, "Start.sapl", {} },
        { "Hall.sapl/Hall.sapl", Way::nameBoxSave, notAFolder, "is a file", Dismiss::ok, base, "Hall.sapl/Hall.sapl", {} },
        { "Lost.sapl/", Way::nameBoxSave, missing, "There is no folder\n" + base.getChildFile ("Lost.sapl").getFullPathName(), Dismiss::ok, base, "Lost.sapl/", {} },
        // So does a last name "." or "..", as the system reads it.
        { "Hall.sapl/.", Way::nameBoxSave, notAFolder, "is a file", Dismiss::ok, base, "Hall.sapl/.", {} },
        { "Hall.sapl/.", Way::pathBoxReturn, notAFolder, "is a file", Dismiss::escape, base, "Start.sapl", {} },
        // A folder named on the way is one even when ".." follows it: a file there is not one,
        // and a missing one is said so, as the system reads it ("Hall.sapl/." above).
        { "Hall.sapl/..", Way::nameBoxSave, notAFolder, "is a file", Dismiss::ok, base, "Hall.sapl/..", {} },
        { "Hall.sapl/..", Way::pathBoxReturn, notAFolder, "is a file", Dismiss::close, base, "Start.sapl", {} },
        { "Lost.sapl/..", Way::nameBoxReturn, missing, "There is no folder\n" + base.getChildFile ("Lost.sapl").getFullPathName(), Dismiss::escape, base, "Lost.sapl/..", {} },
        { "Lost/../Next.sapl", Way::nameBoxSave, missing, "There is no folder\n" + base.getChildFile ("Lost").getFullPathName(), Dismiss::ok, base, "Lost/../Next.sapl", {} },
    };

    for (const auto& c : cases)
    {
        // The way is printed as its number, so pathBoxReturn shows as "way 2".
        SCOPED_TRACE ("\"" + c.typed + "\", way " + juce::String ((int) c.way));
        juce::String said;
        juce::File shown;
        juce::String nameText;

        std::vector<ModalScript::Step> steps { ModalScript::onWindow (SaveAsBox::title, [&c] (juce::Component& box)
                                                                      {
                                                                          auto& browser = *ModalScript::find<juce::FileBrowserComponent> (box);
                                                                          auto* nameBox = ModalScript::find<juce::TextEditor> (browser);

                                                                          // typeIntoPathBox already presses Return, so
                                                                          // pathBoxReturn needs nothing more here.
                                                                          if (c.way == Way::pathBoxReturn || c.way == Way::pathBoxThenSave)
                                                                              typeIntoPathBox (browser, c.typed);
                                                                          else
                                                                              nameBox->setText (c.typed, true);

                                                                          // pathBoxThenSave presses nothing here; its Save
                                                                          // comes in the step below, once the browser shows
                                                                          // the folder.
                                                                          if (c.way == Way::nameBoxReturn)
                                                                              nameBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                                                                          else if (c.way == Way::nameBoxSave)
                                                                              ModalScript::findButton (box, "Save")->triggerClick(); }) };

        // The path box tells the browser later: Save once it shows the folder typed.
        if (c.way == Way::pathBoxThenSave)
            steps.push_back ({ "the browser to show " + c.shown.getFullPathName(),
                               [&c] (juce::Component& box)
                               {
                                   // The condition waits until the browser's root is the folder
                                   // that the case expects.
                                   auto* browser = ModalScript::find<juce::FileBrowserComponent> (box);
                                   return browser != nullptr && browser->getRoot() == c.shown;
                               },
                               [] (juce::Component& box)
                               { ModalScript::findButton (box, "Save")->triggerClick(); } });

        // Only cases with a message add the steps that handle it and cancel the box.
        if (c.title.isNotEmpty())
        {
            steps.push_back (ModalScript::onWindow (c.title, [&c, &said] (juce::Component& message)
                                                    {
                                                        said = ModalScript::find<juce::AlertWindow> (message)->getDescription(); // "title. text"

                                                        // Each dismissal must leave the box open, so the
                                                        // step that follows finds it.
                                                        if (c.dismiss == Dismiss::ok)
                                                            ModalScript::findButton (message, "OK")->triggerClick();
                                                        else if (c.dismiss == Dismiss::escape)
                                                            message.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                                                        else
                                                            message.userTriedToCloseWindow(); }));

            // Still open where it was: noted, then cancelled.
            steps.push_back (noteWhereItStandsAndCancel (shown, nameText));
        }

        ModalScript user (std::move (steps), 5000);
        // The guard's 8000 outlasts the script's 5000, so a box left open is closed before the
        // checks below.
        const CloseWhatStaysOpen otherwise (8000);
        const auto chosen = SaveAsBox::choose (base.getChildFile ("Start.sapl"), "*.sapl");

        EXPECT_TRUE (user.isFinished()) << user.failure;
        // Cases with a message expect File(), as their box is cancelled.
        EXPECT_EQ (chosen.getFullPathName(), c.chosen.getFullPathName());

        if (c.title.isNotEmpty())
        {
            // The text of the message is printed when the part looked for is missing.
            EXPECT_TRUE (said.contains (c.says)) << said;
            EXPECT_EQ (shown.getFullPathName(), c.shown.getFullPathName()) << "the box shows the folder it showed";
            // The name box keeps what was typed, except in the path box cases, where it keeps the
            // start file's name.
            EXPECT_EQ (nameText, c.nameText) << "the name typed stays, to be mended";
        }
    }

    // No case may have overwritten the existing file, which still holds the "x" written at the
    // start.
    EXPECT_TRUE (base.getChildFile ("Hall.sapl").loadFileAsString() == "x");
}
