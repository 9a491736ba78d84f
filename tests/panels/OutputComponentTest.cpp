/*
 * Tests of the output panel built on copies of device templates for three device types. A Panel
 * copies the template into its own device, lets a test edit that copy as a file on disk might hold
 * it, and only then builds the OutputComponent over it. The panel writes some records only from
 * queued notifications, so most tests run the message loop before reading the device, and read
 * touched() to clear the flag those writes leave. Each row is found by the order in which the
 * panel adds its boxes, sliders and toggles. Custom EQ cases go through a scripted launcher or,
 * with a display, the real modal dialog.
 */
#include <gtest/gtest.h>

#include "model/XmlHelper.h"
#include "panels/OutputComponent.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/ScriptedEqDialog.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ModalScript;

namespace
{
// Type ids passed both to GetDeviceTemplate and getDeviceInfo; per the first test they give two,
// four and one output rows.
constexpr int korva = 0, korvaM = 1, korva70 = 2;

// Runs the message loop for 30 ms so that notifications sent with sendNotificationAsync, and those
// the panel queues while it is built, are handled before the test reads the device; without it a
// test sees the device before the panel has written anything.
void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Only direct children of root are searched, in child order. Tests index the result by output, so
// they rely on the panel adding each row's widgets in output order.
template <typename T>
std::vector<T*> allOf (juce::Component& root)
{
    std::vector<T*> found;

    for (auto* child : root.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            found.push_back (typed);

    return found;
}

/** The panel on a device of the type's template, at the width the main window gives it. */
struct Panel
{
    // Members are built in declaration order, so templates exists before device copies the
    // template. prepare runs on that copy before the panel is built, so the panel reads the edited
    // XML just as it would a loaded file.
    explicit Panel (int typeId, std::function<void (juce::XmlElement&)> prepare = {})
        : device (*templates->GetDeviceTemplate (typeId))
    {
        if (prepare)
            prepare (device);

        panel = std::make_unique<OutputComponent> (&device, &templates.get(), DeviceInfo::getDeviceInfo (typeId));
        // The layout test derives every x position from this width, e.g. boxX = 340 - 247 = 93.
        panel->setSize (340, 360);
    }

    // Drops the panel while the device it was given a pointer to still exists.
    ~Panel() { panel.reset(); }

    std::vector<juce::ComboBox*> boxes() { return allOf<juce::ComboBox> (*panel); }
    std::vector<juce::Slider*> sliders() { return allOf<juce::Slider> (*panel); }

    /** Output k's delay, delay total, limit and limit total. */
    juce::Slider& slider (int output, int which) { return *sliders()[(size_t) (4 * output + which)]; }

    // Matches the label text exactly, so a name like "OUT3" finds only that row's label.
    juce::Label* label (const juce::String& text)
    {
        return ModalScript::find<juce::Label> (*panel, [&text] (juce::Label& l)
                                               { return l.getText() == text; });
    }

    // Gives -1 when the block has no such parameter, which no step value compared in these tests
    // uses, so a missing record fails the comparison instead of passing as 0.
    int stepOf (int blockId, int parameterId)
    {
        const auto* p = XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, blockId), "PARAMETER", parameterId);
        return p != nullptr ? p->getIntAttribute ("StepValue") : -1;
    }

    const amplora::test::ScopedTemporaryHome home; // the dialog lists no user presets
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    // The panel's own copy of the template, edited by prepare and inspected by the tests; the
    // shared template stays as loaded.
    juce::XmlElement device;
    std::unique_ptr<OutputComponent> panel;
};

// Marks output's record in OutputSelection as custom: Value holds the name the box shows and SelId
// is CustomPresetId. The record must already exist in the template, as it is dereferenced
// unchecked.
void makeCustom (juce::XmlElement& device, int output, const juce::String& name)
{
    auto* record = XmlHelper::FindChildWithId (device.getChildByName ("OutputSelection"), "ComboBox", output);
    record->setAttribute ("Value", name);
    record->setAttribute ("SelId", OutputComponent::CustomPresetId);
}
} // namespace

