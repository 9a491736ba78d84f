#include "device/PiloCom.h"

#include "device/DeviceCommand.h"
#include "device/SettingsBlob.h"
#include "device/TessoraCodec.h"
#include "model/BinaryXmlWrapper.h"
#include "model/XmlHelper.h"

namespace
{
const juce::Identifier tessoraTag ("TESSORA");
const juce::Identifier deviceTag ("Device");
} // namespace

PiloCom::PiloCom() = default;

PiloCom::PiloCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing)
    : BaseCom (midiPorts, usbRegistry, timing)
{
}

PiloCom::~PiloCom() = default;

//==============================================================================
juce::MemoryBlock PiloCom::MakeTestCommandPayload (const juce::String& text)
{
    const auto bytes = (size_t) juce::jmin (MaxTestCommandBytes, (int) text.getNumBytesAsUTF8());
    return { text.toRawUTF8(), bytes };
}

std::unique_ptr<juce::XmlElement> PiloCom::MakeSettingsDocument (const juce::XmlElement& device)
{
    auto document = std::make_unique<juce::XmlElement> (device);

    if (auto* preset = document->getChildByName (tessoraTag))
        document->removeChildElement (preset, true);

    return document;
}

juce::Array<int> PiloCom::CollectStepValues (const juce::XmlElement& preset)
{
    juce::Array<int> values;

    for (auto* block : preset.getChildIterator())
        for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
            values.add (parameter->getIntAttribute ("StepValue", 0));

    return values;
}

//==============================================================================
void PiloCom::SendTestCommand (const juce::String& text)
{
    const juce::ScopedLock lock (m_TransferLock);
    const auto payload = MakeTestCommandPayload (text);
    TxToConnectedDevice (DeviceCommand::TestCommand, static_cast<const juce::uint8*> (payload.getData()), (juce::uint32) payload.getSize());
}

void PiloCom::EraseNBoot()
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl())
        return;

    // The amplifier restarts at once and nothing answers: forget it whatever the send gave.
    SendTestCommand ("erasenboot");
    Reset();
}

bool PiloCom::ProgramTessora (const juce::XmlElement* preset)
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl() || preset == nullptr)
        return false;

    TessoraXmlToSyx writer (preset);
    juce::MemoryOutputStream stream;
    const bool complete = writer.WriteRaw (&stream);

    // A stream that could not be written at all is not sent; one that lacks a block that
    // did not fit still carries everything else and stays well formed.
    if (! complete && writer.GetLeftOutBlocks().isEmpty())
        return false;

    return SendDataFrames (DeviceCommand::TessoraData, stream) && complete;
}

bool PiloCom::ProgramAuxData (const juce::XmlElement* element)
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl() || element == nullptr)
        return false;

    const auto blob = SettingsBlob::Build (*element);
    juce::MemoryOutputStream stream (blob.getSize());
    stream.write (blob.getData(), blob.getSize());
    return SendDataFrames (DeviceCommand::AuxData, stream);
}

PiloCom::DeviceStreams PiloCom::MakeDeviceStreams (const juce::XmlElement& device)
{
    DeviceStreams streams;

    if (const auto* preset = device.getChildByName (tessoraTag))
    {
        streams.hasPreset = true;
        TessoraXmlToSyx writer (preset);
        juce::MemoryOutputStream stream (streams.preset, false);
        writer.WriteRaw (&stream);
        streams.presetBlocksLeftOut = writer.GetLeftOutBlocks();
    }

    const auto content = SettingsBlob::BuildContent (*MakeSettingsDocument (device));
    streams.settingsInflatedBytes = content.getSize();
    streams.settings = SettingsBlob::Compress (content);
    return streams;
}

juce::String PiloCom::DeviceStreams::whyUnsendable() const
{
    if (! hasPreset)
        return "It holds no preset.";

    if (! presetBlocksLeftOut.isEmpty())
    {
        // A hostile file may hold thousands: a few name the fault well enough.
        constexpr int blocksNamed = 3;
        juce::StringArray named (presetBlocksLeftOut);
        named.removeRange (blocksNamed, named.size());
        const auto more = presetBlocksLeftOut.size() - named.size();

        return "Its preset holds blocks that cannot be sent: " + named.joinIntoString (", ")
               + (more > 0 ? " and " + juce::String (more) + " more." : juce::String ("."));
    }

    if (settings.getSize() > MaxStreamBytes)
        return "Its settings take " + juce::String ((juce::int64) settings.getSize()) + " bytes, more than the "
               + juce::String ((int) MaxStreamBytes) + " bytes the amplifier takes at once.";

    // What could not be read back would be lost to Get Settings for good.
    if (settingsInflatedBytes > (size_t) SettingsBlob::MaxInflatedBytes)
        return "Its settings are " + juce::String ((juce::int64) settingsInflatedBytes) + " bytes long, more than the "
               + juce::String (SettingsBlob::MaxInflatedBytes) + " bytes that can be read back from the amplifier.";

    return {};
}

