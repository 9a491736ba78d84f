// Walks every embedded template and checks the structure that the panels, the preset codec
// and the EQ preset library rely on when they read templates.

#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"
#include "model/MatrixPresetFilter.h"

namespace
{
// Joins the attribute names in their stored order, so a comparison with an expected string checks
// which attributes exist, their order, and that no extra one is present.
juce::String attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names.joinIntoString (",");
}

bool isInteger (const juce::String& text)
{
    // Empty text is rejected; leading minus signs are trimmed before requiring digits only, so
    // "-12" and "0" pass while "1.5" or " 3" fail.
    return text.isNotEmpty() && text.trimCharactersAtStart ("-").containsOnly ("0123456789");
}

int countParameters (const juce::XmlElement& element)
{
    int count = 0;

    // A PARAMETER counts as one and is not searched further; any other child is searched
    // recursively, so parameters nested in groups are counted too.
    for (auto* child : element.getChildIterator())
        count += child->hasTagName ("PARAMETER") ? 1 : countParameters (*child);

    return count;
}

juce::String blockKey (const juce::XmlElement& block)
{
    // Gives for example "EFFECT EQ1 Preset 22"; a missing attribute leaves an empty field between
    // the spaces.
    return block.getTagName() + " " + block.getStringAttribute ("Name") + " " + block.getStringAttribute ("Id");
}

/** Every preset element of a template: the template itself, or the TESSORA children of
        its devices. */
juce::Array<const juce::XmlElement*> presetElementsOf (const juce::XmlElement& root)
{
    // A preset template is itself the preset element; device templates and applications hold
    // theirs under each Device.
    if (root.hasTagName ("TESSORA"))
        return { &root };

    juce::Array<const juce::XmlElement*> result;

    // For an application root this collects the first TESSORA of each Device child; a device root
    // has no Device children, so nothing is added here for it.
    for (auto* device : root.getChildWithTagNameIterator ("Device"))
        if (auto* tessora = device->getChildByName ("TESSORA"))
            result.add (tessora);

    // A device template's own TESSORA is picked up by this check.
    if (root.hasTagName ("Device"))
        if (auto* tessora = root.getChildByName ("TESSORA"))
            result.add (tessora);

    return result;
}

const juce::XmlElement* findBlock (const juce::XmlElement& tessora, const juce::String& name)
{
    // Matches on Name alone, for any tag, and returns the first hit, or null so callers can test
    // for presence.
    for (auto* child : tessora.getChildIterator())
        if (child->getStringAttribute ("Name") == name)
            return child;

    return nullptr;
}

const juce::XmlElement* findParameter (const juce::XmlElement& block, int id)
{
    // Only direct PARAMETER children are searched; a missing Id reads as -1, so it never matches
    // the ids the tests ask for.
    for (auto* parameter : block.getChildWithTagNameIterator ("PARAMETER"))
        if (parameter->getIntAttribute ("Id", -1) == id)
            return parameter;

    return nullptr;
}

juce::String stepsOf (const juce::XmlElement& block)
{
    juce::StringArray steps;

    // StepValue texts in document order, joined with commas; a missing StepValue leaves an empty
    // entry, so the string also pins the parameter count.
    for (auto* parameter : block.getChildWithTagNameIterator ("PARAMETER"))
        steps.add (parameter->getStringAttribute ("StepValue"));

    return steps.joinIntoString (",");
}

bool isEqBlock (const juce::String& name)
{
    // Accepts "EQ1 Preset" to "EQ4 Preset" and "PEQ1 Preset" to "PEQ4 Preset" only.
    for (int n = 1; n <= 4; ++n)
        if (name == "EQ" + juce::String (n) + " Preset" || name == "PEQ" + juce::String (n) + " Preset")
            return true;

    return false;
}

// Indexed by the StepValue of a band's type parameter; each entry lines up with the mask of the
// same index in eqEnable, e.g. index 6 is "Band" with mask 7, so gain, frequency and width all
// show text.
const char* const eqTypes[] = { "LoCut12", "LoCut6", "LoShelve12", "LoShelve9", "LoShelve6", "LoShelve3", "Band", "HiShelve3", "HiShelve6", "HiShelve9", "HiShelve12", "HiCut6", "HiCut12" };
const int eqEnable[] = { 2, 2, 3, 3, 3, 3, 7, 3, 3, 3, 3, 2, 2 }; // bit 0 gain, 1 frequency, 2 width

/** The shown frequency of an EQ frequency step: ISO R80 preferred numbers, three digits. */
juce::String frequencyText (int step)
{
    // Eighty mantissas per decade; the step picks an entry and a power of ten.
    static const int r80[] = { 100, 103, 106, 109, 112, 115, 118, 122, 125, 128, 132, 136, 140, 145, 150, 155, 160, 165, 170, 175, 180, 185, 190, 195, 200, 206, 212, 218, 224, 230, 236, 243, 250, 258, 265, 272, 280, 290, 300, 307, 315, 325, 335, 345, 355, 365, 375, 387, 400, 412, 425, 437, 450, 462, 475, 487, 500, 515, 530, 545, 560, 580, 600, 615, 630, 650, 670, 690, 710, 730, 750, 775, 800, 825, 850, 875, 900, 925, 950, 975 };
    // Each EQ step moves four places on the 80-per-decade axis, starting at 104. Step 12 gives
    // axis 152, entry 72 (800) and exponent 152/80 - 2 = -1 in integer division, so 80.0 Hz; step
    // 14 gives axis 160, entry 0 (100) and 10^0, so 100 Hz.
    const int axis = step * 4 + 104;
    const double hertz = r80[axis % 80] * std::pow (10.0, axis / 80 - 2);

    // Below 100 Hz one decimal is kept, so every range shows three significant digits: step 0
    // gives axis 104 and 200 x 0.1 = "20.0 Hz", while step 60 gives axis 344 and 200 x 100 = "20.0
    // kHz" through the last branch.
    if (hertz < 100.0)
        return juce::String (hertz, 1) + " Hz";
    if (hertz < 1000.0)
        return juce::String (juce::roundToInt (hertz)) + " Hz";
    if (hertz < 10000.0)
        return juce::String (hertz / 1000.0, 2) + " kHz";
    return juce::String (hertz / 1000.0, 1) + " kHz";
}
} // namespace

class TemplateConformance : public ::testing::Test
{
protected:
    // The wrapper is built once for the whole suite and shared by every test through the static
    // member; the tests only read from it.
    static void SetUpTestSuite() { store = std::make_unique<BinaryXmlWrapper>(); }
    static void TearDownTestSuite() { store.reset(); }

    // The type is narrowed to uint8 for GetArrayOf and the returned pointer is dereferenced
    // without a check, so the type must be one the store holds.
    static const juce::OwnedArray<juce::XmlElement>& list (int type) { return *store->GetArrayOf ((juce::uint8) type); }

