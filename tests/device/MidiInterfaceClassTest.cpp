/*
 * Drives MidiInterfaceClass against a simulated amplifier that each test plugs in during SetUp.
 * The tests cover four rules: ports are found only by their exact name, a failed open leaves an
 * already open port in use, Tx returns false and sends nothing while no output is open, and
 * opening the input again passes incoming messages only to the newest callback. The fixture builds
 * one request message for the Tx tests and counts callback calls.
 */
#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "device/MidiInterfaceClass.h"
#include "support/SimulatedAmplifier.h"

using amplora::test::SimulatedAmplifier;

namespace
{
struct CountingCallback : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override { ++count; }
    // Atomic because the MIDI input callback runs on a thread other than the one that reads the
    // count.
    std::atomic<int> count { 0 };
};

class MidiPortPair : public ::testing::Test
{
protected:
    void SetUp() override { m_Amplifier.PlugIn(); }

    // A revision request, used as the single message the Tx tests send and the amplifier counts.
    const juce::MidiMessage m_Request = *SysexMessage (119, DeviceCommand::GetSvnRev, nullptr, 0).toMidiMessage();
    SimulatedAmplifier m_Amplifier { SimulatedAmplifier::MakeProduct ("Korva 300/2M", 0x4003, 119) };
    // Declared after m_Amplifier, and members are built in declaration order, so the ports wrap an
    // amplifier that already exists.
    MidiInterfaceClass m_Ports { m_Amplifier };
    CountingCallback m_Callback;
};
} // namespace

TEST_F (MidiPortPair, FindsPortsByExactName)
{
    EXPECT_EQ (m_Ports.OutputDeviceNameToId ("Korva 300/2M"), 1);
    EXPECT_EQ (m_Ports.InputDeviceNameToId ("Korva 300/2M"), 1);

    // A changed letter case, a missing character, a trailing space and the empty name all miss, so
    // the lookup is an exact comparison.
    for (auto* name : { "korva 300/2M", "Korva 300/2", "Korva 300/2M ", "" })
    {
        EXPECT_EQ (m_Ports.OutputDeviceNameToId (name), -1) << name;
        EXPECT_FALSE (m_Ports.OpenOutputDevice (name)) << name;
        EXPECT_FALSE (m_Ports.OpenInputDevice (name, &m_Callback)) << name;
    }

    // Ids outside the listed ports, 7 and -1, are refused too; the one simulated port has id 1.
    EXPECT_FALSE (m_Ports.OpenOutputDevice (7));
    EXPECT_FALSE (m_Ports.OpenOutputDevice (-1));
}

TEST_F (MidiPortPair, AFailedOpenKeepsTheOpenPort)
{
    ASSERT_TRUE (m_Ports.OpenOutputDevice ("Korva 300/2M"));
    ASSERT_TRUE (m_Ports.OpenInputDevice ("Korva 300/2M", &m_Callback));

    EXPECT_FALSE (m_Ports.OpenOutputDevice ("nothing"));
    EXPECT_FALSE (m_Ports.OpenInputDevice ("nothing", &m_Callback));
    EXPECT_TRUE (m_Ports.IsOutputOpen());
    EXPECT_TRUE (m_Ports.IsInputOpen());

    EXPECT_TRUE (m_Ports.Tx (m_Request));
    EXPECT_TRUE (m_Amplifier.WaitUntilIdle (1000));
    EXPECT_EQ (m_Amplifier.GetReceived().size(), 1u);
}

TEST_F (MidiPortPair, TxWithoutAnOpenOutputSendsNothing)
{
    EXPECT_FALSE (m_Ports.Tx (m_Request));

    ASSERT_TRUE (m_Ports.OpenOutputDevice ("Korva 300/2M"));
    m_Ports.Close();
    EXPECT_FALSE (m_Ports.Tx (m_Request));
    EXPECT_TRUE (m_Amplifier.GetReceived().empty());
}

TEST_F (MidiPortPair, ReopeningTheInputStopsTheOldOne)
{
    CountingCallback second;
    ASSERT_TRUE (m_Ports.OpenOutputDevice ("Korva 300/2M"));
    ASSERT_TRUE (m_Ports.OpenInputDevice ("Korva 300/2M", &m_Callback));
    ASSERT_TRUE (m_Ports.OpenInputDevice ("Korva 300/2M", &second));

    ASSERT_TRUE (m_Ports.Tx (m_Request));
    ASSERT_TRUE (m_Amplifier.WaitUntilIdle (1000));
    EXPECT_EQ (m_Callback.count, 0);
    EXPECT_EQ (second.count, 1);

    m_Ports.Close();
    EXPECT_FALSE (m_Ports.IsInputOpen());
}

TEST_F (MidiPortPair, StillConnectedQueriesAlwaysSayYes)
{
    m_Amplifier.Unplug();
    EXPECT_TRUE (m_Ports.IsOutputDeviceStillConnected ("Korva 300/2M"));
    EXPECT_TRUE (m_Ports.IsInputDeviceStillConnected ("anything"));
}
