/*
 * Tests that ConvertFromRev529ControlSelection rewrites a device's old flat list of ComboBox
 * settings under ControlSelection into separate GPI1 and GPI2 elements, and removes some MODIFIER
 * blocks from the sibling block list. Helpers build device XML around chosen ControlSelection
 * children and render each GPI element as one compact text, so every case compares plain strings.
 * The function returns true whenever it converts, even when one of the two elements is absent. It
 * returns false for a null device and for a device already in the current form, and it must leave
 * that device unchanged.
 */
#include <gtest/gtest.h>

#include "model/GpiSettingsConversion.h"

namespace
{
// Wraps the given children in a ControlSelection and adds a sibling holding a single EFFECT block,
// so each case has both elements that the conversion touches.
std::unique_ptr<juce::XmlElement> deviceWith (const juce::String& controlSelectionChildren)
{
    return juce::parseXML ("<Device name=\"Stage\" model=\"KORVA M\"><ControlSelection>" + controlSelectionChildren
                           + "</ControlSelection><TESSORA Name=\"x\"><EFFECT Name=\"Router Preset\" Id=\"0\"/></TESSORA></Device>");
}

// Builds the old flat form: four ComboBox elements with ids 0 to 3, holding the function and mode
// of GPI 1 and then those of GPI 2. Each one also carries a Value attribute, so any stale
// attribute left behind would show up in describe().
juce::String oldComboBoxes (int function1, int mode1, int function2, int mode2)
{
    juce::String text;

    for (auto [id, selId] : { std::pair { 0, function1 }, { 1, mode1 }, { 2, function2 }, { 3, mode2 } })
        text << "<ComboBox id=\"" << id << "\" Value=\"text\" SelId=\"" << selId << "\"/>";

    return text;
}

/** A GPI element as "id:SelId" pairs, in document order; "-" when missing. Any other
        attribute (such as a stale Value) shows as well. */
juce::String describe (const juce::XmlElement* gpi)
{
    if (gpi == nullptr)
        return "-";

    juce::StringArray parts;

    for (auto* child : gpi->getChildIterator())
    {
        // ComboBox children print bare; any other tag is prefixed with its name, so a stray child
        // shows in the result.
        auto part = child->getTagName() == "ComboBox" ? juce::String() : child->getTagName() + " ";
        part << child->getStringAttribute ("id") << ":" << child->getStringAttribute ("SelId");

        // Only id and SelId are expected. A missing or extra attribute, such as a leftover Value
        // or an absent SelId, appends '+'.
        if (child->getNumAttributes() != 2)
            part << "+";

        parts.add (part);
    }

    return parts.joinIntoString (" ");
}
} // namespace

