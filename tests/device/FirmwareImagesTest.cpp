/*
 * Checks the nine embedded firmware images and full uploads through BaseCom to a simulated
 * amplifier. The table gives each image's expected name, size, block count and the model id its
 * messages carry. The first test compares each image byte for byte with its .syx file and walks
 * all its blocks. The Upload fixture connects a link to an amplifier in its boot loader. Each
 * upload test starts the upload with ProgramFirmware and one timer tick, then ticks until the link
 * leaves the updating state, varying how the amplifier behaves during and after the upload.
 */
#include <gtest/gtest.h>

#include "device/BaseCom.h"
#include "device/DeviceCommand.h"
#include "device/FirmwareImages.h"
#include "support/SimulatedAmplifier.h"
#include "support/TestSupport.h"

using amplora::test::SimulatedAmplifier;
using Mode = SimulatedAmplifier::Mode;

namespace
{
// One expected image: a factory for its firmware class, plus its name, size in bytes, block count
// and model id.
struct ImageRow
{
    std::function<FirmwareBaseClass()> make;
    const char* name;
    juce::uint32 size;
    int blocks;
    juce::uint8 modelId;
};

const std::vector<ImageRow>& imageTable()
{
    // Block counts follow from the sizes, with 9-byte first and last blocks and 599 bytes for each
    // block between: 289934 = 9 + 484 × 599 + 9 gives 486 blocks, and 286939 = 18 + 479 × 599
    // gives 481.
    static const std::vector<ImageRow> rows {
        { []
          { return Korva75_1_FirmwareClass(); },
          "Korva75_1",
          289934,
          486,
          30 },
        { []
          { return Korva75_2_FirmwareClass(); },
          "Korva75_2",
          287538,
          482,
          31 },
        { []
          { return Korva75_2M_FirmwareClass(); },
          "Korva75_2M",
          287538,
          482,
          32 },
        { []
          { return Korva150_1_FirmwareClass(); },
          "Korva150_1",
          289934,
          486,
          19 },
        { []
          { return Korva300_1_FirmwareClass(); },
          "Korva300_1",
          289934,
          486,
          18 },
        { []
          { return Korva150_2_FirmwareClass(); },
          "Korva150_2",
          286939,
          481,
          6 },
        { []
          { return Korva150_2M_FirmwareClass(); },
          "Korva150_2M",
          286939,
          481,
          4 },
        { []
          { return Korva300_2_FirmwareClass(); },
          "Korva300_2",
          286939,
          481,
          5 },
        { []
          { return Korva300_2M_FirmwareClass(); },
          "Korva300_2M",
          286939,
          481,
          119 },
    };
    return rows;
}
} // namespace

