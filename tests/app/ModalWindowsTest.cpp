#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "app/MessageBoxes.h"
#include "app/PasswordDialog.h"
#include "app/ProgramDialog.h"
#include "app/SaveFileDialog.h"
#include "model/BinaryXmlWrapper.h"
#include "panels/EQDialog.h"
#include "support/ConnectedAmplifier.h"
#include "support/ModalScript.h"
#include "support/RunAgain.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/XKeyboard.h"
#include "update/FirmwareUpdateDialog.h"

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
