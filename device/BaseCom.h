#pragma once

#include "device/DeviceCommand.h"
#include "device/FrameMessage.h"
#include "device/FramePacer.h"
#include "device/LinkTiming.h"
#include "device/MidiInterfaceClass.h"
#include "device/PendingAnswers.h"
#include "device/ProductInfo.h"
#include "device/SysexFilter.h"
#include "device/UsbDevice.h"

#include <atomic>
#include <functional>
#include <optional>

/** The link to one amplifier. A timer drives a state machine that looks on USB for a
    product of its list (application mode before boot-loader mode, earlier products first),
    opens the product's MIDI port pair by name, declares the connection once it has settled,
    and notices when the product leaves the bus. Derived classes hear of connections
    through the four callbacks. Everything but the MIDI input callback and the state reads
    runs on the message thread. */
class BaseCom : public juce::Timer,
                public juce::MidiInputCallback
{
public:
    enum ComState : int
    {
        Searching = 0, ///< nothing found; scanning
        ApplUsbSeen, ///< an application-mode product id was found; confirming
        BootUsbSeen, ///< a boot-loader product id was found; confirming
        OpenApplPorts, ///< opening the application-mode ports
        OpenBootPorts, ///< opening the boot-loader ports
        SettleAppl, ///< ports open; settling
        SettleBoot, ///< ports open; settling
        ConnectedToAppl, ///< connected in application mode
        ConnectedToBoot, ///< connected in boot-loader (update) mode
        UpdatingFirmware ///< uploading a firmware image
    };

    /** Puts other ports and USB devices in place of the system's, for every link made with
        the default constructor while it lives. The program's shared link is always made that
        way, so this is how a test puts a simulated amplifier behind it: install one before
        the first holder creates the link. Not nested: one at a time, on the message thread. */
    class ScopedServices
    {
    public:
        ScopedServices (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing = {});
        ~ScopedServices();

    private:
        friend class BaseCom;
        MidiPortService& m_MidiPorts;
        UsbRegistry& m_UsbRegistry;
        const LinkTiming m_Timing;

        JUCE_DECLARE_NON_COPYABLE (ScopedServices)
    };

    /** A link on the system's MIDI ports and USB devices (or those of a ScopedServices). */
    BaseCom();

    /** A link on the given services (which must outlive it) with the given waits. The clock
        (which must outlive it too) paces frames and firmware blocks and times the upload. */
    BaseCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing = {}, PacingClock& clock = PacingClock::Steady());

    ~BaseCom() override;

    /** Appends a copy of the product to the search list; call before the first tick. */
    void AddProduct (const ProductInfo& product);
    const ProductInfoList& GetProducts() const noexcept { return m_Products; }

    /** Rescans USB and returns the first product of the list whose application-mode
        (respectively boot-loader) id is attached, or nullptr. */
    ProductInfo* FindUsbAppl();
    ProductInfo* FindUsbBoot();

    /** Back to Searching: closes the ports, forgets the product, and tells a derived class
        that a connection ended. */
    void Reset();

    /** The connection state (ComState); safe to read from any thread. */
    int GetComState() const noexcept { return m_ComState.load(); }

    /** The connected product's model byte, 0 without one. */
    juce::uint8 GetDeviceModelId() const;

    /** The connected product's name, "Unknown" without one. */
    juce::String GetDeviceModelName() const;

    const LinkTiming& GetTiming() const noexcept { return m_Timing; }

    /** The answers the link accepts; a derived class fills it once, in its constructor. */
    SysexFilter& GetFilter() noexcept { return m_Filter; }

    //==============================================================================
    // Transfers. They block the calling thread; only one may be in flight at a time. A request
    // waits one answer wait (LinkTiming) for its answer. An answer that comes after its request
    // gave up is the answer of the same request asked again, unless something was sent
    // meanwhile that may change it: then the request is sent once that answer is in or no
    // longer expected, as its own could not be told from it (see PendingAnswers).

    /** Why a transfer returned false. */
    enum class TransferFailure
    {
        none, ///< it succeeded
        noProduct, ///< no product to send to
        tooLong, ///< more than one message or MaxStreamBytes can carry: nothing was sent
        sendRefused, ///< the port refused a message
        timedOut, ///< no answer came within the polls
        badFrame, ///< the answer was longer than allowed, or a frame answer broke the format
        deviceGone, ///< the product was no longer on USB when the transfer ended
        cancelled ///< the calling thread was asked to exit before anything was sent
    };

    /** The reason of the last transfer that ended (none when it succeeded); an operation
        refused before any transfer leaves it as it was. Each transfer sets it on the thread
        that ran it: read it there, before the next transfer. */
    TransferFailure GetLastTransferFailure() const noexcept { return m_LastFailure.load(); }

    /** The longest stream the one-byte frame fields can number: 255 frames of 64 bytes. */
    static constexpr juce::uint32 MaxStreamBytes = FrameMessage::MaxStreamBytes;

    /** Sends one message with the current product's model id; false, and nothing sent,
        without a product, or when the port refuses it or it is too long. What is sent this
        way (a preset, a settings document, a service text) may change what the amplifier
        answers: no late answer to a request asked before it is taken afterwards. */
    bool TxToConnectedDevice (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len);
    bool TxToConnectedDevice (const SysexMessage& message);

    /** Sends cmd without data and waits for the answer answerCmd; on success its data (at
        most maxLen bytes, or it fails) is in out and its length in outLen. */
    bool RxFromConnectedDevice (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8* out, juce::uint32* outLen, juce::uint32 maxLen);

    /** Sends one frame of a stream. */
    bool sendFrame (juce::uint8 cmd, juce::uint8 frameNo, juce::uint8 totalFrames, const juce::uint8* payload, juce::uint32 len);

    /** Asks for frame frameNo and waits for it; payload must hold 64 bytes. Answers that echo
        another frame number are passed over; the answer must carry at most 64 payload bytes. */
    bool readFrame (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8 frameNo, juce::uint8* totalFrames, juce::uint8* payload, juce::uint32* payloadLen);

    /** Sends the whole stream as frames of 64 bytes, paced by the frame pause; nothing
        acknowledges them. False if a send failed (no later frame is sent) or the stream is
        longer than MaxStreamBytes (nothing is sent). An empty stream sends nothing. A stream
        once begun is not cut short when the calling thread is asked to exit. */
    bool SendDataFrames (juce::uint8 cmd, const juce::MemoryOutputStream& data);

    /** Reads frames 1, 2, ... by requests of cmd and appends their payloads to out. The total
        comes from frame 1 and every later frame must repeat it; every frame but the last must
        carry 64 bytes, the last 1 to 64. True only when every frame up to the total was read.
        On failure out keeps what was read before the frame that failed. */
    bool ReadDataFrames (juce::uint8 cmd, juce::uint8 answerCmd, juce::MemoryOutputStream& out);

    /** True when the current product is still on USB in application mode and answers cmd
        with answerCmd: a port keeps accepting messages after its product has gone, so only
        this shows that sent data arrived. Otherwise deviceGone, or the request's reason. */
    bool ConfirmApplAnswers (juce::uint8 cmd, juce::uint8 answerCmd);

    /** Asks for the current product's firmware image to be uploaded on the next tick. Only
        while connected to a boot loader, and only with an image to send. */
    bool ProgramFirmware();

    /** How far the upload has come, 0 to 100; 0 before any upload, after a failed one, or
        without a product. Safe to read from any thread. */
    int GetFirmwareProgress() const;

    /** True when the boot loader was still on the bus, every block sent,
        LinkTiming::uploadFinishMs after the latest upload started: it did not take the image,
        and the link is back in ConnectedToBoot, ready for another try. Cleared when the next
        upload is asked for. Safe to read from any thread. */
    bool FirmwareUploadFailed() const noexcept { return m_UploadFailed.load(); }

    /** Sends a firmware image to the boot loader, one stored message per tick. */
    class FwUpdater
    {
    public:
        FwUpdater (MidiInterfaceClass& midi, FirmwareBaseClass& image, int blockPauseMs, PacingClock& clock);

        /** Sends the first block. */
        void Start();

        /** Sends the next block; after the last one it sends nothing and keeps running. */
        void Tick();

        bool IsRunning() const noexcept { return m_Running; }

        bool HasSentEveryBlock() const { return m_Image.wasLastBlock(); }

        /** How long ago the first block went out. */
        double MsSinceStart() const;

    private:
        void SendBlock (const juce::MidiMessage& block);

        MidiInterfaceClass& m_Midi;
        FirmwareBaseClass& m_Image;
        const int m_BlockPauseMs;
        PacingClock& m_Clock;
        bool m_Running = false;
        PacingClock::TimePoint m_StartedAt; // when the first block went out
    };

    /** Connection hooks, called on the message thread exactly once on entering and on
        leaving ConnectedToAppl (respectively ConnectedToBoot). */
    virtual void ConnectedToBootCB() {}
    virtual void DisconnectedFromBootCB() {}
    virtual void ConnectedToApplCB() {}
    virtual void DisconnectedFromApplCB() {}

    /** One step of the state machine. Tests call it directly to drive the ticks. */
    void timerCallback() override;

    /** Keeps a valid answer with the awaited command id that passes the filter, and raises
        the arrival flag. Runs on the MIDI layer's thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

protected:
    MidiInterfaceClass& GetMidi() noexcept { return *m_Midi; }
    /** For an operation of several transfers, whose reason is not its last transfer's. */
    void SetLastTransferFailure (TransferFailure reason) noexcept { m_LastFailure = reason; }
    ProductInfo* GetCurrentProduct() const noexcept { return m_CurrentProduct.load(); }

