/*
 * Simulates an amplifier inside the test process: it answers the USB product scan and offers MIDI
 * input and output ports whose messages go to it instead of to hardware. A message sent through an
 * output port is recorded and queued as a timed event, and the amplifier's own thread later runs
 * the handler registered for its command in the current mode. Handlers answer through Answer or
 * AnswerFrame, which apply the fault switches and deliver to the started input ports of the same
 * attachment. The session counter, bumped on every plug-in, unplug and restart, is shared by
 * ports, queued events and answers so that anything from an earlier attachment is ignored. All
 * state is guarded by one mutex, with a second lock held only while messages are delivered to
 * inputs.
 */
#include "support/SimulatedAmplifier.h"

#include "device/DeviceCommand.h"
#include "device/FrameMessage.h"
#include "device/UsbDevice.h"

namespace amplora::test
{
//==============================================================================
class SimulatedAmplifier::SimInputPort : public MidiPortService::InputPort
{
public:
    // The port registers itself with the amplifier at once, but it receives nothing until Start;
    // it keeps the session it was opened in, so it stays dead after the amplifier leaves the bus,
    // even if it comes back.
    SimInputPort (SimulatedAmplifier& amplifier, juce::MidiInputCallback& callback, int session)
        : m_Amplifier (amplifier), m_Callback (callback), m_Session (session)
    {
        const std::lock_guard<std::mutex> lock (m_Amplifier.m_DeliveryMutex);
        m_Amplifier.m_Inputs.push_back (this);
    }

    // Taking the delivery lock makes destruction wait for any delivery in progress, so the
    // callback is never called on a port being destroyed.
    ~SimInputPort() override
    {
        const std::lock_guard<std::mutex> lock (m_Amplifier.m_DeliveryMutex);
        auto& inputs = m_Amplifier.m_Inputs;
        inputs.erase (std::remove (inputs.begin(), inputs.end(), this), inputs.end());
    }

    void Start() override
    {
        const std::lock_guard<std::mutex> lock (m_Amplifier.m_DeliveryMutex);
        m_Started = true;
    }

    // Stop takes the same lock as delivery, so once it returns no further callback can arrive.
    void Stop() override
    {
        const std::lock_guard<std::mutex> lock (m_Amplifier.m_DeliveryMutex);
        m_Started = false;
    }

    // Called with the delivery lock held.
    void DeliverIfLive (const juce::MidiMessage& message, int currentSession)
    {
        // The session check silences ports of an earlier attachment even while they are still
        // started.
        if (m_Started && m_Session == currentSession)
            m_Callback.handleIncomingMidiMessage (nullptr, message);
    }

private:
    SimulatedAmplifier& m_Amplifier;
    juce::MidiInputCallback& m_Callback;
    const int m_Session;
    bool m_Started = false;
};

class SimulatedAmplifier::SimOutputPort : public MidiPortService::OutputPort
{
public:
    SimOutputPort (SimulatedAmplifier& amplifier, int session) : m_Amplifier (amplifier), m_Session (session) {}

