#pragma once

#include "model/DeviceInfo.h"

#include <juce_core/juce_core.h>

/** The name and port labels a device card shows, as they are kept in a Device element:
    attribute "name", and children Input, Output, GPI and GPO with "id" (port index from 0)
    and "label". A port with no child is not connected ("NC"). Reading never changes the
    element; writing cuts texts to the length the card allows. */
namespace DevicePorts
{
/** The four kinds of port, in the order a card lists them. */
enum class Kind
{
    input,
    output,
    gpi,
    gpo
};

inline constexpr Kind allKinds[] = { Kind::input, Kind::output, Kind::gpi, Kind::gpo };

/** The longest name or label stored, in characters. */
inline constexpr int maxLabelLength = 127;

/** The text of a port without a label. */
inline constexpr const char* notConnected = "NC";

/** The name shown for a device whose element has no "name". */
inline constexpr const char* defaultName = "Korva";

/** The child tag of that kind: "Input", "Output", "GPI" or "GPO". */
juce::String tagOf (Kind kind);

/** How many ports of that kind the device type has. */
int countOf (const DeviceInfo& info, Kind kind) noexcept;

/** The port index a label child stands for: its "id" (or "Id") when that is a plain integer,
    0 when it has neither, -1 when the text is not a plain integer. */
int portIdOf (const juce::XmlElement& child);

/** The text cut to maxLabelLength characters. */
juce::String cutToMaxLength (const juce::String& text);

/** The "name" attribute, defaultName when missing. */
juce::String readName (const juce::XmlElement& device);

/** Sets "name" to the text (cut), also when the text is empty. */
void writeName (juce::XmlElement& device, const juce::String& text);

/** One text per port 0..count-1: the "label" of the last child with that tag and id, or
    notConnected. Children whose id is out of range are ignored. */
juce::StringArray readLabels (const juce::XmlElement& device, const juce::String& tag, int count);

/** Stores one port's text (cut; empty counts as notConnected). Every child of that tag and
    id takes the text, or is removed when the text is notConnected; with no such child a new
    one gets "id" then "label", unless the text is notConnected. */
void writeLabel (juce::XmlElement& device, const juce::String& tag, const juce::String& text, int id);
} // namespace DevicePorts
