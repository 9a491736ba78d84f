/*
 * Tests EQDialog mostly without a display. Sliders, type buttons and the preset list are reached
 * through the dialog's getters and changed directly, and the message loop is run to deliver
 * asynchronous results. EQ blocks are EFFECT elements with PARAMETER children, four per band
 * (type, gain, frequency, width), read back through getEQXml, getLimXml and getCombinedXml.
 * touched() returns the dialog's edit flag and clears it, so tests call it once to reset the flag
 * before the step they check. Each fixture test runs over an empty temporary home, so the user
 * preset folders start empty; the two tests that need a real desktop skip without one.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/SharedInfo.h"
#include "model/XmlHelper.h"
#include "panels/EQDialog.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/ScriptedEqDialog.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ModalScript;

namespace
{
void deliverAsyncNotifications()
{
    // Runs the message loop for 30 ms so that messages the dialog posts, such as the result of a
    // type popup or of the save chooser, are handled before the next check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** An EQ block as the device and the presets hold it: 16 parameters, band b's type, gain,
    frequency and width at positions 4b..4b+3. */
std::unique_ptr<juce::XmlElement> eqBlock (const juce::String& name, int id, std::vector<int> steps)
{
    // Each parameter is named "P" plus its position and carries the position as its Id, so tests
    // can check that loading and writing back keep names and ids; StepValue holds the raw step.
    auto block = std::make_unique<juce::XmlElement> ("EFFECT");
    block->setAttribute ("Name", name);
    block->setAttribute ("Id", id);

    for (size_t position = 0; position < steps.size(); ++position)
    {
        auto* parameter = block->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Name", "P" + juce::String ((int) position));
        parameter->setAttribute ("Id", (int) position);
        parameter->setAttribute ("StepValue", steps[position]);
    }

    return block;
}

// Band 0 is type 0 at frequency step 14; band 1 is type 6 with gain 260, frequency 44 and width
// 17; band 2 is type 8 with gain 230 and frequency 26; band 3 is type 6 with gain 240, frequency
// 38 and width 22.
const std::vector<int> lowCutThenBands = { 0, 250, 14, 30, /**/ 6, 260, 44, 17, /**/ 8, 230, 26, 19, /**/ 6, 240, 38, 22 };

/** What the slider's text box shows. */
juce::String shownText (juce::Slider& slider)
{
    // The first Label found inside a slider is its text box; a slider without one yields a text
    // that fails the comparison instead of a null pointer.
    auto* box = amplora::test::ModalScript::find<juce::Label> (slider);
    return box != nullptr ? box->getText() : juce::String ("(no text box)");
}

juce::XmlElement& parameterAt (juce::XmlElement& block, int position)
{
    // Children are in parameter order, so band b's gain, for example, is at position 4b + 1.
    return *block.getChildElement (position);
}

/** A dialog of each mode over an empty documents folder, its first preset loaded. */
class EQDialogTest : public ::testing::Test
{
protected:
    std::unique_ptr<EQDialog> makeDialog (int mode)
    {
        // The dialog reads its presets through the shared store, which the fixture holds for as
        // long as any dialog made here lives.
        auto dialog = std::make_unique<EQDialog> (&m_store.get(), mode);
        // Output mode gets 50 more pixels of height for its limiter row.
        dialog->setSize (330, mode == EQDialog::outputMode ? 450 : 400);
        // Messages posted while the dialog is built are handled first. touched() then clears the
        // flag that loading the first preset sets, so each test starts with no edit.
        deliverAsyncNotifications();
        dialog->touched();
        return dialog;
    }

    // Declared before the store, the temporary home already exists when the shared store is first
    // created, and is removed only after the store is released.
    const amplora::test::ScopedTemporaryHome m_home;
    juce::SharedResourcePointer<BinaryXmlWrapper> m_store;
};

/** Runs the dialog in a window that is modal but not on the desktop, so that no display is
    needed; the result is what the dialog ended the window with (-1: still running). */
struct ModalWindow
{
    // The window's arguments are: title, background, Escape closes the window, and the window is
    // not added to the desktop.
    explicit ModalWindow (EQDialog& dialog)
        : window (EQDialogLauncher::title, juce::Colours::white, true, false)
    {
        // The content is not owned, so the test keeps owning the dialog; true makes the window
        // take the dialog's size.
        window.setContentNonOwned (&dialog, true);
        // The callback stores whatever result the dialog ends the window with. The last false
        // keeps the window from deleting itself, since it is a member.
        window.enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r)
                                                                            { result = r; }),
                                false);
    }

    ~ModalWindow()
    {
        // A test that ends without OK or Cancel leaves the window modal; ending it with -1 runs
        // the callback before the window goes.
        if (window.isCurrentlyModal (false))
            window.exitModalState (-1);

        // Detaches the dialog so that destroying the window leaves it alone.
        window.clearContentComponent();
    }

    juce::DialogWindow window;
    int result = -1;
};
} // namespace

//==============================================================================
TEST (EQSlider, ShowsStepsAsTheirTextsAndDashWhileDisabled)
{
    struct Case
    {
        int record;
        int step;
        const char* text;
    };

    // Record 1 shows steps as dB at 0.1 dB per step around 240 (210 is 30 steps below, -3.0 dB),
    // record 2 as frequencies from 20 Hz at step 0, and record 3 as a bare number followed by a
    // space.
    const Case cases[] = {
        { 1, 240, "0.0 dB" },
        { 1, 210, "-3.0 dB" },
        { 2, 30, "630 Hz" },
        { 2, 38, "1.60 kHz" },
        { 2, 0, "20.0 Hz" },
        { 3, 29, "3.0 " },
        { 3, 22, "2.3 " },
    };

    for (const auto& c : cases)
    {
        EQSlider slider (c.record);
        EXPECT_EQ (slider.getTextFromValue (c.step), c.text) << c.record << " " << c.step;

        // Once disabled, any step shows as "-".
        slider.setEnabled (false);
        EXPECT_EQ (slider.getTextFromValue (c.step), "-");
    }

    juce::Component parent;
    EQSlider child (5);
    parent.addAndMakeVisible (child);
    // Component::isEnabled is false when a parent is disabled, so the child's text turns to "-" as
    // well.
    parent.setEnabled (false);
    EXPECT_EQ (child.getTextFromValue (240), "-") << "a disabled parent disables the text too";
}

