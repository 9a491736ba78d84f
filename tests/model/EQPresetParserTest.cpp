/*
 * Tests the conversion of old equaliser presets, a root of revision 1 holding Param children with
 * an Id and a display text as Value, into an effect block of 16 parameters held as steps. Type
 * texts and value texts are converted on their own first, then whole files, broken and hostile
 * content included. Files that are not old presets of revision 1 are refused.
 */
#include <gtest/gtest.h>

#include "model/EQPresetParser.h"
#include "model/ParameterMetadata.h"

namespace
{
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    return juce::parseXML (text);
}

/** An old preset file of revision 1 with one child per given (Id, Value) pair. */
std::unique_ptr<juce::XmlElement> oldPreset (std::initializer_list<std::pair<const char*, const char*>> values, const char* rev = "1")
{
    // Built in memory rather than from text, so Ids and values reach the parser exactly as given,
    // repeats and odd Ids included.
    auto root = std::make_unique<juce::XmlElement> ("KORVA_EQPRESET");
    root->setAttribute ("Rev", rev);
    root->setAttribute ("Name", "Old");

    for (auto [id, value] : values)
    {
        auto* child = root->createNewChildElement ("Param");
        child->setAttribute ("Id", id);
        child->setAttribute ("Value", value);
    }

    return root;
}

// Looks the child up by position, not by its Id attribute; callers assert the count of 16 first.
const juce::XmlElement& parameter (const juce::XmlElement& fx, int id)
{
    return *fx.getChildElement (id);
}
} // namespace

TEST (EQPresetParser, TypeTextsToSteps)
{
    // Type texts map to steps 0 to 12, from the steepest low cut up to the steepest high cut, and
    // band matches in any case; Notch and the empty text give -1.
    for (auto [text, step] : { std::pair { "Low Cut 12 dB/Oct", 0 },
                               { "Low Cut 6 dB/Oct", 1 },
                               { "Low Shelve 12 dB/Oct", 2 },
                               { "Low Shelve 3 dB/Oct", 5 },
                               { "band", 6 },
                               { "BAND", 6 },
                               { "High Shelve 3 dB/Oct", 7 },
                               { "High Shelve 12 dB/Oct", 10 },
                               { "High Cut 6 dB/Oct", 11 },
                               { "High Cut 12 dB/Oct", 12 },
                               { "Notch", -1 },
                               { "", -1 } })
        EXPECT_EQ (EQPresetParser::TypeToStep (text), step) << text;
}

TEST (EQPresetParser, ValueTextsToSteps)
{
    struct Case
    {
        const char* text;
        int id;
        int step;
    };

    // Gain texts read at ten steps per dB with -24 dB at step 0: -3.0 gives 210, -3.5 gives 205,
    // and 30 gives 540, past the top. Unreadable, NaN, infinite or huge texts, Ids outside 0 to
    // 15, and Id 0 give 0.
    for (auto [text, id, step] : { Case { "-3.0 dB", 1, 210 },
                                   Case { "30 dB", 5, 540 }, // not clamped
                                   Case { "1.60 kHz", 2, 38 },
                                   Case { "100 Hz", 6, 14 },
                                   Case { "20.0 kHz", 14, 60 },
                                   Case { "2.3", 3, 22 },
                                   Case { "2.3 ", 15, 22 },
                                   Case { "  -3.0 dB", 1, 210 }, // leading blanks
                                   Case { "1.60 KHZ", 2, -22 }, // "kHz" is matched as written: 1.6 Hz
                                   // Between two steps, the nearer one.
                                   Case { "12.0 kHz", 2, 56 },
                                   Case { "1.75 kHz", 6, 39 },
                                   Case { "17.5 kHz", 10, 59 },
                                   Case { "22 Hz", 14, 1 },
                                   Case { "1.65 kHz", 2, 38 },
                                   Case { "1,6 kHz", 2, 38 }, // a decimal comma
                                   Case { "-3,5 dB", 1, 205 },
                                   Case { "0 Hz", 2, 0 },
                                   Case { "abc", 1, 0 },
                                   Case { "nan dB", 1, 0 },
                                   Case { "inf", 2, 0 },
                                   Case { "1e30 dB", 1, 0 },
                                   Case { "-3.0 dB", 16, 0 },
                                   Case { "-3.0 dB", -1, 0 },
                                   Case { "Band", 0, 0 } })
        EXPECT_EQ (EQPresetParser::FloatDispToStep (text, id), step) << text << " for " << id;
}

