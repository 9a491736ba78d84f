// "Custom..." on the inputs and outputs of every model, through the panels the main window
// builds for a card and the panels' own EQ dialogs: an OK that changes no step, and Cancel,
// leave the device and the box as they were; the amplifier, kept in step by the main window's
// poll, ends with what the document holds, its steps and its settings document alike; a
// limiter the dialog does not show stays as it was.

#include <gtest/gtest.h>

#include <map>

#include "app/DiagramDocument.h"
#include "app/SetupPanels.h"
#include "model/XmlHelper.h"
#include "panels/InputComponent.h"
#include "panels/OutputComponent.h"
#include "support/ScriptedEqDialog.h"
#include "support/TestSupport.h"

namespace
{
constexpr int inputsTab = 0, outputsTab = 2;
constexpr int ceiling4inId = 2;
constexpr int editedGainStep = 300;

void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

/** Every step of the device's preset element by block and parameter Id: what an amplifier
    programmed with it holds. */
std::map<juce::String, juce::String> stepsOf (const juce::XmlElement& device)
{
    std::map<juce::String, juce::String> steps;

    for (auto* block : device.getChildByName ("TESSORA")->getChildWithTagNameIterator ("EFFECT"))
        for (auto* parameter : block->getChildWithTagNameIterator ("PARAMETER"))
            steps[block->getStringAttribute ("Id") + "/" + parameter->getStringAttribute ("Id")] = parameter->getStringAttribute ("StepValue");

    return steps;
}

/** The settings document an amplifier programmed with the device stores beside its steps:
    the whole Device element but its preset element, the panels' records included (Get
    Settings shows the panels by them). */
juce::String settingsDocumentOf (const juce::XmlElement& device)
{
    juce::XmlElement document (device);
    document.deleteAllChildElementsWithTagName ("TESSORA");
    return document.toString();
}

/** A synchronised amplifier: sent the device whenever the main window's poll finds the panel
    touched. */
struct SyncedAmplifier
{
    SyncedAmplifier (SetupComponent& p, const juce::XmlElement& d)
        : panel (p), device (d), steps (stepsOf (d)), document (settingsDocumentOf (d))
    {
    }

    void poll()
    {
        if (panel.touched())
        {
            steps = stepsOf (device);
            document = settingsDocumentOf (device);
            ++sends;
        }
    }

    SetupComponent& panel;
    const juce::XmlElement& device;
    std::map<juce::String, juce::String> steps;
    juce::String document;
    int sends = 0;
};

enum class Kind
{
    input,
    output
};

enum class Start
{
    preset, ///< a preset whose EQ is not Flat's
    flat, ///< an EQ that is Flat's, so the dialog opens on what the channel holds
    custom, ///< a custom EQ of the user's
    customAsConfirmed ///< a custom EQ named as OK names it, under a user limit below its maximum
};

struct Model
{
    const char* application;
    int lastInput, lastOutput;
    bool userLimit; ///< the outputs have a user limit, and the dialog a limiter row
};

const Model models[] = {
    { "KORVA Default", 1, 1, true },
    { "KORVA M Default", 3, 3, true },
    { "KORVA 70 Default", 1, 0, false },
};

/** The factory application's device with its panels, and the last input or output of the
    kind, each channel of which is prepared in the document before the panels are built. */
struct Card
{
    Card (const Model& model, Kind k, const std::function<void (juce::XmlElement&, int channel)>& prepare)
        : kind (k), channel (k == Kind::input ? model.lastInput : model.lastOutput)
    {
        for (const auto* templateApplication : *store->GetArrayOf (ApplicationTemplates))
            if (templateApplication->getChildElementAllSubText ("Title", {}) == model.application)
                application = std::make_unique<juce::XmlElement> (*templateApplication);

        const auto devices = DiagramDocument::prepareDevices (*application, *store);
        device = devices.front().element;
        prepare (*device, channel);

        makeSetupPanels (panels, *device, *store, devices.front().info);
        deliverAsyncNotifications();

        if (kind == Kind::input)
            input().setDialogLauncher (launcher);
        else
            output().setEqDialogLauncher (launcher);
    }

