/*
 * Takes snapshots of FWUpdateWizard at its start, mid-upload, completion and failure screens,
 * driving a ConnectedAmplifier rig by hand. The link's own timers are pushed out to an hour, so
 * only tickUntil advances the link, while dispatchUntil runs the message loop for the wizard. Each
 * wait is a poll capped at 2000 rounds that returns the condition's last value, so a test asserts
 * on it rather than hanging.
 */
#include <gtest/gtest.h>

#include "device/AmploraCom.h"
#include "support/ConnectedAmplifier.h"
#include "support/Snapshots.h"
#include "update/FWUpdateWizard.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
/** The link ticks only when the test says so; the message loop runs for the worker. */
LinkTiming handTicked()
{
    auto timing = ConnectedAmplifier::QuickTiming();
    // An hour is far past any test's run, so these timers never fire on their own.
    timing.idleTickMs = 3600 * 1000;
    timing.uploadTickMs = 3600 * 1000;
    return timing;
}

bool dispatchUntil (const std::function<bool()>& condition)
{
    // At most 2000 rounds of 5 ms, about 10 s of dispatching.
    for (int round = 0; round < 2000 && ! condition(); ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}

bool tickUntil (ConnectedAmplifier& rig, const std::function<bool()>& condition)
{
    // At most 2000 single ticks of the link.
    for (int tick = 0; tick < 2000 && ! condition(); ++tick)
        rig.Tick (1);

    return condition();
}
} // namespace

TEST (Snapshots, FWUpdateWizard)
{
    ConnectedAmplifier rig (4, handTicked());
    rig.amplifier.SetRevision (900);
    ASSERT_TRUE (rig.Connect());

    WizardTiming timing;
    timing.passMs = 2;
    timing.passLimit = 1000000;
    timing.settleMs = 0;
    FWUpdateWizard wizard (rig.link, timing);
    // Taken before any event, so it shows the opening screen.
    amplora::test::snapshot (wizard, "FWUpdateWizard-start");

    // Into update mode, and the upload half done.
    wizard.HandleEvent (NextPressed);
    // The first Next sends the amplifier to its boot loader. The test waits for it there, then for
    // the link to reconnect, then for the wizard to report it is ready.
    ASSERT_TRUE (rig.amplifier.WaitUntilOnBus (SimulatedAmplifier::Mode::BootLoader, 5000));
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (rig.link));
    ASSERT_TRUE (dispatchUntil ([&]
                                { return wizard.getState() == ReadyToUpdate; }));
    wizard.HandleEvent (NextPressed);
    ASSERT_EQ (wizard.getState(), Updating);
    const auto uploadHalfSent = [&]
    { return rig.link.GetFirmwareProgress() >= 50; };
    const auto barAtHalf = [&]
    { return wizard.getProgress() == 50; };
    // The link must reach 50% before the bar, which the wizard updates through the message loop,
    // can show it.
    ASSERT_TRUE (tickUntil (rig, uploadHalfSent));
    ASSERT_TRUE (dispatchUntil (barAtHalf));
    amplora::test::snapshot (wizard, "FWUpdateWizard-uploading");

    // The rest of it, the restart, and the amplifier back on the carried firmware.
    const auto uploadSent = [&]
    { return rig.link.GetFirmwareProgress() == 100; };
    const auto backInApplication = [&]
    { return rig.link.GetComState() == BaseCom::ConnectedToAppl; };
    const auto shownComplete = [&]
    { return wizard.getState() == UpdateComplete; };
    ASSERT_TRUE (tickUntil (rig, uploadSent));
    // The order matters: the upload fully sent, the amplifier finished receiving a complete
    // upload, back on the bus in application mode, the link reconnected, and only then the
    // wizard's complete screen.
    ASSERT_TRUE (rig.amplifier.WaitUntilIdle (5000));
    ASSERT_TRUE (rig.amplifier.GetLastUpload().complete);
    ASSERT_TRUE (rig.amplifier.WaitUntilOnBus (SimulatedAmplifier::Mode::Application, 5000));
    ASSERT_TRUE (tickUntil (rig, backInApplication));
    ASSERT_TRUE (dispatchUntil (shownComplete));
    amplora::test::snapshot (wizard, "FWUpdateWizard-complete");
}

TEST (Snapshots, FWUpdateWizardFailed)
{
    ConnectedAmplifier rig (4, handTicked());
    rig.amplifier.SetRevision (900);
    ASSERT_TRUE (rig.Connect());

    FWUpdateWizard wizard (rig.link);

    // The amplifier leaves for its boot loader, but the link has not found it there yet.
    wizard.HandleEvent (NextPressed);
    // BootModeDetected is fed by hand rather than by the link, so the next Next finds no
    // boot-loader connection and the wizard shows the not-started text.
    wizard.HandleEvent (BootModeDetected);
    wizard.HandleEvent (NextPressed);
    ASSERT_EQ (wizard.getText(), FWUpdateWizard::m_pTexts[UploadNotStartedTexts]);
    amplora::test::snapshot (wizard, "FWUpdateWizard-failed");
}
