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

    /** The answer to one question: a button by its place (for two buttons 1 first / 0
        second, for three as askThreeButtons returns), or by its text ("Yes", "No", "Cancel"),
        whatever buttons the box has. */
    struct Answer
    {
        Answer (int buttonIndex) : button (buttonIndex) {}
        Answer (const char* text) : buttonText (text) {}

        int button = -1;
        juce::String buttonText;
    };

    /** Queues the answer to the next question. */
    ScriptedMessageBoxes& answer (Answer next);

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override;
    bool askTwoButtons (juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&, const juce::String&) override;
    int askThreeButtons (juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&, const juce::String&, const juce::String&) override;

    /** Titles of every box shown so far, in order. */
    juce::StringArray titles() const;

    std::vector<Shown> shown;
    std::deque<Answer> answers;

private:
    /** The next answer as the index of the button among these texts (0 first). */
    int nextAnswer (const juce::StringArray& buttonTexts);
};
} // namespace amplora::test
