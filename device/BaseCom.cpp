#include "device/BaseCom.h"

#include "device/FrameMessage.h"
#include "device/JuceMidiPortService.h"
#include "device/SysfsUsbRegistry.h"

#include <chrono>
#include <thread>

namespace
{
/** A pause measured from the start of a send, so that the time the send itself takes
    does not add up over a stream: sends start one pause apart, never closer. */
class PacedPause
{
public:
    explicit PacedPause (int pauseMs)
        : m_End (std::chrono::steady_clock::now() + std::chrono::milliseconds (pauseMs))
    {
    }

    void Wait() const { std::this_thread::sleep_until (m_End); }

private:
    std::chrono::steady_clock::time_point m_End;
};

/** Gives the frames of a stream their slots one pause apart. The slots follow a fixed
    schedule, so a thread that wakes a little late does not push every later frame back;
    after a long delay the schedule starts afresh instead of sending a burst to catch up.
    The next slot is taken once a send has returned, so two sends are never closer than the
    pause less a twentieth, however long the sending thread was held up in between. */
class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer (int pauseMs)
        : m_Pause (std::chrono::milliseconds (pauseMs)),
          m_Slack (m_Pause / 20)
    {
    }

    /** Waits for the next slot; call right before each send. */
    void WaitForSlot() const { std::this_thread::sleep_until (m_NextSlot); }

    /** Takes the slot after this one; call right after each send. */
    void Sent() { m_NextSlot = std::max (m_NextSlot + m_Pause, Clock::now() + m_Pause - m_Slack); }

    /** The pause after the last send. */
    void Finish() const { std::this_thread::sleep_until (m_NextSlot); }

private:
    const Clock::duration m_Pause, m_Slack;
    Clock::time_point m_NextSlot = Clock::now();
};
} // namespace

struct BaseCom::PlatformServices
{
    JuceMidiPortService midi;
    SysfsUsbRegistry usb;
};

BaseCom::BaseCom()
    : BaseCom (std::make_unique<PlatformServices>(), nullptr, nullptr, {})
{
}

BaseCom::BaseCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing)
    : BaseCom (nullptr, &midiPorts, &usbRegistry, timing)
{
}

BaseCom::BaseCom (std::unique_ptr<PlatformServices> services, MidiPortService* midiPorts, UsbRegistry* usbRegistry, const LinkTiming& timing)
    : m_PlatformServices (std::move (services)),
      m_Timing (timing),
      m_Midi (std::make_unique<MidiInterfaceClass> (midiPorts != nullptr ? *midiPorts : m_PlatformServices->midi)),
      m_Usb (usbRegistry != nullptr ? *usbRegistry : m_PlatformServices->usb)
{
    startTimer (m_Timing.idleTickMs);
}

BaseCom::~BaseCom()
{
    // The MIDI callback may be running: silence it and the timer before anything goes.
    stopTimer();
    m_Midi->Close();
}

void BaseCom::AddProduct (const ProductInfo& product)
{
    m_Products.add (std::make_unique<ProductInfo> (product));
}

ProductInfo* BaseCom::FindUsbAppl()
{
    return FindUsb (false);
}

ProductInfo* BaseCom::FindUsbBoot()
{
    return FindUsb (true);
}

ProductInfo* BaseCom::FindUsb (bool bootLoaderMode)
{
    m_Usb.UpdateDeviceList();

    for (auto* product : m_Products)
        if (m_Usb.IsQZDevicePresent (bootLoaderMode ? product->m_BootLoaderPid : product->m_ApplicationPid))
            return product;

    return nullptr;
}

void BaseCom::Reset()
{
    startTimer (m_Timing.idleTickMs);
    m_CurrentProduct = nullptr;
    m_Midi->Close();

    // A request for an upload belongs to the product that just went away.
    m_ProgramRequested = false;

    const auto previous = m_ComState.exchange (Searching);

    if (previous == ConnectedToAppl)
        DisconnectedFromApplCB();
    else if (previous == ConnectedToBoot)
        DisconnectedFromBootCB();
}

juce::uint8 BaseCom::GetDeviceModelId() const
{
    const auto* product = m_CurrentProduct.load();
    return product != nullptr ? product->m_ModelId : (juce::uint8) 0;
}

juce::String BaseCom::GetDeviceModelName() const
{
    const auto* product = m_CurrentProduct.load();
    return product != nullptr ? product->m_Name : juce::String ("Unknown");
}

bool BaseCom::IsCurrentPresent (bool bootLoaderMode)
{
    const auto* product = m_CurrentProduct.load();

    if (product == nullptr)
        return false;

    m_Usb.UpdateDeviceList();
    return m_Usb.IsQZDevicePresent (bootLoaderMode ? product->m_BootLoaderPid : product->m_ApplicationPid);
}

void BaseCom::ConfirmUsb (bool bootLoaderMode)
{
    if (! IsCurrentPresent (bootLoaderMode))
    {
        Reset();
        return;
    }

    if (m_Counter++ >= 1)
        SetState (bootLoaderMode ? OpenBootPorts : OpenApplPorts);
}

