/*
 * Checks that the GPO page shows one label explaining how the output contact behaves, placed with
 * a 20-pixel margin. It also checks that building and resizing the page neither reports an edit
 * nor writes into the device XML. A second test snapshots the page built on an empty Device
 * element.
 */
#include <gtest/gtest.h>

#include "panels/GPOComponent.h"
#include "support/Snapshots.h"
#include "support/XmlText.h"

TEST (GPOComponent, ExplainsTheContactAndNeverChangesNorTouchesTheDevice)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    auto device = amplora::test::parseXml ("<Device name=\"Hall\" model=\"KORVA\"><TESSORA Name=\"Hall\"/></Device>");
    const auto before = amplora::test::oneLine (*device);

    GPOComponent page (device.get(), &templates.get(), DeviceInfo::getDeviceInfo (0));
    page.setSize (320, 400);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    auto* label = dynamic_cast<juce::Label*> (page.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getName(), "Normally Closed Label");
    EXPECT_EQ (label->getText(), "Normal Operation: Closed\n\nStandby/Muted: Open");
    // At width 320 the label is 320 minus two 20-pixel margins, so 280 wide.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (20, 20, 280, 140));

    page.setSize (30, 400);
    // At width 30 the two margins alone would leave 30 - 40 = -10, which the layout clamps to 0.
    EXPECT_EQ (label->getWidth(), 0) << "never a negative width";

    // Layout alone must count as neither an edit nor a write.
    EXPECT_FALSE (page.hasChanged());
    EXPECT_FALSE (page.touched());
    EXPECT_EQ (amplora::test::oneLine (*device), before);
}

TEST (Snapshots, GPOComponent)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    juce::XmlElement device ("Device");
    GPOComponent page (&device, &templates.get(), DeviceInfo::getDeviceInfo (1));
    page.setSize (320, 400);
    amplora::test::snapshot (page, "GPOComponent");
}