TEST (FirmwareImages, NineImagesOfTheStoredForm)
{
    for (const auto& row : imageTable())
    {
        SCOPED_TRACE (row.name);
        auto firmware = row.make();
        EXPECT_EQ (firmware.getName(), row.name);
        EXPECT_EQ (firmware.getVersion(), "1.3.0");
        EXPECT_EQ (firmware.getRevision(), 924);
        ASSERT_EQ (firmware.getImageSize(), row.size);

        juce::MemoryBlock onDisk;
        // The expected bytes come from the image's .syx file under resources/firmware in the
        // source tree.
        ASSERT_TRUE (amplora::test::sourceFile ("resources/firmware/" + juce::String (row.name) + ".syx").loadFileAsData (onDisk));
        EXPECT_EQ (juce::MemoryBlock (firmware.getImageData(), firmware.getImageSize()), onDisk) << "embedded byte for byte";

        // emplace, not assignment: JUCE 7.0.5's move assignment of MidiMessage leaks.
        std::optional<juce::MidiMessage> block (firmware.getFirstBlock());
        EXPECT_EQ (block->getRawDataSize(), 9);
        EXPECT_EQ (firmware.getProgress(), 0);
        int blocks = 1, previousProgress = 0;

        for (;;)
        {
            const auto* raw = block->getRawData();
            // Each block must be one complete system-exclusive message: 0xF0 first, 0xF7 last, the
            // row's model id at byte 5, and at byte 6 the start command in the first block and the
            // data command in every later one.
            ASSERT_EQ (raw[0], 0xF0);
            ASSERT_EQ (raw[block->getRawDataSize() - 1], 0xF7);
            ASSERT_EQ (raw[5], row.modelId);
            ASSERT_EQ (raw[6], blocks == 1 ? DeviceCommand::ImageStart : DeviceCommand::ImageData);

            // Every byte between the two framing bytes must stay below 0x80.
            for (int i = 1; i < block->getRawDataSize() - 1; ++i)
                ASSERT_LT (raw[i], 0x80);

            ASSERT_GE (firmware.getProgress(), previousProgress);
            previousProgress = firmware.getProgress();

            if (firmware.wasLastBlock())
                break;

            block.emplace (firmware.getNextBlock());
            ++blocks;
            // This is checked after advancing, so wasLastBlock already tells whether this is the
            // final 9-byte block.
            ASSERT_EQ (block->getRawDataSize(), firmware.wasLastBlock() ? 9 : 599) << "block " << blocks;
        }

        EXPECT_EQ (blocks, row.blocks);
        EXPECT_EQ (firmware.getProgress(), 100);
    }
}

namespace
{
/** A link with the 300/2M and its embedded image, and the amplifier checking uploads
        against that image. */
class Upload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Link.AddProduct (m_Product);
        // The amplifier learns which image to compare the upload with and which revision to report
        // afterwards. It starts in its boot loader, so the link must connect as ConnectedToBoot.
        m_Amplifier.SetExpectedImage (m_Firmware.getImageData(), m_Firmware.getImageSize());
        m_Amplifier.SetRevisionAfterUpload (925);
        m_Amplifier.PlugIn (Mode::BootLoader);
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (m_Link));
        ASSERT_EQ (m_Link.GetComState(), BaseCom::ConnectedToBoot);
    }

    /** Ticks through the upload; returns the number of ticks spent in state 9. */
    int TickThroughUpload()
    {
        int ticks = 0;

        // The cap of 1000 ticks ends the loop even if the link never leaves the updating state;
        // every tick must run at the 20 ms upload interval.
        while (m_Link.GetComState() == BaseCom::UpdatingFirmware && ticks < 1000)
        {
            EXPECT_EQ (m_Link.getTimerInterval(), 20);
            m_Link.timerCallback();
            ++ticks;

            // Once everything is sent, give the amplifier time to restart.
            if (m_Link.GetFirmwareProgress() == 100)
                m_Amplifier.WaitUntilIdle (2000);
        }

        return ticks;
    }

    // Members are built in declaration order. The firmware therefore exists before the product
    // refers to it, the product before the amplifier, and the amplifier before the link that takes
    // it as both of its first two arguments.
    Korva300_2M_FirmwareClass m_Firmware;
    // Model id 119 matches the Korva300_2M row of the table.
    const ProductInfo m_Product { "Korva 300/2M", "Pilo", 0x4003, 0x4002, 119, "Korva 300/2M", "Korva 300/2M Boot", m_Firmware };
    SimulatedAmplifier m_Amplifier { m_Product };
    BaseCom m_Link { m_Amplifier, m_Amplifier, SimulatedAmplifier::FastTiming() };
};
} // namespace

