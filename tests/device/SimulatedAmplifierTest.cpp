/*
 * Tests the simulated amplifier through a MidiInterfaceClass opened on its ports, the same path
 * the link uses. The Peer fixture plugs the amplifier in and opens the output and input ports
 * named after the product. It then sends plain or framed sysex requests, waits until the amplifier
 * is idle, and takes whatever answers AnswerRecorder collected on the input callback. Tests cover
 * how it shows on USB and MIDI per mode, byte order in answers, the record of unanswered requests,
 * framed storage, fault switches, late answers, port and bus faults, and the boot loader's image
 * upload.
 */
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "device/FrameMessage.h"
#include "device/MidiInterfaceClass.h"
#include "device/UsbDevice.h"
#include "support/SimulatedAmplifier.h"
#include "support/SimulatedFirmware.h"

using amplora::test::SimulatedAmplifier;
using amplora::test::SimulatedFirmware;
using Mode = SimulatedAmplifier::Mode;

namespace
{
// Collects answers from the MIDI input callback, which can run on another thread, so both the push
// and the take hold the mutex.
struct AnswerRecorder : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answers.emplace_back (message);
    }

    std::vector<SysexMessage> Take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // exchange hands back everything gathered so far and leaves the list empty, so each Take
        // sees only answers that arrived after the previous one.
        return std::exchange (answers, {});
    }

    std::mutex mutex;
    std::vector<SysexMessage> answers;
};

/** Talks to the simulated amplifier through its ports, the way the link does. */
class Peer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default PlugIn shows the application product, 0x4003, as the first test checks, and
        // the ports are opened under its name.
        m_Amplifier.PlugIn();
        OpenPorts ("Korva 300/2M");
    }

    void OpenPorts (const juce::String& name)
    {
        // A failed ASSERT inside a helper ends only the helper, not the test that called it.
        ASSERT_TRUE (m_Ports.OpenOutputDevice (name));
        ASSERT_TRUE (m_Ports.OpenInputDevice (name, &m_Recorder));
    }

    void Send (juce::uint8 command, std::vector<juce::uint8> data = {})
    {
        // Model 119 matches the simulated product, so the amplifier handles the request.
        // toMidiMessage is dereferenced, so the data must fit in one message.
        ASSERT_TRUE (m_Ports.Tx (*SysexMessage (119, command, data.data(), (juce::uint32) data.size()).toMidiMessage()));
    }

    void SendFrame (juce::uint8 command, int frameNo, int total, const std::vector<juce::uint8>& payload)
    {
        ASSERT_TRUE (m_Ports.Tx (*FrameMessage (119, command, (juce::uint8) frameNo, (juce::uint8) total, payload.data(), (juce::uint32) payload.size()).toMidiMessage()));
    }

    // Waiting for idle before taking means every answer to this request, strays included, is
    // already recorded. An empty result therefore means no answer was given.
    std::vector<SysexMessage> Exchange (juce::uint8 command, std::vector<juce::uint8> data = {})
    {
        Send (command, std::move (data));
        EXPECT_TRUE (m_Amplifier.WaitUntilIdle (2000));
        return m_Recorder.Take();
    }

    static std::vector<juce::uint8> DataOf (const SysexMessage& message)
    {
        return { message.GetData().begin(), message.GetData().end() };
    }

    // Declared before m_Ports, which is built on it, so it is constructed first and destroyed
    // last. Name, product id 0x4003 and model 119 are what the tests address and expect.
    SimulatedAmplifier m_Amplifier { SimulatedAmplifier::MakeProduct ("Korva 300/2M", 0x4003, 119) };
    MidiInterfaceClass m_Ports { m_Amplifier };
    AnswerRecorder m_Recorder;
};
} // namespace

