// Reads a device back (its settings document, then its preset) through the real link and
// transfers from an amplifier whose answers are the fuzzer's bytes (see ScriptedPeer.h).
// Whatever it answers, the read must end, report a result, and leave the target untouched
// unless it reports success; a success must hold a preset with blocks, and the device element
// must write out and read back unchanged.
#include "FuzzCheck.h"
#include "ScriptedPeer.h"
#include "WritesAndReadsBack.h"
#include "device/AmploraCom.h"

#include <vector>

namespace
{
/** One link, connected once to the scripted amplifier and kept for every execution. */
struct ConnectedLink
{
    static LinkTiming noWaits()
    {
        LinkTiming timing;
        timing.pollIntervalMs = 0; // the answer is there before the first poll, or never
        timing.maxPolls = 1;
        timing.framePauseMs = 0;
        return timing;
    }

    ConnectedLink()
    {
        link.stopTimer(); // the fuzzer drives the ticks
        peer.SetProduct (*link.GetProducts().getFirst());

        for (int tick = 0; tick < 20 && link.GetComState() != BaseCom::ConnectedToAppl; ++tick)
            link.timerCallback();

        FUZZ_CHECK (link.GetComState() == BaseCom::ConnectedToAppl);
    }

    ScriptedPeer peer;
    AmploraCom link { peer, peer, noWaits() };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ConnectedLink connected;
    auto& link = connected.link;

    if (size == 0)
        return 0;

    // The first byte picks the operation; the rest is the amplifier's script.
    const auto operation = data[0] % 4;
    connected.peer.SetScript (data + 1, size - 1);

    if (operation == 3)
    {
        // A plain answer must fit the caller's buffer: exactly as large as it allows.
        std::vector<juce::uint8> answer (4);
        juce::uint32 length = 0;
        if (link.RxFromConnectedDevice (DeviceCommand::GetSvnRev, DeviceCommand::SvnRev, answer.data(), &length, 4))
            FUZZ_CHECK (length <= 4);
        return 0;
    }

    juce::XmlElement target ("Device");
    target.setAttribute ("name", "Before");
    const juce::XmlElement before (target);

    const auto result = operation == 0   ? link.ReadDevice (&target)
                        : operation == 1 ? link.ReadDevice (nullptr)
                                         : link.ReadAuxData (&target);

    FUZZ_CHECK (result >= PiloCom::ReadOk && result <= PiloCom::ReadNoTarget);

    if (result != PiloCom::ReadOk)
    {
        FUZZ_CHECK (target.isEquivalentTo (&before, false));
        return 0;
    }

    FUZZ_CHECK (operation != 1);
    checkWritesAndReadsBack (target);

    if (operation == 0)
    {
        const auto* preset = target.getChildByName ("TESSORA");
        FUZZ_CHECK (preset != nullptr && preset == target.getChildElement (target.getNumChildElements() - 1));
        FUZZ_CHECK (preset->getNumChildElements() > 0);
    }

    return 0;
}
