#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "model/RowItem.h"
#include "model/SharedInfo.h"
#include "support/TestSupport.h"

namespace
{
template <typename Type>
Type* findDescendant (
    juce::Component& parent,
    std::function<bool (Type&)> matches = [] (Type&)
    { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;

        if (auto* found = findDescendant<Type> (*child, matches))
            return found;
    }

    return nullptr;
}

juce::Button* buttonWithText (juce::Component& parent, const juce::String& text)
{
    return findDescendant<juce::Button> (parent, [&] (juce::Button& button)
                                         { return button.getButtonText() == text; });
}

/** Once the topmost modal window is a Window, acts on it; polls every 20 ms for up to 10 s,
    from inside whatever modal loop runs by then. */
template <typename Window>
void whenModal (std::function<void (Window&)> act, int triesLeft = 500)
{
    juce::Timer::callAfterDelay (20, [act, triesLeft]
                                 {
                                     auto* window = dynamic_cast<Window*> (juce::Component::getCurrentlyModalComponent());

                                     if (window != nullptr)
                                         act (*window);
                                     else if (triesLeft > 0)
                                         whenModal<Window> (act, triesLeft - 1);
                                     else
                                         ADD_FAILURE() << "no modal window of the expected kind appeared"; });
}
} // namespace

TEST (MainWindow, StartsShowsTheFactoryRowsLoadsOneSavesItAndDeletesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";

    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);

    EXPECT_EQ (content->getWidth(), 1024);
    EXPECT_EQ (content->getHeight(), 600);
    EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 1024);
    EXPECT_EQ (window.getConstrainer()->getMaximumHeight(), 1080);
    ASSERT_EQ (content->getRows().size(), 7);
    EXPECT_EQ (content->getListBox().getSelectedRow(), 0);

    content->getListBox().selectRow (2);
    const auto loadedTitle = content->getApplication()->getChildElementAllSubText ("Title", {});
    EXPECT_EQ (loadedTitle, ApplicationList::titleOf (*content->getRows()[2]));

    // Save through the real dialog and the program's file chooser.
    const auto target = SharedInfo::GetApplicationDocFolder().getChildFile ("Saved by test.sapl");
    whenModal<juce::DialogWindow> ([target] (juce::DialogWindow& dialog)
                                   {
                                       EXPECT_EQ (dialog.getName(), "Save File");
                                       auto* title = findDescendant<juce::Label> (dialog, [] (juce::Label& label) { return label.getName() == "TitleEdit"; });
                                       ASSERT_NE (title, nullptr);
                                       EXPECT_EQ (title->getText(), "Title");
                                       title->setText ("Saved by test", juce::dontSendNotification);

                                       whenModal<juce::FileChooserDialogBox> ([target] (juce::FileChooserDialogBox& chooser)
                                                                             {
                                                                                 auto* browser = findDescendant<juce::FileBrowserComponent> (chooser);
                                                                                 ASSERT_NE (browser, nullptr);
                                                                                 browser->setFileName (target.getFileNameWithoutExtension());
                                                                                 buttonWithText (chooser, "Save")->triggerClick();
                                                                             });
                                       buttonWithText (dialog, "Save")->triggerClick(); });
    content->saveCurrentApplication();

    RowItem saved (target);
    ASSERT_NE (saved.m_Xml, nullptr);
    EXPECT_EQ (saved.m_Xml->getChildElementAllSubText ("SvnRevision", {}), "927");
    EXPECT_EQ (saved.m_Xml->getChildElementAllSubText ("Title", {}), "Saved by test");
    EXPECT_EQ (content->getRows().size(), 8);
    EXPECT_EQ (content->getListBox().getSelectedRow(), 0);
    EXPECT_EQ (content->getApplication()->getChildElementAllSubText ("Title", {}), "Saved by test");

    // Delete it, answering the real question.
    whenModal<juce::AlertWindow> ([] (juce::AlertWindow& box)
                                  {
                                      EXPECT_EQ (box.getName(), "Delete current application?");
                                      box.triggerButtonClick ("Yes"); });
    content->deleteKeyPressed (0);

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (content->getRows().size(), 7);
    EXPECT_EQ (content->getListBox().getSelectedRow(), 0);
}

TEST (MainWindow, CloseIsIgnoredWhileADialogRunsAndOtherwiseOffersToSave)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";

    const amplora::test::ScopedTemporaryHome home;
    AmploraApplication::MainWindow window;
    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content->getDiagramView()->addDevice (0), nullptr); // an unsaved edit

    juce::StringArray questions;
    const auto answerNo = [&questions]
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            questions.add (box->getName());
            box->triggerButtonClick ("No");
        }
    };

    // A dialog runs over the window: the close from the window manager changes nothing.
    juce::Component dialog;
    dialog.enterModalState (false);
    juce::Timer::callAfterDelay (300, answerNo);
    window.closeButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    dialog.exitModalState (0);
    EXPECT_TRUE (questions.isEmpty());

    juce::Timer::callAfterDelay (300, answerNo);
    window.closeButtonPressed();
    EXPECT_EQ (questions, juce::StringArray ("Save current application?"));
}
