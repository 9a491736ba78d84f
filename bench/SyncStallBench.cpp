#include "SyncStallBench.h"

#include "Display.h"

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "panels/ControlComponent.h"
#include "panels/InputComponent.h"
#include "panels/MatrixComponent.h"
#include "panels/OutputComponent.h"
#include "support/ConnectedAmplifier.h"
#include "support/ModalScript.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <map>

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
constexpr int korvaMRow = 1;
constexpr int editEveryMs = 300;
constexpr int runForMs = 6000;
constexpr int stallProbeMs = 5;

struct SynchroniseAlways final : public ProgrammingDoneDialog
{
    int show (juce::Component*) override { return 1; }
};

/** One step that ran on the message thread, and when. */
struct Step
{
    juce::String name;
    double startMs = 0, endMs = 0;
    double ranMs = -1; ///< how long the thread ran in it; negative when not measured

    double lengthMs() const { return endMs - startMs; }
};

/** The time the calling thread has run, in ms. */
double threadCpuMs()
{
    timespec time {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return (double) time.tv_sec * 1000.0 + (double) time.tv_nsec / 1.0e6;
}

/** Records the largest gap between its own ticks, the longest time the message thread was
    held by anything, and how much of it the thread itself ran: a thread that did not run
    was kept waiting by the system. */
class StallProbe final : private juce::Timer
{
public:
    StallProbe() { startTimer (stallProbeMs); }
    ~StallProbe() override { stopTimer(); }

    Step longest;
    double longestRanMs = 0;

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto cpu = threadCpuMs();

        if (m_lastMs > 0 && now - m_lastMs > longest.lengthMs())
        {
            longest = { "stall", m_lastMs, now };
            longestRanMs = cpu - m_lastCpuMs;
        }

        m_lastMs = now;
        m_lastCpuMs = cpu;
    }

    double m_lastMs = 0, m_lastCpuMs = 0;
};

/** What held the thread through the stall: a named step that covers at least half of it;
    else what the thread did beyond the probe's own period: run (the framework's own work),
    or wait without running. */
juce::String causeOf (const StallProbe& probe, const std::vector<Step>& steps)
{
    const auto& stall = probe.longest;

    for (const auto& step : steps)
    {
        const auto overlap = juce::jmin (step.endMs, stall.endMs) - juce::jmax (step.startMs, stall.startMs);

        if (overlap >= stall.lengthMs() / 2)
            return step.name + juce::String::formatted (" (it took %.1f ms", step.lengthMs())
                   + (step.ranMs >= 0 ? juce::String::formatted (", the thread running %.1f ms of them)", step.ranMs) : juce::String (")"));
    }

    const auto ranMs = probe.longestRanMs;
    const auto waitedMs = juce::jmax (0.0, stall.lengthMs() - stallProbeMs - ranMs);
    const auto cause = ranMs >= waitedMs ? "the framework's own work (painting, timers)"
                                         : "the thread was not running (other work had the processors, or the framework's timer thread was late)";

    return juce::String::formatted ("no named step; beyond the probe's %d ms period the thread ran %.1f ms and waited %.1f ms: %s",
                                    stallProbeMs,
                                    ranMs,
                                    waitedMs,
                                    cause);
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

/** An edit, named for the report, made on the panel of a tab. */
struct Edit
{
    const char* name;
    int tab;
    std::function<void()> make;
};

/** Edits a user makes through the real panels of the selected KORVA M, each changing what the
    amplifier is sent, in the order they are made again and again. Each reaches its panel
    before it returns, so that the time it holds the message thread is its own. */
std::vector<Edit> editsThroughThePanels (MainContentComponent& window)
{
    std::vector<Edit> edits;
    const auto& panels = window.getPanels();

    if (auto* inputs = dynamic_cast<InputComponent*> (panels[SetupTabSelector::inputsTab]))
    {
        for (const int presetId : { 2, 1 })
            edits.push_back ({ "edit: IN1 preset", SetupTabSelector::inputsTab, [inputs, presetId]
                               { inputs->getComboBox (0).setSelectedId (presetId, juce::sendNotificationSync); } });
    }

    if (auto* matrix = dynamic_cast<MatrixComponent*> (panels[SetupTabSelector::matrixTab]))
        edits.push_back ({ "edit: matrix point", SetupTabSelector::matrixTab, [matrix]
                           { matrix->clickAt (matrix->getLayout().getCell (matrix->getSelectedPoint()).getCentre()); } });

    if (auto* outputs = panels[SetupTabSelector::outputsTab])
    {
        if (auto* delay = amplora::test::ModalScript::find<juce::Slider> (*outputs, [] (juce::Slider& slider)
                                                                          { return slider.isEnabled() && slider.getMaximum() == 120.0; }))
            edits.push_back ({ "edit: SPK1 delay", SetupTabSelector::outputsTab, [delay]
                               { delay->setValue (delay->getValue() < 5.0 ? 10.0 : 1.0, juce::sendNotificationSync); } });
    }

    if (auto* control = dynamic_cast<ControlComponent*> (panels[SetupTabSelector::controlTab]))
    {
        auto& function = dynamic_cast<juce::ComboBox&> (*control->getGPI (1).findChildWithID ("function"));
        edits.push_back ({ "edit: GPI 2 function", SetupTabSelector::controlTab, [&function]
                           { function.setSelectedId (function.getSelectedId() == 4 ? 5 : 4, juce::sendNotificationSync); } });
    }

    return edits;
}
} // namespace

