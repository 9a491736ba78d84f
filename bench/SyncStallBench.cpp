#include "SyncStallBench.h"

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

/** Records the largest gap between its own ticks. */
class StallProbe final : private juce::Timer
{
public:
    StallProbe() { startTimer (stallProbeMs); }
    ~StallProbe() override { stopTimer(); }
    double longestGapMs = 0;

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (m_last > 0)
            longestGapMs = juce::jmax (longestGapMs, now - m_last);

        m_last = now;
    }

    double m_last = 0;
};

/** Edits a user makes through the real panels of the selected KORVA M, each changing what the
    amplifier is sent, in the order they are made again and again. */
std::vector<std::function<void()>> editsThroughThePanels (MainContentComponent& window)
{
    std::vector<std::function<void()>> edits;
    const auto& panels = window.getPanels();

    if (auto* inputs = dynamic_cast<InputComponent*> (panels[SetupTabSelector::inputsTab]))
    {
        for (const int presetId : { 2, 1 })
            edits.push_back ([inputs, presetId]
                             { inputs->getComboBox (0).setSelectedId (presetId, juce::sendNotificationAsync); });
    }

    if (auto* matrix = dynamic_cast<MatrixComponent*> (panels[SetupTabSelector::matrixTab]))
        edits.push_back ([matrix]
                         { matrix->clickAt (matrix->getLayout().getCell (matrix->getSelectedPoint()).getCentre()); });

    if (auto* outputs = panels[SetupTabSelector::outputsTab])
    {
        if (auto* delay = amplora::test::ModalScript::find<juce::Slider> (*outputs, [] (juce::Slider& slider)
                                                                          { return slider.isEnabled() && slider.getMaximum() == 120.0; }))
            edits.push_back ([delay]
                             { delay->setValue (delay->getValue() < 5.0 ? 10.0 : 1.0, juce::sendNotificationAsync); });
    }

    if (auto* control = dynamic_cast<ControlComponent*> (panels[SetupTabSelector::controlTab]))
    {
        auto& function = dynamic_cast<juce::ComboBox&> (*control->getGPI (1).findChildWithID ("function"));
        edits.push_back ([&function]
                         { function.setSelectedId (function.getSelectedId() == 4 ? 5 : 4, juce::sendNotificationAsync); });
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
    int edits = 0;
    StallProbe probe;
    const auto end = juce::Time::getMillisecondCounter() + runForMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        userEdits[(size_t) edits % userEdits.size()]();
        ++edits;
        loop->runDispatchLoopUntil (editEveryMs);
    }

    // The last edit's transfer.
    loop->runDispatchLoopUntil (2 * MainContentComponent::PollIntervalMs);
    window.waitForThreadToExit (5000);
    amplifier.WaitUntilIdle (5000);

    int transfers = 0;

    for (const auto& frame : amplifier.GetReceived (DeviceCommand::TessoraData))
        transfers += frame.GetData()[0] == 1 ? 1 : 0;

    std::printf ("sync:   %d edits over %d ms sent in %d transfers; longest message-thread stall %.1f ms (aim: under 50 ms)\n",
                 edits,
                 runForMs,
                 transfers,
                 probe.longestGapMs);
    return transfers > 0;
}
