#include "widgets/ComboBoxText.h"

void showTextUnselected (juce::ComboBox& box, const juce::String& text)
{
    box.setSelectedId (0, juce::dontSendNotification);

    // The box shows its text in a label child of its own.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setText (text, juce::dontSendNotification);

    box.repaint();
}
