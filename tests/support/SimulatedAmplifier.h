#pragma once

#include "device/BaseCom.h"
#include "device/MidiPortService.h"
#include "device/ProductInfo.h"
#include "device/SysexMessage.h"
#include "device/UsbRegistry.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace amplora::test
{
/** An amplifier in the same process: it shows on the USB registry and offers its MIDI
        port pair through the port service it implements, so that the real link talks to it.
        Every message it receives is handled on its own thread after the answer delay, by
        the handler registered for the command in its current mode; a handler answers with
        Answer or AnswerFrame. Fault switches make it misbehave the ways real devices do.

        It must outlive every link and port that uses it. */
class SimulatedAmplifier : public MidiPortService,
                           public UsbRegistry
{
public:
    enum class Mode
    {
        Application,
        BootLoader
    };

    /** Where the amplifier comes back after a complete firmware upload. */
    enum class ReturnAfterUpload
    {
        Application,
        BootLoader,
        Never
    };

    /** Handles one received message: parsed (not valid when longer than any answer) and raw. */
    using Handler = std::function<void (const SysexMessage& request, const juce::MidiMessage& raw)>;

    struct ReceivedMessage
    {
        juce::MidiMessage message;
        double timeMs = 0; ///< Time::getMillisecondCounterHiRes at arrival
    };

    /** The MIDI port every system lists whatever is attached. */
    static constexpr const char* ThroughPortName = "Midi Through Port-0";

    /** A product for tests: MIDI names name and name + " Boot", boot-loader id one lower. */
    static ProductInfo MakeProduct (const juce::String& name, juce::uint16 applicationPid, juce::uint8 modelId);

    /** The protocol's waits shortened for tests: 1 ms polls, 400 of them, 2 ms frame and
        block pauses; the timer periods stay the protocol's (tests drive the ticks). */
    static LinkTiming FastTiming();

    /** Ticks the link until it is connected (state 7 or 8); false after maxTicks. */
    static bool TickUntilConnected (BaseCom& link, int maxTicks = 12);

    /** An amplifier of this product; it starts off the bus. */
    explicit SimulatedAmplifier (const ProductInfo& product);
    ~SimulatedAmplifier() override;

    //==============================================================================
    /** Attaches it in this mode (a fresh attachment: ports of an earlier one are dead). */
    void PlugIn (Mode mode = Mode::Application);
    void Unplug();
    bool IsOnBus() const;
    Mode GetMode() const;

    /** Waits until it is on the bus in this mode (e.g. after a restart); false on time-out. */
    bool WaitUntilOnBus (Mode mode, int timeoutMs) const;

    /** Waits until every message received so far has been handled. */
    bool WaitUntilIdle (int timeoutMs) const;

    /** Leaves the bus now and comes back in this mode after the restart delay. */
    void Restart (Mode into);

    //==============================================================================
    /** Each message is handled this long after it arrives, or after the one before it was
        handled, whichever is later. */
    void SetAnswerDelayMs (double delayMs);
    void SetRestartDelayMs (double delayMs);
    void SetRevision (juce::uint32 revision);
    juce::uint32 GetRevision() const;
    void SetRevisionAfterUpload (juce::uint32 revision);
    void SetSerialNumber (juce::uint32 serialNumber);

    /** The stream last stored by frames of AuxData (37) or TessoraData (40). */
    juce::MemoryBlock GetStoredData (juce::uint8 frameCommand) const;
    void SetStoredData (juce::uint8 frameCommand, const juce::MemoryBlock& data);

    /** Replaces (or adds) the handler of a command in one mode. */
    void SetHandler (Mode mode, juce::uint8 commandId, Handler handler);

    //==============================================================================
    // Fault switches.
    /** Answers nothing at all. */
    void SetSilent (bool silent);
    /** Every answer leaves this long after its request was handled: later messages are
        handled meanwhile, and answers still leave in the order asked. One due after the
        amplifier left the bus never leaves. */
    void SetAnswerLatenessMs (double latenessMs);
    /** Adds this many bytes to every answer's data (negative: removes them). */
    void SetAnswerLengthChange (int bytes);
    /** Adds this to the frame number every frame answer echoes. */
    void SetFrameNumberOffset (int offset);
    /** Never answers the request for this frame (0: answers every frame). */
    void SetDroppedFrame (int frameNumber);
    /** The answer to this frame reaches the link with count bytes of its wire form missing
        from offset on, as when a USB-MIDI packet is lost (frameNumber 0: nothing is lost). */
    void LoseAnswerBytes (int frameNumber, int offset, int count);
    /** Sends these messages just before and just after every answer. */
    void SetUnsolicitedMessages (std::vector<juce::MidiMessage> messages);
    /** Its input port refuses to open. */
    void SetInputWillNotOpen (bool refuse);
    /** Shows on the USB registry for this many more scans only (-1: always). */
    void SetVisibleForScans (int scans);
    /** Leaves the bus (and stays off) once it has received this many more messages (-1: never). */
    void LeaveBusAfterMessages (int messages);
    /** Its port refuses the k-th message sent to it from now (0: refuses none). */
    void RefuseSentMessage (int k);
    void SetReturnAfterUpload (ReturnAfterUpload where);
    /** Hands back the stream stored by frames of this command with the lowest bit of one
        big-endian 32-bit word (word 0 at byte 0) flipped; the stored data stays intact.
        A negative index corrupts nothing. */
    void CorruptStoredWord (juce::uint8 frameCommand, int wordIndex);

    //==============================================================================
    /** What the handlers use to answer. Answers go out only while on the bus, and the
            fault switches apply to them. */
    void Answer (juce::uint8 commandId, juce::Array<juce::uint8> data);
    void AnswerFrame (juce::uint8 commandId, int frameNumber, int totalFrames, const juce::uint8* payload, int size);

    //==============================================================================
    std::vector<ReceivedMessage> GetReceived() const;
    void ClearReceived();
    /** The received messages with this command id, parsed. */
    std::vector<SysexMessage> GetReceived (juce::uint8 commandId) const;
    int GetAnswerCount() const;

    /** Every message it received on the bus and had no handler for in its mode (another
        model's, not a device message, or a command it does not know), in arrival order.
        A handler that chooses not to answer, and a fault switch, record nothing. */
    std::vector<juce::MidiMessage> GetUnansweredRequests() const;
    void ClearUnansweredRequests();
    /** The number of USB scans seen. */
    int GetScanCount() const;

    /** The last firmware upload the boot loader finished. */
    struct Upload
    {
        juce::MemoryBlock received; ///< every image message as it arrived
        bool complete = false; ///< the closing message arrived
        int messages = 0;
    };
    Upload GetLastUpload() const;
    int GetUploadCount() const;

    /** An image the boot loader checks every message against; without one it takes any
            messages and ends at a 9-byte ImageData message. */
    void SetExpectedImage (const void* data, size_t size);
    /** True when every upload message so far matched the expected image, in order. */
    bool UploadMatchedImage() const;

    //==============================================================================
    juce::StringArray GetInputNames() override;
    juce::StringArray GetOutputNames() override;
    std::unique_ptr<InputPort> OpenInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    std::unique_ptr<OutputPort> OpenOutput (const juce::String& name) override;
    juce::Array<juce::uint16> GetProductIds (juce::uint16 vendorId) override;

private:
    class SimInputPort;
    class SimOutputPort;
    using Clock = std::chrono::steady_clock;

    struct FrameStore
    {
        juce::MemoryBlock stored;
        juce::MemoryBlock pending;
        int nextFrame = -1; ///< -1 while no stream is being received
    };

    template <typename Value>
    void SetLocked (Value& field, Value value)
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);
        field = std::move (value);
    }

    struct WireLoss
    {
        int frameNumber = 0, offset = 0, count = 0;
    };

    void InstallDefaultHandlers();
    void AnswerLosing (juce::uint8 commandId, juce::Array<juce::uint8> data, WireLoss loss);
    void Run();
    bool Receive (const juce::MidiMessage& message, int session);
    void Handle (const juce::MidiMessage& message, int session);
    /** Delivers to the inputs of this attachment (session), if it still lasts. */
    void Deliver (const std::vector<juce::MidiMessage>& messages, int session);
    void LeaveBusLocked();
    juce::String PortNameLocked() const;
    void StoreFrame (juce::uint8 commandId, const SysexMessage& frame);
    void AnswerStoredFrame (juce::uint8 answerId, const SysexMessage& request);
    void TakeImageMessage (const juce::MidiMessage& raw);
    void FinishUploadLocked();
    void RestartLocked (Mode into);

    const ProductInfo m_Product;

    mutable std::mutex m_Mutex; // everything below, up to the delivery lock
    mutable std::condition_variable m_Changed;
    bool m_OnBus = false;
    Mode m_Mode = Mode::Application;
    int m_Session = 0; // changes whenever it leaves or joins the bus
    double m_AnswerDelayMs = 1.0;
    double m_RestartDelayMs = 5.0;
    juce::uint32 m_Revision = 924;
    juce::uint32 m_RevisionAfterUpload = 924;
    juce::uint32 m_SerialNumber = 0x01020304;
    std::map<juce::uint8, FrameStore> m_FrameStores;
    std::map<juce::uint8, Handler> m_ApplicationHandlers, m_BootLoaderHandlers;
    std::vector<ReceivedMessage> m_Received;
    std::vector<juce::MidiMessage> m_Unanswered;
    int m_AnswerCount = 0;
    int m_ScanCount = 0;
    int m_Pending = 0; // received but not yet handled

    bool m_Silent = false;
    double m_AnswerLatenessMs = 0;
    int m_AnswerLengthChange = 0;
    int m_FrameNumberOffset = 0;
    int m_DroppedFrame = 0;
    WireLoss m_WireLoss;
    std::vector<juce::MidiMessage> m_Unsolicited;
    bool m_InputWillNotOpen = false;
    int m_VisibleForScans = -1;
    int m_LeaveBusAfter = -1;
    int m_RefuseSend = 0;
    ReturnAfterUpload m_ReturnAfterUpload = ReturnAfterUpload::Application;
    std::map<juce::uint8, int> m_CorruptedWords;

    Upload m_Upload, m_LastUpload;
    int m_UploadCount = 0;
    juce::MemoryBlock m_ExpectedImage;
    bool m_UploadMatches = true;

    std::multimap<Clock::time_point, std::function<void()>> m_Events;
    Clock::time_point m_NextHandling {}; // of the latest message received
    bool m_Quit = false;

    // Held while a message is delivered, so that a stopped input is never called back.
    std::mutex m_DeliveryMutex;
    std::vector<SimInputPort*> m_Inputs;

    std::thread m_Thread;

    JUCE_DECLARE_NON_COPYABLE (SimulatedAmplifier)
};
} // namespace amplora::test