TEST_F (Upload, EndToEnd)
{
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 0);
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Link.timerCallback();
    // One timer tick after the request puts the link in UpdatingFirmware.
    ASSERT_EQ (m_Link.GetComState(), BaseCom::UpdatingFirmware);

    TickThroughUpload();
    // While the amplifier restarts, the link falls back to searching at the slower 200 ms
    // interval.
    EXPECT_EQ (m_Link.GetComState(), BaseCom::Searching);
    EXPECT_EQ (m_Link.getTimerInterval(), 200);

    ASSERT_TRUE (m_Amplifier.WaitUntilOnBus (Mode::Application, 2000));
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (m_Link));
    EXPECT_EQ (m_Link.GetComState(), BaseCom::ConnectedToAppl);
    EXPECT_EQ (m_Link.getTimerInterval(), 200);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 100);

    const auto upload = m_Amplifier.GetLastUpload();
    EXPECT_TRUE (upload.complete);
    // 481 messages is the table's block count for this image, and 925 is the revision set in
    // SetUp.
    EXPECT_EQ (upload.messages, 481);
    EXPECT_TRUE (m_Amplifier.UploadMatchedImage());
    EXPECT_EQ (upload.received, juce::MemoryBlock (m_Firmware.getImageData(), m_Firmware.getImageSize()));
    EXPECT_EQ (m_Amplifier.GetRevision(), 925u);
}

TEST_F (Upload, LeavingTheBusMidwayResetsWithoutAHook)
{
    m_Amplifier.LeaveBusAfterMessages (100);
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Link.timerCallback();

    const auto ticks = TickThroughUpload();
    // The link must give up within 101 ticks, soon after the amplifier leaves at its hundredth
    // message.
    EXPECT_LE (ticks, 101);
    EXPECT_EQ (m_Link.GetComState(), BaseCom::Searching);
    EXPECT_EQ (m_Link.GetFirmwareProgress(), 0) << "no product while it is away";
    // No upload is counted as finished.
    EXPECT_EQ (m_Amplifier.GetUploadCount(), 0);

    // Back in its boot loader, the upload can be asked for again and goes through.
    m_Amplifier.PlugIn (Mode::BootLoader);
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (m_Link));
    EXPECT_GT (m_Link.GetFirmwareProgress(), 0) << "the cursor stays where the upload stopped";
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Link.timerCallback();
    TickThroughUpload();
    EXPECT_TRUE (m_Amplifier.WaitUntilOnBus (Mode::Application, 2000));
    EXPECT_TRUE (m_Amplifier.UploadMatchedImage());
}

TEST_F (Upload, AmplifierThatStaysInItsBootLoaderIsFoundThere)
{
    // The link ends the upload when it sees the boot loader leave the bus. A real restart
    // takes far longer than a tick; give the simulated one enough time that a test thread
    // held up on a loaded machine still sees it gone before it comes back.
    m_Amplifier.SetRestartDelayMs (250.0);
    m_Amplifier.SetReturnAfterUpload (SimulatedAmplifier::ReturnAfterUpload::BootLoader);
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Link.timerCallback();
    TickThroughUpload();

    ASSERT_TRUE (m_Amplifier.WaitUntilOnBus (Mode::BootLoader, 2000));
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (m_Link));
    EXPECT_EQ (m_Link.GetComState(), BaseCom::ConnectedToBoot);
    // The revision stays at 924, the one the embedded images report, instead of the 925 set for
    // after a completed upload.
    EXPECT_EQ (m_Amplifier.GetRevision(), 924u);
}

TEST_F (Upload, AmplifierThatNeverReturnsLeavesTheLinkSearching)
{
    m_Amplifier.SetReturnAfterUpload (SimulatedAmplifier::ReturnAfterUpload::Never);
    ASSERT_TRUE (m_Link.ProgramFirmware());
    m_Link.timerCallback();
    TickThroughUpload();

    // Neither the 50 ms wait nor the link's ticks find the amplifier again, so the link stays
    // searching.
    EXPECT_FALSE (m_Amplifier.WaitUntilOnBus (Mode::Application, 50));
    EXPECT_FALSE (SimulatedAmplifier::TickUntilConnected (m_Link));
    EXPECT_EQ (m_Link.GetComState(), BaseCom::Searching);
}
