/*
 * Exercises XmlHelper on device documents. In these documents, a TESSORA child holds EFFECT and
 * MODIFIER blocks, and the blocks hold PARAMETER children. The tests cover finding children by Id
 * or by Name and Id, retargeting channel-one blocks to another channel, and merging a block or a
 * whole preset into a device. They also cover removing children and reading and writing
 * Application text fields. Most tests parse small literal documents. The last two load device
 * templates and speaker presets from BinaryXmlWrapper and check the helpers against real data.
 * Results are compared through one-line text or through the parameters and blocks summaries, so a
 * failure message shows names, Ids and values.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/XmlHelper.h"

#include <functional>
#include <limits>

namespace
{
// A null parse result fails the current test without stopping it. The caller still gets that null
// back.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// Prints with no header and no line breaks, so whole documents can be compared as single strings.
juce::String oneLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** "Name:Id=Step" of every parameter in order, such as "Gain:1=240 Freq:2=19". */
juce::String parameters (const juce::XmlElement* block)
{
    if (block == nullptr)
        return "<none>";

    juce::StringArray items;
    // Only PARAMETER children are listed. A missing attribute reads as empty, so a parameter
    // without StepValue ends in "=".
    for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
        items.add (parameter->getStringAttribute ("Name") + ":" + parameter->getStringAttribute ("Id") + "=" + parameter->getStringAttribute ("StepValue"));
    return items.joinIntoString (" ");
}

/** "Name Id" of every block of the device's TESSORA in order. */
juce::String blocks (const juce::XmlElement& device)
{
    juce::StringArray items;
    // Reads the TESSORA child without a null check, so only call this on devices that have one.
    for (auto* block : device.getChildByName ("TESSORA")->getChildIterator())
        items.add (block->getTagName() + " " + block->getStringAttribute ("Name") + " " + block->getStringAttribute ("Id"));
    return items.joinIntoString (" | ");
}

// The shared fixture device. EQ1 (Id 22) is the channel-one block. EQ3 (Id 64) is where channel 2
// retargets EQ1. Apm1 (Id 34) has no channel-2 counterpart. This lets the tests tell merges into
// existing blocks apart from blocks that get appended.
const char* const device = R"(
        <Device name="A" model="KORVA">
          <Input id="0" label="IN1"/>
          <TESSORA Name="Custom" Id="1">
            <EFFECT Name="Router Preset" Id="0">
              <PARAMETER Name="Input Gain 1" Id="0" DisplayValue="0.0 dB" StepValue="0"/>
            </EFFECT>
            <EFFECT Name="EQ1 Preset" Id="22">
              <PARAMETER Name="1: Type" Id="0" DisplayValue="Band" StepValue="6"/>
              <PARAMETER Name="1: Gain" Id="1" DisplayValue="0.0 dB" StepValue="240"/>
              <PARAMETER Name="1: Freq" Id="2" DisplayValue="180 Hz" StepValue="19"/>
            </EFFECT>
            <EFFECT Name="EQ3 Preset" Id="64">
              <PARAMETER Name="1: Type" Id="0" DisplayValue="Band" StepValue="6"/>
              <PARAMETER Name="1: Gain" Id="1" DisplayValue="0.0 dB" StepValue="240"/>
            </EFFECT>
            <EFFECT Name="Apm1 Preset" Id="34">
              <PARAMETER Name="V Lim" Id="7" DisplayValue="50.0 Vpk" StepValue="500"/>
            </EFFECT>
            <MODIFIER Name="Mod 1  Preset" Id="0"/>
          </TESSORA>
        </Device>)";
} // namespace

//==============================================================================
TEST (XmlHelper, FindChildWithIdAcceptsBothSpellingsOfId)
{
    // The children cover every form of the id: none, Id only, id only, and both at once with
    // different values.
    const auto parent = parse (R"(
        <P>
          <ComboBox Value="no id"/>
          <PARAMETER Name="none"/>
          <PARAMETER Name="upper" Id="3"/>
          <PARAMETER Name="lower" id="4"/>
          <PARAMETER Name="both" Id="5" id="6"/>
        </P>)");

    struct Case
    {
        juce::String tag;
        int id;
        juce::String expected;
    };

    // Ids 5 and 6 both find "both", so both attribute spellings are compared. Id -1 finds the
    // first matching child that has neither attribute. For ComboBox, that child has no Name, so
    // the expected result is the empty string. An Id no child has, or a tag no child has, gives
    // null.
    for (const auto& c : { Case { "PARAMETER", 3, "upper" },
                           Case { "PARAMETER", 4, "lower" },
                           Case { "PARAMETER", 5, "both" },
                           Case { "PARAMETER", 6, "both" },
                           Case { "PARAMETER", -1, "none" },
                           Case { "ComboBox", -1, "" },
                           Case { "PARAMETER", 7, "<null>" },
                           Case { "EFFECT", 3, "<null>" } })
    {
        SCOPED_TRACE (c.tag + " " + juce::String (c.id));
        const auto* found = XmlHelper::FindChildWithId (parent.get(), c.tag, c.id);
        EXPECT_EQ (found != nullptr ? found->getStringAttribute ("Name") : juce::String ("<null>"), c.expected);
    }

    // A null parent gives null rather than failing.
    EXPECT_EQ (XmlHelper::FindChildWithId (nullptr, "PARAMETER", 3), nullptr);
}

