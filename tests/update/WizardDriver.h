#pragma once

#include "update/FWUpdateWizard.h"

#include <functional>
#include <vector>

namespace amplora::test
{
/** Plays a script against the firmware update wizard while its real dialog runs: each step
    waits until the wizard shows what it expects, then acts (clicks a button, changes the
    amplifier). A step that waits too long closes the dialog and leaves a failure behind,
    so a test never hangs on a wizard that went astray. */
class WizardDriver : private juce::Timer
{
public:
    struct Step
    {
        juce::String expected; ///< what the step waits for, for the failure message
        std::function<bool (FWUpdateWizard&)> until;
        /** What the step does on that screen; none for a step that only looks, which also
            passes on a screen the wizard shows only between two rounds. */
        std::function<void (FWUpdateWizard&)> then;
    };

    explicit WizardDriver (std::vector<Step> steps, int patienceMs = 60000);
    ~WizardDriver() override;

    /** Empty unless a step was never reached. */
    juce::String failure;

    /** Every state the wizard was seen in, without repeats. */
    std::vector<int> statesSeen;

    /** The headline and the text the wizard showed last. */
    juce::String lastHeadline, lastText;

    //==============================================================================
    /** Waits for this headline with Next enabled, then clicks Next. */
    static Step clickNextOn (const juce::String& headline);

    /** Waits for this headline, then clicks Cancel. */
    static Step clickCancelOn (const juce::String& headline);

    /** Waits for this headline and text, then clicks Cancel. */
    static Step clickCancelOn (const juce::String& headline, const juce::String& text);

    /** Waits for this headline, then does something else. */
    static Step on (const juce::String& headline, std::function<void (FWUpdateWizard&)> action);

    /** Waits for a condition, then does something. */
    static Step when (const juce::String& expected, std::function<bool (FWUpdateWizard&)> until, std::function<void (FWUpdateWizard&)> action);

private:
    void timerCallback() override;
    void shown (FWUpdateWizard& wizard);
    void seen (int state);

    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    const int m_PatienceMs;
    juce::uint32 m_Deadline = 0;
};
} // namespace amplora::test
