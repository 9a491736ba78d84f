#pragma once

#include "app/MainContentComponent.h"
#include "model/XmlHelper.h"
#include "panels/InputComponent.h"

namespace amplora::test
{
/** The real INPUTS panel of the window's selected device, or null while it has none. */
inline InputComponent* inputsPanel (const MainContentComponent& content)
{
    return dynamic_cast<InputComponent*> (content.getPanels()[SetupTabSelector::inputsTab]);
}

/** An edit in the real INPUTS panel, as a user makes it: the input's list is set to the next
    preset (never "Custom...", which would open a dialog). Returns the text the list shows
    then, or "" when there is no such panel. */
inline juce::String editInputPreset (MainContentComponent& content, int input = 0)
{
    auto* panel = inputsPanel (content);

    if (panel == nullptr || input >= panel->getNumInputs())
        return {};

    auto& box = panel->getComboBox (input);
    const int presets = box.getNumItems() - 1; // the last item is "Custom..."
    box.setSelectedItemIndex ((box.getSelectedItemIndex() + 1) % juce::jmax (1, presets), juce::sendNotificationSync);
    return box.getText();
}

/** What the INPUTS panel shows for that input, "" while there is no panel. */
inline juce::String shownInputPreset (const MainContentComponent& content, int input = 0)
{
    auto* panel = inputsPanel (content);
    return panel != nullptr && input < panel->getNumInputs() ? panel->getComboBox (input).getText() : juce::String();
}

/** What a Device element records for that input's list, "" when it records nothing. */
inline juce::String recordedInputPreset (const juce::XmlElement& device, int input = 0)
{
    const auto* record = XmlHelper::FindChildWithId (device.getChildByName ("InputSelection"), "ComboBox", input);
    return record != nullptr ? record->getStringAttribute ("Value") : juce::String();
}
} // namespace amplora::test
