#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "panels/EQDialog.h"

namespace amplora::test
{
/** Runs a panel's EQ dialog in a modal window that is not on the desktop, so that no display is
    needed, and plays the user's part from inside the run, as the real modal loop lets the main
    window's timer do: user returns the dialog's result (1 OK, 0 Cancel). */
struct ScriptedEqLauncher : EQDialogLauncher
{
    std::function<int (EQDialog&)> user;
    int runs = 0;

    int run (EQDialog& dialog, juce::Component*) override
    {
        ++runs;
        juce::DialogWindow window (title, juce::Colours::white, true, false);
        window.setContentNonOwned (&dialog, true);
        window.enterModalState (false);
        const auto result = user ? user (dialog) : 0;
        window.exitModalState (result);
        window.clearContentComponent();
        return result;
    }
};

/** Answers the dialog's "Save" as a user who picks the file choice (none: cancels), without
    holding F8. */
struct ScriptedSaveChooser : PresetHandler::SaveChooser
{
    juce::File choice;

    bool isPlainTextKeyDown() override { return false; }
    juce::File chooseFile (const juce::File&, const juce::String&) override { return choice; }
    bool confirmOverwrite (const juce::File&) override { return true; }
    void showSaveFailure (const juce::File&, const juce::String& reason) override { ADD_FAILURE() << reason; }
};

/** Chooses a preset of the dialog's list by its name, as the user does. */
inline void choosePresetNamed (EQDialog& dialog, const juce::String& name)
{
    auto& list = dialog.getPresetList();

    for (int index = 0; index < list.getNumItems(); ++index)
        if (list.getItemText (index) == name)
            list.setSelectedId (list.getItemId (index), juce::sendNotificationSync);
}

/** What "Custom..." does on a channel that holds a custom EQ stored under a name, when the
    user confirms the dialog after doing something or nothing in it. The input and output
    panels decide alike; each test gives its channel gain 1 the step 250 first. */
struct CustomEqConfirmation
{
    const char* name;
    juce::String stored; ///< the name the channel shows before
    std::function<void (EQDialog&)> user;
    juce::String shown; ///< the name it shows after OK
    bool changed; ///< what hasChanged() then says
};

inline std::vector<CustomEqConfirmation> customEqConfirmations()
{
    const auto setGain = [] (std::vector<int> steps)
    {
        return [steps] (EQDialog& dialog)
        {
            for (auto step : steps)
                dialog.getGainSlider (0).setValue (step, juce::sendNotificationSync);
        };
    };

    return {
        { "untouched", "Warm", {}, "Warm", false },
        { "an edit moved back, texts aside", "Custom", setGain ({ 300, 250 }), "Custom", false },
        { "a preset chosen", "Warm", [] (EQDialog& dialog)
          { choosePresetNamed (dialog, "Low Cut"); },
          "Low Cut",
          true },
        { "an edit", "Warm", setGain ({ 300 }), "Custom", true },
    };
}
} // namespace amplora::test