TEST (OutputComponent, OneRowPerOutputWithEverySpeakerPresetAndCustom)
{
    struct Case
    {
        int typeId;
        juce::StringArray names;
    };

    // The expected row labels per type: two outputs, four outputs, and one output.
    for (const auto& c : { Case { korva, { "SPK1", "SPK2" } }, Case { korvaM, { "SPK1", "SPK2", "OUT3", "OUT4" } }, Case { korva70, { "SPK1" } } })
    {
        SCOPED_TRACE (c.typeId);
        Panel p (c.typeId);
        const auto boxes = p.boxes();
        ASSERT_EQ ((int) boxes.size(), c.names.size());

        for (auto* box : boxes)
        {
            // Each box lists Flat at index 0 with id 1, then the speaker presets, then Custom...
            // at index 60 with CustomPresetId: 61 items.
            EXPECT_EQ (box->getNumItems(), 61);
            EXPECT_EQ (box->getItemText (0), "Flat");
            EXPECT_EQ (box->getItemId (0), 1);
            EXPECT_EQ (box->getItemText (60), "Custom...");
            EXPECT_EQ (box->getItemId (60), OutputComponent::CustomPresetId);
            EXPECT_EQ (box->getSelectedId(), 1) << "the template's Flat";
        }

        for (const auto& name : c.names)
            EXPECT_NE (p.label (name), nullptr) << name;

        // Each row has one toggle and four sliders (delay, delay total, limit, limit total), so
        // korvaM gives 4 toggles and 16 sliders.
        EXPECT_EQ (allOf<juce::ToggleButton> (*p.panel).size(), boxes.size());
        EXPECT_EQ (p.sliders().size(), 4 * boxes.size());
    }
}

TEST (OutputComponent, RowsSitWhereTheLayoutPutsThem)
{
    Panel p (korvaM);
    const auto boxX = 340 - 247;

    for (int output = 0; output < 4; ++output)
    {
        SCOPED_TRACE (output);
        // Rows are 73 px apart from 66: output 0 at 66, output 3 at 66 + 219 = 285. The sliders
        // sit 37 px below the box, 51 px apart, and the toggle at boxX + 207 = 300.
        const auto top = 66 + 73 * output;
        EXPECT_EQ (p.boxes()[(size_t) output]->getBounds(), juce::Rectangle<int> (boxX, top, 226, 25));
        EXPECT_EQ (p.slider (output, 0).getBounds(), juce::Rectangle<int> (boxX, top + 37, 46, 16));
        EXPECT_EQ (p.slider (output, 1).getBounds(), juce::Rectangle<int> (boxX + 51, top + 37, 46, 16));
        EXPECT_EQ (p.slider (output, 2).getBounds(), juce::Rectangle<int> (boxX + 102, top + 37, 46, 16));
        EXPECT_EQ (p.slider (output, 3).getBounds(), juce::Rectangle<int> (boxX + 153, top + 37, 46, 16));
        EXPECT_EQ (allOf<juce::ToggleButton> (*p.panel)[(size_t) output]->getBounds(), juce::Rectangle<int> (boxX + 207, top + 37, 16, 16));
    }

    // OUT3 labels the third row, top 66 + 146 = 212; its x uses integer division, 93 / 2 - 22 =
    // 24.
    EXPECT_EQ (p.label ("OUT3")->getBounds(), juce::Rectangle<int> (boxX / 2 - 22, 66 + 146, 60, 50));
    EXPECT_EQ (p.label ("SPEAKER PRESET")->getBounds(), juce::Rectangle<int> (30, 15, 310, 19));
}

TEST (OutputComponent, TheKorva70ShowsNoLimit)
{
    Panel p (korva70);

    // Only the two limit sliders and the LIMIT heading hide on this type; delay and the OVLC
    // heading stay.
    EXPECT_FALSE (p.slider (0, 2).isVisible());
    EXPECT_FALSE (p.slider (0, 3).isVisible());
    EXPECT_FALSE (p.label ("LIMIT")->isVisible());
    EXPECT_TRUE (p.slider (0, 0).isVisible());
    EXPECT_TRUE (p.label ("OVLC")->isVisible());
}

