#pragma once

#include "panels/SetupComponent.h"

/** The setup panels of one device in tab order (input, matrix, output, control): what the
    main window builds when a card is selected. Each panel edits the device element in place,
    so the element must outlive the list. What the panels complete while they are built (the
    GPIs made to agree, the outputs they drive marked in the matrix) counts as no edit. */
void makeSetupPanels (juce::OwnedArray<SetupComponent>& panels,
                      juce::XmlElement& device,
                      BinaryXmlWrapper& templates,
                      const DeviceInfo& info);
