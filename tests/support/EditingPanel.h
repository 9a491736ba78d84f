#pragma once

#include "app/MainContentComponent.h"

namespace amplora::test
{
/** A setup panel as a user edits it, standing in for the real ones: each edit steps the first
    parameter of the device's first preset block and flags the panel, as a real edit would.
    It keeps no pointer into the device element, so it cannot show what the real panels do
    when that element is replaced: window tests of readback, card and row changes, deleting
    and synchronisation edit through the real panels (support/PanelEdits.h). */
class EditingPanel final : public SetupComponent
{
public:
    using SetupComponent::SetupComponent;

    bool hasChanged() override { return m_edits > 0; }
    bool touched() override { return takeTouched(); }

    void edit()
    {
        auto* parameter = m_Device->getChildByName ("TESSORA")->getFirstChildElement()->getChildByName ("PARAMETER");

        // Within a small range however many edits are made; every edit changes the value.
        parameter->setAttribute ("StepValue", (parameter->getIntAttribute ("StepValue") + 1) % 10);
        ++m_edits;
        markTouched();
    }

    /** Builds one such panel for the selected device and points latest at it. */
    static MainContentComponent::PanelFactory factory (EditingPanel*& latest)
    {
        return [&latest] (juce::OwnedArray<SetupComponent>& panels, juce::XmlElement& device, BinaryXmlWrapper& templates, const DeviceInfo& info)
        {
            auto panel = std::make_unique<EditingPanel> (&device, &templates, info);
            latest = panel.get();
            panels.add (panel.release());
        };
    }

private:
    int m_edits = 0;
};
} // namespace amplora::test
