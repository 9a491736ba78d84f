/*
 * Tests the matrix panel without a display: MatrixLayout's geometry and hit testing, clicks and
 * the gain slider writing PARAMETER gains, don't-care outputs, matrix presets with their
 * MatrixSelection record, and the same panel built on a lone GPI step effect. Points are numbered
 * output × 4 + input, so point 4 is IN1 to SPK2. A StepValue is twice the gain in dB: -61 (-30.5
 * dB) means off and 1 (0.5 dB) marks don't care. In SetDontCare, by the expectations below, a set
 * bit keeps its output editable and a clear bit among the low four makes that output's column
 * don't care.
 */
#include <gtest/gtest.h>

#include "support/XmlText.h"

#include "model/XmlHelper.h"
#include "panels/MatrixComponent.h"

// The matrix panel on the Device XML and on a GPI position's step effect, without a display.

namespace
{
// Type ids for GetDeviceTemplate and DeviceInfo::getDeviceInfo.
constexpr int korva = 0;
constexpr int korvaM = 1;
constexpr int korva70 = 2;

// Runs queued callbacks, such as the panel's stored-preset application, for up to 30 ms.
void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** DisplayValue and StepValue of a PARAMETER, as one text: "-6.0 dB/-12". */
juce::String gainRecord (const juce::XmlElement* parameter)
{
    if (parameter == nullptr)
        return "missing";

    return parameter->getStringAttribute ("DisplayValue") + "/" + parameter->getStringAttribute ("StepValue");
}

/** A device of that type made from its template, with the matrix panel built on it at the
    size the main window gives it. */
struct MatrixOnDevice
{
    // prepare edits the copied template before the panel reads it; the queued preset stays pending
    // until a test runs deliverAsyncNotifications().
    explicit MatrixOnDevice (int typeId, const std::function<void (juce::XmlElement&)>& prepare = {})
        : device (*store->GetDeviceTemplate (typeId))
    {
        if (prepare)
            prepare (device);

        matrix = std::make_unique<MatrixComponent> (&device, &store.get(), DeviceInfo::getDeviceInfo (typeId), 0, -1);
        matrix->setSize (340, 384);
    }

    // Effect 20 holds the whole device's 16 matrix gains.
    juce::XmlElement* effect() const { return XmlHelper::FindFxWithId (&device, 20); }
    // On the device, parameter Ids run from 0, matching the base 0 the panel gets, so the Id is
    // the point.
    juce::XmlElement* parameter (int point) const { return XmlHelper::FindChildWithId (effect(), "PARAMETER", point); }
    juce::String gain (int point) const { return gainRecord (parameter (point)); }

    juce::String presetRecord() const
    {
        const auto* record = XmlHelper::FindChildWithId (device.getChildByName ("MatrixSelection"), "ComboBox", 0);
        // Value and SelId of the stored selection, for example Default/1; a Value holding a slash,
        // as Stereo 1/2 does, reads Stereo 1/2/9.
        return record == nullptr ? "missing" : record->getStringAttribute ("Value") + "/" + record->getStringAttribute ("SelId");
    }

    void click (int point) { matrix->clickAt (matrix->getLayout().getCell (point).getCentre()); }

    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement device;
    std::unique_ptr<MatrixComponent> matrix;
};

/** A matrix preset of the template store by its Id. */
const juce::XmlElement& matrixPreset (int id)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto* preset : *store->GetArrayOf (MatrixPresets))
        if (preset->getIntAttribute ("Id") == id)
            return *preset;

    // ADD_FAILURE fails the test but lets it continue, so a reference must still be returned.
    ADD_FAILURE() << "no matrix preset " << id;
    return *store->GetArrayOf (MatrixPresets)->getFirst();
}

juce::String presetGain (int id, int point)
{
    // Assumes the preset's EFFECT lists its parameters in point order.
    return gainRecord (matrixPreset (id).getChildByName ("EFFECT")->getChildElement (point));
}

/** A "Matrix Step" effect of position 2 (Id 4, parameters 21..36) as an amplifier sends it
    back: no Name, and parameters with Id and StepValue only. */
std::unique_ptr<juce::XmlElement> readBackStepEffect (int stepValue = -61)
{
    // Ids start at 21, the base these tests pass to MatrixComponent, so parameter 21 + n is point
    // n; the default -61 leaves every point off.
    auto effect = std::make_unique<juce::XmlElement> ("EFFECT");
    effect->setAttribute ("Id", 4);

    for (int point = 0; point < 16; ++point)
    {
        auto* parameter = effect->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Id", 21 + point);
        parameter->setAttribute ("StepValue", stepValue);
    }

    return effect;
}
} // namespace

