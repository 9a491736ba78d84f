/*
 * Tests the static DiagramDocument functions that prepare an Application element for the diagram
 * and edit it. prepareDevices picks the devices of known models and fills in what they lack.
 * appendDevice and detachDevice add and remove Device children, readDescription gathers the title,
 * author and description, and diagramHeight sizes the diagram. Every test shares one
 * BinaryXmlWrapper of device templates through a function-local static.
 */
#include <gtest/gtest.h>

#include "support/XmlText.h"

#include "app/DiagramDocument.h"

using amplora::test::oneLine;
using amplora::test::parseXml;

namespace
{
const BinaryXmlWrapper& templates()
{
    // Built on first use and reused by every test afterwards.
    static const BinaryXmlWrapper store;
    return store;
}

const juce::XmlElement& templatePreset (int typeId)
{
    // Dereferenced without checks, so callers pass only type ids whose template has a TESSORA
    // child.
    return *templates().GetDeviceTemplate (typeId)->getChildByName ("TESSORA");
}
} // namespace

TEST (DiagramDocument, DevicesOfAnUnknownModelGetNoCardAndStayAsTheyAre)
{
    // Models are matched exactly, case included: "korva m" and "KORVA X" are unknown. B and C
    // therefore get no entry and stay as they were, while A and D keep their own presets.
    auto application = parseXml (R"(<Application>
        <Device name="A" model="KORVA"><TESSORA Name="mine"/></Device>
        <Device name="B" model="KORVA X"><Input id="0" label="kept"/></Device>
        <Device name="C" model="korva m"/>
        <Device name="D" model="KORVA 70"><TESSORA Name="mine"/></Device>
      </Application>)");
    const auto skippedB = oneLine (*application->getChildElement (1));
    const auto skippedC = oneLine (*application->getChildElement (2));

    const auto devices = DiagramDocument::prepareDevices (*application, templates());

    ASSERT_EQ (devices.size(), 2u);
    EXPECT_EQ (devices[0].element, application->getChildElement (0));
    EXPECT_EQ (devices[0].info.getName(), "KORVA");
    EXPECT_EQ (devices[1].element, application->getChildElement (3));
    // The "KORVA 70" device at index 3 is type id 2.
    EXPECT_EQ (devices[1].info.getTypeId(), 2);
    EXPECT_EQ (application->getNumChildElements(), 4);
    EXPECT_EQ (oneLine (*application->getChildElement (1)), skippedB);
    EXPECT_EQ (oneLine (*application->getChildElement (2)), skippedC);
}

TEST (DiagramDocument, ADeviceWithoutModelBecomesKorvaMInTheDocument)
{
    // A missing model and an empty one are treated alike: the device is taken as "KORVA M", and
    // that model is written back into the element.
    for (auto* device : { "<Device name=\"A\"/>", "<Device name=\"A\" model=\"\"/>" })
    {
        SCOPED_TRACE (device);
        auto application = parseXml (juce::String ("<Application>") + device + "</Application>");

        const auto devices = DiagramDocument::prepareDevices (*application, templates());

        ASSERT_EQ (devices.size(), 1u);
        EXPECT_EQ (devices[0].info.getName(), "KORVA M");
        EXPECT_EQ (application->getChildElement (0)->getStringAttribute ("model"), "KORVA M");
    }
}

TEST (DiagramDocument, AMissingPresetIsCopiedFromTheTypesTemplateAndAnOwnOneKept)
{
    auto application = parseXml (R"(<Application>
        <Device model="KORVA 70"><Input id="0" label="mic"/></Device>
        <Device model="KORVA"><TESSORA Name="mine"/></Device>
      </Application>)");

    DiagramDocument::prepareDevices (*application, templates());

    // The device without a preset gets a copy of type 2's TESSORA: equal in content, a separate
    // element, and its Input child is left alone. A device with its own preset keeps it as it is,
    // even when it is empty.
    const auto* copied = application->getChildElement (0)->getChildByName ("TESSORA");
    ASSERT_NE (copied, nullptr);
    EXPECT_TRUE (copied->isEquivalentTo (&templatePreset (2), false));
    EXPECT_NE (copied, &templatePreset (2));
    EXPECT_EQ (application->getChildElement (0)->getChildByName ("Input")->getStringAttribute ("label"), "mic");

    const auto* own = application->getChildElement (1)->getChildByName ("TESSORA");
    EXPECT_EQ (own->getStringAttribute ("Name"), "mine");
    EXPECT_EQ (own->getNumChildElements(), 0);
}