    /** Every template with its type, in table order. */
    static juce::Array<std::pair<const juce::XmlElement*, int>> everyTemplate()
    {
        juce::Array<std::pair<const juce::XmlElement*, int>> result;

        // Types 0 to 9 in order; the device type is filled from GetDeviceTemplate for each device
        // type id instead of from list, so the result holds every root the walking tests visit.
        for (int type = 0; type < 10; ++type)
        {
            if (type == DeviceTemplates)
            {
                for (int i = 0; i < DeviceInfo::numTypes; ++i)
                    result.add ({ store->GetDeviceTemplate (i), type });
            }
            else
            {
                for (auto* element : list (type))
                    result.add ({ element, type });
            }
        }

        return result;
    }

    static inline std::unique_ptr<BinaryXmlWrapper> store;
};

TEST_F (TemplateConformance, EveryTemplateParsesIntoTheRootOfItsType)
{
    int rows = 0;

    // The binary table ends with a row whose data is null; rows counts the entries and also
    // indexes the parallel resource-name list for the trace.
    for (auto* row = xml::listOfBinaries(); row->data != nullptr; ++row, ++rows)
    {
        SCOPED_TRACE (xml::templateResourceNames()[rows]);
        // Each row is parsed afresh from its own bytes, so this checks the embedded text itself
        // rather than the store's copy.
        const auto parsed = juce::XmlDocument::parse (juce::String::fromUTF8 (row->data, row->size));
        ASSERT_NE (parsed, nullptr);

        // Application templates need an Application root, device templates a Device root, and
        // every other type a TESSORA root.
        const char* expectedTag = row->type == ApplicationTemplates ? "Application"
                                  : row->type == DeviceTemplates    ? "Device"
                                                                    : "TESSORA";
        EXPECT_EQ (parsed->getTagName(), expectedTag);
    }

    // The raw table and the store's view must agree: 112 templates in each.
    EXPECT_EQ (rows, 112);
    EXPECT_EQ (everyTemplate().size(), 112);
}

TEST_F (TemplateConformance, PresetTemplatesCarryTheirRootAttributes)
{
    // The loop steps through the enum values from OutputEqPresets to SpeakerPresets, so it relies
    // on those preset types being contiguous in the enum.
    for (int type = OutputEqPresets; type <= SpeakerPresets; ++type)
    {
        SCOPED_TRACE (type);
        juce::Array<int> ids;

        for (auto* preset : list (type))
        {
            SCOPED_TRACE (preset->getStringAttribute ("Name"));
            // The whole attribute list is compared in order; RS232 modifiers lack Id, and matrix
            // presets add the two minimum channel counts after it.
            juce::String expected = "Name,ProductName,ProductModelId,SVNRev,TessoraRev";

            if (type != Rs232Modifiers)
                expected << ",Id";
            if (type == MatrixPresets)
                expected << ",MinInChs,MinOutChs";

            EXPECT_EQ (attributeNames (*preset), expected);
            EXPECT_EQ (preset->getStringAttribute ("TessoraRev"), "2");
            EXPECT_TRUE (preset->getStringAttribute ("Name").isNotEmpty());

            if (type == Rs232Modifiers)
                continue;

            // Ids become combo-box item ids: unique, and never the ids of the "Custom..." items.
            const auto id = preset->getStringAttribute ("Id");
            ASSERT_TRUE (isInteger (id));
            EXPECT_GE (id.getIntValue(), 1);
            EXPECT_FALSE (ids.contains (id.getIntValue()));
            EXPECT_NE (id.getIntValue(), 10000);
            EXPECT_NE (id.getIntValue(), 10001);
            ids.add (id.getIntValue());
        }

        // Apart from speaker presets and RS232 modifiers, Ids must also run 1, 2, 3 and on in
        // table order, so the n-th preset has Id n.
        if (type != SpeakerPresets && type != Rs232Modifiers)
        {
            for (int i = 0; i < ids.size(); ++i)
                EXPECT_EQ (ids[i], i + 1);
        }
    }
}

TEST_F (TemplateConformance, EveryPresetElementIsWellFormed)
{
    for (const auto& [root, type] : everyTemplate())
    {
        // Covers preset templates and the TESSORA of every device in device templates and
        // applications alike.
        for (auto* tessora : presetElementsOf (*root))
        {
            SCOPED_TRACE (tessora->getStringAttribute ("Name"));
            // An empty preset stops this preset's checks at once, since the block loop below would
            // otherwise test nothing.
            ASSERT_GT (tessora->getNumChildElements(), 0);
            juce::StringArray keys;

            for (auto* block : tessora->getChildIterator())
            {
                SCOPED_TRACE (blockKey (*block));
                EXPECT_TRUE (juce::StringArray ({ "EFFECT", "MODIFIER", "CONTROLS", "MATRIXMOD" }).contains (block->getTagName()));
                // Only the first two attributes are fixed, Name then Id; blocks may carry more
                // after them.
                EXPECT_TRUE (attributeNames (*block).startsWith ("Name,Id"));
                ASSERT_TRUE (isInteger (block->getStringAttribute ("Id")));
                EXPECT_GE (block->getIntAttribute ("Id"), 0);
                EXPECT_GE (countParameters (*block), 1);

                // Uniqueness is per tag: an EFFECT and a MODIFIER may share Id 0, but two EFFECT
                // blocks may not.
                const auto key = block->getTagName() + " " + block->getStringAttribute ("Id");
                EXPECT_FALSE (keys.contains (key));
                keys.add (key);

                // Only direct PARAMETER children are checked here; nested ones in grouped blocks
                // are only counted above.
                for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
                {
                    EXPECT_EQ (attributeNames (*parameter), "Name,Id,DisplayValue,StepValue");
                    EXPECT_TRUE (isInteger (parameter->getStringAttribute ("Id")));
                    EXPECT_TRUE (isInteger (parameter->getStringAttribute ("StepValue")));

                    if (block->hasTagName ("CONTROLS"))
                    {
                        // CONTROLS names are padded with spaces to 17 characters, e.g. "GPI1 Mode"
                        // plus eight spaces, as the device template test compares by full name.
                        EXPECT_EQ (parameter->getStringAttribute ("Name").length(), 17);
                    }
                }
            }
        }
    }
}

