/*
 * Message boxes for tests. Each call adds what it showed to shown, and each question takes the
 * next answer queued by answer(). nextAnswer maps a scripted answer, given by button text or by
 * place, to a button index, which askTwoButtons and askThreeButtons turn into their own return
 * values.
 */
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace amplora::test
{
// Returns the object so answers chain: answer ("Yes").answer (0).
ScriptedMessageBoxes& ScriptedMessageBoxes::answer (Answer next)
{
    answers.push_back (std::move (next));
    return *this;
}

void ScriptedMessageBoxes::showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    shown.push_back ({ icon, title, text, 1 });
}

namespace
{
    // Empty button texts stand for the box's default buttons, so an answer by text such as
    // "Cancel" still matches them.
    juce::String orDefault (const juce::String& text, const char* fallback)
    {
        return text.isEmpty() ? juce::String (fallback) : text;
    }
} // namespace

bool ScriptedMessageBoxes::askTwoButtons (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text, const juce::String& first, const juce::String& second)
{
    shown.push_back ({ icon, title, text, 2 });

    // Without an answer the box is left as Escape leaves it: with the second button.
    return nextAnswer ({ orDefault (first, "OK"), orDefault (second, "Cancel") }) == 0;
}

int ScriptedMessageBoxes::askThreeButtons (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text, const juce::String& first, const juce::String& second, const juce::String& third)
{
    shown.push_back ({ icon, title, text, 3 });

    // The first and second buttons give 1 and 2; the third, and Escape, 0.
    const int index = nextAnswer ({ orDefault (first, "Yes"), orDefault (second, "No"), orDefault (third, "Cancel") });
    // Index 0 gives 1, 1 gives 2, and 2 (the third button) gives 0.
    return index < 2 ? index + 1 : 0;
}

juce::StringArray ScriptedMessageBoxes::titles() const
{
    juce::StringArray result;

    for (const auto& box : shown)
        result.add (box.title);

    return result;
}

int ScriptedMessageBoxes::nextAnswer (const juce::StringArray& buttonTexts)
{
    const int last = buttonTexts.size() - 1;

    if (answers.empty())
    {
        ADD_FAILURE() << "unexpected question: " << shown.back().title << " / " << shown.back().text;
        // The last button is Cancel, or the second button of a two-button box.
        return last;
    }

    const auto next = answers.front();
    answers.pop_front();

    if (next.buttonText.isNotEmpty())
    {
        const int index = buttonTexts.indexOf (next.buttonText);

        if (index < 0)
            ADD_FAILURE() << "no button \"" << next.buttonText << "\" in: " << shown.back().title << " ("
                          << buttonTexts.joinIntoString (", ") << ")";

        // A text that names no button counts as the last button, after the failure is reported.
        return index < 0 ? last : index;
    }

    // By place: for two buttons 1 is the first and 0 the second; for three, as returned.
    if (buttonTexts.size() == 2)
        return next.button == 1 ? 0 : 1;

    // For three buttons, 0 picks the last (Cancel), 1 the first and 2 the second.
    return next.button == 0 ? last : next.button - 1;
}
} // namespace amplora::test
