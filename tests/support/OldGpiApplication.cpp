/*
 * Builds two documents in the old flat GPI form from the program's own templates. Each device is
 * copied from its model's template, its ControlSelection replaced by four flat boxes, every
 * MODIFIER with Id 4 or above removed from its TESSORA, and the modifiers of the chosen target,
 * selector or RS232 templates appended; the GPI modes in CONTROLS are then set. The functions at
 * the end read a TESSORA's modifiers or a matrix's gains back as strings, so that tests can
 * compare documents whatever slot each modifier sits in.
 */
#include "support/OldGpiApplication.h"

#include "model/DeviceInfo.h"
#include "model/SharedInfo.h"
#include "model/XmlHelper.h"

namespace amplora::test
{
namespace
{
    // A modifier's first child element is taken as its source parameter.
    juce::XmlElement* sourceOf (juce::XmlElement& modifier) { return modifier.getFirstChildElement(); }

    /** What the old program wrote for GPI 2's pot: the target template's modifiers taken over by
    GPI 2 and moved from the C gains of the Router block to its D gains. */
    void takeOverForGpi2 (juce::XmlElement& modifier)
    {
        sourceOf (modifier)->setAttribute ("DisplayValue", "GPI 2 Pot        ");
        sourceOf (modifier)->setAttribute ("StepValue", 3);

        // A modifier without a PARAMETER of Id 2 keeps only its new source.
        if (auto* target = XmlHelper::FindChildWithId (&modifier, "PARAMETER", 2))
        {
            // Example: StepValue 13 gives gain 0, written as "Output Gain 1D" with StepValue 17;
            // 14 gives "Output Gain 2D" with 18.
            const int gain = target->getIntAttribute ("StepValue") - 13; // 0 for "Output Gain 1C"
            target->setAttribute ("DisplayValue", "Output Gain " + juce::String (gain + 1) + "D");
            target->setAttribute ("StepValue", gain + 17);
        }
    }

    void setOldControlSelection (juce::XmlElement& device, int function1, int mode1, int function2, int mode2)
    {
        auto* controlSelection = device.getChildByName ("ControlSelection");
        controlSelection->deleteAllChildElements();

        // ComboBoxes 0 and 1 take GPI 1's function and mode, 2 and 3 GPI 2's; each Value is left
        // empty and only SelId carries the choice.
        for (auto [id, selId] : { std::pair { 0, function1 }, { 1, mode1 }, { 2, function2 }, { 3, mode2 } })
        {
            auto* comboBox = controlSelection->createNewChildElement ("ComboBox");
            comboBox->setAttribute ("id", id);
            comboBox->setAttribute ("Value", "");
            comboBox->setAttribute ("SelId", selId);
        }
    }

    /** The preset with the template's level pots (slots 0 and 1) and nothing of the GPIs. */
    juce::XmlElement& presetWithoutGpiModifiers (juce::XmlElement& device)
    {
        auto& tessora = *device.getChildByName ("TESSORA");

        // The next element is read before the removal, since removeChildElement with true deletes
        // the block.
        for (auto* block = tessora.getFirstChildElement(); block != nullptr;)
        {
            auto* next = block->getNextElement();

            // Keeps every MODIFIER with Id below 4 and every block of any other tag.
            if (block->hasTagName ("MODIFIER") && block->getIntAttribute ("Id") >= 4)
                tessora.removeChildElement (block, true);

            block = next;
        }

        return tessora;
    }

    void addModifiersOf (juce::XmlElement& tessora, const juce::XmlElement& source, std::function<void (juce::XmlElement&)> adapt = {})
    {
        for (auto* modifier : source.getChildWithTagNameIterator ("MODIFIER"))
        {
            // Copies, so the template arrays stay unchanged.
            auto copy = std::make_unique<juce::XmlElement> (*modifier);

            if (adapt)
                adapt (*copy);

            tessora.addChildElement (copy.release());
        }
    }

