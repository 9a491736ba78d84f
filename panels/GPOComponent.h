#pragma once

#include "panels/SetupComponent.h"

/** The GPO page of the control panel. The amplifier's general-purpose output has nothing to
    set: the page only explains how its contact behaves, and never reports an edit. */
class GPOComponent : public SetupComponent
{
public:
    GPOComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info);

    /** Always false: the page stores nothing in the document. */
    bool hasChanged() override { return false; }

    /** Always false: the page has nothing to edit. */
    bool touched() override { return takeTouched(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label m_normallyClosedLabel { "Normally Closed Label", "Normal Operation: Closed\n\nStandby/Muted: Open" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GPOComponent)
};
