#include <gtest/gtest.h>

#include "model/XmlHelper.h"
#include "panels/OutputSettings.h"

namespace
{
constexpr int korva = 0, korvaM = 1, korva70 = 2;
constexpr int flatId = 1, ceiling4inId = 2, brightId = 34;
constexpr int custom = OutputSettings::CustomPresetId;

/** One output setting as the amplifier receives it. */
struct Step
{
    int step;
    juce::String display;
    bool operator== (const Step& other) const { return step == other.step && display == other.display; }
};

std::ostream& operator<< (std::ostream& out, const Step& s) { return out << s.step << " \"" << s.display << '"'; }

/** The custom EQ dialog as a user drives it: whileOpen plays the part of the user and of the
    main window's poll, then the dialog closes with result. */
class ScriptedEditor : public OutputSettings::EqEditor
{
public:
    explicit ScriptedEditor (BinaryXmlWrapper& templates)
    {
        for (auto* preset : *templates.GetArrayOf (OutputEqPresets))
            if (preset->getStringAttribute ("Name") == "Flat")
                m_flat = preset;
    }

    void setEQFromXml (juce::XmlElement* eq, int) override
    {
        calls.add ("setEQFromXml");

        if (eq != nullptr)
            m_eq = std::make_unique<juce::XmlElement> (*eq);
    }

    void setLimFromXml (juce::XmlElement* limiter, int) override
    {
        calls.add ("setLimFromXml");

        if (limiter != nullptr)
            m_limiter = std::make_unique<juce::XmlElement> (*limiter);
    }

    void setLimVal (int tenths) override
    {
        calls.add ("setLimVal " + juce::String (tenths));
        setVoltage (tenths);
    }

    void setToFlat() override
    {
        calls.add ("setToFlat");
        m_eq = std::make_unique<juce::XmlElement> (*m_flat->getChildElement (0));
        m_limiter = std::make_unique<juce::XmlElement> (*m_flat->getChildElement (1));
        presetName = "Flat";
    }

    int run() override
    {
        m_modal = true;

        if (whileOpen)
            whileOpen (*this);

        m_modal = false;
        return result;
    }

    bool isCurrentlyModal() override { return m_modal; }
    bool touched() override { return std::exchange (m_edited, false); }
    juce::String getPresetName() override { return presetName; }
    juce::XmlElement* getEQXml() override { return m_eq.get(); }
    juce::XmlElement* getLimXml() override { return m_limiter.get(); }

    /** The user moves one band's gain: the preset selection is cleared. */
    void setGain (int band, int step)
    {
        m_eq->getChildElement (4 * band + 1)->setAttribute ("StepValue", step);
        presetName = {};
        m_edited = true;
    }

    void setVoltage (int tenths)
    {
        if (auto* limit = XmlHelper::FindChildWithId (m_limiter.get(), "PARAMETER", 7))
            limit->setAttribute ("StepValue", tenths);
    }

    int result = 1;
    juce::String presetName;
    juce::StringArray calls;
    std::function<void (ScriptedEditor&)> whileOpen;

private:
    const juce::XmlElement* m_flat = nullptr;
    std::unique_ptr<juce::XmlElement> m_eq, m_limiter;
    bool m_modal = false, m_edited = false;
};

class OutputSettingsTest : public ::testing::Test
{
protected:
    /** A device of that type as its template holds it. */
    void useDevice (int typeId)
    {
        m_info = DeviceInfo::getDeviceInfo (typeId);
        m_device = std::make_unique<juce::XmlElement> (*m_templates->GetDeviceTemplate (typeId));
    }

    /** Builds the settings as the panel does: restore, then the replay once built. */
    OutputSettings& build()
    {
        m_settings.reset();
        auto* selection = m_device->getChildByName ("OutputSelection");

        if (selection == nullptr)
            selection = m_device->createNewChildElement ("OutputSelection");

        m_settings = std::make_unique<OutputSettings> (*m_device, *m_templates, m_info, *selection);
        m_settings->restore();
        m_settings->replay();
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
        return p == nullptr ? Step { -1, "missing" } : Step { p->getIntAttribute ("StepValue"), p->getStringAttribute ("DisplayValue") };
    }