    // A send through a port of an earlier attachment still reports success; Receive decides that.
    bool Send (const juce::MidiMessage& message) override { return m_Amplifier.Receive (message, m_Session); }

private:
    SimulatedAmplifier& m_Amplifier;
    const int m_Session;
};

//==============================================================================
ProductInfo SimulatedAmplifier::MakeProduct (const juce::String& name, juce::uint16 applicationPid, juce::uint8 modelId)
{
    // The boot-loader PID is the application PID minus 1 in 16 bits, e.g. 0x1234 gives 0x1233.
    return { name, "Test", applicationPid, (juce::uint16) (applicationPid - 1), modelId, name, name + " Boot", ProductInfo::DummyFirmware() };
}

LinkTiming SimulatedAmplifier::FastTiming()
{
    LinkTiming timing;
    // Answers end the wait as soon as they arrive, so only a silent or refused answer costs
    // the whole wait; keep it long enough that a loaded machine never misses a real answer
    // (the wait runs to a deadline: a machine busy with several test suites at once has kept
    // the simulated amplifier from answering for over 400 ms).
    timing.pollIntervalMs = 1;
    // With 1 ms polls, 1000 of them give a wait of about a second before an answer counts as
    // missing.
    timing.maxPolls = 1000;
    timing.framePauseMs = 2;
    timing.blockPauseMs = 0;
    return timing;
}

// Each tick runs the link's timer callback once, so the link advances one step of its connection
// sequence per iteration; the state is read after the tick.
bool SimulatedAmplifier::TickUntilConnected (BaseCom& link, int maxTicks)
{
    for (int tick = 0; tick < maxTicks; ++tick)
    {
        link.timerCallback();
        const auto state = link.GetComState();

        if (state == BaseCom::ConnectedToAppl || state == BaseCom::ConnectedToBoot)
            return true;
    }

    return false;
}

// Handlers are installed before the thread starts; the thread only waits until events are queued.
SimulatedAmplifier::SimulatedAmplifier (const ProductInfo& product)
    : m_Product (product)
{
    InstallDefaultHandlers();
    m_Thread = std::thread ([this]
                            { Run(); });
}

// Quit is set under the lock and the thread is woken, so a Run blocked in a wait sees it and
// returns; queued events that were not yet due are dropped. Joining before members are destroyed
// keeps the thread from touching freed state.
SimulatedAmplifier::~SimulatedAmplifier()
{
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);
        m_Quit = true;
    }

    m_Changed.notify_all();
    m_Thread.join();
}

void SimulatedAmplifier::InstallDefaultHandlers()
{
    auto& application = m_ApplicationHandlers;

    // The revision goes out least significant byte first: 924 (0x39C) is sent as 0x9C, 0x03, 0x00,
    // 0x00.
    application[DeviceCommand::GetSvnRev] = [this] (const SysexMessage&, const juce::MidiMessage&)
    {
        const auto revision = GetRevision();
        Answer (DeviceCommand::SvnRev, { (juce::uint8) revision, (juce::uint8) (revision >> 8), (juce::uint8) (revision >> 16), (juce::uint8) (revision >> 24) });
    };

    // The serial number is copied under the lock and then answered without it, since Answer takes
    // the same lock; it goes out most significant byte first: 0x01020304 is sent as 01 02 03 04.
    application[DeviceCommand::GetSerialNo] = [this] (const SysexMessage&, const juce::MidiMessage&)
    {
        juce::uint32 serial;
        {
            const std::lock_guard<std::mutex> lock (m_Mutex);
            serial = m_SerialNumber;
        }
        Answer (DeviceCommand::SerialNo, { (juce::uint8) (serial >> 24), (juce::uint8) (serial >> 16), (juce::uint8) (serial >> 8), (juce::uint8) serial });
    };

    application[DeviceCommand::TestCommand] = [this] (const SysexMessage& request, const juce::MidiMessage&)
    {
        const auto& data = request.GetData();
        // The request's data bytes are read as UTF-8 text; only the exact text shown restarts into
        // the boot loader, anything else is taken without an answer.
        const auto text = juce::String::fromUTF8 ((const char*) data.getRawDataPointer(), data.size());

        if (text == "erasenboot")
            Restart (Mode::BootLoader);
    };

    // Each frame command gets its own handler, capturing its id, so both streams are kept apart in
    // their own stores.
    for (auto frameCommand : { DeviceCommand::AuxData, DeviceCommand::TessoraData })
        application[frameCommand] = [this, frameCommand] (const SysexMessage& frame, const juce::MidiMessage&)
        { StoreFrame (frameCommand, frame); };

    application[DeviceCommand::ReadAuxData] = [this] (const SysexMessage& request, const juce::MidiMessage&)
    { AnswerStoredFrame (DeviceCommand::AuxData, request); };
    application[DeviceCommand::ReadTessora] = [this] (const SysexMessage& request, const juce::MidiMessage&)
    { AnswerStoredFrame (DeviceCommand::TessoraData, request); };

    // Image messages are passed on raw, because the parsed form is not valid for messages longer
    // than any answer.
    for (auto imageCommand : { DeviceCommand::ImageStart, DeviceCommand::ImageData })
        m_BootLoaderHandlers[imageCommand] = [this] (const SysexMessage&, const juce::MidiMessage& raw)
        { TakeImageMessage (raw); };
}

