#include <gtest/gtest.h>

#include "device/BaseCom.h"
#include "device/DeviceCommand.h"
#include "device/FrameMessage.h"
#include "support/SimulatedAmplifier.h"

#include <atomic>
#include <functional>

using amplora::test::SimulatedAmplifier;

namespace
{
using Bytes = std::vector<juce::uint8>;
using Failure = BaseCom::TransferFailure;

Bytes pattern (size_t size, int seed = 0)
{
    Bytes bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (juce::uint8) ((int) i * 13 + seed);

    return bytes;
}

std::unique_ptr<juce::MemoryOutputStream> streamOf (const Bytes& bytes)
{
    auto stream = std::make_unique<juce::MemoryOutputStream>();
    stream->write (bytes.data(), bytes.size());
    return stream;
}

Bytes bytesOf (const juce::MemoryOutputStream& stream)
{
    const auto* data = static_cast<const juce::uint8*> (stream.getData());
    return Bytes (data, data + stream.getDataSize());
}

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

/** A link connected in application mode to a simulated 300/2M. */
class Transfers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto id : { DeviceCommand::SvnRev, DeviceCommand::SerialNo, DeviceCommand::AuxData, DeviceCommand::TessoraData })
            m_Link.GetFilter().AddAcceptedId (id);

        m_Link.AddProduct (m_Product);
        m_Amplifier.PlugIn();
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (m_Link));
        ASSERT_EQ (m_Link.GetComState(), BaseCom::ConnectedToAppl);
    }

    bool AskRevision (Bytes& answer, juce::uint32 maxLen = 4)
    {
        answer.assign (16, 0xEE);
        juce::uint32 length = 99;
        const bool ok = m_Link.RxFromConnectedDevice (DeviceCommand::GetSvnRev, DeviceCommand::SvnRev, answer.data(), &length, maxLen);
        answer.resize (ok ? length : 0);
        return ok;
    }

    /** Unplugged and plugged in again: a connection of its own, nothing owed from before. */
    void Reconnect()
    {
        m_Amplifier.Unplug();
        m_Link.timerCallback();
        m_Amplifier.PlugIn();
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (m_Link));
    }

    std::vector<FrameMessage> FramesReceived (juce::uint8 command)
    {
        EXPECT_TRUE (m_Amplifier.WaitUntilIdle (2000));
        std::vector<FrameMessage> frames;

        for (const auto& message : m_Amplifier.GetReceived (command))
            frames.emplace_back (message);

        return frames;
    }

    bool m_firstIsLost = false;
    const LinkTiming m_Timing = SimulatedAmplifier::FastTiming();
    const ProductInfo m_Product = SimulatedAmplifier::MakeProduct ("Korva 300/2M", 0x4003, 119);
    SimulatedAmplifier m_Amplifier { m_Product };
    BaseCom m_Link { m_Amplifier, m_Amplifier, m_Timing };
};
} // namespace

TEST_F (Transfers, RequestAndAnswer)
{
    m_Amplifier.SetRevision (0x0302);
    Bytes answer;
    ASSERT_TRUE (AskRevision (answer));
    EXPECT_EQ (answer, Bytes ({ 0x02, 0x03, 0, 0 }));

    const auto requests = m_Amplifier.GetReceived (DeviceCommand::GetSvnRev);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].GetModelId(), 119);
    EXPECT_EQ (m_Amplifier.GetReceived().at (0).message.getRawDataSize(), 8);
}

TEST_F (Transfers, AnswerLongerThanAllowedFails)
{
    Bytes answer;
    m_Amplifier.SetAnswerLengthChange (1);
    EXPECT_FALSE (AskRevision (answer));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);
    EXPECT_TRUE (AskRevision (answer, 5));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::none);
    EXPECT_EQ (answer.size(), 5u);

    m_Amplifier.SetAnswerLengthChange (0);
    EXPECT_TRUE (AskRevision (answer));
    EXPECT_EQ (answer.size(), 4u);
}

