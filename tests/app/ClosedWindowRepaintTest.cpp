#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "panels/EQDialog.h"
#include "panels/InputComponent.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/RunAgain.h"
#include "support/SanitizerSlowdown.h"
#include "support/ScreenPixels.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/XKeyboard.h"

#include <optional>

using amplora::test::ModalScript;

namespace
{
/** What one round of a case leaves behind: where its windows were on the screen, taken
    while they showed, and the busy load and the pointer it started. */
struct Round
{
    juce::Array<juce::Rectangle<int>> areas;
    std::optional<amplora::test::BusyMachine> busy;
    juce::ChildProcess pointer;
};

/** One way a user closes a menu or a dialog over the main window. */
struct ClosingCase
{
    juce::String what;
    std::function<void (MainContentComponent&)> prepare;
    std::function<std::vector<ModalScript::Step> (int round, Round&)> user;
    std::function<void (MainContentComponent&)> open;
    /** What the user sees done once the round is over, in that round. */
    std::function<bool (MainContentComponent&, int round)> done;
};

juce::ComboBox& firstInputBox (MainContentComponent& content)
{
    auto* panel = ModalScript::find<InputComponent> (content);
    jassert (panel != nullptr);
    return panel->getComboBox (0);
}

/** Where a window is on the screen, the frame the window manager drew around it included. */
juce::Rectangle<int> screenAreaOf (juce::Component& window)
{
    auto area = window.getScreenBounds();

    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            area = frame->addedTo (area);

    return area;
}

/** How a menu item is chosen: as a screen reader does, with a real click of the pointer, or
    the menu is left with the Escape key. */
enum class Choose
{
    byAccessibility,
    byClick,
    byEscape
};

/** Waits for a popup menu with this item, notes where the menu is, and chooses the item. */
ModalScript::Step inMenu (const juce::String& title, Choose how, Round& round)
{
    const auto itemOf = [title] (juce::Component& modal) -> juce::AccessibilityHandler*
    {
        for (auto* item : ModalScript::menuItems (modal))
            if (item->getTitle() == title)
                return item;

        return nullptr;
    };

    return { "a menu with the item \"" + title + "\"",
             [itemOf] (juce::Component& modal)
             { return itemOf (modal) != nullptr; },
             [itemOf, how, &round] (juce::Component& modal)
             {
                 auto& menu = *modal.getTopLevelComponent();
                 round.areas.add (screenAreaOf (menu));
                 auto* item = itemOf (modal);

                 if (how == Choose::byAccessibility)
                     item->getActions().invoke (juce::AccessibilityActionType::press);
                 else if (how == Choose::byEscape)
                     amplora::test::typeIntoWindow (menu.getWindowHandle(), { "Escape" });
                 else
                 {
                     // A menu ignores a click that comes at once: the pointer rests on the item first.
                     const auto at = item->getComponent().getScreenBounds().getCentre();
                     round.pointer.start (juce::StringArray { "xdotool", "mousemove", juce::String (at.x), juce::String (at.y), "sleep", "0.3", "click", "1" });
                 }
             } };
}

/** Waits for the window of this title, notes where it is, and clicks its button of this text. */
ModalScript::Step answerWindow (const juce::String& title, const juce::String& button, Round& round)
{
    return ModalScript::onWindow (title, [button, &round] (juce::Component& modal)
                                  {
                                      round.areas.add (screenAreaOf (*modal.getTopLevelComponent()));
                                      ModalScript::findButton (modal, button)->triggerClick(); });
}

std::vector<ClosingCase> closingCases()
{
    const auto showInputList = [] (MainContentComponent& content)
    { firstInputBox (content).showPopup(); };
    const auto inputShows = [] (const juce::String& text)
    { return [text] (MainContentComponent& content, int)
      { return firstInputBox (content).getText() == text; }; };
    const auto cardsAre = [] (int before)
    { return [before] (MainContentComponent& content, int round)
      { return content.getDiagramView()->getNumCards() == before + round + 1; }; };

    return {
        { "an item of a drop-down list clicked",
          {},
          [] (int round, Round& r)
          { return std::vector { inMenu (round % 2 == 0 ? "Vocal 100Hz CUT" : "Line", Choose::byClick, r) }; },
          showInputList,
          [] (MainContentComponent& content, int round)
          { return firstInputBox (content).getText() == (round % 2 == 0 ? "Vocal 100Hz CUT" : "Line"); } },
        { "a drop-down list left with Escape",
          {},
          [] (int, Round& r)
          { return std::vector { inMenu ("Line", Choose::byEscape, r) }; },
          showInputList,
          inputShows ("Line") },
        { "a card added with the \"+\" menu",
          {},
          [] (int, Round& r)
          { return std::vector { inMenu ("KORVA M", Choose::byAccessibility, r) }; },
          [] (MainContentComponent& content)
          { content.getDiagramView()->getAddButton().triggerClick(); },
          cardsAre (1) },
        { "\"Custom EQ Settings\" cancelled",
          {},
          [] (int, Round& r)
          { return std::vector { inMenu ("Custom...", Choose::byAccessibility, r), answerWindow (EQDialogLauncher::title, "Cancel", r) }; },
          showInputList,
          inputShows ("Line") },
        { "a message box answered",
          [] (MainContentComponent& content)
          { content.getDiagramView()->addDevice (0); },
          [] (int, Round& r)
          { return std::vector { answerWindow ("Delete", "Cancel", r) }; },
          [] (MainContentComponent& content)
          { content.getDiagramView()->getDeleteButton().triggerClick(); },
          [] (MainContentComponent& content, int)
          { return content.getDiagramView()->getNumCards() == 2; } },
    };
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Opens the case's windows on a quiet machine (a starved window manager would close a menu
    when it at last places the main window), closes them on a busy one, then waits for the main
    window to show where they were what it draws now: how many pixels still differ. A picture
    left behind stays until the next X event; a busy machine only takes a while (up to 1.5 s
    seen after "Custom EQ Settings" is cancelled, and up to 8 s in the sanitizer build). */
int closeOnABusyMachine (const ClosingCase& closing, int round, AmploraApplication::MainWindow& window)
{
    auto& content = *dynamic_cast<MainContentComponent*> (window.getContentComponent());
    Round r;
    auto steps = closing.user (round, r);

    for (auto& step : steps)
        step.then = [&r, then = step.then] (juce::Component& modal)
        {
            if (! r.busy)
                r.busy.emplace();

            then (modal);
        };

    ModalScript user (std::move (steps), 10000);
    closing.open (content);

    // A click or a key left unread leaves its menu open.
    for (auto until = juce::Time::getMillisecondCounter() + 5000; juce::Time::getMillisecondCounter() < until;)
    {
        if (user.isFinished() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 && ! r.pointer.isRunning())
            break;

        runFor (10);
    }

    if (user.failure.isNotEmpty() || r.areas.isEmpty())
    {
        ADD_FAILURE() << user.failure;
        return -1;
    }

    // The window's own paint and a snapshot can draw an anti-aliased edge some levels apart
    // (10 seen); a closed window's picture differs by far more, in thousands of pixels.
    constexpr int antialiasing = 16;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (3000 * amplora::test::sanitizerSlowdown);
    int differing = 0;

    do
    {
        runFor (20);
        differing = 0;

        for (auto area : r.areas)
        {
            area = window.getLocalArea (nullptr, area).getIntersection (window.getLocalBounds());
            const auto shown = amplora::test::shownOnScreen (window, area);
            const auto fresh = window.createComponentSnapshot (area);
            differing += shown.isValid() ? amplora::test::countDifferingPixels (shown, fresh, antialiasing) : area.getWidth() * area.getHeight();
        }
    } while (differing > 0 && juce::Time::getMillisecondCounter() < deadline);

    // Whatever is left open ends before the next round.
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState (0);
        runFor (50);
    }

