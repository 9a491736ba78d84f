/*
 * Runs PresetHandler against a temporary home folder and a template store built from one factory
 * preset per kind, then checks how it lists presets and saves new ones. Listing reads the preset
 * files in the folder, expecting .spre and .xml files but no .txt, hidden or subfolder files. It
 * keeps well-formed user presets of the handler's kind that are not already listed, converts old
 * EQ preset files, and puts the factory copies last. Saving goes through a SaveChooser, here
 * scripted, which supplies the key state, the chosen file and the overwrite answer, and receives
 * any failure reason. ReloadPresets then picks the file up, and GetNewID points at it.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/ParameterMetadata.h"
#include "model/PresetHandler.h"
#include "model/ScopedFileSizeLimit.h"
#include "model/SharedInfo.h"
#include "model/UserFileWriter.h"
#include "model/XmlDecoder.h"
#include "support/SaveFailures.h"
#include "support/TestSupport.h"

namespace
{
// These are the kind tags stored in each template row and passed to the handler. Input presets
// carry a PEQ block; output presets carry an EQ block plus a limiter block.
constexpr juce::uint8 outputKind = 2;
constexpr juce::uint8 inputKind = 6;

/** An EQ block of 16 parameters, every band at the given gain step. */
std::unique_ptr<juce::XmlElement> eqBlock (const juce::String& name, int id, int gainStep = 240)
{
    // Builds a single EFFECT block with one PARAMETER child for each of the 16 records.
    auto fx = std::make_unique<juce::XmlElement> ("EFFECT");
    fx->setAttribute ("Name", name);
    fx->setAttribute ("Id", id);
    // Called here as well so the block can be built outside the ParameterMetadata fixture.
    Meta_SetDefSuffixes();

    for (int parameter = 0; parameter < 16; ++parameter)
    {
        // Steps by position in the band: type step 6 (Band), the given gain, frequency 38 (1.60
        // kHz) and width 22 (2.3). Each DisplayValue is formatted from its step, so the two always
        // agree.
        const int steps[] = { 6, gainStep, 38, 22 };
        const int step = steps[parameter % 4];
        char text[64];
        Meta_StepToDisplay (PeqMetaPreset, (unsigned) parameter, step, 0, text, sizeof (text));

        auto* p = fx->createNewChildElement ("PARAMETER");
        p->setAttribute ("Name", PeqMetaPreset[parameter].name);
        p->setAttribute ("Id", parameter);
        p->setAttribute ("DisplayValue", text);
        p->setAttribute ("StepValue", step);
    }

    return fx;
}

std::unique_ptr<juce::XmlElement> apmBlock()
{
    // A single limiter parameter is enough for an output preset to carry its second block.
    return juce::parseXML ("<EFFECT Name=\"Apm1 Preset\" Id=\"34\"><PARAMETER Name=\"V Lim\" Id=\"7\" DisplayValue=\"50.0 Vpk\" StepValue=\"500\"/></EFFECT>");
}

/** A preset of the kind, as the dialog saves it. */
std::unique_ptr<juce::XmlElement> preset (juce::uint8 kind, const juce::String& name, int gainStep = 240)
{
    // Input presets wrap the first channel's PEQ block (Id 12); output presets wrap the EQ block
    // (Id 22) followed by the Apm block (Id 34).
    auto fx = kind == outputKind ? eqBlock ("EQ1 Preset", 22, gainStep) : eqBlock ("PEQ1 Preset", 12, gainStep);
    auto result = PresetHandler::WrapXml (fx.get(), name);

    if (kind == outputKind)
        result->addChildElement (apmBlock().release());

    return result;
}

juce::String oldPresetText (const juce::String& name, const juce::String& rev = "1")
{
    // The old format stores display texts for band 1's parameters, which listing must turn into
    // steps; for example, "-3.0 dB" becomes gain step 210.
    return "<KORVA_EQPRESET Rev=\"" + rev + "\" Name=\"" + name + "\"><P Id=\"0\" Value=\"High Cut 12 dB/Oct\"/><P Id=\"1\" Value=\"-3.0 dB\"/>"
                                                                  "<P Id=\"2\" Value=\"1.60 kHz\"/><P Id=\"3\" Value=\"2.3\"/></KORVA_EQPRESET>";
}

