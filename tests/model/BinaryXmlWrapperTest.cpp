/*
 * Tests the store that parses the embedded template XML into per-type lists and device templates.
 * The fixture's tests share one default store; the loading test builds its own store over a
 * hand-made row table, ended by a row with null data, to see what loading keeps and drops. The
 * table tests cross-check the generated row table against the embedded resources and the template
 * files on disk. The thread test reads fresh stores from several threads at once.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/EmbeddedResources.h"
#include "support/TestSupport.h"

#include <thread>
#include <vector>

namespace
{
// Joins the given attribute of each element with commas, in list order, so one string comparison
// checks both contents and order; an element without the attribute adds an empty entry.
juce::String namesOf (const juce::OwnedArray<juce::XmlElement>& list, const char* attribute = "Name")
{
    juce::StringArray names;

    for (auto* element : list)
        names.add (element->getStringAttribute (attribute));

    return names.joinIntoString (",");
}

// The size counts the UTF-8 bytes without the terminating null. The pointer comes from the text,
// so the text must stay alive while the row is read; the loading test keeps its texts in an array
// for that.
xml::BinaryRow rowOf (const juce::String& text, int type)
{
    return { text.toRawUTF8(), (juce::int32) text.getNumBytesAsUTF8(), type };
}
} // namespace

class BinaryXmlWrapperTest : public ::testing::Test
{
protected:
    // Built once before the suite's first test and dropped after its last, so the fixture's tests
    // share a single parse.
    static void SetUpTestSuite() { store = std::make_unique<BinaryXmlWrapper>(); }
    static void TearDownTestSuite() { store.reset(); }

    static inline std::unique_ptr<BinaryXmlWrapper> store;
};

TEST_F (BinaryXmlWrapperTest, HoldsEveryTypeInTableOrderWithoutNullEntries)
{
    // Type 0's names come from a Title child, the other types' from a Name attribute; the expected
    // names are joined by bars in table order.
    const std::pair<int, const char*> types[] = {
        { 0, "KORVA Default|KORVA M Default|KORVA 70 Default|Meeting Rooms|Retail/Commercial|Two Mono Sources|Two Stereo Sources" },
        { 2, "Flat|Low Cut|High Cut|SUB" },
        { 3, "Line|Vocal 100Hz CUT" },
        { 4, "Default|Mono 1|Mono 2|Mono 3|Mono 4|Mono 1+2|Mono 3+4|Mono All|Stereo 1/2|Stereo 3/4|Stereo Mix|Mute" },
        { 5, "SPK1|SPK2|OUT3|OUT4|SPK1 and SPK2|SPK1 and OUT3|SPK1 and OUT4|SPK2 and OUT3|SPK2 and OUT4|OUT3 and OUT4|"
             "SPK1 and SPK2 and OUT3|SPK1 and SPK2 and OUT4|SPK1 and OUT3 and OUT4|SPK2 and OUT3 and OUT4|"
             "SPK1 and SPK2 and OUT3 and OUT4" },
        { 6, "Flat|Low Cut|High Cut|SUB" },
        { 7, "RS232_MODIFIERS" },
        { 8, "Stereo: Mute , 1/2 , 3/4|Stereo: Mute , 1/2 , Mix , 3/4|Mono: Mute , 1+2 , All , 3+4|Mono: 1 , 2 , 3 , 4" },
    };

    // Sums the list sizes so that the final check can account for every row of the table.
    int total = 0;

    for (const auto& [type, names] : types)
    {
        SCOPED_TRACE (type);
        const auto* list = store->GetArrayOf ((juce::uint8) type);
        ASSERT_NE (list, nullptr);
        EXPECT_FALSE (list->contains (nullptr));

        juce::StringArray found;

        for (auto* element : *list)
            found.add (type == 0 ? element->getChildElementAllSubText ("Title", {}) : element->getStringAttribute ("Name"));

        EXPECT_EQ (found.joinIntoString ("|"), names);
        total += list->size();
    }

    const auto* speakers = store->GetArrayOf (SpeakerPresets);
    ASSERT_NE (speakers, nullptr);
    EXPECT_EQ (speakers->size(), 60);
    EXPECT_FALSE (speakers->contains (nullptr));
    EXPECT_EQ (speakers->getFirst()->getStringAttribute ("Name"), "Flat");

    int devices = 0;

    // Counts device templates by asking for increasing ids until the first null, which relies on
    // the ids running from 0 without a gap.
    while (store->GetDeviceTemplate (devices) != nullptr)
        ++devices;

    EXPECT_EQ (devices, 3);
    // The lists and the devices together must account for all 112 rows, so no row is lost or
    // counted twice.
    EXPECT_EQ (total + speakers->size() + devices, 112);
}

TEST_F (BinaryXmlWrapperTest, DeviceTemplatesAreReachedOnlyByTypeId)
{
    for (int typeId = 0; typeId < 3; ++typeId)
    {
        const auto* device = store->GetDeviceTemplate (typeId);
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTagName(), "Device");
        EXPECT_EQ (device->getStringAttribute ("model"), (juce::StringArray { "KORVA", "KORVA M", "KORVA 70" })[typeId]);
    }

    // Ids out of range, negative included, give null rather than an element.
    for (int typeId : { -1, 3, 100 })
        EXPECT_EQ (store->GetDeviceTemplate (typeId), nullptr) << typeId;

    for (int type : { 1, 10, 11, 255 })
        EXPECT_EQ (store->GetArrayOf ((juce::uint8) type), nullptr) << type;
}

TEST_F (BinaryXmlWrapperTest, EachCallGivesTheSameList)
{
    // The same pointer on each call: the list is handed out, not rebuilt per call.
    EXPECT_EQ (store->GetArrayOf (InputChannelPresets), store->GetArrayOf (InputChannelPresets));
    EXPECT_EQ (namesOf (*store->GetArrayOf (InputChannelPresets)), "Line,Vocal 100Hz CUT");
    EXPECT_EQ (namesOf (*store->GetArrayOf (InputChannelPresets), "Id"), "1,2");
}

TEST (BinaryXmlWrapperTable, NamesEveryTemplateFileOnce)
{
    const auto tableNames = xml::templateResourceNames();
    EXPECT_EQ (tableNames.size(), 112);

    juce::StringArray unique (tableNames);
    // A case-sensitive removal; any shrinking would mean a name appears twice.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), tableNames.size());

    // Each .xml file directly in the source template folder must be in the table, and the counts
    // must match, so no file is left out or added.
    const auto files = amplora::test::sourceFile ("resources/templates").findChildFiles (juce::File::findFiles, false, "*.xml");
    EXPECT_EQ (files.size(), tableNames.size());

    for (const auto& file : files)
        EXPECT_TRUE (tableNames.contains (file.getFileNameWithoutExtension() + "_xml")) << file.getFileName();

    int rows = 0;

    // Walks the row table up to its null-data terminator, pairing row i with name i, so both
    // tables must be in the same order; each row must point at the very bytes of the resource of
    // that name and carry a type from 0 to 9.
    for (auto* row = xml::listOfBinaries(); row->data != nullptr; ++row, ++rows)
    {
        const auto resource = EmbeddedResources::find (tableNames[rows]);
        EXPECT_EQ (row->data, resource.data) << tableNames[rows];
        EXPECT_EQ ((size_t) row->size, resource.size);
        EXPECT_TRUE (juce::isPositiveAndBelow (row->type, 10));
    }

    EXPECT_EQ (rows, 112);
}

TEST (BinaryXmlWrapperTable, TemplatesArePlainXmlWithADeclaration)
{
    for (auto* row = xml::listOfBinaries(); row->data != nullptr; ++row)
        EXPECT_TRUE (juce::String::fromUTF8 (row->data, row->size).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST (BinaryXmlWrapperLoading, LeavesOutWhatDoesNotParseAndUnknownTypes)
{
    // One valid text, one with an unclosed quote, one not XML, one empty, one valid but placed
    // under unknown types, one more valid, and a device.
    const juce::String texts[] = {
        "<TESSORA Name=\"First\" Id=\"1\"/>",
        "<TESSORA Name=\"Broken Id=2/>",
        "not xml at all",
        "",
        "<TESSORA Name=\"Unknown type\" Id=\"3\"/>",
        "<TESSORA Name=\"Second\" Id=\"4\"/>",
        "<Device name=\"Only device\"/>",
    };
    // Rows 4 and 5 put one text under types 10 and -1, which loading must drop; the row after the
    // terminator must never be read, or First would appear twice.
    const xml::BinaryRow rows[] = {
        rowOf (texts[0], OutputEqPresets),
        rowOf (texts[1], OutputEqPresets),
        rowOf (texts[2], OutputEqPresets),
        rowOf (texts[3], OutputEqPresets),
        rowOf (texts[4], 10),
        rowOf (texts[4], -1),
        rowOf (texts[5], OutputEqPresets),
        rowOf (texts[6], DeviceTemplates),
        { nullptr, 0, 0 },
        rowOf (texts[0], OutputEqPresets), // after the end of the table
    };

    BinaryXmlWrapper store (rows);
    const auto* list = store.GetArrayOf (OutputEqPresets);

    ASSERT_NE (list, nullptr);
    // Only the two texts that parse under a known type survive, in row order.
    EXPECT_EQ (namesOf (*list), "First,Second");
    ASSERT_NE (store.GetDeviceTemplate (0), nullptr);
    EXPECT_EQ (store.GetDeviceTemplate (0)->getStringAttribute ("name"), "Only device");
    EXPECT_EQ (store.GetDeviceTemplate (1), nullptr);

    // Every other type below 10 still has a list, left empty rather than null.
    for (int type = 0; type < 10; ++type)
    {
        if (type != OutputEqPresets && type != DeviceTemplates)
        {
            EXPECT_TRUE (store.GetArrayOf ((juce::uint8) type)->isEmpty()) << type;
        }
    }
}

// The default store parses on a worker thread: readers on several threads at once all wait
// for the whole parse, and a store dropped before its parse ends lets the worker finish first.
TEST (BinaryXmlWrapperWorker, FirstReadersOnSeveralThreadsSeeEveryTemplate)
{
    // A store read from this thread alone gives the names every reader must see.
    const BinaryXmlWrapper reference;
    const auto expected = namesOf (*reference.GetArrayOf (SpeakerPresets));

    // Repeated, since a race between readers and the parse may show only now and then.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const BinaryXmlWrapper store;
        std::vector<juce::String> seen (4);
        std::vector<std::thread> readers;

        // Each reader writes only its own slot of seen, so the threads share nothing but the
        // store.
        for (auto& names : seen)
            readers.emplace_back ([&store, &names]
                                  { names = namesOf (*store.GetArrayOf (SpeakerPresets)); });

        for (auto& reader : readers)
            reader.join();

        for (const auto& names : seen)
            EXPECT_EQ (names, expected);

        EXPECT_NE (store.GetDeviceTemplate (2), nullptr);
    }

    // Stores made and destroyed at once, with no read; destruction must neither crash nor hang.
    for (int attempt = 0; attempt < 3; ++attempt)
        BinaryXmlWrapper dropped;
}