TEST (OutputComponent, TheCustomDialogOffersALimiterOnlyWhereTheAmplifierKeepsOne)
{
    // What the dialog shows, then OK as the user leaves it.
    struct LookThenOk : EQDialogLauncher
    {
        // Records whether the voltage, impedance and power widgets are visible when the dialog is
        // run, then returns 1, which these tests use as the user's OK.
        int run (EQDialog& dialog, juce::Component*) override
        {
            for (auto* widget : { dialog.getVoltageSlider(), dialog.getImpedanceSlider(), dialog.getPowerSlider() })
                shown.push_back (widget->isVisible());

            return 1;
        }

        std::vector<bool> shown;
    };

    struct Case
    {
        int typeId;
        bool limiterShown;
    };

    // Only korva keeps a limiter the dialog may offer; on korva70 the limiter block's parameters
    // are removed below.
    for (const auto& c : { Case { korva, true }, Case { korva70, false } })
    {
        SCOPED_TRACE (c.typeId);

        // A custom output whose limiter holds an impedance of 8 ohm (and, on the 70, no limit).
        Panel p (c.typeId, [&c] (juce::XmlElement& device)
                 {
                     makeCustom (device, 0, "Custom");
                     // Block 34 is the limiter. In both cases it gets an R Out parameter, id 4,
                     // step 80, so the test can check that the dialog leaves the impedance at 80.
                     auto* limiter = XmlHelper::FindFxWithId (&device, 34);

                     if (! c.limiterShown)
                         limiter->deleteAllChildElementsWithTagName ("PARAMETER");

                     auto* impedance = limiter->createNewChildElement ("PARAMETER");
                     impedance->setAttribute ("Name", "R Out");
                     impedance->setAttribute ("Id", 4);
                     impedance->setAttribute ("DisplayValue", "8 R");
                     impedance->setAttribute ("StepValue", 80); });
        // Lets the panel's build-time writes happen first, so limiterBefore excludes them and the
        // later comparison only catches what the dialog changes.
        deliverAsyncNotifications();
        const auto limiterBefore = XmlHelper::FindFxWithId (&p.device, 34)->toString();

        LookThenOk user;
        p.panel->setEqDialogLauncher (user);
        // Synchronous, so the launcher has run and recorded its visibility before the expectations
        // below.
        p.boxes()[0]->setSelectedId (OutputComponent::CustomPresetId, juce::sendNotificationSync);

        // The three limiter widgets are shown or hidden together, never one alone.
        EXPECT_EQ (user.shown, std::vector<bool> (3, c.limiterShown));
        EXPECT_EQ (p.stepOf (34, 4), 80) << "the impedance is kept";

        if (! c.limiterShown)
        {
            EXPECT_EQ (XmlHelper::FindFxWithId (&p.device, 34)->toString(), limiterBefore) << "nothing offered, nothing changed";
        }
    }
}

// touched() reports once and then clears: false before the loop, true after it, false on the next
// call.
TEST (OutputComponent, ATemplateDeviceIsUnchangedAndTouchedOnceWhenBuilt)
{
    Panel p (korva);
    EXPECT_FALSE (p.panel->touched()) << "nothing is written before the message loop runs";

    deliverAsyncNotifications();
    EXPECT_TRUE (p.panel->touched()) << "the recorded presets were written again";
    EXPECT_FALSE (p.panel->touched());
    EXPECT_FALSE (p.panel->hasChanged()) << "the limit records made while building are no change";
    // After building, OutputSelection holds an Apm record with id 13.
    EXPECT_NE (XmlHelper::FindChildWithId (p.device.getChildByName ("OutputSelection"), "Apm", 13), nullptr);
}

