/*
 * Checks the wizard's state table against a full list of transitions. Each entry gives a state, an
 * event and the link state, and whether the upload started, together with the action actionFor
 * must return and the screen screenAfter must give. The headline of each screen is checked against
 * the wizard's table of texts. Further tests fix the opening screen for each firmware comparison,
 * pin exact wording in several texts, and check the progress formula and the default timings.
 */
#include <gtest/gtest.h>

#include "device/AmploraCom.h"
#include "update/FWUpdateWizard.h"
#include "update/WizardStateTable.h"

#include <map>

using namespace WizardStateTable;

namespace
{
// All states and events the wizard has; the ignored-pairs test walks their cross product.
constexpr int allStates[] = { UpdateRequired, AwaitingUpdateMode, ReadyToUpdate, Updating, UpdateComplete, FailedAwaitingUpdateMode, FailedInUpdateMode, NewerFirmware };
constexpr int allEvents[] = { CancelPressed, NextPressed, BootModeDetected, UpdateFinished, TimedOut, UpdateNotTaken };

struct Transition
{
    // linkState and uploadStarted feed only screenAfter; actionFor sees only the state and the
    // event.
    int state, event, linkState;
    bool uploadStarted;
    Action action;
    // Empty where the transition leaves the wizard, as every Cancel and the final Next do.
    std::optional<Screen> screen;
    const char* headline; // of the screen's texts, checked against the table of texts
};

constexpr int inBoot = BaseCom::ConnectedToBoot;
constexpr int inAppl = BaseCom::ConnectedToAppl;
constexpr int searching = BaseCom::Searching;

// Shared by the two Next presses that erase and reboot: step 1, Next labelled with the wait and
// disabled, and Cancel left as it was.
const Screen awaiting { AwaitingUpdateMode, 1, 1, "Awaiting update mode", false, CancelButton::Unchanged };
const Screen ready { ReadyToUpdate, 2, 2, "Update", true, CancelButton::Unchanged };

// Every transition the wizard makes; any other pair of state and event is ignored.
const Transition transitions[] = {
    { UpdateRequired, NextPressed, inAppl, false, Action::EraseNBoot, awaiting, "Enable Firmware Update Mode" },
    { NewerFirmware, NextPressed, inAppl, false, Action::EraseNBoot, awaiting, "Enable Firmware Update Mode" },
    { AwaitingUpdateMode, BootModeDetected, inBoot, false, Action::None, ready, "Firmware Update" },
    { FailedAwaitingUpdateMode, BootModeDetected, inBoot, false, Action::None, ready, "Firmware Update" },
    { FailedInUpdateMode, NextPressed, inBoot, false, Action::None, ready, "Firmware Update" },
    { ReadyToUpdate, NextPressed, inBoot, true, Action::StartUpload, Screen { Updating, 3, 3, "Updating", false, CancelButton::Disabled }, "Firmware Updating" },
    { ReadyToUpdate, NextPressed, searching, false, Action::StartUpload, Screen { FailedAwaitingUpdateMode, 4, UploadNotStartedTexts, "Awaiting update mode", false, CancelButton::Enabled }, "Firmware Update Failed!" },
    { Updating, UpdateFinished, inAppl, false, Action::None, Screen { UpdateComplete, 4, 4, "OK", true, CancelButton::Hidden }, "Firmware Update Complete!" },
    { Updating, TimedOut, inBoot, false, Action::None, Screen { FailedInUpdateMode, 4, 6, "Next", true, CancelButton::Enabled }, "Firmware Update Failed!" },
    { Updating, TimedOut, searching, false, Action::None, Screen { FailedAwaitingUpdateMode, 4, 5, "Awaiting update mode", false, CancelButton::Enabled }, "Firmware Update Failed!" },
    { Updating, TimedOut, BaseCom::UpdatingFirmware, false, Action::None, Screen { FailedAwaitingUpdateMode, 4, 5, "Awaiting update mode", false, CancelButton::Enabled }, "Firmware Update Failed!" },
    { Updating, UpdateNotTaken, inAppl, false, Action::None, Screen { FailedAwaitingUpdateMode, 4, 5, "Awaiting update mode", false, CancelButton::Enabled }, "Firmware Update Failed!" },
    { UpdateRequired, CancelPressed, inAppl, false, Action::ExitCancelled, std::nullopt, nullptr },
    { NewerFirmware, CancelPressed, inAppl, false, Action::ExitCancelled, std::nullopt, nullptr },
    { AwaitingUpdateMode, CancelPressed, searching, false, Action::ExitCancelled, std::nullopt, nullptr },
    { ReadyToUpdate, CancelPressed, inBoot, false, Action::ExitCancelled, std::nullopt, nullptr },
    { FailedAwaitingUpdateMode, CancelPressed, searching, false, Action::ExitCancelled, std::nullopt, nullptr },
    { FailedInUpdateMode, CancelPressed, inBoot, false, Action::ExitCancelled, std::nullopt, nullptr },
    { UpdateComplete, NextPressed, inAppl, false, Action::ExitCompleted, std::nullopt, nullptr },
};
} // namespace

