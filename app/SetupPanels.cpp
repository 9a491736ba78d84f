#include "app/SetupPanels.h"

#include "app/GpiMatrixLink.h"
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
    auto ownedMatrix = std::make_unique<MatrixComponent> (&device, &templates, info, 0, -1);
    auto& matrix = *ownedMatrix;
    panels.add (std::move (ownedMatrix));

    panels.add (std::make_unique<OutputComponent> (&device, &templates, info));
    auto* control = panels.add (std::make_unique<ControlComponent> (&device, &templates, info));

    // The matrix follows the outputs the GPIs drive from the start: that marking, like the
    // matrix's own preset applied again, is part of opening the device.
    markGpiDrivenOutputs (&matrix, control, info.getOutputMask());
    matrix.keepOpenedAsStart();
}