TEST (DiagramDocument, AppendDeviceCopiesTheWholeTemplateOrRefusesABadTypeId)
{
    // For every valid type id the new device goes after the existing Title and Device, at index 2.
    // It equals the type's whole template, and its model attribute names that type.
    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
    {
        SCOPED_TRACE (typeId);
        auto application = parseXml (R"(<Application><Title>T</Title><Device model="KORVA"/></Application>)");

        auto* device = DiagramDocument::appendDevice (*application, templates(), typeId);

        ASSERT_NE (device, nullptr);
        EXPECT_EQ (application->getChildElement (2), device);
        EXPECT_TRUE (device->isEquivalentTo (templates().GetDeviceTemplate (typeId), false));
        EXPECT_EQ (device->getStringAttribute ("model"), DeviceInfo::getDeviceInfo (typeId).getName());
    }

    // Each of these ids gives null and leaves the Application without children.
    for (int typeId : { -1, 3, 1000 })
    {
        SCOPED_TRACE (typeId);
        auto application = parseXml ("<Application/>");
        EXPECT_EQ (DiagramDocument::appendDevice (*application, templates(), typeId), nullptr);
        EXPECT_EQ (application->getNumChildElements(), 0);
    }
}

TEST (DiagramDocument, DetachDeviceHandsOverOnlyItsOwnChildren)
{
    auto application = parseXml (R"(<Application><Device name="A"/><Device name="B"/></Application>)");
    auto other = parseXml ("<Device/>");

    // An element from another tree, or null, gives null.
    EXPECT_EQ (DiagramDocument::detachDevice (*application, other.get()), nullptr);
    EXPECT_EQ (DiagramDocument::detachDevice (*application, nullptr), nullptr);

    // Only a real child is removed and handed back; the other children keep their order.
    auto removed = DiagramDocument::detachDevice (*application, application->getChildElement (0));
    ASSERT_NE (removed, nullptr);
    EXPECT_EQ (removed->getStringAttribute ("name"), "A");
    EXPECT_EQ (oneLine (*application), R"(<Application><Device name="B"/></Application>)");
}

TEST (DiagramDocument, DescriptionTextsAreTheFullTextOrNA)
{
    // The description is the joined text of its children, so "One<br/>two" reads "Onetwo". A
    // missing author or description reads "N/A", while an empty Title stays empty.
    const auto full = DiagramDocument::readDescription (*parseXml (
        "<Application><Title>Hall</Title><Author>Ann</Author><Description>One<br/>two</Description></Application>"));
    EXPECT_EQ (full.title, "Hall");
    EXPECT_EQ (full.author, "Ann");
    EXPECT_EQ (full.description, "Onetwo");

    const auto none = DiagramDocument::readDescription (*parseXml ("<Application><Title/></Application>"));
    EXPECT_EQ (none.title, "");
    EXPECT_EQ (none.author, "N/A");
    EXPECT_EQ (none.description, "N/A");
}

TEST (DiagramDocument, HeightCoversCardsButtonRowAndDescription)
{
    struct Case
    {
        int cards;
        bool buttons;
        int descriptionBottom;
        int expected;
    };

    // Each expectation is the larger of two values: the cards' height plus 40 when the button row
    // shows (or just the cards' height without it), and the description's bottom plus 5. For
    // example, 420 with buttons and 100 gives max (460, 105) = 460, and 210 with buttons and 600
    // gives 605.
    const Case cases[] = {
        { 420, true, 100, 460 },
        { 420, false, 100, 420 },
        { 210, true, 600, 605 },
        { 210, false, 206, 211 },
        { 0, true, 76, 81 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DiagramDocument::diagramHeight (c.cards, c.buttons, c.descriptionBottom), c.expected)
            << c.cards << " " << c.buttons << " " << c.descriptionBottom;
}
