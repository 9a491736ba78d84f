// The main road without a window: factory devices programmed into the simulated amplifier
// and read back, and the hidden self test.
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "model/BinaryXmlWrapper.h"
#include "support/ConnectedAmplifier.h"

using amplora::test::ConnectedAmplifier;

namespace
{
/** Id and StepValue of every PARAMETER of every block, in document order. */
juce::StringArray parametersInOrder (const juce::XmlElement& preset)
{
    juce::StringArray items;
    for (auto* block : preset.getChildIterator())
        for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
            items.add (parameter->getStringAttribute ("Id") + "=" + parameter->getStringAttribute ("StepValue"));
    return items;
}

class FactoryDevices : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
    // amplifier that never connected.
    void SetUp() override { ASSERT_TRUE (m_Device.Connect()); }

    // The factory store; its arrays of applications, output EQ presets and speaker presets supply
    // the expected content.
    const BinaryXmlWrapper m_Store;
    ConnectedAmplifier m_Device;
};
} // namespace

TEST_F (FactoryDevices, EveryFactoryDeviceReadsBackEqual)
{
    const auto* applications = m_Store.GetArrayOf (ApplicationTemplates);
    ASSERT_NE (applications, nullptr);
    int devices = 0;

    for (const auto* application : *applications)
    {
        for (const auto* device : application->getChildWithTagNameIterator ("Device"))
        {
            SCOPED_TRACE ((application->getChildElementAllSubText ("Title", {}) + " / " + device->getStringAttribute ("name")).toStdString());
            ++devices;

            // Each device is programmed and then read straight back, so the read checks the device
            // just sent and not an earlier one.
            ASSERT_TRUE (m_Device.link.ProgramDevice (device));

            juce::XmlElement readBack ("Device");
            ASSERT_EQ (m_Device.link.ReadDevice (&readBack), PiloCom::ReadOk);

            const auto* sentPreset = device->getChildByName ("TESSORA");
            const auto* readPreset = readBack.getChildByName ("TESSORA");
            ASSERT_NE (readPreset, nullptr);
            // The preset that was read must be the last child of the read element.
            EXPECT_EQ (readBack.getChildElement (readBack.getNumChildElements() - 1), readPreset);
            // Everything apart from the preset is compared through the settings documents built
            // from both sides.
            EXPECT_TRUE (PiloCom::MakeSettingsDocument (readBack)->isEquivalentTo (PiloCom::MakeSettingsDocument (*device).get(), false));

            const auto sentSteps = PiloCom::CollectStepValues (*sentPreset);
            // Requiring more than 100 step values stops an almost empty factory preset from
            // passing trivially.
            EXPECT_GT (sentSteps.size(), 100);
            EXPECT_EQ (PiloCom::CollectStepValues (*readPreset), sentSteps);
            // Comparing the Id=StepValue pairs also checks that the Ids and their order come back
            // unchanged.
            EXPECT_EQ (parametersInOrder (*readPreset), parametersInOrder (*sentPreset));
        }
    }

    // At least seven devices must be found, so a store that lost its devices fails instead of
    // passing with no loop passes.
    EXPECT_GE (devices, 7);
}

TEST_F (FactoryDevices, SelfTestPassesAgainstTheSimulatedAmplifier)
{
    EXPECT_TRUE (m_Device.link.RunDeviceDataSelfTest());

    // It programmed every output EQ and speaker preset and every factory device.
    const auto settingsFrames = m_Device.amplifier.GetReceived (DeviceCommand::AuxData).size();
    const auto presetFrames = m_Device.amplifier.GetReceived (DeviceCommand::TessoraData).size();
    // Settings frames must outnumber the output EQ and speaker presets together, because each of
    // those is programmed as well as the factory devices.
    EXPECT_GT (settingsFrames, (size_t) (m_Store.GetArrayOf (OutputEqPresets)->size() + m_Store.GetArrayOf (SpeakerPresets)->size()));
    EXPECT_GT (presetFrames, 7u);
}

TEST_F (FactoryDevices, SelfTestFailsWhenTheAmplifierCorruptsOneWord)
{
    // Word 1 of the preset stream is the first step value of its first block.
    m_Device.amplifier.CorruptStoredWord (DeviceCommand::TessoraData, 1);
    // One changed stored word must be enough for the self test to fail.
    EXPECT_FALSE (m_Device.link.RunDeviceDataSelfTest());
}

TEST (SelfTest, FailsWithoutAnAmplifierInApplicationMode)
{
    ConnectedAmplifier device;
    // With nothing connected, the self test fails.
    EXPECT_FALSE (device.link.RunDeviceDataSelfTest());

    ASSERT_TRUE (device.Connect (amplora::test::SimulatedAmplifier::Mode::BootLoader));
    EXPECT_FALSE (device.link.RunDeviceDataSelfTest());
    // In the boot loader it fails without sending a single message.
    EXPECT_TRUE (device.amplifier.GetReceived().empty());
}
