#include "device/BaseCom.h"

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

    // A late answer to an earlier frame (a repeat, or one that outlived its request) is no
    // answer to this one: the wait goes on for the frame asked for.
    if (! Answers (*received, m_AwaitedCommand.load(), m_AwaitedFrame.load()))
    {
        // The answer a request gave up on came after all: it is owed no longer.
        if (Answers (*received, m_OwedCommand.load(), m_OwedFrame.load()))
            m_OwedCommand = -1;

        return;
    }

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
    const auto modelId = GetDeviceModelId();

    if (modelId == 0)
        return Fail (TransferFailure::noProduct);

    return TxToConnectedDevice (SysexMessage (modelId, cmd, data, len));
}

bool BaseCom::TxToConnectedDevice (const SysexMessage& message)
{
    if (GetDeviceModelId() == 0)
        return Fail (TransferFailure::noProduct);

    const auto wire = message.toMidiMessage();

    if (! wire.has_value())
        return Fail (TransferFailure::tooLong);

    return m_Midi->Tx (*wire) ? Succeed() : Fail (TransferFailure::sendRefused);
}

bool BaseCom::Answers (const SysexMessage& message, int command, int frame) noexcept
{
    if (command < 0 || (int) message.GetCommandId() != command)
        return false;

    return frame < 0 || message.GetData().isEmpty() || (int) message.GetData()[0] == frame;
}

void BaseCom::Await (int answerCmd, int awaitedFrame)
{
    const juce::ScopedLock lock (m_AnswerLock);
    m_LastReceived.reset();
    m_AnswerArrived = false;
    m_AnswerEvent.reset();
    m_AwaitedCommand = answerCmd;
    m_AwaitedFrame = awaitedFrame;
}

std::unique_ptr<SysexMessage> BaseCom::StopAwaiting (bool oweMissingAnswer)
{
    const juce::ScopedLock lock (m_AnswerLock);
    const auto command = m_AwaitedCommand.exchange (-1);
    const auto frame = m_AwaitedFrame.exchange (-1);

    if (m_AnswerArrived.exchange (false))
        return std::move (m_LastReceived);

    // It may still come, late: it is expected for as long again. Owed under the lock, so
    // that it is either still awaited or already owed when it comes.
    if (oweMissingAnswer)
    {
        m_OwedUntilMs = juce::Time::getMillisecondCounterHiRes() + m_Timing.maxPolls * m_Timing.pollIntervalMs;
        m_OwedFrame = frame;
        m_OwedCommand = command;
    }

    return nullptr;
}

void BaseCom::AwaitOwedAnswer (int answerCmd, int awaitedFrame)
{
    // The amplifier answers in order: an answer that a request gave up on, if it comes at all,
    // comes before the answer to any later request. With nothing to tell them apart, a request
    // for the same answer is sent only once the late one is in, or no longer expected.
    if (m_OwedCommand.load() != answerCmd || m_OwedFrame.load() != awaitedFrame)
        return;

    Await (answerCmd, awaitedFrame);

    // Until it comes (awaited now; or just before, when it was dropped and is owed no longer).
    const auto stillOwed = [this, answerCmd]
    { return ! m_AnswerArrived.load() && m_OwedCommand.load() == answerCmd; };

    for (auto now = juce::Time::getMillisecondCounterHiRes(); now < m_OwedUntilMs && stillOwed();
         now = juce::Time::getMillisecondCounterHiRes())
        m_AnswerEvent.wait (juce::jmin (m_Timing.pollIntervalMs, (int) std::ceil (m_OwedUntilMs - now)));

    StopAwaiting (false); // it is dropped
    m_OwedCommand = -1;
}

std::unique_ptr<SysexMessage> BaseCom::Request (juce::uint8 cmd, const juce::uint8* data, juce::uint32 len, juce::uint8 answerCmd, int awaitedFrame)
{
    AwaitOwedAnswer (answerCmd, awaitedFrame);

    // Armed before sending: a quick answer must find the link waiting for it.
    Await (answerCmd, awaitedFrame);
    const bool sent = TxToConnectedDevice (cmd, data, len);

    if (sent)
        for (int poll = 0; poll < m_Timing.maxPolls && ! m_AnswerArrived.load(); ++poll)
            m_AnswerEvent.wait (m_Timing.pollIntervalMs);

    auto answer = StopAwaiting (sent);

    if (answer == nullptr && sent)
        Fail (TransferFailure::timedOut);

    return sent ? std::move (answer) : nullptr;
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

bool BaseCom::readFrame (juce::uint8 cmd, juce::uint8 answerCmd, juce::uint8 frameNo, juce::uint8* totalFrames, juce::uint8* payload, juce::uint32* payloadLen)
{
    const auto answer = Request (cmd, &frameNo, 1, answerCmd, frameNo);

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

    juce::uint8 answer[FrameMessage::MaxPayloadBytes];
    juce::uint32 length = 0;
    return RxFromConnectedDevice (cmd, answerCmd, answer, &length, (juce::uint32) sizeof (answer));
}