TEST (EQSlider, StartsInTheMiddleOfItsRange)
{
    struct Case
    {
        int record;
        double min, max, value;
    };

    // Each slider starts at the integer middle of its range: 480 / 2 = 240 (0 dB), 60 / 2 = 30,
    // and 59 / 2 = 29 rounded down.
    for (const auto& c : { Case { 1, 0, 480, 240 }, Case { 2, 0, 60, 30 }, Case { 3, 0, 59, 29 } })
    {
        EQSlider slider (c.record);
        EXPECT_EQ (slider.getMinimum(), c.min);
        EXPECT_EQ (slider.getMaximum(), c.max);
        EXPECT_EQ (slider.getValue(), c.value) << c.record;
        EXPECT_EQ (slider.getInterval(), 1.0);
    }
}

TEST (EQSlider, TypedValuesBecomeTheNearestStepWithinRange)
{
    struct Case
    {
        int record;
        const char* typed;
        int step;
    };

    // A value without a unit is taken in the record's own unit, "kHz" multiplies by 1000, and text
    // without a usable number keeps the starting step of 30. Out-of-range results are clamped by
    // setValue: "30" dB would be 240 + 300 = 540 steps but ends at the maximum of 480, and 99999
    // Hz ends at 60.
    const Case cases[] = {
        { 2, "1.6kHz", 38 },
        { 2, "1.60 kHz", 38 },
        { 2, "2kHz", 40 },
        { 2, "100", 14 },
        { 2, "100 Hz", 14 },
        { 2, "0", 0 }, // 0 Hz has no step: the lower end
        { 2, "abc", 30 }, // no number: the step it had
        { 2, "inf", 30 },
        { 2, "99999", 60 }, // limited by the slider
        { 1, "-3.0 dB", 210 },
        { 1, "0", 240 },
        { 1, "30", 480 },
        { 1, "-99", 0 },
        { 3, "2.3", 22 },
        { 3, "0.1", 0 },
    };

    for (const auto& c : cases)
    {
        EQSlider slider (c.record);
        slider.setValue (slider.getValueFromText (c.typed), juce::dontSendNotification);
        EXPECT_EQ (slider.getValue(), c.step) << c.record << " \"" << c.typed << "\"";
    }
}

//==============================================================================
TEST (EQTypeButton, EveryTypeHasAShapeAndUnknownTypesAreTheBandFilter)
{
    // A new button starts as the band filter.
    EQTypeButton button;
    EXPECT_EQ (button.getType(), EQTypeButton::bandType);

    for (int type = 0; type <= EQTypeButton::limiterType; ++type)
    {
        // Every type from 0 to limiterType, the limiter included, must have a non-empty icon.
        EXPECT_FALSE (EQTypeButton::makeIcon (type).isEmpty()) << type;
        button.setType (type);
        EXPECT_EQ (button.getType(), type);
    }

    // Values outside the known types fall back to the band filter instead of being kept.
    for (int type : { -1, 14, 255 })
    {
        button.setType (type);
        EXPECT_EQ (button.getType(), EQTypeButton::bandType) << type;
    }
}

TEST (EQTypeButton, LowShelvesAndHighCutsMirrorHighShelvesAndLowCuts)
{
    struct Pair
    {
        int type, mirror;
    };

    // Type k and type 12 - k are mirror images: their icons have equal widths, and one starts
    // where the other ends, negated, so they mirror about x = 0. Type 6 has no pair.
    for (const auto& pair : { Pair { 0, 12 }, Pair { 1, 11 }, Pair { 2, 10 }, Pair { 3, 9 }, Pair { 4, 8 }, Pair { 5, 7 } })
    {
        const auto a = EQTypeButton::makeIcon (pair.type).getBounds();
        const auto b = EQTypeButton::makeIcon (pair.mirror).getBounds();
        EXPECT_EQ (a.getWidth(), b.getWidth()) << pair.type;
        EXPECT_EQ (a.getX(), -b.getRight()) << pair.type;
    }
}

//==============================================================================
TEST_F (EQDialogTest, ATypeTableForEachBandFilter)
{
    // There are 13 filter types, 0 to 12. Read with the popup test below, each entry of m_EQEnable
    // is a mask of the sliders a type enables: 1 gain, 2 frequency, 4 width. So 2 is a cut with
    // frequency only, 3 a shelf with gain and frequency, and 7 the band filter with all three.
    ASSERT_EQ (EQDialog::m_EQTypeNames.size(), 13);
    EXPECT_EQ (EQDialog::m_EQTypeNames[0], "Low Cut 12 dB/Oct");
    EXPECT_EQ (EQDialog::m_EQTypeNames[6], "Band");
    EXPECT_EQ (EQDialog::m_EQTypeNames[12], "High Cut 12 dB/Oct");

    const juce::uint8 expected[] = { 2, 2, 3, 3, 3, 3, 7, 3, 3, 3, 3, 2, 2 };
    EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), std::begin (EQDialog::m_EQEnable)));
}

