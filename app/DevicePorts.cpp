/*
 * Maps each port kind to its tag and its count, and reads and writes a Device element's name and
 * port labels. readLabels and writeLabel both identify a child through portIdOf, so a label
 * written for a port is the one read back for it.
 */
#include "app/DevicePorts.h"

#include "model/PlainInteger.h"
#include "model/XmlHelper.h"

namespace DevicePorts
{
juce::String tagOf (Kind kind)
{
    switch (kind)
    {
        case Kind::input:
            return "Input";
        case Kind::output:
            return "Output";
        case Kind::gpi:
            return "GPI";
        case Kind::gpo:
            return "GPO";
    }

    // Every enumerator returns above, so reaching this means a Kind outside the enum. Debug builds
    // flag it; release builds give an empty tag.
    jassertfalse;
    return {};
}

int countOf (const DeviceInfo& info, Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::input:
            return info.getInputs();
        case Kind::output:
            return info.getOutputs();
        case Kind::gpi:
            return info.getGPIs();
        case Kind::gpo:
            return info.getGPOs();
    }

    return 0;
}

int portIdOf (const juce::XmlElement& child)
{
    // Port labels write "id"; lookups by id accept "Id" too, and reading must agree with
    // writing so that an edit changes the child the card shows.
    for (auto* name : { "id", "Id" })
        if (child.hasAttribute (name))
            return ParsePlainInteger (child.getStringAttribute (name)).value_or (-1);

    return 0;
}

juce::String cutToMaxLength (const juce::String& text)
{
    return text.substring (0, maxLabelLength);
}

juce::String readName (const juce::XmlElement& device)
{
    return device.getStringAttribute ("name", defaultName);
}

void writeName (juce::XmlElement& device, const juce::String& text)
{
    device.setAttribute ("name", cutToMaxLength (text));
}

juce::StringArray readLabels (const juce::XmlElement& device, const juce::String& tag, int count)
{
    juce::StringArray labels;

    // Every port starts as NC, so a port with no child shows NC.
    for (int i = 0; i < count; ++i)
        labels.add (notConnected);

    for (auto* child : device.getChildWithTagNameIterator (tag))
    {
        const auto id = portIdOf (*child);

        // A later child overwrites an earlier one with the same id, so the last one wins. A child
        // without "label" shows NC.
        if (id >= 0 && id < count)
            labels.set (id, child->getStringAttribute ("label", notConnected));
    }

    return labels;
}

void writeLabel (juce::XmlElement& device, const juce::String& tag, const juce::String& text, int id)
{
    // A negative id writes nothing.
    if (id < 0)
        return;

    const auto stored = text.isEmpty() ? juce::String (notConnected) : cutToMaxLength (text);
    // Typing "NC" itself removes the port's children, just as an empty text does.
    const bool remove = stored == notConnected;

    // A document may carry several children for one port; loading shows the last, so every
    // one of them must follow the edit.
    const auto isPort = [&tag, id] (const juce::XmlElement& child)
    { return child.hasTagName (tag) && portIdOf (child) == id; };

    if (remove)
    {
        XmlHelper::RemoveChildrenIf (device, isPort);
        return;
    }

    bool found = false;

    for (auto* child : device.getChildWithTagNameIterator (tag))
    {
        if (isPort (*child))
        {
            child->setAttribute ("label", stored);
            found = true;
        }
    }

    // No child held this port, so one is appended, with "id" written before "label".
    if (! found)
    {
        auto* child = device.createNewChildElement (tag);
        child->setAttribute ("id", id);
        child->setAttribute ("label", stored);
    }
}
} // namespace DevicePorts
