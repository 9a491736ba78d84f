#pragma once

#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"

#include <vector>

/** What the device diagram does to an application document, apart from drawing it: which
    Device elements get a card, what they are given to be usable, and adding and removing
    devices. The document stays owned by its caller. */
namespace DiagramDocument
{
/** The model of a Device element that has none. */
inline constexpr const char* defaultModel = "KORVA M";

/** One Device element that gets a card, with its device type. */
struct UsableDevice
{
    juce::XmlElement* element;
    DeviceInfo info;
};

/** The Device children that get a card, in document order. On the way, a Device without
    "model" is given defaultModel and one without TESSORA a copy of its type's template
    preset; a Device whose model is not a device-type name is left as it is and skipped. */
std::vector<UsableDevice> prepareDevices (juce::XmlElement& application, const BinaryXmlWrapper& templates);

/** Appends a copy of the device template of that type id to the application and returns
    it; null (and nothing appended) for an invalid type id or a missing template. */
juce::XmlElement* appendDevice (juce::XmlElement& application, const BinaryXmlWrapper& templates, int typeId);

/** Takes the Device element out of the application and hands it over, so that whatever
    points into it can let go before it is freed; null when it is not a child. */
std::unique_ptr<juce::XmlElement> detachDevice (juce::XmlElement& application, juce::XmlElement* device);

/** The texts of the description overlay: the full text of Title, Author and Description,
    "N/A" for a missing child. */
struct Description
{
    juce::String title, author, description;
};

Description readDescription (const juce::XmlElement& application);

/** The selection after deleting the card at that index: the card before it, or the first. */
inline int indexAfterDeleting (int deletedIndex) noexcept { return juce::jmax (deletedIndex - 1, 0); }

/** The diagram's height: its cards, the button row when shown, and never less than the
    description overlay's bottom plus a margin. */
int diagramHeight (int cardsHeight, bool withButtonRow, int descriptionBottom) noexcept;
} // namespace DiagramDocument
