/*
 * Tests OutputSettings against a device XML copied from its template, by reading back the
 * StepValue and DisplayValue of block parameters and the records kept under OutputSelection. The
 * fixture's build() mirrors the panel's start-up: restore, then replay, then keepAsSaved. The
 * ScriptedLauncher runs the real EQDialog modally and calls a script on it, so custom-EQ paths go
 * through runCustomEq and writeLiveEq as the panel would use them. Each test picks a device with
 * useDevice(), builds, acts, then checks the written steps against worked numbers.
 */
#include <gtest/gtest.h>

#include "model/SharedInfo.h"
#include "model/XmlHelper.h"
#include "panels/OutputSettings.h"
#include "support/ScriptedEqDialog.h"
#include "support/TestSupport.h"

namespace
{
// Device type ids passed to DeviceInfo::getDeviceInfo and to the template lookup in useDevice().
constexpr int korva = 0, korvaM = 1, korva70 = 2;
// Preset ids as passed to choosePreset and as stored in a ComboBox record's SelId.
constexpr int flatId = 1, ceiling4inId = 2, brightId = 34;
// The SelId a ComboBox record holds for an output whose EQ came from the custom dialog rather than
// from a preset.
constexpr int custom = OutputSettings::CustomPresetId;

/** One output setting as the amplifier receives it. */
struct Step
{
    int step;
    juce::String display;
    // Both the step and its display text must match, so a right number with wrong formatting still
    // fails.
    bool operator== (const Step& other) const { return step == other.step && display == other.display; }
};

// Lets gtest print a mismatching Step as its number and quoted text.
std::ostream& operator<< (std::ostream& out, const Step& s) { return out << s.step << " \"" << s.display << '"'; }

/** Plays the user's part in the custom EQ dialog: the dialog runs modally (in a window that is
    not on the desktop) while whileOpen acts on it, as the user and the main window's poll
    would, then it closes with result. */
struct ScriptedLauncher : EQDialogLauncher
{
    int run (EQDialog& dialog, juce::Component*) override
    {
        // The window is never added to the desktop, so the test needs no visible UI.
        juce::DialogWindow window (title, juce::Colours::white, true, false);
        // Non-owned content means the window will not delete m_dialog, which belongs to the
        // fixture and is reused across calls.
        window.setContentNonOwned (&dialog, true);
        // Entering the modal state without a callback only marks the dialog as running; whileOpen
        // then runs synchronously inside this call.
        window.enterModalState (false, nullptr, false);

        if (whileOpen)
            whileOpen (dialog);

        // The result is returned to runCustomEq as the dialog's outcome: 1 confirms and 0 cancels,
        // as the tests use them.
        window.exitModalState (result);
        // Detaches the dialog before the window is destroyed, so the fixture's dialog stays intact
        // for the next run.
        window.clearContentComponent();
        return result;
    }

    std::function<void (EQDialog&)> whileOpen;
    // Confirmed unless a test passes another result to runCustomEq.
    int result = 1;
};

void setGain (EQDialog& dialog, int band, int step)
{
    // A synchronous notification makes the dialog react before the next scripted step, as a user's
    // drag would.
    dialog.getGainSlider (band).setValue (step, juce::sendNotificationSync);
}

void setVoltage (EQDialog& dialog, double volts)
{
    dialog.getVoltageSlider()->setValue (volts, juce::sendNotificationSync);
}

/** Chooses a preset of the dialog's list by its name. */
void choose (EQDialog& dialog, const juce::String& name)
{
    auto& list = dialog.getPresetList();

    // Every matching item is selected in turn, so with duplicate names the last one wins.
    for (int index = 0; index < list.getNumItems(); ++index)
        if (list.getItemText (index) == name)
            list.setSelectedId (list.getItemId (index), juce::sendNotificationSync);

    // Fails the test if no item had that name, because the dialog would then still show another
    // preset.
    ASSERT_EQ (dialog.getPresetName(), name);
}

class OutputSettingsTest : public ::testing::Test
{
protected:
    /** A device of that type as its template holds it. */
    void useDevice (int typeId)
    {
        // Device info and XML are replaced together, so each case starts from a fresh copy of the
        // template.
        m_info = DeviceInfo::getDeviceInfo (typeId);
        m_device = std::make_unique<juce::XmlElement> (*m_templates->GetDeviceTemplate (typeId));
    }

    /** Builds the settings as the panel does: restore, then the replay once built, which is
        what the document holds as saved. */
    OutputSettings& build()
    {
        // The previous settings object is destroyed before the new one is made over the same
        // device XML.
        m_settings.reset();
        auto* selection = m_device->getChildByName ("OutputSelection");

        // Settings need a selection element to hold records; a device without one gets an empty
        // one.
        if (selection == nullptr)
            selection = m_device->createNewChildElement ("OutputSelection");

        m_settings = std::make_unique<OutputSettings> (*m_device, *m_templates, m_info, *selection);
        m_settings->restore();
        m_settings->replay();
        // From here differsFromSaved compares against the state reached by restore and replay.
        m_settings->keepAsSaved();
        return *m_settings;
    }