//==============================================================================
void SimulatedAmplifier::PlugIn (Mode mode)
{
    // Plugging in bumps the session even when already on the bus, so ports opened earlier stop
    // working.
    const std::lock_guard<std::mutex> lock (m_Mutex);
    m_OnBus = true;
    m_Mode = mode;
    ++m_Session;
    m_Changed.notify_all();
}

void SimulatedAmplifier::Unplug()
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    LeaveBusLocked();
}

// Callers must hold m_Mutex; waiters are woken so that WaitUntilOnBus and the event thread notice.
void SimulatedAmplifier::LeaveBusLocked()
{
    m_OnBus = false;
    ++m_Session;
    m_Changed.notify_all();
}

bool SimulatedAmplifier::IsOnBus() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_OnBus;
}

SimulatedAmplifier::Mode SimulatedAmplifier::GetMode() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_Mode;
}

bool SimulatedAmplifier::WaitUntilOnBus (Mode mode, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (m_Mutex);
    // The predicate is checked on entry, so this returns true at once if the amplifier is already
    // on the bus in that mode.
    return m_Changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&]
                               { return m_OnBus && m_Mode == mode; });
}

bool SimulatedAmplifier::WaitUntilIdle (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (m_Mutex);
    // Pending counts messages not yet handled and late answers not yet delivered, so idle means
    // both are done.
    return m_Changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&]
                               { return m_Pending == 0; });
}

void SimulatedAmplifier::Restart (Mode into)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    RestartLocked (into);
}

// The session is read after leaving the bus, so the queued return only happens if nothing else
// changed the session before it is due.
void SimulatedAmplifier::RestartLocked (Mode into)
{
    LeaveBusLocked();
    const auto session = m_Session;
    // The delay in milliseconds, possibly fractional, is turned into the steady clock's own units;
    // 5.0 becomes five milliseconds.
    const auto delay = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (m_RestartDelayMs));

    m_Events.emplace (Clock::now() + delay, [this, session, into]
                      {
                              const std::lock_guard<std::mutex> innerLock (m_Mutex);

                              // Unplugged or plugged in by hand meanwhile: that wins.
                              if (m_Session != session)
                                  return;

                              m_OnBus = true;
                              m_Mode = into;
                              ++m_Session;
                              m_Changed.notify_all(); });
    // Wakes the event thread so it can wait for the new, possibly earlier, deadline.
    m_Changed.notify_all();
}

//==============================================================================
void SimulatedAmplifier::SetAnswerDelayMs (double delayMs) { SetLocked (m_AnswerDelayMs, delayMs); }

void SimulatedAmplifier::SetRestartDelayMs (double delayMs) { SetLocked (m_RestartDelayMs, delayMs); }

void SimulatedAmplifier::SetRevision (juce::uint32 revision) { SetLocked (m_Revision, revision); }

juce::uint32 SimulatedAmplifier::GetRevision() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_Revision;
}

void SimulatedAmplifier::SetRevisionAfterUpload (juce::uint32 revision) { SetLocked (m_RevisionAfterUpload, revision); }

void SimulatedAmplifier::SetSerialNumber (juce::uint32 serialNumber) { SetLocked (m_SerialNumber, serialNumber); }

juce::MemoryBlock SimulatedAmplifier::GetStoredData (juce::uint8 frameCommand) const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    const auto store = m_FrameStores.find (frameCommand);
    // A command never stored gives an empty block rather than creating an entry.
    return store != m_FrameStores.end() ? store->second.stored : juce::MemoryBlock();
}

void SimulatedAmplifier::SetStoredData (juce::uint8 frameCommand, const juce::MemoryBlock& data)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    m_FrameStores[frameCommand].stored = data;
}