TEST (XmlHelper, FindOrAddChildWithIdAddsARecordOnlyWhenNoneHasTheId)
{
    const auto parent = parse (R"(<Selection><ComboBox id="0" SelId="3"/><Voltage Id="1"/></Selection>)");

    // An existing child comes back as it is, with its other attributes such as SelId. The child
    // count must stay at 2.
    EXPECT_EQ (XmlHelper::FindOrAddChildWithId (*parent, "ComboBox", 0).getIntAttribute ("SelId"), 3);
    EXPECT_EQ (&XmlHelper::FindOrAddChildWithId (*parent, "Voltage", 1), parent->getChildElement (1)) << "either spelling of id";
    EXPECT_EQ (parent->getNumChildElements(), 2);

    // No ComboBox has id 2, so a new child is appended last. It carries only a lower-case id
    // attribute, as the expected text on the next lines shows.
    auto& added = XmlHelper::FindOrAddChildWithId (*parent, "ComboBox", 2);
    EXPECT_EQ (parent->getNumChildElements(), 3);
    EXPECT_EQ (parent->getChildElement (2), &added);
    EXPECT_EQ (added.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), R"(<ComboBox id="2"/>)");
}

TEST (XmlHelper, FindChildWithNameAndIdMatchesIdTextAndNamesWhereBothCarryOne)
{
    // The blocks vary in whether they have a name, whether they have an id, and whether the
    // attributes are upper- or lower-case. There is also one MODIFIER, to check that the tag
    // counts.
    const auto parent = parse (R"(
        <TESSORA>
          <EFFECT Name="EQ1 Preset" Id="5" DisplayValue="upper"/>
          <EFFECT name="PEQ1 Preset" id="12" DisplayValue="lower"/>
          <EFFECT Id="22" DisplayValue="unnamed"/>
          <EFFECT Name="Delay1 Preset" DisplayValue="no id"/>
          <MODIFIER Name="Mod 1  Preset" Id="0" DisplayValue="modifier"/>
        </TESSORA>)");

    struct Case
    {
        const char* what;
        juce::String tag, name, idText, expected;
    };

    // Ids are compared as text, so "05" does not find Id "5". Names are compared exactly. A
    // missing Name on either side matches any name. A block with no Id matches only an empty Id
    // query.
    const Case cases[] = {
        { "Name and Id", "EFFECT", "EQ1 Preset", "5", "upper" },
        { "Id compares as text", "EFFECT", "EQ1 Preset", "05", "<null>" },
        { "other name", "EFFECT", "EQ2 Preset", "5", "<null>" },
        { "names are case-sensitive", "EFFECT", "eq1 preset", "5", "<null>" },
        { "lower-case attributes", "EFFECT", "PEQ1 Preset", "12", "lower" },
        { "an unnamed block matches any name", "EFFECT", "EQ1 Preset", "22", "unnamed" },
        { "an unnamed query matches a named block", "EFFECT", "", "5", "upper" },
        { "a block without Id needs an empty Id", "EFFECT", "Delay1 Preset", "", "no id" },
        { "Id missing from the block", "EFFECT", "Delay1 Preset", "88", "<null>" },
        { "tag counts", "EFFECT", "Mod 1  Preset", "0", "<null>" },
        { "other tag", "MODIFIER", "Mod 1  Preset", "0", "modifier" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto* found = XmlHelper::FindChildWithNameAndId (parent.get(), c.tag, c.name, c.idText);
        EXPECT_EQ (found != nullptr ? found->getStringAttribute ("DisplayValue") : juce::String ("<null>"), c.expected);
    }

    // A null parent gives null.
    EXPECT_EQ (XmlHelper::FindChildWithNameAndId (nullptr, "EFFECT", "EQ1 Preset", "5"), nullptr);
}

TEST (XmlHelper, FindFxLooksInTheTessoraChild)
{
    const auto root = parse (device);

    // The FindFx lookups search only the EFFECT blocks under the device's TESSORA child, and they
    // take the Id as an int.
    EXPECT_EQ (XmlHelper::FindFxWithId (root.get(), 64)->getStringAttribute ("Name"), "EQ3 Preset");
    EXPECT_EQ (XmlHelper::FindFxWithNameAndId (root.get(), "EQ1 Preset", 22)->getStringAttribute ("Id"), "22");
    EXPECT_EQ (XmlHelper::FindFxWithNameAndId (root.get(), "EQ2 Preset", 22), nullptr);
    EXPECT_EQ (XmlHelper::FindFxWithId (root.get(), 0)->getStringAttribute ("Name"), "Router Preset");
    EXPECT_EQ (XmlHelper::FindFxWithId (root.get(), 24), nullptr);

    // Here an EFFECT sits directly under Device with no TESSORA. It is not found, so these lookups
    // never search the device's own children.
    const auto noTessora = parse (R"(<Device><EFFECT Name="EQ1 Preset" Id="22"/></Device>)");
    EXPECT_EQ (XmlHelper::FindFxWithId (noTessora.get(), 22), nullptr);
    EXPECT_EQ (XmlHelper::FindFxWithNameAndId (noTessora.get(), "EQ1 Preset", 22), nullptr);
    EXPECT_EQ (XmlHelper::FindFxWithId (nullptr, 22), nullptr);
    EXPECT_EQ (XmlHelper::FindFxWithNameAndId (nullptr, "EQ1 Preset", 22), nullptr);
}

//==============================================================================
TEST (XmlHelper, PatchFxXmlRetargetsChannelOneBlocks)
{
    // Channels count from zero. Channel 0 leaves a block as it is. Channels 1 to 3 rename a
    // channel-one block and move its Id: EQ1 (22) becomes EQ2 (24) on channel 1 and EQ3 (64) on
    // channel 2. Ids change by a per-type table, not by one fixed step.
    struct Case
    {
        juce::String name;
        int id, ch;
        juce::String expectedName;
        int expectedId;
    };

    // Blocks that are not channel-one blocks stay unchanged on any channel: Delay1, Matrix4x4 and
    // EQ2. So does any channel outside 1 to 3, such as 4 or -1.
    const Case cases[] = {
        { "EQ1 Preset", 22, 2, "EQ3 Preset", 64 },
        { "EQ1 Preset", 22, 1, "EQ2 Preset", 24 },
        { "Apm1 Preset", 34, 3, "Apm4 Preset", 74 },
        { "PEQ1 Preset", 12, 1, "PEQ2 Preset", 14 },
        { "VD31 Preset", 26, 3, "VD34 Preset", 70 },
        { "SingleBand1 Preset", 78, 2, "SingleBand3 Preset", 82 },
        { "EQ1 Preset", 22, 0, "EQ1 Preset", 22 },
        { "Apm1 Preset", 34, 0, "Apm1 Preset", 34 },
        { "Delay1 Preset", 88, 2, "Delay1 Preset", 88 },
        { "Matrix4x4 Preset", 20, 1, "Matrix4x4 Preset", 20 },
        { "EQ2 Preset", 24, 2, "EQ2 Preset", 24 },
        { "EQ1 Preset", 22, 4, "EQ1 Preset", 22 },
        { "EQ1 Preset", 22, -1, "EQ1 Preset", 22 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + " to channel " + juce::String (c.ch));
        juce::XmlElement block ("EFFECT");
        block.setAttribute ("Name", c.name);
        block.setAttribute ("Id", c.id);
        auto* parameter = block.createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Name", "1: Type");
        parameter->setAttribute ("Id", 0);

        XmlHelper::PatchFxXml (&block, c.ch);

        EXPECT_EQ (block.getStringAttribute ("Name"), c.expectedName);
        EXPECT_EQ (block.getIntAttribute ("Id"), c.expectedId);
        // The child parameter is untouched. It still reads "1: Type" with Id 0 and no StepValue.
        EXPECT_EQ (parameters (&block), "1: Type:0=");
    }

    // A null block must simply be ignored. The test passes as long as this call returns.
    XmlHelper::PatchFxXml (nullptr, 1);
}

TEST (XmlHelper, PatchFxXmlRetargetsTheRouterGainsOfChannelOne)
{
    // Only the channel-one gains follow the channel: Input Gain 1 and Output Gain 1A to 1D. Clip
    // Level and Input Gain 1B are included to show which names stay put.
    const juce::String router = R"(
        <EFFECT Name="Router Preset" Id="0">
          <PARAMETER Name="Input Gain 1" Id="0" StepValue="1"/>
          <PARAMETER Name="Input Gain 2" Id="1" StepValue="2"/>
          <PARAMETER Name="Output Gain 1A" Id="4" StepValue="3"/>
          <PARAMETER Name="Clip Level" Id="8" StepValue="4"/>
          <PARAMETER Name="Output Gain 1B" Id="9" StepValue="5"/>
          <PARAMETER Name="Output Gain 1C" Id="13" StepValue="6"/>
          <PARAMETER Name="Output Gain 1D" Id="17" StepValue="7"/>
          <PARAMETER Name="Input Gain 1B" Id="21" StepValue="8"/>
        </EFFECT>)";

    struct Case
    {
        int ch;
        juce::String expected;
    };

    // For channel 3, Input Gain 1 (Id 0) becomes Input Gain 4 with Id 3, and Output Gain 1A (Id 4)
    // becomes 4A with Id 7. So these Ids grow by the channel number, and step values never move.
    // On channel 1 the string holds Input Gain 2:1 twice: once for the retargeted gain and once
    // for the original.
    const Case cases[] = {
        { 1, "Input Gain 2:1=1 Input Gain 2:1=2 Output Gain 2A:5=3 Clip Level:8=4 Output Gain 2B:10=5 Output Gain 2C:14=6 Output Gain 2D:18=7 Input Gain 1B:21=8" },
        { 3, "Input Gain 4:3=1 Input Gain 2:1=2 Output Gain 4A:7=3 Clip Level:8=4 Output Gain 4B:12=5 Output Gain 4C:16=6 Output Gain 4D:20=7 Input Gain 1B:21=8" },
        { 0, "Input Gain 1:0=1 Input Gain 2:1=2 Output Gain 1A:4=3 Clip Level:8=4 Output Gain 1B:9=5 Output Gain 1C:13=6 Output Gain 1D:17=7 Input Gain 1B:21=8" },
        { 4, "Input Gain 1:0=1 Input Gain 2:1=2 Output Gain 1A:4=3 Clip Level:8=4 Output Gain 1B:9=5 Output Gain 1C:13=6 Output Gain 1D:17=7 Input Gain 1B:21=8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ch);
        const auto block = parse (router);
        XmlHelper::PatchFxXml (block.get(), c.ch);
        EXPECT_EQ (parameters (block.get()), c.expected);
        // The Router block itself keeps its Name and Id. Only its parameters are retargeted.
        EXPECT_EQ (block->getStringAttribute ("Name"), "Router Preset");
        EXPECT_EQ (block->getStringAttribute ("Id"), "0");
    }
}

TEST (XmlHelper, PatchFxXmlRetargetsTheVolumeOfChannelOne)
{
    const auto block = parse (R"(
        <EFFECT Name="Router1 Preset" Id="32">
          <PARAMETER Name="Volume 1" Id="0" StepValue="1"/>
          <PARAMETER Name="Volume 2" Id="1" StepValue="2"/>
        </EFFECT>)");

    XmlHelper::PatchFxXml (block.get(), 2);

    // Volume 1 with Id 0 becomes Volume 3 with Id 2 for channel 2. Volume 2 is left as it is.
    EXPECT_EQ (parameters (block.get()), "Volume 3:2=1 Volume 2:1=2");
    EXPECT_EQ (block->getStringAttribute ("Id"), "32");
}

//==============================================================================
TEST (XmlHelper, CopyFxXmlMergesParameterByParameter)
{
    const auto root = parse (device);
    const auto source = parse (R"(
        <EFFECT Name="EQ1 Preset" Id="22">
          <PARAMETER Name="1: Freq" Id="2" DisplayValue="100 Hz" StepValue="14"/>
          <PARAMETER Name="1: Type" Id="0" DisplayValue="LoCut12" StepValue="0"/>
          <PARAMETER Name="1: Width" Id="3" DisplayValue="2.3" StepValue="22"/>
        </EFFECT>)");

    // The source is matched to the target's EQ1 block by Name and Id 22, and the two are merged
    // parameter by parameter using the parameter Ids.
    XmlHelper::CopyFxXml (root.get(), source.get());

    // Places kept, the missing parameter appended, the target-only gain kept.
    EXPECT_EQ (parameters (XmlHelper::FindFxWithId (root.get(), 22)), "1: Type:0=0 1: Gain:1=240 1: Freq:2=14 1: Width:3=22");
    // The merged parameter takes its DisplayValue from the source as well as its StepValue.
    EXPECT_EQ (XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (root.get(), 22), "PARAMETER", 2)->getStringAttribute ("DisplayValue"), "100 Hz");
    // Block order and block count in the TESSORA are unchanged by a merge.
    EXPECT_EQ (blocks (*root), "EFFECT Router Preset 0 | EFFECT EQ1 Preset 22 | EFFECT EQ3 Preset 64 | EFFECT Apm1 Preset 34 | MODIFIER Mod 1  Preset 0");
    // The source is left in its own parameter order. Merging copies from it and never moves its
    // children.
    EXPECT_EQ (parameters (source.get()), "1: Freq:2=14 1: Type:0=0 1: Width:3=22");
}

