#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace amplora::test
{
ScriptedMessageBoxes& ScriptedMessageBoxes::answer (int button)
{
    answers.push_back (button);
    return *this;
}

void ScriptedMessageBoxes::showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    shown.push_back ({ icon, title, text, 1 });
}

bool ScriptedMessageBoxes::askTwoButtons (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text, const juce::String&, const juce::String&)
{
    shown.push_back ({ icon, title, text, 2 });
    return nextAnswer (0) == 1;
}

int ScriptedMessageBoxes::askThreeButtons (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text, const juce::String&, const juce::String&, const juce::String&)
{
    shown.push_back ({ icon, title, text, 3 });
    return nextAnswer (0);
}

juce::StringArray ScriptedMessageBoxes::titles() const
{
    juce::StringArray result;

    for (const auto& box : shown)
        result.add (box.title);

    return result;
}

int ScriptedMessageBoxes::nextAnswer (int fallback)
{
    if (answers.empty())
    {
        ADD_FAILURE() << "unexpected question: " << shown.back().title << " / " << shown.back().text;
        return fallback;
    }

    const auto button = answers.front();
    answers.pop_front();
    return button;
}
} // namespace amplora::test