TEST (OutputComponent, OpeningAFileIsNoEdit)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> prepare;
        juce::String shown;
        // The limit total slider shows this step divided by 10, e.g. 300 shows 30.0.
        int limitStep; ///< the limit written, also once the limit is raised to 50 Vpk
        int maximumStep;
        int lowGainStep; ///< what OVLC writes when switched on
    };

    const Case cases[] = {
        { "a limit lowered before the maximum was recorded", [] (juce::XmlElement& device)
          {
              // An Apm 12 record is created when absent, given a limit of 30 and no Max, with the
              // block's limit step at 300; the panel must show 30 yet raise it to the Flat
              // preset's maximum of 500.
              auto* limit = XmlHelper::FindChildWithId (device.getChildByName ("OutputSelection"), "Apm", 12);
              if (limit == nullptr)
                  limit = device.getChildByName ("OutputSelection")->createNewChildElement ("Apm");
              limit->setAttribute ("id", 12);
              limit->setAttribute ("Value", 30);
              limit->removeAttribute ("Max");
              XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, 34), "PARAMETER", 7)->setAttribute ("StepValue", 300); },
          "Flat",
          300,
          500,
          37 },
        { "a preset recorded under an older name", [] (juce::XmlElement& device)
          { XmlHelper::FindChildWithId (device.getChildByName ("OutputSelection"), "ComboBox", 0)->setAttribute ("Value", "Flat (old)"); },
          "Flat",
          500,
          500,
          37 },
        { "OVLC off before its gains were recorded", [] (juce::XmlElement& device)
          {
              // The preset's own maximum is 155, so raising the limit to 50 Vpk still writes 155,
              // and OVLC writes 39 rather than Flat's 37.
              auto* preset = XmlHelper::FindChildWithId (device.getChildByName ("OutputSelection"), "ComboBox", 0);
              preset->setAttribute ("Value", "Ceiling 4in");
              preset->setAttribute ("SelId", 2);
              XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, 34), "PARAMETER", 7)->setAttribute ("StepValue", 155); },
          "Ceiling 4in",
          155,
          155,
          39 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Panel p (korva, c.prepare);
        deliverAsyncNotifications();

        // Building writes records, so touched() is true, but opening is no edit, so hasChanged()
        // stays false.
        EXPECT_TRUE (p.panel->touched());
        EXPECT_FALSE (p.panel->hasChanged());
        EXPECT_EQ (p.boxes()[0]->getText(), c.shown);
        EXPECT_EQ (p.stepOf (34, 7), c.limitStep);
        EXPECT_NEAR (p.slider (0, 3).getValue(), c.limitStep / 10.0, 1e-5) << "the limit total";

        p.slider (0, 2).setValue (50.0, juce::sendNotificationSync);
        // 50 Vpk is above every maximum here, so the step written is the preset's maximum: 500 in
        // the first case even though the block held 300.
        EXPECT_EQ (p.stepOf (34, 7), c.maximumStep) << "the preset's maximum, not the limit the block held";

        // The toggle's notification is queued, so the loop must run before the OVLC gain is read.
        allOf<juce::ToggleButton> (*p.panel)[0]->triggerClick();
        deliverAsyncNotifications();
        EXPECT_EQ (p.stepOf (26, 31), c.lowGainStep);
    }
}

TEST (OutputComponent, WidgetsShowAndForwardTheUsersEdits)
{
    Panel p (korvaM);
    deliverAsyncNotifications();
    // Clears the flag left by building, so the touched() below proves the edits set it.
    p.panel->touched();

    // Output 2 on korvaM writes delay to block 92, limit to block 72 and OVLC to block 68.
    p.boxes()[2]->setSelectedId (2, juce::sendNotificationAsync); // Ceiling 4in, V Lim 155
    p.slider (2, 0).setValue (0.1, juce::sendNotificationAsync);
    p.slider (2, 2).setValue (30.0, juce::sendNotificationAsync);
    deliverAsyncNotifications();

    EXPECT_EQ (p.stepOf (92, 0), 4);
    EXPECT_DOUBLE_EQ (p.slider (2, 1).getValue(), 9.1);
    // The limit of 30 Vpk is above Ceiling 4in's maximum of 155, so 155 is written and the total
    // shows 15.5 Vpk.
    EXPECT_EQ (p.stepOf (72, 7), 155);
    EXPECT_NEAR (p.slider (2, 3).getValue(), 15.5, 1e-6);
    EXPECT_EQ (p.slider (2, 3).getTextFromValue (p.slider (2, 3).getValue()), "15.5 Vpk");
    EXPECT_TRUE (p.panel->touched());
    EXPECT_TRUE (p.panel->hasChanged());

    allOf<juce::ToggleButton> (*p.panel)[2]->triggerClick();
    deliverAsyncNotifications();
    EXPECT_EQ (p.stepOf (68, 5), 0) << "OVLC on";
}

