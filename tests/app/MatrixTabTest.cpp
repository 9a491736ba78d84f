#include <gtest/gtest.h>

#include "app/GpiMatrixLink.h"
#include "app/ProgramCopy.h"
#include "app/SetupPanels.h"
#include "model/XmlHelper.h"
#include "panels/ControlComponent.h"
#include "panels/GPIPresetEditing.h"
#include "panels/MatrixComponent.h"
#include "support/TestSupport.h"
#include "support/XmlText.h"

namespace
{
constexpr int korva = 0, korvaM = 1, korva70 = 2;
constexpr int matrixTab = 1, controlTab = 3;

void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** DisplayValue and StepValue of a PARAMETER, as one text: "-6.0 dB/-12". */
juce::String gainRecord (const juce::XmlElement* parameter)
{
    return parameter == nullptr ? "missing" : parameter->getStringAttribute ("DisplayValue") + "/" + parameter->getStringAttribute ("StepValue");
}

/** The gain record of a matrix preset's point, as the template store holds it. */
juce::String presetGain (int presetId, int point)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto* preset : *store->GetArrayOf (MatrixPresets))
        if (preset->getIntAttribute ("Id") == presetId)
            return gainRecord (preset->getChildByName ("EFFECT")->getChildElement (point));

    return "no preset " + juce::String (presetId);
}

/** A device of a factory application, by the application's title (its first device). */
juce::XmlElement factoryDevice (const juce::String& title)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto* application : *store->GetArrayOf (ApplicationTemplates))
        if (application->getChildElementAllSubText ("Title", {}) == title)
            return *application->getChildByName ("Device");

    ADD_FAILURE() << "no factory application " << title;
    return juce::XmlElement ("Device");
}

/** A combo box's record in a device's widget state: of MatrixSelection, or of a GPI's page
    ("GPI1", "GPI2" under ControlSelection). */
juce::XmlElement& comboBoxRecord (juce::XmlElement& device, const char* owner, int id)
{
    auto* element = device.getChildByName (owner);

    if (element == nullptr)
        element = device.getChildByName ("ControlSelection")->getChildByName (owner);

    return *XmlHelper::FindChildWithId (element, "ComboBox", id);
}

/** The templates the program carries, with point IN1 to SPK1 of the matrix preset
    "Stereo 1/2" at +6 dB. */
struct TemplatesWithAPresetBeyondTheRange
{
    TemplatesWithAPresetBeyondTheRange()
    {
        for (const auto* row = xml::listOfBinaries(); row->data != nullptr; ++row)
        {
            rows.push_back (*row);
            const auto text = juce::String::fromUTF8 (row->data, row->size);

            if (row->type == MatrixPresets && text.contains ("Name=\"Stereo 1/2\""))
            {
                changed = text.replace (R"(Id="0" DisplayValue="0.0 dB" StepValue="0")", R"(Id="0" DisplayValue="6.0 dB" StepValue="12")").toStdString();
                rows.back().data = changed.c_str();
                rows.back().size = (juce::int32) changed.size();
            }
        }

        rows.push_back ({ nullptr, 0, 0 });
        EXPECT_FALSE (changed.empty());
        templates = std::make_unique<BinaryXmlWrapper> (rows.data());
    }

    std::string changed;
    std::vector<xml::BinaryRow> rows;
    std::unique_ptr<BinaryXmlWrapper> templates;
};

/** The four setup panels of a device, linked as the main window links them: the matrix
    follows the outputs the GPIs drive once the panels are built and after every GPI change. */
struct LinkedPanels : private SetupComponent::Listener
{
    LinkedPanels (juce::XmlElement& deviceToEdit, int typeId, BinaryXmlWrapper* otherTemplates = nullptr)
        : device (deviceToEdit),
          info (DeviceInfo::getDeviceInfo (typeId)),
          templates (otherTemplates != nullptr ? *otherTemplates : store.get())
    {
        build();
    }

    ~LinkedPanels() override { panels.clear(); }

    /** Builds them again on the same element, as selecting another card and coming back does. */
    void build()
    {
        panels.clear();
        makeSetupPanels (panels, device, templates, info);
        panels[controlTab]->addListener (this);
        link();
        matrix().setSize (340, 384);
        deliverAsyncNotifications();
    }