//==============================================================================
TEST (MatrixLayout, PlacesTheCellsAndFindsTheClickedOne)
{
    const MatrixLayout layout (340, 384);
    EXPECT_EQ (layout.getGrid(), juce::Rectangle<float> (95.0f, 117.0f, 150.0f, 150.0f));

    struct Case
    {
        float x, y;
        int point;
    };

    // Cells begin 10 in from the grid at 105, are 28.75 wide and 33.75 apart, leaving a 5-pixel
    // gap. Left and top edges are inside, right and bottom edges outside, and the last cell spans
    // 206.25 up to 235.
    const Case cases[] = {
        { 105.0f, 127.0f, 0 }, // top-left corner of the first cell is inside
        { 133.75f, 127.0f, -1 }, // its right edge is outside: the gap between columns
        { 138.75f, 127.0f, 4 }, // second column: output SPK2
        { 104.9f, 127.0f, -1 },
        { 105.0f, 155.75f, -1 }, // bottom edge outside
        { 105.0f, 160.75f, 1 }, // second row: input IN2
        { 206.25f, 228.25f, 15 },
        { 234.9f, 256.9f, 15 },
        { 235.0f, 228.25f, -1 },
        { 0.0f, 0.0f, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (layout.findPointAt ({ c.x, c.y }), c.point) << c.x << ", " << c.y;
}

TEST (MatrixLayout, OutputNamesStandAboveTheirColumnsAndInputNamesLeftOfTheirRows)
{
    const MatrixLayout layout (340, 384);

    for (int port = 0; port < 4; ++port)
    {
        const auto column = layout.getCell (port * 4);
        // Output names are laid out unrotated, so they are transformed by the rotation before
        // being compared with the columns.
        const auto name = layout.getOutputLabel (port).transformedBy (layout.getOutputLabelRotation());
        EXPECT_NEAR (name.getCentreX(), column.getCentreX(), 0.01f) << "output " << port;
        EXPECT_LE (name.getBottom(), layout.getGrid().getY()) << "output " << port;

        const auto row = layout.getCell (port);
        const auto input = layout.getInputLabel (port);
        EXPECT_EQ (input.getCentreY(), row.getCentreY());
        // Input names end 10 pixels left of the grid.
        EXPECT_EQ (input.getRight(), layout.getGrid().getX() - 10.0f);
    }
}

//==============================================================================
TEST (MatrixComponent, ClickingAndTheSliderWriteTheGainsAndForgetThePreset)
{
    MatrixOnDevice m (korvaM);
    deliverAsyncNotifications();
    // Clears the touch left by applying the stored preset.
    m.matrix->touched();
    ASSERT_EQ (m.presetRecord(), "Default/1");
    ASSERT_EQ (m.gain (1), "-30.5 dB/-61");

    // An off point is selected and comes on at full gain; the preset no longer holds.
    m.click (1);
    EXPECT_EQ (m.matrix->getSelectedPoint(), 1);
    EXPECT_TRUE (m.matrix->getPoint (1).isSelected());
    EXPECT_FALSE (m.matrix->getPoint (0).isSelected());
    // 0 dB is StepValue 0.
    EXPECT_EQ (m.gain (1), "0.0 dB/0");
    // Any edit replaces the stored selection with No selection and id 0.
    EXPECT_EQ (m.presetRecord(), "No selection/0");
    EXPECT_EQ (m.matrix->GetPresetId(), 0);
    EXPECT_TRUE (m.matrix->getGainSlider().isEnabled());
    EXPECT_TRUE (m.matrix->touched());

    m.matrix->getGainSlider().setValue (-12.5, juce::sendNotificationSync);
    // -12.5 dB is StepValue -25.
    EXPECT_EQ (m.gain (1), "-12.5 dB/-25");
    EXPECT_TRUE (m.matrix->touched());

    // Clicking the selected point switches it off, and on again at its last gain.
    m.click (1);
    // Off writes -61, but the slider keeps -12.5, which the next click restores.
    EXPECT_EQ (m.gain (1), "-30.5 dB/-61");
    EXPECT_FALSE (m.matrix->getGainSlider().isEnabled());
    EXPECT_EQ (m.matrix->getGainSlider().getValue(), -12.5);

    m.click (1);
    EXPECT_EQ (m.gain (1), "-12.5 dB/-25");

    // Selecting a point that is on changes no gain.
    m.click (8);
    EXPECT_EQ (m.gain (8), "-6.0 dB/-12");
    EXPECT_EQ (m.matrix->getGainSlider().getValue(), -6.0);
    EXPECT_EQ (m.gain (1), "-12.5 dB/-25");
}

TEST (MatrixComponent, ClicksThatChangeNothing)
{
    struct Case
    {
        const char* name;
        int typeId;
        std::function<void (MatrixComponent&)> prepare;
        std::function<juce::Point<float> (const MatrixLayout&)> where;
    };

    const auto cell = [] (int point)
    { return [point] (const MatrixLayout& layout)
      { return layout.getCell (point).getCentre(); }; };

    // Point 2 is IN3 to SPK1 and point 4 is IN1 to SPK2. 0x0E clears bit 0, leaving output 0, the
    // column holding point 1, don't care.
    const Case cases[] = {
        { "a point the device lacks (IN3 of a KORVA)", korva, [] (MatrixComponent&) {}, cell (2) },
        { "a point the device lacks (SPK2 of a KORVA 70)", korva70, [] (MatrixComponent&) {}, cell (4) },
        { "a don't-care point", korvaM, [] (MatrixComponent& m)
          { m.SetDontCare (0x0E); },
          cell (1) },
        { "any point while a GPI drives the matrix", korvaM, [] (MatrixComponent& m)
          { m.SetControlledByGpi (true); },
          cell (1) },
        { "between two cells", korvaM, [] (MatrixComponent&) {}, [] (const MatrixLayout& layout)
          { return juce::Point<float> (layout.getCell (0).getRight(), layout.getCell (0).getY()); } },
    };

    for (const auto& c : cases)
    {
        MatrixOnDevice m (c.typeId);
        deliverAsyncNotifications();
        c.prepare (*m.matrix);
        m.matrix->touched();
        const auto before = amplora::test::oneLine (m.device);

        // Each click must leave the document's text unchanged, point 0 still selected and nothing
        // touched.
        m.matrix->clickAt (c.where (m.matrix->getLayout()));

        EXPECT_EQ (amplora::test::oneLine (m.device), before) << c.name;
        EXPECT_EQ (m.matrix->getSelectedPoint(), 0) << c.name;
        EXPECT_FALSE (m.matrix->touched()) << c.name;
    }
}

TEST (MatrixComponent, WhileAGpiDrivesEveryOutputNothingCanBeEdited)
{
    MatrixOnDevice m (korvaM);
    m.matrix->SetControlledByGpi (true);
    EXPECT_FALSE (m.matrix->getPresetBox().isEnabled());
    EXPECT_FALSE (m.matrix->getGainSlider().isVisible());

    m.matrix->SetControlledByGpi (false);
    EXPECT_TRUE (m.matrix->getPresetBox().isEnabled());
    EXPECT_TRUE (m.matrix->getGainSlider().isVisible());
    // Released from the GPI, clicks write again.
    m.click (1);
    EXPECT_EQ (m.gain (1), "0.0 dB/0");
}

TEST (MatrixComponent, DontCareOutputsAreWrittenAsHalfADecibelAndTheOthersFromTheirPoints)
{
    // Point 4 (IN1 to SPK2) was left don't care by an earlier GPI marking.
    MatrixOnDevice m (korvaM, [] (juce::XmlElement& device)
                      { XmlHelper::FindFxWithId (&device, 20)->getChildElement (4)->setAttribute ("DisplayValue", "0.5 dB"); });
    // A DisplayValue of 0.5 dB is read back as don't care.
    ASSERT_TRUE (m.matrix->getPoint (4).isDontCare());

    // Clearing bit 0 makes SPK1's points 0 to 3 don't care, written as 0.5 dB with StepValue 1,
    // and releases point 4.
    m.matrix->SetDontCare (0x0E);

    for (int point = 0; point < 4; ++point)
    {
        EXPECT_EQ (m.gain (point), "0.5 dB/1") << point;
        EXPECT_TRUE (m.matrix->getPoint (point).isDontCare());
    }

    EXPECT_EQ (m.gain (4), "-30.5 dB/-61") << "no longer don't care, and not on";
    EXPECT_EQ (m.gain (5), "0.0 dB/0");
    EXPECT_EQ (m.gain (8), "-6.0 dB/-12");
    EXPECT_EQ (m.gain (15), "-30.5 dB/-61");

    // Released again, a point keeps the state it had before.
    m.matrix->SetDontCare (0x0F);
    // Point 0 comes back on at 0 dB and point 1 off, as the template held them.
    EXPECT_EQ (m.gain (0), "0.0 dB/0");
    EXPECT_EQ (m.gain (1), "-30.5 dB/-61");
}

TEST (MatrixComponent, OnAKorvaThePointsItLacksAreWrittenOff)
{
    // The KORVA template holds the 4 x 4 defaults: IN1 and IN2 to OUT3 and OUT4 at -6 dB.
    MatrixOnDevice m (korva, [] (juce::XmlElement& device)
                      { XmlHelper::FindFxWithId (&device, 20)->getChildElement (2)->setAttribute ("DisplayValue", "-6.0 dB"); });

    // Points 2 (IN3 to SPK1), 8 and 9 (IN1 and IN2 to OUT3) and 12 and 13 (to OUT4) need an input
    // or output a KORVA lacks; they are written off even where the document held -6 dB.
    for (const int point : { 2, 8, 9, 12, 13 })
    {
        EXPECT_EQ (m.gain (point), "-30.5 dB/-61") << point;
        EXPECT_FALSE (m.matrix->getPoint (point).isOn()) << point;
    }

    EXPECT_EQ (m.gain (0), "0.0 dB/0");

    // What the main window does when no GPI drives an output: the document stays unchanged.
    m.matrix->SetDontCare (0xFF);
    EXPECT_EQ (m.gain (8), "-30.5 dB/-61");
    EXPECT_EQ (m.gain (0), "0.0 dB/0");
    // With no bit clear, nothing is rewritten and the document counts as unchanged.
    EXPECT_FALSE (m.matrix->hasChanged());

    m.matrix->SetDontCare (0x0E);
    EXPECT_EQ (m.gain (2), "0.5 dB/1") << "don't care whether the device has it or not";
    // Point 12 lies in OUT4's column, which bit 3 keeps editable, so it stays off.
    EXPECT_EQ (m.gain (12), "-30.5 dB/-61");
}

TEST (MatrixComponent, ASelectedPointThatBecomesDontCareCannotBeMovedByTheSlider)
{
    MatrixOnDevice m (korvaM);
    deliverAsyncNotifications();
    ASSERT_TRUE (m.matrix->getGainSlider().isEnabled());

    // Point 0, selected by default, becomes don't care, so the slider is disabled and setting it
    // writes nothing.
    m.matrix->SetDontCare (0x0E);
    EXPECT_FALSE (m.matrix->getGainSlider().isEnabled());
    m.matrix->getGainSlider().setValue (-10.0, juce::sendNotificationSync);
    EXPECT_EQ (m.gain (0), "0.5 dB/1");
}

//==============================================================================
TEST (MatrixComponent, APresetFillsTheEditableOutputsOnly)
{
    MatrixOnDevice m (korvaM);
    deliverAsyncNotifications();
    m.matrix->SetDontCare (0x03); // OUT3 and OUT4 driven by a GPI
    m.matrix->touched();

    m.matrix->getPresetBox().setSelectedId (9, juce::sendNotificationAsync); // "Stereo 1/2"
    deliverAsyncNotifications();

    // Points 0 to 7 belong to SPK1 and SPK2, which stay editable; points 8 to 15 stay don't care.
    for (int point = 0; point < 8; ++point)
        EXPECT_EQ (m.gain (point), presetGain (9, point)) << point;

    for (int point = 8; point < 16; ++point)
        EXPECT_EQ (m.gain (point), "0.5 dB/1") << point;

    EXPECT_EQ (m.presetRecord(), "Stereo 1/2/9");
    EXPECT_TRUE (m.matrix->touched());
    EXPECT_TRUE (m.matrix->hasChanged());
}

TEST (MatrixComponent, AStoredPresetTheDeviceCannotUseShowsNoneAndIsNotApplied)
{
    // The KORVA and KORVA 70 templates record "Default", which needs four inputs and outputs.
    for (const int typeId : { korva, korva70 })
    {
        // Point 1's DisplayValue is altered so that any applied preset would show.
        MatrixOnDevice m (typeId, [] (juce::XmlElement& device)
                          { XmlHelper::FindFxWithId (&device, 20)->getChildElement (1)->setAttribute ("DisplayValue", "-9.0 dB"); });
        const auto effectBefore = amplora::test::oneLine (*m.effect());
        deliverAsyncNotifications();

        // A stored preset the device cannot use selects nothing and leaves the effect and the
        // record alone.
        EXPECT_EQ (m.matrix->getPresetBox().getText(), "") << typeId;
        EXPECT_EQ (m.matrix->GetPresetId(), 0) << typeId;
        EXPECT_EQ (amplora::test::oneLine (*m.effect()), effectBefore) << typeId;
        EXPECT_EQ (m.presetRecord(), "Default/1") << "left as stored until the user edits";
        EXPECT_FALSE (m.matrix->hasChanged()) << typeId;
        EXPECT_FALSE (m.matrix->touched()) << typeId;

        // The first edit replaces the record.
        m.click (0);
        EXPECT_EQ (m.presetRecord(), "No selection/0") << typeId;
        EXPECT_TRUE (m.matrix->hasChanged()) << typeId;
    }
}

TEST (MatrixComponent, AStoredPresetIsAppliedAgainOnceTheNewPanelRuns)
{
    MatrixOnDevice m (korvaM, [] (juce::XmlElement& device)
                      {
                          auto* parameter = XmlHelper::FindFxWithId (&device, 20)->getChildElement (1);
                          parameter->setAttribute ("DisplayValue", "-9.0 dB");
                          parameter->setAttribute ("StepValue", -18); });
    // Until the queued notification runs, the prepared gain stays in place.
    EXPECT_EQ (m.gain (1), "-9.0 dB/-18");
    EXPECT_FALSE (m.matrix->touched());

    deliverAsyncNotifications();

    EXPECT_EQ (m.gain (1), presetGain (1, 1));
    EXPECT_EQ (m.presetRecord(), "Default/1");
    EXPECT_TRUE (m.matrix->touched());
    EXPECT_FALSE (m.matrix->touched());
}

TEST (MatrixComponent, ADeviceWithoutItsSelectionTakesTheFirstPresetThatFits)
{
    struct Case
    {
        int typeId;
        const char* record;
    };

    // With no MatrixSelection, the first fitting preset is recorded: Default (id 1) on a KORVA M,
    // Mono 1 (id 2) on the two-input types.
    for (const auto& c : { Case { korvaM, "Default/1" }, Case { korva, "Mono 1/2" }, Case { korva70, "Mono 1/2" } })
    {
        MatrixOnDevice m (c.typeId, [] (juce::XmlElement& device)
                          { device.deleteAllChildElementsWithTagName ("MatrixSelection"); });
        deliverAsyncNotifications();

        EXPECT_EQ (m.presetRecord(), c.record) << c.typeId;
        EXPECT_TRUE (m.matrix->touched()) << c.typeId;
        EXPECT_TRUE (m.matrix->hasChanged()) << c.typeId;
    }
}

//==============================================================================
TEST (MatrixComponent, ReadsGainsByNameWhateverTheirOrderOrForm)
{
    struct Case
    {
        const char* parameter;
        bool on;
        float gain;
        bool dontCare;
    };

    // Each case replaces point 0 of an all-on effect. Attribute order does not matter, and an
    // empty DisplayValue falls back to StepValue (-20 / 2 = -10 dB). 0.5 dB or StepValue 1 read as
    // don't care, and a parameter with neither value reads off.
    const Case cases[] = {
        { R"(<PARAMETER Name="In1 to Out2" Id="21" DisplayValue="-6.0 dB" StepValue="-12"/>)", true, -6.0f, false },
        { R"(<PARAMETER Id="21" StepValue="-12"/>)", true, -6.0f, false }, // as read back
        { R"(<PARAMETER StepValue="-12" DisplayValue="-6.0 dB" Id="21" Name="In1 to Out2"/>)", true, -6.0f, false },
        { R"(<PARAMETER Id="21" Name="In1 to Out2" DisplayValue="-30.5 dB" StepValue="-61"/>)", false, -30.5f, false },
        { R"(<PARAMETER Id="21" StepValue="-61"/>)", false, -30.5f, false },
        { R"(<PARAMETER Id="21" DisplayValue="0.5 dB" StepValue="1"/>)", false, 0.0f, true },
        { R"(<PARAMETER Id="21" StepValue="1"/>)", false, 0.0f, true },
        { R"(<PARAMETER Id="21" Name="In1 to Out2"/>)", false, -30.5f, false }, // no gain at all: off, not 0 dB
        { R"(<PARAMETER Id="21" DisplayValue="" StepValue="-20"/>)", true, -10.0f, false },
    };

    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto& c : cases)
    {
        auto effect = readBackStepEffect (0);
        effect->removeChildElement (effect->getFirstChildElement(), true);
        // Prepending puts the parsed parameter first, in point 0's place.
        effect->prependChildElement (amplora::test::parseXml (c.parameter).release());

        // Base 21 and preset 0: no preset is applied, so the gains are read as they stand.
        MatrixComponent matrix (effect.get(), &store.get(), DeviceInfo::getDeviceInfo (korvaM), 21, 0);
        const auto& point = matrix.getPoint (0);
        EXPECT_EQ (point.isOn(), c.on) << c.parameter;
        EXPECT_EQ (point.isDontCare(), c.dontCare) << c.parameter;
        EXPECT_EQ (point.getGain(), c.gain) << c.parameter;
        EXPECT_TRUE (matrix.getPoint (1).isOn()) << "StepValue 0 is 0 dB";
    }
}

TEST (MatrixComponent, GainsOutsideTheRangeReadWithinItAndAreWrittenBackWithinIt)
{
    struct Case
    {
        const char* attributes; // of IN1 to SPK2's PARAMETER (Id 21)
        bool on;
        juce::String rewritten; // by the next marking of don't-care outputs
    };

    // Readings are clamped between OffGainDb and 0 dB. 3 dB and huge values come on at 0, and
    // -30.2 dB reads as -30.0 with StepValue -60. -40 dB, any hugely negative value and a
    // StepValue that is not a number read off.
    const Case cases[] = {
        { R"(DisplayValue="1e10 dB" StepValue="0")", true, "0.0 dB/0" },
        { R"(DisplayValue="1e39 dB" StepValue="0")", true, "0.0 dB/0" }, // beyond a float
        { R"(DisplayValue="1e400 dB" StepValue="0")", true, "0.0 dB/0" }, // beyond a double
        { R"(DisplayValue="3.0 dB" StepValue="6")", true, "0.0 dB/0" },
        { R"(DisplayValue="0.2 dB" StepValue="0")", true, "0.0 dB/0" },
        { R"(DisplayValue="-30.2 dB" StepValue="-60")", true, "-30.0 dB/-60" },
        { R"(DisplayValue="-40.0 dB" StepValue="-80")", false, "-30.5 dB/-61" },
        { R"(DisplayValue="-1e39 dB" StepValue="0")", false, "-30.5 dB/-61" },
        { R"(StepValue="4294967295")", true, "0.0 dB/0" }, // wraps to -1 as a 32-bit number
        { R"(StepValue="99999999999")", true, "0.0 dB/0" },
        { R"(StepValue="-99999999999")", false, "-30.5 dB/-61" },
        { R"(StepValue="nan")", false, "-30.5 dB/-61" },
    };

    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto effect = readBackStepEffect (0);
        effect->removeChildElement (effect->getFirstChildElement(), true);
        effect->prependChildElement (amplora::test::parseXml (juce::String ("<PARAMETER Id=\"21\" ") + c.attributes + "/>").release());

        MatrixComponent matrix (effect.get(), &store.get(), DeviceInfo::getDeviceInfo (korvaM), 21, 0);
        const auto& point = matrix.getPoint (0);
        EXPECT_EQ (point.isOn(), c.on);
        EXPECT_TRUE (point.getGain() >= MatrixComponent::OffGainDb && point.getGain() <= 0.0f) << point.getGain();

        // 0x0F leaves no output don't care, yet every point is still written back within range.
        matrix.SetDontCare (0x0F);
        EXPECT_EQ (gainRecord (effect->getFirstChildElement()), c.rewritten);

        // Switched on by hand, an off point comes on at 0 dB, not at what the file held.
        matrix.setSize (300, 400);
        if (! c.on)
        {
            matrix.clickAt (matrix.getLayout().getCell (0).getCentre());
            EXPECT_EQ (gainRecord (effect->getFirstChildElement()), "0.0 dB/0");
        }
    }
}