// Leaves the block empty if the file cannot be read.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** The factory presets of both kinds, one each. */
struct FactoryRows
{
    // The strings are members so that the raw UTF-8 pointers in rows stay valid for as long as the
    // struct lives. They must be declared before rows, which is built from them.
    juce::String input = preset (inputKind, "Flat")->toString();
    juce::String output = preset (outputKind, "Flat")->toString();
    // The row with a null text ends the list.
    xml::BinaryRow rows[3] = {
        { input.toRawUTF8(), (juce::int32) input.getNumBytesAsUTF8(), inputKind },
        { output.toRawUTF8(), (juce::int32) output.getNumBytesAsUTF8(), outputKind },
        { nullptr, 0, 0 },
    };
};

/** Answers for a save as a user would give them, and what was asked. */
struct ScriptedChooser : PresetHandler::SaveChooser
{
    // These are the answers the overrides return. The default empty choice makes SavePreset return
    // false without writing anything, which CancellingWritesNothing checks.
    bool plainKey = false;
    juce::File choice;
    bool overwrite = true;
    // Each callback appends a short entry, so a test can check which questions were asked and in
    // what order.
    juce::StringArray asked;

    bool isPlainTextKeyDown() override
    {
        asked.add ("key");
        return plainKey;
    }

    juce::File chooseFile (const juce::File& initialFile, const juce::String& pattern) override
    {
        asked.add ("choose " + initialFile.getFileName() + " " + pattern);
        return choice;
    }

    bool confirmOverwrite (const juce::File& file) override
    {
        asked.add ("overwrite " + file.getFileName());
        return overwrite;
    }

    void showSaveFailure (const juce::File& file, const juce::String& reason) override
    {
        asked.add ("failed " + file.getFileName());
        reasons.add (reason);
    }

    juce::StringArray reasons;
};

class PresetHandlerTest : public ::testing::Test
{
protected:
    // Declared first so the temporary home is in place before m_folder asks SharedInfo for the
    // input preset folder, and destroyed last.
    amplora::test::ScopedTemporaryHome m_home;
    FactoryRows m_rows;
    // Built from m_rows, which is declared above it and is therefore already initialised.
    BinaryXmlWrapper m_store { m_rows.rows };
    juce::File m_folder = SharedInfo::GetInEqPresetFolder();

    void write (const juce::String& fileName, const juce::XmlElement& element, bool scrambled = true)
    {
        // Writes scrambled unless a test asks for plain XML.
        const auto form = scrambled ? UserFileWriter::Form::scrambled : UserFileWriter::Form::plain;
        // An ASSERT inside a helper only returns from the helper; the test continues with the
        // failure recorded.
        ASSERT_EQ (UserFileWriter::WriteDocument (element, m_folder.getChildFile (fileName), form), UserFileWriter::Result::written);
    }

    void write (const juce::String& fileName, const juce::String& text)
    {
        ASSERT_TRUE (m_folder.getChildFile (fileName).replaceWithText (text));
    }

    // Joins the names in list order, so one comparison checks both content and order.
    static juce::String names (const PresetHandler& handler)
    {
        juce::StringArray result;

        for (auto* p : *handler.GetPresets())
            result.add (p->getStringAttribute ("Name"));

        return result.joinIntoString (", ");
    }
};
} // namespace

