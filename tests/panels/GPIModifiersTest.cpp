/*
 * Checks how GPIModifiers places, reuses and disables a preset's MODIFIER children as a GPI page
 * changes its output-level choice or RS232 mode. describe reduces each modifier to "Id Name:
 * source -> target", taken from its parameters 0 and 2, and modifiersOf lists those in document
 * order, so a whole preset compares as one vector of strings. The fixture owns a preset that
 * starts with no children plus the shared templates, and its helpers hand setOutLevelTSXml and
 * setRS232TSXml the template arrays they read. Steps within one test run on the same preset, so
 * each expectation rests on what the earlier steps left.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "panels/GPIModifiers.h"
#include "support/XmlText.h"

using amplora::test::parseXml;

namespace
{
// Sources as describe renders them, step value then display text; the trailing spaces belong to
// the display text and are compared as they are.
const juce::String gpi1 = "[2 GPI 1 Pot        ]";
const juce::String gpi2 = "[3 GPI 2 Pot        ]";
// A disabled source has step value -1, the value the other tests treat as marking a free slot.
const juce::String off = "[-1 (disabled.1)]";

// RS232 pot sources carry step value 5 + control, so rs232 (1) is "[6 RS232 Pot 1]" and rs232 (4)
// is "[9 RS232 Pot 4]".
juce::String rs232 (int control) { return "[" + juce::String (5 + control) + " RS232 Pot " + juce::String (control) + "]"; }

juce::String describe (const juce::XmlElement& modifier)
{
    // Looks up the first child whose Id equals id; a missing parameter prints "[none]" and a
    // missing attribute prints as empty, which gives "[3 ]" in the target test.
    auto parameter = [&] (int id)
    {
        const auto* p = modifier.getChildByAttribute ("Id", juce::String (id));
        return p == nullptr ? juce::String ("[none]") : "[" + p->getStringAttribute ("StepValue") + " " + p->getStringAttribute ("DisplayValue") + "]";
    };

    // Parameter 1 is left out, so it never affects a comparison.
    return modifier.getStringAttribute ("Id") + " " + modifier.getStringAttribute ("Name") + ": " + parameter (0) + " -> " + parameter (2);
}

/** The preset's MODIFIERs in document order. */
std::vector<juce::String> modifiersOf (const juce::XmlElement& preset)
{
    std::vector<juce::String> found;

    for (auto* modifier : preset.getChildWithTagNameIterator ("MODIFIER"))
        found.push_back (describe (*modifier));

    return found;
}

/** A live modifier in slot s driven by a level pot, as the device templates hold in slots 0
    and 1. */
juce::String potModifier (int slot)
{
    // Id is twice the slot, so slot 2 is Id 4 and slot 8 is Id 16; step value 0 in parameter 0
    // marks the source as live rather than disabled.
    return "<MODIFIER Name=\"Mod\" Id=\"" + juce::String (2 * slot) + "\"><PARAMETER Id=\"0\" DisplayValue=\"Level L Pot\" StepValue=\"0\"/>"
           + "<PARAMETER Id=\"2\" DisplayValue=\"Output Gain 1A\" StepValue=\"5\"/></MODIFIER>";
}

class GPIModifierSlots : public ::testing::Test
{
protected:
    // outputs is a bit mask in the order SPK1, SPK2, OUT3, OUT4, as the output-order cases show: 3
    // picks SPK1 and SPK2, and 4 picks OUT3.
    void outputLevel (int gpiIndex, juce::uint8 outputs) { ::GPIModifiers::setOutLevelTSXml (m_preset.get(), gpiIndex, outputs, targets()); }
    void rs232Mode (int gpiIndex, bool on) { ::GPIModifiers::setRS232TSXml (m_preset.get(), gpiIndex, on, m_templates->GetArrayOf (Rs232Modifiers)); }
    // The output-level targets, indexed by what outputLevelTemplateIndex returns.
    const juce::OwnedArray<juce::XmlElement>* targets() const { return m_templates->GetArrayOf (GpiTargetPresets); }

    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    // Tests that need other modifiers in place replace this preset before calling the helpers.
    std::unique_ptr<juce::XmlElement> m_preset = parseXml ("<TESSORA Name=\"Stage\"/>");
};
} // namespace

