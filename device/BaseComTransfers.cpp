#include "device/BaseCom.h"

void BaseCom::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    auto received = std::make_unique<SysexMessage> (message);

    if (received->IsValid())
        m_Filter.filter (*received);

    if (! received->IsValid())
        return;

    // Only the awaited answer is handed over, so a stray message or another request's answer
    // cannot take its place; the decision and the handover share the lock with the arming
    // of the next request.
    const juce::ScopedLock lock (m_AnswerLock);
    const auto* waiting = m_Waiting.has_value() && ! m_AnswerArrived.load() ? &*m_Waiting : nullptr;

    if (m_PendingAnswers.Arrived (received, waiting) != PendingAnswers::Arrival::forWaitingRequest)
        return;

    m_LastReceived = std::move (received);
    m_AnswerArrived = true;
    m_AnswerEvent.signal();
}

bool BaseCom::Fail (TransferFailure reason) noexcept
{
    m_LastFailure = reason;
    return false;
}

bool BaseCom::Succeed() noexcept
{
    m_LastFailure = TransferFailure::none;
    return true;
}

bool BaseCom::TxToConnectedDevice (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len)
{
    AnswersMayChange();
    return Send (cmd, data, len);
}

bool BaseCom::TxToConnectedDevice (const SysexMessage& message)
{
    AnswersMayChange();
    return Send (message);
}

void BaseCom::AnswersMayChange()
{
    const juce::ScopedLock lock (m_AnswerLock);
    m_PendingAnswers.AnswersMayChange();
}

void BaseCom::ForgetAnswers()
{
    const juce::ScopedLock lock (m_AnswerLock);
    m_PendingAnswers.Forget();
}

bool BaseCom::Send (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len)
{
    const auto modelId = GetDeviceModelId();

    if (modelId == 0)
        return Fail (TransferFailure::noProduct);

    return Send (SysexMessage (modelId, cmd, data, len));
}

bool BaseCom::Send (const SysexMessage& message)
{
    if (GetDeviceModelId() == 0)
        return Fail (TransferFailure::noProduct);

    const auto wire = message.toMidiMessage();

    if (! wire.has_value())
        return Fail (TransferFailure::tooLong);

    return m_Midi->Tx (*wire) ? Succeed() : Fail (TransferFailure::sendRefused);
}

void BaseCom::AwaitOtherAnswers (const PendingAnswers::Request& request)
{
    for (;;)
    {
        double waitMs = 0;
        {
            const juce::ScopedLock lock (m_AnswerLock);
            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto until = m_PendingAnswers.OtherAnswerExpectedUntil (request, now);

            if (! until.has_value())
                return;

            waitMs = *until - now;
        }

        // Polled: such an answer ends the wait as soon as it comes.
        juce::Thread::sleep (juce::jlimit (1, m_Timing.pollIntervalMs, (int) std::ceil (waitMs)));
    }
}

bool BaseCom::OtherAnswerOverdue (const PendingAnswers::Request& request)
{
    const juce::ScopedLock lock (m_AnswerLock);
    return m_PendingAnswers.OtherAnswerOverdue (request, juce::Time::getMillisecondCounterHiRes());
}

bool BaseCom::AskAheadOf (const PendingAnswers::Request& request)
{
    // Something the amplifier always answers, whose answer cannot pass for the request's.
    const auto& accepted = m_Filter.GetAcceptedIds();
    std::optional<PendingAnswers::Request> ahead;

    for (const auto& candidate : { PendingAnswers::Request { DeviceCommand::GetSerialNo, {}, DeviceCommand::SerialNo, -1 },
                                   PendingAnswers::Request { DeviceCommand::GetSvnRev, {}, DeviceCommand::SvnRev, -1 } })
        if (! ahead.has_value() && accepted.contains ((juce::uint8) candidate.answerCommand) && ! candidate.SharesAnswersWith (request))
            ahead = candidate;

    // A link that takes no such answer cannot tell: the owed answers are taken for lost, as
    // they are once overdue.
    if (! ahead.has_value())
    {
        const juce::ScopedLock lock (m_AnswerLock);
        m_PendingAnswers.GiveUpOverdue (request, juce::Time::getMillisecondCounterHiRes());
        return true;
    }

    // Asked now, never answered from what was kept. Any answer to a request asked after the
    // owed ones ends the wait, its own or one owed from before it (whose own answer was lost).
    if (Await (*ahead, false) != nullptr || ! SendAwaited (*ahead))
        return false; // the send left its reason

    WaitForAnswer ([this, &request]
                   { return ! OtherAnswerOverdue (request); });
    StopAwaiting();
    return ! OtherAnswerOverdue (request) || Fail (TransferFailure::timedOut);
}

