/*
 * Compares the control panel's output mask with the device's: an exact match marks the matrix
 * GPI-controlled; otherwise that mark is cleared and the complement of the mask goes to
 * markDontCare.
 */
#include "app/GpiMatrixLink.h"

#include "panels/ControlComponent.h"
#include "panels/MatrixComponent.h"

void markGpiDrivenOutputs (SetupComponent* matrixPanel, SetupComponent* controlPanel, juce::uint8 deviceOutputs)
{
    auto* matrix = dynamic_cast<MatrixComponent*> (matrixPanel);
    auto* control = dynamic_cast<ControlComponent*> (controlPanel);

    if (matrix == nullptr || control == nullptr)
        return;

    const auto driven = control->getOutputMask();

    if (driven == deviceOutputs)
    {
        matrix->SetControlledByGpi (true);
        return;
    }

    matrix->SetControlledByGpi (false);
    // Example: driven 0x03 gives ~0x03 & 0xFF = 0xFC.
    matrix->markDontCare ((juce::uint8) (~driven & 0xFF));
}
