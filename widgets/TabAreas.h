#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

/** Hit testing and choosing for a component drawn as a fixed set of clickable tab areas. */
namespace TabAreas
{
/** The first area containing the point (edges on the left and top only), or -1. */
template <size_t numAreas>
int indexAt (const std::array<juce::Rectangle<float>, numAreas>& areas, juce::Point<float> point)
{
    for (size_t index = 0; index < numAreas; ++index)
        if (areas[index].contains (point))
            return (int) index;

    return -1;
}

/** Makes the area under the point the chosen one, as a click there does. True when that changed
    the choice; a point outside every area changes nothing. */
template <size_t numAreas>
bool chooseAt (const std::array<juce::Rectangle<float>, numAreas>& areas, juce::Point<float> point, int& selected)
{
    const auto index = indexAt (areas, point);

    if (index < 0 || index == selected)
        return false;

    selected = index;
    return true;
}
} // namespace TabAreas
