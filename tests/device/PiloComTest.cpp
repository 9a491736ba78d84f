/*
 * Drives PiloCom against a simulated amplifier through ConnectedAmplifier, checking both the
 * messages the amplifier receives and the data it stores. Programming a device turns it into a
 * preset stream and a settings document and checks that both fit before any frame goes out. It
 * sends every preset frame before the settings, then asks for the revision to learn that the
 * amplifier is still there. Reading a device fetches both parts and rewrites the target element,
 * with its preset last, only when the read succeeds. Per-case scripts make the amplifier refuse,
 * lose, repeat or delay messages, fall silent or leave the bus, and two tests check that transfers
 * from several threads do not interleave.
 */
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "device/FrameMessage.h"
#include "device/SettingsBlob.h"
#include "device/TessoraCodec.h"
#include "support/ConnectedAmplifier.h"

#include <thread>

using amplora::test::ConnectedAmplifier;
using Mode = amplora::test::SimulatedAmplifier::Mode;

namespace
{
/** A preset of one EFFECT with this many parameters (steps -3, -2, ...), and a CONTROLS block. */
std::unique_ptr<juce::XmlElement> makePreset (int parameters)
{
    // The EFFECT's steps start at -3, so negative values are covered, and CONTROLS adds one more
    // parameter: makePreset (40) therefore yields 41 step values.
    auto preset = std::make_unique<juce::XmlElement> ("TESSORA");
    preset->setAttribute ("Name", "Test");
    auto* effect = preset->createNewChildElement ("EFFECT");
    effect->setAttribute ("Id", 22);

    for (int id = 0; id < parameters; ++id)
    {
        auto* parameter = effect->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Id", id);
        parameter->setAttribute ("StepValue", id - 3);
    }

    auto* controls = preset->createNewChildElement ("CONTROLS");
    controls->setAttribute ("Id", 1);
    auto* parameter = controls->createNewChildElement ("PARAMETER");
    parameter->setAttribute ("Id", 1);
    parameter->setAttribute ("StepValue", 7);
    return preset;
}

/** A Device with labels around its TESSORA child, whose preset takes three frames. */
std::unique_ptr<juce::XmlElement> makeDevice (const juce::String& name = "Hall")
{
    auto device = juce::parseXML ("<Device name=\"" + name + "\" model=\"KORVA M\"><Input id=\"1\" label=\"Mic\"/>"
                                                             "<OutputSelection><Widget id=\"4\" Value=\"1\" SelId=\"2\"/></OutputSelection></Device>");
    // The preset goes in at index 1, between Input and OutputSelection, so the readback tests can
    // see that a read moves it to the end.
    device->insertChildElement (makePreset (40).release(), 1);
    return device;
}

juce::MemoryBlock presetStream (const juce::XmlElement& preset)
{
    juce::MemoryOutputStream stream;
    // The exact bytes the preset encoder writes, which the stored preset must equal after a
    // complete transfer.
    TessoraXmlToSyx (&preset).WriteRaw (&stream);
    return stream.getMemoryBlock();
}

juce::MemoryBlock words (std::initializer_list<juce::uint32> values)
{
    juce::MemoryOutputStream stream;
    for (auto value : values)
        stream.writeIntBigEndian ((int) value);
    return stream.getMemoryBlock();
}

std::vector<int> receivedCommands (const ConnectedAmplifier& device)
{
    std::vector<int> commands;
    for (const auto& received : device.amplifier.GetReceived())
        commands.push_back (received.message.getRawData()[6]);
    return commands;
}

class Commands : public ::testing::Test
{
protected:
    // Each test starts with the amplifier connected; the locking test below shows that this
    // reaches ConnectedToAppl.
    void SetUp() override { ASSERT_TRUE (m_Device.Connect()); }

    // Waits up to 2000 ms for the simulated amplifier to finish with everything sent, before a
    // test inspects what it received.
    bool Idle() { return m_Device.amplifier.WaitUntilIdle (2000); }

    ConnectedAmplifier m_Device;
    PiloCom& m_Link = m_Device.link;
};
} // namespace

TEST_F (Commands, ErasenbootIsTwentyBytesToModel4)
{
    m_Device.link.SendTestCommand ("erasenboot");
    ASSERT_TRUE (Idle());

    const auto received = m_Device.amplifier.GetReceived();
    ASSERT_EQ (received.size(), 1u);

    const juce::uint8 expected[] = { 0xF0, 0x00, 0x6B, 0x2D, 0x00, 0x04, 0x15, 0x00, 0x65, 0x72, 0x61, 0x73, 0x65, 0x6E, 0x62, 0x00, 0x6F, 0x6F, 0x74, 0xF7 };
    const auto& message = received[0].message;
    ASSERT_EQ (message.getRawDataSize(), (int) sizeof (expected));
    // The whole raw message is compared byte for byte, length included, so any change to the
    // header or to how the text is packed fails here.
    EXPECT_EQ (std::memcmp (message.getRawData(), expected, sizeof (expected)), 0);
}

TEST_F (Commands, TestCommandTextIsCutAt127Bytes)
{
    m_Link.SendTestCommand (juce::String::repeatedString ("ab", 100));
    ASSERT_TRUE (Idle());

    const auto sent = m_Device.amplifier.GetReceived (DeviceCommand::TestCommand);
    ASSERT_EQ (sent.size(), 1u);
    // Of the 200 characters of text, 127 bytes reach the command's data.
    EXPECT_EQ (sent[0].GetData().size(), 127);
    // Short text passes through the payload helper unchanged.
    EXPECT_EQ (PiloCom::MakeTestCommandPayload ("erasenboot").toString(), "erasenboot");
}