TEST (EQPresetParser, EveryValueAsShownReadsBackAsItsOwnStep)
{
    // Band 1's gain, frequency and width: the texts the program shows, as old files hold them.
    Meta_SetDefSuffixes();

    // Steps of band 1's gain, frequency and width, from the metadata's own minimum to maximum, are
    // made into display texts, and the parser must turn each text back into its step.
    for (int id : { 1, 2, 3 })
    {
        int minStep = 0, maxStep = 0;
        // A nonzero return from a metadata call is a failure.
        ASSERT_EQ (Meta_GetMinStep (PeqMetaPreset, (unsigned) id, &minStep), 0);
        ASSERT_EQ (Meta_GetMaxStep (PeqMetaPreset, (unsigned) id, &maxStep), 0);

        for (int step = minStep; step <= maxStep; ++step)
        {
            // A zeroed buffer whose size is passed to the display call.
            char text[64] = {};
            ASSERT_EQ (Meta_StepToDisplay (PeqMetaPreset, (unsigned) id, step, 0, text, sizeof (text)), 0);
            EXPECT_EQ (EQPresetParser::FloatDispToStep (text, id), step) << text << " for " << id;
        }
    }
}

TEST (EQPresetParser, ConvertsAnOldFileIntoACompleteEqBlock)
{
    // One value per Id from 0 to 15, in order; band 2's Low Shelve 6 dB/Oct falls between the
    // steps of 12 and 3 dB/Oct and gives step 4.
    auto root = oldPreset ({ { "0", "High Cut 12 dB/Oct" }, { "1", "-3.0 dB" }, { "2", "1.60 kHz" }, { "3", "2.3" }, { "4", "Low Shelve 6 dB/Oct" }, { "5", "6.0 dB" }, { "6", "100 Hz" }, { "7", "1.0" }, { "8", "Band" }, { "9", "0.0 dB" }, { "10", "630 Hz" }, { "11", "0.5" }, { "12", "Band" }, { "13", "-24.0 dB" }, { "14", "20.0 kHz" }, { "15", "6.0" } });

    // One file read as two kinds: kind 2 gives EQ1 Preset with Id 22, kind 6 gives PEQ1 Preset
    // with Id 12, with the same parameters.
    for (auto [kind, name, fxId] : { std::tuple { 2, "EQ1 Preset", 22 }, std::tuple { 6, "PEQ1 Preset", 12 } })
    {
        auto fx = EQPresetParser::Parse (root.get(), (juce::uint8) kind);
        ASSERT_NE (fx, nullptr);
        EXPECT_EQ (fx->getTagName(), "EFFECT");
        EXPECT_EQ (fx->getStringAttribute ("Name"), name);
        EXPECT_EQ (fx->getIntAttribute ("Id"), fxId);
        ASSERT_EQ (fx->getNumChildElements(), 16);

        // Expected steps, Id by Id; for example 6.0 dB gives 300, 0.0 dB gives 240 and -24.0 dB
        // gives 0.
        const int steps[16] = { 12, 210, 38, 22, 4, 300, 14, 9, 6, 240, 30, 4, 6, 0, 60, 59 };

        for (int id = 0; id < 16; ++id)
        {
            const auto& p = parameter (*fx, id);
            EXPECT_EQ (p.getTagName(), "PARAMETER");
            EXPECT_EQ (p.getIntAttribute ("Id"), id);
            EXPECT_EQ (p.getIntAttribute ("StepValue"), steps[id]) << "Id " << id;
        }
    }

    // Each parameter also carries a name with its band number and a display text made from its
    // step, so the type shows in a short form and the width keeps a trailing blank.
    auto fx = EQPresetParser::Parse (root.get(), 6);
    const auto& gain = parameter (*fx, 1);
    EXPECT_EQ (gain.getStringAttribute ("Name"), "1: Gain");
    EXPECT_EQ (gain.getStringAttribute ("DisplayValue"), "-3.0 dB");
    EXPECT_EQ (parameter (*fx, 0).getStringAttribute ("DisplayValue"), "HiCut12");
    EXPECT_EQ (parameter (*fx, 2).getStringAttribute ("DisplayValue"), "1.60 kHz");
    EXPECT_EQ (parameter (*fx, 15).getStringAttribute ("Name"), "4: Width");
    EXPECT_EQ (parameter (*fx, 15).getStringAttribute ("DisplayValue"), "6.0 ");

    // Attributes in the order every preset writes them.
    EXPECT_EQ (gain.getAttributeName (0), "Name");
    EXPECT_EQ (gain.getAttributeName (1), "Id");
    EXPECT_EQ (gain.getAttributeName (2), "DisplayValue");
    EXPECT_EQ (gain.getAttributeName (3), "StepValue");

    // Kind 3, unlike kinds 2 and 6, gives an element with no attributes.
    auto other = EQPresetParser::Parse (root.get(), 3);
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getNumAttributes(), 0);
}