bool BaseCom::SendAwaited (const PendingAnswers::Request& request)
{
    if (Send (request.command, request.data.empty() ? nullptr : request.data.data(), (juce::uint32) request.data.size()))
        return true;

    StopAwaiting();
    const juce::ScopedLock lock (m_AnswerLock);
    m_PendingAnswers.NotSent (request);
    return false;
}

void BaseCom::WaitForAnswer (const std::function<bool()>& waitNoLonger)
{
    // Until a deadline rather than for a count of polls, so that a loaded machine, whose
    // polls come late, does not stretch the wait.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + (double) m_Timing.AnswerWaitMs();

    while (! m_AnswerArrived.load() && ! waitNoLonger())
    {
        const auto leftMs = deadline - juce::Time::getMillisecondCounterHiRes();

        if (leftMs <= 0)
            return;

        m_AnswerEvent.wait (juce::jlimit (1, m_Timing.pollIntervalMs, (int) std::ceil (leftMs)));
    }
}

std::unique_ptr<SysexMessage> BaseCom::Await (const PendingAnswers::Request& request, bool takeKeptAnswer)
{
    const juce::ScopedLock lock (m_AnswerLock);

    if (takeKeptAnswer)
        if (auto kept = m_PendingAnswers.TakeKeptAnswer (request))
            return kept;

    m_LastReceived.reset();
    m_AnswerArrived = false;
    m_AnswerEvent.reset();
    m_Waiting = request;
    m_PendingAnswers.Asking (request, juce::Time::getMillisecondCounterHiRes());
    return nullptr;
}

std::unique_ptr<SysexMessage> BaseCom::StopAwaiting()
{
    // An answer that did not come stays owed (PendingAnswers), so that it is told apart when
    // it comes late; a reset meanwhile forgot it.
    const juce::ScopedLock lock (m_AnswerLock);
    m_Waiting.reset();
    return m_AnswerArrived.exchange (false) ? std::move (m_LastReceived) : nullptr;
}

std::unique_ptr<SysexMessage> BaseCom::Request (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len, juce::uint8 answerCmd, int awaitedFrame)
{
    const PendingAnswers::Request request { cmd, data != nullptr ? std::vector<juce::uint8> (data, data + len) : std::vector<juce::uint8>(), answerCmd, awaitedFrame };

    // An answer still owed to a request asked before something changed the answers (a preset
    // or settings document sent since a request gave up) would pass for this one's own: it is
    // sent only once those are in or no longer expected. The same request asked again waits
    // for nothing: its late answer is its answer.
    AwaitOtherAnswers (request);

    // One still owed past its time may come later yet. The amplifier answers in order, so the
    // answer to something else asked now comes after it: once that is in, it never will.
    if (OtherAnswerOverdue (request) && ! AskAheadOf (request))
        return nullptr;

    return Exchange (request, true);
}

std::unique_ptr<SysexMessage> BaseCom::Exchange (const PendingAnswers::Request& request, bool takeKeptAnswer)
{
    // A late answer to the same request, come while nothing waited, is taken and nothing is
    // asked again. Otherwise armed before sending: a quick answer must find the link waiting.
    if (auto kept = Await (request, takeKeptAnswer))
        return kept;

    if (! SendAwaited (request))
        return nullptr;

    WaitForAnswer ([]
                   { return false; });
    auto answer = StopAwaiting();

    if (answer == nullptr)
        Fail (TransferFailure::timedOut);

    return answer;
}

bool BaseCom::RxFromConnectedDevice (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8* out, juce::uint32* outLen, juce::uint32 maxLen)
{
    const auto answer = Request (cmd, nullptr, 0, answerCmd);

    if (answer == nullptr)
        return false;

    if ((juce::uint32) answer->GetData().size() > maxLen)
        return Fail (TransferFailure::badFrame);

    if (outLen != nullptr)
        *outLen = (juce::uint32) answer->GetData().size();

    if (out != nullptr && ! answer->GetData().isEmpty())
        std::memcpy (out, answer->GetData().getRawDataPointer(), (size_t) answer->GetData().size());

    return Succeed();
}

