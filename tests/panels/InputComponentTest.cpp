/*
 * Exercises the input panel: one preset list per input, restoring what each input showed from the
 * device's InputSelection records, and merging a chosen preset into that input's PEQ block. It
 * also covers the custom EQ dialog, run through a scripted launcher whose user function returns 1
 * for OK and 0 for Cancel. The fixture copies a type's template, lets a test edit it, then builds
 * the panel over it. touched() reports once whether anything was written since the last call, and
 * hasChanged() whether the document differs from what was stored, so tests call touched() to clear
 * it before the step they check.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/SharedInfo.h"
#include "model/XmlHelper.h"
#include "panels/InputComponent.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/ScriptedEqDialog.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ModalScript;

namespace
{
// Lets queued asynchronous callbacks run for up to 30 ms before a test checks, including the
// panel's re-application of stored presets.
void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Type ids for GetDeviceTemplate and DeviceInfo::getDeviceInfo; the first test expects two inputs
// on the KORVA and KORVA 70 and four on the KORVA M.
constexpr int korva = 0;
constexpr int korvaM = 1;
constexpr int korva70 = 2;

/** A device of one type built from its template, and its input panel over an empty
    documents folder, with the stored selections replayed. */
class InputPanel : public ::testing::Test
{
protected:
    // The template is copied, so a test's prepare step edits only its own device; prepare runs
    // before the panel exists, so the panel reads the edited records as a file opened from disk.
    void build (int typeId, std::function<void (juce::XmlElement& device)> prepare = {})
    {
        m_device = std::make_unique<juce::XmlElement> (*m_store->GetDeviceTemplate (typeId));

        if (prepare)
            prepare (*m_device);

        m_panel = std::make_unique<InputComponent> (m_device.get(), &m_store.get(), DeviceInfo::getDeviceInfo (typeId));
        m_panel->setDialogLauncher (m_launcher);
        m_panel->setSize (340, 390);
        // The stored presets are applied again asynchronously, so the built state is only visible
        // after this.
        deliverAsyncNotifications();
    }

    // The panel is reset first because members are destroyed in reverse order, which would
    // otherwise destroy m_launcher, the launcher the panel was given, before the panel.
    ~InputPanel() override { m_panel.reset(); }

    juce::XmlElement* peqBlock (int input) const
    {
        // m_peqFxIds maps an input to its PEQ effect Id; the expectations here use 14 for input 1,
        // 16 for input 2 and 18 for input 3.
        return XmlHelper::FindFxWithId (m_device.get(), XmlHelper::m_peqFxIds[input]);
    }

    juce::XmlElement* record (int input) const
    {
        // The InputSelection ComboBox record whose id is the input, or null when there is none.
        return XmlHelper::FindChildWithId (m_device->getChildByName ("InputSelection"), "ComboBox", input);
    }

    // StepValue of the parameter at that child position of the input's PEQ block; the block must
    // exist.
    int stepAt (int input, int position) const { return peqBlock (input)->getChildElement (position)->getIntAttribute ("StepValue"); }

    /** Picks an item as the user does; "Custom..." runs the dialog before this returns. */
    void choose (int input, int itemId)
    {
        m_panel->getComboBox (input).setSelectedId (itemId, juce::sendNotificationSync);
        // Then flushes what the selection handler queued.
        deliverAsyncNotifications();
    }

    // Writes one input's stored selection into a device before the panel is built; the record must
    // already exist, as it does in the templates.
    static void setRecord (juce::XmlElement& device, int input, const juce::String& value, int selId)
    {
        auto* selection = device.getChildByName ("InputSelection");
        auto* stored = XmlHelper::FindChildWithId (selection, "ComboBox", input);
        stored->setAttribute ("Value", value);
        stored->setAttribute ("SelId", selId);
    }

    // Points the documents folder at an empty temporary home, so no user presets get listed;
    // declared first, it outlives every other member.
    const amplora::test::ScopedTemporaryHome m_home;
    juce::SharedResourcePointer<BinaryXmlWrapper> m_store;
    std::unique_ptr<juce::XmlElement> m_device;
    std::unique_ptr<InputComponent> m_panel;
    // Calls the test's user function with the dialog and counts the calls in runs; the function's
    // return value ends the dialog, 1 as OK and 0 as Cancel.
    amplora::test::ScriptedEqLauncher m_launcher;
};
} // namespace

