/*
 * Tests for BaseCom's connection state machine, which advances one step per timerCallback and is
 * driven here by hand against a SimulatedAmplifier passed as both of the link's sources.
 * RecordingLink counts the four connection hooks and records the state after each tick. This lets
 * every test compare exact state sequences: 0 while searching, odd steps up to 7 (ConnectedToAppl)
 * for an application, and even steps up to 8 (ConnectedToBoot) for a boot loader. The later tests
 * start firmware uploads with ProgramFirmware, which takes effect on the following tick. They then
 * follow the link through the amplifier's restart, through failures and through priority between
 * several products.
 */
#include <gtest/gtest.h>

#include "device/BaseCom.h"
#include "support/ManualClock.h"
#include "support/SimulatedAmplifier.h"
#include "support/SimulatedFirmware.h"
#include "support/SimulatedUsbBus.h"

#include <optional>
#include <thread>

using amplora::test::SimulatedAmplifier;
using amplora::test::SimulatedFirmware;
using amplora::test::SimulatedUsbBus;
using Mode = SimulatedAmplifier::Mode;

namespace
{
// Zero pauses and 1 ms polls keep each tick quick. usbConfirmTicks and settleTicks keep their
// defaults, so the state sequences below rely on them. idleTickMs and uploadTickMs are the values
// tests later compare getTimerInterval with.
LinkTiming fastTiming()
{
    LinkTiming timing;
    timing.pollIntervalMs = 1;
    timing.maxPolls = 100;
    timing.framePauseMs = 0;
    timing.blockPauseMs = 0;
    timing.idleTickMs = 200;
    timing.uploadTickMs = 20;
    return timing;
}

/** A link that counts its connection hooks. */
class RecordingLink : public BaseCom
{
public:
    using BaseCom::BaseCom;

    // Each hook only increments its counter, so a test can check that connects and disconnects
    // stay balanced.
    void ConnectedToApplCB() override { ++connectedToAppl; }
    void DisconnectedFromApplCB() override { ++disconnectedFromAppl; }
    void ConnectedToBootCB() override { ++connectedToBoot; }
    void DisconnectedFromBootCB() override { ++disconnectedFromBoot; }

    /** Runs n ticks and returns the state after each. */
    std::vector<int> Tick (int n)
    {
        // timerCallback is called directly, so the ticks run synchronously and the test does not
        // depend on the real timer's period.
        std::vector<int> states;

        for (int i = 0; i < n; ++i)
        {
            timerCallback();
            states.push_back (GetComState());
        }

        return states;
    }

    // True if either port is open, so asserting false also catches the output being left open when
    // only the input failed.
    bool PortsOpen() { return GetMidi().IsOutputOpen() || GetMidi().IsInputOpen(); }

    int connectedToAppl = 0, disconnectedFromAppl = 0, connectedToBoot = 0, disconnectedFromBoot = 0;
};

// File-scope products built by MakeProduct, with model ids 119 and 4. The priority test attaches
// both to one bus.
const ProductInfo korva300_2M = SimulatedAmplifier::MakeProduct ("Korva 300/2M", 0x4003, 119);
const ProductInfo korva150_2M = SimulatedAmplifier::MakeProduct ("Korva 150/2M", 0x4005, 4);

class Link : public ::testing::Test
{
protected:
    Link()
    {
        // The 150 is listed first, yet the fixture only ever plugs in the 300, so the link must
        // skip a listed product that is absent.
        m_Link.AddProduct (korva150_2M);
        m_Link.AddProduct (m_Product);
    }

    // Six ticks cover the default sequence 1,1,3,5,5,7 (or 2,2,4,6,6,8). ASSERT_EQ here aborts
    // only this helper, not the calling test.
    void Connect (Mode mode)
    {
        m_Amplifier.PlugIn (mode);
        m_Link.Tick (6);
        ASSERT_EQ (m_Link.GetComState(), mode == Mode::Application ? BaseCom::ConnectedToAppl : BaseCom::ConnectedToBoot);
    }