TEST (GpiSettingsConversion, OldControlSelectionsBecomeGpi1AndGpi2)
{
    // Expected GPI content shared by several cases. Under function 3, modes 0, 4 and the unknown
    // 99 all give this same set.
    const juce::String mono1To4 = "0:3 1:15 2:4 7:2 8:3 9:4 10:5";

    // Each case gives the old ControlSelection children and the expected describe() text for GPI1
    // and GPI2. Function 3 expands to seven settings picked by its mode. Function 2 keeps its
    // mode, except that 13 and 14 become 15. Functions 1 and 4 to 6 keep no setting. Functions
    // outside 1 to 6 and missing SelIds fall back to 0:1, and so do missing GPI 2 boxes. A missing
    // mode acts as mode 1, and ComboBox order does not matter.
    const struct
    {
        const char* what;
        juce::String oldChildren;
        juce::String gpi1, gpi2;
    } cases[] = {
        { "selector 1 and output level", oldComboBoxes (3, 1, 2, 5), "0:3 1:15 2:3 7:12 8:9 9:10 10:10", "0:2 1:5" },
        { "selectors 2 and 3", oldComboBoxes (3, 2, 3, 3), "0:3 1:15 2:4 7:12 8:9 9:10 10:11", "0:3 1:15 2:4 7:12 8:6 9:8 10:7" },
        { "selector 4 and an unknown one", oldComboBoxes (3, 4, 3, 99), mono1To4, mono1To4 },
        { "selector 0", oldComboBoxes (3, 0, 1, 1), mono1To4, "0:1" },
        { "old outputs 13 and 14", oldComboBoxes (2, 13, 2, 14), "0:2 1:15", "0:2 1:15" },
        { "outputs kept", oldComboBoxes (2, 1, 2, 12), "0:2 1:1", "0:2 1:12" },
        { "functions without settings", oldComboBoxes (4, 7, 5, 7), "0:4", "0:5" },
        { "RS232 and no function", oldComboBoxes (6, 2, 1, 2), "0:6", "0:1" },
        { "functions out of range", oldComboBoxes (0, 1, 7, 1), "0:1", "0:1" },
        { "negative function", oldComboBoxes (-3, 1, 1000, 1), "0:1", "0:1" },
        { "GPI 2 missing", "<ComboBox id=\"0\" SelId=\"2\"/><ComboBox id=\"1\" SelId=\"3\"/>", "0:2 1:3", "0:1" },
        { "modes missing", "<ComboBox id=\"2\" SelId=\"3\"/><ComboBox id=\"0\" SelId=\"2\"/>", "0:2 1:1", "0:3 1:15 2:3 7:12 8:9 9:10 10:10" },
        { "SelId missing", "<ComboBox id=\"0\"/><ComboBox id=\"2\" SelId=\"4\"/>", "0:1", "0:4" },
        { "other children go", "<GPO/>" + oldComboBoxes (4, 1, 4, 1) + "<Voltage id=\"3\" Value=\"5\"/>", "0:4", "0:4" },
        { "no ComboBox at all", "", "0:1", "0:1" },
        { "nothing but other children", "<GPO/><Voltage id=\"3\" Value=\"5\"/>", "0:1", "0:1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = deviceWith (c.oldChildren);
        // ASSERT_TRUE returns from the whole test body, so one failed conversion ends every
        // remaining case, not only this one.
        ASSERT_TRUE (GpiSettingsConversion::ConvertFromRev529ControlSelection (device.get()));

        const auto* controlSelection = device->getChildByName ("ControlSelection");
        // Exactly two children remain, so GPO, Voltage and the old ComboBoxes are all gone, and
        // GPI1 must come first.
        ASSERT_EQ (controlSelection->getNumChildElements(), 2);
        EXPECT_EQ (controlSelection->getChildElement (0)->getTagName(), "GPI1");
        EXPECT_EQ (describe (controlSelection->getChildByName ("GPI1")), c.gpi1);
        EXPECT_EQ (describe (controlSelection->getChildByName ("GPI2")), c.gpi2);
    }
}

TEST (GpiSettingsConversion, RemovesTheGpiModifiersOnly)
{
    // The non-MODIFIER blocks must all survive. MODIFIER ids 0 to 50 in steps of two are added to
    // see which ids the conversion removes.
    juce::String blocks = "<EFFECT Name=\"Router Preset\" Id=\"4\"/><MATRIXMOD Id=\"20\"/><CONTROLS Name=\"Controls\" Id=\"0\"/>";

    for (int id = 0; id <= 50; id += 2)
        blocks << "<MODIFIER Id=\"" << id << "\"/>";

    auto device = juce::parseXML ("<Device><ControlSelection>" + oldComboBoxes (2, 1, 1, 1) + "</ControlSelection><TESSORA>" + blocks + "</TESSORA></Device>");
    ASSERT_TRUE (GpiSettingsConversion::ConvertFromRev529ControlSelection (device.get()));

    juce::StringArray left;

    for (auto* block : device->getChildByName ("TESSORA")->getChildIterator())
        left.add (block->getTagName() + " " + block->getStringAttribute ("Id"));

    // Only MODIFIER ids 0, 2, 48 and 50 remain, so ids 4 to 46 are removed, and the surviving
    // blocks keep their order.
    EXPECT_EQ (left.joinIntoString (", "), "EFFECT 4, MATRIXMOD 20, CONTROLS 0, MODIFIER 0, MODIFIER 2, MODIFIER 48, MODIFIER 50");
}

TEST (GpiSettingsConversion, LeavesADeviceInTheCurrentFormAlone)
{
    auto device = juce::parseXML (R"(<Device><ControlSelection>
        <GPI1><ComboBox id="0" Value="Output Level" SelId="2"/><ComboBox id="1" Value="SPK1" SelId="1"/></GPI1>
        <GPI2><ComboBox id="0" Value="Wake" SelId="5"/></GPI2><GPO/></ControlSelection>
        <TESSORA><MODIFIER Id="0"/><MODIFIER Id="4"/></TESSORA></Device>)");
    // A deep copy taken before the call, used afterwards to check that nothing changed.
    const juce::XmlElement before (*device);

    EXPECT_FALSE (GpiSettingsConversion::ConvertFromRev529ControlSelection (device.get()));
    // Passing false makes attribute order count, so even a reordered attribute would fail the
    // check.
    EXPECT_TRUE (device->isEquivalentTo (&before, false));
    EXPECT_FALSE (GpiSettingsConversion::ConvertFromRev529ControlSelection (nullptr));
}

TEST (GpiSettingsConversion, SkipsAMissingPart)
{
    // With no block list the conversion still returns true, and it does not create one.
    auto withoutPreset = juce::parseXML ("<Device><ControlSelection>" + oldComboBoxes (5, 1, 4, 1) + "</ControlSelection></Device>");
    EXPECT_TRUE (GpiSettingsConversion::ConvertFromRev529ControlSelection (withoutPreset.get()));
    EXPECT_EQ (describe (withoutPreset->getChildByName ("ControlSelection")->getChildByName ("GPI1")), "0:5");
    EXPECT_EQ (withoutPreset->getChildByName ("TESSORA"), nullptr);

    // With no ControlSelection the MODIFIER blocks are still pruned: Id 6 goes and Id 2 stays. No
    // ControlSelection is added.
    auto withoutSelection = juce::parseXML (R"(<Device><TESSORA><MODIFIER Id="2"/><MODIFIER Id="6"/></TESSORA></Device>)");
    EXPECT_TRUE (GpiSettingsConversion::ConvertFromRev529ControlSelection (withoutSelection.get()));
    EXPECT_EQ (withoutSelection->getChildByName ("ControlSelection"), nullptr);
    EXPECT_EQ (withoutSelection->getChildByName ("TESSORA")->getNumChildElements(), 1);

    // Without ComboBox children both GPIs were on "No Function"; their modifiers go all the same.
    auto emptySelection = juce::parseXML (R"(<Device><ControlSelection/><TESSORA><MODIFIER Id="4"/></TESSORA></Device>)");
    EXPECT_TRUE (GpiSettingsConversion::ConvertFromRev529ControlSelection (emptySelection.get()));
    EXPECT_EQ (describe (emptySelection->getChildByName ("ControlSelection")->getChildByName ("GPI2")), "0:1");
    // The single MODIFIER with Id 4 is removed, leaving the block list empty.
    EXPECT_EQ (emptySelection->getChildByName ("TESSORA")->getNumChildElements(), 0);
}
