/*
 * Carries out the edits the device diagram makes on an application element: it gives Device
 * children what a card needs, appends a copy of a device template, unlinks a Device so that the
 * caller frees it later, reads the description texts and works out the diagram's height. Each
 * function works only on elements the caller owns and keeps nothing between calls.
 */
#include "app/DiagramDocument.h"

namespace DiagramDocument
{
namespace
{
    constexpr int buttonRowHeight = 40;
    constexpr int descriptionMargin = 5;

    juce::String textOf (const juce::XmlElement& application, const char* tag)
    {
        const auto* child = application.getChildByName (tag);
        // A missing child gives "N/A", but a child that is present and empty gives an empty
        // string.
        return child != nullptr ? child->getAllSubText() : juce::String ("N/A");
    }
} // namespace

std::vector<UsableDevice> prepareDevices (juce::XmlElement& application, const BinaryXmlWrapper& templates)
{
    std::vector<UsableDevice> devices;

    for (auto* device : application.getChildWithTagNameIterator ("Device"))
    {
        auto model = device->getStringAttribute ("model");

        // An absent or empty model is replaced by defaultModel and written into the element, so
        // preparing a document can change it.
        if (model.isEmpty())
        {
            model = defaultModel;
            device->setAttribute ("model", model);
        }

        // Skipping here comes before any preset is added, so an element with an unknown model gets
        // no card and no TESSORA copy.
        if (! DeviceInfo::isNameValid (model))
            continue;

        const auto info = DeviceInfo::getDeviceInfo (model);

        // The preset is copied only when TESSORA is absent and both the type's template and that
        // template's TESSORA child exist; otherwise the element stays without one.
        if (device->getChildByName ("TESSORA") == nullptr)
            if (const auto* deviceTemplate = templates.GetDeviceTemplate (info.getTypeId()))
                if (const auto* preset = deviceTemplate->getChildByName ("TESSORA"))
                    device->addChildElement (new juce::XmlElement (*preset));

        devices.push_back ({ device, info });
    }

    return devices;
}

juce::XmlElement* appendDevice (juce::XmlElement& application, const BinaryXmlWrapper& templates, int typeId)
{
    const auto* deviceTemplate = DeviceInfo::isTypeIdValid (typeId) ? templates.GetDeviceTemplate (typeId) : nullptr;

    if (deviceTemplate == nullptr)
        return nullptr;

    // The template is copied deeply and the application takes ownership of the copy, so the
    // returned pointer is valid only while the copy remains its child.
    auto* device = new juce::XmlElement (*deviceTemplate);
    application.addChildElement (device);
    return device;
}

std::unique_ptr<juce::XmlElement> detachDevice (juce::XmlElement& application, juce::XmlElement* device)
{
    // Checking membership first keeps the returned pointer from owning an element the application
    // still holds, or one it never held.
    if (device == nullptr || ! application.containsChildElement (device))
        return {};

    // Passing false only unlinks the child without deleting it, so ownership moves to the returned
    // pointer.
    application.removeChildElement (device, false);
    return std::unique_ptr<juce::XmlElement> (device);
}

Description readDescription (const juce::XmlElement& application)
{
    return { textOf (application, "Title"), textOf (application, "Author"), textOf (application, "Description") };
}

int diagramHeight (int cardsHeight, bool withButtonRow, int descriptionBottom) noexcept
{
    // For two 210-high cards with the row, 420 + 40 = 460 beats a description bottom of 300 + 5; a
    // description bottom of 500 gives 505 instead.
    return juce::jmax (descriptionBottom + descriptionMargin, cardsHeight + (withButtonRow ? buttonRowHeight : 0));
}
} // namespace DiagramDocument