TEST (MatrixComponent, EditsAStepEffectFromItsParameterBaseAndKeepsItsPresetToItself)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    // -61 everywhere: every point off.
    auto effect = readBackStepEffect();
    const auto untouched = amplora::test::oneLine (*effect);

    MatrixComponent matrix (effect.get(), &store.get(), DeviceInfo::getDeviceInfo (korvaM), 21, 0);
    matrix.setSize (300, 400);
    deliverAsyncNotifications();

    EXPECT_EQ (amplora::test::oneLine (*effect), untouched) << "no preset: the gains stay, no selection is stored";
    EXPECT_EQ (matrix.GetPresetId(), 0);
    EXPECT_FALSE (matrix.touched());
    EXPECT_TRUE (matrix.hasChanged()) << "a private selection has nothing saved to compare with";

    // On a step effect the preset id stays with the panel, and no MatrixSelection record is
    // written.
    matrix.SetPresetId (9);
    deliverAsyncNotifications();
    EXPECT_EQ (matrix.GetPresetId(), 9);
    EXPECT_TRUE (matrix.touched());

    // Gains land by parameter Id, 21 + point.
    for (int point = 0; point < 16; ++point)
        EXPECT_EQ (gainRecord (XmlHelper::FindChildWithId (effect.get(), "PARAMETER", 21 + point)), presetGain (9, point)) << point;

    // Applying the preset adds no parameter.
    EXPECT_EQ (effect->getNumChildElements(), 16);

    matrix.clickAt (matrix.getLayout().getCell (1).getCentre());
    EXPECT_EQ (gainRecord (XmlHelper::FindChildWithId (effect.get(), "PARAMETER", 22)), "0.0 dB/0");
    EXPECT_EQ (matrix.GetPresetId(), 0) << "an edit leaves the position's preset as custom";
}