TEST_F (InputPanel, OneListPerInputWithThePresetsAndCustom)
{
    for (auto [typeId, inputs] : { std::pair { korva, 2 }, std::pair { korvaM, 4 }, std::pair { korva70, 2 } })
    {
        build (typeId);
        ASSERT_EQ (m_panel->getNumInputs(), inputs);

        for (int input = 0; input < inputs; ++input)
        {
            auto& box = m_panel->getComboBox (input);
            // Three items on every type: Line, one preset with id 2, and Custom... under
            // CustomEqId.
            ASSERT_EQ (box.getNumItems(), 3);
            EXPECT_EQ (box.getItemText (0), "Line");
            EXPECT_EQ (box.getItemId (1), 2);
            EXPECT_EQ (box.getItemText (2), "Custom...");
            EXPECT_EQ (box.getItemId (2), InputComponent::CustomEqId);
            EXPECT_EQ (box.getText(), "Line");
            // Rows start at y 56 and sit 41 apart, so input 3 is at 56 + 3 × 41 = 179.
            EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (90, 56 + 41 * input, 220, 25));
        }

        EXPECT_FALSE (m_panel->hasChanged());
        EXPECT_TRUE (m_panel->touched()) << "the stored presets were applied again";
        // touched() clears itself, so a second call right after finds nothing new.
        EXPECT_FALSE (m_panel->touched());
        // The dialog keeps 330 by 400 whatever the device type.
        EXPECT_EQ (m_panel->getEQDialog().getWidth(), 330);
        EXPECT_EQ (m_panel->getEQDialog().getHeight(), 400);
    }
}

