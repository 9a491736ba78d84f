#include <gtest/gtest.h>

#include "model/EmbeddedResources.h"
#include "model/ParameterMetadata.h"
#include "model/XmlHelper.h"

namespace
{
/** True for the 4-band EQ blocks, whose parameters the metadata records describe: "PEQn Preset"
    and "EQn Preset", or a nameless block with one of their Ids. */
bool isEqBlock (const juce::XmlElement& block)
{
    const auto name = block.getStringAttribute ("Name");
    const int id = block.getIntAttribute ("Id", -1);

    for (int channel = 0; channel < 4; ++channel)
    {
        const auto number = juce::String (channel + 1);

        if (name.isNotEmpty() ? (name == "PEQ" + number + " Preset" || name == "EQ" + number + " Preset")
                              : (id == XmlHelper::m_peqFxIds[channel] || id == XmlHelper::m_eqFxIds[channel]))
            return true;
    }

    return false;
}

/** Whether a band of that type uses the parameter (1 gain, 2 frequency, 3 width): cuts set
    only the frequency, shelves gain and frequency, the band filter all three. The EQ dialog
    shows a parameter the band does not use as "-", and writes that text. */
bool bandUses (int typeStep, int parameter)
{
    constexpr int usedMask[13] = { 2, 2, 3, 3, 3, 3, 7, 3, 3, 3, 3, 2, 2 };
    return typeStep < 0 || typeStep > 12 || (usedMask[typeStep] & (1 << (parameter - 1))) != 0;
}

void collectEqBlocks (const juce::XmlElement& element, juce::Array<const juce::XmlElement*>& blocks)
{
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("EFFECT") && isEqBlock (*child))
            blocks.add (child);
        else
            collectEqBlocks (*child, blocks);
    }
}
} // namespace

TEST (TemplateDisplayValues, EqualTheLibraryTextOfTheirStepsOrShowAnUnusedParameter)
{
    Meta_SetDefSuffixes();
    int checked = 0;

    for (const auto& resourceName : EmbeddedResources::names())
    {
        if (! resourceName.endsWith ("_xml"))
            continue;

        auto document = juce::parseXML (EmbeddedResources::find (resourceName).toString());
        ASSERT_NE (document, nullptr) << resourceName;

        juce::Array<const juce::XmlElement*> blocks;
        collectEqBlocks (*document, blocks);

        for (auto* block : blocks)
        {
            for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
            {
                const int id = parameter->getIntAttribute ("Id", -1);
                const int step = parameter->getIntAttribute ("StepValue");
                const auto shown = parameter->getStringAttribute ("DisplayValue");
                ASSERT_TRUE (id >= 0 && id < 16) << resourceName << ", " << block->getStringAttribute ("Name");

                char expected[64] = "-";
                const auto* type = XmlHelper::FindChildWithId (block, "PARAMETER", id - id % 4);
                ASSERT_NE (type, nullptr) << resourceName << ", " << block->getStringAttribute ("Name");

                if (id % 4 == 0 || bandUses (type->getIntAttribute ("StepValue"), id % 4))
                {
                    ASSERT_EQ (Meta_StepToDisplay (PeqMetaPreset, (unsigned) id, step, 0, expected, sizeof (expected)), 0);
                }

                EXPECT_EQ (shown, juce::String (expected))
                    << resourceName << ", " << block->getStringAttribute ("Name") << ", parameter " << id << ", step " << step;
                ++checked;
            }
        }
    }

    EXPECT_GT (checked, 0) << "no EQ block in any embedded template";
}