TEST_F (EQDialogTest, FirstOpenShowsFlatSelectedAndSaveDisabled)
{
    for (int mode : { EQDialog::inputMode, EQDialog::outputMode })
    {
        // setToFlat selects the Flat preset. A preset just loaded counts as saved, so Save stays
        // off, but it is an edit the device must follow. The block name depends on the mode, and
        // Flat puts band 0's frequency at step 19.
        auto dialog = makeDialog (mode);
        dialog->setToFlat();

        EXPECT_EQ (dialog->getPresetName(), "Flat");
        EXPECT_FALSE (dialog->getSaveButton().isEnabled());
        EXPECT_TRUE (dialog->touched()) << "choosing a preset is an edit the device follows";
        EXPECT_EQ (dialog->getEQXml()->getStringAttribute ("Name"), mode == EQDialog::outputMode ? "EQ1 Preset" : "PEQ1 Preset");
        EXPECT_EQ (dialog->getFreqSlider (0).getValue(), 19);
    }
}

TEST_F (EQDialogTest, FlatAgainAfterEditsEvenWhenFlatIsStillSelected)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    dialog->setToFlat();
    const auto flat = juce::XmlElement (*dialog->getEQXml());

    // Selected again with no edit in between: no change notification would come.
    dialog->setEQFromXml (eqBlock ("PEQ1 Preset", 12, lowCutThenBands).get(), 0);
    // Item ids are preset indexes plus one, so this selects Flat without a notification: the list
    // already shows Flat while the EQ holds another block. setToFlat must still reload Flat
    // instead of treating the selection as unchanged.
    dialog->getPresetList().setSelectedId (dialog->getPresetHandler().GetFirstFactoryID() + 1, juce::dontSendNotification);
    dialog->setToFlat();

    EXPECT_TRUE (dialog->getEQXml()->isEquivalentTo (&flat, false));
}

TEST_F (EQDialogTest, LoadingABlockShowsItAndWritesItBackWithTheSameNamesAndIds)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    const auto block = eqBlock ("PEQ2 Preset", 14, lowCutThenBands);
    // A block from the device matches no listed preset, so the preset name clears; Save stays off,
    // and the load is not an edit.
    dialog->setEQFromXml (block.get(), 0);

    EXPECT_EQ (dialog->getPresetName(), "");
    EXPECT_FALSE (dialog->getSaveButton().isEnabled());
    EXPECT_EQ (dialog->getTypeButton (0).getType(), 0);
    EXPECT_EQ (dialog->getTypeButton (2).getType(), 8);
    EXPECT_EQ (dialog->getGainSlider (1).getValue(), 260);

    auto& eq = *dialog->getEQXml();
    EXPECT_EQ (eq.getStringAttribute ("Name"), "PEQ2 Preset");
    EXPECT_EQ (eq.getIntAttribute ("Id"), 14);

    struct Expected
    {
        int position;
        const char* display;
        int step;
    };

    // Type parameters show the short names, not the popup texts. A parameter the type disables
    // shows "-" and keeps its loaded step, so switching back to a type that uses it restores the
    // old value.
    const Expected expected[] = {
        { 0, "LoCut12", 0 },
        { 1, "-", 250 }, // a cut has no gain, its slider keeps its place
        { 2, "100 Hz", 14 },
        { 3, "-", 30 }, // nor a width
        { 4, "Band", 6 },
        { 5, "2.0 dB", 260 },
        { 6, "3.15 kHz", 44 },
        { 7, "1.8 ", 17 },
        { 8, "HiShelve6", 8 },
        { 9, "-1.0 dB", 230 },
        { 10, "400 Hz", 26 },
        { 11, "-", 19 }, // a shelf has no width
    };

    for (const auto& e : expected)
    {
        auto& parameter = parameterAt (eq, e.position);
        EXPECT_EQ (parameter.getStringAttribute ("DisplayValue"), e.display) << e.position;
        EXPECT_EQ (parameter.getIntAttribute ("StepValue"), e.step) << e.position;
        EXPECT_EQ (parameter.getStringAttribute ("Name"), "P" + juce::String (e.position));
    }

    EXPECT_FALSE (dialog->touched()) << "loading is no edit";
}

TEST_F (EQDialogTest, ALoadedTypeOutsideTheKnownOnesIsTheBandFilter)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    auto steps = lowCutThenBands;
    // Types above 12, below 0 and far past the range are all loaded as type 6, which turns on the
    // width slider and writes "Band".
    steps[0] = 13;
    steps[4] = -2;
    steps[8] = 99999;
    dialog->setEQFromXml (eqBlock ("PEQ1 Preset", 12, steps).get(), 0);

    for (int band = 0; band < 3; ++band)
    {
        EXPECT_EQ (dialog->getTypeButton (band).getType(), 6);
        EXPECT_TRUE (dialog->getWidthSlider (band).isEnabled());
        EXPECT_EQ (parameterAt (*dialog->getEQXml(), 4 * band).getStringAttribute ("DisplayValue"), "Band");
    }
}

TEST_F (EQDialogTest, AShortBlockIsCompletedFromFlat)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    dialog->setToFlat();
    auto flat = juce::XmlElement (*dialog->getEQXml());
    // Flat is copied once, before the loop. Each load of count parameters must take positions
    // below count from the block and every later position from Flat. Even count 0 still takes the
    // block's Id of 16, and the result always has 16 children.
    auto full = eqBlock ("", 0, lowCutThenBands);

    for (int count : { 0, 5, 15 })
    {
        SCOPED_TRACE (count);
        const std::vector<int> steps (lowCutThenBands.begin(), lowCutThenBands.begin() + count);
        dialog->setEQFromXml (eqBlock ("PEQ3 Preset", 16, steps).get(), 0);

        auto& eq = *dialog->getEQXml();
        ASSERT_EQ (eq.getNumChildElements(), 16);
        EXPECT_EQ (eq.getIntAttribute ("Id"), 16);

        for (int position = 0; position < 16; ++position)
        {
            const auto& source = parameterAt (position < count ? *full : flat, position);
            EXPECT_EQ (parameterAt (eq, position).getIntAttribute ("StepValue"), source.getIntAttribute ("StepValue")) << position;
        }
    }
}

