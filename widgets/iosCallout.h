#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The GPI panel's call-out boxes: white, with a grey border and a drop shadow that is drawn
    once per box and then reused. */
class iosCallout : public juce::LookAndFeel_V2
{
public:
    iosCallout() = default;

    void drawCallOutBoxBackground (juce::CallOutBox& box,
                                   juce::Graphics& g,
                                   const juce::Path& path,
                                   juce::Image& cachedImage) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (iosCallout)
};