    return differing;
}
} // namespace

// The test clicks with the real pointer, on a display of its own: on the shared one the click
// would land on whatever window is on top at that spot, another test's main window included.
TEST (ClosedWindowRepaint, TheMainWindowShowsItselfAgainWhereAMenuOrDialogClosedOnABusyMachine)
{
    AMPLORA_RUN_AGAIN_THROUGH (amplora::test::onADisplayOfItsOwn());
    AMPLORA_SKIP_WITHOUT_WINDOW_MANAGER();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;

    for (const auto& closing : closingCases())
    {
        SCOPED_TRACE (closing.what.toStdString());
        AmploraApplication::MainWindow window;
        window.toFront (true);
        runFor (300);

        // Other test programs' windows on the shared display would hide what it shows.
        amplora::test::keepAboveOtherPrograms (window);
        runFor (300);

        if (closing.prepare)
            closing.prepare (*dynamic_cast<MainContentComponent*> (window.getContentComponent()));

        // A picture is left behind only when the X events arrive in an unlucky order: each
        // case runs several times.
        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE (round);
            auto& content = *dynamic_cast<MainContentComponent*> (window.getContentComponent());
            int differing = 0;

            // A menu closes unchosen when the window manager reconfigures the window it blocks,
            // as other test programs' windows come and go: the round runs again then.
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                differing = closeOnABusyMachine (closing, round, window);

                if (differing != 0 || closing.done (content, round))
                    break;
            }

            EXPECT_EQ (differing, 0) << "pixels still showing a closed window, or covered by another window";
            EXPECT_TRUE (closing.done (content, round));
        }
    }
}