void BaseCom::OpenPorts (bool bootLoaderMode)
{
    m_Counter = 0;
    const auto* product = m_CurrentProduct.load();

    if (product == nullptr)
    {
        Reset();
        return;
    }

    const auto& name = bootLoaderMode ? product->m_BootLoaderMidiName : product->m_ApplicationMidiName;

    if (m_Midi->OpenOutputDevice (name) && m_Midi->OpenInputDevice (name, this))
        SetState (bootLoaderMode ? SettleBoot : SettleAppl);
    else
        Reset();
}

void BaseCom::Settle (bool bootLoaderMode)
{
    const auto* product = m_CurrentProduct.load();

    if (product == nullptr)
    {
        Reset();
        return;
    }

    const auto& name = bootLoaderMode ? product->m_BootLoaderMidiName : product->m_ApplicationMidiName;

    if (m_Midi->IsOutputDeviceStillConnected (name) && m_Midi->IsInputDeviceStillConnected (name))
        ++m_Counter;

    if (m_Counter < 2)
        return;

    if (bootLoaderMode)
    {
        SetState (ConnectedToBoot);
        ConnectedToBootCB();
    }
    else
    {
        SetState (ConnectedToAppl);
        ConnectedToApplCB();
    }
}

void BaseCom::timerCallback()
{
    switch (m_ComState.load())
    {
        case Searching:
            m_Counter = 0;

            if (auto* product = FindUsbAppl())
            {
                m_CurrentProduct = product;
                SetState (ApplUsbSeen);
            }
            else if (auto* bootProduct = FindUsbBoot())
            {
                m_CurrentProduct = bootProduct;
                SetState (BootUsbSeen);
            }
            else
            {
                m_CurrentProduct = nullptr;
            }
            break;

        case ApplUsbSeen:
            ConfirmUsb (false);
            break;
        case BootUsbSeen:
            ConfirmUsb (true);
            break;
        case OpenApplPorts:
            OpenPorts (false);
            break;
        case OpenBootPorts:
            OpenPorts (true);
            break;
        case SettleAppl:
            Settle (false);
            break;
        case SettleBoot:
            Settle (true);
            break;

        case ConnectedToAppl:
            if (! IsCurrentPresent (false))
                Reset();
            break;

        case ConnectedToBoot:
            if (! IsCurrentPresent (true))
                Reset();
            else
                StartUploadIfRequested();
            break;

        case UpdatingFirmware:
            ContinueUpload();
            break;

        default:
            Reset();
            break;
    }
}

void BaseCom::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    auto received = std::make_unique<SysexMessage> (message);

    if (received->IsValid())
        m_Filter.filter (*received);

    if (! received->IsValid())
        return;

    // Only the awaited answer is kept, so a stray message cannot take its place; the test
    // and the handover share the lock with the arming of the next request.
    const juce::ScopedLock lock (m_AnswerLock);

    if ((int) received->GetCommandId() != m_AwaitedCommand.load())
        return;

    m_LastReceived = std::move (received);
    m_AnswerArrived = true;
    m_AnswerEvent.signal();
}

//==============================================================================
bool BaseCom::TxToConnectedDevice (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len)
{
    const auto modelId = GetDeviceModelId();

    if (modelId == 0)
        return false;

    return TxToConnectedDevice (SysexMessage (modelId, cmd, data, len));
}

bool BaseCom::TxToConnectedDevice (const SysexMessage& message)
{
    if (GetDeviceModelId() == 0)
        return false;

    const auto wire = message.toMidiMessage();
    return wire.has_value() && m_Midi->Tx (*wire);
}

std::unique_ptr<SysexMessage> BaseCom::Request (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len, juce::uint8 answerCmd)
{
    // Armed before sending: a quick answer must find the link waiting for it.
    {
        const juce::ScopedLock lock (m_AnswerLock);
        m_LastReceived.reset();
        m_AnswerArrived = false;
        m_AnswerEvent.reset();
        m_AwaitedCommand = answerCmd;
    }

    std::unique_ptr<SysexMessage> answer;

    if (TxToConnectedDevice (cmd, data, len))
    {
        for (int poll = 0; poll < m_Timing.maxPolls && ! m_AnswerArrived.load(); ++poll)
            m_AnswerEvent.wait (m_Timing.pollIntervalMs);
    }

    const juce::ScopedLock lock (m_AnswerLock);
    m_AwaitedCommand = -1;

    if (m_AnswerArrived.exchange (false))
        answer = std::move (m_LastReceived);

    return answer;
}

bool BaseCom::RxFromConnectedDevice (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8* out, juce::uint32* outLen, juce::uint32 maxLen)
{
    const auto answer = Request (cmd, nullptr, 0, answerCmd);

    if (answer == nullptr || (juce::uint32) answer->GetData().size() > maxLen)
        return false;

    if (outLen != nullptr)
        *outLen = (juce::uint32) answer->GetData().size();

    if (out != nullptr && ! answer->GetData().isEmpty())
        std::memcpy (out, answer->GetData().getRawDataPointer(), (size_t) answer->GetData().size());

    return true;
}

