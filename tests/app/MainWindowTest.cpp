/*
 * Drives a real main window through its modal dialogs, with ModalScript answering each expected
 * window by its title as a user would. The first test checks the window's size limits and its
 * seven factory rows. It then loads a row, saves it under a new title through the save dialog and
 * the file chooser, and deletes it by answering the confirming question. The second test checks
 * that a close request asks nothing while another component is modal, and afterwards offers to
 * save an unsaved edit.
 */
#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "model/RowItem.h"
#include "model/SharedInfo.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ModalScript;

TEST (MainWindow, StartsShowsTheFactoryRowsLoadsOneSavesItAndDeletesIt)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    // The content is used only after this cast is checked, so a window built with some other
    // content fails here instead of crashing later.
    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);

    EXPECT_EQ (content->getWidth(), 1024);
    EXPECT_EQ (content->getHeight(), 600);
    EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 1024);
    EXPECT_EQ (window.getConstrainer()->getMaximumHeight(), 1080);
    // A fresh home starts with the seven factory rows, and the first of them is selected.
    ASSERT_EQ (content->getRows().size(), 7);
    EXPECT_EQ (content->getListBox().getSelectedRow(), 0);

    // Selecting a row loads it as the current application, so its title must match that row's
    // title.
    content->getListBox().selectRow (2);
    const auto loadedTitle = content->getApplication()->getChildElementAllSubText ("Title", {});
    EXPECT_EQ (loadedTitle, ApplicationList::titleOf (*content->getRows()[2]));

    // Save through the real dialog and the program's file chooser.
    const auto target = SharedInfo::GetApplicationDocFolder().getChildFile ("Saved by test.sapl");
    {
        // The steps run in order as each titled window appears: first the save dialog, then the
        // chooser it opens.
        ModalScript user ({ ModalScript::onWindow ("Save File",
                                                   [] (juce::Component& dialog)
                                                   {
                                                       auto* title = ModalScript::find<juce::Label> (dialog, [] (juce::Label& label)
                                                                                                     { return label.getName() == "TitleEdit"; });
                                                       ASSERT_NE (title, nullptr);
                                                       EXPECT_EQ (title->getText(), "Title");
                                                       // The title is set without notification, and the
                                                       // saved file and the current application must then
                                                       // carry this new title.
                                                       title->setText ("Saved by test", juce::dontSendNotification);
                                                       ModalScript::findButton (dialog, "Save")->triggerClick();
                                                   }),
                            ModalScript::onWindow ("Save file as...",
                                                   [target] (juce::Component& chooser)
                                                   {
                                                       // Only the bare name is typed, because the program
                                                       // itself supplies the .sapl extension that target
                                                       // expects.
                                                       ModalScript::find<juce::FileBrowserComponent> (chooser)->setFileName (target.getFileNameWithoutExtension());
                                                       ModalScript::findButton (chooser, "Save")->triggerClick();
                                                   }) });
        // This call returns once the scripted dialogs are closed; isFinished then tells whether
        // every step ran, and failure says which step did not.
        content->saveCurrentApplication();
        EXPECT_TRUE (user.isFinished()) << user.failure;
    }

    RowItem saved (target);
    ASSERT_NE (saved.m_Xml, nullptr);
    EXPECT_EQ (saved.m_Xml->getChildElementAllSubText ("SvnRevision", {}), "927");
    EXPECT_EQ (saved.m_Xml->getChildElementAllSubText ("Title", {}), "Saved by test");
    // The saved file adds an eighth row, which is selected at index 0 and loaded.
    EXPECT_EQ (content->getRows().size(), 8);
    EXPECT_EQ (content->getListBox().getSelectedRow(), 0);
    EXPECT_EQ (content->getApplication()->getChildElementAllSubText ("Title", {}), "Saved by test");

    // Delete it, answering the real question.
    {
        ModalScript user ({ ModalScript::clickIn ("Delete current application?", "Yes") });
        // Row 0 is the file just saved, and answering Yes removes both the file and its row.
        content->deleteKeyPressed (0);
        EXPECT_TRUE (user.isFinished()) << user.failure;
    }

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (content->getRows().size(), 7);
    EXPECT_EQ (content->getListBox().getSelectedRow(), 0);
}

TEST (MainWindow, CloseIsIgnoredWhileADialogRunsAndOtherwiseOffersToSave)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    // Adding a device leaves an unsaved edit, so a close has something to offer saving.
    ASSERT_NE (content->getDiagramView()->addDevice (0), nullptr); // an unsaved edit

    // A dialog runs over the window: the close from the window manager changes nothing.
    juce::Component dialog;
    // This makes the bare component the currently modal one without showing it, which is all the
    // close path checks.
    dialog.enterModalState (false);
    {
        // This step must never run: the close should neither ask anything nor replace the modal
        // component.
        ModalScript unexpected ({ ModalScript::clickIn ("Save current application?", "No") });
        window.closeButtonPressed();
        EXPECT_FALSE (unexpected.isFinished()) << "the close asked while a dialog ran";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &dialog);
    }
    // The modal state is left first, so the next close reaches the save question.
    dialog.exitModalState (0);

    ModalScript user ({ ModalScript::clickIn ("Save current application?", "No") });
    window.closeButtonPressed();
    EXPECT_TRUE (user.isFinished()) << user.failure;
}
