/*
 * Checks the table of product rows that ProductCatalogue::GetRows returns, and the two helpers
 * built on it. The tests check that USB product ids, model ids and MIDI names do not clash, that
 * bootloader entries derive from application entries, that MakeProduct carries a row and its
 * firmware into a product, and that IsCompatible pairs each model id with exactly one device type
 * id.
 */
#include <gtest/gtest.h>

#include "device/ProductCatalogue.h"

#include <set>

TEST (ProductCatalogue, EveryModelShowsUniquelyOnUsbAndMidi)
{
    std::set<int> modelIds, productIds;
    std::set<juce::String> midiNames;

    for (const auto& row : ProductCatalogue::GetRows())
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.bootLoaderPid, row.applicationPid - 1);
        // Bootloader entries follow from the application entries: the PID is one lower and the
        // MIDI name gains a " Boot" suffix.
        EXPECT_EQ (juce::String (row.bootLoaderMidiName), juce::String (row.applicationMidiName) + " Boot");
        // std::set::insert reports false in .second when the value was already present, so any
        // duplicate fails here.
        EXPECT_TRUE (modelIds.insert (row.modelId).second);
        EXPECT_TRUE (productIds.insert (row.applicationPid).second);
        // Both PIDs go into one set, so a row's bootloader PID may not equal any other row's
        // application PID either.
        EXPECT_TRUE (productIds.insert (row.bootLoaderPid).second);
        EXPECT_TRUE (midiNames.insert (row.applicationMidiName).second);
    }
}

TEST (ProductCatalogue, SeventyVoltModelsKeepTheirSuffixOutOfTheMidiNames)
{
    for (const auto& row : ProductCatalogue::GetRows())
    {
        const juce::String name (row.name);
        // upToFirstOccurrenceOf returns the whole string when "-70" is absent, so names without
        // the suffix must equal their MIDI name exactly.
        EXPECT_EQ (juce::String (row.applicationMidiName), name.upToFirstOccurrenceOf ("-70", false, false)) << name;
    }
}

TEST (ProductCatalogue, MakeProductCopiesEveryFieldAndTheFirmware)
{
    // Takes the fifth row by index, so reordering the table changes which row the expectations
    // below meet.
    const auto& row = ProductCatalogue::GetRows()[4];
    const FirmwareBaseClass firmware ("Korva300_1", "1.3.0", 924);
    const auto product = ProductCatalogue::MakeProduct (row, firmware);

    EXPECT_EQ (product.m_Name, "Korva 300/1-70");
    EXPECT_EQ (product.m_Platform, "Varnek");
    EXPECT_EQ (product.m_ApplicationPid, 0x4011);
    EXPECT_EQ (product.m_BootLoaderPid, 0x4010);
    EXPECT_EQ (product.m_ModelId, 18);
    EXPECT_EQ (product.m_ApplicationMidiName, "Korva 300/1");
    EXPECT_EQ (product.m_BootLoaderMidiName, "Korva 300/1 Boot");
    EXPECT_EQ (product.m_Firmware.getName(), "Korva300_1");
    EXPECT_EQ (product.m_Firmware.getRevision(), 924);
}

TEST (ProductCatalogue, CompatibilityOfEveryModelWithEveryDeviceType)
{
    // Device type ids: 0 "KORVA", 1 "KORVA M", 2 "KORVA 70"; -1 and 3 are no type.
    const struct
    {
        const char* model;
        juce::uint8 modelId;
        int compatibleType;
    } cases[] = {
        { "Korva 300/2M", 119, 1 },
        { "Korva 150/2M", 4, 1 },
        { "Korva 300/2", 5, 0 },
        { "Korva 150/2", 6, 0 },
        { "Korva 300/1-70", 18, 2 },
        { "Korva 150/1-70", 19, 2 },
        { "Korva 75/1-70", 30, 2 },
        { "Korva 75/2", 31, 0 },
        { "Korva 75/2M", 32, 1 },
        { "no model", 0, -99 },
        { "unknown model", 7, -99 },
    };

    // Each model id is tried against every type from -1 to 3. IsCompatible must hold for the
    // listed type only, and -99 makes every type fail.
    for (const auto& c : cases)
        for (int type = -1; type <= 3; ++type)
            EXPECT_EQ (ProductCatalogue::IsCompatible (type, c.modelId), type == c.compatibleType) << c.model << ", type " << type;

    // The row count and the match below tie the table to the catalogue. Any added row must also
    // get a case here.
    ASSERT_EQ (ProductCatalogue::GetRows().size(), 9u);
    for (const auto& row : ProductCatalogue::GetRows())
        EXPECT_TRUE (std::any_of (std::begin (cases), std::end (cases), [&row] (const auto& c)
                                  { return c.modelId == row.modelId && juce::String (c.model) == row.name; }))
            << row.name;
}
