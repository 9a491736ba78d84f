/*
 * Builds the amplifier link's product list and answers the user interface's questions about the
 * connected amplifier. Initialise pairs each catalogue row with the carried firmware image of the
 * same name and registers the answer ids the link accepts. The revision and serial-number getters
 * go through CachedQuery, which asks the amplifier at most once per connection and remembers a
 * failure too. The connection callbacks bump m_Connection and clear both caches, so a query begun
 * on an old connection cannot store its result for the new one.
 */
#include "device/AmploraCom.h"

#include "device/DeviceCommand.h"
#include "device/ProductCatalogue.h"

AmploraCom::AmploraCom()
{
    Initialise();
}

AmploraCom::AmploraCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing)
    : PiloCom (midiPorts, usbRegistry, timing)
{
    Initialise();
}

AmploraCom::~AmploraCom() = default;

void AmploraCom::Initialise()
{
    const FirmwareBaseClass* images[] = { &m_Korva300_2M_Firmware,
                                          &m_Korva150_2M_Firmware,
                                          &m_Korva300_2_Firmware,
                                          &m_Korva150_2_Firmware,
                                          &m_Korva300_1_Firmware,
                                          &m_Korva150_1_Firmware,
                                          &m_Korva75_1_Firmware,
                                          &m_Korva75_2_Firmware,
                                          &m_Korva75_2M_Firmware };

    for (const auto& row : ProductCatalogue::GetRows())
    {
        const auto image = std::find_if (std::begin (images), std::end (images), [&row] (auto* candidate)
                                         { return candidate->getName() == row.firmwareName; });
        // A row without a matching image asserts in debug builds; otherwise the product is still
        // added, carrying ProductInfo::DummyFirmware().
        jassert (image != std::end (images));
        AddProduct (ProductCatalogue::MakeProduct (row, image != std::end (images) ? **image : ProductInfo::DummyFirmware()));
    }

    for (auto answer : { DeviceCommand::SvnRev, DeviceCommand::SerialNo, DeviceCommand::AuxData, DeviceCommand::TessoraData })
        GetFilter().AddAcceptedId (answer);
}

//==============================================================================
bool AmploraCom::IsCompatible (int deviceTypeId) const
{
    // Reads the state only, so it does not wait for a transfer of another thread.
    return IsConnectedToAppl() && ProductCatalogue::IsCompatible (deviceTypeId, GetDeviceModelId());
}

juce::uint32 AmploraCom::GetDeviceSvnRev()
{
    // A failed or disconnected query reads as 0 here. For example, an image of revision 927
    // against an unanswered query gives 927 > 0 in NeedsFirmwareUpdate, so the device counts as
    // older.
    return CachedQuery (m_CachedSvnRev, m_SvnRevFailed, DeviceCommand::GetSvnRev, DeviceCommand::SvnRev, &RevisionFromAnswer).value_or (0);
}

juce::uint32 AmploraCom::GetDeviceSerialNo()
{
    return FindDeviceSerialNo().value_or (0);
}

std::optional<juce::uint32> AmploraCom::FindDeviceSerialNo()
{
    return CachedQuery (m_CachedSerialNo, m_SerialNoFailed, DeviceCommand::GetSerialNo, DeviceCommand::SerialNo, &SerialNoFromAnswer);
}

int AmploraCom::NeedsFirmwareUpdate()
{
    // The lock is taken again inside CachedQuery. A juce::CriticalSection is re-entrant, so the
    // nested lock does not block this thread.
    const juce::ScopedLock lock (GetTransferLock());
    const auto* product = GetCurrentProduct();

    if (! IsConnectedToAppl() || product == nullptr)
        return Same;

    const auto embedded = (juce::uint32) product->m_Firmware.getRevision();
    const auto device = GetDeviceSvnRev();

    if (embedded < device)
        return DeviceNewer;

    return embedded > device ? DeviceOlder : Same;
}

//==============================================================================
void AmploraCom::ConnectedToApplCB()
{
    ForgetDevice();
}

void AmploraCom::DisconnectedFromApplCB()
{
    ForgetDevice();
}

void AmploraCom::ForgetDevice() noexcept
{
    // A query still under way for the old connection must not fill the cache afterwards.
    ++m_Connection;
    // Clearing comes after the bump, so a CachedQuery that snapshotted the old number sees the
    // change and stores nothing.
    m_CachedSvnRev = 0;
    m_CachedSerialNo = 0;
    m_SvnRevFailed = false;
    m_SerialNoFailed = false;
}

juce::uint32 AmploraCom::RevisionFromAnswer (const juce::uint8* answer) noexcept
{
    // The bytes 01 00 00 00 give 1 here, while SerialNoFromAnswer reads the same bytes as
    // 0x01000000.
    return juce::ByteOrder::littleEndianInt (answer);
}

juce::uint32 AmploraCom::SerialNoFromAnswer (const juce::uint8* answer) noexcept
{
    return juce::ByteOrder::bigEndianInt (answer);
}

std::optional<juce::uint32> AmploraCom::CachedQuery (std::atomic<juce::uint32>& cache, std::atomic<bool>& failed, juce::uint8 request, juce::uint8 answer, juce::uint32 (*decode) (const juce::uint8*) noexcept)
{
    // 0 in the cache means "not asked yet": a value of 0 is simply asked for again.
    if (! IsConnectedToAppl() || failed)
        return {};

    // A cached value needs no transfer, so it need not wait for one of another thread.
    if (const auto cached = cache.load(); cached != 0)
        return cached;

    // The checks are repeated under the lock because another thread may have filled the cache,
    // failed, or seen a disconnection while this one waited.
    const juce::ScopedLock lock (GetTransferLock());

    if (! IsConnectedToAppl() || failed)
        return {};

    if (const auto cached = cache.load(); cached != 0)
        return cached;

    // This snapshot is taken before the transfer so that a connection change during the transfer
    // can be detected afterwards.
    const auto connection = m_Connection.load();
    const auto value = FetchFourByteAnswer (request, answer, decode);

    if (connection == m_Connection.load())
    {
        // A failure sets the flag, so later calls return nothing without a transfer until
        // ForgetDevice clears it.
        if (value.has_value())
            cache = *value;
        else
            failed = true;
    }

    return value;
}

std::optional<juce::uint32> AmploraCom::FetchFourByteAnswer (juce::uint8 request, juce::uint8 answer, juce::uint32 (*decode) (const juce::uint8*) noexcept)
{
    // The query is tried up to QueryTries (4) times, and the first full four-byte answer is
    // decoded.
    for (int attempt = 0; attempt < QueryTries; ++attempt)
    {
        juce::uint8 data[4] = {};
        juce::uint32 length = 0;

        // Fewer bytes than four would leave part of the value unknown: that try failed.
        if (RxFromConnectedDevice (request, answer, data, &length, (juce::uint32) sizeof (data)) && length == sizeof (data))
            return decode (data);
    }

    // All tries failed or came back short.
    return {};
}