TEST_F (TemplateConformance, MatrixModulationsHoldTheirFixedLayout)
{
    int found = 0;

    for (const auto& [root, type] : everyTemplate())
    {
        for (auto* tessora : presetElementsOf (*root))
        {
            for (auto* matrixMod : tessora->getChildWithTagNameIterator ("MATRIXMOD"))
            {
                ++found;
                // Integer division maps Id 20 to GPI 0 and Id 22 to GPI 1; any Id giving another
                // value stops this block's checks.
                const int gpi = (matrixMod->getIntAttribute ("Id") - 20) / 2;
                ASSERT_TRUE (gpi == 0 || gpi == 1);
                EXPECT_EQ (matrixMod->getStringAttribute ("Name"), "MatrixMod" + juce::String (gpi + 1));
                // Nine children: a source group first, then four pairs of an interval group and a
                // matrix step, as checked below.
                ASSERT_EQ (matrixMod->getNumChildElements(), 9);

                // The codec sends all parameters as one run: Ids 0..72 in document order.
                int nextId = 0;

                // Ids count on across the child groups rather than restarting in each, so a
                // missing or moved parameter shifts every later Id.
                for (auto* effect : matrixMod->getChildIterator())
                {
                    for (auto* parameter : effect->getChildWithTagNameIterator ("PARAMETER"))
                    {
                        // The source parameter is written without a text, as the GPI page makes it.
                        EXPECT_EQ (attributeNames (*parameter), nextId == 0 ? "Name,Id,StepValue" : "Name,Id,DisplayValue,StepValue");
                        EXPECT_EQ (parameter->getIntAttribute ("Id"), nextId++);
                    }
                }

                EXPECT_EQ (nextId, 73);
                // The source parameter's step tells which GPI the block belongs to: 2 for the
                // first, 3 for the second.
                EXPECT_EQ (matrixMod->getFirstChildElement()->getFirstChildElement()->getIntAttribute ("StepValue"), gpi + 2);

                // After the source group, child 2k-1 holds the limits of interval k and child 2k
                // is matrix step k, which also carries Id 2k.
                for (int k = 1; k <= 4; ++k)
                {
                    // Each limit shows step x 3.3 / 1024 with one decimal and a "V" suffix, e.g.
                    // step 1023 gives 3.296... shown as "3.3V".
                    for (auto* limit : matrixMod->getChildElement (2 * k - 1)->getChildIterator())
                        EXPECT_EQ (limit->getStringAttribute ("DisplayValue"), juce::String (limit->getIntAttribute ("StepValue") * 3.3 / 1024.0, 1) + "V");

                    EXPECT_EQ (matrixMod->getChildElement (2 * k - 1)->getStringAttribute ("Name"), "Interval Values " + juce::String (k));
                    EXPECT_EQ (matrixMod->getChildElement (2 * k)->getStringAttribute ("Name"), "Matrix Step " + juce::String (k));
                    EXPECT_EQ (matrixMod->getChildElement (2 * k)->getIntAttribute ("Id"), 2 * k);
                }
            }
        }
    }

    // At least one MATRIXMOD block must exist, so the layout checks above cannot pass by finding
    // nothing.
    EXPECT_GE (found, 1);
}

TEST_F (TemplateConformance, DeviceTemplatesHoldTheBlocksOfTheirType)
{
    // One string per device type id, listing each TESSORA block in document order as "tag name
    // Id:parameter count", with modifiers as "MODIFIER Id" only; order and content must match
    // exactly.
    const juce::String blocks[] = {
        "EFFECT Router Preset 0:25|EFFECT PEQ1 Preset 12:16|EFFECT PEQ2 Preset 14:16|EFFECT Matrix4x4 Preset 20:16|"
        "EFFECT EQ1 Preset 22:16|EFFECT EQ2 Preset 24:16|EFFECT VD31 Preset 26:46|EFFECT VD32 Preset 28:46|"
        "EFFECT Router1 Preset 32:4|EFFECT Apm1 Preset 34:1|EFFECT Apm2 Preset 36:1|EFFECT SingleBand1 Preset 78:4|"
        "EFFECT SingleBand2 Preset 80:4|EFFECT Delay1 Preset 88:1|EFFECT Delay2 Preset 90:1|"
        "MODIFIER 0|MODIFIER 2|MODIFIER 4|MODIFIER 6|CONTROLS Controls 0:3",

        "EFFECT Router Preset 0:25|EFFECT PEQ1 Preset 12:16|EFFECT PEQ2 Preset 14:16|EFFECT PEQ3 Preset 16:16|"
        "EFFECT PEQ4 Preset 18:16|EFFECT Matrix4x4 Preset 20:16|EFFECT EQ1 Preset 22:16|EFFECT EQ2 Preset 24:16|"
        "EFFECT VD31 Preset 26:46|EFFECT VD32 Preset 28:46|EFFECT Router1 Preset 32:4|EFFECT Apm1 Preset 34:1|"
        "EFFECT Apm2 Preset 36:1|EFFECT EQ3 Preset 64:16|EFFECT EQ4 Preset 66:16|EFFECT VD33 Preset 68:46|"
        "EFFECT VD34 Preset 70:46|EFFECT Apm3 Preset 72:1|EFFECT Apm4 Preset 74:1|EFFECT SingleBand1 Preset 78:4|"
        "EFFECT SingleBand2 Preset 80:4|EFFECT SingleBand3 Preset 82:4|EFFECT SingleBand4 Preset 84:4|"
        "EFFECT Delay1 Preset 88:1|EFFECT Delay2 Preset 90:1|EFFECT Delay3 Preset 92:1|EFFECT Delay4 Preset 94:1|"
        "MODIFIER 0|MODIFIER 2|MODIFIER 4|MODIFIER 6|MODIFIER 8|CONTROLS Controls 0:3",

        "EFFECT Router Preset 0:25|EFFECT PEQ1 Preset 12:16|EFFECT PEQ2 Preset 14:16|EFFECT Matrix4x4 Preset 20:16|"
        "EFFECT EQ1 Preset 22:16|EFFECT VD31 Preset 26:46|EFFECT Router1 Preset 32:4|EFFECT Apm1 Preset 34:1|"
        "EFFECT Apm2 Preset 36:1|EFFECT SingleBand1 Preset 78:4|EFFECT Apm3 Preset 68:1|EFFECT Apm4 Preset 70:1|"
        "EFFECT Delay1 Preset 88:1|MODIFIER 0|MODIFIER 2|MODIFIER 4|CONTROLS Controls 0:3",
    };
    // Indexed by device type id, like the blocks table above.
    const char* const presetNames[] = { "Korva300_2_PresetCustom", "Korva300_2M_PresetCustom", "Korva300_1_PresetCustom" };

    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
    {
        SCOPED_TRACE (typeId);
        const auto* device = store->GetDeviceTemplate (typeId);
        ASSERT_NE (device, nullptr);
        // The device element carries exactly name and model, in that order, and both equal the
        // device info name.
        EXPECT_EQ (attributeNames (*device), "name,model");
        EXPECT_EQ (device->getStringAttribute ("name"), DeviceInfo::getDeviceInfo (typeId).getName());
        EXPECT_EQ (device->getStringAttribute ("model"), DeviceInfo::getDeviceInfo (typeId).getName());

        const auto* tessora = device->getChildByName ("TESSORA");
        ASSERT_NE (tessora, nullptr);
        // TESSORA must be the last child of the device element.
        EXPECT_EQ (device->getChildElement (device->getNumChildElements() - 1), tessora);
        EXPECT_EQ (tessora->getStringAttribute ("Name"), presetNames[typeId]);

        juce::StringArray found;

        for (auto* block : tessora->getChildIterator())
        {
            // Only direct PARAMETER children take part in the Id run; the size recorded in the key
            // also counts nested parameters.
            const auto parameters = block->getChildWithTagNameIterator ("PARAMETER");
            const int size = countParameters (*block);
            found.add (block->hasTagName ("MODIFIER") ? "MODIFIER " + block->getStringAttribute ("Id")
                                                      : blockKey (*block) + ":" + juce::String (size));

            if (block->hasTagName ("MODIFIER"))
            {
                // Every modifier holds 13 parameters, counted through any nesting.
                EXPECT_EQ (size, 13) << blockKey (*block);
            }

            // Parameter Ids are one run: from 0, from 1 in CONTROLS, and the limiter's only
            // parameter is "V Lim" (Id 7), which the output panel reads by that Id.
            const bool isLimiter = block->getStringAttribute ("Name").startsWith ("Apm");
            // A block whose parameters are all nested has no direct PARAMETER children, so it
            // skips the Id run below.
            int nextId = block->hasTagName ("CONTROLS") ? 1 : isLimiter ? 7
                                                                        : 0;

            for (auto* parameter : parameters)
                EXPECT_EQ (parameter->getIntAttribute ("Id"), nextId++) << blockKey (*block);

            if (isLimiter)
            {
                EXPECT_EQ (block->getFirstChildElement()->getStringAttribute ("Name"), "V Lim");
            }
        }

        // The joined keys must equal the table string, so an extra, missing or reordered block
        // fails here.
        EXPECT_EQ (found.joinIntoString ("|"), blocks[typeId]);

        const auto* controls = tessora->getChildByName ("CONTROLS");
        ASSERT_NE (controls, nullptr);
        // Parameter steps of CONTROLS in document order; only type 2 differs, with step 2 on the
        // second GPI, matching its "Wake Up" text below.
        EXPECT_EQ (stepsOf (*controls), typeId == 2 ? "0,2,0" : "0,0,0");
        // The lookups below dereference their result, so Ids 1 to 3 must exist; the step string
        // above already requires exactly three parameters.
        EXPECT_EQ (findParameter (*controls, 1)->getStringAttribute ("Name"), "GPI1 Mode        ");
        EXPECT_EQ (findParameter (*controls, 1)->getStringAttribute ("DisplayValue"), "ADC");
        EXPECT_EQ (findParameter (*controls, 2)->getStringAttribute ("DisplayValue"), typeId == 2 ? "Wake Up" : "ADC");
        EXPECT_EQ (findParameter (*controls, 3)->getStringAttribute ("Name"), "GPO Mode         ");
        EXPECT_EQ (findParameter (*controls, 3)->getStringAttribute ("DisplayValue"), "Mute Status");
    }
}