private:
    struct PlatformServices;

    BaseCom (std::unique_ptr<PlatformServices> services, MidiPortService* midiPorts, UsbRegistry* usbRegistry, const LinkTiming& timing, PacingClock& clock);

    ProductInfo* FindUsb (bool bootLoaderMode);
    bool IsCurrentPresent (bool bootLoaderMode);
    void ConfirmUsb (bool bootLoaderMode);
    void OpenPorts (bool bootLoaderMode);
    void Settle (bool bootLoaderMode);
    void StartUploadIfRequested();
    void ContinueUpload();
    void FailUpload();
    void SetState (ComState state) noexcept { m_ComState = state; }
    /** Sends cmd and waits for answerCmd; with awaitedFrame 0 or more, only for an answer
        whose first data byte is that frame number. A late answer to the same request that
        came before it was asked is taken at once, and nothing is sent. After something that
        may change the answers, an earlier answer still owed is awaited first, and one owed
        past its time is shown never to come (AskAheadOf) before anything is sent. */
    std::unique_ptr<SysexMessage> Request (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len, juce::uint8 answerCmd, int awaitedFrame = -1);
    /** Request, asked again while it goes unanswered if the amplifier has answered late on
        this connection (LinkTiming::lateAmplifierTries), once otherwise. */
    std::unique_ptr<SysexMessage> RequestOfLateAmplifier (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len, juce::uint8 answerCmd, int awaitedFrame = -1);
    /** Sends the request and waits one answer wait for its answer; with takeKeptAnswer, its
        late answer already in is taken instead. */
    std::unique_ptr<SysexMessage> Exchange (const PendingAnswers::Request& request, bool takeKeptAnswer);
    /** Waits until no answer is expected any more that would pass for the request's own but is
        not (see PendingAnswers::OtherAnswerExpectedUntil). */
    void AwaitOtherAnswers (const PendingAnswers::Request& request);
    /** True when such an answer is owed past its time (PendingAnswers::OtherAnswerOverdue). */
    bool OtherAnswerOverdue (const PendingAnswers::Request& request);
    /** Asks the amplifier for something whose answer cannot pass for the request's: once it is
        in, every answer owed from before has come or never will. False, with the reason, when
        it could not be sent or no such answer came. A link that takes no such answer takes the
        overdue answers for lost. */
    bool AskAheadOf (const PendingAnswers::Request& request);
    /** Waits up to one answer wait for the awaited answer, polling; ends early once
        waitNoLonger says so. */
    void WaitForAnswer (const std::function<bool()>& waitNoLonger);
    /** Sends a request just armed by Await; if it cannot go, nothing is owed for it. */
    bool SendAwaited (const PendingAnswers::Request& request);
    /** Waits from now for the request's answer; or, with takeKeptAnswer, when its late answer
        is already in, that. */
    std::unique_ptr<SysexMessage> Await (const PendingAnswers::Request& request, bool takeKeptAnswer);
    /** The answer if it came. */
    std::unique_ptr<SysexMessage> StopAwaiting();
    /** As TxToConnectedDevice, for a request: asking changes no answer. */
    bool Send (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len);
    bool Send (const SysexMessage& message);
    void AnswersMayChange();
    /** Nothing asked through earlier ports is expected any more. */
    void ForgetAnswers();
    bool Fail (TransferFailure reason) noexcept;
    bool Succeed() noexcept;

    std::unique_ptr<PlatformServices> m_PlatformServices; // only when the link made its own
    const LinkTiming m_Timing;
    PacingClock& m_Clock;
    std::unique_ptr<MidiInterfaceClass> m_Midi;
    UsbDevice m_Usb; // scanned by the timer and by transfers of other threads: under m_UsbLock
    juce::CriticalSection m_UsbLock;
    ProductInfoList m_Products;
    std::atomic<ProductInfo*> m_CurrentProduct { nullptr };
    std::atomic<int> m_ComState { Searching };
    int m_Counter = 0;
    SysexFilter m_Filter;

    // The answer handover between the MIDI thread and the waiting thread. Everything but the
    // flag and the event is under the lock.
    juce::CriticalSection m_AnswerLock;
    PendingAnswers m_PendingAnswers;
    std::optional<PendingAnswers::Request> m_Waiting; // the request that waits for its answer
    std::unique_ptr<SysexMessage> m_LastReceived;
    std::atomic<bool> m_AnswerArrived { false };
    juce::WaitableEvent m_AnswerEvent;
    std::atomic<TransferFailure> m_LastFailure { TransferFailure::none };

    std::unique_ptr<FwUpdater> m_Updater;
    std::atomic<bool> m_ProgramRequested { false };
    std::atomic<bool> m_FirmwareUpdating { false };
    std::atomic<bool> m_UploadFailed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseCom)
};