TEST_F (GPIModifierSlots, EachChangeOfAPageRebuildsItsModifiersInTheLowestFreeSlots)
{
    // Traced: mask 3 on GPI 1 fills the lowest free slots 2 and 3 (Ids 4 and 6); GPI 2 with mask 4
    // takes slot 4 (Id 8) and points at a D gain; repeating GPI 1's change re-adds its two
    // modifiers after GPI 2's; mask 0 sets their sources to -1 in place; RS232 then reuses slots 2
    // and 3 and continues at 5 and 6, passing slot 4 because GPI 2 still drives it.
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::vector<juce::String> modifiers;
    } steps[] = {
        { "GPI 1 Output Level SPK1 and SPK2", [&]
          { outputLevel (0, 3); }, //
          { "4 Mod 3 Preset: " + gpi1 + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + gpi1 + " -> [14 Output Gain 2C]" } },
        { "GPI 2 Output Level OUT3 drives the D gains", [&]
          { outputLevel (1, 4); }, //
          { "4 Mod 3 Preset: " + gpi1 + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + gpi1 + " -> [14 Output Gain 2C]", //
            "8 Mod 5 Preset: " + gpi2 + " -> [19 Output Gain 3D]" } },
        { "a knob on GPI 1 places the same slots again, at the end", [&]
          { outputLevel (0, 3); }, //
          { "8 Mod 5 Preset: " + gpi2 + " -> [19 Output Gain 3D]", //
            "4 Mod 3 Preset: " + gpi1 + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + gpi1 + " -> [14 Output Gain 2C]" } },
        { "GPI 1 No Function leaves its modifiers disabled in place", [&]
          { outputLevel (0, 0); }, //
          { "8 Mod 5 Preset: " + gpi2 + " -> [19 Output Gain 3D]", //
            "4 Mod 3 Preset: " + off + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + off + " -> [14 Output Gain 2C]" } },
        { "GPI 1 RS232 reuses the disabled slots and skips the live one", [&]
          { rs232Mode (0, true); }, //
          { "8 Mod 5 Preset: " + gpi2 + " -> [19 Output Gain 3D]", //
            "4 Mod 3 Preset: " + rs232 (1) + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + rs232 (2) + " -> [14 Output Gain 2C]", //
            "10 Mod 6 Preset: " + rs232 (3) + " -> [15 Output Gain 3C]", //
            "12 Mod 7 Preset: " + rs232 (4) + " -> [16 Output Gain 4C]" } },
        { "GPI 2's page leaves RS232 to GPI 1's, on or off", [&]
          { rs232Mode (1, true); rs232Mode (1, false); }, //
          { "8 Mod 5 Preset: " + gpi2 + " -> [19 Output Gain 3D]", //
            "4 Mod 3 Preset: " + rs232 (1) + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + rs232 (2) + " -> [14 Output Gain 2C]", //
            "10 Mod 6 Preset: " + rs232 (3) + " -> [15 Output Gain 3C]", //
            "12 Mod 7 Preset: " + rs232 (4) + " -> [16 Output Gain 4C]" } },
        { "GPI 1 leaving RS232 disables all four", [&]
          { rs232Mode (0, false); }, //
          { "8 Mod 5 Preset: " + gpi2 + " -> [19 Output Gain 3D]", //
            "4 Mod 3 Preset: " + off + " -> [13 Output Gain 1C]", //
            "6 Mod 4 Preset: " + off + " -> [14 Output Gain 2C]", //
            "10 Mod 6 Preset: " + off + " -> [15 Output Gain 3C]", //
            "12 Mod 7 Preset: " + off + " -> [16 Output Gain 4C]" } },
    };

    // Order matters: each change acts on the preset the previous steps left.
    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ (modifiersOf (*m_preset), step.modifiers) << step.what;
    }
}