TEST_F (TemplateConformance, DeviceTemplatesStartWithTheFactorySettings)
{
    // GPI labels per device type id; type 2's second GPI is labelled for wake, and type 1's first
    // also names OUT3.
    const char* const gpiLabels[][2] = { { "Level SPK1", "Level SPK2" }, { "Level SPK1/OUT3", "Level SPK2" }, { "Level SPK1", "Wake" } };
    const char* const outputLabels[] = { "SPK1", "SPK2", "OUT3", "OUT4" };

    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
    {
        SCOPED_TRACE (typeId);
        const auto info = DeviceInfo::getDeviceInfo (typeId);
        const auto* device = store->GetDeviceTemplate (typeId);
        ASSERT_NE (device, nullptr);

        juce::StringArray labels;

        // Collects port elements as tag, id and label, e.g. "GPI0=Level SPK1", in document order,
        // so ports must be listed as inputs, outputs, GPIs, then the GPO.
        for (auto* port : device->getChildIterator())
            if (juce::StringArray ({ "Input", "Output", "GPI", "GPO" }).contains (port->getTagName()))
                labels.add (port->getTagName() + port->getStringAttribute ("id") + "=" + port->getStringAttribute ("label"));

        juce::StringArray expected;

        for (int i = 0; i < info.getInputs(); ++i)
            expected.add ("Input" + juce::String (i) + "=IN" + juce::String (i + 1));
        for (int i = 0; i < info.getOutputs(); ++i)
            expected.add ("Output" + juce::String (i) + "=" + outputLabels[i]);

        expected.add ("GPI0=" + juce::String (gpiLabels[typeId][0]));
        expected.add ("GPI1=" + juce::String (gpiLabels[typeId][1]));
        expected.add ("GPO0=Normally Closed");
        EXPECT_EQ (labels, expected);

        const auto* inputs = device->getChildByName ("InputSelection");
        ASSERT_NE (inputs, nullptr);
        EXPECT_EQ (inputs->getNumChildElements(), info.getInputs());

        // Each input record has exactly id, Value and SelId in that order, set to "Line" with
        // SelId 1.
        for (auto* combo : inputs->getChildIterator())
            EXPECT_EQ (attributeNames (*combo) + ":" + combo->getStringAttribute ("Value") + ":" + combo->getStringAttribute ("SelId"), "id,Value,SelId:Line:1");

        const auto* outputs = device->getChildByName ("OutputSelection");
        ASSERT_NE (outputs, nullptr);
        // Three records per output: id o holds "Flat" with SelId 1, id o + 4 holds "Off", and id o
        // + 8 a value that must read 0.0; the -1 default makes a missing Value fail.
        EXPECT_EQ (outputs->getNumChildElements(), 3 * info.getOutputs());
        EXPECT_EQ (outputs->getChildByName ("Apm"), nullptr);

        for (int o = 0; o < info.getOutputs(); ++o)
        {
            EXPECT_EQ (outputs->getChildByAttribute ("id", juce::String (o))->getStringAttribute ("Value"), "Flat");
            EXPECT_EQ (outputs->getChildByAttribute ("id", juce::String (o))->getIntAttribute ("SelId"), 1);
            EXPECT_EQ (outputs->getChildByAttribute ("id", juce::String (o + 4))->getStringAttribute ("Value"), "Off");
            EXPECT_EQ (outputs->getChildByAttribute ("id", juce::String (o + 8))->getDoubleAttribute ("Value", -1.0), 0.0);
        }

        const auto* control = device->getChildByName ("ControlSelection");
        ASSERT_NE (control, nullptr);
        ASSERT_EQ (control->getNumChildElements(), 3);
        EXPECT_NE (control->getChildByName ("GPO"), nullptr);

        for (int gpi = 0; gpi < 2; ++gpi)
        {
            const auto* element = control->getChildByName ("GPI" + juce::String (gpi + 1));
            ASSERT_NE (element, nullptr);
            // Eleven children are required, but only children 0, 2 and 3 to 6 are checked, by
            // position.
            ASSERT_EQ (element->getNumChildElements(), 11);
            // Only the second GPI of type 2 defaults to wake mode; every other GPI defaults to
            // output level.
            const bool wake = typeId == 2 && gpi == 1;
            EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("Value"), wake ? "Wake" : "Output Level");
            EXPECT_EQ (element->getChildElement (0)->getIntAttribute ("SelId"), wake ? 5 : 2);
            EXPECT_EQ (element->getChildElement (2)->getStringAttribute ("Value"), "Closing Contact");
            EXPECT_EQ (element->getChildElement (2)->getIntAttribute ("SelId"), 1);

            juce::StringArray voltages;

            // Children 3 to 6 are compared by tag name and Value together.
            for (int k = 3; k <= 6; ++k)
                voltages.add (element->getChildElement (k)->getTagName() + " " + element->getChildElement (k)->getStringAttribute ("Value"));

            EXPECT_EQ (voltages.joinIntoString (","), "Voltage 1023,Voltage 0,Voltage 1025,Voltage 1025");
        }

        const auto* matrix = device->getChildByName ("MatrixSelection");
        ASSERT_NE (matrix, nullptr);
        // The first matrix record names the "Default" preset with SelId 1; the selection test
        // below checks that this Id carries that name.
        EXPECT_EQ (matrix->getChildElement (0)->getStringAttribute ("Value"), "Default");
        EXPECT_EQ (matrix->getChildElement (0)->getIntAttribute ("SelId"), 1);
    }
}

