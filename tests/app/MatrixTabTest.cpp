#include <gtest/gtest.h>

#include "app/GpiMatrixLink.h"
#include "app/SetupPanels.h"
#include "model/XmlHelper.h"
#include "panels/ControlComponent.h"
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

/** The four setup panels of a device, linked as the main window links them: the matrix
    follows the outputs the GPIs drive once the panels are built and after every GPI change. */
struct LinkedPanels : private SetupComponent::Listener
{
    LinkedPanels (juce::XmlElement& deviceToEdit, int typeId)
        : device (deviceToEdit),
          info (DeviceInfo::getDeviceInfo (typeId))
    {
        build();
    }

    ~LinkedPanels() override { panels.clear(); }

    /** Builds them again on the same element, as selecting another card and coming back does. */
    void build()
    {
        panels.clear();
        makeSetupPanels (panels, device, store.get(), info);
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

    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement& device;
    const DeviceInfo info;
    juce::OwnedArray<SetupComponent> panels;

private:
    void link() { markGpiDrivenOutputs (panels[matrixTab], panels[controlTab], info.getOutputMask()); }
    void componentChanged (SetupComponent*) override { link(); }
};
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