void SimulatedAmplifier::SetHandler (Mode mode, juce::uint8 commandId, Handler handler)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    (mode == Mode::Application ? m_ApplicationHandlers : m_BootLoaderHandlers)[commandId] = std::move (handler);
}

void SimulatedAmplifier::SetSilent (bool silent) { SetLocked (m_Silent, silent); }

void SimulatedAmplifier::SetAnswerLatenessMs (double latenessMs) { SetLocked (m_AnswerLatenessMs, latenessMs); }

void SimulatedAmplifier::SetAnswerLengthChange (int bytes) { SetLocked (m_AnswerLengthChange, bytes); }

void SimulatedAmplifier::SetFrameNumberOffset (int offset) { SetLocked (m_FrameNumberOffset, offset); }

void SimulatedAmplifier::SetDroppedFrame (int frameNumber) { SetLocked (m_DroppedFrame, frameNumber); }

void SimulatedAmplifier::LoseAnswerBytes (int frameNumber, int offset, int count) { SetLocked (m_WireLoss, { frameNumber, offset, count }); }

void SimulatedAmplifier::SetUnsolicitedMessages (std::vector<juce::MidiMessage> messages) { SetLocked (m_Unsolicited, std::move (messages)); }

void SimulatedAmplifier::SetInputWillNotOpen (bool refuse) { SetLocked (m_InputWillNotOpen, refuse); }

void SimulatedAmplifier::SetVisibleForScans (int scans) { SetLocked (m_VisibleForScans, scans); }

void SimulatedAmplifier::LeaveBusAfterMessages (int messages) { SetLocked (m_LeaveBusAfter, messages); }

// With k of 2 the first send is accepted and counted down to 1, the second counts down to 0 and is
// refused, and later sends pass since the counter stays at 0.
void SimulatedAmplifier::RefuseSentMessage (int k) { SetLocked (m_RefuseSend, k); }

void SimulatedAmplifier::SetReturnAfterUpload (ReturnAfterUpload where) { SetLocked (m_ReturnAfterUpload, where); }

void SimulatedAmplifier::CorruptStoredWord (juce::uint8 frameCommand, int wordIndex)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    m_CorruptedWords[frameCommand] = wordIndex;
}

//==============================================================================
juce::String SimulatedAmplifier::PortNameLocked() const
{
    // Off the bus there is no port name, so OpenInput and OpenOutput compare against an empty name
    // and refuse.
    if (! m_OnBus)
        return {};

    return m_Mode == Mode::Application ? m_Product.m_ApplicationMidiName : m_Product.m_BootLoaderMidiName;
}

juce::StringArray SimulatedAmplifier::GetInputNames()
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    // The through port is listed first every time; the amplifier's port follows only while on the
    // bus, named for its mode.
    juce::StringArray names (ThroughPortName);

    if (m_OnBus)
        names.add (PortNameLocked());

    return names;
}

juce::StringArray SimulatedAmplifier::GetOutputNames()
{
    return GetInputNames();
}

std::unique_ptr<MidiPortService::InputPort> SimulatedAmplifier::OpenInput (const juce::String& name, juce::MidiInputCallback& callback)
{
    int session;
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);

        // Only the port named for the current mode opens, so a link must reopen after a restart
        // changes mode.
        if (m_InputWillNotOpen || ! m_OnBus || name != PortNameLocked())
            return nullptr;

        session = m_Session;
    }

    // The port is built after m_Mutex is released, so its constructor takes only the delivery lock
    // and the two locks are not held together here.
    return std::make_unique<SimInputPort> (*this, callback, session);
}

std::unique_ptr<MidiPortService::OutputPort> SimulatedAmplifier::OpenOutput (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);

    if (! m_OnBus || name != PortNameLocked())
        return nullptr;

    return std::make_unique<SimOutputPort> (*this, m_Session);
}

