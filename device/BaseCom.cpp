/*
 * Runs a timer-driven state machine that finds an amplifier by its USB product id and confirms it
 * over several ticks. It then opens the MIDI ports named for that mode and waits until both have
 * stayed connected for settleTicks counted ticks before reporting the connection through a
 * callback. Any loss or failure goes through Reset back to Searching. The services come from a
 * ScopedServices installed at construction, from references passed in, or from platform services
 * the instance owns. m_CurrentProduct is read atomically by other threads.
 */
#include "device/BaseCom.h"

#include "device/JuceMidiPortService.h"
#include "device/SysfsUsbRegistry.h"

struct BaseCom::PlatformServices
{
    JuceMidiPortService midi;
    SysfsUsbRegistry usb;
};

namespace
{
// At most one ScopedServices is installed at a time. A default-constructed BaseCom reads this
// pointer only when it is built, and keeps using those services afterwards.
const BaseCom::ScopedServices* installedServices = nullptr;
} // namespace

BaseCom::ScopedServices::ScopedServices (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing)
    : m_MidiPorts (midiPorts),
      m_UsbRegistry (usbRegistry),
      m_Timing (timing)
{
    jassert (installedServices == nullptr);
    installedServices = this;
}

BaseCom::ScopedServices::~ScopedServices()
{
    installedServices = nullptr;
}

// With nothing installed, the instance creates and owns platform services and passes null
// pointers, so the delegated constructor falls back to them.
BaseCom::BaseCom()
    : BaseCom (installedServices == nullptr ? std::make_unique<PlatformServices>() : nullptr,
               installedServices == nullptr ? nullptr : &installedServices->m_MidiPorts,
               installedServices == nullptr ? nullptr : &installedServices->m_UsbRegistry,
               installedServices == nullptr ? LinkTiming {} : installedServices->m_Timing,
               PacingClock::Steady())
{
}

BaseCom::BaseCom (MidiPortService& midiPorts, UsbRegistry& usbRegistry, const LinkTiming& timing, PacingClock& clock)
    : BaseCom (nullptr, &midiPorts, &usbRegistry, timing, clock)
{
}

// The initialisers of m_Midi and m_Usb dereference m_PlatformServices when a pointer is null, and
// m_PendingAnswers reads m_Timing. Both rely on those members being initialised first.
BaseCom::BaseCom (std::unique_ptr<PlatformServices> services, MidiPortService* midiPorts, UsbRegistry* usbRegistry, const LinkTiming& timing, PacingClock& clock)
    : m_PlatformServices (std::move (services)),
      m_Timing (timing),
      m_Clock (clock),
      m_Midi (std::make_unique<MidiInterfaceClass> (midiPorts != nullptr ? *midiPorts : m_PlatformServices->midi)),
      m_Usb (usbRegistry != nullptr ? *usbRegistry : m_PlatformServices->usb),
      m_PendingAnswers ((double) m_Timing.answerExpectedWaits * m_Timing.AnswerWaitMs())
{
    startTimer (m_Timing.idleTickMs);
}

BaseCom::~BaseCom()
{
    // The MIDI callback may be running: silence it and the timer before anything goes.
    stopTimer();
    m_Midi->Close();
}

void BaseCom::AddProduct (const ProductInfo& product)
{
    // Each product is copied into the owned list. The order of adding decides which product
    // FindUsb picks when several are present.
    m_Products.add (std::make_unique<ProductInfo> (product));
}

ProductInfo* BaseCom::FindUsbAppl()
{
    return FindUsb (false);
}

ProductInfo* BaseCom::FindUsbBoot()
{
    return FindUsb (true);
}

ProductInfo* BaseCom::FindUsb (bool bootLoaderMode)
{
    // The lock serialises refreshing the USB device list between FindUsb and IsCurrentPresent.
    const juce::ScopedLock lock (m_UsbLock);
    m_Usb.UpdateDeviceList();

    for (auto* product : m_Products)
        if (m_Usb.IsQZDevicePresent (bootLoaderMode ? product->m_BootLoaderPid : product->m_ApplicationPid))
            return product;

    return nullptr;
}

void BaseCom::Reset()
{
    // Returns the timer to the idle interval before the state goes back to Searching.
    startTimer (m_Timing.idleTickMs);
    m_CurrentProduct = nullptr;
    m_Midi->Close();

    // A request for an upload belongs to the product that just went away.
    m_ProgramRequested = false;

    // Nothing answers through the ports of a connection that ended: a request that still
    // waits gives up owing nothing, and a late answer kept is not the next amplifier's.
    ForgetAnswers();

    // The exchange makes the disconnect callback fire once, and only when the previous state was a
    // connected one. States in between, such as UpdatingFirmware, get no callback.
    const auto previous = m_ComState.exchange (Searching);

    if (previous == ConnectedToAppl)
        DisconnectedFromApplCB();
    else if (previous == ConnectedToBoot)
        DisconnectedFromBootCB();
}

