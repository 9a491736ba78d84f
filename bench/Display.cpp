#include "Display.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool HasDisplay()
{
    // Without DISPLAY the framework would not even try; with one it may still fail to connect.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;

    const juce::ScopedJuceInitialiser_GUI juce;
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}