TEST_F (Transfers, SilentDeviceTimesOut)
{
    m_Amplifier.SetSilent (true);
    Bytes answer;
    EXPECT_FALSE (AskRevision (answer));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::timedOut);
    EXPECT_EQ (m_Amplifier.GetReceived (DeviceCommand::GetSvnRev).size(), 1u);

    // A failed request does not disturb the next one.
    m_Amplifier.SetSilent (false);
    EXPECT_TRUE (AskRevision (answer));
}

TEST_F (Transfers, WithoutAProductNothingIsSentAndNothingAwaited)
{
    m_Amplifier.Unplug();
    m_Link.timerCallback();
    ASSERT_EQ (m_Link.GetComState(), BaseCom::Searching);
    m_Amplifier.ClearReceived();

    // Not sent, so not awaited either: the reason is not a time-out.
    Bytes answer;
    EXPECT_FALSE (AskRevision (answer));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::noProduct);
    EXPECT_FALSE (m_Link.TxToConnectedDevice (DeviceCommand::TestCommand, nullptr, 0));
    EXPECT_FALSE (m_Link.sendFrame (DeviceCommand::AuxData, 1, 1, pattern (4).data(), 4));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::noProduct);
    juce::MemoryOutputStream out;
    EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::noProduct);
    EXPECT_TRUE (m_Amplifier.GetReceived().empty());
}

TEST_F (Transfers, OversizedMessageIsRefusedUnsent)
{
    EXPECT_TRUE (m_Link.TxToConnectedDevice (DeviceCommand::TestCommand, pattern (448).data(), 448));
    EXPECT_FALSE (m_Link.TxToConnectedDevice (DeviceCommand::TestCommand, pattern (449).data(), 449));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::tooLong);
    ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));
    EXPECT_EQ (m_Amplifier.GetReceived().size(), 1u);
}

TEST_F (Transfers, StrayMessagesDoNotStandInForTheAnswer)
{
    // Strays of another accepted answer, of a rejected command and of no device at all
    // arrive just before and just after every answer.
    const juce::uint8 fake[] = { 9, 9, 9, 9 };
    m_Amplifier.SetUnsolicitedMessages ({ *SysexMessage (119, DeviceCommand::SerialNo, fake, 4).toMidiMessage(),
                                          *SysexMessage (119, DeviceCommand::TestCommand, fake, 4).toMidiMessage(),
                                          juce::MidiMessage::noteOn (1, 64, (juce::uint8) 1) });
    m_Amplifier.SetRevision (0x01020304);

    for (int i = 0; i < 20; ++i)
    {
        Bytes answer;
        ASSERT_TRUE (AskRevision (answer));
        EXPECT_EQ (answer, Bytes ({ 4, 3, 2, 1 }));
    }

    // Strays alone never satisfy a request.
    m_Amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::GetSvnRev, [] (const SysexMessage&, const juce::MidiMessage&) {});
    m_Amplifier.SetUnsolicitedMessages ({});
    Bytes answer;
    m_Link.TxToConnectedDevice (DeviceCommand::GetSerialNo, nullptr, 0); // its answer comes unasked
    EXPECT_FALSE (AskRevision (answer));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::timedOut);
}

