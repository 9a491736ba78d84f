/*
 * Times the main window's connection follow-up against a simulated amplifier set silent, so every
 * query runs out its tries. The window's step observer records the follow-up's length, and the
 * dispatch loop runs until that appears. Afterwards the requests the amplifier received are
 * counted against the floor.
 */
#include "FollowUpBench.h"

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <cstdio>

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
/** The query's tries: each waits one answer wait for an answer that never comes. */
constexpr int triesPerQuery = 4;
} // namespace

bool RunSilentFollowUpBench()
{
    // The protocol's polls, fewer of them: the figure is in answer waits.
    LinkTiming timing;
    timing.maxPolls = 40;
    // The follow-up time is divided by this to express it in answer waits.
    const double waitMs = timing.AnswerWaitMs();

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier (ConnectedAmplifier::CatalogueProduct (4));
    amplifier.SetSilent (true);
    const BaseCom::ScopedServices services (amplifier, amplifier, timing);

    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedProgrammingDone programmingDone;
    amplora::test::ScriptedWizard wizard;
    MainContentComponent window (boxes);
    window.setDeviceDialogs ({ &programmingDone, &wizard, {} });

    double followUpMs = -1;
    window.setStepObserver ([&followUpMs] (const char* step, double startMs, double endMs)
                            {
                                if (juce::String (step) == "connection follow-up")
                                    followUpMs = endMs - startMs; });

    auto* loop = juce::MessageManager::getInstance();
    amplifier.PlugIn();

    // Runs at most 1000 dispatch rounds of 10 ms; followUpMs stays -1 until the observer sees the
    // step.
    for (int round = 0; round < 1000 && followUpMs < 0; ++round)
        loop->runDispatchLoopUntil (10);

    // Cleared so that no later step writes to followUpMs.
    window.setStepObserver ({});
    // Lets the amplifier settle so that every request sent is counted.
    amplifier.WaitUntilIdle (1000);
    const auto requests = (int) (amplifier.GetReceived (DeviceCommand::GetSvnRev).size() + amplifier.GetReceived (DeviceCommand::GetSerialNo).size());
    // Revision and serial number are each tried triesPerQuery times: 2 x 4 = 8 requests.
    const auto floorWaits = 2 * triesPerQuery;

    if (followUpMs < 0)
    {
        std::fputs ("follow-up: FAILED, the window never followed the connection up\n", stderr);
        return false;
    }

    std::printf ("follow-up: a silent amplifier holds the window %.1f ms = %.2f answer waits of %.0f ms, %d requests "
                 "(floor: %d waits, %d tries each of revision and serial number)\n",
                 followUpMs,
                 followUpMs / waitMs,
                 waitMs,
                 requests,
                 floorWaits,
                 triesPerQuery);

    amplifier.Unplug();
    // Passes only when exactly the floor's requests arrived and the wizard ran once.
    return requests == floorWaits && wizard.runs == 1;
}
