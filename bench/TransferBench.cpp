// Moves a full-size stream to the simulated amplifier and back with the protocol's own
// waits, and prints how close the transfers come to what the protocol allows.
#include "DeviceProgramBench.h"
#include "Display.h"
#include "FollowUpBench.h"
#include "StartupBench.h"
#include "SyncStallBench.h"
#include "UserFileReadBench.h"
#include "device/BaseCom.h"
#include "device/DeviceCommand.h"
#include "support/SimulatedAmplifier.h"

#include <cstdio>

using amplora::test::SimulatedAmplifier;

namespace
{
constexpr double answerDelayMs = 2.0;
constexpr int revisionRequests = 200;

double now() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

int main (int argc, char* argv[])
{
    if (int exitCode = 0; RunStartupChildIfAsked (argc, argv, exitCode))
        return exitCode;

    // Each figure goes out as soon as it is printed, also into a pipe or a file: what was
    // measured stays, whatever a later figure does.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);

    // "--startup" runs the start-up figure alone, for working on start-up.
    if (argc == 2 && juce::String (argv[1]) == "--startup")
        return RunStartupBench() ? 0 : 1;

    // "--read" runs the figure of reading user files alone.
    if (argc == 2 && juce::String (argv[1]) == "--read")
        return RunUserFileReadBench() ? 0 : 1;

    // Without an application instance JUCE never installs its X error handler, and Xlib's
    // default one kills a process that puts a window on the desktop (the stall figure does).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    std::puts (HasDisplay() ? "display: yes; the sync figure runs on screen, the start-up figure opens windows"
                            : "display: none; the sync figure runs off screen, the start-up figure is skipped "
                              "(both need an X display to show windows: scripts/bench gives them Xvfb)");

    // "--sync" runs the synchronisation figure alone, for working on the window's stalls.
    if (argc == 2 && juce::String (argv[1]) == "--sync")
        return RunSyncStallBench() ? 0 : 1;

    const auto product = SimulatedAmplifier::MakeProduct ("Korva 300/2M", 0x4003, 119);
    SimulatedAmplifier amplifier (product);
    amplifier.SetAnswerDelayMs (answerDelayMs);
    amplifier.PlugIn();

    const LinkTiming timing; // the protocol's waits, unshortened
    BaseCom link (amplifier, amplifier, timing);
    link.AddProduct (product);

    for (auto id : { DeviceCommand::SvnRev, DeviceCommand::AuxData })
        link.GetFilter().AddAcceptedId (id);

    if (! SimulatedAmplifier::TickUntilConnected (link))
    {
        std::fputs ("the simulated amplifier did not connect\n", stderr);
        return 1;
    }

    // The longest stream the frame numbering allows (255 frames of 64 bytes, about 16 KB).
    juce::MemoryOutputStream stream;
    juce::Random random (1);

    for (juce::uint32 i = 0; i < BaseCom::MaxStreamBytes; ++i)
        stream.writeByte ((char) random.nextInt (256));

    const auto frames = (int) ((stream.getDataSize() + 63) / 64);

    auto start = now();
    const bool sent = link.SendDataFrames (DeviceCommand::AuxData, stream);
    const auto sendMs = now() - start;
    const auto floorMs = frames * timing.framePauseMs;
    amplifier.WaitUntilIdle (5000);

    // The spacing the amplifier saw between frames.
    const auto received = amplifier.GetReceived();
    double smallestGapMs = 1.0e9;

    for (size_t i = 1; i < received.size(); ++i)
        smallestGapMs = juce::jmin (smallestGapMs, received[i].timeMs - received[i - 1].timeMs);

    const auto meanGapMs = (received.back().timeMs - received.front().timeMs) / (double) (received.size() - 1);

    start = now();
    juce::MemoryOutputStream readBack;
    const bool read = link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, readBack);
    const auto readMs = now() - start;
    const bool intact = read && readBack.getDataSize() == stream.getDataSize()
                        && std::memcmp (readBack.getData(), stream.getData(), stream.getDataSize()) == 0;

    start = now();
    int answered = 0;

    for (int i = 0; i < revisionRequests; ++i)
    {
        juce::uint8 answer[4];
        juce::uint32 length = 0;
        answered += link.RxFromConnectedDevice (DeviceCommand::GetSvnRev, DeviceCommand::SvnRev, answer, &length, 4) ? 1 : 0;
    }

    const auto requestMs = now() - start;

    std::printf ("stream: %d bytes in %d frames\n", (int) stream.getDataSize(), frames);
    std::printf ("send:   %s, %.1f ms against a floor of %d ms (%d frames x %d ms): ratio %.4f (aim: within 1.02)\n",
                 sent ? "ok" : "FAILED",
                 sendMs,
                 floorMs,
                 frames,
                 timing.framePauseMs,
                 sendMs / floorMs);
    std::printf ("        frames arrived %.3f ms apart on average, %.3f ms at the least\n", meanGapMs, smallestGapMs);
    std::printf ("read:   %s, %.1f ms, %.3f ms per frame request; %.3f ms beyond the %.1f ms answer delay\n",
                 intact ? "ok, intact" : "FAILED",
                 readMs,
                 readMs / frames,
                 readMs / frames - answerDelayMs,
                 answerDelayMs);
    std::printf ("ask:    %d of %d revision requests answered, %.3f ms each; %.3f ms beyond the answer delay (aim: under 1 ms)\n",
                 answered,
                 revisionRequests,
                 requestMs / revisionRequests,
                 requestMs / revisionRequests - answerDelayMs);

    const bool filesRead = RunUserFileReadBench();
    const bool deviceRoundTrip = RunDeviceProgramBench();
    const bool followedUp = RunSilentFollowUpBench();
    const bool synchronised = RunSyncStallBench();
    const bool started = RunStartupBench();
    return sent && intact && answered == revisionRequests && filesRead && deviceRoundTrip && followedUp && synchronised && started ? 0 : 1;
}