juce::Array<juce::uint16> SimulatedAmplifier::GetProductIds (juce::uint16 vendorId)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    // Every scan is counted, including ones for another vendor and ones made while hidden.
    ++m_ScanCount;

    if (vendorId != UsbDevice::VendorId || ! m_OnBus || m_VisibleForScans == 0)
        return {};

    // A count of -1 never reaches 0, so the device stays visible; with 2 it shows in two more
    // scans and then hides.
    if (m_VisibleForScans > 0)
        --m_VisibleForScans;

    return { m_Mode == Mode::Application ? m_Product.m_ApplicationPid : m_Product.m_BootLoaderPid };
}

//==============================================================================
void SimulatedAmplifier::Run()
{
    // Runs events in time order; entries with equal times keep their insertion order in the
    // multimap, which keeps answers in the order they were queued.
    std::unique_lock<std::mutex> lock (m_Mutex);

    while (! m_Quit)
    {
        if (m_Events.empty())
        {
            m_Changed.wait (lock);
            continue;
        }

        const auto first = m_Events.begin();

        // An event queued meanwhile with an earlier time wakes this wait through the notify, and
        // the loop recomputes the first event.
        if (first->first > Clock::now())
        {
            m_Changed.wait_until (lock, first->first);
            continue;
        }

        auto action = std::move (first->second);
        m_Events.erase (first);
        // The lock is released while the action runs because actions take m_Mutex themselves and
        // the mutex is not recursive.
        lock.unlock();
        action();
        lock.lock();
    }
}

bool SimulatedAmplifier::Receive (const juce::MidiMessage& message, int session)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);

    // A port of an earlier attachment leads nowhere, as after a real unplug.
    if (session != m_Session || ! m_OnBus)
        return true;

    // Refused messages are neither recorded nor handled.
    if (m_RefuseSend > 0 && --m_RefuseSend == 0)
        return false;

    m_Received.push_back ({ message, juce::Time::getMillisecondCounterHiRes() });
    ++m_Pending;

    // One message at a time, in the order received, as a real amplifier works: the delay runs
    // from its arrival or from the end of the one before, whichever is later.
    const auto delay = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (m_AnswerDelayMs));
    // With a delay of 1 ms, a message arriving at time 0 is handled at 1 ms, and one arriving at
    // 0.5 ms is handled at max(0.5, 1) + 1 = 2 ms.
    m_NextHandling = std::max (Clock::now(), m_NextHandling) + delay;
    m_Events.emplace (m_NextHandling, [this, message, session]
                      { Handle (message, session); });

    // The message that triggers the departure is still queued, but Handle will see a newer session
    // and not answer it; setting -1 stops the counter from running again.
    if (m_LeaveBusAfter > 0 && --m_LeaveBusAfter == 0)
    {
        m_LeaveBusAfter = -1;
        LeaveBusLocked();
    }

    m_Changed.notify_all();
    return true;
}

void SimulatedAmplifier::Handle (const juce::MidiMessage& message, int session)
{
    Handler handler;
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);
        const auto* raw = message.getRawData();
        const auto size = message.getRawDataSize();
        // A message is treated as a device message only if it is at least 8 bytes, ends with the
        // end byte, starts with the device header, and carries this model's id in byte 5; byte 6
        // is then the command.
        const bool isOurs = size >= 8 && raw[size - 1] == DeviceSysexHeader::end
                            && std::memcmp (raw, DeviceSysexHeader::bytes, (size_t) DeviceSysexHeader::size) == 0
                            && raw[5] == m_Product.m_ModelId;

        // Gone from the bus meanwhile: nothing could have answered.
        if (session == m_Session)
        {
            const auto& handlers = m_Mode == Mode::Application ? m_ApplicationHandlers : m_BootLoaderHandlers;
            // A message that is not a device message goes to the unanswered list like an unknown
            // command, but only within the current session.
            const auto found = isOurs ? handlers.find (raw[6]) : handlers.end();

            if (found != handlers.end())
                handler = found->second;
            else
                m_Unanswered.push_back (message);
        }
    }

    // The handler is copied out and run without m_Mutex, because handlers answer through Answer,
    // which locks it again.
    if (handler)
        handler (SysexMessage (message), message);

    const std::lock_guard<std::mutex> lock (m_Mutex);
    // Pending drops even when the message was ignored, so WaitUntilIdle can finish.
    --m_Pending;
    m_Changed.notify_all();
}