TEST_F (Peer, ShowsOnUsbAndMidiByMode)
{
    // Product ids the amplifier shows for the family's vendor. They change with mode and plug
    // state.
    const auto ids = [this]
    { return m_Amplifier.GetProductIds (UsbDevice::VendorId); };
    EXPECT_EQ (ids(), juce::Array<juce::uint16> ({ 0x4003 }));
    EXPECT_TRUE (m_Amplifier.GetProductIds (0x1234).isEmpty());
    EXPECT_TRUE (m_Amplifier.GetInputNames().contains ("Korva 300/2M"));

    // In boot-loader mode it shows product 0x4002 and an output named with " Boot". The through
    // port stays listed in every mode, even when unplugged.
    m_Amplifier.PlugIn (Mode::BootLoader);
    EXPECT_EQ (ids(), juce::Array<juce::uint16> ({ 0x4002 }));
    EXPECT_EQ (m_Amplifier.GetOutputNames(), juce::StringArray ({ SimulatedAmplifier::ThroughPortName, "Korva 300/2M Boot" }));

    m_Amplifier.Unplug();
    EXPECT_TRUE (ids().isEmpty());
    EXPECT_EQ (m_Amplifier.GetInputNames(), juce::StringArray (SimulatedAmplifier::ThroughPortName));
}

TEST_F (Peer, AnswersRevisionLittleEndianAndSerialBigEndian)
{
    // Revision and serial get the same value so only byte order differs: the revision answers 02
    // 01 00 00, the serial 00 00 01 02.
    m_Amplifier.SetRevision (0x00000102);
    m_Amplifier.SetSerialNumber (0x00000102);

    const auto revision = Exchange (DeviceCommand::GetSvnRev);
    ASSERT_EQ (revision.size(), 1u);
    EXPECT_EQ (revision[0].GetModelId(), 119);
    EXPECT_EQ (revision[0].GetCommandId(), DeviceCommand::SvnRev);
    EXPECT_EQ (DataOf (revision[0]), std::vector<juce::uint8> ({ 0x02, 0x01, 0, 0 }));

    const auto serial = Exchange (DeviceCommand::GetSerialNo);
    ASSERT_EQ (serial.size(), 1u);
    EXPECT_EQ (serial[0].GetCommandId(), DeviceCommand::SerialNo);
    EXPECT_EQ (DataOf (serial[0]), std::vector<juce::uint8> ({ 0, 0, 0x01, 0x02 }));
}

TEST_F (Peer, IgnoresMessagesForAnotherModel)
{
    // Model 4 is not this amplifier's model 119, so the request gets no answer.
    ASSERT_TRUE (m_Ports.Tx (*SysexMessage (4, DeviceCommand::GetSvnRev, nullptr, 0).toMidiMessage()));
    ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));
    EXPECT_TRUE (m_Recorder.Take().empty());
}

TEST_F (Peer, RecordsEveryRequestItHasNoAnswerFor)
{
    // Builds a request without data for any model and command.
    const auto device = [] (juce::uint8 model, juce::uint8 command)
    { return *SysexMessage (model, command, nullptr, 0).toMidiMessage(); };

    const struct
    {
        const char* name;
        juce::MidiMessage message;
        bool recorded;
    } cases[] = {
        { "a command it does not know", device (119, 99), true },
        { "a boot-loader command in application mode", device (119, DeviceCommand::ImageStart), true },
        { "another model's request", device (4, DeviceCommand::GetSvnRev), true },
        { "no device message at all", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 1), true },
        { "a request it answers", device (119, DeviceCommand::GetSvnRev), false },
        { "a text command, which takes no answer", device (119, DeviceCommand::TestCommand), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (m_Ports.Tx (c.message));
        ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));

        const auto unanswered = m_Amplifier.GetUnansweredRequests();
        // Each case leaves exactly one record or none. Clearing after each case keeps the cases
        // apart.
        ASSERT_EQ (unanswered.size(), c.recorded ? 1u : 0u);

        if (c.recorded)
        {
            EXPECT_EQ (juce::MemoryBlock (unanswered[0].getRawData(), (size_t) unanswered[0].getRawDataSize()),
                       juce::MemoryBlock (c.message.getRawData(), (size_t) c.message.getRawDataSize()));
        }

        m_Amplifier.ClearUnansweredRequests();
    }

    // Silence is a fault switch, not a request it cannot answer.
    m_Recorder.Take();
    // The recorder was drained just before, so an empty Exchange shows the silence. The unanswered
    // list must stay empty as well.
    m_Amplifier.SetSilent (true);
    EXPECT_TRUE (Exchange (DeviceCommand::GetSvnRev).empty());
    EXPECT_TRUE (m_Amplifier.GetUnansweredRequests().empty());
}

