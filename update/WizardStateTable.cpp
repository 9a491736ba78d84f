/*
 * Fixed screens for each wizard state, plus two pure functions the wizard consults on every event:
 * actionFor gives what to do, and screenAfter gives what to show next. Only two transitions depend
 * on more than state and event. The screen after ReadyToUpdate depends on whether the upload
 * started, and the screen after a failed upload depends on the link state.
 */
#include "update/WizardStateTable.h"

#include "device/AmploraCom.h"

namespace WizardStateTable
{
namespace
{
    const Screen awaitingUpdateMode { AwaitingUpdateMode, 1, AwaitingUpdateMode, "Awaiting update mode", false, CancelButton::Unchanged };
    const Screen readyToUpdate { ReadyToUpdate, 2, ReadyToUpdate, "Update", true, CancelButton::Unchanged };
    const Screen updating { Updating, 3, Updating, "Updating", false, CancelButton::Disabled };
    // This keeps the state of failedAwaitingUpdateMode, so it likewise waits for BootModeDetected,
    // but it shows the texts numbered 7.
    const Screen uploadNotStarted { FailedAwaitingUpdateMode, 4, UploadNotStartedTexts, "Awaiting update mode", false, CancelButton::Enabled };
    const Screen complete { UpdateComplete, 4, UpdateComplete, "OK", true, CancelButton::Hidden };
    const Screen failedInUpdateMode { FailedInUpdateMode, 4, FailedInUpdateMode, "Next", true, CancelButton::Enabled };
    const Screen failedAwaitingUpdateMode { FailedAwaitingUpdateMode, 4, FailedAwaitingUpdateMode, "Awaiting update mode", false, CancelButton::Enabled };

    /** An upload that did not end with the carried firmware running: retry at once from update
    mode, or wait for the user to bring the amplifier there. */
    Screen failedUpdate (int linkState)
    {
        // In the boot loader, Next leads straight back to readyToUpdate. Otherwise the wizard
        // waits for BootModeDetected.
        return linkState == BaseCom::ConnectedToBoot ? failedInUpdateMode : failedAwaitingUpdateMode;
    }
} // namespace

Screen initialScreen (int firmwareMatch)
{
    // Only DeviceNewer chooses NewerFirmware; every other match value opens on UpdateRequired.
    const auto state = firmwareMatch == AmploraCom::DeviceNewer ? NewerFirmware : UpdateRequired;
    return { state, 0, state, "Next", true, CancelButton::Enabled };
}

Action actionFor (int state, int event)
{
    // The dialog cannot be left while the amplifier is being written.
    if (event == CancelPressed)
        return state == Updating || state == UpdateComplete ? Action::None : Action::ExitCancelled;

    // Events from the link never cause an action; they only change the screen.
    if (event != NextPressed)
        return Action::None;

    switch (state)
    {
        case UpdateRequired:
        case NewerFirmware:
            return Action::EraseNBoot;
        case ReadyToUpdate:
            return Action::StartUpload;
        case UpdateComplete:
            return Action::ExitCompleted;
        // Next in FailedInUpdateMode also takes no action here, yet screenAfter still moves it to
        // readyToUpdate.
        default:
            return Action::None;
    }
}

std::optional<Screen> screenAfter (int state, int event, int linkState, bool uploadStarted)
{
    switch (state)
    {
        case UpdateRequired:
        case NewerFirmware:
            if (event == NextPressed)
                return awaitingUpdateMode;
            break;

        case AwaitingUpdateMode:
        case FailedAwaitingUpdateMode:
            if (event == BootModeDetected)
                return readyToUpdate;
            break;

        case ReadyToUpdate:
            if (event == NextPressed)
                return uploadStarted ? updating : uploadNotStarted;
            break;

        case Updating:
            if (event == UpdateFinished)
                return complete;
            if (event == TimedOut || event == UpdateNotTaken)
                return failedUpdate (linkState);
            break;

        case FailedInUpdateMode:
            if (event == NextPressed)
                return readyToUpdate;
            break;

        default:
            break;
    }

    // Nothing is returned for UpdateComplete's Next too, since the dialog ends there.
    return std::nullopt;
}
} // namespace WizardStateTable