    MatrixComponent& matrix() { return dynamic_cast<MatrixComponent&> (*panels[matrixTab]); }
    ControlComponent& control() { return dynamic_cast<ControlComponent&> (*panels[controlTab]); }

    /** A GPI page's combo box chosen as a user does, its notification delivered. */
    void chooseOnGpi (int gpiIndex, const juce::String& boxId, int itemId)
    {
        dynamic_cast<juce::ComboBox&> (*control().getGPI (gpiIndex).findChildWithID (boxId)).setSelectedId (itemId, juce::sendNotificationAsync);
        deliverAsyncNotifications();
    }

    void chooseMatrixPreset (int presetId)
    {
        matrix().getPresetBox().setSelectedId (presetId, juce::sendNotificationAsync);
        deliverAsyncNotifications();
    }

    void clickMatrixPoint (int point) { matrix().clickAt (matrix().getLayout().getCell (point).getCentre()); }

    juce::String gain (int point) const { return gainRecord (XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, 20), "PARAMETER", point)); }

    /** The matrix of a GPI's source-selector position (0..3), null while there is none. */
    MatrixComponent* positionMatrix (int gpiIndex, int position) { return dynamic_cast<MatrixComponent*> (control().getGPI (gpiIndex).getPositionMatrix (position)); }

    /** The panels that would make the window ask to save the document, by tab. */
    juce::String changedPanels()
    {
        juce::StringArray changed;
        for (int tab = 0; tab < panels.size(); ++tab)
            if (panels[tab]->hasChanged())
                changed.add (juce::String (tab));
        return changed.joinIntoString (" ");
    }

    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement& device;
    const DeviceInfo info;
    BinaryXmlWrapper& templates;
    juce::OwnedArray<SetupComponent> panels;

private:
    void link() { markGpiDrivenOutputs (panels[matrixTab], panels[controlTab], info.getOutputMask()); }
    void componentChanged (SetupComponent*) override { link(); }
};

/** The two matrices a stored point reaches a panel in: the device's own, of a KORVA M that
    records no preset, and GPI 1's first position on "Two Stereo Sources", recorded "Custom".
    Both show their points as stored. */
enum PointMatrix
{
    deviceMatrix,
    positionMatrix
};

juce::XmlElement deviceShowingStoredPoints (PointMatrix matrix)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    auto device = matrix == deviceMatrix ? juce::XmlElement (*store->GetDeviceTemplate (korvaM)) : factoryDevice ("Two Stereo Sources");

    if (matrix == deviceMatrix)
        comboBoxRecord (device, "MatrixSelection", 0).setAttribute ("SelId", 0);
    else
        comboBoxRecord (device, "GPI1", 7).setAttribute ("SelId", 0);

    return device;
}

/** That matrix's effect in a device (or in what Program sends), and the Id of its first point. */
juce::XmlElement* pointEffect (const juce::XmlElement& device, PointMatrix matrix)
{
    if (matrix == deviceMatrix)
        return XmlHelper::FindFxWithId (&device, 20);

    return GPIPresetEditing::FindMatrixStep (XmlHelper::FindChildWithId (device.getChildByName ("TESSORA"), "MATRIXMOD", 20), 0);
}

int pointParamBase (PointMatrix matrix) { return matrix == deviceMatrix ? 0 : GPIPresetEditing::matrixParamBase (0); }

MatrixComponent* pointPanel (LinkedPanels& panels, PointMatrix matrix) { return matrix == deviceMatrix ? &panels.matrix() : panels.positionMatrix (0, 0); }

/** The StepValue a point shown so is programmed with. */
int shownStep (const PatchPoint& shown) { return shown.isDontCare() ? 1 : shown.isOn() ? juce::roundToInt (shown.getGain() * 2.0f)
                                                                                       : -61; }
} // namespace

TEST (MatrixTab, TheSecondPanelOfADeviceIsItsMatrixShowingItsRecordedPreset)
{
    const amplora::test::ScopedTemporaryHome home; // the input and output panels list preset files
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement device (*store->GetDeviceTemplate (1));
    XmlHelper::FindChildWithId (device.getChildByName ("MatrixSelection"), "ComboBox", 0)->setAttribute ("SelId", 9);

    juce::OwnedArray<SetupComponent> panels;
    makeSetupPanels (panels, device, store.get(), DeviceInfo::getDeviceInfo (1));

    ASSERT_EQ (panels.size(), 4);
    auto* matrix = dynamic_cast<MatrixComponent*> (panels[1]);
    ASSERT_NE (matrix, nullptr);
    EXPECT_EQ (matrix->GetPresetId(), 9);

    matrix->setSize (340, 384);
    matrix->clickAt (matrix->getLayout().getCell (0).getCentre());
    EXPECT_EQ (XmlHelper::FindFxWithId (&device, 20)->getChildElement (0)->getStringAttribute ("DisplayValue"), "-30.5 dB");
}

