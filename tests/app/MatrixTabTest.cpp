#include <gtest/gtest.h>

#include "app/SetupPanels.h"
#include "model/XmlHelper.h"
#include "panels/MatrixComponent.h"
#include "support/TestSupport.h"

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