TEST_F (EQDialogTest, SetFromXmlWithAPresetIdLoadsThatPresetAndWithoutABlockDoesNothing)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    dialog->setEQFromXml (eqBlock ("PEQ1 Preset", 12, lowCutThenBands).get(), 0);
    const auto before = juce::XmlElement (*dialog->getEQXml());

    // With no block and preset id 0, the call must leave the EQ exactly as it was.
    dialog->setEQFromXml (nullptr, 0);
    EXPECT_TRUE (dialog->getEQXml()->isEquivalentTo (&before, false));

    const auto flatItem = dialog->getPresetHandler().GetFirstFactoryID() + 1;
    // With no block but a preset item id, the preset is loaded by that id; Flat makes band 0 the
    // band filter.
    dialog->setEQFromXml (nullptr, flatItem);
    EXPECT_EQ (dialog->getPresetName(), "Flat");
    EXPECT_EQ (dialog->getTypeButton (0).getType(), 6);
}

TEST_F (EQDialogTest, ChoosingATypeFromThePopupEnablesItsSlidersAndCountsAsAnEdit)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    dialog->setToFlat();
    dialog->touched();

    struct Case
    {
        int popupId;
        int type;
        bool gain, freq, width;
    };

    // setTypeChooser swaps the popup for a function that gets the clicked button and returns a
    // popup item id. The type is that id minus one: 13 gives 12, 3 gives 2, 7 gives 6. The slider
    // flags follow m_EQEnable for the new type.
    const Case cases[] = {
        { 13, 12, false, true, false }, // "High Cut 12 dB/Oct"
        { 3, 2, true, true, false }, // "Low Shelve 12 dB/Oct"
        { 7, 6, true, true, true }, // "Band"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.popupId);
        // Every case starts from Flat with the flag cleared, so band 1 is the band filter, which
        // the chooser must see before the change.
        dialog->setToFlat();
        dialog->touched();
        int shownWithType = -1;
        dialog->setTypeChooser ([&] (EQTypeButton& button)
                                { shownWithType = button.getType(); return c.popupId; });
        dialog->getTypeButton (1).triggerClick();
        // The chosen id arrives asynchronously, so the loop runs before the checks.
        deliverAsyncNotifications();

        EXPECT_EQ (shownWithType, 6);
        EXPECT_EQ (dialog->getTypeButton (1).getType(), c.type);
        EXPECT_EQ (dialog->getGainSlider (1).isEnabled(), c.gain);
        EXPECT_EQ (dialog->getFreqSlider (1).isEnabled(), c.freq);
        EXPECT_EQ (dialog->getWidthSlider (1).isEnabled(), c.width);
        // A disabled gain slider's text box shows "-".
        EXPECT_EQ (shownText (dialog->getGainSlider (1)) == "-", ! c.gain);
        EXPECT_EQ (dialog->getPresetName(), "");
        EXPECT_TRUE (dialog->getSaveButton().isEnabled());
        EXPECT_TRUE (dialog->touched());
    }

    // Dismissed: nothing changes.
    dialog->setToFlat();
    dialog->touched();
    // Returning 0 is a dismissed popup: the type stays 6, Flat stays selected, and there is no
    // edit.
    dialog->setTypeChooser ([] (EQTypeButton&)
                            { return 0; });
    dialog->getTypeButton (1).triggerClick();
    deliverAsyncNotifications();
    EXPECT_EQ (dialog->getTypeButton (1).getType(), 6);
    EXPECT_EQ (dialog->getPresetName(), "Flat");
    EXPECT_FALSE (dialog->touched());
}

TEST_F (EQDialogTest, MovingASliderClearsThePresetAndEnablesSave)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    dialog->setToFlat();
    dialog->touched();

    // Gain slider 3 is band 3, whose gain is parameter 4 * 3 + 1 = 13; step 300 is 60 steps above
    // 240, so it shows 6.0 dB.
    dialog->getGainSlider (3).setValue (300, juce::sendNotificationSync);

    // The second read is false because the first one cleared the flag.
    EXPECT_TRUE (dialog->touched());
    EXPECT_FALSE (dialog->touched());
    EXPECT_EQ (dialog->getPresetName(), "");
    EXPECT_TRUE (dialog->getSaveButton().isEnabled());
    EXPECT_EQ (parameterAt (*dialog->getEQXml(), 13).getStringAttribute ("DisplayValue"), "6.0 dB");
}

TEST_F (EQDialogTest, ChoosingAPresetLoadsItByItsItemId)
{
    auto dialog = makeDialog (EQDialog::outputMode);
    const auto& presets = *dialog->getPresetHandler().GetPresets();
    // The list's item id is the preset's index plus one, found here by the preset's name.
    const auto lowCut = presets.indexOf (*std::find_if (presets.begin(), presets.end(), [] (auto* p)
                                                        { return p->getStringAttribute ("Name") == "Low Cut"; }));
    ASSERT_GE (lowCut, 0);

    // 20 V is set first so that reading 50 V afterwards shows the value came from the preset's
    // limiter.
    dialog->getVoltageSlider()->setValue (20.0, juce::sendNotificationSync);
    dialog->touched();
    dialog->getPresetList().setSelectedId (lowCut + 1, juce::sendNotificationSync);

    EXPECT_EQ (dialog->getPresetName(), "Low Cut");
    EXPECT_FALSE (dialog->getSaveButton().isEnabled()) << "a preset just loaded is saved already";
    EXPECT_TRUE (dialog->touched());
    EXPECT_EQ (dialog->getTypeButton (0).getType(), 0);
    EXPECT_FLOAT_EQ ((float) dialog->getVoltageSlider()->getValue(), 50.0f) << "the preset's limiter came with it";
    EXPECT_EQ (dialog->getEQXml()->getStringAttribute ("Name"), "EQ1 Preset");
}