bool BaseCom::sendFrame (juce::uint8 cmd, juce::uint8 frameNo, juce::uint8 totalFrames, const juce::uint8* payload, juce::uint32 len)
{
    return TxToConnectedDevice (FrameMessage (GetDeviceModelId(), cmd, frameNo, totalFrames, payload, len));
}

bool BaseCom::readFrame (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8 frameNo, juce::uint8* totalFrames, juce::uint8* payload, juce::uint32* payloadLen)
{
    const auto answer = Request (cmd, &frameNo, 1, answerCmd);

    if (answer == nullptr)
        return false;

    const FrameMessage frame (*answer);
    const auto size = frame.GetData().size();

    if (size < 2 || size > 2 + (int) FrameMessage::MaxPayloadBytes || frame.GetFrameNumber() != frameNo)
        return false;

    if (totalFrames != nullptr)
        *totalFrames = frame.GetTotalFrames();

    if (payloadLen != nullptr)
        *payloadLen = (juce::uint32) frame.GetPayloadSize();

    if (payload != nullptr && frame.GetPayloadSize() > 0)
        std::memcpy (payload, frame.GetPayload(), (size_t) frame.GetPayloadSize());

    return true;
}

bool BaseCom::SendDataFrames (juce::uint8 cmd, const juce::MemoryOutputStream& data)
{
    const auto size = (juce::uint32) data.getDataSize();

    if (size > MaxStreamBytes)
        return false;

    const auto frameSize = FrameMessage::MaxPayloadBytes;
    const auto totalFrames = (size + frameSize - 1) / frameSize;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    bool allSent = true;
    FramePacer pacer (m_Timing.framePauseMs);

    for (juce::uint32 k = 1; k <= totalFrames; ++k)
    {
        const auto offset = (k - 1) * frameSize;
        pacer.WaitForSlot();

        // After a failure the rest is not sent, but keeps its pacing.
        if (allSent)
            allSent = sendFrame (cmd, (juce::uint8) k, (juce::uint8) totalFrames, bytes + offset, juce::jmin (frameSize, size - offset));

        pacer.Sent();
    }

    pacer.Finish();
    return allSent;
}

bool BaseCom::ReadDataFrames (juce::uint8 cmd, juce::uint8 answerCmd, juce::MemoryOutputStream& out)
{
    juce::uint8 payload[FrameMessage::MaxPayloadBytes];
    juce::uint8 announcedTotal = 0;

    for (int frameNo = 1; frameNo <= (int) FrameMessage::MaxFramesPerStream; ++frameNo)
    {
        juce::uint8 total = 0;
        juce::uint32 length = 0;

        if (! readFrame (cmd, answerCmd, (juce::uint8) frameNo, &total, payload, &length))
            return false;

        if (frameNo == 1)
            announcedTotal = total;
        else if (total != announcedTotal)
            return false;

        out.write (payload, length);

        if (frameNo >= announcedTotal)
            return announcedTotal != 0;
    }

    return false;
}

//==============================================================================
bool BaseCom::ProgramFirmware()
{
    const auto* product = m_CurrentProduct.load();

    if (m_ComState.load() != ConnectedToBoot || product == nullptr || product->m_Firmware.getImageSize() == 0)
        return false;

    m_ProgramRequested = true;
    return true;
}

int BaseCom::GetFirmwareProgress() const
{
    const auto* product = m_CurrentProduct.load();

    if (! m_FirmwareUpdating.load() || product == nullptr)
        return 0;

    return product->m_Firmware.getProgress();
}

void BaseCom::StartUploadIfRequested()
{
    if (! m_ProgramRequested.exchange (false))
        return;

    m_FirmwareUpdating = true;
    startTimer (m_Timing.uploadTickMs);
    m_Updater = std::make_unique<FwUpdater> (*m_Midi, m_CurrentProduct.load()->m_Firmware, m_Timing.blockPauseMs);
    m_Updater->Start();
    SetState (UpdatingFirmware);
}

void BaseCom::ContinueUpload()
{
    // After the last block the product restarts and leaves the bus; that ends the upload.
    if (! IsCurrentPresent (true) || m_Updater == nullptr || ! m_Updater->IsRunning())
        Reset();
    else
        m_Updater->Tick();
}

//==============================================================================
BaseCom::FwUpdater::FwUpdater (MidiInterfaceClass& midi, FirmwareBaseClass& image, int blockPauseMs)
    : m_Midi (midi),
      m_Image (image),
      m_BlockPauseMs (blockPauseMs)
{
}

void BaseCom::FwUpdater::Start()
{
    m_Running = true;
    SendBlock (m_Image.getFirstBlock());
}

void BaseCom::FwUpdater::Tick()
{
    if (! m_Image.wasLastBlock())
        SendBlock (m_Image.getNextBlock());
}

void BaseCom::FwUpdater::SendBlock (const juce::MidiMessage& block)
{
    const PacedPause pause (m_BlockPauseMs);

    // Nothing acknowledges a block; a refused one is lost and the upload goes on.
    m_Midi.Tx (block);
    pause.Wait();
}