void SimulatedAmplifier::Deliver (const std::vector<juce::MidiMessage>& messages, int session)
{
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);

        if (! m_OnBus || session != m_Session)
            return;
    }

    // The amplifier's state lock is released before the delivery lock is taken, so the callback
    // runs without m_Mutex and may send a new message.
    const std::lock_guard<std::mutex> lock (m_DeliveryMutex);

    for (const auto& message : messages)
        for (auto* input : m_Inputs)
            input->DeliverIfLive (message, session);
}

//==============================================================================
void SimulatedAmplifier::Answer (juce::uint8 commandId, juce::Array<juce::uint8> data)
{
    AnswerLosing (commandId, std::move (data), {});
}

void SimulatedAmplifier::AnswerLosing (juce::uint8 commandId, juce::Array<juce::uint8> data, WireLoss loss)
{
    std::vector<juce::MidiMessage> unsolicited;
    double latenessMs = 0;
    int session = 0;
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);

        if (m_Silent || ! m_OnBus)
            return;

        // A positive change appends that many 0x55 bytes; a negative one removes at most all the
        // data, so -6 on four bytes leaves none.
        if (m_AnswerLengthChange > 0)
            data.insertMultiple (-1, 0x55, m_AnswerLengthChange);
        else if (m_AnswerLengthChange < 0)
            data.removeLast (juce::jmin (data.size(), -m_AnswerLengthChange));

        unsolicited = m_Unsolicited;
        latenessMs = m_AnswerLatenessMs;
        session = m_Session;
        // The answer is counted once the switches allow it, before the message is built.
        ++m_AnswerCount;
    }

    // If the answer cannot be built as a MIDI message, only the unsolicited messages go out.
    const auto answer = SysexMessage (m_Product.m_ModelId, commandId, data.getRawDataPointer(), (juce::uint32) data.size()).toMidiMessage();
    std::vector<juce::MidiMessage> messages (unsolicited);

    if (answer.has_value() && loss.count > 0)
    {
        std::vector<juce::uint8> wire (answer->getRawData(), answer->getRawData() + answer->getRawDataSize());
        // Offset and end are clamped to the wire length: with 20 bytes, offset 18 and count 5
        // remove only bytes 18 and 19.
        const auto from = (size_t) juce::jlimit (0, (int) wire.size(), loss.offset);
        wire.erase (wire.begin() + (std::ptrdiff_t) from, wire.begin() + (std::ptrdiff_t) juce::jmin (wire.size(), from + (size_t) loss.count));
        messages.emplace_back (wire.data(), (int) wire.size(), 0.0);
    }
    else if (answer.has_value())
    {
        messages.push_back (*answer);
    }

    // The unsolicited list goes out both before and after the answer.
    messages.insert (messages.end(), unsolicited.begin(), unsolicited.end());

    if (latenessMs <= 0)
    {
        Deliver (messages, session);
        return;
    }

    // Sent later by the amplifier's own thread, in the order the answers were made.
    const std::lock_guard<std::mutex> lock (m_Mutex);
    const auto lateness = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (latenessMs));
    // A late answer counts as pending until it is delivered, so WaitUntilIdle also waits for it.
    ++m_Pending;
    m_Events.emplace (Clock::now() + lateness, [this, messages, session]
                      {
                          Deliver (messages, session);
                          const std::lock_guard<std::mutex> innerLock (m_Mutex);
                          --m_Pending;
                          m_Changed.notify_all(); });
    m_Changed.notify_all();
}