TEST_F (GPIModifierSlots, WhatFindsNoFreeSlotIsNotPlaced)
{
    // With slots 2 to 8 (Ids 4 to 16) live, slot 9 (Id 18) is the only free one.
    juce::String sevenLive;

    for (int slot = 2; slot <= 8; ++slot)
        sevenLive << potModifier (slot);

    m_preset = parseXml ("<TESSORA>" + sevenLive + "</TESSORA>");
    // Mask 3 asks for two targets; the first, 1C, lands in slot 9 and the second is dropped.
    outputLevel (0, 3);

    ASSERT_EQ (modifiersOf (*m_preset).size(), 8u) << "one slot left for two targets";
    EXPECT_EQ (modifiersOf (*m_preset).back(), "18 Mod 10 Preset: " + gpi1 + " -> [13 Output Gain 1C]");

    const auto full = modifiersOf (*m_preset);
    // Neither GPI 2's output level nor GPI 1's RS232 mode finds a slot, so the preset stays as it
    // was.
    outputLevel (1, 4);
    rs232Mode (0, true);
    EXPECT_EQ (modifiersOf (*m_preset), full) << "slots 2 to 9 all live";
    EXPECT_EQ (GPIModifiers::findFreeModifier (m_preset.get()), -1);
}

TEST_F (GPIModifierSlots, OutputChoicesFindTheirTargetsInTheFourOutputOrder)
{
    const struct
    {
        juce::uint8 outputs;
        int position;
        const char* targetName;
    } cases[] = {
        { 1, 0, "SPK1" },
        { 3, 4, "SPK1 and SPK2" }, // a KORVA's third choice
        { 4, 2, "OUT3" },
        { 12, 9, "OUT3 and OUT4" },
        { 15, 14, "SPK1 and SPK2 and OUT3 and OUT4" },
        { 0, -1, nullptr },
        { 16, -1, nullptr },
    };

    for (const auto& c : cases)
    {
        // Masks 0 and 16 yield -1; 16 lies outside the four output bits.
        EXPECT_EQ (GPIModifiers::outputLevelTemplateIndex (c.outputs), c.position) << (int) c.outputs;

        if (c.targetName != nullptr)
        {
            EXPECT_EQ ((*targets())[c.position]->getStringAttribute ("Name"), c.targetName) << (int) c.outputs;
        }
    }

    // With index -1 nothing is looked up and nothing is placed.
    outputLevel (0, 16);
    EXPECT_TRUE (modifiersOf (*m_preset).empty()) << "an output choice without a target places nothing";
}

TEST_F (GPIModifierSlots, FreeSlotsStartAtTwoAndADisabledOneIsTakenOutForReuse)
{
    // Slot 0 (Id 0), slot 1 (Id 2) and slot 3 (Id 6) are disabled, slot 2 (Id 4) is live, and an
    // EFFECT shares Id 6.
    m_preset = parseXml ("<TESSORA>"
                         "<MODIFIER Id=\"0\"><PARAMETER Id=\"0\" StepValue=\"-1\"/></MODIFIER>"
                         "<MODIFIER Id=\"2\"><PARAMETER Id=\"0\" StepValue=\"-1\"/></MODIFIER>"
                         + potModifier (2) + //
                         "<MODIFIER Id=\"6\"><PARAMETER Id=\"0\" StepValue=\"-1\"/></MODIFIER>"
                         "<EFFECT Id=\"6\"/>"
                         "</TESSORA>");

    // Slots 0 and 1 are never offered even when disabled, and live slot 2 is passed over, so the
    // answer is 3.
    EXPECT_EQ (GPIModifiers::findFreeModifier (m_preset.get()), 3);
    // Five children before, four after: only the disabled MODIFIER with Id 6 goes, while the
    // EFFECT with the same Id is untouched.
    EXPECT_EQ (m_preset->getNumChildElements(), 4) << "the disabled slot 3 is removed, slots 0 and 1 and the EFFECT stay";
    // The second call finds the slot empty rather than disabled and returns it again.
    EXPECT_EQ (GPIModifiers::findFreeModifier (m_preset.get()), 3) << "nothing placed yet, so the slot is still free";

    auto empty = parseXml ("<TESSORA><MODIFIER Id=\"4\"/></TESSORA>");
    // A MODIFIER without parameters counts as free, so slot 2 is returned.
    EXPECT_EQ (GPIModifiers::findFreeModifier (empty.get()), 2) << "a modifier without parameters drives nothing";
    EXPECT_EQ (GPIModifiers::findFreeModifier (nullptr), -1);
}

