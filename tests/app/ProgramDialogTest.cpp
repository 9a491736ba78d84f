#include <gtest/gtest.h>

#include <stdexcept>

#include "app/ProgramDialog.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/Snapshots.h"
#include "support/WindowManager.h"
#include "support/XKeyboard.h"

namespace
{
juce::Button& childButton (juce::Component& parent, bool toggle)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && (dynamic_cast<juce::ToggleButton*> (child) != nullptr) == toggle)
            return *button;

    throw std::runtime_error ("no such button");
}

void deliverMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

using amplora::test::ModalScript;

/** A step's test that wakes the window while it fails: the key it waits for may sit unread
    in Xlib's queue (see wakeWindow). */
bool wokenUntil (juce::Component& modal, bool done)
{
    if (! done)
        amplora::test::wakeWindow (modal.getWindowHandle());

    return done;
}

/** Whether the dialog is JUCE's active window with the X focus. Until JUCE has seen that
    (from a focus event, which may also wait in Xlib's queue), the dialog's close button, which
    Escape presses, is disabled and swallows Escape. Windows of other tests on the same display
    may take the focus at any moment: while the dialog lacks it, it is raised again, now and
    then, and woken. */
bool activeWithFocus (juce::Component& modal)
{
    auto* window = dynamic_cast<juce::TopLevelWindow*> (&modal);
    const auto active = window != nullptr && window->isActiveWindow() && window->getPeer() != nullptr
                        && window->getPeer()->isFocused();

    if (! active && window != nullptr)
    {
        static juce::uint32 lastRaised = 0;
        const auto now = juce::Time::getMillisecondCounter();

        if (now - lastRaised > 250)
        {
            lastRaised = now;
            window->toFront (true);
        }
    }

    return wokenUntil (modal, active);
}

/** Types real keys into the dialog one at a time, each once the one before has shown and the
    dialog has the focus: the first once the dialog is the active window, the key after a
    space once the box shows the space's toggle. Then waits for the dialog to close. */
std::vector<ModalScript::Step> typeIntoDialog (const juce::StringArray& keys, bool& allTyped)
{
    const auto type = [&allTyped] (const juce::String& key)
    {
        return [&allTyped, key] (juce::Component& modal)
        { allTyped = amplora::test::typeIntoWindow (modal.getWindowHandle(), { key }) && allTyped; };
    };

    const auto boxTicked = [] (juce::Component& modal)
    {
        auto* box = ModalScript::find<juce::ToggleButton> (modal);
        return box != nullptr && box->getToggleState();
    };

    std::vector<ModalScript::Step> steps;
    steps.push_back ({ "the dialog active, with the focus", activeWithFocus, type (keys[0]) });

    bool ticked = false;

    for (int i = 1; i < keys.size(); ++i)
    {
        jassert (keys[i - 1] == "space"); // only a space leaves the dialog open
        ticked = ! ticked;
        steps.push_back ({ ticked ? "the box ticked" : "the box clear",
                           [boxTicked, ticked] (juce::Component& modal)
                           { return wokenUntil (modal, boxTicked (modal) == ticked) && activeWithFocus (modal); },
                           type (keys[i]) });
    }

    steps.push_back ({ "the dialog closed",
                       [] (juce::Component& modal)
                       { return wokenUntil (modal, false); },
                       [] (juce::Component&) {} });
    return steps;
}
} // namespace

TEST (ProgramDialog, OkReturnsOneOnlyWithTheBoxTicked)
{
    struct Case
    {
        int clicksOnBox;
        int result;
    };

    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clicksOnBox);
        juce::DialogWindow window (ProgramDialog::title, juce::Colours::white, true, false);
        ProgramDialog content;
        window.setContentNonOwned (&content, true);

        int result = -1;
        window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r)
                                                                            { result = r; }),
                                false);

        for (int click = 0; click < c.clicksOnBox; ++click)
            childButton (content, true).triggerClick();

        deliverMessages();
        EXPECT_EQ (result, -1) << "the box only toggles";

        childButton (content, false).triggerClick();
        deliverMessages();
        EXPECT_EQ (result, c.result);
        EXPECT_FALSE (window.isCurrentlyModal());
        window.clearContentComponent();
    }
}

TEST (ProgramDialog, OkOutsideADialogWindowIsHarmless)
{
    ProgramDialog content;
    childButton (content, false).triggerClick();
    deliverMessages();
    EXPECT_FALSE (content.isSynchronisationTicked());
}

TEST (ProgramDialog, RealWindowAnswersReturnSpaceAndEscape)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    struct Case
    {
        const char* keys;
        int result;
    };

    const Case cases[] = {
        { "Return", 0 },
        { "space Return", 1 },
        { "space space Return", 0 },
        { "Escape", 0 },
        { "space Escape", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys);
        bool allTyped = true;
        ModalScript script (typeIntoDialog (juce::StringArray::fromTokens (c.keys, false), allTyped));

        EXPECT_EQ (ProgrammingDoneDialog::modal().show (nullptr), c.result);
        EXPECT_TRUE (allTyped);
        EXPECT_EQ (script.failure, juce::String());
    }
}

TEST (Snapshots, ProgramDialog)
{
    ProgramDialog content;
    amplora::test::snapshot (content, "ProgramDialog-clear");

    childButton (content, true).setToggleState (true, juce::dontSendNotification);
    amplora::test::snapshot (content, "ProgramDialog-ticked");
}