TEST (XmlHelper, CopyFxXmlAppendsAMissingBlockWhole)
{
    const auto root = parse (device);
    const auto source = parse (R"(
        <EFFECT Name="VD31 Preset" Id="26">
          <PARAMETER Name="VD3 InGainL" Id="0" StepValue="3"/>
          <PARAMETER Name="VD3 EnableFx" Id="45" StepValue="1"/>
        </EFFECT>)");

    XmlHelper::CopyFxXml (root.get(), source.get());

    // When no block matches, a whole copy is appended last, after the MODIFIER.
    EXPECT_EQ (blocks (*root), "EFFECT Router Preset 0 | EFFECT EQ1 Preset 22 | EFFECT EQ3 Preset 64 | EFFECT Apm1 Preset 34 | MODIFIER Mod 1  Preset 0 | EFFECT VD31 Preset 26");
    EXPECT_TRUE (XmlHelper::FindFxWithId (root.get(), 26)->isEquivalentTo (source.get(), false));
}

TEST (XmlHelper, CopyFxXmlMergesIntoABlockReadBackWithoutNames)
{
    // This target block has an Id but no Name, as when a block is read back without names. Per
    // FindChildWithNameAndId, an unnamed block matches any name.
    const auto root = parse (R"(
        <Device><TESSORA>
          <EFFECT Id="34"><PARAMETER Id="7" StepValue="400"/></EFFECT>
        </TESSORA></Device>)");
    const auto source = parse (R"(
        <EFFECT Name="Apm1 Preset" Id="34">
          <PARAMETER Name="V Lim" Id="7" DisplayValue="50.0 Vpk" StepValue="500"/>
          <PARAMETER Name="R Out" Id="4" DisplayValue="4 R" StepValue="40"/>
        </EFFECT>)");

    XmlHelper::CopyFxXml (root.get(), source.get());

    // The two spaces in "EFFECT  34" come from an empty Name. The block keeps its missing Name
    // even though the source has one.
    EXPECT_EQ (blocks (*root), "EFFECT  34");
    // Parameter 7 takes the source's Name and StepValue. R Out, missing from the target, is
    // appended after it.
    EXPECT_EQ (parameters (XmlHelper::FindFxWithId (root.get(), 34)), "V Lim:7=500 R Out:4=40");
}

