/*
 * Tests how FirmwareBaseClass cuts a stored image into blocks at each end byte, and how its cursor
 * and progress move. getFirstBlock restarts the walk, getNextBlock advances until wasLastBlock,
 * and a copy keeps its own position over the same bytes.
 */
#include <gtest/gtest.h>

#include "device/FirmwareBaseClass.h"
#include "device/ProductInfo.h"
#include "support/SimulatedFirmware.h"

using amplora::test::SimulatedFirmware;

namespace
{
// Collects block sizes from the start of the image up to and including the last block.
std::vector<int> blockSizes (FirmwareBaseClass& firmware)
{
    std::vector<int> sizes { firmware.getFirstBlock().getRawDataSize() };

    while (! firmware.wasLastBlock())
        sizes.push_back (firmware.getNextBlock().getRawDataSize());

    return sizes;
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
        block.append (&v, 1);

    return block;
}
} // namespace

TEST (FirmwareBaseClass, CutsTheImageAtEveryEndByte)
{
    SimulatedFirmware firmware (30, 3, 20);
    // The first and last messages are 9 bytes and the three between are 20. Calling getFirstBlock
    // again restarts the walk, since the block read next equals the image's first 9 bytes.
    EXPECT_EQ (blockSizes (firmware), std::vector<int> ({ 9, 20, 20, 20, 9 }));
    EXPECT_TRUE (firmware.wasLastBlock());
    EXPECT_EQ (firmware.getProgress(), 100);

    // Each block is exactly one stored message.
    const auto first = firmware.getFirstBlock();
    EXPECT_EQ (juce::MemoryBlock (first.getRawData(), (size_t) first.getRawDataSize()), juce::MemoryBlock (firmware.getImageData(), 9));
}

TEST (FirmwareBaseClass, ProgressFollowsTheOffset)
{
    SimulatedFirmware firmware (30, 484);
    ASSERT_EQ (firmware.getImageSize(), 289934u);

    firmware.getFirstBlock();
    // Progress is a whole percentage of the 289934-byte image, so 608 bytes in, about 0.2 %, still
    // reads 0.
    EXPECT_EQ (firmware.getProgress(), 0) << "offset 9";
    firmware.getNextBlock();
    EXPECT_EQ (firmware.getProgress(), 0) << "offset 608";

    int previous = 0;

    while (! firmware.wasLastBlock())
    {
        firmware.getNextBlock();
        EXPECT_GE (firmware.getProgress(), previous);
        previous = firmware.getProgress();
    }

    EXPECT_EQ (previous, 100);
}

TEST (FirmwareBaseClass, OddImagesEndCleanly)
{
    // No end byte at the end: the last block is what is left.
    SimulatedFirmware unterminated (bytes ({ 0xF0, 1, 0xF7, 0xF0, 2, 3 }));
    // The first block ends at the 0xF7, three bytes in; the three bytes left form the last block.
    EXPECT_EQ (blockSizes (unterminated), std::vector<int> ({ 3, 3 }));
    EXPECT_EQ (unterminated.getProgress(), 100);

    // Past the end the cursor stays put and hands out nothing.
    const auto past = unterminated.getNextBlock();
    // The block handed out past the end is two bytes long, the same size as the empty image's
    // first block.
    EXPECT_EQ (past.getRawDataSize(), 2);
    EXPECT_EQ (unterminated.getProgress(), 100);
}

TEST (FirmwareBaseClass, AnEmptyImageHasNoBlocksAndNoProgress)
{
    auto dummy = ProductInfo::DummyFirmware();
    EXPECT_EQ (dummy.getName(), "N/A");
    EXPECT_EQ (dummy.getVersion(), "0");
    EXPECT_EQ (dummy.getRevision(), 0);
    EXPECT_EQ (dummy.getImageSize(), 0u);
    EXPECT_TRUE (dummy.wasLastBlock());
    // An empty image reports 0, not 100, even though it is already at its last block.
    EXPECT_EQ (dummy.getProgress(), 0);
    EXPECT_EQ (dummy.getFirstBlock().getRawDataSize(), 2);
    EXPECT_EQ (dummy.getProgress(), 0);
}

TEST (FirmwareBaseClass, EveryCopyHasItsOwnCursor)
{
    SimulatedFirmware original (30, 2);
    original.getFirstBlock();

    FirmwareBaseClass copy (original);
    copy.getNextBlock();
    copy.getNextBlock();

    // The original's cursor, left after its 9-byte first block, yields the 599-byte second block.
    EXPECT_EQ (original.getNextBlock().getRawDataSize(), 599) << "the original was not moved by its copy";
    EXPECT_EQ (copy.getImageData(), original.getImageData()) << "the bytes are shared";
}
