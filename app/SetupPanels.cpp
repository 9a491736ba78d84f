#include "app/SetupPanels.h"

#include "panels/ControlComponent.h"
#include "panels/InputComponent.h"
#include "panels/MatrixComponent.h"
#include "panels/OutputComponent.h"

namespace
{
template <typename Panel>
void addPanel (juce::OwnedArray<SetupComponent>& panels, juce::XmlElement& device, BinaryXmlWrapper& templates, const DeviceInfo& info)
{
    panels.add (std::make_unique<Panel> (&device, &templates, info));
}
} // namespace

void makeSetupPanels (juce::OwnedArray<SetupComponent>& panels,
                      juce::XmlElement& device,
                      BinaryXmlWrapper& templates,
                      const DeviceInfo& info)
{
    // Input tab.
    addPanel<InputComponent> (panels, device, templates, info);

    // Matrix tab: the device's own matrix, showing the preset it recorded.
    panels.add (std::make_unique<MatrixComponent> (&device, &templates, info, 0, -1));

    // Output tab.
    addPanel<OutputComponent> (panels, device, templates, info);

    // Control tab.
    addPanel<ControlComponent> (panels, device, templates, info);
}
