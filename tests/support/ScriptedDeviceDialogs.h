#pragma once

#include "app/ProgramDialog.h"
#include "update/FirmwareUpdateDialog.h"

#include <functional>

namespace amplora::test
{
/** "Programming Done" answered from a script: counts how often it was shown. */
struct ScriptedProgrammingDone final : public ProgrammingDoneDialog
{
    int show (juce::Component*) override
    {
        ++shown;
        return answer;
    }

    int answer = 0; ///< 1: OK with "Enable Synchronization" ticked
    int shown = 0;
};

/** The firmware update wizard, closed at once after what a test has it do meanwhile:
    counts how often it ran. */
struct ScriptedWizard final : public FirmwareUpdateDialog
{
    int run (AmploraCom&) override
    {
        ++runs;

        if (meanwhile != nullptr)
            meanwhile();

        return 0;
    }

    int runs = 0;
    std::function<void()> meanwhile; ///< what happens while the wizard is open
};
} // namespace amplora::test