TEST (XmlHelper, CopyFxXmlNeedsATargetPresetAndAnId)
{
    const auto noTessora = parse (R"(<Device name="A"/>)");
    const auto block = parse (R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="1"/></EFFECT>)");
    // A device without a TESSORA child is left unchanged.
    XmlHelper::CopyFxXml (noTessora.get(), block.get());
    EXPECT_EQ (oneLine (*noTessora), R"(<Device name="A"/>)");

    const auto root = parse (device);
    const auto before = oneLine (*root);
    // A source block without an Id changes nothing, and neither does a null on either side. The
    // device text must match the snapshot taken before.
    XmlHelper::CopyFxXml (root.get(), parse (R"(<EFFECT Name="EQ1 Preset"><PARAMETER Id="0" StepValue="1"/></EFFECT>)").get());
    XmlHelper::CopyFxXml (root.get(), nullptr);
    XmlHelper::CopyFxXml (nullptr, block.get());
    EXPECT_EQ (oneLine (*root), before);

    // A block merged onto itself stays as it is.
    XmlHelper::CopyFxXml (root.get(), XmlHelper::FindFxWithId (root.get(), 22));
    EXPECT_EQ (oneLine (*root), before);
}

//==============================================================================
TEST (XmlHelper, PatchFromTemplateXmlMergesEveryEffectForTheChannel)
{
    const auto root = parse (device);
    const auto preset = parse (R"(
        <TESSORA Name="Low Cut" Id="2">
          <EFFECT Name="EQ1 Preset" Id="22">
            <PARAMETER Name="1: Type" Id="0" DisplayValue="LoCut12" StepValue="0"/>
          </EFFECT>
          <EFFECT Name="Apm1 Preset" Id="34">
            <PARAMETER Name="V Lim" Id="7" DisplayValue="40.0 Vpk" StepValue="400"/>
          </EFFECT>
          <MODIFIER Name="Mod 2 Preset" Id="2"><PARAMETER Id="0" StepValue="2"/></MODIFIER>
        </TESSORA>)");
    const auto presetBefore = oneLine (*preset);

    // Channel 2 retargets each template EFFECT before merging it. EQ1 (22) becomes EQ3 (64) and is
    // merged into the existing block. Apm1 (34) becomes Apm3 (72), and since the device has no
    // such block, it is appended.
    ASSERT_TRUE (XmlHelper::PatchFromTemplateXml (root.get(), preset.get(), 2));

    EXPECT_EQ (parameters (XmlHelper::FindFxWithId (root.get(), 64)), "1: Type:0=0 1: Gain:1=240");
    // The device's channel-one EQ1 keeps its values, because the template's EQ1 went to EQ3.
    EXPECT_EQ (parameters (XmlHelper::FindFxWithId (root.get(), 22)), "1: Type:0=6 1: Gain:1=240 1: Freq:2=19");
    // The template's MODIFIER was not merged: Mod 2 appears nowhere in the device's block list.
    EXPECT_EQ (blocks (*root), "EFFECT Router Preset 0 | EFFECT EQ1 Preset 22 | EFFECT EQ3 Preset 64 | EFFECT Apm1 Preset 34 | MODIFIER Mod 1  Preset 0 | EFFECT Apm3 Preset 72");
    EXPECT_EQ (parameters (XmlHelper::FindFxWithId (root.get(), 72)), "V Lim:7=400");
    // The template is only read from, so its text must be unchanged.
    EXPECT_EQ (oneLine (*preset), presetBefore);
}