TEST_F (PresetHandlerTest, AnEmptyFolderListsTheFactoryPresets)
{
    for (auto kind : { inputKind, outputKind })
    {
        // The folder is empty, so the single factory preset is the whole list and both the factory
        // start and the new-preset index are 0.
        PresetHandler handler (&m_store, kind, m_folder, SharedInfo::PresetFileExt);
        EXPECT_EQ (names (handler), "Flat");
        EXPECT_EQ (handler.GetFirstFactoryID(), 0);
        EXPECT_EQ (handler.GetNewID(), 0);
        EXPECT_TRUE (handler.GetPresets()->getFirst()->isEquivalentTo (m_store.GetArrayOf (kind)->getFirst(), false));
    }

    // With no store and a missing folder, the list is empty rather than failing.
    PresetHandler noStore (nullptr, inputKind, m_folder.getChildFile ("missing"), SharedInfo::PresetFileExt);
    EXPECT_EQ (noStore.GetPresets()->size(), 0);
}

TEST_F (PresetHandlerTest, ListsUserPresetsOnceAndOnlyOfItsKind)
{
    write ("Voice.spre", *preset (inputKind, "Voice"));
    // The same preset as Voice.spre in plain form, which must not be listed twice.
    write ("Voice copy.xml", *preset (inputKind, "Voice"), false); // the same preset, plain
    write ("Hall.xml", *preset (inputKind, "Hall", 250), false);
    write ("Speaker.spre", *preset (outputKind, "Speaker")); // the other kind
    // Written as plain text: an old-format preset, which lists for either kind.
    write ("Converted.spre", oldPresetText ("Old one"));
    // The .txt file, the hidden file and the file in a subfolder are all expected to stay out of
    // the list.
    write ("notes.txt", *preset (inputKind, "Notes"));
    write (".hidden.spre", *preset (inputKind, "Hidden"));
    m_folder.getChildFile ("sub").createDirectory();
    write ("sub/Deep.spre", *preset (inputKind, "Deep"));

    PresetHandler input (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    // Three user presets come before Flat, hence a factory start of 3.
    EXPECT_EQ (names (input), "Old one, Voice, Hall, Flat");
    EXPECT_EQ (input.GetFirstFactoryID(), 3);
    EXPECT_EQ (input.GetNewID(), 2);
    EXPECT_EQ (input.GetFiles().size(), 5);

    // An old file lists in either folder, converted to the handler's kind.
    const auto* converted = input.GetPresets()->getFirst();
    // The converted old preset gets the input kind's PEQ1 block. Its band 1 gain of "-3.0 dB"
    // becomes step -3.0 * 10 + 240 = 210.
    EXPECT_EQ (converted->getFirstChildElement()->getStringAttribute ("Name"), "PEQ1 Preset");
    EXPECT_EQ (converted->getFirstChildElement()->getChildElement (1)->getIntAttribute ("StepValue"), 210);

    PresetHandler output (&m_store, outputKind, m_folder, SharedInfo::PresetFileExt);
    EXPECT_EQ (names (output), "Old one, Speaker, Flat");
    // In the output handler the same old file converts to the output kind's EQ1 block.
    EXPECT_EQ (output.GetPresets()->getFirst()->getFirstChildElement()->getStringAttribute ("Name"), "EQ1 Preset");
}

TEST_F (PresetHandlerTest, FilesThatAreNotPresetsAreSkippedAndTheRestStillLists)
{
    auto incomplete = preset (inputKind, "Incomplete");
    // With parameter 15 removed, the block has only 15 parameters.
    incomplete->getFirstChildElement()->removeChildElement (incomplete->getFirstChildElement()->getChildElement (15), true);
    // Gain step 481 is one past the maximum of 480.
    auto outOfRange = preset (inputKind, "Out of range", 481);
    auto doubled = preset (inputKind, "Doubled");
    // Two parameters now have Id 14 and none has 15.
    doubled->getFirstChildElement()->getChildElement (15)->setAttribute ("Id", 14);

    write ("a.spre", *preset (inputKind, "A"));
    write ("b.spre", "this is not XML");
    // Cut 40 characters short, so the XML never closes.
    write ("c.spre", preset (inputKind, "Cut")->toString().dropLastCharacters (40));
    write ("d.spre", "");
    // Old format with Rev 2, which is not converted.
    write ("e.spre", oldPresetText ("Old revision", "2"));
    write ("f.spre", *incomplete);
    write ("g.spre", *outOfRange);
    write ("h.spre", *doubled);
    // A preset with no block at all.
    write ("i.spre", "<TESSORA Name=\"Empty\"/>");
    ASSERT_TRUE (m_folder.getChildFile ("j.spre").replaceWithData ("KORVA\0\x01\x02", 8));
    write ("z.spre", *preset (inputKind, "Z"));

    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    // Every broken file is skipped, while A and Z, named to come first and last by file name,
    // still list.
    EXPECT_EQ (names (handler), "A, Z, Flat");
}

TEST_F (PresetHandlerTest, APresetWithoutANameIsListedUnderItsFileName)
{
    auto nameless = preset (inputKind, "");
    nameless->removeAttribute ("Name");
    // With Name removed, the preset lists under its file name without the extension, and the old
    // preset without Name does the same.
    write ("Stage left.spre", *nameless);
    write ("Old.spre", "<KORVA_EQPRESET Rev=\"1\"/>");

    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    EXPECT_EQ (names (handler), "Old, Stage left, Flat");
}

TEST_F (PresetHandlerTest, ReloadKeepsListedPresetsAndAddsNewOnes)
{
    write ("One.spre", *preset (inputKind, "One"));
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    EXPECT_EQ (names (handler), "One, Flat");

    m_folder.getChildFile ("One.spre").deleteFile();
    write ("Two.spre", *preset (inputKind, "Two"));
    handler.ReloadPresets();
    // The deleted file's preset stays in the list and the new one joins before the factory
    // presets; GetNewID points to Two at index 1.
    EXPECT_EQ (names (handler), "One, Two, Flat");
    EXPECT_EQ (handler.GetNewID(), 1);
    EXPECT_EQ (handler.GetFirstFactoryID(), 2);

    // A reload with no new file keeps both the list and the new index.
    handler.ReloadPresets();
    EXPECT_EQ (names (handler), "One, Two, Flat") << "nothing new: nothing added, factory copies renewed";
    EXPECT_EQ (handler.GetNewID(), 1);
}

TEST_F (PresetHandlerTest, WrapXmlMakesAPresetAroundACopy)
{
    auto fx = eqBlock ("PEQ1 Preset", 12);
    // Characters special to XML go into the attribute unchanged; escaping happens only when the
    // document is written.
    auto wrapped = PresetHandler::WrapXml (fx.get(), "A & <B> \"C\"");

    EXPECT_EQ (wrapped->getTagName(), "TESSORA");
    // Attribute names, their order and their values are fixed, so the check goes by position.
    const char* expected[][2] = { { "Name", "A & <B> \"C\"" }, { "ProductName", "Korva 150/2M" }, { "ProductModelId", "4" }, { "SVNRev", "927" }, { "TessoraRev", "2" }, { "Id", "5" } };
    ASSERT_EQ (wrapped->getNumAttributes(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (wrapped->getAttributeName (i), expected[i][0]);
        EXPECT_EQ (wrapped->getAttributeValue (i), expected[i][1]);
    }

    ASSERT_EQ (wrapped->getNumChildElements(), 1);
    // The child is a copy: a distinct element that is equal to the block.
    EXPECT_NE (wrapped->getFirstChildElement(), fx.get());
    EXPECT_TRUE (wrapped->getFirstChildElement()->isEquivalentTo (fx.get(), false));
}

TEST_F (PresetHandlerTest, SavingAddsTheExtensionNamesThePresetAndSelectsIt)
{
    write ("Alpha.spre", *preset (inputKind, "Alpha"));
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);

    ScriptedChooser chooser;
    chooser.choice = m_folder.getChildFile ("Rock & <Roll> \"live\"");
    auto fx = eqBlock ("PEQ1 Preset", 12, 300);
    const auto before = fx->toString();

    // A lone block is wrapped into a preset that takes the chosen file's name.
    ASSERT_TRUE (handler.SavePreset (*fx, chooser));
    // The key state is asked first, then the chooser opens on "untitled preset" with the pattern.
    // A new file raises no overwrite question.
    EXPECT_EQ (chooser.asked.joinIntoString ("|"), "key|choose untitled preset *.spre");
    EXPECT_EQ (fx->toString(), before) << "the caller's element is left alone";

    // The extension was added to the chosen name, and its special characters were kept.
    const auto file = m_folder.getChildFile ("Rock & <Roll> \"live\".spre");
    ASSERT_TRUE (file.existsAsFile());
    // No plain-text key was held, so the file is scrambled.
    EXPECT_TRUE (XmlDecoder::IsScrambled (bytesOf (file)));

    handler.ReloadPresets();
    EXPECT_EQ (names (handler), "Alpha, Rock & <Roll> \"live\", Flat");
    // The new preset sits after Alpha, at index 1.
    EXPECT_EQ (handler.GetNewID(), 1);

    const auto* saved = handler.GetPresets()->getUnchecked (1);
    EXPECT_EQ (saved->getStringAttribute ("ProductName"), "Korva 150/2M");
    EXPECT_TRUE (saved->getFirstChildElement()->isEquivalentTo (fx.get(), false));
}

TEST_F (PresetHandlerTest, ANameStartingWithATildeIsSavedInTheFolderChosen)
{
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);

    // Built by hand: File::getChildFile reads a leading "~" as a home folder.
    const auto inFolder = [this] (const juce::String& name)
    { return juce::File (m_folder.getFullPathName() + "/" + name); };

    const struct
    {
        const char* chosen;
        const char* fileName;
    } cases[] = {
        { "~Warm.spre", "~Warm.spre" },
        { "~Warm", "~Warm.spre" },
        { "~ bright", "~ bright.spre" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        ScriptedChooser chooser;
        chooser.choice = inFolder (c.chosen);

        EXPECT_TRUE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12, 300), chooser));
        // A leading "~" stays part of the name in the chosen folder, and .spre is added only where
        // it is missing.
        EXPECT_TRUE (inFolder (c.fileName).existsAsFile());
        // No failure reason was reported.
        EXPECT_EQ (chooser.reasons.joinIntoString ("|"), juce::String());
    }
}