TEST_F (TemplateConformance, FactoryApplications)
{
    struct App
    {
        const char* title;
        int revision;
        const char* models; // one entry per device; "-" = no model attribute
    };

    // Rows follow store order: three default applications, one per model, then four whose devices
    // have no model attribute; "-,-" means two such devices.
    const App apps[] = {
        { "KORVA Default", 764, "KORVA" },
        { "KORVA M Default", 764, "KORVA M" },
        { "KORVA 70 Default", 764, "KORVA 70" },
        { "Meeting Rooms", 582, "-,-" },
        { "Retail/Commercial", 582, "-,-" },
        { "Two Mono Sources", 582, "-" },
        { "Two Stereo Sources", 582, "-" },
    };

    juce::StringArray korvaMBlocks;

    for (auto* block : store->GetDeviceTemplate (1)->getChildByName ("TESSORA")->getChildWithTagNameIterator ("EFFECT"))
        korvaMBlocks.add (blockKey (*block));

    ASSERT_EQ (list (ApplicationTemplates).size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        const auto& app = *list (ApplicationTemplates)[i];
        SCOPED_TRACE (apps[i].title);

        juce::StringArray children;

        // Distinct tag names in order of first appearance, so repeated Device children count once
        // while the other tags must appear in this order with no extras.
        for (auto* child : app.getChildIterator())
            children.addIfNotAlreadyThere (child->getTagName());

        EXPECT_EQ (children.joinIntoString (","), "Title,Author,Description,SvnRevision,Device");
        EXPECT_EQ (app.getChildElementAllSubText ("Title", {}), apps[i].title);
        EXPECT_EQ (app.getChildElementAllSubText ("SvnRevision", {}), juce::String (apps[i].revision));
        EXPECT_TRUE (app.getChildElementAllSubText ("Author", {}).isNotEmpty());
        EXPECT_TRUE (app.getChildElementAllSubText ("Description", {}).isNotEmpty());

        const auto models = juce::StringArray::fromTokens (apps[i].models, ",", {});
        int device = 0;

        for (auto* element : app.getChildWithTagNameIterator ("Device"))
        {
            SCOPED_TRACE (element->getStringAttribute ("name"));
            ASSERT_LT (device, models.size());
            // removeCharacters turns "-" into an empty model, the marker for a device written
            // without a model attribute.
            const auto model = models[device++].removeCharacters ("-");
            EXPECT_EQ (element->hasAttribute ("model"), model.isNotEmpty());
            EXPECT_TRUE (element->getStringAttribute ("name").isNotEmpty());

            // A device without a model is read as a "KORVA M", so it must be shaped as one.
            const auto info = DeviceInfo::getDeviceInfo (model.isEmpty() ? juce::String ("KORVA M") : model);
            const auto* templateDevice = store->GetDeviceTemplate (info.getTypeId());
            juce::StringArray blocks, expectedBlocks;

            // The device's EFFECT blocks must match, key by key and in order, those of the device
            // template of the same type.
            for (auto* block : element->getChildByName ("TESSORA")->getChildWithTagNameIterator ("EFFECT"))
                blocks.add (blockKey (*block));
            for (auto* block : templateDevice->getChildByName ("TESSORA")->getChildWithTagNameIterator ("EFFECT"))
                expectedBlocks.add (blockKey (*block));

            EXPECT_EQ (blocks, expectedBlocks);
            // Selection counts follow the type's ports: one input record per input, three output
            // records per output.
            EXPECT_EQ (element->getChildByName ("InputSelection")->getNumChildElements(), info.getInputs());
            EXPECT_EQ (element->getChildByName ("OutputSelection")->getNumChildElements(), 3 * info.getOutputs());
            EXPECT_NE (element->getChildByName ("ControlSelection")->getChildByName ("GPI1"), nullptr);
            EXPECT_NE (element->getChildByName ("ControlSelection")->getChildByName ("GPI2"), nullptr);
            EXPECT_NE (element->getChildByName ("MatrixSelection"), nullptr);
        }

        // Every listed model must be used, so the application has exactly as many Device children
        // as entries.
        EXPECT_EQ (device, models.size());
    }

    // The default applications are their device templates.
    for (int typeId = 0; typeId < 3; ++typeId)
        EXPECT_TRUE (list (ApplicationTemplates)[typeId]->getChildByName ("Device")->isEquivalentTo (store->GetDeviceTemplate (typeId), false));
}

