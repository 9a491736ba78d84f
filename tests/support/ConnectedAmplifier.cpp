/*
 * Connects a SimulatedAmplifier to a communication link for tests, and offers helpers that pump,
 * tick and inspect that link. The constructor passes the amplifier twice to the link, using the
 * timing given. A test calls Connect, then drives the link with Tick or PumpUntilLinkState. The
 * inspection helpers first wait up to 2000 ms for the amplifier to go idle, so in-flight messages
 * are counted. The destructor checks that every request the amplifier received was answered,
 * adding a test failure otherwise.
 */
#include "support/ConnectedAmplifier.h"

#include "device/DeviceCommand.h"
#include "device/SettingsBlob.h"

#include <gtest/gtest.h>

namespace amplora::test
{
LinkTiming ConnectedAmplifier::QuickTiming()
{
    // The simulated amplifier keeps the order of messages sent without a pause.
    auto timing = SimulatedAmplifier::FastTiming();
    timing.framePauseMs = 0;
    timing.selfTestSettleMs = 0;
    return timing;
}

LinkTiming ConnectedAmplifier::TimingWithAnswerWait (int answerWaitMs)
{
    auto timing = QuickTiming();
    timing.pollIntervalMs = 50;
    // Polls every 50 ms for the given wait, with at least one poll: 1000 ms gives 20 polls, and 30
    // ms gives 1.
    timing.maxPolls = juce::jmax (1, answerWaitMs / timing.pollIntervalMs);
    return timing;
}

ProductInfo ConnectedAmplifier::CatalogueProduct (juce::uint8 modelId)
{
    // Takes the first catalogue row with this model id; an unknown id asserts and returns a
    // default ProductInfo.
    for (const auto& row : ProductCatalogue::GetRows())
        if (row.modelId == modelId)
            return ProductCatalogue::MakeProduct (row, ProductInfo::DummyFirmware());

    jassertfalse;
    return {};
}

ConnectedAmplifier::ConnectedAmplifier (juce::uint8 modelId, const LinkTiming& timing)
    : amplifier (CatalogueProduct (modelId)),
      link (amplifier, amplifier, timing)
{
}

bool PumpUntilLinkState (const BaseCom& link, int state)
{
    // At most 400 rounds of 5 ms each, about two seconds, stopping as soon as the link reaches the
    // state.
    for (int round = 0; round < 400 && link.GetComState() != state; ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return link.GetComState() == state;
}

void ExpectEveryRequestAnswered (const SimulatedAmplifier& amplifier)
{
    amplifier.WaitUntilIdle (2000);
    juce::StringArray unanswered;

    // Each unanswered request is shown as hex, one per line in the failure message.
    for (const auto& message : amplifier.GetUnansweredRequests())
        unanswered.add (juce::String::toHexString (message.getRawData(), message.getRawDataSize()));

    EXPECT_TRUE (unanswered.isEmpty()) << "requests the amplifier had no answer for:\n"
                                       << unanswered.joinIntoString ("\n");
}

int FramesReceived (const SimulatedAmplifier& amplifier, juce::uint8 command)
{
    amplifier.WaitUntilIdle (2000);
    return (int) amplifier.GetReceived (command).size();
}

std::unique_ptr<juce::XmlElement> StoredSettings (const SimulatedAmplifier& amplifier)
{
    amplifier.WaitUntilIdle (2000);
    // The stored AuxData is parsed back into the settings element, which can be null if parsing
    // fails.
    const auto stored = amplifier.GetStoredData (DeviceCommand::AuxData);
    return SettingsBlob::Parse (stored.getData(), stored.getSize()).element;
}

ConnectedAmplifier::~ConnectedAmplifier()
{
    // Runs at the end of every test using this fixture, so an unanswered request fails that test.
    ExpectEveryRequestAnswered (amplifier);
}

bool ConnectedAmplifier::Connect (SimulatedAmplifier::Mode mode)
{
    amplifier.PlugIn (mode);
    // Success needs both a connection and the state that matches the mode: application mode must
    // end connected to the application, any other mode connected to the boot loader.
    const auto wanted = mode == SimulatedAmplifier::Mode::Application ? BaseCom::ConnectedToAppl : BaseCom::ConnectedToBoot;
    return SimulatedAmplifier::TickUntilConnected (link) && link.GetComState() == wanted;
}

void ConnectedAmplifier::Tick (int n)
{
    // Calls the timer callback directly, advancing the link n steps without waiting for real time.
    for (int i = 0; i < n; ++i)
        link.timerCallback();
}
} // namespace amplora::test
