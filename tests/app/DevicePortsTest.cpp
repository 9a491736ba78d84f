/*
 * Tests the static DevicePorts helpers that read and write the name and port labels of a Device
 * XML element. readLabels maps the children of one tag to port slots by their id or Id attribute
 * and shows "NC" for a slot nothing fills. writeLabel updates, appends or removes those children.
 * readName and writeName handle the name attribute, cutting texts at 127 characters. The last test
 * checks that an edit reads back unchanged even when several children claim the same port.
 */
#include <gtest/gtest.h>

#include "support/XmlText.h"

#include "app/DevicePorts.h"

using amplora::test::oneLine;
using amplora::test::parseXml;

namespace
{
// Builds long texts in line for the cases below.
juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}
} // namespace

TEST (DevicePorts, ReadLabelsShowsTheLastChildOfEachPortInRange)
{
    struct Case
    {
        const char* what;
        const char* device;
        int count;
        juce::StringArray expected;
    };

    // Each case lists the labels expected for ports 0 to count - 1. A child fills no slot when its
    // id is negative, is not a whole integer, or is at least count. 4294967297 is 2^32 + 1, so
    // cutting it to 32 bits would land on port 1, and the case expects it to be refused instead. A
    // child without id counts as port 0, and for duplicates the later child wins.
    const Case cases[] = {
        { "no children", "<Device/>", 4, { "NC", "NC", "NC", "NC" } },
        { "id beyond the type's ports", R"(<Device><Output id="1" label="Lobby"/><Output id="7" label="Far"/></Device>)", 4, { "NC", "Lobby", "NC", "NC" } },
        { "a later duplicate wins", R"(<Device><Output id="1" label="old"/><Output id="1" label="new"/></Device>)", 2, { "NC", "new" } },
        { "no label attribute", R"(<Device><Output id="0"/></Device>)", 2, { "NC", "NC" } },
        { "no id is port 0", R"(<Device><Output label="Zero"/></Device>)", 2, { "Zero", "NC" } },
        { "the Id form", R"(<Device><Output Id="1" label="Upper"/></Device>)", 2, { "NC", "Upper" } },
        { "negative id", R"(<Device><Output id="-1" label="x"/></Device>)", 2, { "NC", "NC" } },
        { "id that is no integer", R"(<Device><Output id="1x" label="x"/></Device>)", 2, { "NC", "NC" } },
        { "id that would wrap into range", R"(<Device><Output id="4294967297" label="x"/></Device>)", 2, { "NC", "NC" } },
        { "other tags are not outputs", R"(<Device><Input id="0" label="in"/><GPO id="0" label="gpo"/></Device>)", 2, { "NC", "NC" } },
    };

    for (const auto& c : cases)
    {
        // Tags every failure in this pass with the case's description.
        SCOPED_TRACE (c.what);
        const auto device = parseXml (c.device);
        // Only children whose tag matches the one asked for count; the Input and GPO case shows
        // other tags are ignored.
        EXPECT_EQ (DevicePorts::readLabels (*device, "Output", c.count), c.expected);
    }
}

// The default "Korva" appears only when the attribute is absent; an empty attribute reads back as
// empty.
TEST (DevicePorts, NameDefaultsOnlyWhenTheAttributeIsMissing)
{
    EXPECT_EQ (DevicePorts::readName (*parseXml ("<Device/>")), "Korva");
    EXPECT_EQ (DevicePorts::readName (*parseXml (R"(<Device name=""/>)")), "");
    EXPECT_EQ (DevicePorts::readName (*parseXml (R"(<Device name="Hall"/>)")), "Hall");
}

TEST (DevicePorts, WriteNameStoresEmptyTextsAndCutsLongOnes)
{
    auto device = parseXml (R"(<Device name="Hall"/>)");

    // The attribute is kept even for empty text, so the default from readName no longer shows
    // afterwards.
    DevicePorts::writeName (*device, "");
    EXPECT_TRUE (device->hasAttribute ("name"));
    EXPECT_EQ (device->getStringAttribute ("name"), "");

    // A 200-character name is stored as its first 127 characters.
    DevicePorts::writeName (*device, repeated ("n", 200));
    EXPECT_EQ (device->getStringAttribute ("name"), repeated ("n", 127));
}