    void setMode (juce::XmlElement& tessora, int gpiIndex, const juce::String& text, int step)
    {
        // GPI index 0 sets the CONTROLS PARAMETER with Id 1, index 1 the one with Id 2; the
        // parameter must exist, as the result is dereferenced unchecked.
        auto* mode = XmlHelper::FindChildWithId (tessora.getChildByName ("CONTROLS"), "PARAMETER", gpiIndex + 1);
        mode->setAttribute ("DisplayValue", text);
        mode->setAttribute ("StepValue", step);
    }

    std::unique_ptr<juce::XmlElement> oldDevice (const BinaryXmlWrapper& templates, const juce::String& name, const char* model = "KORVA M")
    {
        auto device = std::make_unique<juce::XmlElement> (*templates.GetDeviceTemplate (DeviceInfo::getDeviceInfoId (model)));
        device->setAttribute ("name", name);
        return device;
    }

    std::unique_ptr<juce::XmlElement> oldApplication (const juce::String& title)
    {
        // Both documents carry OldGpiApplication::revision, which marks them as the old form.
        return juce::parseXML ("<Application><Title>" + title + "</Title><Author>Ann</Author>"
                                                                "<Description>Saved long ago</Description><SvnRevision>"
                               + juce::String (OldGpiApplication::revision) + "</SvnRevision></Application>");
    }

    juce::File writeToApplicationFolder (const juce::XmlElement& application, const juce::String& fileName)
    {
        auto file = SharedInfo::GetApplicationDocFolder().getChildFile (fileName);
        application.writeTo (file);
        return file;
    }