TEST (XmlHelper, PatchFromTemplateXmlRefusesWhatItCannotMerge)
{
    const auto preset = parse (R"(<TESSORA><EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="1"/></EFFECT></TESSORA>)");
    const auto notPreset = parse (R"(<Application><EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="1"/></EFFECT></Application>)");
    struct Case
    {
        const char* what;
        const juce::XmlElement* templateXml;
        bool withPreset;
        int ch;
    };

    // Each case must return false and leave the device text untouched. The reasons are: a template
    // whose tag is not TESSORA, no template at all, a channel outside the range the rest of this
    // file uses (4 or -1), or a device with no TESSORA child.
    for (const auto& c : { Case { "template not a preset", notPreset.get(), true, 0 },
                           Case { "no template", nullptr, true, 0 },
                           Case { "channel 4", preset.get(), true, 4 },
                           Case { "channel -1", preset.get(), true, -1 },
                           Case { "device without preset", preset.get(), false, 0 } })
    {
        SCOPED_TRACE (c.what);
        auto root = c.withPreset ? parse (device) : parse (R"(<Device/>)");
        const auto before = oneLine (*root);
        EXPECT_FALSE (XmlHelper::PatchFromTemplateXml (root.get(), c.templateXml, c.ch));
        EXPECT_EQ (oneLine (*root), before);
    }

    // A null device is refused as well.
    EXPECT_FALSE (XmlHelper::PatchFromTemplateXml (nullptr, preset.get(), 0));
}

