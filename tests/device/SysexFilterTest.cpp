/*
 * Tests that SysexFilter clears any message whose command id is not on its accepted list. Such a
 * message turns invalid with command id 0, its data size stays the same, and a filter with an
 * empty list rejects every message.
 */
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "device/SysexFilter.h"

TEST (SysexFilter, PassesOnlyAcceptedAnswers)
{
    SysexFilter filter;

    for (auto id : { DeviceCommand::SvnRev, DeviceCommand::SerialNo, DeviceCommand::AuxData, DeviceCommand::TessoraData })
        filter.AddAcceptedId (id);

    const juce::uint8 data[] = { 1, 2, 3, 4 };

    for (int id = 0; id < 128; ++id)
    {
        SysexMessage message (4, (juce::uint8) id, data, 4);
        filter.filter (message);
        // 4, 6, 37 and 40 are the values of the four commands added above.
        const bool accepted = id == 4 || id == 6 || id == 37 || id == 40;

        EXPECT_EQ (message.IsValid(), accepted) << id;
        EXPECT_EQ (message.GetCommandId(), accepted ? id : 0) << id;
        EXPECT_EQ (message.GetData().size(), 4);
    }
}

TEST (SysexFilter, EmptyListRejectsEverything)
{
    const SysexFilter filter;

    for (auto id : { DeviceCommand::SvnRev, DeviceCommand::TestCommand })
    {
        SysexMessage message (4, id, nullptr, 0);
        filter.filter (message);
        EXPECT_FALSE (message.IsValid());
        EXPECT_EQ (message.GetCommandId(), 0);
    }
}