TEST_F (PresetHandlerTest, SavingAPresetElementRenamesACopyOfIt)
{
    PresetHandler handler (&m_store, outputKind, m_folder, SharedInfo::PresetFileExt);
    ScriptedChooser chooser;
    chooser.plainKey = true;
    chooser.choice = m_folder.getChildFile ("Club.spre");
    auto element = preset (outputKind, "noname");

    ASSERT_TRUE (handler.SavePreset (*element, chooser));
    // Saving a whole preset element works on a copy: the caller's Name is kept, while the saved
    // preset takes the file's name.
    EXPECT_EQ (element->getStringAttribute ("Name"), "noname");

    const auto file = m_folder.getChildFile ("Club.spre");
    EXPECT_FALSE (XmlDecoder::IsScrambled (bytesOf (file))) << "F8 held: plain XML";
    // Plain saves start with the XML header.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    handler.ReloadPresets();
    EXPECT_EQ (names (handler), "Club, Flat");
    EXPECT_EQ (handler.GetNewID(), 0);
    // The output preset keeps both its EQ block and its limiter block.
    EXPECT_EQ (handler.GetPresets()->getFirst()->getNumChildElements(), 2) << "the limiter block is kept";
}

TEST_F (PresetHandlerTest, BlocksOfOtherChannelsAreSavedAsTheFirstChannels)
{
    PresetHandler handler (&m_store, outputKind, m_folder, SharedInfo::PresetFileExt);
    ScriptedChooser chooser;
    chooser.choice = m_folder.getChildFile ("Channel three");

    // Channel 3's EQ block (Id 64) and limiter (Id 72) are expected back under channel 1's names
    // and Ids, 22 and 34.
    auto element = PresetHandler::WrapXml (eqBlock ("EQ3 Preset", 64).get(), "x");
    element->addChildElement (juce::parseXML ("<EFFECT Name=\"Apm3 Preset\" Id=\"72\"/>").release());
    ASSERT_TRUE (handler.SavePreset (*element, chooser));
    handler.ReloadPresets();

    EXPECT_EQ (names (handler), "Channel three, Flat");
    const auto* saved = handler.GetPresets()->getFirst();
    EXPECT_EQ (saved->getChildElement (0)->getStringAttribute ("Name"), "EQ1 Preset");
    EXPECT_EQ (saved->getChildElement (0)->getIntAttribute ("Id"), 22);
    EXPECT_EQ (saved->getChildElement (1)->getStringAttribute ("Name"), "Apm1 Preset");
    EXPECT_EQ (saved->getChildElement (1)->getIntAttribute ("Id"), 34);

    // A nameless block read back from an amplifier is recognised by its Id.
    PresetHandler input (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    // A nameless block with Id 16 must still be taken as an input channel's PEQ block.
    auto readBack = eqBlock ("", 16);
    readBack->removeAttribute ("Name");
    chooser.choice = m_folder.getChildFile ("Read back");
    ASSERT_TRUE (input.SavePreset (*readBack, chooser));
    input.ReloadPresets();
    EXPECT_EQ (names (input), "Read back, Flat");
}

TEST_F (PresetHandlerTest, ABlockOfEveryChannelIsListedAndSelectedOnceSavedNamedOrReadBack)
{
    struct Case
    {
        juce::uint8 kind;
        const char* prefix;
        std::array<int, 4> eqIds;
    };

    const Case cases[] = {
        { inputKind, "PEQ", { 12, 14, 16, 18 } },
        { outputKind, "EQ", { 22, 24, 64, 66 } },
    };

    // Limiter Ids per channel, paired with the output EQ Ids in the case table.
    const int limiterIds[] = { 34, 36, 72, 74 };
    // One chooser serves every round: its answers stay the same and its record just grows.
    ScriptedChooser chooser;

    for (const auto& c : cases)
    {
        for (int channel = 0; channel < 4; ++channel)
        {
            for (const bool readBack : { false, true })
            {
                const auto name = juce::String (c.prefix) + juce::String (channel + 1) + (readBack ? " read back" : " named");
                SCOPED_TRACE (name);
                // A fresh handler is created each round over the shared folder, which keeps the
                // files from earlier rounds.
                PresetHandler handler (&m_store, c.kind, m_folder, SharedInfo::PresetFileExt);

                // An amplifier hands its blocks back without their names.
                auto element = PresetHandler::WrapXml (eqBlock (juce::String (c.prefix) + juce::String (channel + 1) + " Preset", c.eqIds[(size_t) channel]).get(), "noname");

                if (c.kind == outputKind)
                    element->createNewChildElement ("EFFECT")->setAttribute ("Id", limiterIds[channel]);

                if (readBack)
                    for (auto* block : element->getChildIterator())
                        block->removeAttribute ("Name");

                chooser.choice = m_folder.getChildFile (name);
                ASSERT_TRUE (handler.SavePreset (*element, chooser));
                handler.ReloadPresets();

                // A value of -1 would mean the saved file did not list.
                ASSERT_GE (handler.GetNewID(), 0) << "listed";
                const auto* saved = handler.GetPresets()->getUnchecked (handler.GetNewID());
                EXPECT_EQ (saved->getStringAttribute ("Name"), name);
                // Whatever channel the block came from, it is stored under channel 1's name and
                // Id.
                EXPECT_EQ (saved->getChildElement (0)->getStringAttribute ("Name"), juce::String (c.prefix) + "1 Preset");
                EXPECT_EQ (saved->getChildElement (0)->getIntAttribute ("Id"), c.eqIds[0]);

                if (c.kind == outputKind)
                {
                    EXPECT_EQ (saved->getChildElement (1)->getStringAttribute ("Name"), "Apm1 Preset");
                    EXPECT_EQ (saved->getChildElement (1)->getIntAttribute ("Id"), 34);
                }
            }
        }
    }
}

TEST_F (PresetHandlerTest, ASavedPresetThatDoesNotListSelectsNothing)
{
    write ("Alpha.spre", *preset (inputKind, "Alpha"));
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    ScriptedChooser chooser;

    // A chosen extension other than .spre is kept, so the file is written but never listed, and
    // nothing is selected.
    chooser.choice = m_folder.getChildFile ("Beta.txt");
    ASSERT_TRUE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    EXPECT_TRUE (m_folder.getChildFile ("Beta.txt").existsAsFile()) << "another extension is kept";
    handler.ReloadPresets();
    EXPECT_EQ (names (handler), "Alpha, Flat");
    EXPECT_EQ (handler.GetNewID(), -1);

    // Saving the listed preset again under its name lists nothing new and selects it.
    chooser.choice = m_folder.getChildFile ("Alpha.spre");
    // The existing file is replaced. Alpha is already listed, so no entry is added and index 0 is
    // selected.
    ASSERT_TRUE (handler.SavePreset (*preset (inputKind, "Alpha"), chooser));
    handler.ReloadPresets();
    EXPECT_EQ (names (handler), "Alpha, Flat");
    EXPECT_EQ (handler.GetNewID(), 0);

    // An output preset saved from an input dialog's handler does not list there.
    chooser.choice = m_folder.getChildFile ("Wrong kind.spre");
    // An output preset saves, but the input handler does not list it, so nothing is selected.
    ASSERT_TRUE (handler.SavePreset (*preset (outputKind, "x"), chooser));
    handler.ReloadPresets();
    EXPECT_EQ (handler.GetNewID(), -1);
}

TEST_F (PresetHandlerTest, CancellingWritesNothing)
{
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    ScriptedChooser chooser;
    // chooser.choice is left empty, which cancels the save: the result is false and no file is
    // written.
    EXPECT_FALSE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    EXPECT_EQ (m_folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
}

TEST_F (PresetHandlerTest, AnExistingFileIsReplacedOnlyWhenConfirmed)
{
    const auto existing = m_folder.getChildFile ("Keep.spre");
    ASSERT_TRUE (existing.replaceWithText ("precious"));

    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    ScriptedChooser chooser;
    // Chosen without its extension, so the handler itself must ask before replacing Keep.spre.
    chooser.choice = m_folder.getChildFile ("Keep");
    chooser.overwrite = false;

    EXPECT_FALSE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    // Refused: the save returns false after the key, chooser and overwrite steps, and the file is
    // untouched.
    EXPECT_EQ (chooser.asked.joinIntoString ("|"), "key|choose untitled preset *.spre|overwrite Keep.spre");
    EXPECT_EQ (existing.loadFileAsString(), "precious");

    chooser.overwrite = true;
    EXPECT_TRUE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    // Confirmed: the text is replaced by a scrambled preset.
    EXPECT_TRUE (XmlDecoder::IsScrambled (bytesOf (existing)));

    // The chooser itself warned about a name typed with its extension: no second question.
    chooser.asked.clear();
    chooser.choice = existing;
    EXPECT_TRUE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    EXPECT_FALSE (chooser.asked.joinIntoString ("|").contains ("overwrite"));
}

TEST_F (PresetHandlerTest, AFailedWriteIsReportedAndLeavesTheFolderAsItWas)
{
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);
    ScriptedChooser chooser;
    // The parent folder does not exist, so the write fails and is reported with the file name.
    chooser.choice = m_folder.getChildFile ("no such folder").getChildFile ("Lost.spre");

    EXPECT_FALSE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    EXPECT_TRUE (chooser.asked.contains ("failed Lost.spre"));

    // A folder with content in the way of the file cannot be replaced.
    const auto blocked = m_folder.getChildFile ("Blocked.spre");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("content").replaceWithText ("kept"));
    chooser.choice = blocked;
    EXPECT_FALSE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    // The folder's content survives the failed save.
    EXPECT_EQ (blocked.getChildFile ("content").loadFileAsString(), "kept");
    EXPECT_TRUE (chooser.asked.contains ("failed Blocked.spre"));

    // A preset file marked read-only is not replaced.
    const auto readOnly = m_folder.getChildFile ("Kept.spre");
    ASSERT_TRUE (readOnly.replaceWithText ("kept"));
    // With the read-only flag set, the save must fail and keep the text.
    ASSERT_TRUE (readOnly.setReadOnly (true));
    chooser.choice = readOnly;
    EXPECT_FALSE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
    EXPECT_EQ (readOnly.loadFileAsString(), "kept");
    EXPECT_TRUE (chooser.asked.contains ("failed Kept.spre"));

    handler.ReloadPresets();
    // No failed save left a preset file behind.
    EXPECT_EQ (names (handler), "Flat");
}