TEST (WizardStateTable, EveryTransitionGivesItsActionScreenAndTexts)
{
    for (const auto& t : transitions)
    {
        SCOPED_TRACE (juce::String ("state ") + juce::String (t.state) + ", event " + juce::String (t.event) + ", link " + juce::String (t.linkState));

        EXPECT_EQ (actionFor (t.state, t.event), t.action);
        // ReadyToUpdate with Next gives StartUpload for either link. Only the link and
        // uploadStarted decide between the updating screen and the failed screen with its own
        // texts.
        const auto screen = screenAfter (t.state, t.event, t.linkState, t.uploadStarted);
        ASSERT_EQ (screen.has_value(), t.screen.has_value());

        if (screen)
        {
            EXPECT_TRUE (*screen == *t.screen) << "got state " << screen->state << ", texts " << screen->texts << ", next \"" << screen->nextText << "\"";
            // The screen's texts index selects the headline from the same table the wizard shows.
            EXPECT_STREQ (FWUpdateWizard::m_pHeadLines[screen->texts], t.headline);
        }
    }
}

TEST (WizardStateTable, EveryOtherEventIsIgnoredWhateverTheLink)
{
    // Only the pair matters here, so a pair listed for any link is left out for all links.
    std::map<std::pair<int, int>, bool> listed;

    for (const auto& t : transitions)
        listed[{ t.state, t.event }] = true;

    for (auto state : allStates)
        for (auto event : allEvents)
        {
            if (listed.count ({ state, event }) != 0)
                continue;

            for (auto link : { searching, inAppl, inBoot, (int) BaseCom::UpdatingFirmware })
            {
                SCOPED_TRACE (juce::String ("state ") + juce::String (state) + ", event " + juce::String (event) + ", link " + juce::String (link));
                EXPECT_EQ (actionFor (state, event), Action::None);
                // uploadStarted is true, the value that opens the updating screen, so no flag lets
                // an unlisted pair through.
                EXPECT_FALSE (screenAfter (state, event, link, true).has_value());
            }
        }
}

TEST (WizardStateTable, OpensOnNewerFirmwareOnlyForADeviceThatIsNewer)
{
    const struct
    {
        int match;
        int state;
        const char* headline;
    } cases[] = {
        { AmploraCom::DeviceNewer, NewerFirmware, "Newer Firmware Detected!" },
        { AmploraCom::DeviceOlder, UpdateRequired, "Firmware Update Required!" },
        { AmploraCom::Same, UpdateRequired, "Firmware Update Required!" },
    };

    for (const auto& c : cases)
    {
        // Only DeviceNewer opens on NewerFirmware; an older or the same device both open on
        // UpdateRequired.
        const auto screen = initialScreen (c.match);
        EXPECT_EQ (screen.state, c.state);
        EXPECT_EQ (screen.step, 0);
        EXPECT_EQ (screen.nextText, "Next");
        EXPECT_TRUE (screen.nextEnabled);
        EXPECT_EQ (screen.cancel, CancelButton::Enabled);
        EXPECT_STREQ (FWUpdateWizard::m_pHeadLines[screen.texts], c.headline);
    }
}

TEST (WizardTexts, KeepTheirBlanksBreaksAndSpellings)
{
    // The texts are pinned character for character, double blanks and trailing line breaks
    // included. One text has two blanks before "Wait" and the other has one.
    const juce::String notStarted (FWUpdateWizard::m_pTexts[UploadNotStartedTexts]);
    EXPECT_TRUE (notStarted.startsWith ("The firmware update could not be started. \n\nIn order"));
    EXPECT_TRUE (notStarted.contains ("from the KORVA.  Wait for power LED"));

    const juce::String retry (FWUpdateWizard::m_pTexts[FailedInUpdateMode]);
    EXPECT_TRUE (retry.endsWith ("press Cancel to abort.\n\n"));

    const juce::String timedOut (FWUpdateWizard::m_pTexts[FailedAwaitingUpdateMode]);
    EXPECT_TRUE (timedOut.contains ("from the KORVA. Wait for power LED"));

    const juce::String newer (FWUpdateWizard::m_pTexts[NewerFirmware]);
    EXPECT_TRUE (newer.contains ("can not be guarantied.\n\n"));
    EXPECT_TRUE (newer.endsWith ("continue working with the never firmware."));

    EXPECT_STREQ (FWUpdateWizard::m_pHeadLines[7], "Firmware Update Failed!");
}

TEST (WizardProgress, RunsAheadButNeverPastTheUpload)
{
    const struct
    {
        // Expected is the smaller of shown plus step and the upload's progress. For example, 40
        // plus 14 gives 54 below 100, but an upload at 45 holds it to 45.
        int shown, upload, step, expected;
    } cases[] = {
        { 0, 100, 5, 5 }, // ahead of an upload further on
        { 40, 100, 14, 54 },
        { 40, 45, 14, 45 }, // held back by the upload
        { 60, 0, 9, 0 }, // the amplifier is off the bus restarting
        { 85, 100, 14, 99 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FWUpdateWizard::nextProgress (c.shown, c.upload, c.step), c.expected) << c.shown << " " << c.upload << " " << c.step;
}

TEST (WizardTiming, DefaultsAreWhatTheUserSees)
{
    const WizardTiming timing;
    EXPECT_EQ (timing.passMs, 200);
    EXPECT_EQ (timing.passLimit, 150);
    EXPECT_EQ (timing.settleMs, 1000);
    EXPECT_EQ (timing.dispatchRoundMs, 100);

    // The upload's own pace, which the time-out leaves room for.
    const LinkTiming link;
    EXPECT_EQ (link.uploadTickMs, 20);
    EXPECT_EQ (link.blockPauseMs, 20);

    // The link gives up on an upload no sooner than the wizard does: else a boot loader
    // restarting late is reported failed, and another upload can be started into it.
    EXPECT_GE (link.uploadFinishMs, timing.passLimit * timing.passMs);
}