TEST_F (Commands, EraseNBootRestartsTheAmplifierIntoItsBootLoader)
{
    m_Link.EraseNBoot();
    EXPECT_EQ (m_Link.GetComState(), BaseCom::Searching) << "the link lets go at once";
    EXPECT_EQ (m_Device.amplifier.GetReceived (DeviceCommand::TestCommand).size(), 1u);

    // Once the amplifier is back on the bus in its boot loader, eight ticks let the link find it.
    ASSERT_TRUE (m_Device.amplifier.WaitUntilOnBus (Mode::BootLoader, 2000));
    m_Device.Tick (8);
    ASSERT_EQ (m_Link.GetComState(), BaseCom::ConnectedToBoot);

    // In the boot loader it does nothing at all.
    m_Device.amplifier.ClearReceived();
    m_Link.EraseNBoot();
    EXPECT_EQ (m_Link.GetComState(), BaseCom::ConnectedToBoot);
    ASSERT_TRUE (Idle());
    EXPECT_TRUE (m_Device.amplifier.GetReceived().empty());
}

TEST (CommandsWithoutApplication, DoNothingAndSendNothing)
{
    // Runs once with nothing attached and once with an amplifier in its boot loader; neither is an
    // application connection.
    for (const bool bootLoader : { false, true })
    {
        SCOPED_TRACE (bootLoader ? "boot loader" : "nothing attached");
        ConnectedAmplifier device;

        if (bootLoader)
        {
            ASSERT_TRUE (device.Connect (Mode::BootLoader));
        }

        auto& link = device.link;
        const auto element = makeDevice();
        juce::XmlElement target ("Device");

        EXPECT_FALSE (link.ProgramDevice (element.get()));
        EXPECT_FALSE (link.ProgramTessora (element->getChildByName ("TESSORA")));
        EXPECT_FALSE (link.ProgramAuxData (element.get()));
        EXPECT_EQ (link.ReadAuxData (&target), PiloCom::ReadFailed);
        EXPECT_EQ (link.ReadTessora (&target), PiloCom::ReadFailed);
        EXPECT_EQ (link.ReadDevice (&target), PiloCom::ReadFailed);
        // Every failed read leaves the target exactly as it was constructed.
        EXPECT_EQ (target.toString(), juce::XmlElement ("Device").toString());

        ASSERT_TRUE (device.amplifier.WaitUntilIdle (2000));
        // Not even a revision check goes out.
        EXPECT_TRUE (device.amplifier.GetReceived().empty());
    }
}

TEST_F (Commands, ProgramDeviceSendsEveryPresetFrameBeforeTheSettings)
{
    const auto device = makeDevice();
    const auto before = device->toString();

    ASSERT_TRUE (m_Link.ProgramDevice (device.get()));
    ASSERT_TRUE (Idle());

    const auto commands = receivedCommands (m_Device);
    // Everything before the first settings frame is counted as preset frames, and everything after
    // it, except the final message, must be settings.
    const auto firstSettings = std::find (commands.begin(), commands.end(), DeviceCommand::AuxData);
    ASSERT_NE (firstSettings, commands.end());
    EXPECT_EQ (std::count (commands.begin(), firstSettings, DeviceCommand::TessoraData), 3) << "44 words, 3 frames";
    // end() - 1 leaves out the revision request that closes the transfer.
    EXPECT_TRUE (std::all_of (firstSettings, commands.end() - 1, [] (int c)
                              { return c == DeviceCommand::AuxData; }));
    EXPECT_EQ (commands.back(), DeviceCommand::GetSvnRev) << "then it asks whether the amplifier is still there";

    EXPECT_EQ (device->toString(), before) << "the element is only read";

    const auto* preset = device->getChildByName ("TESSORA");
    // The amplifier stores exactly the bytes the preset encoder writes.
    EXPECT_EQ (m_Device.amplifier.GetStoredData (DeviceCommand::TessoraData), presetStream (*preset));

    const auto settings = m_Device.amplifier.GetStoredData (DeviceCommand::AuxData);
    // The stored settings parse back to a document without a preset, holding only the device's two
    // other children, Input and OutputSelection.
    const auto parsed = SettingsBlob::Parse (settings.getData(), settings.getSize());
    ASSERT_NE (parsed.element, nullptr);
    EXPECT_EQ (parsed.element->getChildByName ("TESSORA"), nullptr);
    EXPECT_TRUE (parsed.element->isEquivalentTo (PiloCom::MakeSettingsDocument (*device).get(), false));
    EXPECT_EQ (parsed.element->getNumChildElements(), 2);
}

TEST_F (Commands, ProgramDeviceWithoutPresetSendsNothing)
{
    auto device = makeDevice();
    device->deleteAllChildElementsWithTagName ("TESSORA");

    // With no TESSORA child, or no element at all, ProgramDevice fails before sending anything.
    EXPECT_FALSE (m_Link.ProgramDevice (device.get()));
    EXPECT_FALSE (m_Link.ProgramDevice (nullptr));
    ASSERT_TRUE (Idle());
    EXPECT_TRUE (m_Device.amplifier.GetReceived().empty());
}

TEST (CommandsProgramming, ReportAFailedTransferAndSendTheSettingsOnlyAfterTheWholePreset)
{
    // The preset takes three frames, the settings one or two. Settings sent after a preset
    // that broke off would not belong to the preset the amplifier keeps.
    const struct
    {
        const char* name;
        int refusedMessage;
        bool result, presetStored, settingsStored;
    } cases[] = {
        { "every frame sent", 0, true, true, true },
        { "first preset frame refused", 1, false, false, false },
        { "last preset frame refused", 3, false, false, false },
        { "first settings frame refused", 4, false, true, false },
    };

    // RefuseSentMessage counts messages from 1, and 0 refuses none. Messages 1 to 3 are the preset
    // frames and message 4 is the first settings frame, so refusing 3 or 4 tells a broken preset
    // apart from broken settings.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier device;
        ASSERT_TRUE (device.Connect());
        device.amplifier.RefuseSentMessage (c.refusedMessage);

        EXPECT_EQ (device.link.ProgramDevice (makeDevice().get()), c.result);
        // Every refusal, wherever it happens, is reported as sendRefused.
        EXPECT_EQ (device.link.GetLastTransferFailure(), c.result ? BaseCom::TransferFailure::none : BaseCom::TransferFailure::sendRefused);
        ASSERT_TRUE (device.amplifier.WaitUntilIdle (2000));
        // The amplifier keeps a preset only when all three of its frames came, and settings are
        // stored only if the preset went through.
        EXPECT_EQ (! device.amplifier.GetStoredData (DeviceCommand::TessoraData).isEmpty(), c.presetStored);
        EXPECT_EQ (! device.amplifier.GetStoredData (DeviceCommand::AuxData).isEmpty(), c.settingsStored);
    }
}

