#include <gtest/gtest.h>

#include "device/DeviceCommand.h"
#include "support/ConnectedAmplifier.h"
#include "support/SimulatedUsbBus.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;
using Mode = SimulatedAmplifier::Mode;

namespace
{
size_t requests (const ConnectedAmplifier& device, juce::uint8 command)
{
    EXPECT_TRUE (device.amplifier.WaitUntilIdle (2000));
    return device.amplifier.GetReceived (command).size();
}

/** Asks for revision and serial number and checks the values and how often the amplifier
    has been asked for each so far. */
void expectQueries (ConnectedAmplifier& device, juce::uint32 revision, juce::uint32 serial, size_t askedSoFar)
{
    EXPECT_EQ (device.link.GetDeviceSvnRev(), revision);
    EXPECT_EQ (device.link.GetDeviceSerialNo(), serial);
    EXPECT_EQ (requests (device, DeviceCommand::GetSvnRev), askedSoFar);
    EXPECT_EQ (requests (device, DeviceCommand::GetSerialNo), askedSoFar);
}
} // namespace

TEST (AmploraCom, CarriesTheNineModelsWithTheirOwnFirmwareInSearchOrder)
{
    SimulatedAmplifier amplifier (ConnectedAmplifier::CatalogueProduct (4));
    AmploraCom link (amplifier, amplifier);
    const auto& products = link.GetProducts();
    const auto& rows = ProductCatalogue::GetRows();

    ASSERT_EQ (products.size(), (int) rows.size());

    for (int i = 0; i < products.size(); ++i)
    {
        SCOPED_TRACE (rows[(size_t) i].name);
        EXPECT_EQ (products[i]->m_Name, rows[(size_t) i].name);
        EXPECT_EQ (products[i]->m_ModelId, rows[(size_t) i].modelId);
        EXPECT_EQ (products[i]->m_Firmware.getName(), rows[(size_t) i].firmwareName);
        EXPECT_EQ (products[i]->m_Firmware.getRevision(), 924);
        EXPECT_GT (products[i]->m_Firmware.getImageSize(), 0u);
    }

    EXPECT_EQ (link.GetFilter().GetAcceptedIds(), juce::Array<juce::uint8> ({ 4, 6, 37, 40 }));
}

TEST (AmploraCom, OneInstanceIsSharedByItsHolders)
{
    const juce::SharedResourcePointer<AmploraCom> first;
    {
        const juce::SharedResourcePointer<AmploraCom> second;
        EXPECT_EQ (&*first, &*second);
        EXPECT_EQ (first.getReferenceCount(), 2);
    }

    EXPECT_EQ (first.getReferenceCount(), 1);
    EXPECT_TRUE (first->isTimerRunning());
    EXPECT_EQ (first->GetProducts().size(), ProductCatalogue::NumProducts);
}

TEST (AmploraCom, SharedLinkRunsOnServicesPutInPlaceBeforeItsFirstHolder)
{
    SimulatedAmplifier amplifier (ConnectedAmplifier::CatalogueProduct (4));
    amplifier.SetSerialNumber (4711);
    amplifier.PlugIn();

    {
        const BaseCom::ScopedServices services (amplifier, amplifier, ConnectedAmplifier::QuickTiming());
        const juce::SharedResourcePointer<AmploraCom> first;
        const juce::SharedResourcePointer<AmploraCom> second;

        EXPECT_EQ (&*first, &*second);
        ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (*first));
        EXPECT_EQ (second->GetComState(), BaseCom::ConnectedToAppl);
        EXPECT_EQ (second->GetDeviceSerialNo(), 4711u);
    }

    // Once the services are gone, a new link looks at the system again: nothing attached here.
    const juce::SharedResourcePointer<AmploraCom> later;
    EXPECT_FALSE (SimulatedAmplifier::TickUntilConnected (*later));
}

TEST (AmploraCom, ConnectsToTheEarlierModelOfTheCatalogue)
{
    SimulatedAmplifier korva150_2M (ConnectedAmplifier::CatalogueProduct (4));
    SimulatedAmplifier korva300_2M (ConnectedAmplifier::CatalogueProduct (119));
    amplora::test::SimulatedUsbBus bus;
    bus.Attach (korva150_2M); // listed first by the bus; the catalogue order decides
    bus.Attach (korva300_2M);
    korva150_2M.PlugIn();
    korva300_2M.PlugIn();

    AmploraCom link (bus, bus, ConnectedAmplifier::QuickTiming());
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (link));
    EXPECT_EQ (link.GetDeviceModelName(), "Korva 300/2M");
    EXPECT_EQ (link.GetDeviceModelId(), 119);
}

