/*
 * Checks that the JUCE-backed port service returns null for an input or an output whose name the
 * system does not list. The test first asserts that the name is absent, so it needs no MIDI
 * hardware.
 */
#include <gtest/gtest.h>

#include "device/JuceMidiPortService.h"

namespace
{
struct NoCallback : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};
} // namespace

TEST (JuceMidiPortService, PortsThatDoNotExistDoNotOpen)
{
    // Runs on machines with and without sound hardware: only absent names are opened.
    JuceMidiPortService ports;
    const auto inputs = ports.GetInputNames();
    const auto outputs = ports.GetOutputNames();
    const juce::String absent ("Korva 300/2M no such port");
    ASSERT_FALSE (inputs.contains (absent));
    ASSERT_FALSE (outputs.contains (absent));

    NoCallback callback;
    EXPECT_EQ (ports.OpenInput (absent, callback), nullptr);
    EXPECT_EQ (ports.OpenOutput (absent), nullptr);
}