bool PiloCom::ProgramDevice (const juce::XmlElement* device, juce::String* whyNothingWasSent)
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl() || device == nullptr)
        return false;

    // Both streams are made, from the element as it is now, before the first frame: the
    // amplifier must never keep a new preset beside a settings document that was refused.
    auto streams = MakeDeviceStreams (*device);

    if (const auto why = streams.whyUnsendable(); why.isNotEmpty())
    {
        if (streams.hasPreset)
            SetLastTransferFailure (TransferFailure::tooLong);

        if (whyNothingWasSent != nullptr)
            *whyNothingWasSent = why;

        return false;
    }

    // A worker asked to stop is honoured only before the first frame: once the preset has
    // begun, its settings document follows, so that the amplifier never holds the one
    // without the other (the two take well under a second).
    if (juce::Thread::currentThreadShouldExit())
    {
        SetLastTransferFailure (TransferFailure::cancelled);
        return false;
    }

    // The preset always goes first. A preset stream that broke off leaves the amplifier with
    // its old preset, which the old settings document belongs to: the new one is not sent.
    if (! SendDataFrames (DeviceCommand::TessoraData, juce::MemoryOutputStream (streams.preset, true))
        || ! SendDataFrames (DeviceCommand::AuxData, juce::MemoryOutputStream (streams.settings, true)))
        return false;

    // The port of an amplifier that has left the bus takes every frame and drops it: only an
    // amplifier that is still there and answers a question has taken the data.
    return ConfirmApplAnswers (DeviceCommand::GetSvnRev, DeviceCommand::SvnRev);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PiloCom::ReadSettingsDocument()
{
    juce::MemoryOutputStream blob;

    if (! ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, blob))
        return nullptr;

    auto parsed = SettingsBlob::Parse (blob.getData(), blob.getDataSize());

    // Every frame came, but what they hold is not a whole document.
    if (parsed.element == nullptr)
        SetLastTransferFailure (TransferFailure::badFrame);

    return std::move (parsed.element);
}

int PiloCom::ReadPreset (std::unique_ptr<juce::XmlElement>& preset)
{
    juce::MemoryOutputStream words;

    if (! ReadDataFrames (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, words))
        return ReadFailed;

    juce::MemoryInputStream input (words.getData(), words.getDataSize(), false);
    TessoraSyxToXml reader (&input);
    auto result = reader.WriteTSXml();

    // Taking a preset with blocks missing or shifted would silently lose or garble settings.
    if (result == nullptr || reader.HadMalformedBlocks())
    {
        SetLastTransferFailure (TransferFailure::badFrame);
        return ReadFailed;
    }

    preset = std::move (result);
    return preset->getNumChildElements() == 0 ? ReadEmptyPreset : ReadOk;
}

int PiloCom::ReadAuxData (juce::XmlElement* target)
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl())
        return ReadFailed;

    const auto document = ReadSettingsDocument();

    if (document == nullptr)
        return ReadFailed;

    if (target == nullptr)
        return ReadPresetOnly;

    // Copy assignment keeps the target's place in its parent.
    *target = *document;
    return ReadOk;
}

int PiloCom::ReadTessora (juce::XmlElement* target)
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl())
        return ReadFailed;

    std::unique_ptr<juce::XmlElement> preset;
    const auto result = ReadPreset (preset);

    if (result != ReadFailed && target != nullptr)
        *target = *preset;

    return result;
}

int PiloCom::ReadDevice (juce::XmlElement* target)
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl())
        return ReadFailed;

    // Without a whole Device document the readback would replace the card's name, model
    // and labels (and skip its password check) with nothing: refuse it.
    auto device = ReadSettingsDocument();

    if (device == nullptr || ! device->hasTagName (deviceTag))
        return ReadFailed;

    std::unique_ptr<juce::XmlElement> preset;
    const auto presetResult = ReadPreset (preset);

    if (presetResult != ReadOk)
        return presetResult;

    if (target == nullptr)
        return ReadNoTarget;

    // The read preset is the one that counts; a stale copy in the document must not shadow it.
    XmlHelper::RemoveChildrenWithTagName (*device, tessoraTag.toString());
    device->addChildElement (preset.release());
    *target = *device;
    return ReadOk;
}

//==============================================================================
bool PiloCom::RunDeviceDataSelfTest()
{
    const juce::ScopedLock lock (m_TransferLock);

    if (! IsConnectedToAppl())
        return false;

    const BinaryXmlWrapper store;
    juce::XmlElement readBack ("Test");

    for (auto type : { OutputEqPresets, SpeakerPresets })
        if (const auto* presets = store.GetArrayOf (type))
            for (const auto* preset : *presets)
                if (! RoundTripSettingsDocument (*preset, readBack))
                    return false;

    if (const auto* applications = store.GetArrayOf (ApplicationTemplates))
        for (const auto* application : *applications)
            for (const auto* device : application->getChildWithTagNameIterator (deviceTag))
                if (! RoundTripDevice (*device, readBack))
                    return false;

    return true;
}

void PiloCom::SettleBeforeReadingBack() const
{
    if (GetTiming().selfTestSettleMs > 0)
        juce::Thread::sleep (GetTiming().selfTestSettleMs);
}

bool PiloCom::RoundTripSettingsDocument (const juce::XmlElement& document, juce::XmlElement& readBack)
{
    if (! ProgramAuxData (&document))
        return false;

    SettleBeforeReadingBack();
    return ReadAuxData (&readBack) == ReadOk && readBack.isEquivalentTo (&document, false);
}

bool PiloCom::RoundTripDevice (const juce::XmlElement& device, juce::XmlElement& readBack)
{
    if (! ProgramDevice (&device))
        return false;

    SettleBeforeReadingBack();

    if (ReadDevice (&readBack) != ReadOk)
        return false;

    const auto sentSettings = MakeSettingsDocument (device);
    const auto readSettings = MakeSettingsDocument (readBack);

    // ProgramDevice succeeded, so both elements hold a TESSORA child.
    return readSettings->isEquivalentTo (sentSettings.get(), false)
           && CollectStepValues (*device.getChildByName (tessoraTag)) == CollectStepValues (*readBack.getChildByName (tessoraTag));
}