TEST_F (EQDialogTest, OnlyALimiterBlockOfAPresetFileBecomesTheLimiter)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> blocksAfterTheEq;
        // Voltages are stored in tenths of a volt, so step 250 shows 25 V and the written step is
        // volts * 10 rounded to the nearest.
        float volts; ///< what the dialog shows and writes, 30 V before the choice
        const char* limiterName;
    };

    const auto* dynamics = R"(<EFFECT Name="VD31 Preset" Id="26"><PARAMETER Name="VD3 AutoGain" Id="7" DisplayValue="Off" StepValue="0"/></EFFECT>)";
    const auto* limiter = R"(<EFFECT Name="Apm1 Preset" Id="34"><PARAMETER Name="V Lim" Id="7" StepValue="250"/></EFFECT>)";

    // Neither a block's place after the EQ nor a parameter with Id 7 decides alone: the dynamics
    // block is never taken, with or without names. A block with Id 34 is taken even without names,
    // and so is one with another Id whose parameter is named "V Lim"; the written limiter then
    // takes that block's name, even an empty one.
    const Case cases[] = {
        { "dynamics second", { dynamics }, 30.0f, "Apm2 Preset" },
        { "dynamics read back without a name", { R"(<EFFECT Id="26"><PARAMETER Id="7" StepValue="0"/></EFFECT>)" }, 30.0f, "Apm2 Preset" },
        { "the limiter after the dynamics", { dynamics, limiter }, 25.0f, "Apm1 Preset" },
        { "the limiter read back without a name", { R"(<EFFECT Id="34"><PARAMETER Id="7" StepValue="125"/></EFFECT>)" }, 12.5f, "" },
        { "the limiter's parameters under another name", { R"(<EFFECT Name="Limiter" Id="99"><PARAMETER Name="V Lim" Id="7" StepValue="400"/></EFFECT>)" }, 40.0f, "Limiter" },
    };

    const auto folder = SharedInfo::GetOutEqPresetFolder();
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folder is emptied for each case so that this case's file is the only item listed, at
        // index 0.
        folder.deleteRecursively();
        folder.createDirectory();

        juce::XmlElement preset ("TESSORA");
        preset.setAttribute ("Name", "Hand made");
        preset.addChildElement (eqBlock ("EQ1 Preset", 22, lowCutThenBands).release());

        for (const auto* block : c.blocksAfterTheEq)
            preset.addChildElement (juce::parseXML (block).release());

        ASSERT_TRUE (folder.getChildFile ("Hand made.spre").replaceWithText (preset.toString()));

        auto dialog = makeDialog (EQDialog::outputMode);
        // The current limiter is named "Apm2 Preset" at step 300 (30 V); it stays as it is when
        // the file holds no limiter block.
        const auto current = juce::parseXML (R"(<EFFECT Name="Apm2 Preset" Id="36"><PARAMETER Name="V Lim" Id="7" StepValue="300"/></EFFECT>)");
        dialog->setLimFromXml (current.get(), 0);

        auto& list = dialog->getPresetList();
        ASSERT_EQ (list.getItemText (0), "Hand made");
        list.setSelectedId (list.getItemId (0), juce::sendNotificationSync);

        EXPECT_EQ (dialog->getTypeButton (0).getType(), 0) << "the EQ is loaded";
        EXPECT_FLOAT_EQ ((float) dialog->getVoltageSlider()->getValue(), c.volts);

        const auto& written = *dialog->getLimXml();
        EXPECT_EQ (written.getStringAttribute ("Name"), c.limiterName);
        EXPECT_EQ (XmlHelper::FindChildWithId (&written, "PARAMETER", 7)->getIntAttribute ("StepValue"), (int) (c.volts * 10.0f + 0.5f));
    }
}

//==============================================================================
TEST_F (EQDialogTest, PowerFollowsVoltageAndImpedance)
{
    auto dialog = makeDialog (EQDialog::outputMode);

    struct Case
    {
        double volts, ohms;
        const char* power;
    };

    // Power is V² / 2R: 20² / 8 = 50 W, 12² / 16 = 9 W, while 50² / 8 = 312.5 W is shown as the
    // scale's top of 120 W.
    const Case cases[] = {
        { 20.0, 4.0, "50.0 W" },
        { 50.0, 4.0, "120.0 W" }, // 312.5 W is past the scale
        { 12.0, 8.0, "9.0 W" },
        { 0.0, 2.0, "0.0 W" },
    };

    for (const auto& c : cases)
    {
        // Impedance is set before voltage, so the power shown after the voltage change already
        // uses the new impedance.
        dialog->getImpedanceSlider()->setValue (c.ohms, juce::sendNotificationSync);
        dialog->getVoltageSlider()->setValue (c.volts, juce::sendNotificationSync);
        EXPECT_EQ (dialog->getPowerSlider()->getTextFromValue (dialog->getPowerSlider()->getValue()), c.power) << c.volts << " V " << c.ohms;
    }

    // The power slider only shows a result and cannot be moved; compare returns 0 on equality, so
    // the voltage text must be exactly "41.5 Vpk".
    EXPECT_FALSE (dialog->getPowerSlider()->isEnabled());
    EXPECT_FALSE (dialog->getVoltageSlider()->getTextFromValue (41.5).compare ("41.5 Vpk"));
}