TEST (MatrixTab, APresetLeavesTheOutputsAGpiDrivesToItWhetherOrNotThePanelsWereBuiltAgain)
{
    const amplora::test::ScopedTemporaryHome home;
    constexpr int sourceSelector = 3, stereoMix = 11;

    enum Between
    {
        nothing,
        panelsBuiltAgain, // another card selected and this one again, or the document saved
        documentReopened
    };

    struct Case
    {
        const char* what;
        int outputsItem; // of the GPI's source-selector outputs
        juce::uint8 driven;
        bool editedByHand; // else the preset is chosen before and recorded
        Between between;
    };

    const Case cases[] = {
        { "SPK1, edited, same panels", 1, 0x01, true, nothing },
        { "SPK1, edited, panels built again", 1, 0x01, true, panelsBuiltAgain },
        { "SPK1, edited, document reopened", 1, 0x01, true, documentReopened },
        { "OUT3 and OUT4, edited, panels built again", 10, 0x0C, true, panelsBuiltAgain },
        { "OUT3 and OUT4, edited, document reopened", 10, 0x0C, true, documentReopened },
        { "SPK1, preset recorded, panels built again", 1, 0x01, false, panelsBuiltAgain },
        { "OUT3 and OUT4, preset recorded, document reopened", 10, 0x0C, false, documentReopened },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        auto device = std::make_unique<juce::XmlElement> (*store->GetDeviceTemplate (korvaM));
        auto panels = std::make_unique<LinkedPanels> (*device, korvaM);

        panels->chooseOnGpi (0, "function", sourceSelector);
        panels->chooseOnGpi (0, "sourceSelectorOutputs", c.outputsItem);
        ASSERT_EQ (panels->control().getOutputMask(), c.driven);

        if (c.editedByHand)
        {
            panels->clickMatrixPoint (6); // IN3 to SPK2, driven by no GPI here
            ASSERT_EQ (panels->matrix().GetPresetId(), 0);
        }
        else
        {
            panels->chooseMatrixPreset (stereoMix);
        }

        if (c.between == panelsBuiltAgain)
        {
            panels->build();
        }
        else if (c.between == documentReopened)
        {
            panels.reset();
            device = amplora::test::parseXml (device->toString());
            panels = std::make_unique<LinkedPanels> (*device, korvaM);
        }

        if (c.editedByHand)
            panels->chooseMatrixPreset (stereoMix);

        for (int point = 0; point < 16; ++point)
        {
            const bool driven = ((c.driven >> (point >> 2)) & 1) != 0;
            EXPECT_EQ (panels->gain (point), driven ? "0.5 dB/1" : presetGain (stereoMix, point)) << "point " << point;
            EXPECT_EQ (panels->matrix().getPoint (point).isEditable(), ! driven) << "point " << point;
        }
    }
}

TEST (MatrixTab, OnADeviceWithFewerPortsAPresetLeavesThePointsItLacksOff)
{
    const amplora::test::ScopedTemporaryHome home;
    int lackedPointsThePresetsTurnOn = 0;

    for (const int typeId : { korva, korva70 })
    {
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        juce::XmlElement device (*store->GetDeviceTemplate (typeId));
        LinkedPanels panels (device, typeId);
        auto& presets = panels.matrix().getPresetBox();
        ASSERT_GE (presets.getNumItems(), 4) << typeId;

        for (int item = 0; item < presets.getNumItems(); ++item)
        {
            const auto presetId = presets.getItemId (item);
            SCOPED_TRACE (juce::String (typeId) + ": " + presets.getItemText (item));
            panels.chooseMatrixPreset (presetId);

            for (int point = 0; point < 16; ++point)
            {
                const bool lacked = (point & 3) >= panels.info.getInputs() || (point >> 2) >= panels.info.getOutputs();
                EXPECT_EQ (panels.gain (point), lacked ? "-30.5 dB/-61" : presetGain (presetId, point)) << "point " << point;

                if (lacked && presetGain (presetId, point) != "-30.5 dB/-61")
                    ++lackedPointsThePresetsTurnOn;
            }
        }
    }

    EXPECT_GT (lackedPointsThePresetsTurnOn, 0) << "the presets are made for four inputs and outputs";
}

