#include "app/SetupPanels.h"

#include "panels/ControlComponent.h"
#include "panels/InputComponent.h"
#include "panels/MatrixComponent.h"
#include "panels/OutputComponent.h"

void makeSetupPanels (juce::OwnedArray<SetupComponent>& panels,
                      juce::XmlElement& device,
                      BinaryXmlWrapper& templates,
                      const DeviceInfo& info)
{
    panels.add (std::make_unique<InputComponent> (&device, &templates, info));

    // The device's own matrix, showing the preset it recorded.
    panels.add (std::make_unique<MatrixComponent> (&device, &templates, info, 0, -1));

    panels.add (std::make_unique<OutputComponent> (&device, &templates, info));
    panels.add (std::make_unique<ControlComponent> (&device, &templates, info));
}