TEST (MatrixComponent, AStepEffectBuiltWithAPresetAppliesItOnceTheNotificationRuns)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    // Four parameter bases, each renumbering the effect's Ids from that base.
    for (const int base : { 3, 21, 39, 57 })
    {
        auto effect = readBackStepEffect();

        for (auto* parameter : effect->getChildIterator())
            parameter->setAttribute ("Id", parameter->getIntAttribute ("Id") - 21 + base);

        // Preset 11 waits for the notification loop before it is applied.
        MatrixComponent matrix (effect.get(), &store.get(), DeviceInfo::getDeviceInfo (korvaM), (unsigned char) base, 11);
        matrix.SetDontCare (0x01); // the GPI drives SPK1 only
        deliverAsyncNotifications();

        EXPECT_EQ (matrix.GetPresetId(), 11) << base;
        EXPECT_TRUE (matrix.touched()) << base;

        for (int point = 0; point < 4; ++point)
            EXPECT_EQ (gainRecord (XmlHelper::FindChildWithId (effect.get(), "PARAMETER", base + point)), presetGain (11, point)) << base;

        for (int point = 4; point < 16; ++point)
            EXPECT_EQ (gainRecord (XmlHelper::FindChildWithId (effect.get(), "PARAMETER", base + point)), "0.5 dB/1") << base;
    }
}

