/*
 * Tests the password entry panel on its own, then the modal dialog that hosts it. The panel tests
 * drive it through its accessors and a Recorder listener, and deliver each click by running the
 * message loop. The dialog tests post their steps with callAsync before calling ask(), so the
 * steps run inside the dialog's modal loop. A ten-second timer closes a dialog that is still open,
 * so that case fails instead of hanging. One dialog serves every case, so each run also shows that
 * the entry was emptied after the run before it.
 */
#include <gtest/gtest.h>

#include "app/PasswordDialog.h"
#include "support/Snapshots.h"
#include "support/WindowManager.h"

#include <functional>
#include <optional>
#include <vector>

namespace
{
/** Records what a PasswordComponent reports. */
struct Recorder : PasswordComponent::Listener
{
    // Keeps every password sent, in order, so a test can tell one send from two.
    void passwordEntered (PasswordComponent&, const juce::String& password) override { entered.add (password); }
    void passwordEscaped (PasswordComponent&) override { ++escapes; }

    juce::StringArray entered;
    int escapes = 0;
};

/** Clicks a button the way a user's click ends up: asynchronously, then delivered. */
void click (juce::Button& button)
{
    // triggerClick posts the click instead of handling it at once, so the 20 ms dispatch loop is
    // what delivers it; checks made before that would still see the state from before the click.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

void type (PasswordComponent& component, const juce::String& text)
{
    // The false asks the TextEditor for no change message, so only the text changes, as if typed;
    // the tests then watch what OK, Return and Escape do with it.
    component.getEntry().setText (text, false);
}
} // namespace

TEST (PasswordComponent, StartsAsTheDialogShowsIt)
{
    PasswordComponent component;

    EXPECT_EQ (component.getName(), "PasswordComponent");
    EXPECT_EQ (component.getTitleText(), "Enter password");
    EXPECT_EQ (component.getWidth(), 360);
    EXPECT_EQ (component.getHeight(), 120);
    EXPECT_EQ (component.getOkButton().getName(), "OKButton");
    EXPECT_EQ (component.getOkButton().getButtonText(), "OK");
    EXPECT_EQ (component.getEntry().getName(), "PasswordTextfield");
    EXPECT_TRUE (component.getEntry().isEmpty());
    EXPECT_FALSE (component.getEntry().isMultiLine());
    EXPECT_EQ (component.getEntry().getPasswordCharacter(), PasswordComponent::maskCharacter);
    EXPECT_EQ (component.getShowTextButton().getButtonText(), "Show text");
    EXPECT_FALSE (component.getShowTextButton().getToggleState());
}

TEST (PasswordComponent, OkSendsTheTextOnceAndStartsAfresh)
{
    PasswordComponent component;
    Recorder recorder;
    component.addListener (&recorder);

    // The entry is still empty here, so the listener must get nothing.
    click (component.getOkButton());
    EXPECT_TRUE (recorder.entered.isEmpty()) << "an empty entry sends nothing";

    type (component, "cancel");
    // Shown in clear before OK, so the checks after the send can see that OK restores the mask.
    click (component.getShowTextButton());
    ASSERT_TRUE (component.getShowTextButton().getToggleState());
    EXPECT_EQ (component.getEntry().getPasswordCharacter(), 0) << "shown in clear";

    click (component.getOkButton());
    EXPECT_EQ (recorder.entered, juce::StringArray ({ "cancel" })) << "a typed cancel is a password";
    EXPECT_EQ (recorder.escapes, 0);
    EXPECT_TRUE (component.getEntry().isEmpty());
    EXPECT_FALSE (component.getShowTextButton().getToggleState());
    EXPECT_EQ (component.getEntry().getPasswordCharacter(), PasswordComponent::maskCharacter);

    // The send above emptied the entry, so this OK sends nothing and the count stays at one.
    click (component.getOkButton());
    EXPECT_EQ (recorder.entered.size(), 1);

    // The recorder is declared after the component and so is destroyed before it; removing it here
    // keeps the component from holding a pointer to a destroyed listener.
    component.removeListener (&recorder);
}

TEST (PasswordComponent, ShowTextTogglesTheMask)
{
    PasswordComponent component;
    type (component, "secret");

    // Three clicks go shown, masked, shown; the typed text must survive each toggle unchanged.
    for (const bool shown : { true, false, true })
    {
        click (component.getShowTextButton());
        EXPECT_EQ (component.getShowTextButton().getToggleState(), shown);
        EXPECT_EQ (component.getEntry().getPasswordCharacter(), shown ? 0 : PasswordComponent::maskCharacter);
        EXPECT_EQ (component.getEntry().getText(), "secret");
    }

    // Called while the text is shown in clear, so it must both empty the entry and bring the mask
    // back.
    component.clearEntry();
    EXPECT_TRUE (component.getEntry().isEmpty());
    EXPECT_EQ (component.getEntry().getPasswordCharacter(), PasswordComponent::maskCharacter);
}

TEST (Snapshots, PasswordComponent)
{
    for (const bool shown : { false, true })
    {
        PasswordComponent component;
        type (component, "open sesame");

        if (shown)
            click (component.getShowTextButton());

        amplora::test::snapshot (component, shown ? "PasswordComponent-text-shown" : "PasswordComponent-masked");
    }
}

//==============================================================================
namespace
{
/** What the user does in the dialog, once its modal loop runs. */
using Step = std::function<void (PasswordDialog&)>;

/** Types a key where the user types: into the entry, once the window manager has given the
    dialog the focus (other tests' windows may hold it for a moment). */
void pressKey (PasswordDialog& dialog, int keyCode)
{
    auto& entry = dialog.getComponent().getEntry();

    // Up to 300 tries of 10 ms, about three seconds, grabbing the focus again on each try.
    for (int tries = 0; tries < 300 && ! entry.hasKeyboardFocus (false); ++tries)
    {
        entry.grabKeyboardFocus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    ASSERT_TRUE (entry.hasKeyboardFocus (false));
    auto* peer = dialog.getWindow()->getPeer();
    ASSERT_NE (peer, nullptr);
    // Sent through the window's peer, as the platform would send it, so the key takes the normal
    // route to the focused entry.
    peer->handleKeyPress (juce::KeyPress (keyCode));
}

/** Runs the dialog, with the steps taken from inside its modal loop. A dialog still open
    after the steps is closed by a guard, which fails the test, so that nothing hangs. */
std::optional<juce::String> askWith (PasswordDialog& dialog, std::vector<Step> steps)
{
    // The steps are copied into the callback, and the dialog is captured by reference; the
    // callback runs inside ask() below, while the dialog is still alive.
    juce::MessageManager::callAsync ([&dialog, steps]
                                     {
                                         for (const auto& step : steps)
                                             step (dialog); });

    struct Guard : juce::Timer
    {
        explicit Guard (PasswordDialog& d) : dialog (d) { startTimer (10000); }
        void timerCallback() override
        {
            stopTimer();
            ADD_FAILURE() << "the dialog did not close";
            // Hiding the window ends ask() with no answer, the same way the closeWindow step does.
            dialog.getWindow()->setVisible (false);
        }
        PasswordDialog& dialog;
    } guard (dialog);

    // The guard is destroyed when this returns, and that stops its timer, so a dialog that closed
    // in time leaves no failure pending.
    return dialog.ask();
}

const Step typeSecret = [] (PasswordDialog& d)
{ type (d.getComponent(), "secret"); };
const Step typeCancel = [] (PasswordDialog& d)
{ type (d.getComponent(), "cancel"); };
const Step pressReturn = [] (PasswordDialog& d)
{ pressKey (d, juce::KeyPress::returnKey); };
const Step pressEscape = [] (PasswordDialog& d)
{ pressKey (d, juce::KeyPress::escapeKey); };
const Step clickOk = [] (PasswordDialog& d)
{ d.getComponent().getOkButton().triggerClick(); };
const Step closeWindow = [] (PasswordDialog& d)
{ d.getWindow()->setVisible (false); };
// Run between Return and Escape: Return on an empty entry must leave the dialog modal.
const Step stillOpen = [] (PasswordDialog& d)
{ EXPECT_TRUE (d.getWindow()->isCurrentlyModal()); };
} // namespace

TEST (PasswordDialog, AsksInARealWindow)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::optional<juce::String> expected;
    };

