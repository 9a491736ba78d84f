/*
 * Finds the factory device whose preset and settings need the most frames and programs it into a
 * simulated amplifier with the protocol's full waits. It then reads the device back and prints
 * both times against the floor set by the pause between frames. Frame counts come from the encoded
 * preset words and the built settings blob.
 */
#include "DeviceProgramBench.h"

#include "device/FrameMessage.h"
#include "device/SettingsBlob.h"
#include "device/TessoraCodec.h"
#include "model/BinaryXmlWrapper.h"
#include "support/ConnectedAmplifier.h"

#include <cstdio>

using amplora::test::ConnectedAmplifier;

namespace
{
// This is the simulated amplifier's delay before each answer; it is printed next to the read time.
constexpr double answerDelayMs = 2.0;

double now() { return juce::Time::getMillisecondCounterHiRes(); }

// Rounds up: one byte more than a whole number of payloads takes one frame more, and zero bytes
// take none.
int framesFor (size_t bytes) { return (int) ((bytes + FrameMessage::MaxPayloadBytes - 1) / FrameMessage::MaxPayloadBytes); }

/** Frames of the preset and of the settings document of a device. */
std::pair<int, int> framesOf (const juce::XmlElement& device)
{
    const auto* preset = device.getChildByName ("TESSORA");

    // A device without a preset counts as zero frames; it is still chosen if it comes first and
    // nothing larger follows.
    if (preset == nullptr)
        return { 0, 0 };

    juce::MemoryOutputStream words;
    TessoraXmlToSyx (preset).WriteRaw (&words);
    const auto settings = SettingsBlob::Build (*PiloCom::MakeSettingsDocument (device));
    return { framesFor (words.getDataSize()), framesFor (settings.getSize()) };
}
} // namespace

bool RunDeviceProgramBench()
{
    const BinaryXmlWrapper store;
    const juce::XmlElement* largest = nullptr;
    std::pair<int, int> largestFrames;

    for (const auto* application : *store.GetArrayOf (ApplicationTemplates))
    {
        for (const auto* device : application->getChildWithTagNameIterator ("Device"))
        {
            const auto frames = framesOf (*device);

            // The comparison is strictly larger, so among ties the first device found is kept.
            if (largest == nullptr || frames.first + frames.second > largestFrames.first + largestFrames.second)
            {
                largest = device;
                largestFrames = frames;
            }
        }
    }

    if (largest == nullptr)
    {
        std::fputs ("no factory device\n", stderr);
        return false;
    }

    const LinkTiming timing; // the protocol's waits, unshortened
    ConnectedAmplifier amplifier (4, timing);
    amplifier.amplifier.SetAnswerDelayMs (answerDelayMs);

    if (! amplifier.Connect())
    {
        std::fputs ("the simulated amplifier did not connect\n", stderr);
        return false;
    }

    const auto frames = largestFrames.first + largestFrames.second;
    // The least time the pauses alone take: frames times framePauseMs, in whole ms.
    const auto floorMs = frames * timing.framePauseMs;

    auto start = now();
    const bool programmed = amplifier.link.ProgramDevice (largest);
    const auto programMs = now() - start;
    // Lets the amplifier finish what programming left it, so that work is not counted in the timed
    // read.
    amplifier.amplifier.WaitUntilIdle (5000);

    start = now();
    juce::XmlElement readBack ("Device");
    const auto readResult = amplifier.link.ReadDevice (&readBack);
    const auto readMs = now() - start;

    // Equal means three things: the read succeeded, the settings documents built from both devices
    // are equivalent, and the preset step values match.
    const bool equal = readResult == PiloCom::ReadOk
                       && PiloCom::MakeSettingsDocument (readBack)->isEquivalentTo (PiloCom::MakeSettingsDocument (*largest).get(), false)
                       && PiloCom::CollectStepValues (*readBack.getChildByName ("TESSORA")) == PiloCom::CollectStepValues (*largest->getChildByName ("TESSORA"));

    std::printf ("device: \"%s\", %d preset frames + %d settings frames\n",
                 largest->getStringAttribute ("name").toRawUTF8(),
                 largestFrames.first,
                 largestFrames.second);
    std::printf ("program: %s, %.1f ms against %d frames x %d ms = %d ms: ratio %.4f\n",
                 programmed ? "ok" : "FAILED",
                 programMs,
                 frames,
                 timing.framePauseMs,
                 floorMs,
                 programMs / floorMs);
    std::printf ("read back: %s, %.1f ms, %.3f ms per frame (answer delay %.1f ms)\n",
                 equal ? "ok, equal" : "FAILED",
                 readMs,
                 readMs / frames,
                 answerDelayMs);

    // Passing needs both results; the times are printed but not checked.
    return programmed && equal;
}