TEST_F (Transfers, ALateAnswerIsTheAnswerOfTheSameRequestUntilSomethingIsSent)
{
    // The amplifier answers in order; its first answer comes after its request gave up, and
    // each answer carries the number of the request it answers.
    std::atomic<int> requests { 0 };
    m_Amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::GetSvnRev, [&] (const SysexMessage&, const juce::MidiMessage&)
                            {
                                const int number = ++requests;
                                if (number != 1 || ! m_firstIsLost)
                                    m_Amplifier.Answer (DeviceCommand::SvnRev, { (juce::uint8) number, 0, 0, 0 }); });

    const auto waitMs = m_Timing.AnswerWaitMs();
    const double quickMs = 20; // the amplifier back to its pace

    const struct
    {
        const char* name;
        bool firstIsLost;
        bool askAgainAfterTheLateAnswer;
        bool settingsSentBetween;
        juce::uint8 answerTaken;
        size_t requestsSent;
    } cases[] = {
        // The same request asked again takes the late answer, its own when it comes...
        { "late answer while the same request waits", false, false, false, 1, 2 },
        // ... even before it is asked: then nothing is asked again.
        { "late answer before the same request is asked", false, true, false, 1, 1 },
        // A settings document sent between may change any answer: the late one is old.
        { "late answer while the same request waits, a settings document sent between", false, false, true, 2, 2 },
        { "late answer before the same request is asked, a settings document sent between", false, true, true, 2, 2 },
        { "no answer at all", true, false, false, 2, 2 },
        // Its answer could still have come: asked again only once it no longer may.
        { "no answer at all, a settings document sent between", true, false, true, 2, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ASSERT_NO_FATAL_FAILURE (Reconnect()); // nothing of the row before expected or kept
        m_Amplifier.ClearReceived();

        requests = 0;
        m_firstIsLost = c.firstIsLost;
        m_Amplifier.SetAnswerDelayMs (c.firstIsLost ? quickMs : 1.5 * waitMs);

        Bytes answer;
        EXPECT_FALSE (AskRevision (answer));
        EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::timedOut);

        m_Amplifier.SetAnswerDelayMs (quickMs);

        if (c.settingsSentBetween)
        {
            EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (100))));
        }

        if (c.askAgainAfterTheLateAnswer)
        {
            ASSERT_TRUE (m_Amplifier.WaitUntilIdle (5 * waitMs));
        }

        ASSERT_TRUE (AskRevision (answer));
        EXPECT_EQ (answer, Bytes ({ c.answerTaken, 0, 0, 0 }));
        ASSERT_TRUE (m_Amplifier.WaitUntilIdle (5 * waitMs));
        EXPECT_EQ (m_Amplifier.GetReceived (DeviceCommand::GetSvnRev).size(), c.requestsSent);
    }
}

TEST_F (Transfers, AnAmplifierSilentForAWhileIsReadOnceItAnswersWhateverWasSentMeanwhile)
{
    // Requests asked while the amplifier was silent stay owed, and their answers never come:
    // once it answers again, the first request is answered, with or without messages sent
    // before each silent try and before that request.
    const struct
    {
        const char* name;
        int silentTries;
        bool sendBeforeEach;
    } cases[] = {
        { "one silent try", 1, false },
        { "one silent try, a document sent before each", 1, true },
        { "two silent tries, a document sent before each", 2, true },
        { "three silent tries, a document sent before each", 3, true },
    };

    m_Amplifier.SetRevision (0x0302);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (Reconnect());

        const auto sendIfAsked = [&]
        {
            if (c.sendBeforeEach)
            {
                EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (100))));
            }
        };

        Bytes answer;
        m_Amplifier.SetSilent (true);

        for (int tryNumber = 0; tryNumber < c.silentTries; ++tryNumber)
        {
            sendIfAsked();
            EXPECT_FALSE (AskRevision (answer));
        }

        m_Amplifier.SetSilent (false);
        sendIfAsked();
        ASSERT_TRUE (AskRevision (answer));
        EXPECT_EQ (answer, Bytes ({ 0x02, 0x03, 0, 0 }));
    }
}

TEST_F (Transfers, AFrameThatCameTooLateIsNotTakenIntoTheNextRead)
{
    // A read gave up on frame 1. The next read takes that late frame only if the settings
    // document it reads is still the one the late frame came from: a read of a document
    // sent meanwhile must not start with a frame of the old one.
    const auto waitMs = m_Timing.AnswerWaitMs();
    const auto before = pattern (128, 1), sent = pattern (128, 2);

    for (const bool documentSentBetween : { false, true })
    {
        SCOPED_TRACE (documentSentBetween ? "a settings document sent between the reads" : "nothing sent between the reads");
        ASSERT_NO_FATAL_FAILURE (Reconnect());
        m_Amplifier.SetStoredData (DeviceCommand::AuxData, juce::MemoryBlock (before.data(), before.size()));

        m_Amplifier.SetAnswerDelayMs (1.5 * waitMs);
        juce::MemoryOutputStream first;
        EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, first));

        m_Amplifier.SetAnswerDelayMs (20); // back to its pace

        if (documentSentBetween)
        {
            EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (sent)));
        }

        juce::MemoryOutputStream second;
        EXPECT_TRUE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, second));
        EXPECT_EQ (bytesOf (second), documentSentBetween ? sent : before);
        EXPECT_TRUE (m_Amplifier.WaitUntilIdle (5 * waitMs));
    }
}