    ~Card() { panels.clear(); }

    InputComponent& input() { return dynamic_cast<InputComponent&> (*panels[inputsTab]); }
    OutputComponent& output() { return dynamic_cast<OutputComponent&> (*panels[outputsTab]); }
    SetupComponent& panel() { return *panels[kind == Kind::input ? inputsTab : outputsTab]; }
    juce::ComboBox& box() { return kind == Kind::input ? input().getComboBox (channel) : output().getPresetBox (channel); }
    EQDialog& dialog() { return kind == Kind::input ? input().getEQDialog() : output().getEQDialog(); }
    int customId() const { return kind == Kind::input ? InputComponent::CustomEqId : OutputComponent::CustomPresetId; }

    const juce::XmlElement* record() const
    {
        return XmlHelper::FindChildWithId (device->getChildByName (kind == Kind::input ? "InputSelection" : "OutputSelection"), "ComboBox", channel);
    }

    const juce::XmlElement* eqBlock() const { return eqBlockOf (*device, kind, channel); }
    const juce::XmlElement* limiter() const { return XmlHelper::FindFxWithId (device, XmlHelper::m_apmFxIds[channel]); }

    static juce::XmlElement* eqBlockOf (juce::XmlElement& device, Kind kind, int channel)
    {
        return XmlHelper::FindFxWithId (&device, (kind == Kind::input ? XmlHelper::m_peqFxIds : XmlHelper::m_eqFxIds)[channel]);
    }

    const amplora::test::ScopedTemporaryHome home; // the dialogs list no user presets
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    std::unique_ptr<juce::XmlElement> application;
    juce::XmlElement* device = nullptr;
    const Kind kind;
    const int channel;
    juce::OwnedArray<SetupComponent> panels;
    amplora::test::ScriptedEqLauncher launcher;
};

void setStep (juce::XmlElement* parameter, int step, const juce::String& text)
{
    ASSERT_NE (parameter, nullptr);
    parameter->setAttribute ("StepValue", step);
    parameter->setAttribute ("DisplayValue", text);
}

void recordChoice (juce::XmlElement& device, Kind kind, int channel, const juce::String& value, int selId)
{
    auto* record = XmlHelper::FindChildWithId (device.getChildByName (kind == Kind::input ? "InputSelection" : "OutputSelection"), "ComboBox", channel);
    ASSERT_NE (record, nullptr);
    record->setAttribute ("Value", value);
    record->setAttribute ("SelId", selId);
}

/** What the channel holds when "Custom..." is chosen; the factory applications show "Line" on
    every input and "Flat" on every output. */
void prepare (juce::XmlElement& device, Kind kind, Start start, int channel)
{
    auto* eq = Card::eqBlockOf (device, kind, channel);
    ASSERT_NE (eq, nullptr);

    if (kind == Kind::input && start == Start::flat)
    {
        recordChoice (device, kind, channel, "Flat", InputComponent::CustomEqId);
        setStep (eq->getChildElement (2), 19, "180 Hz"); // Line's first band at Flat's frequency
    }
    else if (kind == Kind::output && start == Start::preset)
    {
        recordChoice (device, kind, channel, "Ceiling 4in", ceiling4inId); // applied when built
    }
    else if (start == Start::custom || start == Start::customAsConfirmed)
    {
        const auto confirmed = start == Start::customAsConfirmed;
        recordChoice (device, kind, channel, confirmed ? "Custom" : "Warm", kind == Kind::input ? InputComponent::CustomEqId : OutputComponent::CustomPresetId);
        setStep (eq->getChildElement (1), 250, "as another program wrote it");

        // The amplifier gets the lower of the two: its limiter block holds the limit, and only
        // the record keeps the maximum.
        if (kind == Kind::output && confirmed)
        {
            auto& limit = XmlHelper::FindOrAddChildWithId (*device.getChildByName ("OutputSelection"), "Apm", channel + 12);
            limit.setAttribute ("Value", 30);
            limit.setAttribute ("Max", 50);
        }

        if (kind == Kind::output)
        {
            auto* limiter = XmlHelper::FindFxWithId (&device, XmlHelper::m_apmFxIds[channel]);
            auto* impedance = limiter->createNewChildElement ("PARAMETER");
            impedance->setAttribute ("Name", "R Out");
            impedance->setAttribute ("Id", 4);
            setStep (impedance, 80, "8 R");
        }
    }
}
} // namespace