    void setMatrixGain (juce::XmlElement& device, int point, const juce::String& text, int step)
    {
        // Writes the PARAMETER with Id point inside the device's block with Id 20; both must
        // exist.
        auto* gain = XmlHelper::FindChildWithId (XmlHelper::FindFxWithId (&device, 20), "PARAMETER", point);
        gain->setAttribute ("DisplayValue", text);
        gain->setAttribute ("StepValue", step);
    }
} // namespace

std::unique_ptr<juce::XmlElement> OldGpiApplication::build (const BinaryXmlWrapper& templates)
{
    auto application = oldApplication ("Old Hall");

    auto stage = oldDevice (templates, "Stage");
    // GPI 1 takes function 3 with the selector mode, GPI 2 function 2 with the output-level mode.
    setOldControlSelection (*stage, 3, stageSelectorMode, 2, stageOutputLevelMode);
    auto& stagePreset = presetWithoutGpiModifiers (*stage);
    const auto& targets = *templates.GetArrayOf (GpiTargetPresets);
    // Template arrays are indexed by mode minus 1: mode 5 uses targets[4], and each copied
    // modifier is rewritten by takeOverForGpi2 before it is appended.
    addModifiersOf (stagePreset, *targets[stageOutputLevelMode - 1], takeOverForGpi2);
    addModifiersOf (stagePreset, *templates.GetArrayOf (GpiSelectorPresets)->getUnchecked (stageSelectorMode - 1));
    setMode (stagePreset, 0, "ADC", 0);
    setMode (stagePreset, 1, "ADC", 0);
    application->addChildElement (stage.release());

    auto foyer = oldDevice (templates, "Foyer");
    setOldControlSelection (*foyer, 6, 1, 1, 1);
    auto& foyerPreset = presetWithoutGpiModifiers (*foyer);
    // Foyer takes the first RS232 template's modifiers.
    addModifiersOf (foyerPreset, *templates.GetArrayOf (Rs232Modifiers)->getFirst());
    setMode (foyerPreset, 0, "RS232", 4);
    setMode (foyerPreset, 1, "No Func", 3);
    application->addChildElement (foyer.release());

    return application;
}

juce::File OldGpiApplication::write (const BinaryXmlWrapper& templates)
{
    return writeToApplicationFolder (*build (templates), "Old Hall.sapl");
}

std::unique_ptr<juce::XmlElement> OldGpiAnnexApplication::build (const BinaryXmlWrapper& templates)
{
    auto application = oldApplication ("Old Annex");

    auto lobby = oldDevice (templates, "Lobby");
    setOldControlSelection (*lobby, 3, lobbyModes[0], 3, lobbyModes[1]);
    auto& lobbyPreset = presetWithoutGpiModifiers (*lobby);
    // Both Lobby GPIs append the selector modifiers of their own lobbyModes entry, one set after
    // the other.
    for (int gpi = 0; gpi < 2; ++gpi)
    {
        addModifiersOf (lobbyPreset, *templates.GetArrayOf (GpiSelectorPresets)->getUnchecked (lobbyModes[gpi] - 1));
        setMode (lobbyPreset, gpi, "ADC", 0);
    }
    application->addChildElement (lobby.release());

    // Bar is built from the KORVA template, not KORVA M.
    auto bar = oldDevice (templates, "Bar", "KORVA");
    setOldControlSelection (*bar, 2, 1, 4, 1);
    auto& barPreset = presetWithoutGpiModifiers (*bar);
    addModifiersOf (barPreset, *templates.GetArrayOf (GpiTargetPresets)->getFirst());
    setMode (barPreset, 0, "ADC", 0);
    setMode (barPreset, 1, "Mute All", 1);
    // Point 0 gets StepValue 12 and point 5 gets -80, with the matching display texts.
    setMatrixGain (*bar, 0, "6.0 dB", 12);
    setMatrixGain (*bar, 5, "-40.0 dB", -80);
    application->addChildElement (bar.release());

    return application;
}

juce::File OldGpiAnnexApplication::write (const BinaryXmlWrapper& templates)
{
    return writeToApplicationFolder (*build (templates), "Old Annex.sapl");
}

juce::String describeModifier (const juce::XmlElement& modifier)
{
    const auto step = [&modifier] (int id)
    {
        const auto* parameter = XmlHelper::FindChildWithId (&modifier, "PARAMETER", id);
        // A missing parameter shows as "?", so a malformed modifier still appears in the
        // description.
        return parameter != nullptr ? parameter->getStringAttribute ("StepValue") : juce::String ("?");
    };

    // Example: StepValues 3, 0 and 17 give "3>0:17".
    return step (0) + ">" + step (1) + ":" + step (2);
}

juce::StringArray gpiModifiersOf (const juce::XmlElement* tessora)
{
    juce::StringArray modifiers;

    if (tessora != nullptr)
        for (auto* modifier : tessora->getChildWithTagNameIterator ("MODIFIER"))
            if (const auto* source = XmlHelper::FindChildWithId (modifier, "PARAMETER", 0);
                modifier->getIntAttribute ("Id") >= 4 && source != nullptr && source->getIntAttribute ("StepValue") != -1)
                modifiers.add (describeModifier (*modifier));

    // Sorting makes the result independent of which slot each modifier sits in; false makes the
    // sort case-sensitive.
    modifiers.sort (false);
    return modifiers;
}
juce::StringArray matrixGainsOf (const juce::XmlElement* matrix)
{
    juce::StringArray gains;

    // A null matrix gives an empty list.
    if (matrix != nullptr)
        for (auto* gain : matrix->getChildWithTagNameIterator ("PARAMETER"))
            gains.add (gain->getStringAttribute ("StepValue"));

    return gains;
}

juce::StringArray matrixPresetGains (const BinaryXmlWrapper& templates, int presetId)
{
    // The first preset with this Id wins; an unknown Id gives an empty list.
    for (auto* preset : *templates.GetArrayOf (MatrixPresets))
        if (preset->getIntAttribute ("Id") == presetId)
            return matrixGainsOf (preset->getFirstChildElement());

    return {};
}
} // namespace amplora::test
