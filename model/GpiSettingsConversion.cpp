#include "model/GpiSettingsConversion.h"

#include "model/XmlHelper.h"

namespace
{
constexpr int noFunction = 1;
constexpr int outputLevel = 2;
constexpr int sourceSelector = 3;
constexpr int lastFunction = 6;
constexpr int allFourOutputs = 15;

struct SelectorLayout
{
    int selector;
    std::array<int, 4> matrixPresets; // of positions 1 to 4
};

// By old Source Selector mode 1..4; any other mode takes the last row.
constexpr std::array<SelectorLayout, 4> selectorLayouts { {
    { 3, { 12, 9, 10, 10 } }, // Mute, Stereo 1/2, Stereo 3/4
    { 4, { 12, 9, 10, 11 } }, // Mute, Stereo 1/2, Stereo 3/4, Stereo Mix
    { 4, { 12, 6, 8, 7 } }, // Mute, Mono 1+2, Mono All, Mono 3+4
    { 4, { 2, 3, 4, 5 } }, // Mono 1, Mono 2, Mono 3, Mono 4
} };

const SelectorLayout& layoutForMode (int mode)
{
    return (mode >= 1 && mode <= (int) selectorLayouts.size()) ? selectorLayouts[(size_t) mode - 1] : selectorLayouts.back();
}

bool holdsCurrentForm (const juce::XmlElement& controlSelection)
{
    return controlSelection.getChildByName ("GPI1") != nullptr || controlSelection.getChildByName ("GPI2") != nullptr;
}

int oldSelection (const juce::XmlElement& controlSelection, int id)
{
    const auto* comboBox = XmlHelper::FindChildWithId (&controlSelection, "ComboBox", id);
    return comboBox != nullptr ? comboBox->getIntAttribute ("SelId", 1) : 1;
}

void addComboBox (juce::XmlElement& gpi, int id, int selId)
{
    auto* comboBox = gpi.createNewChildElement ("ComboBox");
    comboBox->setAttribute ("id", id);
    comboBox->setAttribute ("SelId", selId);
}

std::unique_ptr<juce::XmlElement> convertedGpi (int number, int function, int mode)
{
    auto gpi = std::make_unique<juce::XmlElement> ("GPI" + juce::String (number));

    if (function < noFunction || function > lastFunction)
        function = noFunction;

    addComboBox (*gpi, 0, function);

    if (function == sourceSelector)
    {
        const auto& layout = layoutForMode (mode);
        addComboBox (*gpi, 1, allFourOutputs);
        addComboBox (*gpi, 2, layout.selector);

        for (size_t position = 0; position < layout.matrixPresets.size(); ++position)
            addComboBox (*gpi, 7 + (int) position, layout.matrixPresets[position]);
    }
    else if (function == outputLevel)
    {
        // The old lists had two extra entries where the current one has "all four outputs".
        addComboBox (*gpi, 1, (mode == 13 || mode == 14) ? allFourOutputs : mode);
    }

    return gpi;
}

void convertControlSelection (juce::XmlElement& controlSelection)
{
    const int function1 = oldSelection (controlSelection, 0);
    const int mode1 = oldSelection (controlSelection, 1);
    const int function2 = oldSelection (controlSelection, 2);
    const int mode2 = oldSelection (controlSelection, 3);

    controlSelection.deleteAllChildElements();
    controlSelection.addChildElement (convertedGpi (1, function1, mode1).release());
    controlSelection.addChildElement (convertedGpi (2, function2, mode2).release());
}

void removeGpiModifiers (juce::XmlElement& preset)
{
    XmlHelper::RemoveChildrenIf (preset, [] (const juce::XmlElement& child)
                                 {
                                     const int id = child.getIntAttribute ("Id", -1);
                                     return child.getTagName().equalsIgnoreCase ("MODIFIER")
                                            && id >= GpiSettingsConversion::FirstGpiModifierId
                                            && id <= GpiSettingsConversion::LastGpiModifierId; });
}
} // namespace

bool GpiSettingsConversion::ConvertFromRev529ControlSelection (juce::XmlElement* device)
{
    if (device == nullptr)
        return false;

    auto* controlSelection = device->getChildByName ("ControlSelection");

    // A device that already has GPI1/GPI2 was saved in the current form: its modifiers are
    // the live ones of those settings, so nothing of it may go.
    if (controlSelection != nullptr && holdsCurrentForm (*controlSelection))
        return false;

    // One without any ComboBox held both GPIs on their first item, "No Function".
    if (controlSelection != nullptr)
        convertControlSelection (*controlSelection);

    if (auto* preset = device->getChildByName ("TESSORA"))
        removeGpiModifiers (*preset);

    return true;
}