TEST_F (Peer, StoresFramedDataAndReturnsItFrameByFrame)
{
    // Each store is read back by its own read command, and the answers carry the store's command
    // id.
    for (auto [store, read] : { std::pair { DeviceCommand::AuxData, DeviceCommand::ReadAuxData }, { DeviceCommand::TessoraData, DeviceCommand::ReadTessora } })
    {
        // 130 bytes whose pattern depends on the store command, so the two stored blobs differ.
        std::vector<juce::uint8> blob (130);

        for (size_t i = 0; i < blob.size(); ++i)
            blob[i] = (juce::uint8) (i * 3 + store);

        // The 130 bytes go out as frames of 64, 64 and 2 bytes (jmin caps the last one at 130),
        // numbered 1 to 3 of 3.
        for (int k = 0; k < 3; ++k)
            SendFrame (store, k + 1, 3, std::vector<juce::uint8> (blob.begin() + k * 64, blob.begin() + juce::jmin (130, k * 64 + 64)));

        ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));
        EXPECT_EQ (m_Amplifier.GetStoredData (store), juce::MemoryBlock (blob.data(), blob.size()));

        for (int k = 1; k <= 3; ++k)
        {
            // The read request carries the frame number. Frame k comes back as frame k of 3 with
            // 64, 64, then 2 payload bytes.
            const auto answers = Exchange (read, { (juce::uint8) k });
            ASSERT_EQ (answers.size(), 1u);
            const FrameMessage frame (answers[0]);
            EXPECT_EQ (frame.GetCommandId(), store);
            EXPECT_EQ (frame.GetFrameNumber(), k);
            EXPECT_EQ (frame.GetTotalFrames(), 3);
            EXPECT_EQ (frame.GetPayloadSize(), k < 3 ? 64 : 2);
        }

        // A frame number past the total gets no answer at all.
        EXPECT_TRUE (Exchange (read, { 4 }).empty()) << "no frame 4";
    }
}

TEST_F (Peer, AnIncompleteStreamKeepsThePreviousData)
{
    const std::vector<juce::uint8> kept (10, 0x11);
    // A complete one-frame stream stores 10 bytes. The next stream of 3 never sends frame 2, so
    // the store keeps those 10 bytes.
    SendFrame (DeviceCommand::AuxData, 1, 1, kept);
    SendFrame (DeviceCommand::AuxData, 1, 3, std::vector<juce::uint8> (64, 0x22));
    SendFrame (DeviceCommand::AuxData, 3, 3, std::vector<juce::uint8> (5, 0x22));
    ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));

    EXPECT_EQ (m_Amplifier.GetStoredData (DeviceCommand::AuxData), juce::MemoryBlock (kept.data(), kept.size()));
}

TEST_F (Peer, NothingStoredAnswersATotalOfZero)
{
    const auto answers = Exchange (DeviceCommand::ReadTessora, { 1 });
    ASSERT_EQ (answers.size(), 1u);
    // With nothing stored, the answer data is frame number 1 and a total of 0.
    EXPECT_EQ (DataOf (answers[0]), std::vector<juce::uint8> ({ 1, 0 }));
}