TEST (MatrixComponent, AStepEffectMissingAParameterReadsItOffAndGetsItBack)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    auto effect = readBackStepEffect (0);
    // Removes point 1's parameter, Id 22.
    effect->removeChildElement (XmlHelper::FindChildWithId (effect.get(), "PARAMETER", 22), true);

    MatrixComponent matrix (effect.get(), &store.get(), DeviceInfo::getDeviceInfo (korvaM), 21, 0);
    matrix.setSize (300, 400);
    EXPECT_FALSE (matrix.getPoint (1).isOn());
    EXPECT_TRUE (matrix.getPoint (2).isOn());

    // What the panel shows is what goes out: the point is there again, off, in its place.
    ASSERT_EQ (effect->getNumChildElements(), 16);
    // The re-inserted parameter sits at child 1, point 1's place.
    EXPECT_EQ (effect->getChildElement (1), XmlHelper::FindChildWithId (effect.get(), "PARAMETER", 22));
    EXPECT_EQ (gainRecord (effect->getChildElement (1)), "-30.5 dB/-61");

    // Output 0 left don't care, a click on point 5, then preset 9; afterwards points 4 to 15 must
    // each carry preset 9's value, the clicked point included.
    matrix.SetDontCare (0x0E);
    matrix.clickAt (matrix.getLayout().getCell (5).getCentre());
    matrix.SetPresetId (9);
    deliverAsyncNotifications();

    for (int point = 4; point < 16; ++point)
        EXPECT_EQ (gainRecord (XmlHelper::FindChildWithId (effect.get(), "PARAMETER", 21 + point)), presetGain (9, point)) << "each point keeps its own value: " << point;
}

