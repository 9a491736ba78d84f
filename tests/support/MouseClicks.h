#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace amplora::test
{
/** The event a component's mouseUp receives for a click pressed at downAt and released at
    upAt (both in the component's coordinates), for calling mouseUp directly. */
inline juce::MouseEvent mouseClick (juce::Component& component, juce::Point<float> downAt, juce::Point<float> upAt)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             upAt,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downAt,
             now,
             1,
             false };
}

/** A click pressed and released at one point. */
inline juce::MouseEvent mouseClick (juce::Component& component, juce::Point<float> at)
{
    return mouseClick (component, at, at);
}
} // namespace amplora::test
