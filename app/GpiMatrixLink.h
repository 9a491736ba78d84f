#pragma once

#include "panels/SetupComponent.h"

/** The matrix panel follows the outputs that the control panel's GPIs drive as source
    selectors: when they drive every output of the device the matrix is covered ("controlled
    by GPI"); otherwise the driven outputs' cross points become don't care, left to the GPIs'
    own matrices, and the others stay editable. The points are rewritten only when that marking
    changes. Nothing happens unless the two panels are a MatrixComponent and a ControlComponent. */
void markGpiDrivenOutputs (SetupComponent* matrixPanel, SetupComponent* controlPanel, juce::uint8 deviceOutputs);