TEST (AmploraCom, IsCompatibleOnlyWhileItsApplicationRuns)
{
    ConnectedAmplifier device (31); // "Korva 75/2", a "KORVA" type device

    for (int type = -1; type <= 3; ++type)
        EXPECT_FALSE (device.link.IsCompatible (type)) << "not connected, type " << type;

    ASSERT_TRUE (device.Connect());
    const bool expected[] = { false, true, false, false, false };
    for (int type = -1; type <= 3; ++type)
        EXPECT_EQ (device.link.IsCompatible (type), expected[type + 1]) << "type " << type;

    device.amplifier.Unplug();
    device.Tick (1);
    ASSERT_TRUE (device.Connect (Mode::BootLoader));
    EXPECT_FALSE (device.link.IsCompatible (0)) << "in the boot loader";
}

TEST (AmploraCom, FirmwareMatchAgainstTheEmbeddedRevision924)
{
    const struct
    {
        const char* name;
        juce::uint32 revision;
        bool silent;
        int match;
        size_t requests;
    } cases[] = {
        { "same", 924, false, AmploraCom::Same, 1 },
        { "device newer", 925, false, AmploraCom::DeviceNewer, 1 },
        { "device older", 923, false, AmploraCom::DeviceOlder, 1 },
        { "silent device", 924, true, AmploraCom::DeviceOlder, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier device;
        device.amplifier.SetRevision (c.revision);
        device.amplifier.SetSilent (c.silent);

        EXPECT_EQ (device.link.NeedsFirmwareUpdate(), AmploraCom::Same) << "not connected";
        ASSERT_TRUE (device.Connect());
        EXPECT_EQ (device.link.NeedsFirmwareUpdate(), c.match);
        EXPECT_EQ (requests (device, DeviceCommand::GetSvnRev), c.requests) << "the revision is read once, in up to four tries";
    }
}

TEST (AmploraCom, RevisionIsLittleEndianAndSerialNumberBigEndian)
{
    const juce::uint8 revisionAnswer[] = { 0x02, 0x01, 0x00, 0x00 };
    const juce::uint8 serialAnswer[] = { 0x00, 0x00, 0x01, 0x02 };
    EXPECT_EQ (AmploraCom::RevisionFromAnswer (revisionAnswer), 258u);
    EXPECT_EQ (AmploraCom::SerialNoFromAnswer (serialAnswer), 258u);

    ConnectedAmplifier device;
    device.amplifier.SetRevision (0x01020304);
    device.amplifier.SetSerialNumber (0x0A0B0C0D);
    ASSERT_TRUE (device.Connect());
    EXPECT_EQ (device.link.GetDeviceSvnRev(), 0x01020304u);
    EXPECT_EQ (device.link.GetDeviceSerialNo(), 0x0A0B0C0Du);
}

TEST (AmploraCom, AnswerOfOtherThanFourBytesIsAFailedTry)
{
    for (const int change : { -1, 1, -4 })
    {
        SCOPED_TRACE (change);
        ConnectedAmplifier device;
        device.amplifier.SetAnswerLengthChange (change);
        ASSERT_TRUE (device.Connect());

        expectQueries (device, 0, 0, 4);
    }
}

TEST (AmploraCom, AsksOncePerConnectionAndAgainAfterAReconnect)
{
    ConnectedAmplifier device;
    device.amplifier.SetRevision (924);
    device.amplifier.SetSerialNumber (77);
    ASSERT_TRUE (device.Connect());

    for (int i = 0; i < 3; ++i)
        expectQueries (device, 924, 77, 1);

    // Another amplifier, as far as the link can tell, after the reconnect.
    device.amplifier.Unplug();
    device.Tick (1);
    EXPECT_EQ (device.link.GetDeviceSvnRev(), 0u) << "nothing while disconnected";
    device.amplifier.SetRevision (925);
    device.amplifier.SetSerialNumber (78);
    ASSERT_TRUE (device.Connect());

    expectQueries (device, 925, 78, 2);
    expectQueries (device, 925, 78, 2);
}

TEST (AmploraCom, AnAmplifierThatDidNotAnswerIsAskedAgainOnlyAfterItReconnects)
{
    ConnectedAmplifier device;
    EXPECT_FALSE (device.link.FindDeviceSerialNo().has_value()) << "not connected";
    device.amplifier.SetSilent (true);
    ASSERT_TRUE (device.Connect());

    // Each failed query costs its tries' waits: no caller pays them twice on one connection.
    EXPECT_FALSE (device.link.FindDeviceSerialNo().has_value());
    EXPECT_EQ (device.link.GetDeviceSerialNo(), 0u);
    EXPECT_EQ (device.link.GetDeviceSvnRev(), 0u);
    EXPECT_EQ (device.link.NeedsFirmwareUpdate(), AmploraCom::DeviceOlder);
    EXPECT_EQ (device.link.GetDeviceSvnRev(), 0u);
    EXPECT_EQ (requests (device, DeviceCommand::GetSerialNo), 4u);
    EXPECT_EQ (requests (device, DeviceCommand::GetSvnRev), 4u);

    device.amplifier.SetSilent (false);
    EXPECT_FALSE (device.link.FindDeviceSerialNo().has_value()) << "still this connection";

    const int connection = device.link.GetConnectionNumber();
    device.amplifier.Unplug();
    device.Tick (1);
    ASSERT_TRUE (device.Connect());
    EXPECT_NE (device.link.GetConnectionNumber(), connection);

    // A serial number of 0 is a value, told apart from a failed read.
    for (const juce::uint32 serial : { 0u, 0x1200u })
    {
        device.amplifier.SetSerialNumber (serial);
        EXPECT_EQ (device.link.FindDeviceSerialNo(), std::optional<juce::uint32> (serial));
    }
}

TEST (AmploraCom, AnAmplifierThatAnswersLateIsReadInItsFourTriesOfOneWaitEach)
{
    const auto timing = ConnectedAmplifier::TimingWithAnswerWait (400);
    const double waitMs = timing.AnswerWaitMs();

    const struct
    {
        const char* name;
        double lateWaits; ///< how late every answer comes, in answer waits; negative: never
        bool serialAskedOnceBefore; ///< a serial number request gave up just before the queries
        size_t revisionRequests, serialRequests;
        bool read;
    } cases[] = {
        { "on time", 0, false, 1, 1, true },
        { "half a wait late", 0.5, false, 1, 1, true },
        { "one and a half waits late", 1.5, false, 2, 2, true },
        { "two and a half waits late", 2.5, false, 3, 3, true },
        { "never", -1, false, 4, 4, false },
        // The serial number's late answer comes while the revision is asked: not its answer.
        // Asked for the serial number next, the link takes it and asks nothing again.
        { "another request after a late one", 1.5, true, 2, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedAmplifier device (4, timing);
        device.amplifier.SetRevision (0x01020304);
        device.amplifier.SetSerialNumber (0x0A0B0C0D);
        device.amplifier.SetSilent (c.lateWaits < 0);
        device.amplifier.SetAnswerLatenessMs (juce::jmax (0.0, c.lateWaits) * waitMs);
        ASSERT_TRUE (device.Connect());

        if (c.serialAskedOnceBefore)
        {
            juce::uint8 answer[4];
            juce::uint32 length = 0;
            EXPECT_FALSE (device.link.RxFromConnectedDevice (DeviceCommand::GetSerialNo, DeviceCommand::SerialNo, answer, &length, 4));
        }

        const auto revision = device.link.GetDeviceSvnRev();
        const auto serial = device.link.FindDeviceSerialNo();

        EXPECT_EQ (revision, c.read ? 0x01020304u : 0u);
        EXPECT_EQ (serial, c.read ? std::optional<juce::uint32> (0x0A0B0C0D) : std::nullopt);
        EXPECT_EQ (device.amplifier.GetReceived (DeviceCommand::GetSvnRev).size(), c.revisionRequests);
        EXPECT_EQ (device.amplifier.GetReceived (DeviceCommand::GetSerialNo).size(), c.serialRequests);

        // Each try waits once, whatever became of the answers before it: the next goes out as
        // soon as one has waited its wait (the tries of one query follow one another).
        const auto received = device.amplifier.GetReceived();

        for (size_t i = 1; i < received.size(); ++i)
        {
            const bool sameQuery = received[i].message.getRawData()[6] == received[i - 1].message.getRawData()[6];

            if (sameQuery)
            {
                EXPECT_LT (received[i].timeMs - received[i - 1].timeMs, 1.5 * waitMs) << "request " << i + 1 << " went out after more than one wait";
            }
        }

        EXPECT_TRUE (device.amplifier.WaitUntilIdle (5 * (int) waitMs));
    }
}

TEST (AmploraCom, QueriesSendNothingWithoutItsApplication)
{
    ConnectedAmplifier device;

    for (const bool bootLoader : { false, true })
    {
        SCOPED_TRACE (bootLoader ? "boot loader" : "nothing attached");
        if (bootLoader)
        {
            ASSERT_TRUE (device.Connect (Mode::BootLoader));
        }

        EXPECT_EQ (device.link.GetDeviceSvnRev(), 0u);
        EXPECT_EQ (device.link.GetDeviceSerialNo(), 0u);
        EXPECT_EQ (device.link.NeedsFirmwareUpdate(), AmploraCom::Same);
        EXPECT_TRUE (device.amplifier.GetReceived().empty());
    }
}
