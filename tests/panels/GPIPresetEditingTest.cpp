/*
 * Checks GPIPresetEditing's pure helpers and its MATRIXMOD handling. IntervalsFromKnobs splits the
 * 0..1023 reading range among up to four knob values, ReadingToVoltageText shows a reading as
 * volts, and SetControlsGPIMode rewrites one GPI's mode parameter in the preset's CONTROLS.
 * CreateNewMatrixMod builds a matrix modifier from the templates, WriteIntervals writes interval
 * bounds into it, and MatrixModSlot attaches, parks and reattaches one GPI's MATRIXMOD while
 * tracking whether its matrices were edited. The fixture's device holds a preset with only a
 * router EFFECT, so each test starts without any MATRIXMOD.
 */
#include <gtest/gtest.h>

#include "device/TessoraCodec.h"
#include "model/XmlHelper.h"
#include "panels/GPIPresetEditing.h"
#include "support/XmlText.h"

using namespace GPIPresetEditing;

namespace
{
// Prints each position as "min..max", joined by spaces.
std::string describe (const std::array<Interval, numPositions>& intervals)
{
    juce::StringArray parts;
    for (const auto& interval : intervals)
        parts.add (juce::String (interval.min) + ".." + juce::String (interval.max));
    return parts.joinIntoString (" ").toStdString();
}

/** The XMIN..XMAX readings and texts of each position of a MATRIXMOD. */
std::string describeIntervals (const juce::XmlElement& matrixMod)
{
    juce::StringArray parts;
    for (int position = 0; position < numPositions; ++position)
    {
        // Position p's interval is the EFFECT with Id 2p + 1, and its XMIN and XMAX are parameters
        // 18p + 1 and 18p + 2: position 1 reads EFFECT 3, parameters 19 and 20, because each
        // position spans 18 parameter Ids after the single source parameter.
        const auto* effect = XmlHelper::FindChildWithId (&matrixMod, "EFFECT", 2 * position + 1);
        const auto* xmin = XmlHelper::FindChildWithId (effect, "PARAMETER", 18 * position + 1);
        const auto* xmax = XmlHelper::FindChildWithId (effect, "PARAMETER", 18 * position + 2);
        // A removed EFFECT and an emptied one both print "-", as the missing-parts test expects.
        if (xmin == nullptr || xmax == nullptr)
        {
            parts.add ("-");
            continue;
        }
        parts.add (xmin->getStringAttribute ("StepValue") + ".." + xmax->getStringAttribute ("StepValue") + " "
                   + xmin->getStringAttribute ("DisplayValue") + ".." + xmax->getStringAttribute ("DisplayValue"));
    }
    return parts.joinIntoString (", ").toStdString();
}

class GPIMatrixModSlot : public ::testing::Test
{
protected:
    // The device's first preset child; every test assumes it exists.
    juce::XmlElement* tessora() const { return m_device->getChildByName ("TESSORA"); }

    // Counts MATRIXMOD children, to see park and attach take one out or put one back.
    int matrixModCount() const
    {
        int count = 0;
        for (auto* child : tessora()->getChildWithTagNameIterator ("MATRIXMOD"))
        {
            juce::ignoreUnused (child);
            ++count;
        }
        return count;
    }

    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    // There is no MATRIXMOD at the start; tests create one with CreateNewMatrixMod or let attach
    // build it.
    std::unique_ptr<juce::XmlElement> m_device = amplora::test::parseXml (
        R"(<Device name="Stage" model="KORVA M"><TESSORA Name="x"><EFFECT Name="Router Preset" Id="0"/></TESSORA></Device>)");
};
} // namespace