TEST_F (InputPanel, RestoresWhatEachInputShowed)
{
    struct Case
    {
        const char* name;
        juce::String value;
        int selId;
        juce::String shown;
        int selectedId;
        bool custom;
    };

    // An unknown preset shows its stored text with no item selected. A custom EQ shows its name
    // with no item selected, even when that name matches a preset, and is marked custom.
    const Case cases[] = {
        { "a preset", "Vocal 100Hz CUT", 2, "Vocal 100Hz CUT", 2, false },
        { "an unknown preset", "Gone", 7, "Gone", 0, false },
        { "a custom EQ", "My room", InputComponent::CustomEqId, "My room", 0, true },
        { "a custom EQ named like a preset", "Line", InputComponent::CustomEqId, "Line", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build (korvaM, [&c] (juce::XmlElement& device)
               {
                   setRecord (device, 1, c.value, c.selId);
                   // The custom EQ that the amplifier holds: not the preset of the same name.
                   XmlHelper::FindFxWithId (&device, 14)->getChildElement (1)->setAttribute ("StepValue", 300); });

        auto& box = m_panel->getComboBox (1);
        EXPECT_EQ (box.getText(), c.shown);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        EXPECT_EQ (m_panel->isMarkedCustom (1), c.custom);
        // Restoring rewrites neither the Value nor the SelId of the record.
        EXPECT_EQ (record (1)->getStringAttribute ("Value"), c.value);
        EXPECT_EQ (record (1)->getIntAttribute ("SelId"), c.selId);
        EXPECT_FALSE (m_panel->hasChanged());

        if (c.custom)
        {
            EXPECT_EQ (stepAt (1, 1), 300) << "no preset was applied over the custom EQ";
        }
    }
}

TEST_F (InputPanel, OnceBuiltReportsTouchedOnceWhenItRestoredAnyInputAndNoChange)
{
    struct Record
    {
        int selId;
        const char* value;
    };

    struct Case
    {
        const char* name;
        std::vector<Record> records; ///< per input; none: no record
        bool touched;
    };

    const Record mine { InputComponent::CustomEqId, "Mine" };

    // Each case rebuilds InputSelection from scratch, and a record's index in the vector becomes
    // its input id. Any record counts, custom or not, even a preset under a name no longer listed;
    // only an empty selection leaves touched() false.
    const Case cases[] = {
        { "every input custom", { mine, mine, mine, mine }, true },
        { "one custom, the others gone", { mine }, true },
        { "presets and custom", { { 2, "Vocal 100Hz CUT" }, mine, { 1, "Line" } }, true },
        { "a preset recorded under an older name", { { 2, "Vocal" } }, true },
        { "nothing recorded", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build (korvaM, [&c] (juce::XmlElement& device)
               {
                   // Empties the template's records before writing the case's own.
                   device.getChildByName ("InputSelection")->deleteAllChildElements();

                   for (size_t input = 0; input < c.records.size(); ++input)
                   {
                       auto* stored = device.getChildByName ("InputSelection")->createNewChildElement ("ComboBox");
                       stored->setAttribute ("id", (int) input);
                       stored->setAttribute ("Value", c.records[input].value);
                       stored->setAttribute ("SelId", c.records[input].selId);
                   } });

        EXPECT_EQ (m_panel->touched(), c.touched);
        EXPECT_FALSE (m_panel->touched()) << "once";
        EXPECT_FALSE (m_panel->hasChanged()) << "opening a file is no edit";
    }
}

TEST_F (InputPanel, RecordsOfOtherInputsAreIgnoredAndNoneShowsNothing)
{
    // Ids 2, 3 and -1 match neither input of a KORVA 70, so both lists stay blank.
    build (korva70, [] (juce::XmlElement& device)
           {
               auto* selection = device.getChildByName ("InputSelection");
               selection->deleteAllChildElements();
               for (int id : { 2, 3, -1 })
               {
                   auto* stored = selection->createNewChildElement ("ComboBox");
                   stored->setAttribute ("id", id);
                   stored->setAttribute ("Value", "Vocal 100Hz CUT");
                   stored->setAttribute ("SelId", 2);
               } });

    for (int input = 0; input < 2; ++input)
    {
        EXPECT_EQ (m_panel->getComboBox (input).getText(), "");
        EXPECT_EQ (m_panel->getComboBox (input).getSelectedId(), 0);
    }

    EXPECT_FALSE (m_panel->hasChanged());

    // Without any InputSelection: one is made, and the panel has changed.
    build (korvaM, [] (juce::XmlElement& device)
           { device.deleteAllChildElementsWithTagName ("InputSelection"); });
    // The panel creates the missing InputSelection element, which is why hasChanged() turns true.
    EXPECT_NE (m_device->getChildByName ("InputSelection"), nullptr);
    EXPECT_TRUE (m_panel->hasChanged());
    // The newly created records select nothing.
    EXPECT_EQ (m_panel->getComboBox (3).getSelectedId(), 0);
}

TEST_F (InputPanel, APresetIsMergedIntoThatInputsBlocks)
{
    build (korvaM);
    // Clears the touch left by building.
    m_panel->touched();
    choose (2, 2);

    EXPECT_EQ (record (2)->getStringAttribute ("Value"), "Vocal 100Hz CUT");
    EXPECT_EQ (record (2)->getIntAttribute ("SelId"), 2);
    // Input 2's block takes the name the preset merge gives it.
    EXPECT_EQ (peqBlock (2)->getStringAttribute ("Name"), "PEQ3 Preset");
    EXPECT_EQ (stepAt (2, 0), 0) << "the preset's low cut";
    EXPECT_EQ (stepAt (2, 10), 44);
    // Input 1's block, at position 10, keeps its 32.
    EXPECT_EQ (stepAt (1, 10), 32) << "other inputs keep theirs";
    EXPECT_TRUE (m_panel->touched());
    EXPECT_TRUE (m_panel->hasChanged());
    EXPECT_FALSE (m_panel->isMarkedCustom (2));
}

TEST_F (InputPanel, CustomOpensFlatFollowsEditsLiveAndOkKeepsThem)
{
    build (korvaM);
    choose (2, 2); // a low cut that Flat does not have
    m_panel->touched();

    juce::String openedOn;
    bool followedLive = false;

    // Runs inside choose() while the dialog is open; the panel writes each dialog edit to the
    // device as it happens.
    m_launcher.user = [&] (EQDialog& dialog)
    {
        openedOn = dialog.getPresetName();
        m_panel->touched(); // what opening it wrote
        dialog.getGainSlider (1).setValue (300, juce::sendNotificationSync);
        // Gain slider 1 reaches child 5 of the block, and the block keeps Id 16, input 2's PEQ
        // effect.
        followedLive = m_panel->touched() && stepAt (2, 5) == 300 && peqBlock (2)->getIntAttribute ("Id") == 16;
        EXPECT_FALSE (m_panel->touched()) << "written once";
        return 1;
    };

    choose (2, InputComponent::CustomEqId);

    EXPECT_EQ (m_launcher.runs, 1);
    EXPECT_EQ (openedOn, "Flat");
    EXPECT_TRUE (followedLive);
    EXPECT_EQ (stepAt (2, 5), 300);
    // Opening on Flat replaced the whole block, so position 0 holds Flat's 6 rather than the
    // preset's 0.
    EXPECT_EQ (stepAt (2, 0), 6) << "Flat's band, not the preset's low cut";
    EXPECT_EQ (peqBlock (2)->getStringAttribute ("Name"), "PEQ3 Preset");
    // A confirmed custom EQ shows its name as plain text with no item selected, while the record
    // keeps SelId CustomEqId.
    EXPECT_EQ (m_panel->getComboBox (2).getText(), "Custom");
    EXPECT_EQ (m_panel->getComboBox (2).getSelectedId(), 0);
    EXPECT_EQ (record (2)->getStringAttribute ("Value"), "Custom");
    EXPECT_EQ (record (2)->getIntAttribute ("SelId"), InputComponent::CustomEqId);
    EXPECT_TRUE (m_panel->isMarkedCustom (2));
    EXPECT_TRUE (m_panel->touched()) << "the device followed the edit live, but not the record that shows the input as custom";
    EXPECT_FALSE (m_panel->touched());

    // Not modal any more: the dialog's edits stay with it.
    m_panel->getEQDialog().getGainSlider (1).setValue (100, juce::sendNotificationSync);
    m_panel->touched();
    // Once the dialog has returned, slider edits no longer reach input 2's block.
    EXPECT_EQ (stepAt (2, 5), 300);
}

TEST_F (InputPanel, OkWithAPresetChosenInTheDialogShowsItsName)
{
    build (korva);

    // Picks Low Cut in the dialog's own list and confirms; the input is then named after it but
    // keeps SelId CustomEqId.
    m_launcher.user = [] (EQDialog& dialog)
    {
        auto& list = dialog.getPresetList();

        for (int i = 0; i < list.getNumItems(); ++i)
            if (list.getItemText (i) == "Low Cut")
                list.setSelectedId (list.getItemId (i), juce::sendNotificationSync);

        return 1;
    };

    choose (1, InputComponent::CustomEqId);

    EXPECT_EQ (m_panel->getComboBox (1).getText(), "Low Cut");
    EXPECT_EQ (record (1)->getStringAttribute ("Value"), "Low Cut");
    EXPECT_EQ (record (1)->getIntAttribute ("SelId"), InputComponent::CustomEqId);
    EXPECT_EQ (peqBlock (1)->getStringAttribute ("Name"), "PEQ2 Preset");
    // Input 1's block keeps Id 14 and takes the PEQ2 name.
    EXPECT_EQ (peqBlock (1)->getIntAttribute ("Id"), 14);
}

TEST_F (InputPanel, CancelUndoesTheLiveEditsAndShowsWhatWasStored)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> prepare;
        juce::String shown;
        int selectedId;
    };

    // In every case the dialog edits and then cancels. Afterwards the block and the InputSelection
    // element must equal copies taken before it opened, and the list shows what the record held.
    const Case cases[] = {
        { "a preset: chosen and applied again", {}, "Vocal 100Hz CUT", 2 },
        { "a preset no longer listed", [] (juce::XmlElement& device)
          { setRecord (device, 0, "Gone", 7); },
          "Gone",
          0 },
        { "no record", [] (juce::XmlElement& device)
          { device.getChildByName ("InputSelection")->deleteAllChildElements(); },
          "",
          0 },
        { "a custom EQ", [] (juce::XmlElement& device)
          { setRecord (device, 0, "Mine", InputComponent::CustomEqId); },
          "Mine",
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build (korvaM, c.prepare);

        // Only the case without a prepare step stores preset 2 through the list first.
        if (! c.prepare)
            choose (0, 2);

        const juce::XmlElement before (*peqBlock (0));
        const juce::XmlElement recordBefore (*m_device->getChildByName ("InputSelection"));

        m_launcher.user = [this] (EQDialog& dialog)
        {
            // Frequency slider 3 writes child 14 of input 0's block.
            dialog.getFreqSlider (3).setValue (50, juce::sendNotificationSync);
            m_panel->touched();
            EXPECT_EQ (stepAt (0, 14), 50) << "followed live";
            return 0;
        };

        choose (0, InputComponent::CustomEqId);

        EXPECT_TRUE (peqBlock (0)->isEquivalentTo (&before, false)) << "exactly as before the dialog";
        EXPECT_EQ (m_panel->getComboBox (0).getText(), c.shown);
        EXPECT_EQ (m_panel->getComboBox (0).getSelectedId(), c.selectedId);
        EXPECT_TRUE (m_device->getChildByName ("InputSelection")->isEquivalentTo (&recordBefore, true));
        EXPECT_TRUE (m_panel->isMarkedCustom (0)) << "marked custom from now on";
        // Putting the block back counts as a write.
        EXPECT_TRUE (m_panel->touched());
    }
}

TEST_F (InputPanel, AMarkedInputOpensOnItsOwnEqAndOnFlatWhenItHasNone)
{
    // Input 3's block, effect 18, gets StepValue 12 at its first child. The dialog's first type
    // button should show 12, and with no preset matching, the preset name is empty.
    build (korvaM, [] (juce::XmlElement& device)
           {
               setRecord (device, 3, "Mine", InputComponent::CustomEqId);
               XmlHelper::FindFxWithId (&device, 18)->getChildElement (0)->setAttribute ("StepValue", 12); });

    int openedType = -1;
    juce::String openedOn;
    m_launcher.user = [&] (EQDialog& dialog)
    {
        openedType = dialog.getTypeButton (0).getType();
        openedOn = dialog.getPresetName();
        return 1;
    };

    choose (3, InputComponent::CustomEqId);
    // The dialog opened on the input's own block, not on Flat.
    EXPECT_EQ (openedType, 12);
    EXPECT_EQ (openedOn, "");
    EXPECT_EQ (m_panel->getComboBox (3).getText(), "Mine") << "confirmed untouched, it keeps its name";

    // Its block gone: the dialog opens on Flat and OK writes nothing.
    auto* tessora = m_device->getChildByName ("TESSORA");
    tessora->removeChildElement (peqBlock (3), true);
    choose (3, InputComponent::CustomEqId);
    EXPECT_EQ (openedOn, "Flat");
    EXPECT_EQ (peqBlock (3), nullptr);
}

TEST_F (InputPanel, AConfirmedEqUnderTheSameNameCountsAsAChange)
{
    build (korvaM, [] (juce::XmlElement& device)
           { setRecord (device, 1, "Custom", InputComponent::CustomEqId); });

    // Confirmed unchanged: nothing to save.
    m_launcher.user = [] (EQDialog&)
    { return 1; };
    choose (1, InputComponent::CustomEqId);
    EXPECT_EQ (record (1)->getStringAttribute ("Value"), "Custom");
    EXPECT_FALSE (m_panel->hasChanged());

    // An edited EQ under the unchanged name Custom must still count as a change.
    m_launcher.user = [] (EQDialog& dialog)
    {
        dialog.getWidthSlider (2).setValue (40, juce::sendNotificationSync);
        return 1;
    };
    choose (1, InputComponent::CustomEqId);
    EXPECT_EQ (record (1)->getStringAttribute ("Value"), "Custom");
    EXPECT_TRUE (m_panel->hasChanged()) << "closing now would lose the new EQ";
}

TEST_F (InputPanel, APresetSavedFromAReadBackFirstInputIsListedAndShown)
{
    // What Get Settings leaves: blocks without names, the inputs' custom EQs recorded.
    build (korva, [] (juce::XmlElement& device)
           {
               // Strips every EFFECT's Name, as an amplifier's read-back lacks them.
               for (auto* block : device.getChildByName ("TESSORA")->getChildWithTagNameIterator ("EFFECT"))
                   block->removeAttribute ("Name");
               setRecord (device, 0, "Custom", InputComponent::CustomEqId); });

    amplora::test::ScriptedSaveChooser chooser;
    // The scripted chooser returns this file when Save asks for a destination.
    chooser.choice = SharedInfo::GetInEqPresetFolder().getChildFile ("Stage left");

    // The temporary home is empty, so the preset folder must exist before saving into it.
    SharedInfo::GetInEqPresetFolder().createDirectory();
    m_panel->getEQDialog().setSaveChooser (chooser);
    juce::String selectedAfterSave;

    m_launcher.user = [&selectedAfterSave] (EQDialog& dialog)
    {
        dialog.getGainSlider (0).setValue (300, juce::sendNotificationSync);
        dialog.getSaveButton().triggerClick();
        // Saving completes through asynchronous callbacks, which must run before the name is read.
        deliverAsyncNotifications();
        selectedAfterSave = dialog.getPresetName();
        return 1;
    };

    choose (0, InputComponent::CustomEqId);

    EXPECT_EQ (selectedAfterSave, "Stage left");
    EXPECT_EQ (m_panel->getComboBox (0).getText(), "Stage left");
    EXPECT_EQ (record (0)->getStringAttribute ("Value"), "Stage left");

    const auto& listed = m_panel->getEQDialog().getPresetList();
    // The saved preset is listed first in the dialog's list.
    EXPECT_EQ (listed.getItemText (0), "Stage left") << "later dialogs list it";
}

TEST_F (InputPanel, OkKeepsACustomEqsNameAndTheDocumentUnlessTheUserChangedIt)
{
    // Each case holds the stored name, an optional user action, the name expected afterwards and
    // whether hasChanged() should turn true.
    for (const auto& c : amplora::test::customEqConfirmations())
    {
        SCOPED_TRACE (c.name);
        build (korvaM, [&c] (juce::XmlElement& device)
               {
                   setRecord (device, 1, c.stored, InputComponent::CustomEqId);
                   auto* gain = XmlHelper::FindFxWithId (&device, 14)->getChildElement (1);
                   gain->setAttribute ("StepValue", 250);
                   // A DisplayValue no dialog would write, so the equivalence check below catches
                   // any rewrite of the block on OK.
                   gain->setAttribute ("DisplayValue", "as another program wrote it"); });

        const juce::XmlElement before (*peqBlock (1));
        m_launcher.user = [&c] (EQDialog& dialog)
        {
            if (c.user)
                c.user (dialog);

            return 1;
        };

        choose (1, InputComponent::CustomEqId);

        EXPECT_EQ (m_panel->getComboBox (1).getText(), c.shown);
        EXPECT_EQ (record (1)->getStringAttribute ("Value"), c.shown);
        EXPECT_EQ (m_panel->hasChanged(), c.changed);

        if (! c.user)
        {
            EXPECT_TRUE (peqBlock (1)->isEquivalentTo (&before, false)) << "nothing written";
        }
    }
}

TEST_F (InputPanel, RealDialogWindowFollowsEditsAndEndsWithOkOrCancel)
{
    // Real windows need a display, so the test is skipped without one.
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    build (korvaM);
    // Replaces the scripted launcher with one that opens the dialog in a real modal window titled
    // EQDialogLauncher::title.
    m_panel->setDialogLauncher (EQDialogLauncher::modal());
    const juce::XmlElement original (*peqBlock (1));

    for (auto [button, gain] : { std::pair { "OK", 300 }, std::pair { "Cancel", 200 } })
    {
        SCOPED_TRACE (button);
        m_panel->touched();
        int liveGain = -1;

        // Waits for the window with that title, then runs this step on it; isFinished() reports
        // whether it ran, and failure explains why not.
        ModalScript user ({ ModalScript::onWindow (EQDialogLauncher::title,
                                                   [&, button = juce::String (button), gain = gain] (juce::Component& window)
                                                   {
                                                       auto& dialog = m_panel->getEQDialog();
                                                       m_panel->touched();
                                                       dialog.getGainSlider (0).setValue (gain, juce::sendNotificationSync);
                                                       if (m_panel->touched())
                                                           liveGain = stepAt (1, 1);
                                                       ModalScript::findButton (window, button)->triggerClick();
                                                   }) });

        choose (1, InputComponent::CustomEqId);
        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_EQ (liveGain, gain) << "the device followed the dialog";
    }

    // OK kept 300 on the first pass; Cancel on the second restored that 300 after writing 200
    // live.
    EXPECT_EQ (stepAt (1, 1), 300) << "OK kept its EQ, Cancel undid its own edit";
    EXPECT_EQ (m_panel->getComboBox (1).getText(), "Custom");
}

TEST (Snapshots, InputComponent)
{
    const amplora::test::ScopedTemporaryHome home;
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement device (*store->GetDeviceTemplate (korvaM));
    // Input 2 shows a custom EQ name and input 1 selects item 2 in the snapshot.
    XmlHelper::FindChildWithId (device.getChildByName ("InputSelection"), "ComboBox", 2)->setAttribute ("SelId", InputComponent::CustomEqId);
    XmlHelper::FindChildWithId (device.getChildByName ("InputSelection"), "ComboBox", 2)->setAttribute ("Value", "Meeting room EQ");
    XmlHelper::FindChildWithId (device.getChildByName ("InputSelection"), "ComboBox", 1)->setAttribute ("SelId", 2);

    InputComponent panel (&device, &store.get(), DeviceInfo::getDeviceInfo (korvaM));
    panel.setSize (340, 390);
    deliverAsyncNotifications();

    // Paints a white page behind the panel, so the snapshot has a defined background.
    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } page;

    page.setSize (340, 390);
    page.addAndMakeVisible (panel);
    amplora::test::snapshot (page, "InputComponent-korvaMWithACustomRow");
}