TEST (MatrixTab, APointIsProgrammedAsThePanelShowsItAndLookingAtItIsNoEdit)
{
    const amplora::test::ScopedTemporaryHome home;
    const TemplatesWithAPresetBeyondTheRange templates;
    constexpr int stereo12 = 9;

    struct Case
    {
        const char* what;
        PointMatrix matrix;
        const char* stored; // attributes of point IN1 to SPK1; null: "Stereo 1/2" chosen instead
        bool on;
        float gain; // on the point and the slider while it is on
        int step; // what the amplifier gets
    };

    const Case cases[] = {
        { "+6 dB, from a hand-edited or older file", deviceMatrix, R"(DisplayValue="6.0 dB" StepValue="12")", true, 0.0f, 0 },
        { "-40 dB, below off", deviceMatrix, R"(DisplayValue="-40.0 dB" StepValue="-80")", false, 0.0f, -61 },
        { "a text and a step that disagree", deviceMatrix, R"(DisplayValue="-6.0 dB" StepValue="12")", true, -6.0f, -12 },
        { "between two steps", deviceMatrix, R"(DisplayValue="-6.3 dB" StepValue="-12")", true, -6.5f, -13 },
        { "no step, which is sent as 0 dB", deviceMatrix, R"(DisplayValue="-30.5 dB")", false, 0.0f, -61 },
        { "a step beyond the range, as read back", deviceMatrix, R"(StepValue="13")", true, 0.0f, 0 },
        { "within the range, as written", deviceMatrix, R"(DisplayValue="-6.0 dB" StepValue="-12")", true, -6.0f, -12 },
        { "a preset beyond the range, chosen", deviceMatrix, nullptr, true, 0.0f, 0 },
        { "+6 dB", positionMatrix, R"(DisplayValue="6.0 dB" StepValue="12")", true, 0.0f, 0 },
        { "-40 dB", positionMatrix, R"(DisplayValue="-40.0 dB" StepValue="-80")", false, 0.0f, -61 },
        { "a text and a step that disagree", positionMatrix, R"(DisplayValue="-6.0 dB" StepValue="12")", true, -6.0f, -12 },
        { "a preset beyond the range, chosen", positionMatrix, nullptr, true, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.matrix == deviceMatrix ? "device matrix: " : "position matrix: ") + c.what);
        auto device = deviceShowingStoredPoints (c.matrix);
        auto* effect = pointEffect (device, c.matrix);
        ASSERT_NE (effect, nullptr);
        const int paramBase = pointParamBase (c.matrix);

        if (c.stored != nullptr)
        {
            auto* point = XmlHelper::FindChildWithId (effect, "PARAMETER", paramBase);
            point->removeAttribute ("DisplayValue");
            point->removeAttribute ("StepValue");
            const auto stored = amplora::test::parseXml (juce::String ("<PARAMETER ") + c.stored + "/>");
            for (int i = 0; i < stored->getNumAttributes(); ++i)
                point->setAttribute (stored->getAttributeName (i), stored->getAttributeValue (i));
        }

        LinkedPanels panels (device, korvaM, templates.templates.get());
        auto* matrix = pointPanel (panels, c.matrix);
        ASSERT_NE (matrix, nullptr);

        if (c.stored == nullptr && c.matrix == deviceMatrix)
        {
            panels.chooseMatrixPreset (stereo12);
        }
        else if (c.stored == nullptr)
        {
            panels.chooseOnGpi (0, "preset1", stereo12);
            deliverAsyncNotifications(); // the position's matrix takes it
        }

        const auto& point = matrix->getPoint (0);
        EXPECT_EQ (point.isOn(), c.on);
        EXPECT_EQ (matrix->getGainSlider().getValue(), c.on ? c.gain : 0.0) << "the slider shows an off point at 0 dB";

        if (c.on)
        {
            EXPECT_EQ (point.getGain(), c.gain);
        }

        // What Program sends: this point as expected, and every point as the panel shows it.
        const auto sent = MakeProgramCopy (&device, {});
        const auto* sentEffect = pointEffect (*sent, c.matrix);
        ASSERT_NE (sentEffect, nullptr);
        const auto sentStep = [&] (int index)
        { return XmlHelper::FindChildWithId (sentEffect, "PARAMETER", paramBase + index)->getStringAttribute ("StepValue"); };

        EXPECT_EQ (sentStep (0), juce::String (c.step));

        for (int index = 0; index < 16; ++index)
            EXPECT_EQ (sentStep (index), juce::String (shownStep (matrix->getPoint (index)))) << "point " << index;

        EXPECT_EQ (panels.changedPanels(), c.stored != nullptr ? "" : c.matrix == deviceMatrix ? "1"
                                                                                               : "3")
            << "looking is no edit, choosing a preset is";
    }
}