//==============================================================================
TEST (MatrixComponent, APresetWithoutAMatrixGetsTheTemplatesOne)
{
    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
    {
        // Removes effect 20 before the panel is built.
        MatrixOnDevice m (typeId, [] (juce::XmlElement& device)
                          { device.getChildByName ("TESSORA")->removeChildElement (XmlHelper::FindFxWithId (&device, 20), true); });
        const auto* fromTemplate = XmlHelper::FindFxWithId (m.store->GetDeviceTemplate (typeId), 20);

        ASSERT_NE (m.effect(), nullptr) << typeId;
        EXPECT_EQ (m.effect()->getStringAttribute ("Name"), "Matrix4x4 Preset");
        EXPECT_EQ (m.effect()->getNumChildElements(), 16);

        for (int point = 0; point < 16; ++point)
        {
            // Points the type cannot show are expected off; the others copy the template's gains.
            const auto expected = m.matrix->getPoint (point).isVisible() ? gainRecord (fromTemplate->getChildElement (point)) : "-30.5 dB/-61";
            EXPECT_EQ (m.gain (point), expected) << typeId << ", point " << point;
        }
    }
}

TEST (MatrixComponent, ADeviceWithoutAnyPresetIsShownButNotWrittenTo)
{
    MatrixOnDevice m (korvaM, [] (juce::XmlElement& device)
                      { device.deleteAllChildElementsWithTagName ("TESSORA"); });
    deliverAsyncNotifications();
    m.click (1);
    m.matrix->SetDontCare (0x0E);

    // Without TESSORA the panel creates no effect, yet the click still replaces the
    // MatrixSelection record.
    EXPECT_EQ (m.device.getChildByName ("TESSORA"), nullptr);
    EXPECT_EQ (m.presetRecord(), "No selection/0");
}