TEST_F (TemplateConformance, TellingValues)
{
    // Four bands of type, gain, frequency and width steps; by the helpers above "6,240,19,22"
    // reads as Band, 0.0 dB (-24 + 24), 180 Hz (axis 180, entry 20, 10^0) and width 2.3.
    const juce::String flatBands = "6,240,19,22,6,240,26,19,6,240,32,19,6,240,38,22";
    // Differs from the flat bands only in the first band's frequency step, 12 instead of 19, so
    // 80.0 Hz instead of 180 Hz.
    const juce::String lineBands = "6,240,12,22,6,240,26,19,6,240,32,19,6,240,38,22";

    const auto& flat = *list (OutputEqPresets)[0];
    // The first output EQ preset holds exactly the EQ block and one limiter block.
    ASSERT_EQ (flat.getNumChildElements(), 2);
    EXPECT_EQ (blockKey (*flat.getChildElement (0)), "EFFECT EQ1 Preset 22");
    EXPECT_EQ (stepsOf (*flat.getChildElement (0)), flatBands);
    EXPECT_EQ (blockKey (*flat.getChildElement (1)), "EFFECT Apm1 Preset 34");

    juce::StringArray limiter;

    for (auto* parameter : flat.getChildElement (1)->getChildIterator())
        limiter.add (parameter->getStringAttribute ("Name") + "/" + parameter->getStringAttribute ("Id") + "/"
                     + parameter->getStringAttribute ("DisplayValue") + "/" + parameter->getStringAttribute ("StepValue"));

    // Parameters are listed as Name/Id/text/step in document order, so V Lim (Id 7) must come
    // before R Out (Id 4).
    EXPECT_EQ (limiter.joinIntoString (","), "V Lim/7/50.0 Vpk/500,R Out/4/4 R/40");

    const auto& lowCut = *findBlock (*list (OutputEqPresets)[1], "EQ1 Preset");
    // Cuts the string before the second band, which starts with type 6, leaving the first band:
    // LoCut12 at frequency step 14, i.e. 100 Hz, with gain and width shown as "-" because its mask
    // enables frequency only.
    EXPECT_EQ (stepsOf (lowCut).upToFirstOccurrenceOf (",6,", false, false), "0,240,14,22");
    EXPECT_EQ (findParameter (lowCut, 0)->getStringAttribute ("DisplayValue"), "LoCut12");
    EXPECT_EQ (findParameter (lowCut, 1)->getStringAttribute ("DisplayValue"), "-");
    EXPECT_EQ (findParameter (lowCut, 2)->getStringAttribute ("DisplayValue"), "100 Hz");
    EXPECT_EQ (findParameter (lowCut, 3)->getStringAttribute ("DisplayValue"), "-");

    // Every EQ preset starts with the same block: EQ1 for output presets, PEQ1 for input presets.
    for (auto* preset : list (OutputEqPresets))
        EXPECT_EQ (preset->getFirstChildElement()->getStringAttribute ("Name"), "EQ1 Preset");

    for (auto* preset : list (InputEqPresets))
        EXPECT_EQ (preset->getFirstChildElement()->getStringAttribute ("Name"), "PEQ1 Preset");

    EXPECT_EQ (stepsOf (*findBlock (*list (InputEqPresets)[0], "PEQ1 Preset")), flatBands);
    // Fixes the names and order of the first four input EQ presets.
    EXPECT_EQ (juce::StringArray ({ "Flat", "Low Cut", "High Cut", "SUB" }).joinIntoString (","),
               list (InputEqPresets)[0]->getStringAttribute ("Name") + "," + list (InputEqPresets)[1]->getStringAttribute ("Name") + ","
                   + list (InputEqPresets)[2]->getStringAttribute ("Name") + "," + list (InputEqPresets)[3]->getStringAttribute ("Name"));

    const auto& line = *list (InputChannelPresets)[0];
    ASSERT_EQ (line.getNumChildElements(), 2);
    const auto& router = *line.getChildElement (0);
    EXPECT_EQ (blockKey (router), "EFFECT Router Preset 0");
    // The router block of the first input channel preset holds only the first input gain, at step
    // 0.
    ASSERT_EQ (router.getNumChildElements(), 1);
    EXPECT_EQ (router.getChildElement (0)->getStringAttribute ("Name"), "Input Gain 1");
    EXPECT_EQ (router.getChildElement (0)->getStringAttribute ("DisplayValue"), "0.0 dB");
    EXPECT_EQ (stepsOf (router), "0");
    EXPECT_EQ (blockKey (*line.getChildElement (1)), "EFFECT PEQ1 Preset 12");
    EXPECT_EQ (stepsOf (*line.getChildElement (1)), lineBands);
    // Three significant digits, as the EQ dialog shows every frequency.
    EXPECT_EQ (findParameter (*line.getChildElement (1), 2)->getStringAttribute ("DisplayValue"), "80.0 Hz");

    const auto& vocal = *findBlock (*list (InputChannelPresets)[1], "PEQ1 Preset");
    // The second input channel preset starts with the same type, gain and frequency steps as the
    // low-cut output band above; its later values are not fixed here.
    EXPECT_TRUE (stepsOf (vocal).startsWith ("0,240,14,"));
}

TEST_F (TemplateConformance, MatrixPresets)
{
    const struct
    {
        const char* name;
        int minIn, minOut;
    } expected[] = { { "Default", 4, 4 }, { "Mono 1", 1, 1 }, { "Mono 2", 2, 1 }, { "Mono 3", 3, 1 }, { "Mono 4", 4, 1 }, { "Mono 1+2", 2, 1 }, { "Mono 3+4", 4, 1 }, { "Mono All", 4, 1 }, { "Stereo 1/2", 2, 2 }, { "Stereo 3/4", 4, 2 }, { "Stereo Mix", 4, 2 }, { "Mute", 1, 1 } };

    ASSERT_EQ (list (MatrixPresets).size(), 12);

    for (int i = 0; i < 12; ++i)
    {
        const auto& preset = *list (MatrixPresets)[i];
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (preset.getStringAttribute ("Name"), expected[i].name);
        EXPECT_EQ (preset.getIntAttribute ("MinInChs"), expected[i].minIn);
        EXPECT_EQ (preset.getIntAttribute ("MinOutChs"), expected[i].minOut);
        ASSERT_EQ (preset.getNumChildElements(), 1);

        const auto& block = *preset.getFirstChildElement();
        EXPECT_EQ (blockKey (block), "EFFECT Matrix4x4 Preset 20");
        // Sixteen gain points, one per input and output pair.
        ASSERT_EQ (block.getNumChildElements(), 16);

        for (int p = 0; p < 16; ++p)
        {
            const auto* parameter = block.getChildElement (p);
            EXPECT_EQ (parameter->getIntAttribute ("Id"), p);
            // Parameter p links input p % 4 + 1 to output p / 4 + 1, e.g. p = 6 is "In3 to Out2".
            EXPECT_EQ (parameter->getStringAttribute ("Name"), "In" + juce::String (p % 4 + 1) + " to Out" + juce::String (p / 4 + 1));
        }
    }

    // Point o x 4 + i: input i+1 to output o+1.
    EXPECT_EQ (stepsOf (*list (MatrixPresets)[0]->getFirstChildElement()), "0,-61,-61,-61,-61,0,-61,-61,-12,-12,-61,-61,-12,-12,-61,-61");
    // Mono 1 puts input 1 at step 0 on all four outputs and every other point at -61.
    EXPECT_EQ (stepsOf (*list (MatrixPresets)[1]->getFirstChildElement()), "0,-61,-61,-61,0,-61,-61,-61,0,-61,-61,-61,0,-61,-61,-61");
    // Stereo 1/2 routes input 1 to outputs 1 and 3 and input 2 to outputs 2 and 4.
    EXPECT_EQ (stepsOf (*list (MatrixPresets)[8]->getFirstChildElement()), "0,-61,-61,-61,-61,0,-61,-61,0,-61,-61,-61,-61,0,-61,-61");
    // Mute sets every point to -61.
    EXPECT_EQ (stepsOf (*list (MatrixPresets)[11]->getFirstChildElement()), "-61,-61,-61,-61,-61,-61,-61,-61,-61,-61,-61,-61,-61,-61,-61,-61");
}