TEST_F (Transfers, AnImmediateAnswerIsNotLost)
{
    m_Amplifier.SetAnswerDelayMs (0);

    for (int i = 0; i < 200; ++i)
    {
        Bytes answer;
        ASSERT_TRUE (AskRevision (answer)) << i;
    }
}

TEST_F (Transfers, SendsAStreamAsPacedFramesOf64)
{
    // The protocol's own frame pause, so that the spacing stands out from scheduling noise.
    LinkTiming timing = m_Timing;
    timing.framePauseMs = 20;
    BaseCom link { m_Amplifier, m_Amplifier, timing };
    link.AddProduct (m_Product);
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (link));

    const auto data = pattern (130);
    EXPECT_TRUE (link.SendDataFrames (DeviceCommand::TessoraData, *streamOf (data)));

    const auto frames = FramesReceived (DeviceCommand::TessoraData);
    ASSERT_EQ (frames.size(), 3u);

    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_TRUE (frames[k].IsValid());
        EXPECT_EQ (frames[k].GetFrameNumber(), k + 1);
        EXPECT_EQ (frames[k].GetTotalFrames(), 3);
        EXPECT_EQ (frames[k].GetPayloadSize(), k < 2 ? 64 : 2);
    }

    const auto received = m_Amplifier.GetReceived();

    for (size_t k = 1; k < received.size(); ++k)
        EXPECT_GE (received[k].timeMs - received[k - 1].timeMs, 15.0);

    EXPECT_EQ (bytesOf (m_Amplifier.GetStoredData (DeviceCommand::TessoraData)), data);
}

TEST_F (Transfers, StreamLimits)
{
    EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, juce::MemoryOutputStream()));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::none);
    EXPECT_FALSE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (BaseCom::MaxStreamBytes + 1))));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::tooLong);
    EXPECT_TRUE (FramesReceived (DeviceCommand::AuxData).empty());

    LinkTiming unpaced = m_Timing;
    unpaced.framePauseMs = 0;
    BaseCom link { m_Amplifier, m_Amplifier, unpaced };
    link.AddProduct (m_Product);
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (link));

    const auto longest = pattern (BaseCom::MaxStreamBytes, 5);
    ASSERT_TRUE (link.SendDataFrames (DeviceCommand::AuxData, *streamOf (longest)));
    const auto frames = FramesReceived (DeviceCommand::AuxData);
    ASSERT_EQ (frames.size(), 255u);
    EXPECT_EQ (frames.back().GetFrameNumber(), 255);
    EXPECT_EQ (frames.back().GetTotalFrames(), 255);
}

TEST_F (Transfers, AFailedSendStopsTheStream)
{
    m_Amplifier.RefuseSentMessage (2);
    EXPECT_FALSE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (130))));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::sendRefused);

    const auto frames = FramesReceived (DeviceCommand::AuxData);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].GetFrameNumber(), 1);
}

TEST_F (Transfers, ARequestWhoseFirstMessageThePortRefusesAfterASendSaysSo)
{
    // An answer was lost and something sent since: the port refuses the next message, and the
    // request fails as refused, not as unanswered.
    m_Amplifier.SetSilent (true);
    Bytes answer;
    EXPECT_FALSE (AskRevision (answer));
    m_Amplifier.SetSilent (false);
    EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (100))));
    ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));

    m_Amplifier.RefuseSentMessage (1);
    EXPECT_FALSE (AskRevision (answer));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::sendRefused);
}

TEST_F (Transfers, ReadsAStreamBack)
{
    for (size_t size : { (size_t) 1, (size_t) 64, (size_t) 65, (size_t) 1000 })
    {
        const auto data = pattern (size, (int) size);
        m_Amplifier.SetStoredData (DeviceCommand::AuxData, juce::MemoryBlock (data.data(), data.size()));

        juce::MemoryOutputStream out;
        EXPECT_TRUE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out)) << size;
        EXPECT_EQ (bytesOf (out), data) << size;
    }
}