bool BaseCom::sendFrame (juce::uint8 cmd, juce::uint8 frameNo, juce::uint8 totalFrames, const juce::uint8* payload, juce::uint32 len)
{
    return TxToConnectedDevice (FrameMessage (GetDeviceModelId(), cmd, frameNo, totalFrames, payload, len));
}

std::unique_ptr<SysexMessage> BaseCom::RequestOfLateAmplifier (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len, juce::uint8 answerCmd, int awaitedFrame)
{
    // Asked again, the same request takes its late answer.
    for (int tryNumber = 1;; ++tryNumber)
    {
        auto answer = Request (cmd, data, len, answerCmd, awaitedFrame);

        if (answer != nullptr || m_LastFailure != TransferFailure::timedOut || tryNumber >= m_Timing.lateAmplifierTries)
            return answer;

        {
            const juce::ScopedLock lock (m_AnswerLock);

            if (! m_PendingAnswers.AnswersCameLate())
                return answer;
        }

        // The port of an amplifier that has left takes every message and drops it: one that
        // is gone counts as gone after one answer wait, as one that never answered late.
        if (! IsCurrentPresent (false))
        {
            Fail (TransferFailure::deviceGone);
            return nullptr;
        }
    }
}

bool BaseCom::readFrame (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8 frameNo, juce::uint8* totalFrames, juce::uint8* payload, juce::uint32* payloadLen)
{
    const auto answer = RequestOfLateAmplifier (cmd, &frameNo, 1, answerCmd, frameNo);

    if (answer == nullptr)
        return false;

    const FrameMessage frame (*answer);
    const auto size = frame.GetData().size();

    if (size < 2 || size > 2 + (int) FrameMessage::MaxPayloadBytes || frame.GetFrameNumber() != frameNo)
        return Fail (TransferFailure::badFrame);

    if (totalFrames != nullptr)
        *totalFrames = frame.GetTotalFrames();

    if (payloadLen != nullptr)
        *payloadLen = (juce::uint32) frame.GetPayloadSize();

    if (payload != nullptr && frame.GetPayloadSize() > 0)
        std::memcpy (payload, frame.GetPayload(), (size_t) frame.GetPayloadSize());

    return Succeed();
}

bool BaseCom::SendDataFrames (juce::uint8 cmd, const juce::MemoryOutputStream& data)
{
    const auto size = (juce::uint32) data.getDataSize();

    if (size > MaxStreamBytes)
        return Fail (TransferFailure::tooLong);

    const auto frameSize = FrameMessage::MaxPayloadBytes;
    const auto totalFrames = (size + frameSize - 1) / frameSize;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    bool allSent = true;
    FramePacer pacer (m_Timing.framePauseMs, m_Clock);
    Succeed(); // an empty stream

    // A stream once begun goes out whole, even to a worker asked to stop: the amplifier would
    // otherwise be left with a part of it, or with a preset and a settings document that do
    // not belong together. The caller decides before the first frame (ProgramDevice).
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
    return allSent; // a failed send left its reason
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
            return Fail (TransferFailure::badFrame);

        // Frames are cut at 64 bytes, so only the last can be shorter: a shorter one lost
        // bytes on the way, and everything after it would be read shifted.
        const bool isLast = frameNo >= announcedTotal;

        if (announcedTotal != 0 && (isLast ? length == 0 : length != FrameMessage::MaxPayloadBytes))
            return Fail (TransferFailure::badFrame);

        out.write (payload, length);

        if (isLast)
            return announcedTotal != 0 || Fail (TransferFailure::badFrame);
    }

    return Fail (TransferFailure::badFrame);
}

bool BaseCom::ConfirmApplAnswers (juce::uint8 cmd, juce::uint8 answerCmd)
{
    if (! IsCurrentPresent (false))
        return Fail (TransferFailure::deviceGone);

    const auto answer = RequestOfLateAmplifier (cmd, nullptr, 0, answerCmd);

    if (answer == nullptr)
        return false;

    return answer->GetData().size() <= (int) FrameMessage::MaxPayloadBytes ? Succeed() : Fail (TransferFailure::badFrame);
}