    int limitStep (int output) const { return stepOf (XmlHelper::m_apmFxIds[output], 7).step; }

    juce::XmlElement* record (const juce::String& tag, int id) const
    {
        return XmlHelper::FindChildWithId (m_device->getChildByName ("OutputSelection"), tag, id);
    }

    void setVoltageLimit (int output, int tenths) { parameter (XmlHelper::m_apmFxIds[output], 7)->setAttribute ("StepValue", tenths); }

    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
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
        settings.setDelay (3, c.ms);

        EXPECT_EQ (stepOf (94, 0), (Step { c.samples, juce::String (c.samples) + " Smpl" }));
        EXPECT_NEAR (settings.getOutput (3).delayMs, c.shownMs, 1e-9);
        EXPECT_NEAR (settings.getOutput (3).totalDelayMs(), c.shownMs + 9.0, 1e-9);
        EXPECT_NEAR (record ("Delay", 11)->getDoubleAttribute ("Value"), c.shownMs, 1e-9);
    }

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
        record ("ComboBox", 1)->setAttribute ("SelId", custom); // nothing applied again once built
        auto& settings = build();

        settings.setLimit (1, c.volts);

        EXPECT_EQ (stepOf (36, 7), (Step { c.tenths, c.display }));
        EXPECT_NEAR (settings.getOutput (1).totalLimit(), c.total, 1e-5);
        EXPECT_EQ (limitStep (0), 500) << "the other output keeps its own";
    }
}

TEST_F (OutputSettingsTest, APresetSetsTheMaximumAndTheAmplifierStillGetsTheLowerLimit)
{
    useDevice (korva);
    auto& settings = build();

    settings.setLimit (0, 30.0);
    settings.choosePreset (0, flatId); // V Lim 500
    EXPECT_EQ (limitStep (0), 300) << "the preset's own limit must not pass the user's";
    EXPECT_FLOAT_EQ (settings.getOutput (0).maximum, 50.0f);
    EXPECT_NEAR (settings.getOutput (0).totalLimit(), 30.0, 1e-5);

    settings.setLimit (0, 40.0);
    EXPECT_EQ (limitStep (0), 400);

    settings.choosePreset (0, ceiling4inId); // V Lim 155
    EXPECT_EQ (limitStep (0), 155);
    EXPECT_NEAR (settings.getOutput (0).totalLimit(), 15.5, 1e-5);

    settings.choosePreset (0, brightId); // no limiter of its own
    EXPECT_FLOAT_EQ (settings.getOutput (0).maximum, 15.5f) << "the limit written is no maximum";
    EXPECT_EQ (limitStep (0), 155);

    settings.choosePreset (0, flatId);
    settings.setLimit (0, 20.0);
    settings.choosePreset (0, brightId);
    settings.setLimit (0, 45.0);
    EXPECT_EQ (limitStep (0), 450) << "the maximum is still Flat's after a preset without a limiter";
}

