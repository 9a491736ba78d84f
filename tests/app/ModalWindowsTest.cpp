#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "app/MessageBoxes.h"
#include "app/PasswordDialog.h"
#include "app/ProgramDialog.h"
#include "app/SaveFileDialog.h"
#include "model/BinaryXmlWrapper.h"
#include "panels/EQDialog.h"
#include "panels/InputComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/PanelEdits.h"
#include "support/RunAgain.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/XKeyboard.h"
#include "update/FirmwareUpdateDialog.h"
#include "widgets/ModalWindow.h"
#include "widgets/SaveAsBox.h"

using amplora::test::ModalScript;
namespace WindowManager = amplora::test::WindowManager;

namespace
{
/** One modal window of the program, opened over the main window and run until closed. */
struct ModalCase
{
    juce::String title;
    std::function<void (juce::Component& mainContent)> run;
};

/** What the window manager showed while the dialog ran, after the user clicked the main
    window's close button. */
struct Seen
{
    juce::uint64 dialog = 0;
    juce::uint64 main = 0;
    juce::Array<juce::uint64> stacking;
    juce::uint64 active = 0;
    bool stillModal = false;
    bool clicked = false;
};

std::vector<ModalCase> modalCases()
{
    return {
        { EQDialogLauncher::title, [] (juce::Component& main)
          {
              juce::SharedResourcePointer<BinaryXmlWrapper> store;
              EQDialog dialog (&store.get(), EQDialog::outputMode);
              dialog.setSize (330, 450);
              EQDialogLauncher::modal().run (dialog, &main);
          } },
        { "Enter password", [] (juce::Component& main)
          {
              PasswordDialog password;
              password.ask (&main);
          } },
        { ProgramDialog::title, [] (juce::Component& main)
          { ProgrammingDoneDialog::modal().show (&main); } },
        { "Firmware Update", [] (juce::Component& main)
          {
              amplora::test::ConnectedAmplifier amplifier; // not plugged in: the wizard waits
              WizardTiming timing;
              timing.dispatchRoundMs = 10;
              ModalFirmwareUpdateDialog (timing, &main).run (amplifier.link);
          } },
        { "Save File", [] (juce::Component& main)
          {
              juce::XmlElement application ("Application");
              SaveFileDialog::Launcher::modal().run (application, 927, &main);
          } },
        { "Save file as...", [] (juce::Component&)
          { SaveFileDialog::TargetChooser::native().chooseFileToSave (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.sapl")); } },
        { "Save current application?", [] (juce::Component&)
          { MessageBoxes::modal().askTwoButtons (juce::MessageBoxIconType::QuestionIcon, "Save current application?", "Text", "Yes", "No"); } },
    };
}
} // namespace

// The test clicks with the real pointer, on a display of its own: on the shared one the click
// would land on whatever window is on top at that spot, another test's main window included.
TEST (ModalWindows, StayAboveTheMainWindowWhenItsCloseButtonIsClicked)
{
    AMPLORA_RUN_AGAIN_THROUGH (amplora::test::onADisplayOfItsOwn());
    AMPLORA_SKIP_WITHOUT_WINDOW_MANAGER();

    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    auto& content = *dynamic_cast<MainContentComponent*> (window.getContentComponent());

    for (const auto& modalCase : modalCases())
    {
        SCOPED_TRACE (modalCase.title.toStdString());
        Seen seen;
        juce::uint32 clickedAt = 0;

        ModalScript user ({ ModalScript::onWindow (modalCase.title,
                                                   [&] (juce::Component&)
                                                   {
                                                       // Windows newly shown take a moment to get their frames.
                                                       juce::Thread::sleep (300);
                                                       seen.clicked = WindowManager::clickAt (WindowManager::closeButtonOf (window));
                                                       clickedAt = juce::Time::getMillisecondCounter();
                                                   }),
                            { "the window manager to act on the click",
                              [&] (juce::Component& modal)
                              {
                                  // The window manager hands the focus round through the main
                                  // window, whose X events JUCE reads only once more arrive, as
                                  // they soon do on a desktop that is in use.
                                  const auto elapsed = juce::Time::getMillisecondCounter() - clickedAt;
                                  amplora::test::wakeWindow (window.getWindowHandle());
                                  return elapsed > 700
                                         && (WindowManager::activeWindow() == WindowManager::idOf (*modal.getTopLevelComponent()) || elapsed > 3000);
                              },
                              [&] (juce::Component& modal)
                              {
                                  seen.dialog = WindowManager::idOf (*modal.getTopLevelComponent());
                                  seen.main = WindowManager::idOf (window);
                                  seen.stacking = WindowManager::stackingOrder();
                                  seen.active = WindowManager::activeWindow();

                                  seen.stillModal = modal.isCurrentlyModal() && modal.isShowing();

                                  modal.exitModalState (0);
                              } } },
                          10000);

        modalCase.run (content);

        ASSERT_TRUE (user.isFinished()) << user.failure;
        EXPECT_TRUE (seen.clicked);
        EXPECT_TRUE (seen.stillModal) << "the click ended the dialog";
        EXPECT_TRUE (window.isShowing()) << "the click closed the main window";
        EXPECT_TRUE (seen.stacking.contains (seen.dialog));
        EXPECT_GT (seen.stacking.indexOf (seen.dialog), seen.stacking.indexOf (seen.main)) << "the dialog fell behind the main window";
        // Other test programs on the display may take the focus meanwhile, never the blocked window.
        EXPECT_NE (seen.active, seen.main) << "the blocked main window took the focus";
    }
}

//==============================================================================
namespace
{
/** A modal window as the X server has it while it runs: its id and the owner its
    WM_TRANSIENT_FOR names, which window managers keep it above. */
struct Owned
{
    juce::uint64 window = 0;
    juce::uint64 owner = 0;
};

Owned ownedOf (juce::Component& modal)
{
    const auto id = WindowManager::idOf (*modal.getTopLevelComponent());
    return { id, WindowManager::ownerOf (id) };
}

/** Waits, on the message loop, for the script to end with nothing modal left. */
bool finished (const ModalScript& script)
{
    for (int round = 0; round < 3000; ++round)
    {
        if (script.isFinished() && juce::Component::getCurrentlyModalComponent() == nullptr)
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return false;
}
} // namespace

// Each of the program's modal windows belongs to the main window it blocks; a box opened while
// it runs (as the main window's timer opens its boxes, from a message) belongs to it in turn,
// not to the main window the box was opened near.
TEST (ModalWindows, EachBelongsToTheWindowItBlocksAndOwnsABoxOpenedWhileItRuns)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop; // its windows take the focus
    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    auto& content = *dynamic_cast<MainContentComponent*> (window.getContentComponent());
    const auto main = WindowManager::idOf (window);

    for (const auto& modalCase : modalCases())
    {
        SCOPED_TRACE (modalCase.title.toStdString());
        Owned dialog, box;

        ModalScript user ({ ModalScript::onWindow (modalCase.title,
                                                   [&] (juce::Component& modal)
                                                   {
                                                       dialog = ownedOf (modal);
                                                       juce::MessageManager::callAsync ([&content]
                                                                                        { ModalWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Opened meanwhile", "Text", { "OK" }, &content); });
                                                   }),
                            ModalScript::onWindow ("Opened meanwhile",
                                                   [&] (juce::Component& modal)
                                                   {
                                                       box = ownedOf (modal);
                                                       modal.exitModalState (0);
                                                   }),
                            ModalScript::onWindow (modalCase.title, [] (juce::Component& modal)
                                                   { modal.exitModalState (0); }) });

        modalCase.run (content);

        ASSERT_TRUE (finished (user)) << user.failure;
        EXPECT_NE (dialog.window, 0u);
        EXPECT_EQ (dialog.owner, main);
        EXPECT_NE (box.window, dialog.window);
        EXPECT_EQ (box.owner, dialog.window) << "the box belongs to the window it blocks";
    }
}

// Save, its file chooser and the chooser's question before a file is replaced: each window
// belongs to the one it opens over.
TEST (ModalWindows, SavingNestsEachWindowOverTheOneItBlocks)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop; // its windows take the focus
    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    const auto main = WindowManager::idOf (window);

    juce::XmlElement application ("Application");
    application.createNewChildElement ("Title")->addTextElement ("Hall");
    const auto existing = SaveFileDialog::initialFileFor ("Hall");
    ASSERT_TRUE (existing.getParentDirectory().createDirectory());
    ASSERT_TRUE (existing.replaceWithText ("kept"));

    Owned save, chooser, question;
    ModalScript user ({ ModalScript::onWindow ("Save File",
                                               [&] (juce::Component& modal)
                                               {
                                                   save = ownedOf (modal);
                                                   ModalScript::findButton (modal, "Save")->triggerClick();
                                               }),
                        ModalScript::onWindow (SaveAsBox::title,
                                               [&] (juce::Component& modal)
                                               {
                                                   chooser = ownedOf (modal);
                                                   ModalScript::findButton (modal, "Save")->triggerClick();
                                               }),
                        ModalScript::onWindow ("File already exists",
                                               [&] (juce::Component& modal)
                                               {
                                                   question = ownedOf (modal);
                                                   ModalScript::findButton (modal, "Cancel")->triggerClick();
                                               }),
                        ModalScript::clickIn (SaveAsBox::title, "Cancel"),
                        ModalScript::clickIn ("Save File", "Cancel") });

    EXPECT_EQ (SaveFileDialog::Launcher::modal().run (application, 927, window.getContentComponent()), juce::File());

    ASSERT_TRUE (finished (user)) << user.failure;
    EXPECT_EQ (save.owner, main);
    EXPECT_EQ (chooser.owner, save.window);
    EXPECT_EQ (question.owner, chooser.window);
    EXPECT_EQ (existing.loadFileAsString(), "kept");
}

// The main window's timer follows an amplifier up while the custom EQ dialog runs: the
// firmware wizard it opens for older firmware belongs to that dialog, which it blocks.
TEST (ModalWindows, TheWizardTheTimerOpensOverTheEqDialogBelongsToIt)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop; // its windows take the focus
    const amplora::test::ScopedTemporaryHome home;
    amplora::test::SimulatedAmplifier amplifier { amplora::test::ConnectedAmplifier::CatalogueProduct (4) };
    amplifier.SetRevision (900);
    auto timing = amplora::test::SimulatedAmplifier::FastTiming();
    timing.maxPolls = 2000; // an answer ends the wait as soon as it comes
    timing.idleTickMs = 20;
    const BaseCom::ScopedServices services (amplifier, amplifier, timing);

    AmploraApplication::MainWindow window;
    auto& content = *dynamic_cast<MainContentComponent*> (window.getContentComponent());
    content.getListBox().selectRow (1); // a KORVA M
    auto* inputs = amplora::test::inputsPanel (content);
    ASSERT_NE (inputs, nullptr);

    Owned eq, wizard;
    const auto cancelEnabled = [] (juce::Component& modal)
    {
        auto* cancel = ModalScript::findButton (modal, "Cancel");
        return ModalScript::titleOf (modal) == "Firmware Update" && cancel != nullptr && cancel->isEnabled();
    };

    ModalScript user ({ ModalScript::onWindow (EQDialogLauncher::title,
                                               [&] (juce::Component& modal)
                                               {
                                                   eq = ownedOf (modal);
                                                   amplifier.PlugIn();
                                               }),
                        { "the wizard, its Cancel enabled", cancelEnabled, [&] (juce::Component& modal)
                          {
                              wizard = ownedOf (modal);
                              ModalScript::findButton (modal, "Cancel")->triggerClick();
                          } },
                        ModalScript::clickIn (EQDialogLauncher::title, "Cancel") });

    inputs->getComboBox (0).setSelectedId (InputComponent::CustomEqId, juce::sendNotificationAsync);

    ASSERT_TRUE (finished (user)) << user.failure;
    EXPECT_EQ (eq.owner, WindowManager::idOf (window));
    EXPECT_NE (wizard.window, 0u);
    EXPECT_EQ (wizard.owner, eq.window);
}