TEST_F (TemplateConformance, MatrixGainsShowTheirDecibels)
{
    int checked = 0;

    // The walk stops at each matching block and descends into every other element, so matrix
    // blocks are found at any depth in any root.
    const std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
    {
        for (auto* child : element.getChildIterator())
        {
            const auto name = child->getStringAttribute ("Name");

            if (child->hasTagName ("EFFECT") && (name == "Matrix4x4 Preset" || name.startsWith ("Matrix Step ")))
            {
                for (auto* parameter : child->getChildWithTagNameIterator ("PARAMETER"))
                {
                    const int step = parameter->getIntAttribute ("StepValue");
                    // Each step is half a decibel shown with one decimal, e.g. -12 gives "-6.0 dB"
                    // and -61 gives "-30.5 dB".
                    EXPECT_EQ (parameter->getStringAttribute ("DisplayValue"), juce::String (step * 0.5, 1) + " dB") << name;
                    // Allowed steps are -61 to 0, plus 1.
                    EXPECT_TRUE (step == 1 || (step >= -61 && step <= 0)) << name;
                    ++checked;
                }
            }
            else
            {
                walk (*child);
            }
        }
    };

    for (const auto& [root, type] : everyTemplate())
        walk (*root);

    // The matrix presets alone give 12 x 16 = 192 points, so a larger count shows the walk also
    // reached device and application blocks.
    EXPECT_GT (checked, 12 * 16);
}

TEST_F (TemplateConformance, EqTextsFollowTheBandType)
{
    int checked = 0;

    for (const auto& [root, type] : everyTemplate())
    {
        for (auto* tessora : presetElementsOf (*root))
        {
            for (auto* block : tessora->getChildWithTagNameIterator ("EFFECT"))
            {
                if (! isEqBlock (block->getStringAttribute ("Name")))
                    continue;

                SCOPED_TRACE (tessora->getStringAttribute ("Name") + " " + block->getStringAttribute ("Name"));
                // Four bands of four parameters each: type, gain, frequency, width.
                ASSERT_EQ (block->getNumChildElements(), 16);

                for (int band = 0; band < 4; ++band)
                {
                    auto text = [&] (int offset)
                    { return block->getChildElement (4 * band + offset)->getStringAttribute ("DisplayValue"); };
                    auto step = [&] (int offset)
                    { return block->getChildElement (4 * band + offset)->getIntAttribute ("StepValue"); };

                    // The type step must index the 13 entries of eqTypes and eqEnable.
                    ASSERT_TRUE (juce::isPositiveAndBelow (step (0), 13));
                    const int uses = eqEnable[step (0)];
                    EXPECT_EQ (text (0), eqTypes[step (0)]);
                    // Gain text is -24 + 0.1 x step with one decimal, e.g. 240 gives "0.0 dB"; a
                    // type whose mask lacks the bit shows "-" instead.
                    EXPECT_EQ (text (1), (uses & 1) ? juce::String (-24.0 + 0.1 * step (1), 1) + " dB" : "-");
                    EXPECT_EQ (text (2), (uses & 2) ? frequencyText (step (2)) : "-");
                    // Width text is 0.1 + 0.1 x step with one decimal and a trailing space, e.g.
                    // 22 gives "2.3 ".
                    EXPECT_EQ (text (3), (uses & 4) ? juce::String (0.1 + 0.1 * step (3), 1) + " " : "-");
                    // The ranges give gains of -24.0 to +24.0 dB, frequencies of 20.0 Hz to 20.0
                    // kHz through frequencyText, and widths of 0.1 to 6.0.
                    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (step (1), 480));
                    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (step (2), 60));
                    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (step (3), 59));
                    ++checked;
                }
            }
        }
    }

    // More than 200 bands must have been checked, so the walk reached many templates.
    EXPECT_GT (checked, 200);
}

TEST_F (TemplateConformance, GpiTargetsDriveTheOutputGainsOfTheirMask)
{
    // Every non-zero four-bit output mask, in table order: singles, then pairs, then triples, then
    // all four.
    const int masks[] = { 1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15 };
    const char* const outputs[] = { "SPK1", "SPK2", "OUT3", "OUT4" };

    ASSERT_EQ (list (GpiTargetPresets).size(), 15);

    for (int i = 0; i < 15; ++i)
    {
        const auto& preset = *list (GpiTargetPresets)[i];
        juce::StringArray names;
        int slot = 0;

        for (int k = 0; k < 4; ++k)
        {
            // Bit k selects output k; selected outputs take slots in rising order, so mask 5 gives
            // SPK1 in slot 0 (Id 4) and OUT3 in slot 1 (Id 6).
            if ((masks[i] & (1 << k)) == 0)
                continue;

            names.add (outputs[k]);
            const auto* modifier = preset.getChildElement (slot);
            ASSERT_NE (modifier, nullptr);
            EXPECT_EQ (modifier->getTagName(), "MODIFIER");
            EXPECT_EQ (modifier->getIntAttribute ("Id"), 4 + 2 * slot);
            EXPECT_EQ (countParameters (*modifier), 13);
            // Parameters 0 and 1 are the same in every modifier; parameter 2 names output gain k +
            // 1 with step 13 + k, so OUT3 (k = 2) uses 15.
            EXPECT_EQ (findParameter (*modifier, 0)->getIntAttribute ("StepValue"), 2);
            EXPECT_EQ (findParameter (*modifier, 1)->getStringAttribute ("DisplayValue"), "Router Preset");
            EXPECT_EQ (findParameter (*modifier, 1)->getIntAttribute ("StepValue"), 0);
            EXPECT_EQ (findParameter (*modifier, 2)->getStringAttribute ("DisplayValue"), "Output Gain " + juce::String (k + 1) + "C");
            EXPECT_EQ (findParameter (*modifier, 2)->getIntAttribute ("StepValue"), 13 + k);
            ++slot;
        }

        EXPECT_EQ (preset.getNumChildElements(), slot);
        // The name lists the selected outputs joined by " and ", e.g. "SPK1 and OUT3".
        EXPECT_EQ (preset.getStringAttribute ("Name"), names.joinIntoString (" and "));
    }
}

