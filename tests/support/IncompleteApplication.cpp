/*
 * Builds a current-form application document of five KORVA M cards, each copied from the device
 * template and then altered so that opening it has settings left to complete. setGpiRecord
 * replaces one GPI's record with three boxes, four knobs and four preset boxes, and sets that
 * GPI's mode parameter in CONTROLS to match the chosen function. Some cards also get a MATRIXMOD
 * holding only position 1's matrix, or have single records removed. build returns the document and
 * write saves it under fileName in the application folder.
 */
#include "support/IncompleteApplication.h"

#include "model/DeviceInfo.h"
#include "model/SharedInfo.h"
#include "model/XmlHelper.h"

namespace amplora::test
{
namespace
{
    // One GPI as setGpiRecord writes it: the text and selection id of each of the three boxes, the
    // four knob values and the preset Id of each of the four positions.
    struct GpiRecord
    {
        const char* function;
        int functionId;
        const char* outputs;
        int outputsId;
        const char* selector;
        int selectorId;
        std::array<int, 4> knobs;
        std::array<int, 4> presets;
    };

    // Function selection ids as setGpiRecord compares them: any id up to sourceSelector counts as
    // a function that reads the input's voltage.
    constexpr int outputLevel = 2, sourceSelector = 3, muteAll = 4;

    /** A GPI's record as the program writes it: the three boxes, the four knobs and the four
        positions' presets. */
    void setGpiRecord (juce::XmlElement& device, int gpiIndex, const GpiRecord& record, const BinaryXmlWrapper& templates)
    {
        // gpiIndex is zero-based while the element is named from 1, so index 0 writes GPI1; the
        // template must hold that element, as the result is dereferenced unchecked.
        auto& gpi = *device.getChildByName ("ControlSelection")->getChildByName ("GPI" + juce::String (gpiIndex + 1));
        // Clears the template's record so the children are exactly those written below, in the
        // order ComboBox 0 to 2, Voltage 3 to 6, ComboBox 7 to 10.
        gpi.deleteAllChildElements();

        const auto addBox = [&gpi] (int id, const juce::String& text, int selId)
        {
            auto* box = gpi.createNewChildElement ("ComboBox");
            box->setAttribute ("id", id);
            box->setAttribute ("Value", text);
            box->setAttribute ("SelId", selId);
        };

        addBox (0, record.function, record.functionId);
        addBox (1, record.outputs, record.outputsId);
        addBox (2, record.selector, record.selectorId);

        for (int position = 0; position < 4; ++position)
        {
            auto* knob = gpi.createNewChildElement ("Voltage");
            // Knob ids follow the three boxes: positions 0 to 3 get ids 3 to 6.
            knob->setAttribute ("id", 3 + position);
            knob->setAttribute ("Value", record.knobs[(size_t) position]);
        }

        for (int position = 0; position < 4; ++position)
        {
            const auto presetId = record.presets[(size_t) position];
            // Stays "Custom" when no MatrixPresets template has this Id; the loop does not stop at
            // a match, so with duplicate Ids the last one's name wins.
            juce::String name ("Custom");

            for (auto* preset : *templates.GetArrayOf (MatrixPresets))
                if (preset->getIntAttribute ("Id") == presetId)
                    name = preset->getStringAttribute ("Name");

            // Preset boxes take ids 7 to 10, after the knobs.
            addBox (7 + position, name, presetId);
        }

        // What the amplifier's GPI input does: it reads its voltage ("ADC") or is a contact.
        auto* mode = XmlHelper::FindChildWithId (device.getChildByName ("TESSORA")->getChildByName ("CONTROLS"), "PARAMETER", gpiIndex + 1);
        // Example: sourceSelector (3) and outputLevel (2) give "ADC" with StepValue 0, while
        // muteAll (4) gives "Mute All" with StepValue 1.
        const auto adc = record.functionId <= sourceSelector;
        mode->setAttribute ("DisplayValue", adc ? "ADC" : "Mute All");
        mode->setAttribute ("StepValue", adc ? 0 : 1);
    }

    std::unique_ptr<juce::XmlElement> korvaM (const BinaryXmlWrapper& templates, const juce::String& name)
    {
        // A copy, so that editing one card leaves the template and the other cards untouched.
        auto device = std::make_unique<juce::XmlElement> (*templates.GetDeviceTemplate (DeviceInfo::getDeviceInfoId ("KORVA M")));
        device->setAttribute ("name", name);
        return device;
    }

    /** GPI 1's MATRIXMOD with the source and the matrix of position 1 only. */
    void addMatrixModOfOnePosition (juce::XmlElement& device, const BinaryXmlWrapper& templates)
    {
        // Appended after the template's blocks, so it sits last in the TESSORA.
        auto* matrixMod = device.getChildByName ("TESSORA")->createNewChildElement ("MATRIXMOD");
        matrixMod->setAttribute ("Name", "MatrixMod1");
        matrixMod->setAttribute ("Id", 20);

        auto* source = matrixMod->createNewChildElement ("EFFECT")->createNewChildElement ("PARAMETER");
        source->setAttribute ("Name", "GPI1");
        source->setAttribute ("Id", 0);
        source->setAttribute ("StepValue", 2);

        // Position 1's matrix is a copy of the first child of the first MatrixPresets template,
        // renamed and given Id 2; no other position's matrix is added.
        auto step = std::make_unique<juce::XmlElement> (*templates.GetArrayOf (MatrixPresets)->getFirst()->getFirstChildElement());
        step->setAttribute ("Name", "Matrix Step 1");
        step->setAttribute ("Id", 2);
        // Renumbers the copied gains consecutively from 3, after the step's own Id 2.
        int id = 3;
        for (auto* gain : step->getChildIterator())
            gain->setAttribute ("Id", id++);
        matrixMod->addChildElement (step.release());
    }