TEST_F (EQDialogTest, TheLimiterIsMadeWhenNoneWasLoadedAndWrittenBackInTenths)
{
    auto dialog = makeDialog (EQDialog::outputMode);
    dialog->getVoltageSlider()->setValue (41.5, juce::sendNotificationSync);

    // The first preset listed brought its limiter: start from none at all.
    EQDialog fresh (nullptr, EQDialog::outputMode);
    fresh.getVoltageSlider()->setValue (41.5, juce::sendNotificationSync);
    auto& limiter = *fresh.getLimXml();

    EXPECT_EQ (limiter.getStringAttribute ("Name"), "Apm1 Preset");
    EXPECT_EQ (limiter.getIntAttribute ("Id"), 34);
    ASSERT_EQ (limiter.getNumChildElements(), 2);

    struct Expected
    {
        const char* name;
        int id, step;
        const char* display;
    };

    // Both values are written in tenths: 41.5 V as 415, and the starting impedance of 4 Ohm as 40.
    const Expected expected[] = { { "V Lim", 7, 415, "41.5 Vpk" }, { "R Out", 4, 40, "4.0 Ohm" } };

    for (int i = 0; i < 2; ++i)
    {
        auto& parameter = *limiter.getChildElement (i);
        EXPECT_EQ (parameter.getStringAttribute ("Name"), expected[i].name);
        EXPECT_EQ (parameter.getIntAttribute ("Id"), expected[i].id);
        EXPECT_EQ (parameter.getIntAttribute ("StepValue"), expected[i].step);
        EXPECT_EQ (parameter.getStringAttribute ("DisplayValue"), expected[i].display);
    }

    // An input-mode dialog has no limiter at all.
    EXPECT_EQ (EQDialog (nullptr, EQDialog::inputMode).getLimXml(), nullptr) << "the input EQ has no limiter";
}

TEST_F (EQDialogTest, ALimiterBlockSetsOnlyWhatItHolds)
{
    auto dialog = makeDialog (EQDialog::outputMode);
    dialog->getVoltageSlider()->setValue (30.0, juce::sendNotificationSync);
    dialog->getImpedanceSlider()->setValue (8.0, juce::sendNotificationSync);

    // Without a voltage nothing is read; without an impedance it keeps its value.
    const auto noVoltage = juce::parseXML (R"(<EFFECT Name="Apm1 Preset" Id="34"><PARAMETER Name="R Out" Id="4" StepValue="160"/></EFFECT>)");
    dialog->setLimFromXml (noVoltage.get(), 0);
    EXPECT_FLOAT_EQ ((float) dialog->getVoltageSlider()->getValue(), 30.0f);
    EXPECT_FLOAT_EQ ((float) dialog->getImpedanceSlider()->getValue(), 8.0f);
    EXPECT_EQ (dialog->getLimXml()->getChildElement (0)->getIntAttribute ("StepValue"), 80);

    // This block holds a voltage of 200 steps and no impedance. The voltage becomes 20 V, the
    // impedance keeps 8 Ohm, and power is 20² / 16 = 25 W. The written block takes the loaded name
    // and its single parameter, with the DisplayValue "x" rewritten.
    const auto noImpedance = juce::parseXML (R"(<EFFECT Name="Apm2 Preset" Id="36"><PARAMETER Name="V Lim" Id="7" StepValue="200" DisplayValue="x"/></EFFECT>)");
    dialog->setLimFromXml (noImpedance.get(), 0);
    EXPECT_FLOAT_EQ ((float) dialog->getVoltageSlider()->getValue(), 20.0f);
    EXPECT_FLOAT_EQ ((float) dialog->getImpedanceSlider()->getValue(), 8.0f);
    EXPECT_FLOAT_EQ ((float) dialog->getPowerSlider()->getValue(), 25.0f);
    EXPECT_FALSE (dialog->getSaveButton().isEnabled());

    auto& written = *dialog->getLimXml();
    EXPECT_EQ (written.getStringAttribute ("Name"), "Apm2 Preset");
    EXPECT_EQ (written.getNumChildElements(), 1);
    EXPECT_EQ (written.getChildElement (0)->getStringAttribute ("DisplayValue"), "20.0 Vpk");

    dialog->touched();
    // setLimVal takes tenths: 425 is 42.5 V, and power follows at 42.5² / 16 ≈ 112.9 W, without
    // counting as an edit.
    dialog->setLimVal (425);
    EXPECT_FLOAT_EQ ((float) dialog->getVoltageSlider()->getValue(), 42.5f);
    EXPECT_NEAR (dialog->getPowerSlider()->getValue(), 112.9, 0.05) << "the power shown follows the voltage";
    EXPECT_FALSE (dialog->touched());
}

TEST_F (EQDialogTest, CombinedPresetHoldsTheEqAndInOutputModeTheLimiter)
{
    for (int mode : { EQDialog::inputMode, EQDialog::outputMode })
    {
        auto dialog = makeDialog (mode);
        // The combined preset is what Save writes. Its root gets the name "noname", the EQ block
        // comes first, and the limiter block follows only in output mode.
        const auto preset = dialog->getCombinedXml();

        EXPECT_EQ (preset->getTagName(), "TESSORA");
        EXPECT_EQ (preset->getStringAttribute ("Name"), "noname");
        ASSERT_EQ (preset->getNumChildElements(), mode == EQDialog::outputMode ? 2 : 1);
        EXPECT_TRUE (preset->getChildElement (0)->isEquivalentTo (dialog->getEQXml(), false));

        if (mode == EQDialog::outputMode)
        {
            EXPECT_TRUE (preset->getChildElement (1)->isEquivalentTo (dialog->getLimXml(), false));
        }
    }
}