    juce::XmlElement* block (int id) const { return XmlHelper::FindFxWithId (m_device.get(), id); }

    juce::XmlElement* parameter (int blockId, int parameterId) const
    {
        return XmlHelper::FindChildWithId (block (blockId), "PARAMETER", parameterId);
    }

    Step stepOf (int blockId, int parameterId) const
    {
        const auto* p = parameter (blockId, parameterId);
        // An absent parameter yields step -1 with text "missing", so an expectation fails with a
        // readable value instead of a null dereference.
        return p == nullptr ? Step { -1, "missing" } : Step { p->getIntAttribute ("StepValue"), p->getStringAttribute ("DisplayValue") };
    }

    // Parameter 7 of an output's Apm block is its V Lim, held in tenths of a volt.
    int limitStep (int output) const { return stepOf (XmlHelper::m_apmFxIds[output], 7).step; }

    juce::XmlElement* record (const juce::String& tag, int id) const
    {
        // Records are found by tag and id under OutputSelection. The tests use id = output for
        // ComboBox, output + 4 for CheckBox, output + 8 for Delay and output + 12 for Apm.
        return XmlHelper::FindChildWithId (m_device->getChildByName ("OutputSelection"), tag, id);
    }

    // Writes tenths straight into the template's V Lim. It expects the parameter to exist, and it
    // does not go through OutputSettings.
    void setVoltageLimit (int output, int tenths) { parameter (XmlHelper::m_apmFxIds[output], 7)->setAttribute ("StepValue", tenths); }

    /** Runs "Custom..." on the output with the real dialog, scripted. */
    void runCustomEq (int output, std::function<void (EQDialog&)> whileOpen = {}, int result = 1)
    {
        m_launcher.whileOpen = std::move (whileOpen);
        m_launcher.result = result;
        // The same fixture dialog is passed each time, so state such as saved presets carries over
        // between runs within a test.
        m_settings->runCustomEq (output, m_dialog, m_launcher);
    }

    // Declared first so the temporary home exists before the templates and the dialog are
    // constructed, since members are initialised in declaration order.
    const amplora::test::ScopedTemporaryHome m_home; // no user presets in the dialog
    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    // Built in output mode over the shared templates; it lives for the whole test and is reused by
    // every runCustomEq call.
    EQDialog m_dialog { &m_templates.get(), EQDialog::outputMode };
    ScriptedLauncher m_launcher;

    // Gives the dialog a size so its child components are laid out before any script touches them.
    void SetUp() override { m_dialog.setSize (330, 450); }
    DeviceInfo m_info;
    std::unique_ptr<juce::XmlElement> m_device;
    std::unique_ptr<OutputSettings> m_settings;
};
} // namespace

//==============================================================================
TEST_F (OutputSettingsTest, DelayIsWrittenInWholeSamplesAndTheTotalAddsTheAmplifiersOwn)
{
    struct Case
    {
        double ms;
        int samples;
        double shownMs;
    };

    // The expected counts follow 48 samples per millisecond, cut down to a whole sample. 0.1 ms
    // gives 4.8, written as 4, and 10.3 ms gives 494.4, written as 494. 120 ms gives 5760 and is
    // the ceiling, so 500 ms clamps there. Negative delays clamp to 0.
    const Case cases[] = {
        { 0.1, 4, 0.1 },
        { 120.0, 5760, 120.0 },
        { 0.0, 0, 0.0 },
        { 10.3, 494, 10.3 },
        { 500.0, 5760, 120.0 },
        { -3.0, 0, 0.0 },
    };

    useDevice (korvaM);
    auto& settings = build();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        // Output 3's delay block is 94, named "Delay4 Preset" in a later test; its record is Delay
        // id 11.
        settings.setDelay (3, c.ms);

        EXPECT_EQ (stepOf (94, 0), (Step { c.samples, juce::String (c.samples) + " Smpl" }));
        EXPECT_NEAR (settings.getOutput (3).delayMs, c.shownMs, 1e-9);
        // The total adds the amplifier's own 9 ms to the delay that was actually written, not to
        // the delay that was asked for.
        EXPECT_NEAR (settings.getOutput (3).totalDelayMs(), c.shownMs + 9.0, 1e-9);
        EXPECT_NEAR (record ("Delay", 11)->getDoubleAttribute ("Value"), c.shownMs, 1e-9);
    }

    // Block 88 belongs to another output and must stay at 0.
    EXPECT_EQ (stepOf (88, 0).step, 0) << "the other outputs keep theirs";
}