TEST (EQPresetParser, UntrustedContentGivesASaneBlock)
{
    // Missing parameters fall back to the flat preset, unknown types to "Band", values out of
    // range are clamped, unconvertible ones fall back; extra and repeated Ids are ignored.
    auto root = oldPreset ({ { "0", "Notch 12" }, { "1", "30 dB" }, { "2", "0 Hz" }, { "3", "abc" }, { "1", "-3.0 dB" }, { "16", "Band" }, { "-3", "1 dB" }, { "99999999999", "x" }, { "5", "-99 dB" }, { "6", "1e30 Hz" } });
    auto fx = EQPresetParser::Parse (root.get(), 2);
    ASSERT_NE (fx, nullptr);
    ASSERT_EQ (fx->getNumChildElements(), 16);

    // Id 1 is given twice: the first, 30 dB, is kept and clamped to the top step 480, shown as
    // 24.0 dB, while the later -3.0 dB is ignored; Id 5's -99 dB clamps to 0, and the unknown type
    // on Id 0 becomes Band's step 6.
    const int steps[16] = { 6, 480, 19, 22, 6, 0, 60, 19, 6, 240, 32, 19, 6, 240, 38, 22 };

    for (int id = 0; id < 16; ++id)
    {
        EXPECT_EQ (parameter (*fx, id).getIntAttribute ("Id"), id);
        EXPECT_EQ (parameter (*fx, id).getIntAttribute ("StepValue"), steps[id]) << "Id " << id;
    }

    EXPECT_EQ (parameter (*fx, 1).getStringAttribute ("DisplayValue"), "24.0 dB");
    EXPECT_EQ (parameter (*fx, 0).getStringAttribute ("DisplayValue"), "Band");
}

TEST (EQPresetParser, RefusesWhatIsNotAnOldPresetOfRevisionOne)
{
    // Only a root with the exact tag, case included, and a Rev of exactly 1 is read; a null
    // element, a missing, empty or other revision, or another tag gives null.
    EXPECT_EQ (EQPresetParser::Parse (nullptr, 2), nullptr);
    EXPECT_EQ (EQPresetParser::Parse (oldPreset ({}, "2").get(), 2), nullptr);
    EXPECT_EQ (EQPresetParser::Parse (oldPreset ({}, "").get(), 2), nullptr);
    EXPECT_EQ (EQPresetParser::Parse (oldPreset ({}, "4294967297").get(), 2), nullptr) << "no wrap to 1";
    EXPECT_EQ (EQPresetParser::Parse (parseXml ("<KORVA_EQPRESET Name=\"x\"/>").get(), 2), nullptr);
    EXPECT_EQ (EQPresetParser::Parse (parseXml ("<TESSORA Rev=\"1\"/>").get(), 2), nullptr);
    EXPECT_EQ (EQPresetParser::Parse (parseXml ("<korva_eqpreset Rev=\"1\"/>").get(), 2), nullptr);

    auto empty = EQPresetParser::Parse (oldPreset ({}).get(), 6);
    ASSERT_NE (empty, nullptr) << "an old file without values is the flat preset";
    EXPECT_EQ (empty->getNumChildElements(), 16);
}