    const Case cases[] = {
        { "Return", { typeSecret, pressReturn }, "secret" },
        { "OK with a typed cancel", { typeCancel, clickOk }, "cancel" },
        { "Escape", { typeSecret, pressEscape }, std::nullopt },
        { "Return on an empty entry, then Escape", { pressReturn, stillOpen, pressEscape }, std::nullopt },
        { "closed without an entry", { closeWindow }, std::nullopt },
    };

    PasswordDialog dialog ("Enter password");

    // One dialog for every case: a run must never find the entry of the run before it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (askWith (dialog, c.steps), c.expected);
        EXPECT_FALSE (dialog.getWindow()->isVisible());
        // An emptied entry here is what keeps the next case from finding this case's text.
        EXPECT_TRUE (dialog.getComponent().getEntry().isEmpty());
    }

    auto* window = dialog.getWindow();
    EXPECT_EQ (window->getName(), "Enter password");
    // A title bar height of 0 means the window draws no title bar, so the panel is the whole
    // window.
    EXPECT_EQ (window->getTitleBarHeight(), 0);
    EXPECT_EQ (window->getContentComponent(), &dialog.getComponent());
    EXPECT_EQ (dialog.getComponent().getBounds().getWidth(), 360);
    EXPECT_EQ (dialog.getComponent().getBounds().getHeight(), 120);
}