TEST (MatrixComponent, AMouseClickTakesThePointWhereThePressBegan)
{
    MatrixOnDevice m (korvaM);
    const auto& layout = m.matrix->getLayout();
    const auto pressed = layout.getCell (1).getCentre();
    const auto released = layout.getCell (6).getCentre();
    // The event sits at cell 6's centre, but its mouse-down position is cell 1's.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(),
                                  released,
                                  {},
                                  juce::MouseInputSource::defaultPressure,
                                  juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation,
                                  juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY,
                                  m.matrix.get(),
                                  m.matrix.get(),
                                  juce::Time::getCurrentTime(),
                                  pressed,
                                  juce::Time::getCurrentTime(),
                                  1,
                                  false);

    // mouseUp takes the point where the press began.
    m.matrix->mouseUp (click);

    EXPECT_EQ (m.matrix->getSelectedPoint(), 1);
    EXPECT_EQ (m.gain (1), "0.0 dB/0");
    EXPECT_EQ (m.gain (6), "-30.5 dB/-61");
}

TEST (MatrixComponent, AGainTextReadsWithinTheRangeAndTextWithoutANumberChangesNothing)
{
    struct Case
    {
        const char* text;
        bool on;
        float gain;
    };

    // The point starts on at -6 dB.
    const Case cases[] = {
        { "-12.5 dB", true, -12.5f },
        { "1e39", true, 0.0f },
        { "-1e39", false, 0.0f },
        { "abc", true, -6.0f },
        { "inf", true, -6.0f },
        { "", true, -6.0f },
        { "0.5", false, 0.0f },
        { "-30.5", false, 0.0f },
    };

    MatrixOnDevice m (korvaM);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A fresh point, on at -6 dB, for each text.
        PatchPoint point (0, true);
        point.setState (true, -6.0f);
        // 1e39 clamps to 0 dB, while -1e39, 0.5 and -30.5 leave the point not on. Text without a
        // readable number, inf and the empty text leave it on at -6 dB.
        m.matrix->DisplayValToPatchPoint (c.text, &point);
        EXPECT_EQ (point.isOn(), c.on);

        // Only an on point's gain is checked.
        if (c.on)
        {
            EXPECT_FLOAT_EQ (point.getGain(), c.gain);
        }
    }
}
