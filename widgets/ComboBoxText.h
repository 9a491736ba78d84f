#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows a text in the box with no item selected, also a text that names one of its items:
    ComboBox::setText would select that item (a custom EQ named "Flat" is not the Flat
    preset, and choosing it would apply the preset over the custom settings). */
void showTextUnselected (juce::ComboBox& box, const juce::String& text);