TEST_F (OutputSettingsTest, AfterAReloadTheLimitStillRisesToTheAppliedMaximum)
{
    struct Case
    {
        const char* name;
        std::function<void (OutputSettings&, ScriptedEditor&)> apply;
        int maximumTenths;
    };

    const Case cases[] = {
        { "preset with a limiter", [] (OutputSettings& s, ScriptedEditor&)
          { s.choosePreset (0, flatId); },
          500 },
        { "preset without one after it", [] (OutputSettings& s, ScriptedEditor&)
          { s.choosePreset (0, ceiling4inId); s.choosePreset (0, brightId); },
          155 },
        { "custom limiter", [] (OutputSettings& s, ScriptedEditor& editor)
          { editor.whileOpen = [] (ScriptedEditor& e) { e.setVoltage (316); }; s.runCustomEq (0, editor); },
          316 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        useDevice (korva);
        ScriptedEditor editor (*m_templates);
        c.apply (build(), editor);
        m_settings->setLimit (0, 10.0);
        ASSERT_EQ (limitStep (0), 100);

        auto& reloaded = build();
        EXPECT_EQ (limitStep (0), 100);
        reloaded.setLimit (0, 50.0);
        EXPECT_EQ (limitStep (0), c.maximumTenths);
    }
}

//==============================================================================
TEST_F (OutputSettingsTest, DynamicsOffAreNeutralAndOnWriteThePresetsGains)
{
    useDevice (korvaM);
    auto& settings = build();

    settings.setDynamics (2, false);
    settings.choosePreset (2, flatId);

    EXPECT_EQ (stepOf (68, 5), (Step { 1, "Bypass" }));

    for (int band : { 31, 32, 33 })
        EXPECT_EQ (stepOf (68, band), (Step { 37, "0 dB" })) << band;

    EXPECT_EQ (stepOf (82, 1), (Step { 240, "0 dB" }));

    settings.choosePreset (2, ceiling4inId);
    EXPECT_EQ (stepOf (68, 31), (Step { 37, "0 dB" })) << "off stays neutral whatever the preset";
    EXPECT_EQ (stepOf (82, 1).step, 240);

    settings.setDynamics (2, true);
    EXPECT_EQ (stepOf (68, 5), (Step { 0, "On" }));
    EXPECT_EQ (stepOf (68, 31).step, 39) << "Ceiling 4in's low-band gain";
    EXPECT_EQ (stepOf (68, 32).step, 37);
    EXPECT_EQ (stepOf (82, 1).step, 250) << "Ceiling 4in's single-band gain";
    EXPECT_EQ (record ("CheckBox", 6)->getStringAttribute ("Value"), "On");

    settings.setDynamics (2, false);
    EXPECT_EQ (stepOf (68, 31).step, 37);
    EXPECT_EQ (stepOf (26, 5).step, 1) << "other outputs keep theirs";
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
        record ("ComboBox", 1)->setAttribute ("SelId", c.selId);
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
    ASSERT_EQ (stepOf (26, 31).step, 39);

    ScriptedEditor editor (*m_templates);
    settings.runCustomEq (0, editor);

    EXPECT_EQ (stepOf (26, 31).step, 37);
    EXPECT_EQ (stepOf (26, 5).step, 0);
}

//==============================================================================
TEST_F (OutputSettingsTest, RestoreTakesTheRecordsAndIgnoresThoseOfNoOutput)
{
    useDevice (korva);
    auto* selection = m_device->getChildByName ("OutputSelection");
    selection->deleteAllChildElements();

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
    EXPECT_EQ (settings.getOutput (1).selectedId, 0);
    EXPECT_EQ (settings.getOutput (1).text, "My speaker");
    EXPECT_EQ (settings.getOutput (1).lastAppliedId, custom);
    EXPECT_FALSE (settings.getOutput (0).dynamicsOn);
    EXPECT_TRUE (settings.getOutput (1).dynamicsOn);
    EXPECT_NEAR (settings.getOutput (0).delayMs, 12.5, 1e-9);
    EXPECT_EQ (stepOf (88, 0).step, 600) << "a restored delay is written once built";
    EXPECT_EQ (settings.getOutput (1).delayMs, 0.0) << "no number, no delay";
    EXPECT_NEAR (settings.getOutput (0).limit, 22.2, 1e-5);
    EXPECT_EQ (limitStep (0), 155) << "Ceiling 4in's maximum is below the restored limit";
    EXPECT_EQ (settings.getOutput (1).limit, 50.0) << "a record without a value is no limit of 0 V";
    EXPECT_EQ (m_device->getChildByName ("OutputSelection")->getNumChildElements(), 11);
}

TEST_F (OutputSettingsTest, WithoutRecordsEveryOutputGetsADelayAndALimitRecord)
{
    useDevice (korvaM);
    m_device->getChildByName ("OutputSelection")->deleteAllChildElements();
    auto& settings = build();

    for (int output = 0; output < 4; ++output)
    {
        EXPECT_EQ (settings.getOutput (output).selectedId, 0);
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

    record ("ComboBox", 3)->setAttribute ("SelId", custom); // no preset brings its blocks

    auto& settings = build();

    EXPECT_EQ (block (84)->getStringAttribute ("Name"), "SingleBand4 Preset");
    EXPECT_EQ (block (94)->getStringAttribute ("Name"), "Delay4 Preset");
    EXPECT_EQ (block (74)->getStringAttribute ("Name"), "Apm4 Preset");
    EXPECT_EQ (block (70), nullptr) << "dynamics blocks are never made";

    settings.setDynamics (3, true); // skips the missing block
    settings.setDelay (3, 1.0);
    EXPECT_EQ (stepOf (94, 0).step, 48);
}

//==============================================================================
TEST_F (OutputSettingsTest, CustomEqConfirmedReplacesTheEqAndLimiter)
{
    useDevice (korvaM);
    auto& settings = build();
    ScriptedEditor editor (*m_templates);
    editor.whileOpen = [] (ScriptedEditor& e)
    {
        e.setGain (1, 300);
        e.setVoltage (250);
    };

    settings.setLimit (2, 40.0);
    settings.runCustomEq (2, editor);

    EXPECT_EQ (editor.calls, juce::StringArray ("setToFlat"));
    EXPECT_EQ (block (64)->getStringAttribute ("Name"), "EQ3 Preset");
    EXPECT_EQ (stepOf (64, 5).step, 300);
    EXPECT_EQ (block (72)->getStringAttribute ("Name"), "Apm3 Preset");
    EXPECT_EQ (limitStep (2), 250) << "the custom limiter is below the user's limit";
    EXPECT_NE (parameter (72, 4), nullptr) << "the whole block is the dialog's";
    EXPECT_FLOAT_EQ (settings.getOutput (2).maximum, 25.0f);
    EXPECT_EQ (settings.getOutput (2).text, "Custom");
    EXPECT_EQ (settings.getOutput (2).selectedId, 0);
    EXPECT_EQ (record ("ComboBox", 2)->getStringAttribute ("Value"), "Custom");
    EXPECT_EQ (record ("ComboBox", 2)->getIntAttribute ("SelId"), custom);
    EXPECT_TRUE (settings.hasConfirmedCustomChange());

    // Opened again, the dialog starts from what the output holds, at the custom maximum.
    editor.calls.clear();
    editor.whileOpen = {};
    editor.presetName = "Flat";
    settings.runCustomEq (2, editor);
    EXPECT_EQ (editor.calls, juce::StringArray ({ "setEQFromXml", "setLimFromXml", "setLimVal 250" }));
    EXPECT_EQ (settings.getOutput (2).text, "Flat") << "a custom EQ named after a preset";
    EXPECT_EQ (settings.getOutput (2).selectedId, 0) << "is not that preset";
    EXPECT_EQ (record ("ComboBox", 2)->getIntAttribute ("SelId"), custom);
    EXPECT_EQ (stepOf (64, 5).step, 300);
}

TEST_F (OutputSettingsTest, OnlyAConfirmedChangedBlockCountsAsAChange)
{
    useDevice (korva);
    auto& settings = build();
    ScriptedEditor editor (*m_templates);
    settings.choosePreset (0, flatId);

    settings.runCustomEq (0, editor); // Flat over Flat
    EXPECT_FALSE (settings.hasConfirmedCustomChange());

    editor.result = 0;
    editor.whileOpen = [] (ScriptedEditor& e)
    { e.setGain (0, 250); };
    settings.runCustomEq (0, editor);
    EXPECT_FALSE (settings.hasConfirmedCustomChange());

    editor.result = 1;
    settings.runCustomEq (0, editor);
    EXPECT_TRUE (settings.hasConfirmedCustomChange());
}

TEST_F (OutputSettingsTest, WhileTheDialogRunsEachEditReachesTheEqBlock)
{
    useDevice (korvaM);
    auto& settings = build();
    ScriptedEditor editor (*m_templates);
    std::vector<int> seen;
    std::vector<bool> polls;

    editor.whileOpen = [&] (ScriptedEditor& e)
    {
        polls.push_back (settings.writeLiveEq (e)); // nothing edited yet
        e.setGain (3, 290);
        polls.push_back (settings.writeLiveEq (e));
        seen.push_back (stepOf (66, 13).step);
        polls.push_back (settings.writeLiveEq (e));
    };
    editor.result = 0;

    settings.runCustomEq (3, editor);

    EXPECT_EQ (polls, (std::vector<bool> { false, true, false }));
    EXPECT_EQ (seen, std::vector<int> { 290 });
    EXPECT_EQ (block (66)->getStringAttribute ("Name"), "EQ4 Preset");
    EXPECT_FALSE (settings.writeLiveEq (editor)) << "not once the dialog is closed";
}

TEST_F (OutputSettingsTest, CancelReturnsTheOutputToWhatItWas)
{
    struct Case
    {
        const char* name;
        std::function<void (OutputSettings&, ScriptedEditor&)> before;
        int selectedId;
        juce::String text;
        int selId;
    };

    const Case cases[] = {
        { "custom output", [] (OutputSettings& s, ScriptedEditor& e)
          { e.whileOpen = [] (ScriptedEditor& x) { x.setGain (0, 260); x.presetName = "Mine"; }; s.runCustomEq (1, e); },
          0,
          "Mine",
          custom },
        { "first custom", [] (OutputSettings& s, ScriptedEditor&)
          { s.choosePreset (1, ceiling4inId); },
          ceiling4inId,
          "Ceiling 4in",
          ceiling4inId },
        { "first custom without a record", [this] (OutputSettings&, ScriptedEditor&)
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
        ScriptedEditor editor (*m_templates);
        c.before (settings, editor);
        const auto before = juce::XmlElement (*m_device->getChildByName ("TESSORA"));
        const auto changedBefore = settings.hasConfirmedCustomChange();

        editor.result = 0;
        editor.presetName = "Flat";
        editor.whileOpen = [&settings] (ScriptedEditor& e)
        {
            e.setGain (2, 200);
            e.setVoltage (100);
            settings.writeLiveEq (e);
        };
        settings.runCustomEq (1, editor);

        EXPECT_TRUE (m_device->getChildByName ("TESSORA")->isEquivalentTo (&before, false)) << "every block returns exactly";
        EXPECT_EQ (settings.getOutput (1).selectedId, c.selectedId);
        EXPECT_EQ (settings.getOutput (1).text, c.text);
        EXPECT_EQ (record ("ComboBox", 1) != nullptr ? record ("ComboBox", 1)->getIntAttribute ("SelId") : -1, c.selId);
        EXPECT_EQ (settings.hasConfirmedCustomChange(), changedBefore);
    }
}

//==============================================================================
TEST_F (OutputSettingsTest, TheKorva70HasNoUserLimit)
{
    useDevice (korva70);
    auto& settings = build();
    ASSERT_EQ (settings.getNumOutputs(), 1);
    EXPECT_EQ (parameter (34, 7), nullptr) << "removed when the restored preset was applied again";

    block (34)->addChildElement (juce::parseXML (R"(<PARAMETER Name="V Lim" Id="7" DisplayValue="50.0 Vpk" StepValue="500"/>)").release());
    settings.setLimit (0, 20.0);
    EXPECT_EQ (limitStep (0), 500) << "the limit writes nothing";

    for (int presetId : { ceiling4inId, brightId, flatId })
    {
        settings.choosePreset (0, presetId);
        EXPECT_EQ (parameter (34, 7), nullptr) << presetId;
    }

    ScriptedEditor editor (*m_templates);
    settings.runCustomEq (0, editor);
    EXPECT_NE (block (34), nullptr);
    EXPECT_EQ (parameter (34, 7), nullptr) << "nor after a custom limiter";
    EXPECT_EQ (record ("Apm", 12)->hasAttribute ("Max"), false);
}