TEST (OutputComponent, ACustomNameShowsWithNoItemSelectedEvenWhenAPresetHasIt)
{
    Panel p (korva, [] (juce::XmlElement& device)
             { makeCustom (device, 1, "Flat"); });
    // Taken before the loop runs, so any write to the EQ block made while the panel completes its
    // build would show.
    const auto eqBefore = XmlHelper::FindFxWithId (&p.device, 24)->toString();
    deliverAsyncNotifications();

    auto* box = p.boxes()[1];
    // Selected id 0 with the stored name as text, so a custom EQ called Flat is not taken for the
    // Flat item.
    EXPECT_EQ (box->getSelectedId(), 0);
    EXPECT_EQ (box->getText(), "Flat");
    EXPECT_EQ (XmlHelper::FindFxWithId (&p.device, 24)->toString(), eqBefore) << "the Flat preset is not applied over the custom EQ";
    EXPECT_EQ (XmlHelper::FindChildWithId (p.device.getChildByName ("OutputSelection"), "ComboBox", 1)->getIntAttribute ("SelId"), OutputComponent::CustomPresetId);
}

TEST (OutputComponent, OkKeepsACustomEqsNameAndTheDocumentUnlessTheUserChangedIt)
{
    auto cases = amplora::test::customEqConfirmations();
    // The added case: changing the voltage in the dialog renames the EQ Custom and counts as a
    // change.
    cases.push_back ({ "the limit", "Warm", [] (EQDialog& dialog)
                       { dialog.getVoltageSlider()->setValue (20.0, juce::sendNotificationSync); },
                       "Custom",
                       true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Panel p (korva, [&c] (juce::XmlElement& device)
                 {
                     makeCustom (device, 1, c.stored);
                     // A gain with a foreign DisplayValue, so that any rewrite of the EQ block
                     // breaks the comparison with before.
                     auto* gain = XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, 24), "PARAMETER", 1);
                     gain->setAttribute ("StepValue", 250);
                     gain->setAttribute ("DisplayValue", "as another program wrote it"); });

        amplora::test::ScriptedEqLauncher launcher;
        launcher.user = [&c] (EQDialog& dialog)
        {
            if (c.user)
                c.user (dialog);

            return 1;
        };

        p.panel->setEqDialogLauncher (launcher);
        deliverAsyncNotifications();
        // Copied after the loop, so only writes caused by the dialog can differ.
        const juce::XmlElement before (*p.device.getChildByName ("TESSORA"));

        p.boxes()[1]->setSelectedId (OutputComponent::CustomPresetId, juce::sendNotificationSync);

        EXPECT_EQ (launcher.runs, 1);
        EXPECT_EQ (p.boxes()[1]->getText(), c.shown);
        EXPECT_EQ (XmlHelper::FindChildWithId (p.device.getChildByName ("OutputSelection"), "ComboBox", 1)->getStringAttribute ("Value"), c.shown);
        EXPECT_EQ (p.panel->hasChanged(), c.changed);

        // Only cases where the user touches nothing must leave TESSORA as it was.
        if (! c.user)
        {
            EXPECT_TRUE (p.device.getChildByName ("TESSORA")->isEquivalentTo (&before, false)) << "nothing written";
        }
    }
}