void SimulatedAmplifier::AnswerFrame (juce::uint8 commandId, int frameNumber, int totalFrames, const juce::uint8* payload, int size)
{
    int echoedNumber;
    WireLoss loss;
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);
        // The echoed number includes the offset switch and is cut to one byte when placed in the
        // data.
        echoedNumber = frameNumber + m_FrameNumberOffset;

        // The loss applies only to the answer for the matching frame; the default frame number 0
        // with count 0 loses nothing.
        if (m_WireLoss.frameNumber == frameNumber)
            loss = m_WireLoss;
    }

    juce::Array<juce::uint8> data ({ (juce::uint8) echoedNumber, (juce::uint8) totalFrames });
    data.addArray (payload, size);
    AnswerLosing (commandId, std::move (data), loss);
}

void SimulatedAmplifier::StoreFrame (juce::uint8 commandId, const SysexMessage& message)
{
    const FrameMessage frame (message);

    // Fewer than two data bytes is ignored entirely and leaves the stream state as it was.
    if (frame.GetData().size() < 2)
        return;

    const std::lock_guard<std::mutex> lock (m_Mutex);
    auto& store = m_FrameStores[commandId];

    // Frame 1 always starts a fresh stream, discarding any partial one.
    if (frame.GetFrameNumber() == 1)
    {
        store.pending.reset();
        store.nextFrame = 1;
    }

    // A gap or a repeat spoils the stream: nothing of it is kept.
    if (frame.GetFrameNumber() != store.nextFrame)
    {
        // Setting -1 keeps later frames from matching until a new frame 1 arrives.
        store.nextFrame = -1;
        return;
    }

    store.pending.append (frame.GetPayload(), (size_t) frame.GetPayloadSize());
    ++store.nextFrame;

    // The stored stream changes only when the final frame arrives in order; a spoilt stream leaves
    // the last complete one.
    if (frame.GetFrameNumber() == frame.GetTotalFrames())
    {
        store.stored = store.pending;
        store.nextFrame = -1;
    }
}

void SimulatedAmplifier::AnswerStoredFrame (juce::uint8 answerId, const SysexMessage& request)
{
    if (request.GetData().isEmpty())
        return;

    // The first data byte is the requested frame number, 1-based.
    const int frameNumber = request.GetData()[0];
    juce::MemoryBlock stored;
    {
        const std::lock_guard<std::mutex> lock (m_Mutex);

        if (frameNumber == m_DroppedFrame)
            return;

        // Indexing with operator[] creates an empty store for an unknown command, which is
        // answered with a total of 0.
        stored = m_FrameStores[answerId].stored;

        const auto corrupted = m_CorruptedWords.find (answerId);
        // The lowest bit of a big-endian word sits in its last byte: word 2 flips bit 0 of byte
        // 11. A word beyond the stored data changes nothing.
        const auto lowestByte = corrupted != m_CorruptedWords.end() && corrupted->second >= 0 ? (size_t) corrupted->second * 4 + 3 : stored.getSize();

        if (lowestByte < stored.getSize())
            stored[lowestByte] = (char) (stored[lowestByte] ^ 1);
    }

    const auto frameSize = (int) FrameMessage::MaxPayloadBytes;
    // The frame count rounds up: with frame size F, 2F + 1 stored bytes make three frames, the
    // last carrying 1 byte.
    const auto totalFrames = ((int) stored.getSize() + frameSize - 1) / frameSize;

    // Nothing stored: the answer says so with a total of 0.
    if (totalFrames == 0)
    {
        AnswerFrame (answerId, frameNumber, 0, nullptr, 0);
        return;
    }

    // Requests outside 1 to the total are ignored without an answer.
    if (frameNumber < 1 || frameNumber > totalFrames)
        return;

    const auto offset = (frameNumber - 1) * frameSize;
    const auto size = juce::jmin (frameSize, (int) stored.getSize() - offset);
    AnswerFrame (answerId, frameNumber, totalFrames, static_cast<const juce::uint8*> (stored.getData()) + offset, size);
}

