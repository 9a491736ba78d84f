#pragma once

#include "app/MessageBoxes.h"

#include <deque>
#include <vector>

namespace amplora::test
{
/** Message boxes answered from a script instead of by a user: every box shown is recorded,
    and each question takes the next scripted answer. A question with no answer left fails the
    test and is answered with the last button (Cancel). */
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        juce::MessageBoxIconType icon;
        juce::String title, text;
        int buttons = 1;
    };

    /** Queues the answer to the next question: for two buttons 1 first / 0 second, for three
        buttons as askThreeButtons returns. */
    ScriptedMessageBoxes& answer (int button);

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override;
    bool askTwoButtons (juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&, const juce::String&) override;
    int askThreeButtons (juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&, const juce::String&, const juce::String&) override;

    /** Titles of every box shown so far, in order. */
    juce::StringArray titles() const;

    std::vector<Shown> shown;
    std::deque<int> answers;

private:
    int nextAnswer (int fallback);
};
} // namespace amplora::test