TEST (OutputComponent, CustomRunsTheRealDialogWhichTheDeviceFollowsUntilOkOrCancel)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    Panel p (korva);
    deliverAsyncNotifications();
    p.panel->touched();

    struct Run
    {
        const char* button;
        int gain;
        int gainAfter;
        int limitAfter;
    };

    // Both runs share one panel: OK leaves gain 300 and limit 200, then Cancel after setting gain
    // 200 restores those 300 and 200, not the template's values.
    for (const auto& run : { Run { "OK", 300, 300, 200 }, Run { "Cancel", 200, 300, 200 } })
    {
        SCOPED_TRACE (run.button);
        // Stays -1 if the panel never reports touched while the dialog is open.
        int followed = -1;
        ModalScript user ({ ModalScript::onWindow (EQDialogLauncher::title, [&] (juce::Component& modal)
                                                   {
                                                       auto* dialog = ModalScript::find<EQDialog> (modal);
                                                       dialog->getGainSlider (0).setValue (run.gain, juce::sendNotificationSync);
                                                       dialog->getVoltageSlider()->setValue (20.0, juce::sendNotificationSync);

                                                       // The main window's poll while the dialog runs.
                                                       if (p.panel->touched())
                                                           followed = p.stepOf (22, 1);

                                                       ModalScript::findButton (*dialog, run.button)->triggerClick(); }) });

        p.boxes()[0]->setSelectedId (OutputComponent::CustomPresetId, juce::sendNotificationSync);

        EXPECT_TRUE (user.isFinished()) << user.failure;
        EXPECT_EQ (followed, run.gain);
        EXPECT_EQ (p.stepOf (22, 1), run.gainAfter);
        EXPECT_EQ (p.stepOf (34, 7), run.limitAfter);
        // A custom EQ shows its name with no item selected.
        EXPECT_EQ (p.boxes()[0]->getSelectedId(), 0);
        EXPECT_EQ (p.boxes()[0]->getText(), "Custom");
        EXPECT_TRUE (p.panel->hasChanged());
    }
}

TEST (OutputComponent, TheRealDialogsOkOnAnUntouchedCustomEqKeepsItAsItWas)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    Panel p (korva, [] (juce::XmlElement& device)
             { makeCustom (device, 0, "Warm"); });
    deliverAsyncNotifications();
    const juce::XmlElement before (*p.device.getChildByName ("TESSORA"));

    // OK is pressed without touching anything, so the stored Warm EQ must come back unchanged.
    ModalScript user ({ ModalScript::onWindow (EQDialogLauncher::title, [] (juce::Component& modal)
                                               { ModalScript::findButton (modal, "OK")->triggerClick(); }) });

    p.boxes()[0]->setSelectedId (OutputComponent::CustomPresetId, juce::sendNotificationSync);

    EXPECT_TRUE (user.isFinished()) << user.failure;
    EXPECT_EQ (p.boxes()[0]->getText(), "Warm");
    EXPECT_FALSE (p.panel->hasChanged());
    EXPECT_TRUE (p.device.getChildByName ("TESSORA")->isEquivalentTo (&before, false));
}

TEST (Snapshots, OutputComponent)
{
    {
        // One frame with a preset, a custom EQ, a checkbox on and a delay set, then a limit raised
        // on output 3, so the snapshot covers each kind of row state.
        Panel p (korvaM, [] (juce::XmlElement& device)
                 {
                     makeCustom (device, 1, "Custom");
                     auto* selection = device.getChildByName ("OutputSelection");
                     XmlHelper::FindChildWithId (selection, "ComboBox", 0)->setAttribute ("SelId", 2);
                     XmlHelper::FindChildWithId (selection, "CheckBox", 4)->setAttribute ("Value", "On");
                     XmlHelper::FindChildWithId (selection, "Delay", 10)->setAttribute ("Value", 12.5); });
        deliverAsyncNotifications();
        p.slider (3, 2).setValue (35.0, juce::sendNotificationAsync);
        deliverAsyncNotifications();
        amplora::test::snapshot (*p.panel, "OutputComponent-korvaMOneCustom");
    }

    // The plain templates of the other two types, including korva70 with its limit hidden.
    for (const auto& [typeId, name] : { std::pair { korva, "korva" }, std::pair { korva70, "korva70" } })
    {
        Panel p (typeId);
        deliverAsyncNotifications();
        amplora::test::snapshot (*p.panel, juce::String ("OutputComponent-") + name);
    }
}