/** Each model's inputs and outputs, one instance each. */
class CustomEqRuns : public ::testing::TestWithParam<std::tuple<size_t, Kind>>
{
};

TEST_P (CustomEqRuns, OkChangingNoStepAndCancelLeaveTheChannelAsItWasAndTheAmplifierFollowsTheDocument)
{
    const auto& model = models[std::get<0> (GetParam())];
    const auto kind = std::get<1> (GetParam());

    struct Opening
    {
        const char* name;
        Start start;
    };

    const Opening openings[] = {
        { "a preset", Start::preset },
        { "Flat", Start::flat },
        { "a custom EQ", Start::custom },
        { "a custom EQ named as OK names it, limited below its maximum", Start::customAsConfirmed },
    };

    enum class Edit
    {
        none,
        gain, ///< band 1's gain moved
        movedBack, ///< band 1's gain moved, then back where it was
        limit ///< the dialog's LIMIT lowered to 40 Vpk, above a user limit of 30
    };

    struct Action
    {
        const char* name;
        Edit edit;
        bool ok;
    };

    const Action actions[] = {
        { "OK untouched", Edit::none, true },
        { "OK after an edit", Edit::gain, true },
        { "OK after an edit moved back", Edit::movedBack, true },
        { "OK after a LIMIT change", Edit::limit, true },
        { "Cancel untouched", Edit::none, false },
        { "Cancel after an edit", Edit::gain, false },
    };

    for (const auto& opening : openings)
        for (const auto& action : actions)
        {
            if (action.edit == Edit::limit && (kind == Kind::input || ! model.userLimit))
                continue; // no limiter row

            SCOPED_TRACE (juce::String (model.application) + (kind == Kind::input ? ", input" : ", output") + ", opened on " + opening.name + ", " + action.name);
            Card card (model, kind, [&] (juce::XmlElement& device, int channel)
                       { prepare (device, kind, opening.start, channel); });

            auto& box = card.box();
            const auto shownBefore = box.getText();
            const auto selectedBefore = box.getSelectedId();
            const juce::XmlElement deviceBefore (*card.device);
            const auto limiterBefore = card.limiter() != nullptr ? card.limiter()->toString() : juce::String();
            ASSERT_FALSE (card.panel().hasChanged());

            SyncedAmplifier amplifier (card.panel(), *card.device);
            card.panel().touched(); // what building the panels wrote

            card.launcher.user = [&] (EQDialog& dialog)
            {
                amplifier.poll();

                if (action.edit == Edit::limit)
                {
                    dialog.getVoltageSlider()->setValue (40.0, juce::sendNotificationSync);
                    amplifier.poll();
                }

                auto& gain = dialog.getGainSlider (0);
                std::vector<double> steps;

                if (action.edit != Edit::none)
                    steps.push_back (editedGainStep);

                if (action.edit == Edit::movedBack)
                    steps.push_back (gain.getValue());

                for (auto step : steps)
                {
                    gain.setValue (step, juce::sendNotificationSync);
                    amplifier.poll();
                }

                return action.ok ? 1 : 0;
            };

            box.setSelectedId (card.customId(), juce::sendNotificationSync);
            deliverAsyncNotifications();
            amplifier.poll();

            EXPECT_EQ (card.launcher.runs, 1);
            EXPECT_EQ (amplifier.steps, stepsOf (*card.device)) << "the amplifier holds what the document holds";
            EXPECT_EQ (amplifier.document, settingsDocumentOf (*card.device)) << "Get Settings would show the channel otherwise than the document";

            // Opened on a preset, the dialog offers Flat: OK takes it even untouched.
            const auto edited = action.edit == Edit::gain || action.edit == Edit::limit;
            const auto changed = action.ok && (edited || opening.start == Start::preset);

            if (changed)
            {
                const auto shown = action.edit == Edit::none ? juce::String ("Flat") : juce::String ("Custom");
                EXPECT_EQ (box.getText(), shown);
                EXPECT_EQ (box.getSelectedId(), 0);
                EXPECT_EQ (card.record()->getStringAttribute ("Value"), shown);
                EXPECT_EQ (card.record()->getIntAttribute ("SelId"), card.customId());
                EXPECT_TRUE (SettingsSnapshot::setsTheSameSteps (card.eqBlock(), card.dialog().getEQXml()));
                EXPECT_TRUE (card.panel().hasChanged());
                EXPECT_GT (amplifier.sends, 0);
            }
            else
            {
                EXPECT_TRUE (card.device->isEquivalentTo (&deviceBefore, false)) << "the device exactly as it was";
                EXPECT_EQ (box.getText(), shownBefore);
                EXPECT_EQ (box.getSelectedId(), selectedBefore);
                EXPECT_FALSE (card.panel().hasChanged());

                if (action.edit == Edit::none && opening.start != Start::preset)
                {
                    EXPECT_EQ (amplifier.sends, 0) << "looking is no edit";
                }
            }

            if (kind == Kind::output && juce::String (model.application) == "KORVA 70 Default")
            {
                EXPECT_EQ (card.limiter()->toString(), limiterBefore) << "the 70 V line's limiter is not the dialog's";
            }
        }
}