TEST (CommandsProgramming, FailWhenTheAmplifierLeavesOrFallsSilent)
{
    using Failure = BaseCom::TransferFailure;

    // Labels that do not compress make the settings document three frames or more.
    const auto device = makeDevice();
    // A fixed seed gives the same labels, and so the same frame counts, on every run.
    juce::Random random (12);
    for (int id = 0; id < 4; ++id)
    {
        auto* output = device->createNewChildElement ("Output");
        output->setAttribute ("id", id);
        // Each label is two random 64-bit values in hexadecimal, text that compresses poorly.
        output->setAttribute ("label", juce::String::toHexString (random.nextInt64()) + juce::String::toHexString (random.nextInt64()));
    }

    // Rounds up: with a payload limit P, P bytes take one frame and P + 1 bytes take two.
    const auto framesOf = [] (size_t bytes)
    { return (int) ((bytes + FrameMessage::MaxPayloadBytes - 1) / FrameMessage::MaxPayloadBytes); };
    const auto preset = presetStream (*device->getChildByName ("TESSORA"));
    const auto settings = SettingsBlob::Build (*PiloCom::MakeSettingsDocument (*device));
    const auto presetFrames = framesOf (preset.getSize());
    const auto settingsFrames = framesOf (settings.getSize());
    ASSERT_EQ (presetFrames, 3);
    // The cases below need at least three settings frames so that there is a first, a middle and a
    // last one.
    ASSERT_GE (settingsFrames, 3);

    const struct
    {
        const char* name;
        int leavesAfterMessages; // 0: stays, but answers nothing
        Failure reason;
    } cases[] = {
        { "leaves after the first preset frame", 1, Failure::deviceGone },
        { "leaves after a middle preset frame", 2, Failure::deviceGone },
        { "leaves after the last preset frame", presetFrames, Failure::deviceGone },
        { "leaves after the first settings frame", presetFrames + 1, Failure::deviceGone },
        { "leaves after a middle settings frame", presetFrames + 2, Failure::deviceGone },
        { "leaves after the last settings frame", presetFrames + settingsFrames, Failure::deviceGone },
        { "silent", 0, Failure::timedOut },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier amplifier;
        ASSERT_TRUE (amplifier.Connect());

        // Even leaving after the last settings frame is a failure, because the revision check that
        // follows the transfer finds no amplifier.
        if (c.leavesAfterMessages > 0)
            amplifier.amplifier.LeaveBusAfterMessages (c.leavesAfterMessages);
        else
            amplifier.amplifier.SetSilent (true);

        EXPECT_FALSE (amplifier.link.ProgramDevice (device.get()));
        EXPECT_EQ (amplifier.link.GetLastTransferFailure(), c.reason);

        // Plugged in again (and talking), it takes the whole device.
        amplifier.amplifier.SetSilent (false);
        // Unplugging and one tick bring the link back to Searching, and Connect finds the
        // amplifier again; the next transfer must then succeed in full.
        amplifier.amplifier.Unplug();
        amplifier.Tick (1);
        ASSERT_EQ (amplifier.link.GetComState(), BaseCom::Searching);
        ASSERT_TRUE (amplifier.Connect());

        EXPECT_TRUE (amplifier.link.ProgramDevice (device.get()));
        EXPECT_EQ (amplifier.link.GetLastTransferFailure(), Failure::none);
        ASSERT_TRUE (amplifier.amplifier.WaitUntilIdle (2000));
        // A complete transfer stores exactly these bytes, so no part of the failed attempt is left
        // behind.
        EXPECT_EQ (amplifier.amplifier.GetStoredData (DeviceCommand::TessoraData), preset);
        EXPECT_EQ (amplifier.amplifier.GetStoredData (DeviceCommand::AuxData), settings);
    }
}