TEST_F (OutputSettingsTest, LimitIsWrittenInTenthsOfAVoltAsTheTotalShowsIt)
{
    struct Case
    {
        double volts;
        int presetLimit; ///< the V Lim the device holds when built
        int tenths;
        double total;
        const char* display;
    };

    // Volts are written in tenths, capped by the V Lim the device held. With a cap of 316, asking
    // for 50 V writes 316, so the total shows 31.6. The display drops a trailing zero, as "30
    // Volt" shows.
    const Case cases[] = {
        { 0.7, 500, 7, 0.7, "0.7 Volt" },
        { 4.1, 500, 41, 4.1, "4.1 Volt" },
        { 30.0, 500, 300, 30.0, "30 Volt" },
        { 50.0, 316, 316, 31.6, "31.6 Volt" },
        { 20.0, 316, 200, 20.0, "20 Volt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.volts);
        useDevice (korva);
        setVoltageLimit (1, c.presetLimit);
        // A custom SelId keeps replay from applying a preset again, which would overwrite the V
        // Lim just set.
        record ("ComboBox", 1)->setAttribute ("SelId", custom); // nothing applied again once built
        auto& settings = build();

        settings.setLimit (1, c.volts);

        EXPECT_EQ (stepOf (36, 7), (Step { c.tenths, c.display }));
        EXPECT_NEAR (settings.getOutput (1).totalLimit(), c.total, 1e-5);
        // Output 0 keeps the template's 500, so only the output named is written.
        EXPECT_EQ (limitStep (0), 500) << "the other output keeps its own";
    }
}

TEST_F (OutputSettingsTest, APresetSetsTheMaximumAndTheAmplifierStillGetsTheLowerLimit)
{
    useDevice (korva);
    auto& settings = build();

    settings.setLimit (0, 30.0);
    // Flat's own V Lim is 500, which makes the maximum 50 V. The user's 30 V is lower, so 300 is
    // written.
    settings.choosePreset (0, flatId); // V Lim 500
    EXPECT_EQ (limitStep (0), 300) << "the preset's own limit must not pass the user's";
    EXPECT_FLOAT_EQ (settings.getOutput (0).maximum, 50.0f);
    EXPECT_NEAR (settings.getOutput (0).totalLimit(), 30.0, 1e-5);

    settings.setLimit (0, 40.0);
    EXPECT_EQ (limitStep (0), 400);

    settings.choosePreset (0, ceiling4inId); // V Lim 155
    // The lower of the user's 40 V and Ceiling 4in's 15.5 V is written: 155.
    EXPECT_EQ (limitStep (0), 155);
    EXPECT_NEAR (settings.getOutput (0).totalLimit(), 15.5, 1e-5);

    settings.choosePreset (0, brightId); // no limiter of its own
    // Bright brings no limiter, so the maximum stays Ceiling 4in's 15.5 V. The 155 written is
    // kept, and is not taken as a new maximum.
    EXPECT_FLOAT_EQ (settings.getOutput (0).maximum, 15.5f) << "the limit written is no maximum";
    EXPECT_EQ (limitStep (0), 155);

    settings.choosePreset (0, flatId);
    settings.setLimit (0, 20.0);
    settings.choosePreset (0, brightId);
    settings.setLimit (0, 45.0);
    // After Flat, Bright and a 20 V limit, the maximum is still Flat's 50 V, so 45 V writes 450
    // rather than being capped at the 200 last written.
    EXPECT_EQ (limitStep (0), 450) << "the maximum is still Flat's after a preset without a limiter";
}

TEST_F (OutputSettingsTest, AfterAReloadTheLimitStillRisesToTheAppliedMaximum)
{
    struct Case
    {
        const char* name;
        std::function<void()> apply;
        int maximumTenths;
    };

    // Each case leaves a different maximum: Flat's 50 V, Ceiling 4in's 15.5 V carried past Bright,
    // or a custom dialog voltage of 31.6 V.
    const Case cases[] = {
        { "preset with a limiter", [this]
          { m_settings->choosePreset (0, flatId); },
          500 },
        { "preset without one after it", [this]
          { m_settings->choosePreset (0, ceiling4inId); m_settings->choosePreset (0, brightId); },
          155 },
        { "custom limiter", [this]
          { runCustomEq (0, [] (EQDialog& d)
                         { setVoltage (d, 31.6); }); },
          316 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        useDevice (korva);
        build();
        c.apply();
        // A low limit makes the written step differ from the maximum, so the reload has to recover
        // the maximum from what was saved rather than from the block.
        m_settings->setLimit (0, 10.0);
        ASSERT_EQ (limitStep (0), 100);

        // Rebuilding restores from the records; the limit must stay at 10 V and not be replayed to
        // the maximum.
        auto& reloaded = build();
        EXPECT_EQ (limitStep (0), 100);
        reloaded.setLimit (0, 50.0);
        // Asking for 50 V after the reload rises only to the maximum applied before it.
        EXPECT_EQ (limitStep (0), c.maximumTenths);
    }
}

//==============================================================================
TEST_F (OutputSettingsTest, DynamicsOffAreNeutralAndOnWriteThePresetsGains)
{
    useDevice (korvaM);
    auto& settings = build();

    // With dynamics off, choosing a preset writes neutral values instead of the preset's gains.
    settings.setDynamics (2, false);
    settings.choosePreset (2, flatId);

    // Off writes parameter 5 as step 1, "Bypass"; on writes step 0, "On".
    EXPECT_EQ (stepOf (68, 5), (Step { 1, "Bypass" }));

    for (int band : { 31, 32, 33 })
        EXPECT_EQ (stepOf (68, band), (Step { 37, "0 dB" })) << band;

    // Neutral is step 37 for the three band gains and step 240 for the single-band gain, both
    // shown as "0 dB".
    EXPECT_EQ (stepOf (82, 1), (Step { 240, "0 dB" }));

    settings.choosePreset (2, ceiling4inId);
    EXPECT_EQ (stepOf (68, 31), (Step { 37, "0 dB" })) << "off stays neutral whatever the preset";
    EXPECT_EQ (stepOf (82, 1).step, 240);

    settings.setDynamics (2, true);
    EXPECT_EQ (stepOf (68, 5), (Step { 0, "On" }));
    // Switching on writes the gains of the preset chosen while dynamics were off: 39, "2 dB", on
    // the low band.
    EXPECT_EQ (stepOf (68, 31).step, 39) << "Ceiling 4in's low-band gain";
    EXPECT_EQ (stepOf (68, 32).step, 37);
    EXPECT_EQ (stepOf (82, 1).step, 250) << "Ceiling 4in's single-band gain";
    // Output 2's dynamics state is kept in CheckBox record 6.
    EXPECT_EQ (record ("CheckBox", 6)->getStringAttribute ("Value"), "On");

    settings.setDynamics (2, false);
    EXPECT_EQ (stepOf (68, 31).step, 37);
    // Block 26 belongs to output 0 and keeps its own state.
    EXPECT_EQ (stepOf (26, 5).step, 1) << "other outputs keep theirs";
}

TEST_F (OutputSettingsTest, OvlcOnWritesTheGainsOfTheLastPresetThatBroughtThemInAnyOrderOfClicks)
{
    struct Case
    {
        const char* name;
        std::vector<std::function<void()>> clicks; ///< then OVLC is switched on
        std::array<Step, 4> gains; ///< low, mid, high band, single band
    };

    // Builders that turn each click into a callable on output 1, so a case can list them in order.
    const auto preset = [this] (int id)
    { return [this, id]
      { m_settings->choosePreset (1, id); }; };
    const auto ovlc = [this] (bool on)
    { return [this, on]
      { m_settings->setDynamics (1, on); }; };
    const auto reopen = [this]
    { build(); };
    // This lambda shadows the CustomPresetId constant within this test. It opens the dialog and
    // sets band 0's gain, so the output becomes custom.
    const auto custom = [this]
    { runCustomEq (1, [] (EQDialog& dialog)
                   { setGain (dialog, 0, 300); }); };

    // Ceiling 4in's dynamics gains: the low band at 39, the mid and high bands neutral, and the
    // single band at 250, "1 dB".
    const std::array<Step, 4> ceiling { Step { 39, "2 dB" }, Step { 37, "0 dB" }, Step { 37, "0 dB" }, Step { 250, "1 dB" } };

    // Whatever order OVLC, presets and reopening come in, switching on writes the gains of the
    // last preset that brought dynamics blocks. An EQ-only preset like Bright leaves them alone,
    // and a reopen carries them through the saved records. Flat brings neutral gains. A custom EQ
    // takes Flat's band gains but keeps Ceiling's single band.
    const Case cases[] = {
        { "Ceiling, an EQ-only preset, on", { preset (ceiling4inId), preset (brightId) }, ceiling },
        { "on, Ceiling, an EQ-only preset", { ovlc (true), preset (ceiling4inId), preset (brightId) }, ceiling },
        { "Ceiling, on, off, an EQ-only preset", { preset (ceiling4inId), ovlc (true), ovlc (false), preset (brightId) }, ceiling },
        { "Ceiling, saved with OVLC off, reopened", { preset (ceiling4inId), reopen }, ceiling },
        { "Ceiling, an EQ-only preset, saved, reopened", { preset (ceiling4inId), preset (brightId), reopen }, ceiling },
        { "Ceiling, on, an EQ-only preset, off, saved, reopened", { preset (ceiling4inId), ovlc (true), preset (brightId), ovlc (false), reopen, reopen }, ceiling },
        { "Ceiling, then Flat's own gains", { preset (ceiling4inId), preset (brightId), preset (flatId) }, { Step { 37, "0 dB" }, Step { 37, "0 dB" }, Step { 37, "0 dB" }, Step { 240, "0 dB" } } },
        { "Ceiling, a custom EQ: Flat's band gains, Ceiling's single band", { preset (ceiling4inId), custom, reopen }, { Step { 37, "0 dB" }, Step { 37, "0 dB" }, Step { 37, "0 dB" }, Step { 250, "1 dB" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        useDevice (korva);
        build();

        for (const auto& click : c.clicks)
            click();

        // Every case ends by switching on, so the expected gains are those the settings
        // remembered.
        m_settings->setDynamics (1, true);

        EXPECT_EQ (stepOf (28, 31), c.gains[0]);
        EXPECT_EQ (stepOf (28, 32), c.gains[1]);
        EXPECT_EQ (stepOf (28, 33), c.gains[2]);
        EXPECT_EQ (stepOf (80, 1), c.gains[3]);

        // Switching off afterwards always writes the neutral steps, whatever was remembered.
        m_settings->setDynamics (1, false);
        EXPECT_EQ (stepOf (28, 31), (Step { 37, "0 dB" })) << "off is neutral";
        EXPECT_EQ (stepOf (80, 1), (Step { 240, "0 dB" }));
    }
}

TEST_F (OutputSettingsTest, BuildingThePanelKeepsTheStoredDynamicsGains)
{
    struct Case
    {
        const char* name;
        int selId;
    };

    for (const auto& c : { Case { "custom", custom }, Case { "preset without dynamics blocks", brightId } })
    {
        SCOPED_TRACE (c.name);
        useDevice (korva);
        auto& settings = build();
        settings.choosePreset (1, ceiling4inId);
        settings.setDynamics (1, true);
        // A custom or Bright selection means replay applies no preset with dynamics blocks, so
        // nothing on rebuild would legitimately rewrite the gain.
        record ("ComboBox", 1)->setAttribute ("SelId", c.selId);
        // A gain edited straight into the block stands for one saved on the device; the rebuild
        // must leave 262 as it is.
        parameter (80, 1)->setAttribute ("StepValue", 262);

        build();
        EXPECT_EQ (stepOf (80, 1).step, 262) << "the single-band gain survives";
        EXPECT_EQ (stepOf (28, 5), (Step { 0, "On" }));
    }
}

TEST_F (OutputSettingsTest, ACustomOutputsDynamicsUseTheFlatPresetsBandGains)
{
    useDevice (korva);
    auto& settings = build();
    settings.choosePreset (0, ceiling4inId);
    settings.setDynamics (0, true);
    // Precondition: Ceiling 4in's low-band gain is in place before the custom EQ.
    ASSERT_EQ (stepOf (26, 31).step, 39);

    // Confirming the dialog with no edits still makes the output custom, which switches its
    // dynamics to Flat's band gains while they stay on.
    runCustomEq (0);

    EXPECT_EQ (stepOf (26, 31).step, 37);
    EXPECT_EQ (stepOf (26, 5).step, 0);
}

//==============================================================================
TEST_F (OutputSettingsTest, RestoreTakesTheRecordsAndIgnoresThoseOfNoOutput)
{
    useDevice (korva);
    auto* selection = m_device->getChildByName ("OutputSelection");
    // Starts from no records, so only the lines below are restored.
    selection->deleteAllChildElements();

    // The records for outputs 0 and 1 are ComboBox 0 and 1, CheckBox 5, Delay 8 and 9, and Apm 12
    // and 13. The ids 2, -1, 7 and 14 belong to no output of this device and must be ignored.
    // SelId 10000 matches no preset, and "nan" is no number.
    for (const auto* line : { R"(<ComboBox id="0" Value="Ceiling 4in" SelId="2"/>)",
                              R"(<ComboBox id="1" Value="My speaker" SelId="10000"/>)",
                              R"(<ComboBox id="2" Value="Flat" SelId="1"/>)",
                              R"(<ComboBox id="-1" Value="Flat" SelId="1"/>)",
                              R"(<CheckBox id="5" Value="On"/>)",
                              R"(<CheckBox id="7" Value="On"/>)",
                              R"(<Delay id="8" Value="12.5"/>)",
                              R"(<Delay id="9" Value="nan"/>)",
                              R"(<Apm id="12" Value="22.2"/>)",
                              R"(<Apm id="13"/>)",
                              R"(<Apm id="14" Value="1"/>)" })
        selection->addChildElement (juce::parseXML (line).release());

    auto& settings = build();

    EXPECT_EQ (settings.getOutput (0).selectedId, ceiling4inId);
    EXPECT_EQ (settings.getOutput (0).text, "Ceiling 4in");
    // An unknown SelId gives no selected preset, keeps the stored text, and counts as custom for
    // what was last applied.
    EXPECT_EQ (settings.getOutput (1).selectedId, 0);
    EXPECT_EQ (settings.getOutput (1).text, "My speaker");
    EXPECT_EQ (settings.getOutput (1).lastAppliedId, custom);
    EXPECT_FALSE (settings.getOutput (0).dynamicsOn);
    EXPECT_TRUE (settings.getOutput (1).dynamicsOn);
    EXPECT_NEAR (settings.getOutput (0).delayMs, 12.5, 1e-9);
    // A restored 12.5 ms is written as 12.5 × 48 = 600 samples.
    EXPECT_EQ (stepOf (88, 0).step, 600) << "a restored delay is written once built";
    EXPECT_EQ (settings.getOutput (1).delayMs, 0.0) << "no number, no delay";
    EXPECT_NEAR (settings.getOutput (0).limit, 22.2, 1e-5);
    // The restored 22.2 V is kept as the limit, but 155 is written because Ceiling 4in caps it at
    // 15.5 V.
    EXPECT_EQ (limitStep (0), 155) << "Ceiling 4in's maximum is below the restored limit";
    // An Apm record without a Value falls back to the 50 V default.
    EXPECT_EQ (settings.getOutput (1).limit, 50.0) << "a record without a value is no limit of 0 V";
    // The 11 parsed records are all kept, ignored ones included; only the missing dynamics record
    // for output 0 is added, making 12.
    EXPECT_EQ (m_device->getChildByName ("OutputSelection")->getNumChildElements(), 12) << "and a dynamics record for output 0";
    EXPECT_EQ (record ("CheckBox", 4)->getStringAttribute ("Value"), "Off");
}

TEST_F (OutputSettingsTest, WithoutRecordsEveryOutputGetsADelayAndALimitRecord)
{
    useDevice (korvaM);
    m_device->getChildByName ("OutputSelection")->deleteAllChildElements();
    auto& settings = build();

    for (int output = 0; output < 4; ++output)
    {
        EXPECT_EQ (settings.getOutput (output).selectedId, 0);
        // Missing Delay records are made with the text "0.0", and missing Apm records with "50".
        EXPECT_EQ (record ("Delay", output + 8)->getStringAttribute ("Value"), "0.0");
        EXPECT_EQ (record ("Apm", output + 12)->getStringAttribute ("Value"), "50");
    }
}

TEST_F (OutputSettingsTest, MissingBlocksAreTakenFromTheDeviceTemplate)
{
    useDevice (korvaM);
    auto* tessora = m_device->getChildByName ("TESSORA");

    for (int id : { 84, 94, 74, 70 })
        tessora->removeChildElement (block (id), true);

    // A custom selection keeps replay from applying a preset, so the removed blocks can only come
    // back from the template.
    record ("ComboBox", 3)->setAttribute ("SelId", custom); // no preset brings its blocks

    auto& settings = build();

    EXPECT_EQ (block (84)->getStringAttribute ("Name"), "SingleBand4 Preset");
    EXPECT_EQ (block (94)->getStringAttribute ("Name"), "Delay4 Preset");
    EXPECT_EQ (block (74)->getStringAttribute ("Name"), "Apm4 Preset");
    // The dynamics block 70 stays absent after the build.
    EXPECT_EQ (block (70), nullptr) << "dynamics blocks are never made";

    // Switching on dynamics when its block is missing must not fail; the delay write that follows
    // shows the settings are still usable.
    settings.setDynamics (3, true); // skips the missing block
    settings.setDelay (3, 1.0);
    // 1 ms at 48 samples per millisecond.
    EXPECT_EQ (stepOf (94, 0).step, 48);
}

//==============================================================================
TEST_F (OutputSettingsTest, CustomEqConfirmedReplacesTheEqAndLimiter)
{
    useDevice (korvaM);
    auto& settings = build();
    settings.setLimit (2, 40.0);
    // Marks the 40 V limit as saved, so differsFromSaved afterwards reflects only the dialog's
    // changes.
    settings.keepAsSaved();

    runCustomEq (2, [] (EQDialog& dialog)
                 {
                     // An output that was never custom opens the dialog on Flat.
                     EXPECT_EQ (dialog.getPresetName(), "Flat") << "a first custom EQ starts flat";
                     setGain (dialog, 1, 300);
                     setVoltage (dialog, 25.0); });

    EXPECT_EQ (block (64)->getStringAttribute ("Name"), "EQ3 Preset");
    EXPECT_EQ (stepOf (64, 5).step, 300);
    EXPECT_EQ (block (72)->getStringAttribute ("Name"), "Apm3 Preset");
    // The dialog's 25 V is below the user's 40 V, so 250 is written.
    EXPECT_EQ (limitStep (2), 250) << "the custom limiter is below the user's limit";
    // The Apm block is replaced whole by the dialog's, so its other parameters come with it.
    EXPECT_NE (parameter (72, 4), nullptr) << "the whole block is the dialog's";
    // The custom voltage becomes the output's maximum.
    EXPECT_FLOAT_EQ (settings.getOutput (2).maximum, 25.0f);
    EXPECT_EQ (settings.getOutput (2).text, "Custom");
    EXPECT_EQ (settings.getOutput (2).selectedId, 0);
    EXPECT_EQ (record ("ComboBox", 2)->getStringAttribute ("Value"), "Custom");
    // The record keeps the custom SelId while the text shows "Custom".
    EXPECT_EQ (record ("ComboBox", 2)->getIntAttribute ("SelId"), custom);
    EXPECT_TRUE (settings.differsFromSaved());

    // Opened again, the dialog starts from what the output holds, at the custom maximum.
    runCustomEq (2, [] (EQDialog& dialog)
                 {
                     EXPECT_EQ (dialog.getGainSlider (1).getValue(), 300.0);
                     EXPECT_NEAR (dialog.getVoltageSlider()->getValue(), 25.0, 1e-5);
                     // A custom output matches no preset in the list, so the dialog shows no name.
                     EXPECT_EQ (dialog.getPresetName(), "");
                     choose (dialog, "Flat"); });

    EXPECT_EQ (settings.getOutput (2).text, "Flat") << "a custom EQ named after a preset";
    // Picking Flat inside the dialog only renames the custom EQ; the selection and the SelId stay
    // custom.
    EXPECT_EQ (settings.getOutput (2).selectedId, 0) << "is not that preset";
    EXPECT_EQ (record ("ComboBox", 2)->getIntAttribute ("SelId"), custom);
    EXPECT_EQ (stepOf (64, 5).step, 240);
    // Flat's limiter is 50 V and the user's limit is 40 V, so the lower 400 is written.
    EXPECT_EQ (limitStep (2), 400) << "Flat's limiter is above the user's limit";
}

TEST_F (OutputSettingsTest, OnlyAConfirmedChangedBlockCountsAsAChange)
{
    useDevice (korva);
    build();
    runCustomEq (0, [] (EQDialog& d)
                 { setGain (d, 0, 260); }); // custom from now on

    // The rebuild saves the custom EQ at 260 as the baseline.
    auto& settings = build();
    runCustomEq (0);
    // Confirming with no edits leaves every block as saved.
    EXPECT_FALSE (settings.differsFromSaved()) << "confirmed as it was";

    const auto edit = [] (EQDialog& d)
    { setGain (d, 0, 250); };
    // Result 0 cancels, so the edit to 250 is undone.
    runCustomEq (0, edit, 0);
    EXPECT_FALSE (settings.differsFromSaved()) << "cancelled";

    runCustomEq (0, edit);
    EXPECT_TRUE (settings.differsFromSaved());

    runCustomEq (0, [] (EQDialog& d)
                 { setGain (d, 0, 260); });
    // Returning the gain to 260 matches the saved blocks again, so the comparison is by content
    // and not by how many edits were made.
    EXPECT_FALSE (settings.differsFromSaved()) << "confirmed back as saved";
}

TEST_F (OutputSettingsTest, WhileTheDialogRunsEachEditReachesTheEqBlock)
{
    struct Case
    {
        const char* name;
        int presetId;
        // When the output already holds Flat, loading Flat for the first custom EQ has nothing new
        // to write.
        bool flatWritten; ///< whether Flat, loaded for the first custom EQ, is written
    };

    for (const auto& c : { Case { "over Flat", flatId, false }, Case { "over another EQ", ceiling4inId, true } })
    {
        SCOPED_TRACE (c.name);
        useDevice (korvaM);
        auto& settings = build();
        settings.choosePreset (3, c.presetId);
        std::vector<int> seen;
        std::vector<bool> polls;

        runCustomEq (
            3,
            [&] (EQDialog& dialog)
            {
                // writeLiveEq returns whether it wrote anything. This first poll writes only Flat
                // over an EQ that differs from it.
                polls.push_back (settings.writeLiveEq (dialog));
                // Nothing has changed since the last poll, so nothing is written.
                polls.push_back (settings.writeLiveEq (dialog));
                setGain (dialog, 3, 290);
                polls.push_back (settings.writeLiveEq (dialog));
                // The edited band 3 gain is visible in the EQ4 block while the dialog is still
                // open.
                seen.push_back (stepOf (66, 13).step);
                EXPECT_EQ (block (66)->getStringAttribute ("Name"), "EQ4 Preset");
                setGain (dialog, 3, 240);
                setGain (dialog, 3, 290);
                // A value moved away and back between two polls equals what was last written, so
                // the poll writes nothing.
                polls.push_back (settings.writeLiveEq (dialog)); // moved away and back
            },
            0);

        EXPECT_EQ (polls, (std::vector<bool> { c.flatWritten, false, true, false }));
        EXPECT_EQ (seen, std::vector<int> { 290 });
        setGain (m_dialog, 3, 280);
        // Once the dialog has closed, live writes stop even though the dialog's sliders still
        // change.
        EXPECT_FALSE (settings.writeLiveEq (m_dialog)) << "not once the dialog is closed";
    }
}

TEST_F (OutputSettingsTest, APresetSavedFromAReadBackFirstOutputIsListedAndShown)
{
    // What Get Settings leaves: blocks without names, the output's custom EQ recorded.
    useDevice (korva);

    // Names are stripped from every block, and the output is recorded as custom, as a read-back
    // from the amplifier would leave it.
    for (auto* block : m_device->getChildByName ("TESSORA")->getChildWithTagNameIterator ("EFFECT"))
        block->removeAttribute ("Name");

    record ("ComboBox", 0)->setAttribute ("SelId", custom);
    auto& settings = build();

    amplora::test::ScriptedSaveChooser chooser;
    // The scripted chooser answers the save prompt with this file in the output EQ preset folder.
    chooser.choice = SharedInfo::GetOutEqPresetFolder().getChildFile ("Stage right");

    // The folder must exist for the save to succeed.
    SharedInfo::GetOutEqPresetFolder().createDirectory();
    m_dialog.setSaveChooser (chooser);

    runCustomEq (0, [] (EQDialog& dialog)
                 {
                     setGain (dialog, 0, 300);
                     dialog.getSaveButton().triggerClick();
                     // Runs the message loop for 30 ms, so messages queued by the click are
                     // handled before the check.
                     juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
                     EXPECT_EQ (dialog.getPresetName(), "Stage right") << "listed and selected"; });

    EXPECT_EQ (settings.getOutput (0).text, "Stage right");
    EXPECT_EQ (record ("ComboBox", 0)->getStringAttribute ("Value"), "Stage right");
    // The saved preset stays in the fixture dialog's list at index 0, so later dialogs offer it.
    EXPECT_EQ (m_dialog.getPresetList().getItemText (0), "Stage right") << "later dialogs list it";
}

TEST_F (OutputSettingsTest, CancelReturnsTheOutputToWhatItWas)
{
    struct Case
    {
        const char* name;
        std::function<void()> before;
        int selectedId;
        juce::String text;
        int selId;
    };

    // Each case prepares output 1 differently before a cancelled dialog: already custom as "SUB",
    // a first custom EQ over Ceiling 4in, or a first custom EQ with no ComboBox records at all.
    // The last case expects -1, the sentinel used below for a missing record.
    const Case cases[] = {
        { "custom output", [this]
          { runCustomEq (1, [] (EQDialog& d)
                         { choose (d, "SUB"); }); },
          0,
          "SUB",
          custom },
        { "first custom", [this]
          { m_settings->choosePreset (1, ceiling4inId); },
          ceiling4inId,
          "Ceiling 4in",
          ceiling4inId },
        { "first custom without a record", [this]
          { m_device->getChildByName ("OutputSelection")->deleteAllChildElementsWithTagName ("ComboBox"); },
          0,
          "",
          -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        useDevice (korva);
        auto& settings = build();
        c.before();
        // Snapshot of every block, compared after the cancel to prove the live writes were undone.
        const auto before = juce::XmlElement (*m_device->getChildByName ("TESSORA"));
        const auto changedBefore = settings.differsFromSaved();

        runCustomEq (
            1,
            [&settings] (EQDialog& dialog)
            {
                choose (dialog, "Low Cut");
                settings.writeLiveEq (dialog);
                setGain (dialog, 2, 200);
                setVoltage (dialog, 10.0);
                // Both a preset change and slider edits are written live before the cancel, so
                // there is something to undo.
                settings.writeLiveEq (dialog);
            },
            0);

        // The false argument lets text elements differ in whitespace; every block must otherwise
        // match the snapshot.
        EXPECT_TRUE (m_device->getChildByName ("TESSORA")->isEquivalentTo (&before, false)) << "every block returns exactly";
        EXPECT_EQ (settings.getOutput (1).selectedId, c.selectedId);
        EXPECT_EQ (settings.getOutput (1).text, c.text);
        EXPECT_EQ (record ("ComboBox", 1) != nullptr ? record ("ComboBox", 1)->getIntAttribute ("SelId") : -1, c.selId);
        // A cancel leaves the change state as it was before the dialog, not simply unchanged.
        EXPECT_EQ (settings.differsFromSaved(), changedBefore);
    }
}

//==============================================================================
TEST_F (OutputSettingsTest, TheKorva70HasNoUserLimit)
{
    useDevice (korva70);
    auto& settings = build();
    ASSERT_EQ (settings.getNumOutputs(), 1);
    // Replay at build removes the V Lim parameter from this device's block 34.
    EXPECT_EQ (parameter (34, 7), nullptr) << "removed when the restored preset was applied again";

    // Puts a V Lim back by hand, to show that setLimit does not write it.
    block (34)->addChildElement (juce::parseXML (R"(<PARAMETER Name="V Lim" Id="7" DisplayValue="50.0 Vpk" StepValue="500"/>)").release());
    settings.setLimit (0, 20.0);
    EXPECT_EQ (limitStep (0), 500) << "the limit writes nothing";

    // Applying any of these presets removes the parameter again.
    for (int presetId : { ceiling4inId, brightId, flatId })
    {
        settings.choosePreset (0, presetId);
        EXPECT_EQ (parameter (34, 7), nullptr) << presetId;
    }

    runCustomEq (0);
    EXPECT_NE (block (34), nullptr);
    EXPECT_EQ (parameter (34, 7), nullptr) << "nor after a custom limiter";
    // The limit record for output 0 gets no Max attribute, even after a custom limiter.
    EXPECT_EQ (record ("Apm", 12)->hasAttribute ("Max"), false);
}