TEST_F (GPIModifierSlots, OnlyTheDrivingGpiOrRs232ModifiersAreDisabled)
{
    m_preset = parseXml ("<TESSORA>"
                         "<MODIFIER Id=\"4\"><PARAMETER Id=\"0\" DisplayValue=\"GPI 1 Pot        \" StepValue=\"2\"/></MODIFIER>"
                         "<MODIFIER Id=\"6\"><PARAMETER Id=\"0\" DisplayValue=\"GPI 2 Pot        \" StepValue=\"3\"/></MODIFIER>"
                         "<MODIFIER Id=\"8\"><PARAMETER Id=\"0\" DisplayValue=\"RS232 Pot 1\" StepValue=\"6\"/></MODIFIER>"
                         "<MODIFIER Id=\"10\"><PARAMETER Id=\"0\" DisplayValue=\"spare\" StepValue=\"10\"/></MODIFIER>"
                         "<MODIFIER Id=\"12\"><PARAMETER Id=\"0\" DisplayValue=\"next\" StepValue=\"11\"/></MODIFIER>"
                         "<MODIFIER Id=\"14\"/>"
                         "</TESSORA>");

    auto sources = [&]
    {
        juce::StringArray steps;

        for (auto* modifier : m_preset->getChildWithTagNameIterator ("MODIFIER"))
            steps.add (modifier->getFirstChildElement() != nullptr ? modifier->getFirstChildElement()->getStringAttribute ("StepValue") : "none");

        return steps.joinIntoString (" ");
    };

    // Only the source with step value 3 (GPI 2) becomes -1; GPI 1's source and the modifier
    // without parameters are left alone.
    GPIModifiers::freeGPIModifiersInXml (m_preset.get(), 1);
    EXPECT_EQ (sources(), "2 -1 6 10 11 none");
    // The RS232 sweep disables step values 6 and 10 and keeps 11, so it goes by step value:
    // "spare" is disabled while "next" is not.
    GPIModifiers::freeRS232ModifiersInXml (m_preset.get());
    EXPECT_EQ (sources(), "2 -1 -1 -1 11 none");
    GPIModifiers::freeGPIModifiersInXml (m_preset.get(), 0);
    EXPECT_EQ (sources(), "-1 -1 -1 -1 11 none");

    // Null presets must be accepted and ignored; these calls pass by not crashing.
    GPIModifiers::freeGPIModifiersInXml (nullptr, 0);
    GPIModifiers::freeRS232ModifiersInXml (nullptr);
    GPIModifiers::setOutLevelTSXml (nullptr, 0, 3, targets());
    GPIModifiers::setRS232TSXml (nullptr, 0, true, m_templates->GetArrayOf (Rs232Modifiers));
}

TEST (GPIModifierTargets, GPI2RetargetsTheCGainsToTheDGains)
{
    const struct
    {
        int step;
        const char* text;
        juce::String expected;
    } cases[] = {
        { 13, "Output Gain 1C", "[17 Output Gain 1D]" },
        { 16, "Output Gain 4C", "[20 Output Gain 4D]" },
        { 12, "Output Gain 4B", "[12 Output Gain 4B]" },
        { 17, "Output Gain 1D", "[17 Output Gain 1D]" },
    };

    for (const auto& c : cases)
    {
        // A modifier with GPI 2 as source (step 3) and one target parameter whose step and text
        // come from the case.
        auto modifier = parseXml ("<MODIFIER Id=\"4\"><PARAMETER Id=\"0\" StepValue=\"3\"/><PARAMETER Id=\"2\" DisplayValue=\""
                                  + juce::String (c.text) + "\" StepValue=\"" + juce::String (c.step) + "\"/></MODIFIER>");
        // C gains move four steps up to their D gain, 13 to 17 and 16 to 20, with the text
        // following; a B gain or a D gain stays as it was.
        GPIModifiers::OutputGainCToD (modifier.get());
        // There is no Name and no source DisplayValue, hence "4 : [3 ]".
        EXPECT_EQ (describe (*modifier), "4 : [3 ] -> " + c.expected) << c.step;
    }

    auto noTarget = parseXml ("<MODIFIER Id=\"4\"><PARAMETER Id=\"0\" StepValue=\"3\"/></MODIFIER>");
    GPIModifiers::OutputGainCToD (noTarget.get());
    GPIModifiers::OutputGainCToD (nullptr);
    // Without a target parameter, or with null, nothing is added or removed.
    EXPECT_EQ (noTarget->getNumChildElements(), 1);
}