TEST (MatrixTab, WhatOpeningCompletesInTheMatrixIsNoEditButAClickAfterItIs)
{
    const amplora::test::ScopedTemporaryHome home;
    constexpr int sourceSelector = 3, spk1 = 1, spk2 = 2, spk1AndSpk2 = 5;

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> makeDocument;
        juce::uint8 drivenAfterOpening;
        juce::String in2ToSpk1; // its gain record once opened
    };

    const Case cases[] = {
        { "the matrix differs from the preset it records, which is applied again",
          [] (juce::XmlElement& device)
          {
              auto* gain = XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, 20), "PARAMETER", 1);
              gain->setAttribute ("DisplayValue", "-9.0 dB");
              gain->setAttribute ("StepValue", -18);
          },
          0,
          presetGain (1, 1) },
        { "both GPIs claim SPK1: GPI 1 moves on to OUT3, which the matrix then leaves to it",
          [] (juce::XmlElement& device)
          {
              // Saved with GPI 1 on SPK1 and GPI 2 on SPK2, then GPI 2 changed by hand.
              LinkedPanels saved (device, korvaM);
              saved.chooseOnGpi (0, "function", sourceSelector);
              saved.chooseOnGpi (0, "sourceSelectorOutputs", spk1);
              saved.chooseOnGpi (1, "function", sourceSelector);
              saved.chooseOnGpi (1, "sourceSelectorOutputs", spk2);
              saved.panels.clear();
              comboBoxRecord (device, "GPI2", 1).setAttribute ("SelId", spk1AndSpk2);
          },
          0x07,
          "0.5 dB/1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        juce::XmlElement device (*store->GetDeviceTemplate (korvaM));
        c.makeDocument (device);

        LinkedPanels panels (device, korvaM);
        EXPECT_EQ (panels.control().getOutputMask(), c.drivenAfterOpening);

        for (int point = 0; point < 16; ++point)
            EXPECT_EQ (panels.matrix().getPoint (point).isDontCare(), ((c.drivenAfterOpening >> (point >> 2)) & 1) != 0) << "point " << point;

        EXPECT_EQ (panels.gain (1), c.in2ToSpk1);
        EXPECT_EQ (panels.changedPanels(), "");

        panels.clickMatrixPoint (15); // IN4 to OUT4, which no GPI drives here
        EXPECT_EQ (panels.changedPanels(), "1");
    }
}

TEST (MatrixTab, OutputsAGpiDrivesStayAsStoredWhenThePanelsAreBuiltAgain)
{
    // A device read back from an amplifier: its gains carry a StepValue and no text. The outputs
    // a GPI drives already show as don't care, so building the panels again writes nothing.
    const amplora::test::ScopedTemporaryHome home;
    constexpr int sourceSelector = 3, spk1 = 1;
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement device (*store->GetDeviceTemplate (korvaM));

    {
        LinkedPanels panels (device, korvaM);
        panels.clickMatrixPoint (6); // no preset recorded, so none is applied again
        panels.chooseOnGpi (0, "function", sourceSelector);
        panels.chooseOnGpi (0, "sourceSelectorOutputs", spk1);
    }

    for (auto* gain : XmlHelper::FindFxWithId (&device, 20)->getChildWithTagNameIterator ("PARAMETER"))
        gain->removeAttribute ("DisplayValue");

    const auto readBack = amplora::test::oneLine (*XmlHelper::FindFxWithId (&device, 20));
    ASSERT_TRUE (readBack.contains (R"(Id="0" StepValue="1")")) << readBack;

    LinkedPanels panels (device, korvaM);
    EXPECT_EQ (amplora::test::oneLine (*XmlHelper::FindFxWithId (&device, 20)), readBack);
    EXPECT_FALSE (panels.matrix().hasChanged());

    for (int point = 0; point < 16; ++point)
        EXPECT_EQ (panels.matrix().getPoint (point).isDontCare(), point < 4) << "point " << point;
}