INSTANTIATE_TEST_SUITE_P (Panels,
                          CustomEqRuns,
                          ::testing::Combine (::testing::Range (size_t {}, std::size (models)), ::testing::Values (Kind::input, Kind::output)),
                          [] (const auto& instance)
                          {
                              const auto application = juce::String (models[std::get<0> (instance.param)].application).removeCharacters (" ");
                              return (application + (std::get<1> (instance.param) == Kind::input ? "Inputs" : "Outputs")).toStdString();
                          });

TEST_P (CustomEqRuns, AnEditConfirmedThenConfirmedBackInALaterRunLeavesNothingToSave)
{
    const auto& model = models[std::get<0> (GetParam())];
    const auto kind = std::get<1> (GetParam());

    struct Run
    {
        const char* name;
        int gainStep; ///< 0: band 1's gain as the channel had it
        bool changed; ///< what hasChanged() then says
    };

    // Each run opens the dialog on the custom EQ the run before confirmed.
    const Run runs[] = {
        { "an edit confirmed", editedGainStep, true },
        { "moved back and confirmed in the next run", 0, false },
    };

    // Stored under the name a confirmed edit gives it, so that only its steps can differ.
    Card card (model, kind, [&] (juce::XmlElement& device, int channel)
               {
                   prepare (device, kind, Start::custom, channel);
                   recordChoice (device, kind, channel, "Custom", kind == Kind::input ? InputComponent::CustomEqId : OutputComponent::CustomPresetId); });
    ASSERT_FALSE (card.panel().hasChanged());
    const auto gainBefore = card.eqBlock()->getChildElement (1)->getIntAttribute ("StepValue");

    for (const auto& run : runs)
    {
        SCOPED_TRACE (juce::String (model.application) + (kind == Kind::input ? ", input, " : ", output, ") + run.name);
        card.launcher.user = [&] (EQDialog& dialog)
        {
            dialog.getGainSlider (0).setValue (run.gainStep != 0 ? run.gainStep : gainBefore, juce::sendNotificationSync);
            return 1;
        };

        card.box().setSelectedId (card.customId(), juce::sendNotificationSync);
        deliverAsyncNotifications();

        EXPECT_EQ (card.record()->getStringAttribute ("Value"), "Custom");
        EXPECT_EQ (card.panel().hasChanged(), run.changed) << "leaving the application asks to save it: " << (card.panel().hasChanged() ? "yes" : "no");
    }
}
