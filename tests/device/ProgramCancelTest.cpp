#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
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

    for (int id = 0; id < 400; ++id)
    {
        auto* parameter = effect->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Id", id);
        parameter->setAttribute ("StepValue", id % 50);
    }

    return device;
}

/** Programs a device on its own thread, as synchronisation does. */
class ProgramThread final : public juce::Thread
{
public:
    ProgramThread (AmploraCom& link, const juce::XmlElement& device)
        : juce::Thread ("Program Thread"), m_link (link), m_device (device)
    {
    }

    void run() override
    {
        result = m_link.ProgramDevice (&m_device);
        reason = m_link.GetLastTransferFailure();
    }

    std::atomic<bool> result { true };
    std::atomic<BaseCom::TransferFailure> reason { BaseCom::TransferFailure::none };

private:
    AmploraCom& m_link;
    const juce::XmlElement& m_device;
};
} // namespace

TEST (ProgramCancel, AWorkerAskedToStopLeavesBetweenFramesAndSendsNoSettings)
{
    auto timing = ConnectedAmplifier::QuickTiming();
    timing.framePauseMs = 20;
    ConnectedAmplifier device (4, timing);
    ASSERT_TRUE (device.Connect());

    const auto element = makeLongDevice();
    ProgramThread worker (device.link, *element);
    worker.startThread();

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (device.amplifier.GetReceived (DeviceCommand::TessoraData).empty() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);

    worker.signalThreadShouldExit();
    ASSERT_TRUE (worker.waitForThreadToExit (5000));
    device.amplifier.WaitUntilIdle (2000);

    EXPECT_FALSE (worker.result.load());
    EXPECT_EQ (worker.reason.load(), BaseCom::TransferFailure::cancelled);

    const auto presetFrames = device.amplifier.GetReceived (DeviceCommand::TessoraData);
    ASSERT_FALSE (presetFrames.empty());
    EXPECT_LT ((int) presetFrames.size(), (int) presetFrames.front().GetData()[1]) << "every frame went out";
    EXPECT_TRUE (device.amplifier.GetReceived (DeviceCommand::AuxData).empty());

    // The link is free again: the next transfer programs the whole device.
    EXPECT_TRUE (device.link.ProgramDevice (element.get()));
}