TEST_F (TemplateConformance, ModifierSetsOfTheRs232AndSelectorTemplates)
{
    ASSERT_EQ (list (Rs232Modifiers).size(), 1);
    const auto& rs232 = *list (Rs232Modifiers)[0];
    EXPECT_EQ (rs232.getStringAttribute ("Name"), "RS232_MODIFIERS");
    // The RS232 template has no Id, matching its exception in the root attribute test.
    EXPECT_FALSE (rs232.hasAttribute ("Id"));
    ASSERT_EQ (rs232.getNumChildElements(), 4);

    for (int i = 0; i < 4; ++i)
    {
        const auto* modifier = rs232.getChildElement (i);
        EXPECT_EQ (modifier->getTagName(), "MODIFIER");
        // Modifier i has Id 4 + 2i and source step 6 + i, so the fourth (i = 3) has Id 10, step 9
        // and text "RS232 Pot 4".
        EXPECT_EQ (modifier->getIntAttribute ("Id"), 4 + 2 * i);
        EXPECT_EQ (findParameter (*modifier, 0)->getIntAttribute ("StepValue"), 6 + i);
        EXPECT_EQ (findParameter (*modifier, 0)->getStringAttribute ("DisplayValue"), "RS232 Pot " + juce::String (i + 1));
        EXPECT_EQ (findParameter (*modifier, 2)->getIntAttribute ("StepValue"), 13 + i);
    }

    for (auto* selector : list (GpiSelectorPresets))
    {
        SCOPED_TRACE (selector->getStringAttribute ("Name"));
        ASSERT_EQ (selector->getNumChildElements(), 16);

        for (int i = 0; i < 16; ++i)
        {
            const auto* modifier = selector->getChildElement (i);
            EXPECT_EQ (modifier->getTagName(), "MODIFIER");
            // Selector modifiers use the even Ids from 16 to 46.
            EXPECT_EQ (modifier->getIntAttribute ("Id"), 16 + 2 * i);
            // paddedRight pads the number on the right to two characters, so i = 0 gives "Mod 9
            // Preset" and i = 1 gives "Mod 10 Preset".
            EXPECT_EQ (modifier->getStringAttribute ("Name"), juce::String ("Mod ") + juce::String (i + 9).paddedRight (' ', 2) + " Preset");
            EXPECT_EQ (countParameters (*modifier), 13);
        }
    }
}

TEST_F (TemplateConformance, SpeakerPresets)
{
    const auto& speakers = list (SpeakerPresets);
    ASSERT_EQ (speakers.size(), 60);

    const auto& flat = *speakers[0];
    EXPECT_EQ (flat.getStringAttribute ("Name"), "Flat");
    EXPECT_EQ (flat.getIntAttribute ("Id"), 1);
    // The flat speaker preset is first, with Id 1, and holds its VD31 block at Id 26.
    ASSERT_NE (findBlock (flat, "VD31 Preset"), nullptr);
    EXPECT_EQ (findBlock (flat, "VD31 Preset")->getIntAttribute ("Id"), 26);

    int full = 0, eqOnly = 0, previousId = 0;
    bool inTableOrder = true;

    for (auto* speaker : speakers)
    {
        SCOPED_TRACE (speaker->getStringAttribute ("Name"));
        juce::StringArray blocks;

        for (auto* block : speaker->getChildIterator())
            blocks.add (blockKey (*block) + ":" + juce::String (block->getNumChildElements()));

        const auto shape = blocks.joinIntoString (",");

        // Each speaker preset must have one of two shapes, compared by full key and direct child
        // count: the full set, or the EQ block alone; any other shape is reported.
        if (shape == "EFFECT EQ1 Preset 22:16,EFFECT Apm1 Preset 34:2,EFFECT VD31 Preset 26:46,EFFECT SingleBand1 Preset 78:4")
            ++full;
        else if (shape == "EFFECT EQ1 Preset 22:16")
            ++eqOnly;
        else
            ADD_FAILURE() << shape;

        const int id = speaker->getIntAttribute ("Id");
        // Ids other than the flat preset's lie from 2 to 65.
        EXPECT_TRUE (speaker == &flat || (id >= 2 && id <= 65));
        inTableOrder = inTableOrder && id > previousId;
        previousId = id;

        if (auto* limiter = findBlock (*speaker, "Apm1 Preset"))
        {
            EXPECT_EQ (limiter->getFirstChildElement()->getStringAttribute ("Name"), "V Lim");
            EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (limiter->getFirstChildElement()->getIntAttribute ("StepValue"), 500));
        }
    }

    // 52 + 8 = 60, so every speaker preset matched one of the two shapes.
    EXPECT_EQ (full, 52);
    EXPECT_EQ (eqOnly, 8);
    // Ids must not rise strictly through the table, so the speaker table is checked to be in an
    // order other than Id order.
    EXPECT_FALSE (inTableOrder);
}

TEST_F (TemplateConformance, SelectionsNameExistingPresets)
{
    // The panels restore their combo boxes from these records by preset Id.
    auto presetName = [] (const juce::OwnedArray<juce::XmlElement>& presets, int id)
    {
        // Returns the Name of the first preset with that Id, or "(none)", so an unknown SelId
        // fails with a readable value.
        for (auto* preset : presets)
            if (preset->getIntAttribute ("Id") == id)
                return preset->getStringAttribute ("Name");

        return juce::String ("(none)");
    };

    auto check = [] (const juce::XmlElement* record, const juce::String& expectedName)
    {
        // An ASSERT inside the lambda only returns from the lambda, so the test goes on with the
        // next record.
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->getStringAttribute ("Value"), expectedName) << record->toString();
    };

    juce::Array<const juce::XmlElement*> devices;

    // Checks the device templates first, then each Device of every application.
    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
        devices.add (store->GetDeviceTemplate (typeId));

    for (auto* app : list (ApplicationTemplates))
        for (auto* device : app->getChildWithTagNameIterator ("Device"))
            devices.add (device);

    for (auto* device : devices)
    {
        SCOPED_TRACE (device->getStringAttribute ("name"));
        // A device without a model attribute is read as "KORVA M", as in the application test.
        const auto info = DeviceInfo::getDeviceInfo (device->getStringAttribute ("model", "KORVA M"));

        for (auto* combo : device->getChildByName ("InputSelection")->getChildIterator())
            check (combo, presetName (list (InputChannelPresets), combo->getIntAttribute ("SelId")));

        // Only ComboBox children are checked against the speaker presets; other output records are
        // skipped.
        for (auto* combo : device->getChildByName ("OutputSelection")->getChildWithTagNameIterator ("ComboBox"))
            check (combo, presetName (list (SpeakerPresets), combo->getIntAttribute ("SelId")));

        auto* matrix = device->getChildByName ("MatrixSelection")->getChildElement (0);
        check (matrix, presetName (list (MatrixPresets), matrix->getIntAttribute ("SelId")));

        // GPI matrix choices are checked against the presets MatrixPresetFilter keeps for this
        // device's input and output counts, not against the full matrix list.
        MatrixPresetFilter fitting (info.getInputs(), info.getOutputs(), *store);

        for (auto* gpi : device->getChildByName ("ControlSelection")->getChildIterator())
        {
            if (gpi->hasTagName ("GPO"))
                continue;

            // The records with ids 7 to 10 of each GPI must name a preset in the filtered list.
            for (int id = 7; id <= 10; ++id)
            {
                auto* combo = gpi->getChildByAttribute ("id", juce::String (id));
                check (combo, presetName (fitting.GetArray(), combo->getIntAttribute ("SelId")));
            }
        }
    }
}