    // Members are built in declaration order: m_Product refers to m_Firmware, the amplifier copies
    // m_Product, and the link uses the amplifier, so this order must stay.
    SimulatedFirmware m_Firmware { 119, 4 };
    // Unlike MakeProduct's products, this one carries m_Firmware's image.
    // AProductWithoutAnImageIsNotFlashed shows ProgramFirmware refusing the MakeProduct version.
    ProductInfo m_Product { "Korva 300/2M", "Pilo", 0x4003, 0x4002, 119, "Korva 300/2M", "Korva 300/2M Boot", m_Firmware };
    SimulatedAmplifier m_Amplifier { m_Product };
    RecordingLink m_Link { m_Amplifier, m_Amplifier, fastTiming() };
};
} // namespace

TEST_F (Link, ConnectsFiveTicksAfterFirstSeeingTheProduct)
{
    // The protocol's two ticks of confirming and of settling, and one of each.
    auto briefTicks = fastTiming();
    briefTicks.usbConfirmTicks = 1;
    briefTicks.settleTicks = 1;

    // Application rows trace as 1,1 (two confirm ticks), 3, 5,5 (two settle ticks), then 7. The
    // boot-loader row is each of those plus one. With one tick of each, the row shortens to
    // 1,3,5,7.
    const struct
    {
        Mode mode;
        LinkTiming timing;
        std::vector<int> states;
    } cases[] = {
        { Mode::Application, fastTiming(), { 1, 1, 3, 5, 5, 7, 7, 7 } },
        { Mode::BootLoader, fastTiming(), { 2, 2, 4, 6, 6, 8, 8, 8 } },
        { Mode::Application, briefTicks, { 1, 3, 5, 7, 7, 7, 7, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode == Mode::Application ? "application" : "boot loader");
        SCOPED_TRACE (c.timing.usbConfirmTicks);
        // Every case builds its own link over the shared m_Amplifier. Unplugging at the end of the
        // loop is what lets the next case start with nothing attached.
        RecordingLink link { m_Amplifier, m_Amplifier, c.timing };
        link.AddProduct (m_Product);

        EXPECT_EQ (link.Tick (2), std::vector<int> ({ 0, 0 })) << "nothing attached yet";
        EXPECT_EQ (link.GetDeviceModelName(), "Unknown");
        EXPECT_EQ (link.GetDeviceModelId(), 0);

        m_Amplifier.PlugIn (c.mode);
        EXPECT_EQ (link.Tick (8), c.states);

        const bool application = c.mode == Mode::Application;
        EXPECT_EQ (link.connectedToAppl, application ? 1 : 0);
        EXPECT_EQ (link.connectedToBoot, application ? 0 : 1);
        EXPECT_EQ (link.disconnectedFromAppl + link.disconnectedFromBoot, 0);
        EXPECT_EQ (link.GetDeviceModelName(), "Korva 300/2M");
        EXPECT_EQ (link.GetDeviceModelId(), 119);
        EXPECT_TRUE (link.PortsOpen());
        m_Amplifier.Unplug();
    }
}

TEST_F (Link, ProductSeenOnOneTickOnlyOpensNoPorts)
{
    // The product shows up in one scan only. The first tick moves to 1, and the second, no longer
    // confirming it, falls back to 0 before any port is opened.
    m_Amplifier.SetVisibleForScans (1);
    m_Amplifier.PlugIn();

    EXPECT_EQ (m_Link.Tick (4), std::vector<int> ({ 1, 0, 0, 0 }));
    EXPECT_FALSE (m_Link.PortsOpen());
    EXPECT_EQ (m_Link.GetDeviceModelName(), "Unknown");
    EXPECT_EQ (m_Link.connectedToAppl + m_Link.disconnectedFromAppl, 0);
}

TEST_F (Link, InputPortThatWillNotOpenClosesTheOutputAgain)
{
    m_Amplifier.SetInputWillNotOpen (true);
    m_Amplifier.PlugIn();

    // The third tick opens the output and reaches 3. The fourth finds the input will not open and
    // returns to 0 with both ports closed.
    EXPECT_EQ (m_Link.Tick (4), std::vector<int> ({ 1, 1, 3, 0 }));
    EXPECT_FALSE (m_Link.PortsOpen());
    EXPECT_EQ (m_Link.GetDeviceModelId(), 0);

    // It keeps trying while the product stays attached, and gets there once the port opens.
    m_Amplifier.SetInputWillNotOpen (false);
    // Six ticks rerun 1,1,3,5,5,7 once the input opens, and the applicationan hook fires exactly
    // once in total.
    EXPECT_EQ (m_Link.Tick (6).back(), BaseCom::ConnectedToAppl);
    EXPECT_EQ (m_Link.connectedToAppl, 1);
}

TEST_F (Link, UnplugWhileConnectedEndsTheConnectionOnTheNextTick)
{
    // m_Link is reused for both modes, so the counters at the end hold one connect and one
    // disconnect of each kind.
    for (auto mode : { Mode::Application, Mode::BootLoader })
    {
        Connect (mode);
        m_Amplifier.Unplug();
        EXPECT_EQ (m_Link.Tick (1), std::vector<int> ({ 0 }));
        EXPECT_FALSE (m_Link.PortsOpen());
        EXPECT_EQ (m_Link.GetDeviceModelName(), "Unknown");
    }

    EXPECT_EQ (m_Link.connectedToAppl, 1);
    EXPECT_EQ (m_Link.disconnectedFromAppl, 1);
    EXPECT_EQ (m_Link.connectedToBoot, 1);
    EXPECT_EQ (m_Link.disconnectedFromBoot, 1);
}

TEST_F (Link, UnplugDuringUploadCallsNoHook)
{
    Connect (Mode::BootLoader);
    ASSERT_TRUE (m_Link.ProgramFirmware());
    // ProgramFirmware only arms the upload; the tick after it switches the state to
    // UpdatingFirmware.
    EXPECT_EQ (m_Link.Tick (1), std::vector<int> ({ BaseCom::UpdatingFirmware }));

    m_Amplifier.Unplug();
    // An unplug during an upload returns straight to 0 without calling either disconnect hook. The
    // timer also drops back from the upload period to the idle period.
    EXPECT_EQ (m_Link.Tick (1), std::vector<int> ({ 0 }));
    EXPECT_EQ (m_Link.disconnectedFromBoot, 0);
    EXPECT_EQ (m_Link.disconnectedFromAppl, 0);
    EXPECT_EQ (m_Link.getTimerInterval(), fastTiming().idleTickMs);
}

TEST_F (Link, TimerRunsAt200MsAnd20MsWhileUploading)
{
    // A link built without a LinkTiming uses the defaults, so this test checks the default periods
    // of 200 ms and 20 ms.
    const LinkTiming defaults;
    SimulatedAmplifier amplifier { m_Product };
    RecordingLink link { amplifier, amplifier };
    link.AddProduct (m_Product);
    EXPECT_TRUE (link.isTimerRunning());
    EXPECT_EQ (link.getTimerInterval(), defaults.idleTickMs);

    // A short pause keeps the test quick; the periods are the defaults.
    amplifier.PlugIn (Mode::BootLoader);
    link.Tick (6);
    ASSERT_EQ (link.GetComState(), BaseCom::ConnectedToBoot);
    EXPECT_EQ (link.getTimerInterval(), 200);

    ASSERT_TRUE (link.ProgramFirmware());
    // The period only changes when a tick actually enters UpdatingFirmware, not when the upload is
    // requested.
    EXPECT_EQ (link.getTimerInterval(), 200) << "the upload starts on the next tick";
    link.Tick (1);
    EXPECT_EQ (link.GetComState(), BaseCom::UpdatingFirmware);
    EXPECT_EQ (link.getTimerInterval(), 20);

    amplifier.Unplug();
    link.Tick (1);
    EXPECT_EQ (link.getTimerInterval(), 200);
}

TEST_F (Link, UploadSendsTheImageAndReconnectsInApplicationMode)
{
    m_Amplifier.SetExpectedImage (m_Firmware.GetImage().getData(), m_Firmware.GetImage().getSize());
    // The amplifier reports 925 once an upload completes, so the final check proves it restarted
    // with the new image.
    m_Amplifier.SetRevisionAfterUpload (925);
    Connect (Mode::BootLoader);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 0) << "before any upload";

    EXPECT_FALSE (m_Link.Tick (1).back() == BaseCom::UpdatingFirmware) << "nothing requested";
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Link.Tick (1);
    EXPECT_EQ (m_Link.GetComState(), BaseCom::UpdatingFirmware);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 0);

    // Opening message, four data messages, closing message: five more ticks.
    m_Link.Tick (5);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 100);
    ASSERT_TRUE (m_Amplifier.WaitUntilOnBus (Mode::Application, 2000));

    // The first tick after the restart finds no product: the link is back to Searching and
    // progress reads 0 until the reconnect restores 100.
    m_Link.Tick (1);
    EXPECT_EQ (m_Link.GetComState(), BaseCom::Searching);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 0) << "no product while it is away";
    EXPECT_EQ (m_Link.Tick (6).back(), BaseCom::ConnectedToAppl);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 100);

    EXPECT_TRUE (m_Amplifier.UploadMatchedImage());
    EXPECT_EQ (m_Amplifier.GetLastUpload().received, m_Firmware.GetImage());
    EXPECT_EQ (m_Amplifier.GetRevision(), 925u);
}

