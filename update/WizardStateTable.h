#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where the firmware update wizard stands. The value is also the index of the headline and
    text shown, except after an upload that could not be started. */
enum WizardState : int
{
    UpdateRequired = 0,
    AwaitingUpdateMode = 1,
    ReadyToUpdate = 2,
    Updating = 3,
    UpdateComplete = 4,
    FailedAwaitingUpdateMode = 5,
    FailedInUpdateMode = 6,
    NewerFirmware = 8
};

/** What moves the wizard on: its two buttons and what its worker sees on the link. */
enum WizardEvent : int
{
    CancelPressed = 0,
    NextPressed = 1,
    BootModeDetected = 2,
    UpdateFinished = 3, ///< back in application mode with the carried firmware
    TimedOut = 4,
    UpdateNotTaken = 5 ///< back in application mode, but its firmware still differs
};

/** The texts shown for failing to start an upload; no state has this number. */
constexpr int UploadNotStartedTexts = 7;

/** The transitions of the wizard, as pure functions: no link, no component. */
namespace WizardStateTable
{
/** What the wizard does on an event, before it shows the next screen. */
enum class Action
{
    None,
    EraseNBoot, ///< ask the amplifier to restart into its boot loader
    StartUpload, ///< reset the bar and ask the link to upload; its result picks the screen
    ExitCancelled, ///< end the dialog with 0
    ExitCompleted ///< end the dialog with 1
};

enum class CancelButton
{
    Unchanged,
    Enabled,
    Disabled,
    Hidden
};

/** What the wizard shows after a transition. */
struct Screen
{
    int state = UpdateRequired;
    int step = 0;
    int texts = 0; ///< index of the headline and the text
    juce::String nextText;
    bool nextEnabled = true;
    CancelButton cancel = CancelButton::Unchanged;

    bool operator== (const Screen& other) const
    {
        return state == other.state && step == other.step && texts == other.texts && nextText == other.nextText
               && nextEnabled == other.nextEnabled && cancel == other.cancel;
    }
};

/** What the wizard shows when it opens: NewerFirmware for an amplifier whose firmware is
    newer than the carried one (firmwareMatch +1), else UpdateRequired. */
Screen initialScreen (int firmwareMatch);

/** The action an event asks for in a state; None also for an event the state ignores. */
Action actionFor (int state, int event);

/** The screen after an event, given the link's connection state and, for StartUpload,
    whether the link took the upload. Nothing when the state ignores the event or the
    dialog ends. */
std::optional<Screen> screenAfter (int state, int event, int linkState, bool uploadStarted);
} // namespace WizardStateTable