//==============================================================================
void SimulatedAmplifier::TakeImageMessage (const juce::MidiMessage& raw)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    const auto* bytes = raw.getRawData();
    const auto size = (size_t) raw.getRawDataSize();

    // Byte 6 holds the command; a start message discards any unfinished upload and begins matching
    // again.
    if (bytes[6] == DeviceCommand::ImageStart)
    {
        m_Upload = {};
        m_UploadMatches = true;
    }
    else if (m_Upload.messages == 0)
    {
        // Data arriving before any start spoils the match, and the flag stays false until the next
        // start.
        m_UploadMatches = false; // image data without a start
    }

    const auto offset = m_Upload.received.getSize();

    // The expected image is compared with the raw wire bytes of all messages, placed end to end in
    // arrival order.
    if (! m_ExpectedImage.isEmpty())
        m_UploadMatches = m_UploadMatches && offset + size <= m_ExpectedImage.getSize()
                          && std::memcmp (static_cast<const char*> (m_ExpectedImage.getData()) + offset, bytes, size) == 0;

    m_Upload.received.append (bytes, size);
    ++m_Upload.messages;

    // Without an expected image the upload closes at a 9-byte ImageData message; with one, when
    // the received bytes reach its size, even if they did not match.
    const bool closing = m_ExpectedImage.isEmpty()
                             ? (bytes[6] == DeviceCommand::ImageData && size == 9)
                             : m_Upload.received.getSize() >= m_ExpectedImage.getSize();

    if (closing)
        FinishUploadLocked();
}

void SimulatedAmplifier::FinishUploadLocked()
{
    m_Upload.complete = true;
    m_LastUpload = m_Upload;
    m_Upload = {};
    // The finished upload is kept for GetLastUpload and the working one is cleared for the next.
    ++m_UploadCount;

    auto returnTo = m_ReturnAfterUpload;

    // A spoilt image leaves only the boot loader to start.
    if (! m_UploadMatches && returnTo == ReturnAfterUpload::Application)
        returnTo = ReturnAfterUpload::BootLoader;

    // The new revision is applied only when returning to the application, so a spoilt image keeps
    // the old revision.
    if (returnTo == ReturnAfterUpload::Application)
        m_Revision = m_RevisionAfterUpload;

    // Never leaves the bus without a queued return, so the amplifier stays off until plugged in by
    // hand.
    if (returnTo == ReturnAfterUpload::Never)
        LeaveBusLocked();
    else
        RestartLocked (returnTo == ReturnAfterUpload::Application ? Mode::Application : Mode::BootLoader);
}

SimulatedAmplifier::Upload SimulatedAmplifier::GetLastUpload() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_LastUpload;
}

int SimulatedAmplifier::GetUploadCount() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_UploadCount;
}

void SimulatedAmplifier::SetExpectedImage (const void* data, size_t size)
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    m_ExpectedImage.replaceAll (data, size);
}

bool SimulatedAmplifier::UploadMatchedImage() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_UploadMatches;
}

//==============================================================================
std::vector<SimulatedAmplifier::ReceivedMessage> SimulatedAmplifier::GetReceived() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_Received;
}

void SimulatedAmplifier::ClearReceived()
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    m_Received.clear();
}

std::vector<SysexMessage> SimulatedAmplifier::GetReceived (juce::uint8 commandId) const
{
    std::vector<SysexMessage> result;

    // The copy is taken under the lock inside GetReceived, and parsing happens afterwards without
    // it; messages that do not parse are skipped.
    for (const auto& received : GetReceived())
    {
        SysexMessage parsed (received.message);

        if (parsed.IsValid() && parsed.GetCommandId() == commandId)
            result.push_back (parsed);
    }

    return result;
}

int SimulatedAmplifier::GetAnswerCount() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_AnswerCount;
}

std::vector<juce::MidiMessage> SimulatedAmplifier::GetUnansweredRequests() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_Unanswered;
}

void SimulatedAmplifier::ClearUnansweredRequests()
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    m_Unanswered.clear();
}

int SimulatedAmplifier::GetScanCount() const
{
    const std::lock_guard<std::mutex> lock (m_Mutex);
    return m_ScanCount;
}
} // namespace amplora::test