TEST (GPIPresetEditing, IntervalsSplitTheReadingsHalfwayBetweenTheKnobsInUse)
{
    // An empty optional marks a knob that is not in use.
    const std::optional<int> unused;
    // Traced on the ladder: 871 and 633 average to 752, so 752 starts the upper interval and 751
    // ends the lower one, and 448 and 175 split at 311. The lowest position in use starts at 0 and
    // the highest ends at 1023, whatever the listing order, while positions out of use, including
    // one left with an empty interval, get 2048..2048.
    const struct
    {
        const char* what;
        KnobValues knobs;
        const char* intervals;
    } cases[] = {
        { "ladder of four", { 871, 633, 448, 175 }, "752..1023 540..751 311..539 0..310" },
        { "closing contact", { 1023, 0, unused, unused }, "511..1023 0..510 2048..2048 2048..2048" },
        { "ladder of three", { 871, 633, 448, unused }, "752..1023 540..751 0..539 2048..2048" },
        { "equal knobs: the lower position below", { 500, 500, unused, unused }, "0..499 500..1023 2048..2048 2048..2048" },
        { "knobs out of order", { 175, 448, 633, 871 }, "0..310 311..539 540..751 752..1023" },
        { "two knobs at 0: the empty interval is out of use", { 0, 0, unused, unused }, "2048..2048 0..1023 2048..2048 2048..2048" },
        { "two at 0 below a third", { 0, 0, 1023, unused }, "2048..2048 0..510 511..1023 2048..2048" },
        { "one knob", { 300, unused, unused, unused }, "0..1023 2048..2048 2048..2048 2048..2048" },
        { "none", { unused, unused, unused, unused }, "2048..2048 2048..2048 2048..2048 2048..2048" },
        { "neighbours one apart", { 0, 1, unused, unused }, "0..0 1..1023 2048..2048 2048..2048" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (IntervalsFromKnobs (c.knobs)), c.intervals) << c.what;
}

TEST (GPIPresetEditing, ReadingsAreShownAsVoltsWithOneDecimal)
{
    // A reading of 1023 shows as 3.3V, so readings scale by 3.3 / 1023: 510 gives about 1.645,
    // shown as 1.6V, and the out-of-use 2048 gives 6.6V.
    const std::pair<int, const char*> cases[] = { { 0, "0.0V" }, { 310, "1.0V" }, { 311, "1.0V" }, { 510, "1.6V" }, { 752, "2.4V" }, { 1023, "3.3V" }, { 2048, "6.6V" } };

    for (const auto& [reading, text] : cases)
        EXPECT_EQ (ReadingToVoltageText (reading), text) << reading;
}

TEST (GPIPresetEditing, TheControlsModeFollowsTheFunction)
{
    const struct
    {
        int function;
        const char* displayValue;
        // Output level and source selector both put the GPI into ADC mode with step 0; each of the
        // other functions has its own text and step.
        int stepValue;
    } cases[] = { { NoFunction, "No Func", 3 }, { OutputLevel, "ADC", 0 }, { SourceSelector, "ADC", 0 }, { MuteAll, "Mute All", 1 }, { Wake, "Wake Up", 2 }, { RS232, "RS232", 4 } };

    // Both mode parameters start as ADC, so a changed GPI 2 and an untouched GPI 1 can be told
    // apart.
    auto device = amplora::test::parseXml (R"(<Device><TESSORA><CONTROLS Name="Controls" Id="0">)"
                                           R"(<PARAMETER Name="GPI1 Mode        " Id="1" DisplayValue="ADC" StepValue="0"/>)"
                                           R"(<PARAMETER Name="GPI2 Mode        " Id="2" DisplayValue="ADC" StepValue="0"/>)"
                                           R"(</CONTROLS></TESSORA></Device>)");
    auto* controls = device->getChildByName ("TESSORA")->getChildByName ("CONTROLS");

    for (const auto& c : cases)
    {
        // Index 1 is GPI 2, whose mode is the second CONTROLS parameter; only its text and step
        // change, and its padded Name stays.
        ASSERT_TRUE (SetControlsGPIMode (device.get(), 1, c.function));
        const auto* gpi2 = controls->getChildElement (1);
        EXPECT_EQ (gpi2->getStringAttribute ("DisplayValue"), c.displayValue);
        EXPECT_EQ (gpi2->getIntAttribute ("StepValue"), c.stepValue);
        EXPECT_EQ (gpi2->getStringAttribute ("Name"), "GPI2 Mode        ");
        EXPECT_EQ (controls->getChildElement (0)->getStringAttribute ("DisplayValue"), "ADC") << "GPI 1's mode stays";
    }

    // Each partial device lacks the preset, the CONTROLS or its parameters; the call returns false
    // and leaves the XML text unchanged.
    for (const auto* partial : { "<Device/>", "<Device><TESSORA/></Device>", "<Device><TESSORA><CONTROLS/></TESSORA></Device>" })
    {
        auto incomplete = amplora::test::parseXml (partial);
        const auto before = amplora::test::oneLine (*incomplete);
        EXPECT_FALSE (SetControlsGPIMode (incomplete.get(), 0, MuteAll)) << partial;
        EXPECT_EQ (amplora::test::oneLine (*incomplete), before);
    }
    EXPECT_FALSE (SetControlsGPIMode (nullptr, 0, MuteAll));
    // A function number outside the listed ones is refused.
    EXPECT_FALSE (SetControlsGPIMode (device.get(), 0, 6));
}

TEST_F (GPIMatrixModSlot, ANewMatrixModNumbersItsParametersWithoutGapsAndEncodesAsOneBlock)
{
    // For GPI 2 (index 1) the new MATRIXMOD is named "MatrixMod2", has Id 22 and is added to the
    // preset.
    auto* matrixMod = CreateNewMatrixMod (*tessora(), 1, *m_templates);

    EXPECT_EQ (matrixMod->getStringAttribute ("Name"), "MatrixMod2");
    EXPECT_EQ (matrixMod->getIntAttribute ("Id"), 22);
    // One source child, plus an interval child and a step child for each of the four positions.
    ASSERT_EQ (matrixMod->getNumChildElements(), 9);

    const auto* source = matrixMod->getChildElement (0);
    EXPECT_FALSE (source->hasAttribute ("Name"));
    EXPECT_FALSE (source->hasAttribute ("Id"));
    // The source's only parameter selects GPI 2 with step value 3.
    EXPECT_EQ (amplora::test::oneLine (*source->getChildElement (0)), R"(<PARAMETER Name="GPI2" Id="0" StepValue="3"/>)");

    // Parameter Ids run without gaps from 0 to 72 across all nine children in order, 1 + 4 × (2 +
    // 16) = 73, matching the 73 values of the block checked below.
    int expectedId = 0;
    for (int child = 0; child < 9; ++child)
        for (auto* parameter : matrixMod->getChildElement (child)->getChildIterator())
            EXPECT_EQ (parameter->getIntAttribute ("Id", -1), expectedId++);
    EXPECT_EQ (expectedId, 73);

    // The step points are compared with the first matrix preset template.
    const auto* defaultPreset = m_templates->GetArrayOf (MatrixPresets)->getFirst()->getFirstChildElement();
    for (int position = 0; position < numPositions; ++position)
    {
        const auto k = juce::String (position + 1);
        const auto* interval = matrixMod->getChildElement (1 + 2 * position);
        EXPECT_EQ (interval->getStringAttribute ("Name"), "Interval Values " + k);
        EXPECT_EQ (interval->getIntAttribute ("Id"), 2 * position + 1);
        EXPECT_EQ (interval->getChildElement (0)->getStringAttribute ("Name"), "XMIN");
        EXPECT_EQ (interval->getChildElement (1)->getStringAttribute ("Name"), "XMAX");
        // XMAX starts with display "0" and step 256 before any WriteIntervals call.
        EXPECT_EQ (interval->getChildElement (1)->getStringAttribute ("DisplayValue"), "0");
        EXPECT_EQ (interval->getChildElement (1)->getIntAttribute ("StepValue"), 256);

        // FindMatrixStep finds position p's step at child 2 + 2p.
        const auto* step = FindMatrixStep (matrixMod, position);
        ASSERT_EQ (step, matrixMod->getChildElement (2 + 2 * position));
        EXPECT_EQ (step->getStringAttribute ("Name"), "Matrix Step " + k);
        ASSERT_EQ (step->getNumChildElements(), 16);
        for (int point = 0; point < 16; ++point)
        {
            EXPECT_EQ (step->getChildElement (point)->getStringAttribute ("DisplayValue"), defaultPreset->getChildElement (point)->getStringAttribute ("DisplayValue"));
            EXPECT_EQ (step->getChildElement (point)->getStringAttribute ("Name"), defaultPreset->getChildElement (point)->getStringAttribute ("Name"));
        }
    }

    // What the amplifier receives: one modifier block of 73 values, header 4A 02 16 00.
    juce::XmlElement preset ("TESSORA");
    // The copy lets the live element stay in its own preset while this one is encoded.
    preset.addChildElement (new juce::XmlElement (*matrixMod));
    juce::MemoryOutputStream stream;
    ASSERT_TRUE (TessoraXmlToSyx (&preset).WriteRaw (&stream));
    const auto* bytes = static_cast<const juce::uint8*> (stream.getData());
    ASSERT_EQ (stream.getDataSize(), (size_t) 4 * (74 + 1));
    EXPECT_EQ (juce::String::toHexString (bytes, 4), "4a 02 16 00");
    // The first value after the header is the source parameter, step 3.
    EXPECT_EQ (juce::String::toHexString (bytes + 4, 4), "00 00 00 03") << "the GPI source";
}

TEST_F (GPIMatrixModSlot, IntervalsAreWrittenPerPositionAndMissingPartsSkipped)
{
    auto* matrixMod = CreateNewMatrixMod (*tessora(), 0, *m_templates);
    // Each bound has its volt text: 752 to 1023 shows as 2.4V to 3.3V.
    WriteIntervals (*matrixMod, IntervalsFromKnobs ({ 871, 633, 448, 175 }));
    EXPECT_EQ (describeIntervals (*matrixMod), "752..1023 2.4V..3.3V, 540..751 1.7V..2.4V, 311..539 1.0V..1.7V, 0..310 0.0V..1.0V");

    // Child 3 is position 1's interval, so that position has no EFFECT at all.
    matrixMod->removeChildElement (matrixMod->getChildElement (3), true); // "Interval Values 2"
    // Position 2's interval (EFFECT Id 5) keeps its element but loses XMIN and XMAX.
    XmlHelper::FindChildWithId (matrixMod, "EFFECT", 5)->deleteAllChildElements();
    // WriteIntervals skips both missing parts rather than adding them back, while position 3, out
    // of use, still gets 2048..2048.
    WriteIntervals (*matrixMod, IntervalsFromKnobs ({ 1023, 0, {}, {} }));
    EXPECT_EQ (describeIntervals (*matrixMod), "511..1023 1.6V..3.3V, -, -, 2048..2048 6.6V..6.6V");
}

TEST_F (GPIMatrixModSlot, ParkingTakesTheMatrixModOutAndAttachingPutsTheSameBack)
{
    // No MATRIXMOD exists for GPI 2, so nothing is live until attach builds one.
    MatrixModSlot slot (*m_device, 1, *m_templates);
    EXPECT_EQ (slot.getLive(), nullptr);

    auto* live = slot.attach();
    ASSERT_NE (live, nullptr);
    EXPECT_EQ (live->getIntAttribute ("Id"), 22);
    // An edit made while attached, to check that parking keeps it.
    FindMatrixStep (live, 2)->getChildElement (0)->setAttribute ("DisplayValue", "-7.0 dB");
    const auto edited = amplora::test::oneLine (*live);

    // park takes the MATRIXMOD out of the preset but keeps it in the slot; a second park with
    // nothing live does nothing.
    slot.park();
    EXPECT_EQ (slot.getLive(), nullptr);
    EXPECT_EQ (matrixModCount(), 0);
    slot.park(); // twice is harmless

    // attach puts back the same element with the edit, and a further attach returns it without
    // adding another.
    live = slot.attach();
    ASSERT_NE (live, nullptr);
    EXPECT_EQ (amplora::test::oneLine (*live), edited);
    EXPECT_EQ (slot.attach(), live) << "attached already";
    EXPECT_EQ (matrixModCount(), 1);
}

TEST_F (GPIMatrixModSlot, AttachingTakesOverTheGpisOwnMatrixModOrReplacesAnIncompleteOne)
{
    auto* gpi1 = CreateNewMatrixMod (*tessora(), 0, *m_templates);
    auto* gpi2 = CreateNewMatrixMod (*tessora(), 1, *m_templates);
    gpi2->setAttribute ("Marked", 1);

    MatrixModSlot slot1 (*m_device, 0, *m_templates), slot2 (*m_device, 1, *m_templates);
    // attach takes over the GPI's existing MATRIXMOD instead of building one, returning the very
    // element created above.
    EXPECT_EQ (slot2.attach(), gpi2);

    // One read back from an amplifier names nothing and still holds every position.
    for (auto* effect : gpi1->getChildIterator())
        effect->removeAttribute ("Name");
    gpi1->removeAttribute ("Name");
    EXPECT_EQ (slot1.attach(), gpi1);

    slot1.park();
    auto* incomplete = CreateNewMatrixMod (*tessora(), 0, *m_templates);
    // Dropping position 3's step makes this MATRIXMOD incomplete.
    incomplete->removeChildElement (FindMatrixStep (incomplete, 3), true);
    MatrixModSlot fresh (*m_device, 0, *m_templates);
    // A fresh slot replaces the incomplete one with a full rebuild, so position 3's step exists
    // again and GPI 2's element stays in the preset.
    auto* rebuilt = fresh.attach();
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_NE (FindMatrixStep (rebuilt, 3), nullptr);
    EXPECT_EQ (matrixModCount(), 2) << "the incomplete one is replaced, GPI 2's stays";
    EXPECT_TRUE (tessora()->containsChildElement (gpi2));

    juce::XmlElement bare ("Device");
    // A device with no preset gives attach nothing to add to, so it returns null.
    MatrixModSlot none (bare, 0, *m_templates);
    EXPECT_EQ (none.attach(), nullptr) << "no preset, no MATRIXMOD";
}

TEST_F (GPIMatrixModSlot, OnlyEditedMatricesCountAsAChange)
{
    CreateNewMatrixMod (*tessora(), 0, *m_templates);
    MatrixModSlot slot (*m_device, 0, *m_templates);
    // Without an attached MATRIXMOD there is nothing to compare.
    EXPECT_FALSE (slot.matricesDifferFromStart()) << "nothing attached";

    auto* live = slot.attach();
    WriteIntervals (*live, IntervalsFromKnobs ({ 871, 633, 448, 175 }));
    // Interval changes do not count, since they follow the knob values.
    EXPECT_FALSE (slot.matricesDifferFromStart()) << "intervals follow the knobs, which the widget state holds";

    // A changed step value does count.
    FindMatrixStep (live, 1)->getChildElement (4)->setAttribute ("StepValue", -12);
    EXPECT_TRUE (slot.matricesDifferFromStart());

    MatrixModSlot newOne (*m_device, 1, *m_templates);
    auto* made = newOne.attach();
    // One built by attach counts as a change until startFromLive makes its current content the
    // starting point.
    EXPECT_TRUE (newOne.matricesDifferFromStart()) << "made by the page";

    // One made while the page opened is where edits start from, as one the preset held.
    newOne.startFromLive();
    EXPECT_FALSE (newOne.matricesDifferFromStart());
    FindMatrixStep (made, 2)->getChildElement (0)->setAttribute ("StepValue", -12);
    EXPECT_TRUE (newOne.matricesDifferFromStart());
}