//==============================================================================
TEST (XmlHelper, RemoveDuplicateTagIdPairsKeepsTheFirstOfEachId)
{
    // Duplicate Ids appear across tags and within EFFECT, and there are two Router blocks: one
    // with no Id and one with Id 0.
    const auto root = parse (R"(
        <TESSORA Name="Custom" Id="1">
          <EFFECT Name="EQ1 Preset" Id="22" StepValue="first"/>
          <MODIFIER Id="22"/>
          <EFFECT Name="VD31 Preset" Id="26"/>
          <MODIFIER Id="22"/>
          <EFFECT Name="EQ1 Preset" Id="22" StepValue="second"/>
          <EFFECT Name="Router Preset"/>
          <EFFECT Name="Router Preset" Id="0"/>
          <CONTROLS Name="Controls" Id="0"/>
        </TESSORA>)");
    const auto before = oneLine (*root);

    // The result is a new element. The input root stays as it was.
    const auto result = XmlHelper::RemoveDuplicateTagIdPairs (root.get(), "EFFECT");

    ASSERT_NE (result, nullptr);
    // The second EQ1 with Id 22 is dropped, and so is the Router with Id 0, because the earlier
    // Router without an Id already claimed Id 0. The MODIFIERs and CONTROLS stay, since only
    // EFFECT is checked. The returned root is a TESSORA without the Name and Id of the input.
    EXPECT_EQ (oneLine (*result),
               R"(<TESSORA><EFFECT Name="EQ1 Preset" Id="22" StepValue="first"/><MODIFIER Id="22"/><EFFECT Name="VD31 Preset" Id="26"/>)"
               R"(<MODIFIER Id="22"/><EFFECT Name="Router Preset"/><CONTROLS Name="Controls" Id="0"/></TESSORA>)");
    EXPECT_EQ (oneLine (*root), before);
    EXPECT_EQ (XmlHelper::RemoveDuplicateTagIdPairs (nullptr, "EFFECT"), nullptr);
}