TEST_F (Peer, FaultSwitchesSpoilTheAnswers)
{
    // 200 zero bytes make four frames (64 + 64 + 64 + 8), so the frames 1 to 3 read below exist.
    m_Amplifier.SetStoredData (DeviceCommand::TessoraData, juce::MemoryBlock (200, true));

    m_Recorder.Take();
    m_Amplifier.SetSilent (true);
    EXPECT_TRUE (Exchange (DeviceCommand::GetSvnRev).empty());
    m_Amplifier.SetSilent (false);

    // The length change adds or removes answer bytes: the 4-byte revision becomes 5, and with -2
    // the 4-byte serial becomes 2. Each switch is reset to 0 before the next one.
    m_Amplifier.SetAnswerLengthChange (1);
    EXPECT_EQ (Exchange (DeviceCommand::GetSvnRev).at (0).GetData().size(), 5);
    m_Amplifier.SetAnswerLengthChange (-2);
    EXPECT_EQ (Exchange (DeviceCommand::GetSerialNo).at (0).GetData().size(), 2);
    m_Amplifier.SetAnswerLengthChange (0);

    // An offset of -1 makes the answer for frame 3 claim to be frame 2.
    m_Amplifier.SetFrameNumberOffset (-1);
    EXPECT_EQ (FrameMessage (Exchange (DeviceCommand::ReadTessora, { 3 }).at (0)).GetFrameNumber(), 2);
    m_Amplifier.SetFrameNumberOffset (0);

    // Only frame 2 goes unanswered; frame 1 is still answered.
    m_Amplifier.SetDroppedFrame (2);
    EXPECT_EQ (Exchange (DeviceCommand::ReadTessora, { 1 }).size(), 1u);
    EXPECT_TRUE (Exchange (DeviceCommand::ReadTessora, { 2 }).empty());
    m_Amplifier.SetDroppedFrame (0);

    const auto stray = *SysexMessage (119, DeviceCommand::SerialNo, nullptr, 0).toMidiMessage();
    // The stray message is sent before and after the real answer, so three messages come back with
    // the answer in the middle.
    m_Amplifier.SetUnsolicitedMessages ({ stray });
    const auto withStrays = Exchange (DeviceCommand::GetSvnRev);
    ASSERT_EQ (withStrays.size(), 3u);
    EXPECT_EQ (withStrays[0].GetCommandId(), DeviceCommand::SerialNo);
    EXPECT_EQ (withStrays[1].GetCommandId(), DeviceCommand::SvnRev);
    EXPECT_EQ (withStrays[2].GetCommandId(), DeviceCommand::SerialNo);
}

TEST_F (Peer, LateAnswersLeaveInOrderAndNotAfterAnUnplug)
{
    constexpr double latenessMs = 150;
    m_Recorder.Take();
    // Every answer leaves only after this delay. Idle waits for them, and they keep the order of
    // the requests.
    m_Amplifier.SetAnswerLatenessMs (latenessMs);

    const auto sentAtMs = juce::Time::getMillisecondCounterHiRes();
    Send (DeviceCommand::GetSvnRev);
    Send (DeviceCommand::GetSerialNo);
    EXPECT_TRUE (m_Amplifier.WaitUntilIdle (2000)) << "idle once the late answers are out";
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - sentAtMs, latenessMs);

    const auto answers = m_Recorder.Take();
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[0].GetCommandId(), DeviceCommand::SvnRev);
    EXPECT_EQ (answers[1].GetCommandId(), DeviceCommand::SerialNo);

    // An answer still to leave when the amplifier is unplugged is lost, even once it is back.
    Send (DeviceCommand::GetSvnRev);
    // 50 ms is below the 150 ms lateness, so the request has been handled but its answer has not
    // left when the amplifier is unplugged.
    juce::Thread::sleep (50); // handled, not yet answered
    m_Amplifier.Unplug();
    m_Amplifier.PlugIn();
    // The ports are reopened after the replug, so the lost answer must not show up on the new
    // ports either.
    m_Ports.Close();
    OpenPorts ("Korva 300/2M");
    EXPECT_TRUE (m_Amplifier.WaitUntilIdle (2000));
    EXPECT_TRUE (m_Recorder.Take().empty());
}

TEST_F (Peer, PortRefusesTheChosenMessage)
{
    // Counting from 1, only the second Tx is refused; the first and third go through.
    m_Amplifier.RefuseSentMessage (2);
    const auto request = *SysexMessage (119, DeviceCommand::GetSvnRev, nullptr, 0).toMidiMessage();
    EXPECT_TRUE (m_Ports.Tx (request));
    EXPECT_FALSE (m_Ports.Tx (request));
    EXPECT_TRUE (m_Ports.Tx (request));
}