juce::uint8 BaseCom::GetDeviceModelId() const
{
    const auto* product = m_CurrentProduct.load();
    return product != nullptr ? product->m_ModelId : (juce::uint8) 0;
}

juce::String BaseCom::GetDeviceModelName() const
{
    const auto* product = m_CurrentProduct.load();
    return product != nullptr ? product->m_Name : juce::String ("Unknown");
}

bool BaseCom::IsCurrentPresent (bool bootLoaderMode)
{
    const auto* product = m_CurrentProduct.load();

    if (product == nullptr)
        return false;

    const juce::ScopedLock lock (m_UsbLock);
    m_Usb.UpdateDeviceList();
    return m_Usb.IsQZDevicePresent (bootLoaderMode ? product->m_BootLoaderPid : product->m_ApplicationPid);
}

void BaseCom::ConfirmUsb (bool bootLoaderMode)
{
    if (! IsCurrentPresent (bootLoaderMode))
    {
        Reset();
        return;
    }

    // m_Counter is zeroed in Searching and counts consecutive ticks on which the id is present,
    // because an absent tick resets the link. With usbConfirmTicks at 3, the third tick moves on
    // to opening the ports.
    if (++m_Counter >= m_Timing.usbConfirmTicks)
        SetState (bootLoaderMode ? OpenBootPorts : OpenApplPorts);
}

void BaseCom::OpenPorts (bool bootLoaderMode)
{
    // Zeroing the counter here gives Settle a fresh count of ticks.
    m_Counter = 0;
    const auto* product = m_CurrentProduct.load();

    if (product == nullptr)
    {
        Reset();
        return;
    }

    const auto& name = bootLoaderMode ? product->m_BootLoaderMidiName : product->m_ApplicationMidiName;

    // The output is opened before the input, with this object as the input's callback. If either
    // fails, Reset closes whatever was opened.
    if (m_Midi->OpenOutputDevice (name) && m_Midi->OpenInputDevice (name, this))
        SetState (bootLoaderMode ? SettleBoot : SettleAppl);
    else
        Reset();
}

void BaseCom::Settle (bool bootLoaderMode)
{
    const auto* product = m_CurrentProduct.load();

    if (product == nullptr)
    {
        Reset();
        return;
    }

    const auto& name = bootLoaderMode ? product->m_BootLoaderMidiName : product->m_ApplicationMidiName;

    // A tick on which either port is missing is not counted, but the count is not reset either.
    if (m_Midi->IsOutputDeviceStillConnected (name) && m_Midi->IsInputDeviceStillConnected (name))
        ++m_Counter;

    if (m_Counter < m_Timing.settleTicks)
        return;

    // The state is set before the callback, so the callback already sees the link as connected.
    if (bootLoaderMode)
    {
        SetState (ConnectedToBoot);
        ConnectedToBootCB();
    }
    else
    {
        SetState (ConnectedToAppl);
        ConnectedToApplCB();
    }
}

void BaseCom::timerCallback()
{
    switch (m_ComState.load())
    {
        case Searching:
            m_Counter = 0;

            // Application mode is preferred: the bootloader id is looked for only when no
            // application id is present.
            if (auto* product = FindUsbAppl())
            {
                m_CurrentProduct = product;
                SetState (ApplUsbSeen);
            }
            else if (auto* bootProduct = FindUsbBoot())
            {
                m_CurrentProduct = bootProduct;
                SetState (BootUsbSeen);
            }
            else
            {
                m_CurrentProduct = nullptr;
            }
            break;

        case ApplUsbSeen:
            ConfirmUsb (false);
            break;
        case BootUsbSeen:
            ConfirmUsb (true);
            break;
        case OpenApplPorts:
            OpenPorts (false);
            break;
        case OpenBootPorts:
            OpenPorts (true);
            break;
        case SettleAppl:
            Settle (false);
            break;
        case SettleBoot:
            Settle (true);
            break;

        case ConnectedToAppl:
            if (! IsCurrentPresent (false))
                Reset();
            break;

        case ConnectedToBoot:
            if (! IsCurrentPresent (true))
                Reset();
            else
                StartUploadIfRequested();
            break;

        case UpdatingFirmware:
            ContinueUpload();
            break;

        default:
            // Any state not listed here is treated as broken and starts the search again.
            Reset();
            break;
    }
}