TEST_F (PresetHandlerTest, AFailedSaveNamesItsReason)
{
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);

    // Each entry gives a target, a fragment of the expected reason and possibly a file size limit
    // under which the write fails.
    for (const auto& failure : amplora::test::makeSaveFailures (m_folder, SharedInfo::PresetFileExt))
    {
        SCOPED_TRACE (failure.what);
        ScriptedChooser chooser;
        chooser.choice = failure.target;
        {
            // Scoped to the save: the limit ends at the closing brace, before the reason is
            // checked.
            std::optional<amplora::test::ScopedFileSizeLimit> limit;

            if (failure.sizeLimit)
                limit.emplace (*failure.sizeLimit);

            EXPECT_FALSE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12), chooser));
        }

        // Exactly one reason is reported per failed save.
        ASSERT_EQ (chooser.reasons.size(), 1);
        EXPECT_TRUE (chooser.reasons[0].contains (failure.reason)) << chooser.reasons[0];
    }
}

TEST (PresetHandler, FactoryPresetsComeFromTheTemplateStore)
{
    amplora::test::ScopedTemporaryHome home;
    // A store constructed without rows yields the templates that this test expects as four factory
    // presets per kind.
    BinaryXmlWrapper store;

    for (auto [kind, folder] : { std::pair { inputKind, SharedInfo::GetInEqPresetFolder() }, { outputKind, SharedInfo::GetOutEqPresetFolder() } })
    {
        PresetHandler handler (&store, kind, folder, SharedInfo::PresetFileExt);
        juce::StringArray names;

        for (auto* p : *handler.GetPresets())
            names.add (p->getStringAttribute ("Name"));

        EXPECT_EQ (names.joinIntoString (", "), "Flat, Low Cut, High Cut, SUB");
        EXPECT_EQ (handler.GetFirstFactoryID(), 0);
        // The handler lists its own copies, not the store's elements.
        EXPECT_NE (handler.GetPresets()->getFirst(), store.GetArrayOf (kind)->getFirst()) << "copies, not the store's own";
    }
}

TEST_F (PresetHandlerTest, ANameWhoseLastDotStartsNoExtensionIsSavedAsAPresetAndListed)
{
    PresetHandler handler (&m_store, inputKind, m_folder, SharedInfo::PresetFileExt);

    const struct
    {
        const char* chosen;
        const char* listedAs;
    } cases[] = {
        { "Vocal v1.5", "Vocal v1.5" }, // digits after the dot are a version, as for applications
        { "Warm.", "Warm" },
        { "~Hall 2.0", "~Hall 2.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        ScriptedChooser chooser;
        // Built by hand so a name starting with "~" is not read as a home folder.
        chooser.choice = juce::File (m_folder.getFullPathName() + "/" + c.chosen);

        // A last-dot part such as ".5" or ".0", or an empty one, is not taken as an extension, so
        // the preset still saves and lists; "Warm." lists as Warm.
        ASSERT_TRUE (handler.SavePreset (*eqBlock ("PEQ1 Preset", 12, 300), chooser));
        handler.ReloadPresets();
        EXPECT_TRUE (names (handler).contains (c.listedAs)) << "listed: " << names (handler);
        // Each save must both list and be selected.
        EXPECT_NE (handler.GetNewID(), -1) << "the preset just saved is not selected";
    }
}