TEST_F (Peer, LeavesTheBusAfterTheChosenMessage)
{
    // It stays on the bus after the first message and leaves after the second.
    m_Amplifier.LeaveBusAfterMessages (2);
    Send (DeviceCommand::AuxData, { 1, 2 });
    EXPECT_TRUE (m_Amplifier.IsOnBus());
    Send (DeviceCommand::AuxData, { 2, 2 });
    EXPECT_FALSE (m_Amplifier.IsOnBus());

    // Its old ports lead nowhere, also once it is back.
    m_Amplifier.PlugIn();
    // The ports are not reopened after PlugIn, so the old ones bring back nothing.
    EXPECT_TRUE (Exchange (DeviceCommand::GetSvnRev).empty());
}

TEST_F (Peer, EraseNBootRestartsIntoTheBootLoader)
{
    const std::string text = "erasenboot";
    // The text command "erasenboot" restarts the amplifier into the boot loader, which shows
    // product 0x4002.
    Send (DeviceCommand::TestCommand, std::vector<juce::uint8> (text.begin(), text.end()));
    ASSERT_TRUE (m_Amplifier.WaitUntilOnBus (Mode::BootLoader, 2000));
    EXPECT_EQ (m_Amplifier.GetProductIds (UsbDevice::VendorId), juce::Array<juce::uint16> ({ 0x4002 }));

    // Any other text command is taken without an answer and leaves the mode unchanged.
    Send (DeviceCommand::TestCommand, { 'h', 'i' });
    EXPECT_TRUE (m_Amplifier.WaitUntilIdle (2000));
    EXPECT_EQ (m_Amplifier.GetMode(), Mode::BootLoader);
}

TEST_F (Peer, BootLoaderTakesAnImageAndReturnsPerItsSwitch)
{
    // The simulation compares the upload against this image. Revision 930 applies only if the
    // amplifier returns to the application.
    const SimulatedFirmware firmware (119, 3);
    m_Amplifier.SetExpectedImage (firmware.GetImage().getData(), firmware.GetImage().getSize());
    m_Amplifier.SetRevisionAfterUpload (930);

    const struct
    {
        SimulatedAmplifier::ReturnAfterUpload returnTo;
        bool intact;
        bool back;
        Mode mode;
    } cases[] = {
        { SimulatedAmplifier::ReturnAfterUpload::Application, true, true, Mode::Application },
        { SimulatedAmplifier::ReturnAfterUpload::Application, false, true, Mode::BootLoader },
        { SimulatedAmplifier::ReturnAfterUpload::BootLoader, true, true, Mode::BootLoader },
        { SimulatedAmplifier::ReturnAfterUpload::Never, true, false, Mode::BootLoader },
    };

    for (const auto& c : cases)
    {
        // Each case resets the revision to 924, replugs in boot-loader mode and opens fresh ports,
        // so no state carries over between cases.
        m_Amplifier.SetRevision (924);
        m_Amplifier.SetReturnAfterUpload (c.returnTo);
        m_Amplifier.PlugIn (Mode::BootLoader);
        OpenPorts ("Korva 300/2M Boot");

        FirmwareBaseClass image (firmware);
        // emplace, not assignment: JUCE 7.0.5's move assignment of MidiMessage leaks.
        std::optional<juce::MidiMessage> block (image.getFirstBlock());

        for (int n = 0;; ++n)
        {
            // The third block (n == 2) goes out two bytes short, so the upload cannot match the
            // expected image.
            if (! c.intact && n == 2)
            {
                const auto whole = *block;
                block.emplace (whole.getRawData(), whole.getRawDataSize() - 2, 0.0); // cut short
            }

            ASSERT_TRUE (m_Ports.Tx (*block));

            // wasLastBlock is checked after sending, so the final block is sent too.
            if (image.wasLastBlock())
                break;

            block.emplace (image.getNextBlock());
        }

        ASSERT_TRUE (m_Amplifier.WaitUntilIdle (2000));
        EXPECT_EQ (m_Amplifier.UploadMatchedImage(), c.intact);
        // When the amplifier is not expected back, a 50 ms wait is enough to see it stay away and
        // keeps the test short.
        EXPECT_EQ (m_Amplifier.WaitUntilOnBus (c.mode, c.back ? 2000 : 50), c.back);
        // The revision becomes 930 only when the amplifier runs the application after the upload;
        // otherwise 924 stays.
        EXPECT_EQ (m_Amplifier.GetRevision(), c.mode == Mode::Application ? 930u : 924u);
    }
}
