/*
 * Renders GPIComponent for GPI 1 in each function and selector state and compares each rendering
 * with a stored snapshot named after the state. Each pass copies device template 1, sets the GPI1
 * combo boxes under ControlSelection, builds the page, lets the message loop run, and turns the
 * knobs first for the four-position ladder.
 */
#include <gtest/gtest.h>

#include "model/XmlHelper.h"
#include "panels/GPIComponent.h"
#include "support/Snapshots.h"

TEST (Snapshots, GPIComponent)
{
    const struct
    {
        const char* state;
        int function; // GPIFunction
        int selector;
    } states[] = {
        { "noFunction", GPIPresetEditing::NoFunction, 1 },
        { "outputLevel", GPIPresetEditing::OutputLevel, 1 },
        { "sourceSelectorFourPositions", GPIPresetEditing::SourceSelector, 4 },
        { "sourceSelectorClosingContact", GPIPresetEditing::SourceSelector, 1 },
        { "muteAll", GPIPresetEditing::MuteAll, 1 },
        { "wake", GPIPresetEditing::Wake, 1 },
        { "rs232", GPIPresetEditing::RS232, 1 },
    };

    juce::SharedResourcePointer<BinaryXmlWrapper> templates;

    for (const auto& s : states)
    {
        juce::XmlElement device (*templates->GetDeviceTemplate (1));
        auto* gpi1 = device.getChildByName ("ControlSelection")->getChildByName ("GPI1");
        // Combo 0 holds the function, with its SelId one above the function number.
        XmlHelper::FindChildWithId (gpi1, "ComboBox", 0)->setAttribute ("SelId", s.function + 1);
        // Combo 2 holds the selector: 4 gives the four-position ladder and 1 the single closing
        // contact.
        XmlHelper::FindChildWithId (gpi1, "ComboBox", 2)->setAttribute ("SelId", s.selector);
        if (s.function == GPIPresetEditing::SourceSelector)
            XmlHelper::FindChildWithId (gpi1, "ComboBox", 1)->setAttribute ("SelId", 5);

        GPIComponent page (0, &device, &templates.get(), DeviceInfo::getDeviceInfo (1));
        page.setSize (340, 330);
        // Runs the message loop for 30 ms so that queued updates reach the page before it is
        // drawn.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        // Knobs as a user might have turned them, for the ladder.
        if (s.selector == 4)
            for (auto [position, value] : { std::pair { 1, 1000 }, { 2, 700 }, { 3, 400 }, { 4, 90 } })
                dynamic_cast<juce::Slider&> (*page.findChildWithID ("knob" + juce::String (position))).setValue (value);

        amplora::test::snapshot (page, juce::String ("GPIComponent-") + s.state);
    }
}
