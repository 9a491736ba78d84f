#include <gtest/gtest.h>

#include <stdexcept>

#include "app/ProgramDialog.h"
#include "support/DesktopLock.h"
#include "support/Snapshots.h"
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

/** Ends with -1 a modal loop that the keys sent to the window failed to end, so a lost key
    fails the test instead of hanging it. */
struct ModalWatchdog : juce::Timer
{
    ModalWatchdog() { startTimer (8000); }

    void timerCallback() override
    {
        stopTimer();

        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (-1);
    }
};

/** Types real keys into the dialog once it runs and the window manager has handed it the
    focus (a window still being taken over by the manager can miss them); after two seconds
    without the focus it types all the same, as the keys go to the window itself. */
struct KeysForTheDialog : juce::Timer
{
    explicit KeysForTheDialog (juce::StringArray keyNames)
        : keys (std::move (keyNames))
    {
        startTimer (50);
    }

    void timerCallback() override
    {
        auto* dialog = juce::Component::getCurrentlyModalComponent();

        if (dialog == nullptr || dialog->getPeer() == nullptr)
            return;

        if (! dialog->getPeer()->isFocused() && ++ticksWithoutFocus < 40)
            return;

        stopTimer();
        typed = amplora::test::typeIntoWindow (dialog->getWindowHandle(), keys);
    }

    const juce::StringArray keys;
    int ticksWithoutFocus = 0;
    bool typed = false;
};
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
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display with a window manager";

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
        ModalWatchdog watchdog;
        KeysForTheDialog keys (juce::StringArray::fromTokens (c.keys, false));

        EXPECT_EQ (ProgrammingDoneDialog::modal().show (nullptr), c.result);
        EXPECT_TRUE (keys.typed);
    }
}

TEST (Snapshots, ProgramDialog)
{
    ProgramDialog content;
    amplora::test::snapshot (content, "ProgramDialog-clear");

    childButton (content, true).setToggleState (true, juce::dontSendNotification);
    amplora::test::snapshot (content, "ProgramDialog-ticked");
}