TEST_F (Transfers, MissingMiddleFrameFailsAndKeepsWhatWasRead)
{
    const auto data = pattern (150);
    m_Amplifier.SetStoredData (DeviceCommand::TessoraData, juce::MemoryBlock (data.data(), data.size()));
    m_Amplifier.SetDroppedFrame (2);

    juce::MemoryOutputStream out;
    EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, out));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::timedOut);
    EXPECT_EQ (bytesOf (out), Bytes (data.begin(), data.begin() + 64));
    EXPECT_EQ (m_Amplifier.GetReceived (DeviceCommand::ReadTessora).size(), 2u) << "no request after the failure";
}

TEST_F (Transfers, MisnumberedOrMisshapenFrameAnswersFail)
{
    const auto data = pattern (150);
    m_Amplifier.SetStoredData (DeviceCommand::TessoraData, juce::MemoryBlock (data.data(), data.size()));
    juce::uint8 total = 0, payload[64];
    juce::uint32 length = 0;

    // An answer for another frame is no answer to this request: it is passed over.
    m_Amplifier.SetFrameNumberOffset (-1);
    EXPECT_FALSE (m_Link.readFrame (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, 3, &total, payload, &length));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::timedOut);
    m_Amplifier.SetFrameNumberOffset (0);
    EXPECT_TRUE (m_Link.readFrame (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, 3, &total, payload, &length));
    EXPECT_EQ (total, 3);
    EXPECT_EQ (length, 22u);

    // A full frame with one byte too many would overrun the 64-byte buffer.
    m_Amplifier.SetAnswerLengthChange (1);
    EXPECT_FALSE (m_Link.readFrame (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, 1, &total, payload, &length));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);

    // An answer of one byte is no frame.
    m_Amplifier.SetAnswerLengthChange (0);
    m_Amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::ReadTessora, [this] (const SysexMessage& request, const juce::MidiMessage&)
                            { m_Amplifier.Answer (DeviceCommand::TessoraData, { request.GetData()[0] }); });
    EXPECT_FALSE (m_Link.readFrame (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, 1, &total, payload, &length));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);
}

TEST_F (Transfers, StreamTotalComesFromTheFirstFrame)
{
    // Frame k announces a total of 2 + k: a reader that believed each answer would never stop.
    m_Amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::ReadAuxData, [this] (const SysexMessage& request, const juce::MidiMessage&)
                            {
                                const int k = request.GetData()[0];
                                const Bytes payload (64, (juce::uint8) k);
                                m_Amplifier.AnswerFrame (DeviceCommand::AuxData, k, 2 + k, payload.data(), (int) payload.size()); });

    juce::MemoryOutputStream out;
    EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);
    EXPECT_EQ (bytesOf (out), Bytes (64, 1));
}

TEST_F (Transfers, AFrameThatLostBytesFailsTheRead)
{
    // One lost USB-MIDI packet takes three bytes off the wire; the frame still parses, shorter,
    // and all that follows it would be read shifted. Only the last frame may be short.
    const auto data = pattern (150);
    m_Amplifier.SetStoredData (DeviceCommand::TessoraData, juce::MemoryBlock (data.data(), data.size()));

    for (int frame : { 1, 2 })
    {
        for (int offset : { 9, 40, 70 })
        {
            SCOPED_TRACE ("frame " + juce::String (frame) + ", offset " + juce::String (offset));
            m_Amplifier.LoseAnswerBytes (frame, offset, 3);

            juce::MemoryOutputStream out;
            EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, out));
            EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);
            EXPECT_EQ (bytesOf (out), Bytes (data.begin(), data.begin() + 64 * (frame - 1)));
        }
    }

    // An empty last frame is no frame either.
    m_Amplifier.LoseAnswerBytes (0, 0, 0);
    m_Amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::ReadAuxData, [this] (const SysexMessage& request, const juce::MidiMessage&)
                            {
                                const int k = request.GetData()[0];
                                const Bytes payload (64, (juce::uint8) k);
                                m_Amplifier.AnswerFrame (DeviceCommand::AuxData, k, 2, payload.data(), k == 1 ? 64 : 0); });

    juce::MemoryOutputStream out;
    EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);
}

