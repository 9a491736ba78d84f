// Any bytes arriving on the amplifier's MIDI input: parsing them as a device message, filtering
// the answer and reading it as a frame must stay within the message, and whatever parses must
// build back into a message that parses to the same model, command and data.
#include "FuzzCheck.h"
#include "device/DeviceCommand.h"
#include "device/FrameMessage.h"
#include "device/SysexFilter.h"

namespace
{
const SysexFilter& answerFilter()
{
    static const SysexFilter filter = []
    {
        SysexFilter f;
        for (auto id : { DeviceCommand::SvnRev, DeviceCommand::SerialNo, DeviceCommand::AuxData, DeviceCommand::TessoraData })
            f.AddAcceptedId (id);
        return f;
    }();
    return filter;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;

    const juce::MidiMessage raw (data, (int) size, 0.0);
    SysexMessage message (raw);

    if (! message.IsValid())
    {
        FUZZ_CHECK (message.GetModelId() == 0 && message.GetCommandId() == 0 && message.GetData().isEmpty());
        return 0;
    }

    // Seven data bytes travel in eight wire bytes; the parse must not invent more.
    FUZZ_CHECK (size >= 8 && size <= (size_t) SysexMessage::MaxRawBytes);
    FUZZ_CHECK ((size_t) message.GetData().size() <= (size - 8) * 7 / 8 + 1);

    if (const auto rebuilt = message.toMidiMessage())
    {
        const SysexMessage again (*rebuilt);
        FUZZ_CHECK (again.IsValid() && again.GetModelId() == message.GetModelId()
                    && again.GetCommandId() == message.GetCommandId() && again.GetData() == message.GetData());
    }

    answerFilter().filter (message);

    if (! message.IsValid())
    {
        FUZZ_CHECK (message.GetCommandId() == 0);
        return 0;
    }

    const FrameMessage frame (message);
    const auto payloadSize = frame.GetPayloadSize();
    FUZZ_CHECK (payloadSize == juce::jmax (0, message.GetData().size() - 2));

    // Touch every payload byte, so that ASan sees any read past the data.
    unsigned sum = frame.GetFrameNumber() + frame.GetTotalFrames();
    for (int i = 0; i < payloadSize; ++i)
        sum += frame.GetPayload()[i];

    return (int) (sum & 0);
}