bool RunSyncStallBench()
{
    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier (ConnectedAmplifier::CatalogueProduct (4));
    amplifier.SetAnswerDelayMs (2.0);
    const BaseCom::ScopedServices services (amplifier, amplifier, LinkTiming {}); // the protocol's own waits

    amplora::test::ScriptedMessageBoxes boxes;
    SynchroniseAlways synchronise;
    MainContentComponent window (boxes);
    window.setDeviceDialogs ({ &synchronise, &FirmwareUpdateDialog::modal(), {} });

    // On screen, as the user has it, so that what the edits repaint is part of the figure.
    const bool onScreen = HasDisplay();

    if (onScreen)
    {
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
    }

    auto* loop = juce::MessageManager::getInstance();
    amplifier.PlugIn();
    window.getListBox().selectRow (korvaMRow);

    for (int round = 0; round < 500 && ! window.getStatusLabel().getText().startsWith ("Connected"); ++round)
        loop->runDispatchLoopUntil (10);

    window.programSelectedDevice();

    const auto userEdits = editsThroughThePanels (window);

    if (! window.isSyncEnabled() || userEdits.empty())
    {
        std::fputs ("sync:   FAILED, synchronisation did not start\n", stderr);
        return false;
    }

    amplifier.ClearReceived();
    std::vector<Step> steps;
    window.setStepObserver ([&steps] (const char* step, double startMs, double endMs)
                            { steps.push_back ({ step, startMs, endMs }); });

    const auto loadBefore = loadAverage();
    int edits = 0;
    StallProbe probe;
    const auto end = juce::Time::getMillisecondCounter() + runForMs;
    auto& tabs = window.getTabSelector();

    while (juce::Time::getMillisecondCounter() < end)
    {
        // The user first shows the panel, as a click on its tab does.
        const auto& edit = userEdits[(size_t) edits % userEdits.size()];
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto startedCpu = threadCpuMs();
        tabs.chooseAt (SetupTabSelector::boxesFor (tabs.getWidth(), tabs.getHeight())[(size_t) edit.tab].getCentre());
        edit.make();
        steps.push_back ({ edit.name, started, juce::Time::getMillisecondCounterHiRes(), threadCpuMs() - startedCpu });
        ++edits;
        loop->runDispatchLoopUntil (editEveryMs);
    }

    // The last edit's transfer.
    loop->runDispatchLoopUntil (2 * MainContentComponent::PollIntervalMs);
    window.setStepObserver (nullptr);
    window.waitForThreadToExit (5000);
    amplifier.WaitUntilIdle (5000);

    int transfers = 0;

    for (const auto& frame : amplifier.GetReceived (DeviceCommand::TessoraData))
        transfers += frame.GetData()[0] == 1 ? 1 : 0;

    std::printf ("sync:   %d edits over %d ms %s sent in %d transfers; longest message-thread stall %.1f ms (aim: under 20 ms), "
                 "load average %s: %s\n",
                 edits,
                 runForMs,
                 onScreen ? "on screen" : "off screen",
                 transfers,
                 probe.longest.lengthMs(),
                 loadBefore.toRawUTF8(),
                 causeOf (probe, steps).toRawUTF8());

    // The longest each kind of step held the thread.
    std::map<juce::String, double> longestByName;

    for (const auto& step : steps)
        longestByName[step.name] = juce::jmax (longestByName[step.name], step.lengthMs());

    for (const auto& [name, ms] : longestByName)
        std::printf ("        %6.1f ms  %s\n", ms, name.toRawUTF8());

    // "Sync Enabled" clicked while an edit's preset goes out: the transfer finishes on its
    // own, and the click should not wait for it.
    amplifier.ClearReceived();
    userEdits.front().make();

    for (int round = 0; round < 200 && amplifier.GetReceived (DeviceCommand::TessoraData).empty(); ++round)
        loop->runDispatchLoopUntil (5);

    const bool underWay = window.isThreadRunning();
    const auto clicked = juce::Time::getMillisecondCounterHiRes();
    window.programSelectedDevice();
    const auto clickMs = juce::Time::getMillisecondCounterHiRes() - clicked;
    const bool stopped = ! window.isSyncEnabled();
    window.waitForThreadToExit (5000);

    std::printf ("        %6.1f ms  \"Sync Enabled\" clicked while a preset went out%s\n",
                 clickMs,
                 underWay && stopped ? "" : " (FAILED: no transfer was under way, or it did not stop)");

    return transfers > 0 && underWay && stopped;
}