TEST (DevicePorts, WriteLabelUpdatesRemovesOrAppends)
{
    struct Case
    {
        const char* what;
        const char* before;
        const char* tag;
        juce::String text;
        int id;
        juce::String after;
    };

    // writeLabel matches children by tag and port, where id and Id are the same port and no id
    // means port 0. "NC" or empty text removes every match. Other text sets the label on every
    // match and appends a new child only when none matches, writing id before label. A negative id
    // leaves the element untouched, and texts longer than 127 characters are cut.
    const Case cases[] = {
        { "update", R"(<Device><Output id="1" label="a"/></Device>)", "Output", "Lobby", 1, R"(<Device><Output id="1" label="Lobby"/></Device>)" },
        { "append id then label", R"(<Device><Input id="0" label="a"/></Device>)", "Output", "Lobby", 2, R"(<Device><Input id="0" label="a"/><Output id="2" label="Lobby"/></Device>)" },
        { "NC removes", R"(<Device><Output id="0" label="x"/><Output id="1" label="a"/></Device>)", "Output", "NC", 1, R"(<Device><Output id="0" label="x"/></Device>)" },
        { "empty removes", R"(<Device><Output id="1" label="a"/></Device>)", "Output", "", 1, "<Device/>" },
        { "NC with no child appends nothing", "<Device/>", "Output", "NC", 1, "<Device/>" },
        { "every duplicate takes the text", R"(<Device><Output id="1" label="a"/><Output id="1" label="b"/></Device>)", "Output", "c", 1, R"(<Device><Output id="1" label="c"/><Output id="1" label="c"/></Device>)" },
        { "every duplicate goes", R"(<Device><Output id="1" label="a"/><GPI id="1"/><Output id="1" label="b"/></Device>)", "Output", "NC", 1, R"(<Device><GPI id="1"/></Device>)" },
        { "the same id under another tag is left", R"(<Device><Input id="1" label="a"/></Device>)", "Output", "NC", 1, R"(<Device><Input id="1" label="a"/></Device>)" },
        { "the Id form is the same port", R"(<Device><Output Id="1" label="a"/></Device>)", "Output", "b", 1, R"(<Device><Output Id="1" label="b"/></Device>)" },
        { "a child without id is port 0", R"(<Device><Output label="a"/></Device>)", "Output", "b", 0, R"(<Device><Output label="b"/></Device>)" },
        { "long texts are cut", "<Device/>", "GPO", repeated ("x", 128), 0, "<Device><GPO id=\"0\" label=\"" + repeated ("x", 127) + "\"/></Device>" },
        { "a negative id is refused", R"(<Device><Output id="x" label="a"/></Device>)", "Output", "b", -1, R"(<Device><Output id="x" label="a"/></Device>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = parseXml (c.before);
        DevicePorts::writeLabel (*device, c.tag, c.text, c.id);
        // Both sides are parsed and passed through oneLine, so the layout of the literals does not
        // matter and only the elements and their attributes are compared.
        EXPECT_EQ (oneLine (*device), oneLine (*parseXml (c.after)));
    }
}

// All three children are port 0: one by having no id, one by id and one by Id. Reading shows the
// last of them, and writing changes or removes all of them. So each read right after a write
// returns exactly the text written.
TEST (DevicePorts, AnEditReadsBackAsWhatWasWritten)
{
    // Whatever the document held for a port, the card must show the edit after reloading.
    auto device = parseXml (R"(<Device><Output label="none"/><Output id="0" label="a"/><Output Id="0" label="b"/></Device>)");

    DevicePorts::writeLabel (*device, "Output", "Stage", 0);
    EXPECT_EQ (DevicePorts::readLabels (*device, "Output", 1), juce::StringArray ("Stage"));

    DevicePorts::writeLabel (*device, "Output", "NC", 0);
    EXPECT_EQ (DevicePorts::readLabels (*device, "Output", 1), juce::StringArray ("NC"));
}