    // Does nothing when no child has this tag and id, so removing a record the template lacks is
    // harmless.
    void removeChildWithId (juce::XmlElement* parent, const juce::String& tag, int id)
    {
        if (auto* child = XmlHelper::FindChildWithId (parent, tag, id))
            parent->removeChildElement (child, true);
    }
} // namespace

std::unique_ptr<juce::XmlElement> IncompleteApplication::build (const BinaryXmlWrapper& templates)
{
    // Built as text and parsed; SvnRevision carries the program's current revision, so the
    // document reads as the current form rather than an old one.
    auto application = juce::parseXML (juce::String ("<Application><Title>") + title + "</Title><Author>Bo</Author>"
                                       + "<Description>Edited by hand</Description><SvnRevision>"
                                       + juce::String (SharedInfo::ProgramSvnRev) + "</SvnRevision></Application>");

    auto twoSelectors = korvaM (templates, "Two Selectors");
    // Two Selectors' presets come from twoSelectorsPresets, so tests can compare against those
    // same constants.
    setGpiRecord (*twoSelectors, 0, { "Source Selector", sourceSelector, "SPK1 and SPK2", 5, "3 Position Resistor Ladder", 3, { 871, 633, 448, 1025 }, twoSelectorsPresets[0] }, templates);
    setGpiRecord (*twoSelectors, 1, { "Source Selector", sourceSelector, "OUT3 and OUT4", 10, "Closing Contact", 1, { 1023, 0, 1025, 1025 }, twoSelectorsPresets[1] }, templates);
    application->addChildElement (twoSelectors.release());

    auto crossedSelectors = korvaM (templates, "Crossed Selectors");
    setGpiRecord (*crossedSelectors, 0, { "Source Selector", sourceSelector, "SPK1 and SPK2 and OUT3", 11, "4 Position Resistor Ladder", 4, { 871, 633, 448, 175 }, { 9, 10, 11, 12 } }, templates);
    setGpiRecord (*crossedSelectors, 1, { "Source Selector", sourceSelector, "OUT3", 3, "Closing Contact", 1, { 1023, 0, 1025, 1025 }, { 10, 9, 12, 12 } }, templates);
    application->addChildElement (crossedSelectors.release());

    auto oneSelector = korvaM (templates, "One Selector");
    setGpiRecord (*oneSelector, 0, { "Source Selector", sourceSelector, "SPK1", 1, "2 Position Resistor Ladder", 2, { 871, 175, 1025, 1025 }, { 9, 10, 12, 12 } }, templates);
    setGpiRecord (*oneSelector, 1, { "Output Level", outputLevel, "SPK2", 2, "Closing Contact", 1, { 1023, 0, 1025, 1025 }, { 1, 12, 12, 12 } }, templates);
    application->addChildElement (oneSelector.release());

    auto shortSelector = korvaM (templates, "Short Selector");
    setGpiRecord (*shortSelector, 0, { "Source Selector", sourceSelector, "SPK1 and SPK2 and OUT3 and OUT4", 15, "Closing Contact", 1, { 1023, 0, 1025, 1025 }, { 9, 10, 12, 12 } }, templates);
    setGpiRecord (*shortSelector, 1, { "Mute All", muteAll, "SPK1", 1, "Closing Contact", 1, { 1023, 0, 1025, 1025 }, { 1, 12, 12, 12 } }, templates);
    // Short Selector is the only card given a MATRIXMOD.
    addMatrixModOfOnePosition (*shortSelector, templates);
    application->addChildElement (shortSelector.release());

    // Short Records keeps the template's GPI records and removes parts instead: GPI1's Voltage 5
    // and 6 (the knobs of positions 3 and 4), every child of MatrixSelection, InputSelection's
    // ComboBox 2 and OutputSelection's Delay 9.
    auto shortRecords = korvaM (templates, "Short Records");
    auto* gpi1 = shortRecords->getChildByName ("ControlSelection")->getChildByName ("GPI1");
    removeChildWithId (gpi1, "Voltage", 5);
    removeChildWithId (gpi1, "Voltage", 6);
    shortRecords->getChildByName ("MatrixSelection")->deleteAllChildElements();
    removeChildWithId (shortRecords->getChildByName ("InputSelection"), "ComboBox", 2);
    removeChildWithId (shortRecords->getChildByName ("OutputSelection"), "Delay", 9);
    application->addChildElement (shortRecords.release());

    return application;
}

juce::File IncompleteApplication::write (const BinaryXmlWrapper& templates)
{
    // The name is fixed, so every call writes to the same path in the application folder.
    auto file = SharedInfo::GetApplicationDocFolder().getChildFile (fileName);
    build (templates)->writeTo (file);
    return file;
}
} // namespace amplora::test