TEST (CommandsProgramming, AnAmplifierThatAnswersLateIsProgrammedAndReadBack)
{
    // Once an amplifier has answered late on a connection, each frame and the check after a
    // transfer is asked again until its late answer comes; one that has not is asked once, so
    // that a silent amplifier counts as gone after one answer wait, as before.
    const auto timing = ConnectedAmplifier::TimingWithAnswerWait (300);
    // An answer wait of 300 ms; the lateness of each case below is a multiple of it.
    const double waitMs = timing.AnswerWaitMs();
    const auto device = makeDevice();

    const struct
    {
        const char* name;
        double lateWaits; // negative: answers on time until the revision is read, then nothing
        bool works;
        size_t checksAfterTheTransfer;
    } cases[] = {
        { "on time", 0, true, 1 },
        { "half an answer wait late", 0.5, true, 1 },
        { "one and a half answer waits late", 1.5, true, 2 },
        { "two and a half answer waits late", 2.5, true, 3 },
        { "silent once the revision was read", -1, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier amplifier (4, timing);
        amplifier.amplifier.SetRevision (923);
        ASSERT_TRUE (amplifier.Connect());
        // Lateness is set after Connect, so the connection is made on time and only the requests
        // after it are late.
        amplifier.amplifier.SetAnswerLatenessMs (juce::jmax (0.0, c.lateWaits) * waitMs);

        EXPECT_EQ (amplifier.link.GetDeviceSvnRev(), 923u) << "read in its four tries";
        amplifier.amplifier.SetSilent (c.lateWaits < 0);
        // Lets late answers still in flight arrive before the received list is cleared, so the
        // counts below see only this transfer.
        ASSERT_TRUE (amplifier.amplifier.WaitUntilIdle ((int) (4 * waitMs)));
        amplifier.amplifier.ClearReceived();

        EXPECT_EQ (amplifier.link.ProgramDevice (device.get()), c.works);
        ASSERT_TRUE (amplifier.amplifier.WaitUntilIdle ((int) (4 * waitMs)));
        // For example, an answer 1.5 waits late misses the wait of the first check, so the check
        // is asked twice; 2.5 waits late needs three checks, and half a wait late needs only one.
        EXPECT_EQ (amplifier.amplifier.GetReceived (DeviceCommand::GetSvnRev).size(), c.checksAfterTheTransfer);

        juce::XmlElement target ("Device");
        // The readback succeeds exactly when programming did.
        EXPECT_EQ (amplifier.link.ReadDevice (&target), c.works ? PiloCom::ReadOk : PiloCom::ReadFailed);

        if (c.works)
        {
            ASSERT_NE (target.getChildByName ("TESSORA"), nullptr);
            EXPECT_EQ (target.getStringAttribute ("name"), "Hall");
            EXPECT_EQ (PiloCom::CollectStepValues (*target.getChildByName ("TESSORA")), PiloCom::CollectStepValues (*device->getChildByName ("TESSORA")));
        }

        // No late answer may still be on its way when the case ends.
        EXPECT_TRUE (amplifier.amplifier.WaitUntilIdle ((int) (4 * waitMs)));
    }
}

TEST (CommandsProgramming, AnAmplifierThatAnsweredLateAndThenLeavesCountsAsGoneAfterOneAnswerWait)
{
    // An amplifier that has answered late is unplugged once the link asked it something. Its
    // port takes every message and drops it, but the USB bus shows it gone: the link must not
    // ask an amplifier that is no longer there again and again (Program and Get Settings run
    // on the message thread, whose timer would notice the unplug, so the window is frozen
    // meanwhile). One that never answered late gives up after one answer wait: so must this.
    const auto timing = ConnectedAmplifier::TimingWithAnswerWait (300);
    const double waitMs = timing.AnswerWaitMs();
    const auto device = makeDevice();

    enum Transfer
    {
        program,
        getSettings
    };

    const struct
    {
        const char* name;
        Transfer transfer;
        int leavesAtMessage; // 0: once the check after the transfer was asked
    } cases[] = {
        { "Program: leaves once the check after the transfer is asked", program, 0 },
        { "Get Settings: leaves once the first frame is asked", getSettings, 1 },
        { "Get Settings: leaves once the third frame is asked", getSettings, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier amplifier (4, timing);
        amplifier.amplifier.SetRevision (923);
        ASSERT_TRUE (amplifier.Connect());
        // Answers come 1.5 waits late, so the link has seen this amplifier answer late before it
        // leaves.
        amplifier.amplifier.SetAnswerLatenessMs (1.5 * waitMs);
        ASSERT_EQ (amplifier.link.GetDeviceSvnRev(), 923u) << "read in its four tries, late";

        // Programmed once while it stays: it holds a device to read, and the frames are counted.
        ASSERT_TRUE (amplifier.link.ProgramDevice (device.get()));
        ASSERT_TRUE (amplifier.amplifier.WaitUntilIdle ((int) (6 * waitMs)));
        const auto frames = (int) (amplifier.amplifier.GetReceived (DeviceCommand::TessoraData).size() + amplifier.amplifier.GetReceived (DeviceCommand::AuxData).size());
        amplifier.amplifier.ClearReceived();

        // With case 0, the amplifier leaves after frames + 1 messages: it takes every frame of the
        // transfer and leaves once the revision check after the transfer is asked.
        amplifier.amplifier.LeaveBusAfterMessages (c.leavesAtMessage > 0 ? c.leavesAtMessage : frames + 1);
        juce::XmlElement target ("Device");
        const bool worked = c.transfer == program ? amplifier.link.ProgramDevice (device.get())
                                                  : amplifier.link.ReadDevice (&target) == PiloCom::ReadOk;
        // Taken right at the failure and compared with the time the amplifier took its last
        // message.
        const auto endedMs = juce::Time::getMillisecondCounterHiRes();

        EXPECT_FALSE (worked);

        const auto received = amplifier.amplifier.GetReceived();
        ASSERT_FALSE (received.empty());
        EXPECT_LT ((endedMs - received.back().timeMs) / waitMs, 2.0) << "answer waits from the last message the amplifier took to the failure";
    }
}

TEST (CommandsProgramming, AnAmplifierPluggedStraightBackInIsAskedAtOnceForItsOwnAnswers)
{
    // The amplifier is unplugged while a request waits for its answer, or after its late
    // answer came: plugged straight back in (its firmware updated meanwhile), it is asked at
    // once, and what it answers is what counts.
    const auto timing = ConnectedAmplifier::TimingWithAnswerWait (1000);
    const double waitMs = timing.AnswerWaitMs();

    enum Unplugged
    {
        whileTheLastCheckOfASynchronisationWaits,
        afterALateRevisionCame
    };

    for (const auto unplugged : { whileTheLastCheckOfASynchronisationWaits, afterALateRevisionCame })
    {
        SCOPED_TRACE (unplugged == afterALateRevisionCame ? "after a late revision came" : "while the last check of a synchronisation waits");
        ConnectedAmplifier device (4, timing);
        device.amplifier.SetRevision (923);
        ASSERT_TRUE (device.Connect());

        const auto element = makeDevice();
        // Starts true, so the check after the join shows that ProgramDevice really returned false.
        std::atomic<bool> programmed { true };
        std::thread synchronisation;

        if (unplugged == whileTheLastCheckOfASynchronisationWaits)
        {
            device.amplifier.SetSilent (true); // takes the frames, answers nothing
            // Programming runs on its own thread because it blocks waiting for the check's answer
            // while this thread unplugs the amplifier.
            synchronisation = std::thread ([&]
                                           { programmed = device.link.ProgramDevice (element.get()); });

            // Polls every 5 ms, for at most about 5 s, until the revision check after the transfer
            // has arrived.
            for (int round = 0; round < 1000 && device.amplifier.GetReceived (DeviceCommand::GetSvnRev).empty(); ++round)
                juce::Thread::sleep (5);

            EXPECT_EQ (device.amplifier.GetReceived (DeviceCommand::GetSvnRev).size(), 1u) << "the check asked";
        }
        else
        {
            device.amplifier.SetAnswerLatenessMs (1.5 * waitMs);
            juce::uint8 answer[4];
            juce::uint32 length = 0;
            // The request gives up before the answer that is 1.5 waits late comes, so that answer
            // arrives after the request stopped waiting.
            EXPECT_FALSE (device.link.RxFromConnectedDevice (DeviceCommand::GetSvnRev, DeviceCommand::SvnRev, answer, &length, 4));
            EXPECT_TRUE (device.amplifier.WaitUntilIdle (5 * (int) waitMs)) << "the late answer came";
        }

        // Unplugging and one tick return the link to Searching, and the blocked programming thread
        // must then end with a failure.
        device.amplifier.Unplug();
        device.Tick (1);
        EXPECT_EQ (device.link.GetComState(), BaseCom::Searching);

        if (synchronisation.joinable())
        {
            synchronisation.join();
            EXPECT_FALSE (programmed.load());
        }

        device.amplifier.SetSilent (false);
        device.amplifier.SetAnswerLatenessMs (0);
        // A new revision, so an answer left over from before the unplug would show up as 923
        // instead.
        device.amplifier.SetRevision (925);
        device.amplifier.ClearReceived();
        ASSERT_TRUE (device.Connect());

        const auto askedAtMs = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (device.link.GetDeviceSvnRev(), 925u);

        const auto asked = device.amplifier.GetReceived();
        ASSERT_EQ (asked.size(), 1u) << "asked once, answered on the first try";
        // The request must go out within half an answer wait of asking, so the link must not hold
        // it back for an answer owed from before the unplug.
        EXPECT_LT (asked[0].timeMs - askedAtMs, waitMs / 2) << "the first request waited before it was sent";
    }
}

TEST_F (Commands, PresetWithABlockThatDoesNotFitIsSentButReportedIncomplete)
{
    // 17 blocks of 255 words are more than one transfer takes: 15 fit with the end word.
    juce::XmlElement preset ("TESSORA");
    for (int element = 0; element < 17; ++element)
    {
        auto* effect = preset.createNewChildElement ("EFFECT");
        effect->setAttribute ("Id", element);
        for (int id = 0; id < 254; ++id)
        {
            auto* parameter = effect->createNewChildElement ("PARAMETER");
            parameter->setAttribute ("Id", id);
            parameter->setAttribute ("StepValue", element);
        }
    }

    // ProgramTessora still sends what fits, yet returns false.
    EXPECT_FALSE (m_Link.ProgramTessora (&preset));
    ASSERT_TRUE (Idle());

    const auto stored = m_Device.amplifier.GetStoredData (DeviceCommand::TessoraData);
    // 15 blocks of 255 words plus the end word make 3826 words of 4 bytes, so 15304 bytes are
    // stored.
    EXPECT_EQ (stored.getSize(), (size_t) (15 * 255 + 1) * 4);
}

namespace
{
/** The device with a label of this many random hexadecimal digits, which compress poorly. */
std::unique_ptr<juce::XmlElement> withLongLabel (int digits)
{
    auto device = makeDevice();
    juce::Random random (7);
    juce::String label;
    while (label.length() < digits)
        label << juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16);

    device->createNewChildElement ("Output")->setAttribute ("label", label.substring (0, digits));
    return device;
}

// Size of the settings blob built for the device, as it would go out.
size_t settingsBytes (const juce::XmlElement& device) { return SettingsBlob::Build (*PiloCom::MakeSettingsDocument (device)).getSize(); }

/** The longest label whose device's settings document still fits into one transfer. */
int longestLabelThatFits()
{
    int fits = 0, tooLong = 40000;
    // Binary search in which fits stays within the transfer limit and tooLong stays over it,
    // starting from 0 and 40000. It stops when the two are adjacent, so fits + 1 is the first
    // label length that is too long. The search relies on the blob size growing with the label
    // length.
    while (tooLong - fits > 1)
    {
        const int middle = (fits + tooLong) / 2;
        (settingsBytes (*withLongLabel (middle)) <= BaseCom::MaxStreamBytes ? fits : tooLong) = middle;
    }
    return fits;
}

/** Blocks of the preset, count of them from firstId, each of that many values: 16 of 254
    values are one too many for a transfer; an Id over 255 no header byte holds. */
std::unique_ptr<juce::XmlElement> withBlocks (int count, int firstId, int values)
{
    auto device = makeDevice();
    auto* preset = device->getChildByName ("TESSORA");
    for (int element = 0; element < count; ++element)
    {
        auto* effect = preset->createNewChildElement ("EFFECT");
        // Ids run from firstId upward; for example, 16 blocks from Id 100 end with EFFECT 115, the
        // block named as not fitting.
        effect->setAttribute ("Id", firstId + element);
        for (int id = 0; id < values; ++id)
        {
            auto* parameter = effect->createNewChildElement ("PARAMETER");
            parameter->setAttribute ("Id", id);
            parameter->setAttribute ("StepValue", 1);
        }
    }
    return device;
}
} // namespace

// Both streams are made and checked before the first frame: when either cannot go out whole,
// the amplifier keeps what it had, preset and settings, and the caller learns why.
TEST (CommandsProgramming, ADeviceThatCannotBeSentWholeSendsNothing)
{
    using Failure = BaseCom::TransferFailure;
    // The cases use fits and fits + 1 to test the settings limit to the byte.
    const int fits = longestLabelThatFits();
    ASSERT_GT (fits, 0);

    auto withoutPreset = makeDevice();
    withoutPreset->deleteAllChildElementsWithTagName ("TESSORA");

    const struct
    {
        const char* name;
        std::unique_ptr<juce::XmlElement> device;
        bool sent;
        const char* why;
        Failure failure; ///< a device without a preset is refused before any transfer
    } cases[] = {
        { "settings exactly as long as a transfer allows, or less", withLongLabel (fits), true, "", Failure::none },
        { "settings one label digit too long", withLongLabel (fits + 1), false, "Its settings take", Failure::tooLong },
        { "settings far too long", withLongLabel (100000), false, "Its settings take", Failure::tooLong },
        { "a preset with more blocks than a transfer carries", withBlocks (16, 100, 254), false, "Its preset holds blocks that cannot be sent: EFFECT 115 (parameters 0 to 253).", Failure::tooLong },
        { "a preset block whose Id no header holds", withBlocks (1, 300, 2), false, "Its preset holds blocks that cannot be sent: EFFECT 300 (parameters 0 to 1).", Failure::tooLong },
        { "many such blocks, the first three named", withBlocks (1000, 300, 1), false, "Its preset holds blocks that cannot be sent: EFFECT 300 (parameters 0 to 0), EFFECT 301 (parameters 0 to 0), EFFECT 302 (parameters 0 to 0) and 997 more.", Failure::tooLong },
        { "no preset", std::move (withoutPreset), false, "It holds no preset.", Failure::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier amplifier;
        ASSERT_TRUE (amplifier.Connect());
        // Clears the messages from connecting, so FramesReceived counts only this transfer's
        // frames.
        amplifier.amplifier.ClearReceived();

        juce::String why;
        EXPECT_EQ (amplifier.link.ProgramDevice (c.device.get(), &why), c.sent);
        // Only the start of why is compared; for the settings that are too long, the text after
        // the fixed start is not checked.
        EXPECT_TRUE (why.startsWith (c.why)) << why;
        EXPECT_EQ (amplifier.link.GetLastTransferFailure(), c.failure);
        ASSERT_TRUE (amplifier.amplifier.WaitUntilIdle (2000));
        // Preset and settings frames go out together or not at all.
        EXPECT_EQ (amplora::test::FramesReceived (amplifier.amplifier, DeviceCommand::TessoraData) > 0, c.sent);
        EXPECT_EQ (amplora::test::FramesReceived (amplifier.amplifier, DeviceCommand::AuxData) > 0, c.sent);
    }
}

// What Program sends must come back on Get Settings. A settings document that compresses to
// fit one transfer but inflates to more than a readback takes is refused before the first
// frame, as one that does not fit: otherwise the amplifier keeps a document the program can
// never read again.
TEST (CommandsProgramming, ASettingsDocumentTheReadbackWouldRefuseIsNotSent)
{
    const struct
    {
        const char* name;
        int inflatedBytes;
        bool sent;
    } cases[] = {
        { "inflating to the most a readback takes", SettingsBlob::MaxInflatedBytes, true },
        { "one byte more", SettingsBlob::MaxInflatedBytes + 1, false },
        { "four times the most", 4 * SettingsBlob::MaxInflatedBytes, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto device = makeDevice();
        auto* output = device->createNewChildElement ("Output");
        output->setAttribute ("label", juce::String());
        const auto inflated = [&device]
        { return (int) SettingsBlob::BuildContent (*PiloCom::MakeSettingsDocument (*device)).getSize(); };
        // The label is first emptied to measure the document without it, then filled with one
        // letter per missing byte, so the inflated size hits inflatedBytes exactly, as the next
        // line checks.
        output->setAttribute ("label", juce::String::repeatedString ("a", c.inflatedBytes - inflated()));
        ASSERT_EQ (inflated(), c.inflatedBytes);
        // A repeated letter compresses well, so even four times the readback limit still fits one
        // transfer; only the inflated size differs between the cases.
        ASSERT_LE (settingsBytes (*device), (size_t) BaseCom::MaxStreamBytes) << "it fits one transfer";

        ConnectedAmplifier amplifier;
        ASSERT_TRUE (amplifier.Connect());
        amplifier.amplifier.ClearReceived();

        juce::String why;
        EXPECT_EQ (amplifier.link.ProgramDevice (device.get(), &why), c.sent) << why;
        ASSERT_TRUE (amplifier.amplifier.WaitUntilIdle (2000));
        EXPECT_EQ (amplora::test::FramesReceived (amplifier.amplifier, DeviceCommand::TessoraData) > 0, c.sent);
        EXPECT_EQ (amplora::test::FramesReceived (amplifier.amplifier, DeviceCommand::AuxData) > 0, c.sent);
        // why is empty exactly when the device went out.
        EXPECT_EQ (why.isEmpty(), c.sent) << why;

        if (c.sent)
        {
            juce::XmlElement readBack ("Device");
            EXPECT_EQ (amplifier.link.ReadDevice (&readBack), PiloCom::ReadOk);
        }
    }
}

TEST_F (Commands, ProgrammedDeviceReadsBackWithItsPresetLast)
{
    const auto device = makeDevice();
    ASSERT_TRUE (m_Link.ProgramDevice (device.get()));

    juce::XmlElement application ("Application");
    auto* target = application.createNewChildElement ("Device");
    // A sibling after the target shows that the read fills the target in place and adds no
    // element.
    application.createNewChildElement ("Device")->setAttribute ("name", "second");

    ASSERT_EQ (m_Link.ReadDevice (target), PiloCom::ReadOk);
    EXPECT_EQ (application.getNumChildElements(), 2) << "the target keeps its place";
    EXPECT_EQ (application.getChildElement (0), target);

    EXPECT_EQ (target->getStringAttribute ("name"), "Hall");
    // Three children: the two settings children and the preset, last.
    ASSERT_EQ (target->getNumChildElements(), 3);
    EXPECT_TRUE (target->getChildElement (2)->hasTagName ("TESSORA"));
    EXPECT_EQ (PiloCom::CollectStepValues (*target->getChildElement (2)), PiloCom::CollectStepValues (*device->getChildByName ("TESSORA")));

    auto expected = PiloCom::MakeSettingsDocument (*device);
    auto readSettings = PiloCom::MakeSettingsDocument (*target);
    EXPECT_TRUE (readSettings->isEquivalentTo (expected.get(), false));

    // The partial reads.
    juce::XmlElement settings ("x"), preset ("x");
    EXPECT_EQ (m_Link.ReadAuxData (&settings), PiloCom::ReadOk);
    EXPECT_TRUE (settings.isEquivalentTo (expected.get(), false));
    // Without a target element, the settings read reports ReadPresetOnly.
    EXPECT_EQ (m_Link.ReadAuxData (nullptr), PiloCom::ReadPresetOnly);
    EXPECT_EQ (m_Link.ReadTessora (&preset), PiloCom::ReadOk);
    EXPECT_TRUE (preset.hasTagName ("TESSORA"));
}

TEST (CommandsReading, ReadDeviceResultForEachAmplifierBehaviour)
{
    using Amplifier = amplora::test::SimulatedAmplifier;
    const auto device = makeDevice ("Stored");
    const auto goodSettings = SettingsBlob::Build (*PiloCom::MakeSettingsDocument (*device));
    const auto goodPreset = presetStream (*device->getChildByName ("TESSORA"));

    // Returns a behaviour that stores both blobs, so the cases below can combine it with a
    // misbehaviour.
    const auto store = [] (juce::MemoryBlock settings, juce::MemoryBlock preset)
    {
        return [settings, preset] (Amplifier& amplifier)
        {
            amplifier.SetStoredData (DeviceCommand::AuxData, settings);
            amplifier.SetStoredData (DeviceCommand::TessoraData, preset);
        };
    };

    // A settings document that still holds a two-parameter preset; the read must drop it and keep
    // only the preset read from the amplifier, as the count of 41 values below shows.
    auto staleTessora = PiloCom::MakeSettingsDocument (*device);
    staleTessora->addChildElement (makePreset (2).release());
    // Plain text where compressed settings are expected.
    const juce::MemoryBlock notZlib ("<Device/>", 9);

    const struct
    {
        const char* name;
        std::function<void (Amplifier&)> behave;
        int result;
        bool withTarget = true;
    } cases[] = {
        { "settings and preset", store (goodSettings, goodPreset), PiloCom::ReadOk },
        { "settings holding an old preset", store (SettingsBlob::Build (*staleTessora), goodPreset), PiloCom::ReadOk },
        { "preset without blocks", store (goodSettings, words ({ TessoraStream::endWord })), PiloCom::ReadEmptyPreset },
        { "no preset stored", store (goodSettings, {}), PiloCom::ReadFailed },
        { "preset with a cut-off block", store (goodSettings, words ({ 0x05011600, 1, 2 })), PiloCom::ReadFailed },
        { "no settings stored", store ({}, goodPreset), PiloCom::ReadFailed },
        { "settings not compressed", store (notZlib, goodPreset), PiloCom::ReadFailed },
        { "settings without their checksum", store (juce::MemoryBlock (goodSettings.getData(), goodSettings.getSize() - 4), goodPreset), PiloCom::ReadFailed },
        { "settings of another element", store (SettingsBlob::Build (juce::XmlElement ("EQPRESET")), goodPreset), PiloCom::ReadFailed },
        { "preset frame 2 never answered", [&] (Amplifier& a)
          { store (goodSettings, goodPreset) (a); a.SetDroppedFrame (2); },
          PiloCom::ReadFailed },
        { "frames echo the wrong number", [&] (Amplifier& a)
          { store (goodSettings, goodPreset) (a); a.SetFrameNumberOffset (1); },
          PiloCom::ReadFailed },
        { "preset frame 2 lost a packet", [&] (Amplifier& a)
          { store (goodSettings, goodPreset) (a); a.LoseAnswerBytes (2, 30, 3); },
          PiloCom::ReadFailed },
        { "preset's last frame lost a packet", [&] (Amplifier& a)
          { store (goodSettings, goodPreset) (a); a.LoseAnswerBytes (3, 55, 3); },
          PiloCom::ReadFailed },
        { "frame 1 answered again around every answer", [&] (Amplifier& a)
          {
              store (goodSettings, goodPreset) (a);
              // Sends a frame 1 built from the first 64 bytes of the good preset around every
              // answer; the read must ignore these repeats and still succeed.
              const auto repeat = FrameMessage (ConnectedAmplifier::CatalogueProduct (4).m_ModelId, DeviceCommand::TessoraData, 1, 3, static_cast<const juce::uint8*> (goodPreset.getData()), 64).toMidiMessage();
              a.SetUnsolicitedMessages ({ *repeat });
          },
          PiloCom::ReadOk },
        { "preset of an unknown block type", store (goodSettings, words ({ 0x02071600, 1, TessoraStream::endWord })), PiloCom::ReadFailed },
        { "preset without its end word", store (goodSettings, words ({ 0x02011600, 1 })), PiloCom::ReadFailed },
        { "silent", [&] (Amplifier& a)
          { store (goodSettings, goodPreset) (a); a.SetSilent (true); },
          PiloCom::ReadFailed },
        { "no target", store (goodSettings, goodPreset), PiloCom::ReadNoTarget, false },
        { "no target, preset without blocks", store (goodSettings, words ({ TessoraStream::endWord })), PiloCom::ReadEmptyPreset, false },
        { "no target, no preset", store (goodSettings, {}), PiloCom::ReadFailed, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier amplifier;
        ASSERT_TRUE (amplifier.Connect());
        c.behave (amplifier.amplifier);

        juce::XmlElement target ("Device");
        target.setAttribute ("name", "untouched");
        const auto before = target.toString();

        EXPECT_EQ (amplifier.link.ReadDevice (c.withTarget ? &target : nullptr), c.result);

        // Every result other than ReadOk, ReadNoTarget and ReadEmptyPreset included, leaves the
        // target as it was.
        if (c.result != PiloCom::ReadOk)
        {
            EXPECT_EQ (target.toString(), before);
            continue;
        }

        EXPECT_EQ (target.getStringAttribute ("name"), "Stored");
        EXPECT_EQ (target.getNumChildElements(), 3);
        ASSERT_NE (target.getChildByName ("TESSORA"), nullptr);
        EXPECT_EQ (target.getChildByName ("TESSORA"), target.getChildElement (2)) << "one preset, the read one, last";
        // 40 EFFECT values plus the one CONTROLS value.
        EXPECT_EQ (PiloCom::CollectStepValues (*target.getChildElement (2)).size(), 41);
    }
}

TEST (CommandsReading, ASettingsDocumentThatIsNotWholeIsABadFrameAndReplacesNothing)
{
    const auto device = makeDevice ("Stored");
    const auto good = SettingsBlob::Build (*PiloCom::MakeSettingsDocument (*device));
    juce::MemoryBlock checksumWrong (good);
    // Flips the lowest bit of the last byte, which lies in the checksum, the last four bytes that
    // the case above cuts off.
    checksumWrong[good.getSize() - 1] = (char) (checksumWrong[good.getSize() - 1] ^ 0x01);

    const struct
    {
        const char* name;
        juce::MemoryBlock settings;
    } cases[] = {
        { "without its checksum", { good.getData(), good.getSize() - 4 } },
        { "with a checksum that does not match", checksumWrong },
        { "cut short", { good.getData(), good.getSize() / 2 } },
        { "not compressed", { "<Device/>", 9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier amplifier;
        ASSERT_TRUE (amplifier.Connect());
        amplifier.amplifier.SetStoredData (DeviceCommand::AuxData, c.settings);
        amplifier.amplifier.SetStoredData (DeviceCommand::TessoraData, presetStream (*device->getChildByName ("TESSORA")));

        juce::XmlElement target ("Device");
        target.setAttribute ("name", "untouched");
        const auto before = target.toString();

        EXPECT_EQ (amplifier.link.ReadDevice (&target), PiloCom::ReadFailed);
        // Each broken document counts as badFrame, both for the whole read and for the settings
        // read alone.
        EXPECT_EQ (amplifier.link.GetLastTransferFailure(), BaseCom::TransferFailure::badFrame);
        EXPECT_EQ (amplifier.link.ReadAuxData (&target), PiloCom::ReadFailed);
        EXPECT_EQ (amplifier.link.GetLastTransferFailure(), BaseCom::TransferFailure::badFrame);
        EXPECT_EQ (target.toString(), before);
    }
}

TEST (CommandsLocking, TransfersOfTwoThreadsNeverInterleave)
{
    // With a pause after every frame, unlocked transfers would mix their messages.
    auto timing = ConnectedAmplifier::QuickTiming();
    timing.framePauseMs = 1;
    ConnectedAmplifier device (4, timing);
    ASSERT_TRUE (device.Connect());

    const auto stored = makeDevice ("Stored");
    ASSERT_TRUE (device.link.ProgramDevice (stored.get()));
    ASSERT_TRUE (device.amplifier.WaitUntilIdle (2000));
    device.amplifier.ClearReceived();

    const auto programmed = makeDevice ("Programmed");
    std::atomic<int> readResult { -1 };
    // This thread reads back three times while the main thread programs three times.
    std::thread reader ([&]
                        {
                            for (int i = 0; i < 3; ++i)
                            {
                                juce::XmlElement target ("Device");
                                readResult = device.link.ReadDevice (&target);
                            } });

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (device.link.ProgramDevice (programmed.get()));

    reader.join();
    ASSERT_TRUE (device.amplifier.WaitUntilIdle (2000));
    // Only the result of the last of the three reads is checked.
    EXPECT_EQ (readResult.load(), PiloCom::ReadOk);

    // Each operation's messages come in one run: reads ask with 36/39, programming sends 40/37.
    const auto commands = receivedCommands (device);
    const auto isRead = [] (int c)
    { return c == DeviceCommand::ReadAuxData || c == DeviceCommand::ReadTessora; };
    // The first message starts run 1. A new run starts where preset data follows something else,
    // or where a settings read follows something else; within a run, read and programming messages
    // must not mix.
    int runs = 1;

    for (size_t i = 1; i < commands.size(); ++i)
    {
        const bool startsProgramming = commands[i] == DeviceCommand::TessoraData && commands[i - 1] != DeviceCommand::TessoraData;
        const bool startsReading = commands[i] == DeviceCommand::ReadAuxData && ! (commands[i - 1] == DeviceCommand::ReadAuxData);
        if (startsProgramming || startsReading)
            ++runs;
        else
            EXPECT_EQ (isRead (commands[i]), isRead (commands[i - 1])) << "message " << i;
    }

    EXPECT_EQ (runs, 6) << "three readbacks and three programmings, one after the other";
}

TEST (CommandsLocking, ProgrammingWhileTheLinkTicksAndIsQueried)
{
    // As in the program: a worker thread programs while the message thread runs the state
    // machine (which scans USB too) and the user interface reads the connection.
    ConnectedAmplifier device;
    ASSERT_TRUE (device.Connect());
    const auto programmed = makeDevice();
    std::atomic<bool> programming { true };
    std::atomic<int> programmedOk { 0 };

    std::thread worker ([&]
                        {
                            for (int i = 0; i < 3; ++i)
                                if (device.link.ProgramDevice (programmed.get()))
                                    ++programmedOk;
                            programming = false; });

    while (programming)
    {
        // Calls the timer callback directly, as the message thread's timer would, while the worker
        // thread programs.
        device.link.timerCallback();
        // The connection state and the model must read the same throughout the transfers.
        EXPECT_EQ (device.link.GetComState(), BaseCom::ConnectedToAppl);
        EXPECT_EQ (device.link.GetDeviceModelId(), 4);
        EXPECT_EQ (device.link.GetDeviceModelName(), "Korva 150/2M");
        std::this_thread::yield();
    }

    worker.join();
    // All three programmings succeed despite the ticks running at the same time.
    EXPECT_EQ (programmedOk.load(), 3);
}