TEST_F (Link, AnUploadIsGivenTheWizardsTimeToFinishThenFailsOnceAndCanBeTriedAgain)
{
    // The firmware wizard waits 30 s from asking for the upload for the amplifier to come
    // back; a boot loader still writing its flash must have that long. One that lost a block
    // on its way never restarts: waiting for it, on the bus in update mode, the upload failed.
    constexpr auto wizardWait = std::chrono::seconds (30);
    constexpr auto tick = std::chrono::milliseconds (20);

    const struct
    {
        const char* name;
        std::optional<std::chrono::seconds> restartsAfter;
    } cases[] = {
        { "restarts after 6 s", std::chrono::seconds (6) },
        { "restarts after 29 s", std::chrono::seconds (29) },
        { "never restarts", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        amplora::test::ManualClock clock;
        SimulatedAmplifier amplifier { m_Product };
        // The ManualClock is handed to the link, so its upload wait is measured in clock time that
        // the loop advances by 20 ms per tick, not in wall time.
        RecordingLink link { amplifier, amplifier, fastTiming(), clock };
        link.AddProduct (m_Product);
        amplifier.SetExpectedImage (m_Firmware.GetImage().getData(), m_Firmware.GetImage().getSize());
        amplifier.PlugIn (Mode::BootLoader);
        link.Tick (6);
        ASSERT_EQ (link.GetComState(), BaseCom::ConnectedToBoot);

        // The third message sent during the upload is refused. Progress still reaches 100, but the
        // image never arrives whole, and GetUploadCount stays 0.
        amplifier.RefuseSentMessage (3);
        const auto asked = clock.Now();
        ASSERT_TRUE (link.ProgramFirmware());
        link.Tick (6); // every block sent, one of them refused
        EXPECT_EQ (link.GetFirmwareProgress(), 100);

        // Ticks up to just short of the wizard's wait, or the restart.
        const auto until = c.restartsAfter.has_value() ? asked + *c.restartsAfter : asked + wizardWait - tick;

        // For the never-restarting case, the loop stops at 30 s minus 20 ms, one tick before the
        // wait ends, so the upload must still be in progress there.
        while (clock.Now() < until)
        {
            clock.Pass (tick);
            link.Tick (1);
        }

        EXPECT_EQ (link.GetComState(), BaseCom::UpdatingFirmware);
        EXPECT_FALSE (link.FirmwareUploadFailed());

        if (c.restartsAfter.has_value())
        {
            amplifier.Restart (Mode::Application);
            ASSERT_TRUE (amplifier.WaitUntilOnBus (Mode::Application, 2000));
            EXPECT_EQ (link.Tick (7).back(), BaseCom::ConnectedToAppl);
            EXPECT_FALSE (link.FirmwareUploadFailed());
            continue;
        }

        // Failed once: back where another upload can be asked for, and it stays there.
        clock.Pass (2 * tick);
        // Twenty identical states show the failure is reported once and does not trigger another
        // upload or a reconnect.
        EXPECT_EQ (link.Tick (20), std::vector<int> (20, BaseCom::ConnectedToBoot));
        EXPECT_TRUE (link.FirmwareUploadFailed());
        EXPECT_EQ (link.GetFirmwareProgress(), 0);
        EXPECT_EQ (link.getTimerInterval(), fastTiming().idleTickMs);
        EXPECT_EQ (link.connectedToBoot, 1) << "the connection to the boot loader never ended";
        EXPECT_EQ (link.disconnectedFromBoot, 0);
        EXPECT_EQ (amplifier.GetUploadCount(), 0);

        // The retry sends the whole image again, and the amplifier restarts with it.
        ASSERT_TRUE (link.ProgramFirmware());
        EXPECT_FALSE (link.FirmwareUploadFailed());
        link.Tick (6);
        ASSERT_TRUE (amplifier.WaitUntilOnBus (Mode::Application, 2000));
        EXPECT_EQ (link.Tick (7).back(), BaseCom::ConnectedToAppl);
        EXPECT_EQ (amplifier.GetUploadCount(), 1);
        EXPECT_TRUE (amplifier.UploadMatchedImage());
        EXPECT_FALSE (link.FirmwareUploadFailed());
    }
}

TEST_F (Link, UploadFollowedByAnotherThread)
{
    // As the firmware wizard does: its thread asks for the upload and follows the state and
    // the progress while the message thread ticks the link.
    Connect (Mode::BootLoader);
    // followed and stop are atomic because both threads read them. progress is written only by the
    // wizard thread and read after join, which orders the accesses.
    std::atomic<bool> followed { false }, stop { false };
    std::vector<int> progress;

    std::thread wizard ([&]
                        {
                            // ProgramFirmware returns false until the link is connected to the
                            // boot loader, so the wizard retries until the main loop has ticked
                            // far enough.
                            while (! stop && ! m_Link.ProgramFirmware())
                                std::this_thread::yield();

                            while (! stop)
                            {
                                const auto state = m_Link.GetComState();
                                const auto now = m_Link.GetFirmwareProgress();

                                if (progress.empty() || progress.back() != now)
                                    progress.push_back (now);

                                if (state == BaseCom::ConnectedToAppl && now == 100)
                                {
                                    followed = true;
                                    return;
                                }

                                std::this_thread::yield();
                            } });

    // Up to 5000 ticks with 200 µs sleeps bound the test to roughly a second plus tick time if the
    // wizard never sees the final state.
    for (int tick = 0; tick < 5000 && ! followed; ++tick)
    {
        m_Link.timerCallback();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    stop = true;
    wizard.join();
    ASSERT_TRUE (followed);
    // It rises to 100 and stays there; while the amplifier restarts there is no product,
    // and 0 (the wizard may see that before it sees 100).
    progress.erase (std::remove (progress.begin(), progress.end(), 0), progress.end());
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_EQ (progress.back(), 100);
    EXPECT_EQ (m_Amplifier.GetLastUpload().received, m_Firmware.GetImage());
}

TEST_F (Link, ProgramFirmwareOnlyWhenConnectedToTheBootLoader)
{
    // Before any connection ProgramFirmware fails. In application mode it fails too, and the next
    // tick leaves the state unchanged.
    EXPECT_FALSE (m_Link.ProgramFirmware());

    Connect (Mode::Application);
    EXPECT_FALSE (m_Link.ProgramFirmware());
    EXPECT_EQ (m_Link.Tick (1).back(), BaseCom::ConnectedToAppl);
}

TEST_F (Link, AProductWithoutAnImageIsNotFlashed)
{
    RecordingLink link { m_Amplifier, m_Amplifier, fastTiming() };
    link.AddProduct (SimulatedAmplifier::MakeProduct ("Korva 300/2M", 0x4003, 119));
    m_Amplifier.PlugIn (Mode::BootLoader);
    link.Tick (6);
    ASSERT_EQ (link.GetComState(), BaseCom::ConnectedToBoot);

    EXPECT_FALSE (link.ProgramFirmware());
}

TEST_F (Link, AnUploadRequestDiesWithItsConnection)
{
    Connect (Mode::BootLoader);
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Amplifier.Unplug();
    m_Link.Tick (1);

    Connect (Mode::BootLoader);
    // The request was made before the unplug, so after reconnecting the link stays at 8 for three
    // ticks and the amplifier receives nothing.
    EXPECT_EQ (m_Link.Tick (3), std::vector<int> ({ 8, 8, 8 })) << "flashed without being asked";
    EXPECT_TRUE (m_Amplifier.GetReceived().empty());
}

TEST_F (Link, LinkResetsWhenTheProductLeavesInTheMiddleOfConnecting)
{
    // Unplugging after 1 to 5 ticks hits every step before connected. After 4 ticks (1,1,3,5), the
    // next three are 5, 7 and 0: settling does not check USB, so one connect and one disconnect
    // occur.
    for (int ticksBeforeUnplug = 1; ticksBeforeUnplug <= 5; ++ticksBeforeUnplug)
    {
        SCOPED_TRACE (ticksBeforeUnplug);
        m_Amplifier.PlugIn();
        m_Link.Tick (ticksBeforeUnplug);
        m_Amplifier.Unplug();

        // Settling does not look at USB, so a product gone while settling is connected
        // for one tick; the hooks stay balanced either way.
        EXPECT_EQ (m_Link.Tick (3).back(), BaseCom::Searching);
        // m_Link is reused across the loop, so the counters accumulate, and only their equality is
        // checked.
        EXPECT_EQ (m_Link.connectedToAppl, m_Link.disconnectedFromAppl);
        EXPECT_FALSE (m_Link.PortsOpen());
    }
}

TEST (LinkPriority, FirstProductOfTheListWinsAndApplicationBeatsBootLoader)
{
    // The first product in the link's list wins between equals, but an application anywhere beats
    // a boot loader. That is why "first in boot loader" connects to the 150.
    const struct
    {
        const char* name;
        Mode mode300, mode150;
        const char* expected;
        int state;
    } cases[] = {
        { "both running", Mode::Application, Mode::Application, "Korva 300/2M", BaseCom::ConnectedToAppl },
        { "both in boot loader", Mode::BootLoader, Mode::BootLoader, "Korva 300/2M", BaseCom::ConnectedToBoot },
        { "first in boot loader", Mode::BootLoader, Mode::Application, "Korva 150/2M", BaseCom::ConnectedToAppl },
        { "second in boot loader", Mode::Application, Mode::BootLoader, "Korva 300/2M", BaseCom::ConnectedToAppl },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedAmplifier amplifier300 { korva300_2M }, amplifier150 { korva150_2M };
        SimulatedUsbBus bus;
        bus.Attach (amplifier150); // the bus lists the 150 first: the list order decides
        bus.Attach (amplifier300);
        amplifier300.PlugIn (c.mode300);
        amplifier150.PlugIn (c.mode150);

        RecordingLink link { bus, bus, fastTiming() };
        link.AddProduct (korva300_2M);
        link.AddProduct (korva150_2M);

        link.Tick (6);
        EXPECT_EQ (link.GetComState(), c.state);
        EXPECT_EQ (link.GetDeviceModelName(), c.expected);
    }
}

TEST (LinkOnThisMachine, PlatformServicesFindNoAmplifier)
{
    // The system's own MIDI ports and USB devices: there is no amplifier on a build machine.
    BaseCom link;
    link.AddProduct (korva300_2M);

    for (int tick = 0; tick < 3; ++tick)
    {
        link.timerCallback();
        EXPECT_EQ (link.GetComState(), BaseCom::Searching);
    }

    EXPECT_EQ (link.GetDeviceModelName(), "Unknown");
    EXPECT_FALSE (link.TxToConnectedDevice (3, nullptr, 0));
}
