#pragma once

#include "device/AmploraCom.h"
#include "device/ProductCatalogue.h"
#include "support/SimulatedAmplifier.h"

namespace amplora::test
{
/** Waits until the amplifier has handled what it received, then fails the running test if
    any request found no answer there: the program asked for something an amplifier does
    not do. */
void ExpectEveryRequestAnswered (const SimulatedAmplifier& amplifier);

/** How many messages of this command the amplifier received, once it has handled them all. */
int FramesReceived (const SimulatedAmplifier& amplifier, juce::uint8 command);

/** The settings document the amplifier stores, once it has handled what it received; null
    when it holds none. */
std::unique_ptr<juce::XmlElement> StoredSettings (const SimulatedAmplifier& amplifier);

/** Runs the message loop, on which the link's state machine ticks, until the link is in
    this state; false after about two seconds. */
bool PumpUntilLinkState (const BaseCom& link, int state);

/** A simulated amplifier of one catalogue model and the program's device link on it, with
    the protocol's waits shortened. The link is not connected until Connect is called; the
    test drives its ticks. */
class ConnectedAmplifier
{
public:
    /** The protocol's waits shortened so that a test never sleeps long. */
    static LinkTiming QuickTiming();

    /** QuickTiming with an answer wait of this length made of few, long polls, so that a
        test can tell one wait from two on a loaded machine too. */
    static LinkTiming TimingWithAnswerWait (int answerWaitMs);

    /** The product of the catalogue row with this model id (no firmware image). */
    static ProductInfo CatalogueProduct (juce::uint8 modelId);

    explicit ConnectedAmplifier (juce::uint8 modelId = 4, const LinkTiming& timing = QuickTiming());

    /** Fails the running test when the amplifier received a request it has no answer for
        (after the handlers still to run have run): the program asked something no amplifier
        answers. A test that sends one on purpose clears the record. */
    ~ConnectedAmplifier();

    /** Plugs the amplifier in (in this mode) and ticks the link until it is connected. */
    bool Connect (SimulatedAmplifier::Mode mode = SimulatedAmplifier::Mode::Application);

    /** Ticks the link n times. */
    void Tick (int n);

    SimulatedAmplifier amplifier;
    AmploraCom link;
};
} // namespace amplora::test