TEST_F (Transfers, ALateRepeatOfAnEarlierFrameIsPassedOver)
{
    const auto data = pattern (150);
    m_Amplifier.SetStoredData (DeviceCommand::TessoraData, juce::MemoryBlock (data.data(), data.size()));

    // Frame 1's answer comes again around every answer: late for frame 2 and 3, it must not
    // stand in for them.
    const auto repeat = FrameMessage (m_Product.m_ModelId, DeviceCommand::TessoraData, 1, 3, data.data(), 64).toMidiMessage();
    ASSERT_TRUE (repeat.has_value());
    m_Amplifier.SetUnsolicitedMessages ({ *repeat });

    juce::MemoryOutputStream out;
    EXPECT_TRUE (m_Link.ReadDataFrames (DeviceCommand::ReadTessora, DeviceCommand::TessoraData, out));
    EXPECT_EQ (bytesOf (out), data);
}

TEST_F (Transfers, TotalOfZeroEndsTheReadAsAFailure)
{
    juce::MemoryOutputStream out;
    EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out));
    EXPECT_EQ (m_Link.GetLastTransferFailure(), Failure::badFrame);
    EXPECT_EQ (out.getDataSize(), 0u);
}

TEST_F (Transfers, StreamRoundTripThroughTheDevice)
{
    const auto data = pattern (777, 3);
    ASSERT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (data)));

    juce::MemoryOutputStream out;
    ASSERT_TRUE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out));
    EXPECT_EQ (bytesOf (out), data);
}

TEST_F (Transfers, DestroyingTheLinkWhileAnswersArriveIsSafe)
{
    // Every answer comes with a burst of strays; the link goes while they still arrive.
    m_Amplifier.SetAnswerDelayMs (0);
    m_Amplifier.SetUnsolicitedMessages (std::vector<juce::MidiMessage> (200, *SysexMessage (119, DeviceCommand::SvnRev, nullptr, 0).toMidiMessage()));

    for (int round = 0; round < 20; ++round)
    {
        auto link = std::make_unique<BaseCom> (m_Amplifier, m_Amplifier, m_Timing);
        link->GetFilter().AddAcceptedId (DeviceCommand::SvnRev);
        link->AddProduct (m_Product);
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (*link));
        link->TxToConnectedDevice (DeviceCommand::GetSvnRev, nullptr, 0);
        link.reset();
    }

    EXPECT_TRUE (m_Amplifier.WaitUntilIdle (2000));
}

TEST_F (Transfers, AFrameOfTheDocumentBeforeASendIsNeverReadAsTheNewOnesHoweverLateItComes)
{
    // A read gave up on frame 1 of the old document, then a new one was sent. However late
    // the old frame comes, the read after the send must not begin with it: the amplifier
    // answers in order, so the old frame comes before any answer to the new read.
    const auto waitMs = m_Timing.AnswerWaitMs();
    const auto before = pattern (128, 1), sent = pattern (128, 2);

    for (const double lateWaits : { 1.5, 2.5, 3.5 })
    {
        SCOPED_TRACE ("the old frame " + std::to_string (lateWaits) + " answer waits late");
        ASSERT_NO_FATAL_FAILURE (Reconnect());
        m_Amplifier.SetStoredData (DeviceCommand::AuxData, juce::MemoryBlock (before.data(), before.size()));

        m_Amplifier.SetAnswerDelayMs (lateWaits * waitMs);
        juce::MemoryOutputStream first;
        EXPECT_FALSE (m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, first));
        m_Amplifier.SetAnswerDelayMs (20); // back to its pace

        EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (sent)));

        juce::MemoryOutputStream second;
        const bool read = m_Link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, second);

        // Failing is acceptable; a read that succeeds holds the new document only.
        if (read)
        {
            EXPECT_EQ (bytesOf (second), sent) << "frame 1 of the old document was read as the new one's";
        }

        EXPECT_TRUE (m_Amplifier.WaitUntilIdle ((int) (6 * waitMs)));
    }
}

