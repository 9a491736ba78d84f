// GPI settings of an application saved by revisions 415 to 529: once converted on loading, the
// GPI pages built on each device give its preset what the old file described.

#include <gtest/gtest.h>

#include "model/DeviceInfo.h"
#include "model/RowItem.h"
#include "model/XmlHelper.h"
#include "panels/GPIComponent.h"
#include "panels/GPIPresetEditing.h"
#include "support/OldGpiApplication.h"
#include "support/TestSupport.h"

using amplora::test::gpiModifiersOf;
using amplora::test::matrixGainsOf;
using amplora::test::matrixPresetGains;
using amplora::test::OldGpiApplication;

namespace
{
/** The old file's modifiers that drive the Router block's gains (FxId 0): the level pots and
    RS232, which the current program keeps as modifiers. The old source selectors drove the
    matrix (FxId 20) and are a MATRIXMOD now. */
juce::StringArray routerModifiersOf (const juce::XmlElement* tessora)
{
    auto modifiers = gpiModifiersOf (tessora);
    modifiers.removeEmptyStrings();

    for (int i = modifiers.size(); --i >= 0;)
        if (! modifiers[i].contains (">0:"))
            modifiers.remove (i);

    return modifiers;
}

class OldGpiSettings : public ::testing::Test
{
protected:
    const amplora::test::ScopedTemporaryHome home;
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    const std::unique_ptr<juce::XmlElement> old = OldGpiApplication::build (*templates);
    RowItem row { OldGpiApplication::write (*templates) };

    juce::XmlElement& loaded (const juce::String& name)
    {
        for (auto* device : row.m_Xml->getChildWithTagNameIterator ("Device"))
            if (device->getStringAttribute ("name") == name)
                return *device;

        throw std::runtime_error ("no device " + name.toStdString());
    }

    const juce::XmlElement* oldPreset (const juce::String& name) const
    {
        for (auto* device : old->getChildWithTagNameIterator ("Device"))
            if (device->getStringAttribute ("name") == name)
                return device->getChildByName ("TESSORA");

        return nullptr;
    }

    /** Builds both GPI pages on the device, as selecting its card does, and lets their queued
        notifications run before they go. */
    static void buildGpiPages (juce::XmlElement& device)
    {
        const auto info = DeviceInfo::getDeviceInfo (device.getStringAttribute ("model"));
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        GPIComponent gpi1 (0, &device, &store.get(), info);
        GPIComponent gpi2 (1, &device, &store.get(), info);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
};
} // namespace

TEST_F (OldGpiSettings, TheFixtureIsWhatTheOldProgramWrote)
{
    // The old program's own blocks, so that what follows compares with them.
    EXPECT_EQ (routerModifiersOf (oldPreset ("Stage")).joinIntoString (" "), "3>0:17 3>0:18");
    EXPECT_EQ (gpiModifiersOf (oldPreset ("Stage")).size(), 18) << "two pot modifiers and the selector's sixteen";
    EXPECT_EQ (routerModifiersOf (oldPreset ("Foyer")).joinIntoString (" "), "6>0:13 7>0:14 8>0:15 9>0:16");
    EXPECT_EQ (templates->GetArrayOf (GpiSelectorPresets)->getUnchecked (1)->getStringAttribute ("Name"), "Stereo: Mute , 1/2 , Mix , 3/4");

    ASSERT_NE (row.m_Xml, nullptr);
    EXPECT_TRUE (row.m_Converted);
}

TEST_F (OldGpiSettings, PagesBuiltOnTheConvertedDevicesPlaceTheOldModifiers)
{
    ASSERT_NE (row.m_Xml, nullptr);

    for (const auto* name : { "Stage", "Foyer" })
    {
        SCOPED_TRACE (name);
        auto& device = loaded (name);
        EXPECT_TRUE (gpiModifiersOf (device.getChildByName ("TESSORA")).isEmpty()) << "the conversion leaves them to the pages";

        buildGpiPages (device);
        EXPECT_EQ (gpiModifiersOf (device.getChildByName ("TESSORA")), routerModifiersOf (oldPreset (name)));
    }
}

TEST_F (OldGpiSettings, TheOldSourceSelectorBecomesItsMatrixModulation)
{
    ASSERT_NE (row.m_Xml, nullptr);
    auto& stage = loaded ("Stage");
    buildGpiPages (stage);

    const auto* tessora = stage.getChildByName ("TESSORA");
    const auto* matrixMod = XmlHelper::FindChildWithId (tessora, "MATRIXMOD", GPIPresetEditing::matrixModId (0));
    ASSERT_NE (matrixMod, nullptr);
    EXPECT_EQ (XmlHelper::FindChildWithId (tessora, "MATRIXMOD", GPIPresetEditing::matrixModId (1)), nullptr);

    for (int position = 0; position < GPIPresetEditing::numPositions; ++position)
    {
        SCOPED_TRACE (position + 1);
        const auto presetId = OldGpiApplication::stagePositionPresets[(size_t) position];
        EXPECT_EQ (matrixGainsOf (GPIPresetEditing::FindMatrixStep (matrixMod, position)), matrixPresetGains (*templates, presetId));
    }

    // A four-position ladder at its default voltages, highest first.
    const auto* interval1 = XmlHelper::FindChildWithId (matrixMod, "EFFECT", 1);
    ASSERT_NE (interval1, nullptr);
    EXPECT_EQ (XmlHelper::FindChildWithId (interval1, "PARAMETER", 1)->getIntAttribute ("StepValue"), 752);
    EXPECT_EQ (XmlHelper::FindChildWithId (interval1, "PARAMETER", 2)->getIntAttribute ("StepValue"), 1023);
}

TEST_F (OldGpiSettings, ConvertedSettingsOpenUnchangedUntilEdited)
{
    // The conversion records only each box's selection; the page completing those records
    // (texts, knob voltages) is no edit, or every opening of such a file would ask to save it.
    for (const auto* name : { "Stage", "Foyer" })
    {
        SCOPED_TRACE (name);
        auto& device = loaded (name);
        const auto info = DeviceInfo::getDeviceInfo (device.getStringAttribute ("model"));
        GPIComponent gpi1 (0, &device, &templates.get(), info);
        GPIComponent gpi2 (1, &device, &templates.get(), info);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_FALSE (gpi1.hasChanged());
        EXPECT_FALSE (gpi2.hasChanged());

        auto* function = dynamic_cast<juce::ComboBox*> (gpi2.findChildWithID ("function"));
        ASSERT_NE (function, nullptr);
        function->setSelectedId (function->getSelectedId() == 1 ? 2 : 1, juce::sendNotificationAsync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_TRUE (gpi2.hasChanged()) << "a real edit still counts";
    }
}
