/*
 * Runs a fixed chain of gates before touching anything: link state and firmware revision, then
 * model compatibility, then the user's OK. Each refusal shows a box and returns
 * Outcome::Unchanged. Once the user agrees, synchronisation is stopped and the amplifier is read
 * into a separate element. The read result decides how much of the card's element is replaced.
 * mayTakeOver guards the full takeover with a model-name check and the stored password.
 * releaseDevice runs only on paths that will replace content, and only right before they do it.
 */
#include "app/CardReadback.h"

#include "model/PasswordHash.h"

namespace
{
const juce::Identifier deviceTag ("Device");
const juce::Identifier tessoraTag ("TESSORA");
const juce::Identifier modelAttribute ("model");
} // namespace

CardReadback::CardReadback (AmploraCom& link,
                            const BinaryXmlWrapper& templates,
                            MessageBoxes& boxes,
                            PasswordPrompt askPassword,
                            std::function<void()> stopSynchronisation,
                            std::function<void()> releaseDevice)
    : m_link (link),
      m_templates (templates),
      m_boxes (boxes),
      m_askPassword (std::move (askPassword)),
      m_stopSynchronisation (std::move (stopSynchronisation)),
      m_releaseDevice (std::move (releaseDevice))
{
}

CardReadback::Outcome CardReadback::run (juce::XmlElement& device, const DeviceInfo& info)
{
    // The revision is only compared when the application is running. A revision below
    // FirstRevisionWithReadback means the firmware cannot send its settings back.
    if (m_link.GetComState() != BaseCom::ConnectedToAppl || m_link.GetDeviceSvnRev() < FirstRevisionWithReadback)
    {
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon,
                             "Readback not supported",
                             "The model you currently have connected does not support readback\nPlease update the firmware on your device to use this feature \n\n");
        return Outcome::Unchanged;
    }

    if (! m_link.IsCompatible (info.getTypeId()))
    {
        m_boxes.showMessage (juce::MessageBoxIconType::WarningIcon,
                             "Wrong Model Selected",
                             "Please select Korva model from left side \ncoresponding to the one you currently have connected \n\nConnected Korva model can be found in the bottom right corner");
        return Outcome::Unchanged;
    }

    if (! m_boxes.askTwoButtons (juce::MessageBoxIconType::QuestionIcon,
                                 "Download settings?",
                                 "You are about to replace current settings\nwith the ones from the connected Korva.\n\nPress 'OK' to continue"))
        return Outcome::Unchanged;

    // Called only after the OK, so a declined dialog leaves synchronisation running.
    if (m_stopSynchronisation != nullptr)
        m_stopSynchronisation();

    // The read goes into its own element, so a failed or refused read never alters the card's
    // element.
    juce::XmlElement read (deviceTag);

    switch (m_link.ReadDevice (&read))
    {
        case PiloCom::ReadOk:
            if (! mayTakeOver (read, info))
                return Outcome::Unchanged;

            // Released only once mayTakeOver passed, so a wrong model or password leaves the
            // panels on the old content.
            releaseDevice();
            // Copy assignment replaces the tag, attributes and children of the card's element in
            // place. The element stays at the same address, but pointers to its old children do
            // not survive.
            device = read;
            return Outcome::DeviceTakenOver;

        // The amplifier holds no preset, so the card takes its type's template. When no template
        // exists for that type, this counts as a failed read.
        case PiloCom::ReadEmptyPreset:
            if (const auto* factory = m_templates.GetDeviceTemplate (info.getTypeId()))
            {
                releaseDevice();
                device = *factory;
                return Outcome::ResetToTemplate;
            }

            showReadFailed();
            return Outcome::Unchanged;

        // Only the TESSORA child is taken over; every other child and attribute of the card's
        // element stays. An existing TESSORA child is replaced in place, otherwise the preset is
        // appended.
        case PiloCom::ReadPresetOnly:
        {
            const auto* preset = read.getChildByName (tessoraTag);

            if (preset == nullptr)
            {
                showReadFailed();
                return Outcome::Unchanged;
            }

            releaseDevice();

            if (auto* old = device.getChildByName (tessoraTag))
                device.replaceChildElement (old, new juce::XmlElement (*preset));
            else
                device.addChildElement (new juce::XmlElement (*preset));

            return Outcome::PresetTakenOver;
        }

        case PiloCom::ReadFailed:
            showReadFailed();
            return Outcome::Unchanged;

        case PiloCom::ReadNoTarget:
            m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon, "Unknown error", "Something went wrong during the readback procedure\n");
            return Outcome::Unchanged;

        // Any other read result leaves the element unchanged without a message.
        default:
            return Outcome::Unchanged;
    }
}

bool CardReadback::mayTakeOver (const juce::XmlElement& read, const DeviceInfo& info)
{
    // A card is built for one device type: settings without it, or of another type, would
    // leave the card showing ports the settings do not have.
    if (read.getStringAttribute (modelAttribute) != info.getName())
    {
        showReadFailed();
        return false;
    }

    // With no stored hash the device is not locked, and the takeover is allowed without asking.
    const auto storedHash = StoredPasswordHash (read);

    if (! storedHash.has_value())
        return true;

    // Asked before the dialog, while the amplifier is surely there: afterwards it may be gone.
    const auto serialNumber = m_link.FindDeviceSerialNo();

    if (! serialNumber.has_value())
    {
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon,
                             "Serial number unknown",
                             "The serial number of the connected Korva could not be read,\nso its password cannot be checked.\n\nPlease reconnect the device and try again.");
        return false;
    }

    // A missing prompt counts as the user giving up. So does an empty entry, and neither shows
    // "Wrong password".
    const auto typed = m_askPassword != nullptr ? m_askPassword() : std::nullopt;

    if (! typed.has_value() || typed->isEmpty())
        return false;

    // The typed text is hashed together with the serial number, so the same password gives a
    // different hash on another amplifier.
    if (PasswordHashText (*typed, *serialNumber) != *storedHash)
    {
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon, "Sorry", "Wrong password");
        return false;
    }

    return true;
}

void CardReadback::showReadFailed()
{
    m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon, "No data recieved", "The device didn't transfer its settings correctly\n");
}

void CardReadback::releaseDevice()
{
    if (m_releaseDevice != nullptr)
        m_releaseDevice();
}