TEST_F (Transfers, AnAmplifierThatAnswersAgainAfterFallingSilentIsReadOnTheFirstRequestAfterASend)
{
    // While the amplifier was silent, requests went unanswered. Once it answers again, and
    // something was sent, the first request must be answered: the answer to whatever the link
    // asks for it belongs to no request the amplifier never answered.
    m_Amplifier.SetRevision (0x01020304);

    const struct
    {
        const char* name;
        bool serialNumberLost; ///< the serial number was asked too while silent
        bool lostAgainAfterASend; ///< a send, then the revision was asked and lost once more
    } cases[] = {
        { "its revision lost", false, false },
        { "its revision and serial number lost, as in a silent connection follow-up", true, false },
        { "its revision lost, then lost again after a send, as by a synchronisation's checks", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (Reconnect());

        m_Amplifier.SetSilent (true);
        Bytes answer;
        EXPECT_FALSE (AskRevision (answer));

        if (c.serialNumberLost)
        {
            juce::uint8 serial[4];
            juce::uint32 length = 0;
            EXPECT_FALSE (m_Link.RxFromConnectedDevice (DeviceCommand::GetSerialNo, DeviceCommand::SerialNo, serial, &length, 4));
        }

        if (c.lostAgainAfterASend)
        {
            EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (100))));
            EXPECT_FALSE (AskRevision (answer));
        }

        m_Amplifier.SetSilent (false);
        EXPECT_TRUE (m_Link.SendDataFrames (DeviceCommand::AuxData, *streamOf (pattern (100, 1))));
        m_Amplifier.ClearReceived();

        EXPECT_TRUE (AskRevision (answer)) << "failure " << (int) m_Link.GetLastTransferFailure();
        EXPECT_EQ (answer, Bytes ({ 4, 3, 2, 1 }));
        ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));
        EXPECT_EQ (m_Amplifier.GetReceived (DeviceCommand::GetSvnRev).size(), 1u) << "the revision was asked";
    }
}

TEST_F (Transfers, ALinkThatAcceptsOnlyTheAnswerItAwaitsReadsAgainAfterALostAnswerAndASend)
{
    // A link accepts the answers of its own requests only: one that lost an answer, then
    // sent something, still reads once the amplifier answers again.
    struct Case
    {
        const char* name;
        juce::uint8 accepted;
        std::function<bool (BaseCom&)> read;
    };

    const auto data = pattern (100, 3);
    m_Amplifier.SetStoredData (DeviceCommand::AuxData, juce::MemoryBlock (data.data(), data.size()));

    const Case cases[] = {
        { "a revision", DeviceCommand::SvnRev, [] (BaseCom& link)
          {
              juce::uint8 answer[4];
              juce::uint32 length = 0;
              return link.RxFromConnectedDevice (DeviceCommand::GetSvnRev, DeviceCommand::SvnRev, answer, &length, 4);
          } },
        { "a settings document", DeviceCommand::AuxData, [] (BaseCom& link)
          {
              juce::MemoryOutputStream out;
              return link.ReadDataFrames (DeviceCommand::ReadAuxData, DeviceCommand::AuxData, out);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BaseCom link { m_Amplifier, m_Amplifier, m_Timing };
        link.GetFilter().AddAcceptedId (c.accepted);
        link.AddProduct (m_Product);
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (link));

        m_Amplifier.SetSilent (true);
        EXPECT_FALSE (c.read (link));
        m_Amplifier.SetSilent (false);
        EXPECT_TRUE (link.TxToConnectedDevice (DeviceCommand::TestCommand, pattern (4).data(), 4));
        ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));
        m_Amplifier.ClearReceived();

        bool read = false;

        for (int attempt = 0; attempt < 3 && ! read; ++attempt)
            read = c.read (link);

        EXPECT_TRUE (read) << "failure " << (int) link.GetLastTransferFailure() << " after "
                           << m_Amplifier.GetReceived().size() << " messages sent in three attempts";
    }
}
