/*
 * Tests that stopping a device programming transfer takes effect only before the preset data
 * starts. A device element with many parameters is programmed by a worker thread through the link
 * of a simulated amplifier that pauses between frames. The test asks the worker to stop either
 * before ProgramDevice runs or once the first preset frame has reached the amplifier. The worker's
 * outcome and failure reason are then checked, along with whether the amplifier stored both the
 * settings document and the preset.
 */
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "device/SettingsBlob.h"
#include "support/ConnectedAmplifier.h"

using amplora::test::ConnectedAmplifier;

namespace
{
/** A Device whose preset takes many frames, so that a transfer can be stopped in its midst. */
std::unique_ptr<juce::XmlElement> makeLongDevice()
{
    auto device = std::make_unique<juce::XmlElement> ("Device");
    device->setAttribute ("model", "KORVA M");
    auto* effect = device->createNewChildElement ("TESSORA")->createNewChildElement ("EFFECT");
    effect->setAttribute ("Id", 22);

    // Four hundred parameters spread the preset over many frames, so a stop can land while the
    // transfer is still running.
    for (int id = 0; id < 400; ++id)
    {
        auto* parameter = effect->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Id", id);
        parameter->setAttribute ("StepValue", id % 50);
    }

    return device;
}

/** Programs a device on its own thread, as synchronisation does; it may be asked to stop
    before it begins. */
class ProgramThread final : public juce::Thread
{
public:
    ProgramThread (AmploraCom& link, const juce::XmlElement& device, bool stopFirst)
        : juce::Thread ("Program Thread"), m_link (link), m_device (device), m_stopFirst (stopFirst)
    {
    }

    void run() override
    {
        // The exit flag is set on this very thread before ProgramDevice runs, so the call begins
        // with a stop already pending.
        if (m_stopFirst)
            signalThreadShouldExit();

        result = m_link.ProgramDevice (&m_device);
        reason = m_link.GetLastTransferFailure();
    }

    // These are atomic because the worker writes them and the test thread reads them after
    // waitForThreadToExit.
    std::atomic<bool> result { false };
    std::atomic<BaseCom::TransferFailure> reason { BaseCom::TransferFailure::none };

private:
    // Held by reference, so the link and the element must outlive the thread. The test declares
    // the worker after both, which destroys it first.
    AmploraCom& m_link;
    const juce::XmlElement& m_device;
    const bool m_stopFirst;
};
} // namespace

TEST (ProgramCancel, AStopIsHonouredBeforeThePresetBeginsNeverAfter)
{
    using Failure = BaseCom::TransferFailure;

    const struct
    {
        const char* when;
        bool stopFirst; // else once the first preset frame has arrived
        bool result;
        Failure reason;
        bool stored; // the amplifier holds the new preset and settings document
    } cases[] = {
        { "before the first frame: nothing is sent", true, false, Failure::cancelled, false },
        { "after the first preset frame: both go whole", false, true, Failure::none, true },
    };

    const auto element = makeLongDevice();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        auto timing = ConnectedAmplifier::QuickTiming();
        // The 10 ms pause between frames leaves time for the stop signal to arrive while preset
        // frames are still going out.
        timing.framePauseMs = 10;
        // A fresh amplifier for each case keeps stored data from one case out of the next.
        ConnectedAmplifier device (4, timing);
        ASSERT_TRUE (device.Connect());

        ProgramThread worker (device.link, *element, c.stopFirst);
        worker.startThread();

        if (! c.stopFirst)
        {
            // Polls for up to five seconds in 1 ms steps. If no preset frame ever arrives, the
            // stop is still sent when the deadline passes.
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (device.amplifier.GetReceived (DeviceCommand::TessoraData).empty() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);

            worker.signalThreadShouldExit();
        }

        ASSERT_TRUE (worker.waitForThreadToExit (10000));
        // Waiting for the amplifier to go idle makes sure every frame it received has been handled
        // before its stored data is read.
        ASSERT_TRUE (device.amplifier.WaitUntilIdle (2000));
        EXPECT_EQ (worker.result.load(), c.result);
        EXPECT_EQ (worker.reason.load(), c.reason);

        const auto storedSettings = device.amplifier.GetStoredData (DeviceCommand::AuxData);
        const auto parsed = SettingsBlob::Parse (storedSettings.getData(), storedSettings.getSize());
        // A blob that fails to parse counts as nothing stored. Otherwise it must match the
        // settings document built from the same element.
        EXPECT_EQ (parsed.element != nullptr && parsed.element->isEquivalentTo (PiloCom::MakeSettingsDocument (*element).get(), false), c.stored);
        EXPECT_EQ (! device.amplifier.GetStoredData (DeviceCommand::TessoraData).isEmpty(), c.stored);

        if (c.stopFirst)
        {
            // GetReceived with no command names every frame the amplifier got, so any frame at all
            // fails this.
            EXPECT_TRUE (device.amplifier.GetReceived().empty()) << "a frame went out";

            // The link is free again: the next transfer programs the whole device.
            EXPECT_TRUE (device.link.ProgramDevice (element.get()));
        }
    }
}
