/*
 * Tests the lookup of the three device types by id and by name, that both lookups agree, and that
 * any other id or name gives an empty description.
 */
#include <gtest/gtest.h>

#include "model/DeviceInfo.h"

namespace
{
// The description of an unknown type: no name, and every count and the mask zero.
void expectEmpty (const DeviceInfo& info)
{
    EXPECT_TRUE (info.getName().isEmpty());
    EXPECT_EQ (info.getTypeId(), 0);
    EXPECT_EQ (info.getInputs(), 0);
    EXPECT_EQ (info.getOutputs(), 0);
    EXPECT_EQ (info.getGPIs(), 0);
    EXPECT_EQ (info.getGPOs(), 0);
    EXPECT_EQ (info.getOutputMask(), 0);
}
} // namespace

TEST (DeviceInfo, TheThreeDeviceTypes)
{
    struct Row
    {
        const char* name;
        int typeId, inputs, outputs;
        juce::uint8 outputMask;
    };

    // The output mask has one bit per output: 2 outputs give 3, 4 give 15, 1 gives 1.
    for (const auto& row : { Row { "KORVA", 0, 2, 2, 3 }, Row { "KORVA M", 1, 4, 4, 15 }, Row { "KORVA 70", 2, 2, 1, 1 } })
    {
        SCOPED_TRACE (row.name);

        // Looked up both by id and by name, so the two paths must give the same description.
        for (const auto& info : { DeviceInfo::getDeviceInfo (row.typeId), DeviceInfo::getDeviceInfo (juce::String (row.name)) })
        {
            EXPECT_EQ (info.getName(), row.name);
            EXPECT_EQ (info.getTypeId(), row.typeId);
            EXPECT_EQ (info.getInputs(), row.inputs);
            EXPECT_EQ (info.getOutputs(), row.outputs);
            EXPECT_EQ (info.getGPIs(), 2);
            EXPECT_EQ (info.getGPOs(), 1);
            EXPECT_EQ (info.getOutputMask(), row.outputMask);
        }

        EXPECT_EQ (DeviceInfo::getDeviceInfoId (row.name), row.typeId);
        EXPECT_TRUE (DeviceInfo::isNameValid (row.name));
        EXPECT_TRUE (DeviceInfo::isTypeIdValid (row.typeId));
    }
}

TEST (DeviceInfo, UnknownTypeIdsGiveAnEmptyType)
{
    // The int extremes are included, so an id far out of range must still give the empty type.
    for (int id : { -1, 3, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (id);
        expectEmpty (DeviceInfo::getDeviceInfo (id));
        EXPECT_FALSE (DeviceInfo::isTypeIdValid (id));
    }
}

TEST (DeviceInfo, NamesMatchExactly)
{
    // Matching is exact: case, a blank at either end, a missing blank and a cut-off name all fail.
    for (auto* name : { "", "korva", "Korva M", "KORVA M ", " KORVA", "KORVA70", "KORVA 7" })
    {
        SCOPED_TRACE (name);
        expectEmpty (DeviceInfo::getDeviceInfo (juce::String (name)));
        EXPECT_EQ (DeviceInfo::getDeviceInfoId (name), -1);
        EXPECT_FALSE (DeviceInfo::isNameValid (name));
    }
}

TEST (DeviceInfo, IsAValueType)
{
    // Assigning over a looked-up description leaves the type table unchanged, as the second lookup
    // shows.
    auto info = DeviceInfo::getDeviceInfo (1);
    info = DeviceInfo::getDeviceInfo (2);

    EXPECT_EQ (info.getName(), "KORVA 70");
    EXPECT_EQ (DeviceInfo::getDeviceInfo (1).getName(), "KORVA M");
}