TEST (XmlHelper, RemoveChildrenKeepsTheOthersInTheirOrder)
{
    // Each child as its tag and id, or its text in quotes.
    const auto children = [] (const juce::XmlElement& parent)
    {
        juce::StringArray items;
        for (auto* child : parent.getChildIterator())
            items.add (child->isTextElement() ? "'" + child->getText() + "'" : child->getTagName() + child->getStringAttribute ("id"));
        return items.joinIntoString (" ");
    };

    const auto isText = [] (const juce::XmlElement& child)
    { return child.isTextElement(); };
    const auto none = [] (const juce::XmlElement&)
    { return false; };
    const auto all = [] (const juce::XmlElement&)
    { return true; };
    // Predicates that look at a child's neighbours see the children as they stand.
    const auto isLast = [] (const juce::XmlElement& child)
    { return child.getNextElement() == nullptr; };
    // In the two cases below, b2 and a1 are the children just before the end element, so each is
    // the one removed.
    const auto isBeforeEnd = [] (const juce::XmlElement& child)
    { return child.getNextElement() != nullptr && child.getNextElement()->hasTagName ("end"); };

    const struct
    {
        const char* document;
        std::function<bool (const juce::XmlElement&)> shouldGo;
        const char* expected;
    } cases[] = {
        { "<r>x<a id='1'/>y<b id='2'/>z<a id='3'/>w</r>", isText, "a1 b2 a3" },
        { "<r><a id='1'/>y<b id='2'/><a id='3'/></r>", none, "a1 'y' b2 a3" },
        { "<r><a id='1'/>y<b id='2'/></r>", all, "" },
        { "<r/>", all, "" },
        { "<r><a id='1'/><b id='2'/><a id='3'/></r>", isLast, "a1 b2" },
        { "<r><a id='1'/><b id='2'/><end/><a id='3'/></r>", isBeforeEnd, "a1 end a3" },
        { "<r><a id='1'/><end/></r>", isBeforeEnd, "end" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        auto root = parse (c.document);
        XmlHelper::RemoveChildrenIf (*root, c.shouldGo);
        EXPECT_EQ (children (*root), c.expected);
    }

    // Each child is asked about once, whether it goes or stays.
    auto counted = parse ("<r><a id='1'/><b id='2'/><a id='3'/><b id='4'/></r>");
    int calls = 0;
    XmlHelper::RemoveChildrenIf (*counted, [&calls] (const juce::XmlElement& child)
                                 { ++calls; return child.hasTagName ("b"); });
    // Four children give four calls. A child that stays is asked no more often than one that goes.
    EXPECT_EQ (calls, 4);
    EXPECT_EQ (children (*counted), "a1 a3");

    // By tag, whatever its case, as getChildByName finds them; what stays keeps its content.
    auto device = parse ("<Device><Password v='1'/><Input id='0'><x/></Input><password/><PASSWORD/>t<Output id='1'/></Device>");
    // The tag is matched whatever its case, so Password, password and PASSWORD all go. The text
    // "t" and the other elements stay.
    XmlHelper::RemoveChildrenWithTagName (*device, "Password");
    EXPECT_EQ (children (*device), "Input0 't' Output1");
    // Input keeps its own child element, so removal takes out whole children and leaves the others
    // intact.
    EXPECT_NE (device->getChildByName ("Input")->getChildByName ("x"), nullptr);
}

TEST (XmlHelper, ValidateFxTypeChecksTheFirstBlock)
{
    struct Case
    {
        juce::uint8 type;
        juce::String xml;
        bool expected;
    };

    // Type 2 pairs with EQ1 Preset and type 6 with PEQ1 Preset. Type 9 pairs with neither. Only
    // the first element child is checked, so Apm1 followed by EQ1 fails. Text before the first
    // block is skipped, and a TESSORA without children fails.
    const Case cases[] = {
        { 2, R"(<TESSORA><EFFECT Name="EQ1 Preset" Id="22"/><EFFECT Name="Apm1 Preset"/></TESSORA>)", true },
        { 6, R"(<TESSORA><EFFECT Name="PEQ1 Preset" Id="12"/></TESSORA>)", true },
        { 6, R"(<TESSORA><EFFECT Name="EQ1 Preset" Id="22"/></TESSORA>)", false },
        { 2, R"(<TESSORA><EFFECT Name="PEQ1 Preset" Id="12"/></TESSORA>)", false },
        { 9, R"(<TESSORA><EFFECT Name="EQ1 Preset" Id="22"/></TESSORA>)", false },
        { 2, R"(<TESSORA><EFFECT Name="Apm1 Preset"/><EFFECT Name="EQ1 Preset"/></TESSORA>)", false },
        { 2, R"(<TESSORA>text<EFFECT Name="EQ1 Preset" Id="22"/></TESSORA>)", true },
        { 2, R"(<TESSORA/>)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        EXPECT_EQ (XmlHelper::ValidateFxType (c.type, parse (c.xml).get()), c.expected);
    }

    // A null preset is never valid.
    EXPECT_FALSE (XmlHelper::ValidateFxType (2, nullptr));
}

//==============================================================================
TEST (XmlHelper, ApplicationTextSettersWriteOneTextChild)
{
    struct Case
    {
        const char* what;
        juce::String before, after;
    };

    // A missing child is appended after the existing ones. Existing text is replaced. When the
    // child holds an element, the new text goes before that element and the element is kept.
    const Case cases[] = {
        { "missing child", R"(<Application><Device/></Application>)", R"(<Application><Device/><Title>Hall</Title></Application>)" },
        { "existing text", R"(<Application><Title>Old</Title></Application>)", R"(<Application><Title>Hall</Title></Application>)" },
        { "empty child", R"(<Application><Title/></Application>)", R"(<Application><Title>Hall</Title></Application>)" },
        { "child holding an element", R"(<Application><Title><b>x</b></Title></Application>)", R"(<Application><Title>Hall<b>x</b></Title></Application>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = parse (c.before);
        XmlHelper::SetApplicationTitle (root.get(), "Hall");
        EXPECT_EQ (oneLine (*root), c.after);
    }

    const auto root = parse ("<Application/>");
    // The title contains & and <, and must come back intact after writing and parsing again.
    XmlHelper::SetApplicationTitle (root.get(), "T & <T>");
    XmlHelper::SetApplicationAuthor (root.get(), "A");
    XmlHelper::SetApplicationDescription (root.get(), "Line 1\nLine 2");
    // The revision is stored as text and must read back as the same int.
    XmlHelper::SetApplicationSvnRev (root.get(), 927);
    // Setting the author again replaces the text of the existing Author child rather than adding a
    // second one, so there are 4 children in all.
    XmlHelper::SetApplicationAuthor (root.get(), "B");

    const auto reparsed = parse (root->toString());
    EXPECT_EQ (reparsed->getChildElementAllSubText ("Title", {}), "T & <T>");
    EXPECT_EQ (reparsed->getChildElementAllSubText ("Author", {}), "B");
    EXPECT_EQ (reparsed->getChildElementAllSubText ("Description", {}), "Line 1\nLine 2");
    EXPECT_EQ (XmlHelper::GetApplicationSvnRev (reparsed.get()), 927);
    EXPECT_EQ (reparsed->getNumChildElements(), 4);

    // A null root must be ignored without failing.
    XmlHelper::SetTextElement (nullptr, "Title", "x");
}

TEST (XmlHelper, GetApplicationSvnRevReadsTheLeadingInteger)
{
    struct Case
    {
        juce::String xml;
        int expected;
    };

    // Leading blanks are skipped. Reading stops at the first non-digit, so "927abc" gives 927.
    // Text inside CDATA counts. No digits, no text, or no SvnRevision child gives 0. A number
    // beyond the int range becomes the int maximum.
    const Case cases[] = {
        { "<Application><SvnRevision>582</SvnRevision></Application>", 582 },
        { "<Application><SvnRevision> 764 </SvnRevision></Application>", 764 },
        { "<Application><SvnRevision>927abc</SvnRevision></Application>", 927 },
        { "<Application><SvnRevision><![CDATA[529]]></SvnRevision></Application>", 529 },
        { "<Application><SvnRevision>abc</SvnRevision></Application>", 0 },
        { "<Application><SvnRevision/></Application>", 0 },
        { "<Application><Title>582</Title></Application>", 0 },
        { "<Application><SvnRevision>99999999999</SvnRevision></Application>", std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        EXPECT_EQ (XmlHelper::GetApplicationSvnRev (parse (c.xml).get()), c.expected);
    }

    // A null root reads as 0.
    EXPECT_EQ (XmlHelper::GetApplicationSvnRev (nullptr), 0);
}

//==============================================================================
TEST (XmlHelper, PatchFxXmlRetargetsTheTemplateBlocks)
{
    // These blocks come from the built-in device template 1 instead of literals. The check is that
    // PatchFxXml's table fits real blocks.
    const BinaryXmlWrapper store;
    const auto* device = store.GetDeviceTemplate (1);
    ASSERT_NE (device, nullptr);

    struct Case
    {
        int fxId, ch;
        juce::String expectedName;
        int expectedId;
        juce::String changedParameters;
    };

    // VD31 (26) goes to VD33 (68) on channel 2, where channel 3 gave VD34 (70). SingleBand1 (78)
    // goes to SingleBand4 (84) on channel 3. changedParameters lists "Name:Id" after patching,
    // only for parameters that changed.
    const Case cases[] = {
        { 22, 2, "EQ3 Preset", 64, {} },
        { 34, 3, "Apm4 Preset", 74, {} },
        { 12, 1, "PEQ2 Preset", 14, {} },
        { 26, 2, "VD33 Preset", 68, {} },
        { 78, 3, "SingleBand4 Preset", 84, {} },
        { 0, 1, "Router Preset", 0, "Input Gain 2:1 Output Gain 2A:5 Output Gain 2B:10 Output Gain 2C:14 Output Gain 2D:18" },
        { 32, 3, "Router1 Preset", 32, "Volume 4:3" },
        { 88, 2, "Delay1 Preset", 88, {} },
        { 20, 1, "Matrix4x4 Preset", 20, {} },
    };

    for (const auto& c : cases)
    {
        const auto* original = XmlHelper::FindFxWithId (device, c.fxId);
        ASSERT_NE (original, nullptr) << c.fxId;

        // Each block is also patched to channel 0. The result must be equivalent to the template
        // block.
        for (auto ch : { c.ch, 0 })
        {
            SCOPED_TRACE (original->getStringAttribute ("Name") + " to channel " + juce::String (ch));
            // A fresh copy for each channel keeps the template block untouched for the comparison
            // and for the next pass.
            juce::XmlElement block (*original);
            XmlHelper::PatchFxXml (&block, ch);

            if (ch == 0)
            {
                EXPECT_TRUE (block.isEquivalentTo (original, false));
                continue;
            }

            EXPECT_EQ (block.getStringAttribute ("Name"), c.expectedName);
            EXPECT_EQ (block.getIntAttribute ("Id"), c.expectedId);

            // Step values never change; names and Ids only where the table says so.
            juce::StringArray changed;
            // Patching never adds or removes parameters, so children can be compared index by
            // index.
            ASSERT_EQ (block.getNumChildElements(), original->getNumChildElements());
            for (int i = 0; i < block.getNumChildElements(); ++i)
            {
                const auto* before = original->getChildElement (i);
                const auto* after = block.getChildElement (i);
                EXPECT_EQ (after->getStringAttribute ("StepValue"), before->getStringAttribute ("StepValue"));
                if (! after->isEquivalentTo (before, false))
                    changed.add (after->getStringAttribute ("Name") + ":" + after->getStringAttribute ("Id"));
            }
            EXPECT_EQ (changed.joinIntoString (" "), c.changedParameters);
        }
    }
}

TEST (XmlHelper, PatchFromTemplateXmlAppliesAFactoryPresetToOneChannel)
{
    const BinaryXmlWrapper store;
    const auto* speakerPresets = store.GetArrayOf (SpeakerPresets);
    ASSERT_NE (speakerPresets, nullptr);

    // Every factory speaker preset is applied to a fresh copy of template 1 on channel 2.
    for (auto* preset : *speakerPresets)
    {
        SCOPED_TRACE (preset->getStringAttribute ("Name"));
        juce::XmlElement device (*store.GetDeviceTemplate (1));
        const auto blocksBefore = device.getChildByName ("TESSORA")->getNumChildElements();

        // A factory preset must always be accepted by the merge.
        ASSERT_TRUE (XmlHelper::PatchFromTemplateXml (&device, preset, 2));

        // Every block of the preset now lives in output 3's block, nothing was appended.
        EXPECT_EQ (device.getChildByName ("TESSORA")->getNumChildElements(), blocksBefore);
        for (auto* source : preset->getChildWithTagNameIterator ("EFFECT"))
        {
            // The same retargeting is done on a copy, to work out the Name and Id under which the
            // merged block should now sit in the device.
            juce::XmlElement retargeted (*source);
            XmlHelper::PatchFxXml (&retargeted, 2);
            const auto* target = XmlHelper::FindFxWithNameAndId (&device, retargeted.getStringAttribute ("Name"), retargeted.getIntAttribute ("Id"));
            ASSERT_NE (target, nullptr) << retargeted.getStringAttribute ("Name");

            for (auto* parameter : source->getChildWithTagNameIterator ("PARAMETER"))
            {
                const auto* merged = XmlHelper::FindChildWithId (target, "PARAMETER", parameter->getIntAttribute ("Id"));
                ASSERT_NE (merged, nullptr);
                // Each merged parameter must equal the preset's parameter in every attribute, not
                // only in its step value.
                EXPECT_TRUE (merged->isEquivalentTo (parameter, false));
            }
        }
    }
}