TEST_F (EQDialogTest, WithTheLimiterRowLeftOutNoLimiterIsHandedBackWhateverWasLoadedOrEdited)
{
    // What an amplifier without a user limit holds: an impedance and no voltage.
    const auto limiter = juce::parseXML (R"(<EFFECT Name="Apm1 Preset" Id="34"><PARAMETER Name="R Out" Id="4" DisplayValue="8 R" StepValue="80"/></EFFECT>)");

    struct Case
    {
        const char* name;
        std::function<void (EQDialog&)> user;
    };

    // The cases cover no action, a loaded limiter, a loaded limiter followed by an EQ edit, a type
    // chosen through popup id 1 (type 0), and a gain edit followed by choosing Flat, which brings
    // its own limiter.
    const Case cases[] = {
        { "nothing", [] (EQDialog&) {} },
        { "the limiter loaded", [&limiter] (EQDialog& d)
          { d.setLimFromXml (limiter.get(), 0); } },
        { "the limiter loaded, then an EQ edit", [&limiter] (EQDialog& d)
          {
              d.setLimFromXml (limiter.get(), 0);
              d.getGainSlider (1).setValue (300, juce::sendNotificationSync); } },
        { "a type chosen", [] (EQDialog& d)
          {
              d.setTypeChooser ([] (EQTypeButton&)
                                { return 1; });
              d.getTypeButton (2).triggerClick();
              deliverAsyncNotifications(); } },
        { "Flat chosen, with its limiter", [] (EQDialog& d)
          {
              d.getGainSlider (0).setValue (300, juce::sendNotificationSync);
              amplora::test::choosePresetNamed (d, "Flat"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto dialog = makeDialog (EQDialog::outputMode);
        // The row is hidden before the case runs. Whatever the case loads or edits, getLimXml must
        // return null and a saved preset must hold the EQ alone.
        dialog->setLimiterShown (false);
        c.user (*dialog);

        EXPECT_FALSE (dialog->getVoltageSlider()->isVisible());
        EXPECT_EQ (dialog->getLimXml(), nullptr);
        EXPECT_EQ (dialog->getCombinedXml()->getNumChildElements(), 1) << "a preset saved from it holds the EQ only";

        // Showing the row again must bring back a limiter block.
        dialog->setLimiterShown (true);
        ASSERT_NE (dialog->getLimXml(), nullptr) << "offered again, the row writes its limiter";
        EXPECT_TRUE (dialog->getVoltageSlider()->isVisible());
    }
}

//==============================================================================
TEST_F (EQDialogTest, SaveListsAndSelectsTheNewPresetAndAFailedOneClearsTheChoice)
{
    auto dialog = makeDialog (EQDialog::outputMode);
    // The scripted chooser replaces the save dialog: its choice is the file it returns, and an
    // empty File means cancelled.
    amplora::test::ScriptedSaveChooser chooser;
    dialog->setSaveChooser (chooser);
    dialog->getGainSlider (0).setValue (300, juce::sendNotificationSync);
    ASSERT_TRUE (dialog->getSaveButton().isEnabled());

    SharedInfo::GetOutEqPresetFolder().createDirectory();
    chooser.choice = SharedInfo::GetOutEqPresetFolder().getChildFile ("Warm");
    // Saving to the output preset folder must add the file to the list, now as long as the
    // handler's presets, and select it. Unlike a loaded preset, the saved one leaves Save enabled
    // and the controls untouched.
    dialog->getSaveButton().triggerClick();
    deliverAsyncNotifications();

    EXPECT_EQ (dialog->getPresetName(), "Warm");
    EXPECT_EQ (dialog->getPresetList().getNumItems(), dialog->getPresetHandler().GetPresets()->size());
    EXPECT_EQ (dialog->getGainSlider (0).getValue(), 300) << "the controls keep their values";
    EXPECT_TRUE (dialog->getSaveButton().isEnabled());

    // Saved where it is not listed: nothing selected.
    chooser.choice = SharedInfo::GetOutEqPresetFolder().getChildFile ("Bright.txt");
    dialog->getGainSlider (0).setValue (310, juce::sendNotificationSync);
    dialog->getSaveButton().triggerClick();
    deliverAsyncNotifications();
    EXPECT_TRUE (chooser.choice.existsAsFile());
    EXPECT_EQ (dialog->getPresetName(), "");

    // Cancelled.
    dialog->getPresetList().setSelectedId (1, juce::dontSendNotification);
    chooser.choice = juce::File();
    dialog->getSaveButton().triggerClick();
    deliverAsyncNotifications();
    EXPECT_EQ (dialog->getPresetName(), "");
}

//==============================================================================
TEST_F (EQDialogTest, OkAndCancelEndTheWindowAroundIt)
{
    auto dialog = makeDialog (EQDialog::inputMode);
    EXPECT_FALSE (dialog->isCurrentlyModal());

    // An edit outside a run is no live edit, and is left for the next poll.
    dialog->setToFlat();
    dialog->touched();
    dialog->getGainSlider (3).setValue (300, juce::sendNotificationSync);
    EXPECT_FALSE (dialog->takeLiveEdit (nullptr));
    EXPECT_TRUE (dialog->touched());

    dialog->getPresetList().setSelectedId (0, juce::dontSendNotification);
    // The preset choice is cleared first. Without a window around the dialog, OK must do nothing.
    ModalScript::findButton (*dialog, "OK")->triggerClick(); // no window: nothing happens

    for (auto [button, result] : { std::pair { "OK", 1 }, std::pair { "Cancel", 0 } })
    {
        ModalWindow modal (*dialog);
        EXPECT_TRUE (dialog->isCurrentlyModal());

        dialog->setToFlat();
        // The channel copy holds Flat, so takeLiveEdit reports an edit only when the EQ differs
        // from it: loading Flat over it reports nothing.
        const juce::XmlElement channel (*dialog->getEQXml());
        EXPECT_FALSE (dialog->takeLiveEdit (&channel)) << "Flat loaded over a channel that holds it";

        dialog->getGainSlider (3).setValue (200, juce::sendNotificationSync);
        // An edit is reported once, then not again until the next edit.
        EXPECT_TRUE (dialog->takeLiveEdit (&channel));
        EXPECT_FALSE (dialog->takeLiveEdit (&channel));

        // Step 240 is Flat's value for this gain, so the EQ matches the channel again and nothing
        // is reported, though the edit flag is still taken.
        dialog->getGainSlider (3).setValue (240, juce::sendNotificationSync);
        EXPECT_FALSE (dialog->takeLiveEdit (&channel)) << "moved back to what the channel holds";
        EXPECT_FALSE (dialog->touched()) << "the poll took the edit";

        // A popup or message box of its own over it keeps it running.
        juce::Component onTop;
        // Another modal component on top must not end the dialog's run.
        onTop.enterModalState (false);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        onTop.exitModalState (0);

        ModalScript::findButton (*dialog, button)->triggerClick();
        deliverAsyncNotifications();
        // The result set by the ModalWindow callback must be 1 for OK and 0 for Cancel.
        EXPECT_EQ (modal.result, result) << button;
        EXPECT_FALSE (dialog->isCurrentlyModal());
    }
}

TEST_F (EQDialogTest, RealWindowFollowsEditsWhileModalAndEndsWithOkOrCancel)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    auto dialog = makeDialog (EQDialog::inputMode);
    dialog->setToFlat();
    dialog->touched();

    for (auto [button, result] : { std::pair { "OK", 1 }, std::pair { "Cancel", 0 } })
    {
        dialog->setToFlat();
        bool followed = false;
        // The script acts once a window with the launcher's title appears. Moving band 2's
        // frequency to step 40 must be reported live, and its parameter, 4 * 2 + 2 = 10, must show
        // "2.00 kHz" before the button is clicked.
        ModalScript user ({ ModalScript::onWindow (EQDialogLauncher::title,
                                                   [&followed, &dialog, button = juce::String (button)] (juce::Component&)
                                                   {
                                                       dialog->getFreqSlider (2).setValue (40, juce::sendNotificationSync);
                                                       followed = dialog->takeLiveEdit (nullptr)
                                                                  && parameterAt (*dialog->getEQXml(), 10).getStringAttribute ("DisplayValue") == "2.00 kHz";
                                                       ModalScript::findButton (*dialog, button)->triggerClick();
                                                   }) });

        EXPECT_EQ (EQDialogLauncher::modal().run (*dialog, nullptr), result) << button;
        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_TRUE (followed);
        // After the run the window must release the dialog and leave its width as it was.
        EXPECT_EQ (dialog->getParentComponent(), nullptr) << "the window let go of the dialog";
        EXPECT_EQ (dialog->getWidth(), 330);
    }

    // Escape closes it as Cancel.
    ModalScript user ({ ModalScript::onWindow (EQDialogLauncher::title, [] (juce::Component& modal)
                                               { modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }) });
    EXPECT_EQ (EQDialogLauncher::modal().run (*dialog, nullptr), 0);
    EXPECT_TRUE (user.isFinished()) << user.failure;
}

TEST_F (EQDialogTest, APresetNamedWithBlanksOnlyIsRefusedInTheRealChooserAndNothingIsWritten)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    auto dialog = makeDialog (EQDialog::outputMode);
    dialog->getGainSlider (0).setValue (300, juce::sendNotificationSync);
    const auto folder = SharedInfo::GetOutEqPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto listed = dialog->getPresetList().getNumItems();

    juce::String nameKept;
    // The script types a name of blanks plus the preset extension and clicks Save, then confirms
    // the "File name missing" box, then cancels the chooser. It reads the name box first to see
    // that the typed text was kept, and it has 5000 ms to finish.
    ModalScript user ({ ModalScript::onWindow ("Save file as...", [] (juce::Component& box)
                                               {
                                                   auto* nameBox = ModalScript::find<juce::TextEditor> (*ModalScript::find<juce::FileBrowserComponent> (box));
                                                   nameBox->setText ("   ." + SharedInfo::PresetFileExt, true);
                                                   ModalScript::findButton (box, "Save")->triggerClick(); }),
                        ModalScript::clickIn ("File name missing", "OK"),
                        ModalScript::onWindow ("Save file as...", [&nameKept] (juce::Component& box)
                                               {
                                                   nameKept = ModalScript::find<juce::TextEditor> (*ModalScript::find<juce::FileBrowserComponent> (box))->getText();
                                                   ModalScript::findButton (box, "Cancel")->triggerClick(); }) },
                      5000);

    dialog->getSaveButton().triggerClick();
    deliverAsyncNotifications();

    EXPECT_TRUE (user.isFinished()) << user.failure;
    EXPECT_EQ (nameKept, "   ." + SharedInfo::PresetFileExt) << "the box stayed open with the name typed";
    // Refusing the name must write nothing and leave the preset list as long as before.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing written";
    EXPECT_EQ (dialog->getPresetList().getNumItems(), listed);
}
