#include "app/GpiMatrixLink.h"

#include "panels/ControlComponent.h"
#include "panels/MatrixComponent.h"

namespace
{
/** Whether the matrix already leaves exactly the outputs outside editableOutputs to the GPIs. */
bool marksAlready (const MatrixComponent& matrix, juce::uint8 editableOutputs)
{
    for (int index = 0; index < MatrixEffect::numPoints; ++index)
    {
        const auto& point = matrix.getPoint (index);

        if (point.isDontCare() == (((editableOutputs >> point.getOutput()) & 1) != 0))
            return false;
    }

    return true;
}
} // namespace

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
    const auto editable = (juce::uint8) (~driven & 0xFF);

    // Marking rewrites every point; a matrix already marked so is left as it is, so that
    // looking at a device does not count as an edit of its document.
    if (! marksAlready (*matrix, editable))
        matrix->SetDontCare (editable);
}
