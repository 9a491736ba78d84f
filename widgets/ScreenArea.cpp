/*
 * Finds the display user area that best holds a rectangle on the desktop, and clips a window to
 * that area. The forms without areas gather every display's user area from JUCE's Desktop and pass
 * them to the forms that take areas, so both kinds choose alike.
 */
#include "widgets/ScreenArea.h"

namespace
{
juce::Array<juce::Rectangle<int>> desktopUserAreas()
{
    juce::Array<juce::Rectangle<int>> areas;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);

    return areas;
}

juce::int64 overlap (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto common = a.getIntersection (b);
    // Widened before multiplying so that a large intersection cannot overflow an int.
    return (juce::int64) common.getWidth() * common.getHeight();
}

/** How far the nearest point of `display` is from the middle of `area`. */
double distance (juce::Rectangle<int> area, juce::Rectangle<int> display)
{
    const auto centre = area.getCentre();
    return centre.getDistanceFrom (display.getConstrainedPoint (centre));
}
} // namespace

namespace ScreenArea
{
juce::Rectangle<int> displayAreaFor (juce::Rectangle<int> area, const juce::Array<juce::Rectangle<int>>& userAreas)
{
    const juce::Rectangle<int>* best = nullptr;

    for (const auto& display : userAreas)
    {
        if (best == nullptr)
        {
            best = &display;
            continue;
        }

        const auto mine = overlap (area, display), theirs = overlap (area, *best);

        // A later display wins only with strictly more overlap, so ties keep the earlier one.
        // Distance decides only when neither overlaps. Example: the area (1900,0,100,100) overlaps
        // (0,0,1920,1080) by 2000 and (1920,0,1920,1080) by 8000, so the second display wins.
        if (mine > theirs || (mine == 0 && theirs == 0 && distance (area, display) < distance (area, *best)))
            best = &display;
    }

    return best != nullptr ? *best : juce::Rectangle<int>();
}

juce::Rectangle<int> displayAreaFor (juce::Rectangle<int> area)
{
    return displayAreaFor (area, desktopUserAreas());
}

juce::Rectangle<int> visiblePartOf (juce::Rectangle<int> window, const juce::Array<juce::Rectangle<int>>& userAreas)
{
    const auto display = displayAreaFor (window, userAreas);
    const auto visible = display.getIntersection (window);
    return visible.isEmpty() ? display : visible;
}

juce::Rectangle<int> visiblePartOf (juce::Rectangle<int> window)
{
    return visiblePartOf (window, desktopUserAreas());
}
} // namespace ScreenArea
