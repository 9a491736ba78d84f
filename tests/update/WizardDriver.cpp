/*
 * Steps a running firmware update wizard through a script from a timer. Every 5 ms it finds the
 * modal dialog holding an FWUpdateWizard, records its state, headline and text, and checks the
 * current step's condition. When the condition holds, it advances and runs the step's action; when
 * the step's patience runs out, it records a failure and closes the dialog. It also hooks the
 * wizard's screen-shown callback, so a screen that appears and is replaced between two timer
 * rounds can still satisfy steps that only watch.
 */
#include "WizardDriver.h"

namespace amplora::test
{
WizardDriver::WizardDriver (std::vector<Step> steps, int patienceMs)
    : m_Steps (std::move (steps)),
      m_PatienceMs (patienceMs)
{
    // The deadline restarts each time a step is passed, so patience applies to each step, not to
    // the whole script.
    m_Deadline = juce::Time::getMillisecondCounter() + (juce::uint32) m_PatienceMs;
    startTimer (5);
}

WizardDriver::~WizardDriver()
{
    stopTimer();
}

void WizardDriver::timerCallback()
{
    // Before the dialog opens, or after it closes, there is no wizard and the round does nothing.
    auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    auto* wizard = dialog != nullptr ? dynamic_cast<FWUpdateWizard*> (dialog->getContentComponent()) : nullptr;

    if (wizard == nullptr)
        return;

    // The state it opened in; from then on each screen as it is shown, however briefly.
    if (wizard->onScreenShown == nullptr)
    {
        // The hook is installed only once, when onScreenShown is still empty. The lambda keeps
        // both this and the wizard pointer.
        seen (wizard->getState());
        wizard->onScreenShown = [this, wizard]
        { shown (*wizard); };
    }

    lastHeadline = wizard->getHeadline();
    lastText = wizard->getText();

    // Once the script has ended, rounds only keep the last headline and text up to date.
    if (m_Next >= m_Steps.size())
        return;

    auto& step = m_Steps[m_Next];

    if (step.until (*wizard))
    {
        // The step is advanced before its action runs. If the action makes the wizard show a
        // screen at once, shown() then checks the next step, not this one.
        ++m_Next;
        m_Deadline = juce::Time::getMillisecondCounter() + (juce::uint32) m_PatienceMs;

        if (step.then != nullptr)
            step.then (*wizard);
    }
    else if (juce::Time::getMillisecondCounter() > m_Deadline)
    {
        // expected gives the step's own wording of what it waited for, for example a quoted
        // headline followed by "with Next enabled".
        failure = "waited in vain for " + step.expected + "; the wizard shows \"" + lastHeadline + "\"";
        // Marks the script as done, so no further step runs while the dialog closes.
        m_Next = m_Steps.size();
        dialog->exitModalState (0);
    }
}

void WizardDriver::shown (FWUpdateWizard& wizard)
{
    seen (wizard.getState());

    // A screen the wizard leaves before the next round counts for a step that only looks for
    // it. A step that acts waits for a round: it acts on the screen it sees then, never on
    // the one after a screen already gone.
    while (m_Next < m_Steps.size() && m_Steps[m_Next].then == nullptr && m_Steps[m_Next].until (wizard))
    {
        ++m_Next;
        m_Deadline = juce::Time::getMillisecondCounter() + (juce::uint32) m_PatienceMs;
    }
}

// Only a repeat of the last entry is dropped, so a state that comes back after another one is
// recorded again.
void WizardDriver::seen (int state)
{
    if (statesSeen.empty() || statesSeen.back() != state)
        statesSeen.push_back (state);
}

//==============================================================================
WizardDriver::Step WizardDriver::when (const juce::String& expected, std::function<bool (FWUpdateWizard&)> until, std::function<void (FWUpdateWizard&)> action)
{
    return { expected, std::move (until), std::move (action) };
}

WizardDriver::Step WizardDriver::on (const juce::String& headline, std::function<void (FWUpdateWizard&)> action)
{
    return when (
        "\"" + headline + "\"", [headline] (FWUpdateWizard& w)
        { return w.getHeadline() == headline; },
        std::move (action));
}

WizardDriver::Step WizardDriver::clickNextOn (const juce::String& headline)
{
    return when (
        "\"" + headline + "\" with Next enabled",
        [headline] (FWUpdateWizard& w)
        { return w.getHeadline() == headline && w.getNextButton().isEnabled(); },
        [] (FWUpdateWizard& w)
        { w.getNextButton().triggerClick(); });
}

WizardDriver::Step WizardDriver::clickCancelOn (const juce::String& headline)
{
    return on (headline, [] (FWUpdateWizard& w)
               { w.getCancelButton().triggerClick(); });
}

WizardDriver::Step WizardDriver::clickCancelOn (const juce::String& headline, const juce::String& text)
{
    // The message shows only the first 40 characters of the expected text.
    return when (
        "\"" + headline + "\" with its text \"" + text.substring (0, 40) + "...\"",
        [headline, text] (FWUpdateWizard& w)
        { return w.getHeadline() == headline && w.getText() == text; },
        [] (FWUpdateWizard& w)
        { w.getCancelButton().triggerClick(); });
}
} // namespace amplora::test
