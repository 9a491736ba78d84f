/*
 * Tests that MatrixPresetFilter, built from input and output channel counts and a BinaryXmlWrapper
 * store, keeps as its own array the store's matrix presets that fit those counts. Presets may
 * carry MinInChs and MinOutChs attributes. A preset passes when both counts are at least those
 * minimums, and a missing attribute counts as zero. A default-constructed store supplies the
 * built-in preset set used by the first two tests.
 */
#include <gtest/gtest.h>

#include "model/MatrixPresetFilter.h"

namespace
{
// Collects the Name attributes in array order, so the expected strings check order as well as
// membership.
juce::StringArray namesOf (const juce::OwnedArray<juce::XmlElement>& presets)
{
    juce::StringArray names;

    for (auto* preset : presets)
        names.add (preset->getStringAttribute ("Name"));

    return names;
}
} // namespace

TEST (MatrixPresetFilter, KeepsThePresetsThatFitTheChannelCounts)
{
    struct Case
    {
        int inputs, outputs;
        const char* expected;
    };

    // Each row lists the presets kept, in store order. With 4 in and 4 out every built-in preset
    // is kept, and with 0 in and 0 out none is.
    const Case cases[] = {
        { 2, 2, "Mono 1,Mono 2,Mono 1+2,Stereo 1/2,Mute" }, // KORVA
        { 2, 1, "Mono 1,Mono 2,Mono 1+2,Mute" }, // KORVA 70
        { 3, 1, "Mono 1,Mono 2,Mono 3,Mono 1+2,Mute" },
        { 4, 4, "Default,Mono 1,Mono 2,Mono 3,Mono 4,Mono 1+2,Mono 3+4,Mono All,Stereo 1/2,Stereo 3/4,Stereo Mix,Mute" },
        { 1, 4, "Mono 1,Mute" },
        { 0, 0, "" },
    };

    BinaryXmlWrapper store;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out");
        MatrixPresetFilter filter (c.inputs, c.outputs, store);
        EXPECT_EQ (namesOf (filter.GetArray()).joinIntoString (","), c.expected);
    }
}

TEST (MatrixPresetFilter, HoldsDeepCopiesOfTheStoresPresets)
{
    BinaryXmlWrapper store;
    MatrixPresetFilter filter (4, 4, store);
    const auto& originals = *store.GetArrayOf (MatrixPresets);

    // With 4 in and 4 out nothing is filtered, so the copies line up one to one with the store's
    // presets.
    ASSERT_EQ (filter.GetArray().size(), originals.size());

    for (int i = 0; i < originals.size(); ++i)
    {
        // Pointers differ while the content matches, so the filter holds deep copies. Renaming one
        // copy leaves the store's first preset still named Default.
        EXPECT_NE (filter.GetArray()[i], originals[i]);
        EXPECT_TRUE (filter.GetArray()[i]->isEquivalentTo (originals[i], false));
    }

    filter.GetArray()[0]->setAttribute ("Name", "Edited");
    EXPECT_EQ (originals[0]->getStringAttribute ("Name"), "Default");
}

TEST (MatrixPresetFilter, MissingChannelCountsCountAsZero)
{
    const juce::String presets[] = {
        "<TESSORA Name=\"Anywhere\" Id=\"1\"/>",
        "<TESSORA Name=\"Four in\" Id=\"2\" MinInChs=\"4\"/>",
        "<TESSORA Name=\"Two out\" Id=\"3\" MinOutChs=\"2\"/>",
    };
    // Each row points at the UTF-8 bytes of one preset string, with its byte length and the
    // MatrixPresets category.
    const xml::BinaryRow rows[] = {
        { presets[0].toRawUTF8(), (juce::int32) presets[0].getNumBytesAsUTF8(), MatrixPresets },
        { presets[1].toRawUTF8(), (juce::int32) presets[1].getNumBytesAsUTF8(), MatrixPresets },
        { presets[2].toRawUTF8(), (juce::int32) presets[2].getNumBytesAsUTF8(), MatrixPresets },
        { nullptr, 0, 0 },
    };
    BinaryXmlWrapper store (rows);

    // With 0 and 0 only the preset without minimums fits. With 1 in and 2 out "Two out" fits but
    // "Four in" does not, and with 4 in and 1 out it is the other way round.
    EXPECT_EQ (namesOf (MatrixPresetFilter (0, 0, store).GetArray()).joinIntoString (","), "Anywhere");
    EXPECT_EQ (namesOf (MatrixPresetFilter (1, 2, store).GetArray()).joinIntoString (","), "Anywhere,Two out");
    EXPECT_EQ (namesOf (MatrixPresetFilter (4, 1, store).GetArray()).joinIntoString (","), "Anywhere,Four in");
}