TEST (MatrixTab, EveryPointIsProgrammedOnceAsThePanelShowsItWhateverParametersTheFileHolds)
{
    // A file edited by hand may lack a point's PARAMETER, or hold it twice. Program sends the
    // parameters as they stand, in order: for a missing one the amplifier keeps its own gain, of
    // two it keeps the last. The panel reads the first, or off when there is none.
    const amplora::test::ScopedTemporaryHome home;

    enum Fault
    {
        noParameter,
        heldTwiceOnAfterOff // the first off, the second on at 0 dB
    };

    struct Case
    {
        const char* what;
        PointMatrix matrix;
        Fault fault;
    };

    const Case cases[] = {
        { "device matrix, a point without its PARAMETER", deviceMatrix, noParameter },
        { "device matrix, a point held twice", deviceMatrix, heldTwiceOnAfterOff },
        { "position matrix, a point without its PARAMETER", positionMatrix, noParameter },
        { "position matrix, a point held twice", positionMatrix, heldTwiceOnAfterOff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = deviceShowingStoredPoints (c.matrix);
        const int paramBase = pointParamBase (c.matrix);

        // A point the user can click there: the matrix shows it and no GPI takes its output.
        int point = -1;
        {
            auto untouched = device;
            LinkedPanels panels (untouched, korvaM);
            auto* matrix = pointPanel (panels, c.matrix);
            ASSERT_NE (matrix, nullptr);
            for (int index = 15; index >= 0; --index)
                if (matrix->getPoint (index).isEditable())
                    point = index;
        }
        ASSERT_GE (point, 0);

        auto* effect = pointEffect (device, c.matrix);
        ASSERT_NE (effect, nullptr);
        auto* parameter = XmlHelper::FindChildWithId (effect, "PARAMETER", paramBase + point);
        ASSERT_NE (parameter, nullptr);

        if (c.fault == noParameter)
        {
            effect->removeChildElement (parameter, true);
        }
        else
        {
            parameter->setAttribute ("DisplayValue", "-30.5 dB");
            parameter->setAttribute ("StepValue", -61);
            auto second = std::make_unique<juce::XmlElement> (*parameter);
            second->setAttribute ("DisplayValue", "0.0 dB");
            second->setAttribute ("StepValue", 0);
            int at = 0;
            while (effect->getChildElement (at) != parameter)
                ++at;
            effect->insertChildElement (second.release(), at + 1);
        }

        LinkedPanels panels (device, korvaM);
        auto* matrix = pointPanel (panels, c.matrix);
        ASSERT_NE (matrix, nullptr);

        // The points whose values in what Program sends, in the order it sends them, are not the
        // one value the panel shows.
        const auto sentOtherwise = [&]
        {
            const auto sent = MakeProgramCopy (&device, {});
            juce::StringArray rows;

            for (int index = 0; index < 16; ++index)
            {
                juce::StringArray steps;
                for (const auto* gain : pointEffect (*sent, c.matrix)->getChildWithTagNameIterator ("PARAMETER"))
                    if (gain->getIntAttribute ("Id", -1) == paramBase + index)
                        steps.add (gain->getStringAttribute ("StepValue"));

                const auto shown = shownStep (matrix->getPoint (index));
                if (steps != juce::StringArray (juce::String (shown)))
                    rows.add ("point " + juce::String (index) + " shown " + juce::String (shown) + ", sent [" + steps.joinIntoString (" ") + "]");
            }

            return rows.joinIntoString ("; ");
        };

        EXPECT_EQ (sentOtherwise(), juce::String()) << "as opened";
        EXPECT_EQ (panels.changedPanels(), juce::String()) << "looking is no edit";

        ASSERT_FALSE (matrix->getPoint (point).isOn());
        matrix->clickAt (matrix->getLayout().getCell (point).getCentre()); // switched on at 0 dB
        EXPECT_TRUE (matrix->getPoint (point).isOn());
        EXPECT_EQ (sentOtherwise(), juce::String()) << "after a click on it";
    }
}
