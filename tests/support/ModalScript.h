#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace amplora::test
{
/** Plays a user's part against the program's modal dialogs and message boxes while they run
    for real: each step waits until the component on top of the modal stack is what it
    expects, then acts on it (ticks a box, types, clicks a button). A step that is not reached
    in time ends the modal component on top and leaves a failure behind, so a test never
    hangs on a dialog it did not expect. */
class ModalScript : private juce::Timer
{
public:
    struct Step
    {
        juce::String expected; ///< what the step waits for, for the failure message
        std::function<bool (juce::Component& modal)> until;
        std::function<void (juce::Component& modal)> then;
    };

    explicit ModalScript (std::vector<Step> steps, int patienceMs = 30000);
    ~ModalScript() override;

    /** True once every step has acted. */
    bool isFinished() const noexcept { return m_next >= m_steps.size(); }

    /** Empty unless a step was never reached. */
    juce::String failure;

    //==============================================================================
    /** Waits for a modal window with this title (a dialog's or a message box's), then acts. */
    static Step onWindow (const juce::String& title, std::function<void (juce::Component& modal)> action);

    /** Waits for a modal window with this title and clicks its button with this text. */
    static Step clickIn (const juce::String& title, const juce::String& buttonText);

    //==============================================================================
    /** The first component below root (root included) of type T that satisfies the test. */
    template <typename T>
    static T* find (juce::Component& root, std::function<bool (T&)> test = {})
    {
        if (auto* typed = dynamic_cast<T*> (&root))
            if (! test || test (*typed))
                return typed;

        for (auto* child : root.getChildren())
            if (auto* found = find<T> (*child, test))
                return found;

        return nullptr;
    }

    /** The button below root whose text is this one, or null. */
    static juce::Button* findButton (juce::Component& root, const juce::String& text);

    /** The items of a popup menu below root, in their order: pressing one's `press` action
        chooses it as a click would. */
    static std::vector<juce::AccessibilityHandler*> menuItems (juce::Component& root);

    /** The title of a modal window: its name, or the title of the AlertWindow or
        DialogWindow it is or sits in. */
    static juce::String titleOf (juce::Component& modal);

private:
    void timerCallback() override;

    std::vector<Step> m_steps;
    size_t m_next = 0;
    const int m_patienceMs;
    juce::uint32 m_deadline = 0;
};
} // namespace amplora::test
