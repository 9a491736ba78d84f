/*
 * Plays a ModalScript on a 20 ms timer: each tick takes the component on top of the modal stack
 * and, when it passes the next step's until, advances, restarts the deadline and runs that step's
 * then. Each step gets its own patience window, counted from the previous step's action or from
 * construction. Once a deadline passes, failure records what was expected and what was on top, the
 * remaining steps are skipped and the top modal is ended with result 0. The static helpers search
 * a component tree for titles, buttons and menu items.
 */
#include "support/ModalScript.h"

namespace amplora::test
{
ModalScript::ModalScript (std::vector<Step> steps, int patienceMs)
    : m_steps (std::move (steps)), m_patienceMs (patienceMs)
{
    // The first step's deadline; unsigned millisecond arithmetic, as with the counter it is
    // compared against.
    m_deadline = juce::Time::getMillisecondCounter() + (juce::uint32) m_patienceMs;
    startTimer (20);
}

ModalScript::~ModalScript()
{
    stopTimer();
}

void ModalScript::timerCallback()
{
    if (isFinished())
    {
        stopTimer();
        return;
    }

    auto& step = m_steps[m_next];
    auto* modal = juce::Component::getCurrentlyModalComponent();

    if (modal != nullptr && step.until (*modal))
    {
        // Advancing before then runs means that, if then does not return until another modal
        // closes, ticks in the meantime already look for the next step instead of matching this
        // one again.
        ++m_next;
        m_deadline = juce::Time::getMillisecondCounter() + (juce::uint32) m_patienceMs;
        step.then (*modal);
        return;
    }

    if (juce::Time::getMillisecondCounter() > m_deadline)
    {
        failure << "never saw: " << step.expected
                << (modal != nullptr ? " (on top: \"" + titleOf (*modal) + "\")" : juce::String (" (nothing modal)")) << "\n";
        // Skipping the remaining steps makes isFinished true, so the next tick stops the timer.
        m_next = m_steps.size();
        stopTimer();

        // Ends the unexpected modal so the code waiting on it returns instead of hanging the test.
        if (modal != nullptr)
            modal->exitModalState (0);
    }
}

std::vector<juce::AccessibilityHandler*> ModalScript::menuItems (juce::Component& root)
{
    std::vector<juce::AccessibilityHandler*> items;

    // Depth first, a component before its children, so the items come in component order.
    if (auto* handler = root.getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
        items.push_back (handler);

    for (auto* child : root.getChildren())
        for (auto* item : menuItems (*child))
            items.push_back (item);

    return items;
}

juce::String ModalScript::titleOf (juce::Component& modal)
{
    // A component inside a DialogWindow takes the window's name, so a dialog's content matches its
    // title too.
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (&modal))
        return alert->getName();

    if (auto* dialog = dynamic_cast<juce::DialogWindow*> (&modal))
        return dialog->getName();

    if (auto* dialog = modal.findParentComponentOfClass<juce::DialogWindow>())
        return dialog->getName();

    return modal.getName();
}

ModalScript::Step ModalScript::onWindow (const juce::String& title, std::function<void (juce::Component&)> action)
{
    return { "a window titled \"" + title + "\"",
             [title] (juce::Component& modal)
             { return titleOf (modal) == title; },
             std::move (action) };
}

ModalScript::Step ModalScript::clickIn (const juce::String& title, const juce::String& buttonText)
{
    return onWindow (title, [buttonText] (juce::Component& modal)
                     {
                         // Without a button of this text the window is ended with result 0, so the
                         // test goes on instead of waiting.
                         if (auto* button = findButton (modal, buttonText))
                             button->triggerClick();
                         else
                             modal.exitModalState (0); });
}

juce::Button* ModalScript::findButton (juce::Component& root, const juce::String& text)
{
    return find<juce::Button> (root, [text] (juce::Button& b)
                               { return b.getButtonText() == text; });
}
} // namespace amplora::test
