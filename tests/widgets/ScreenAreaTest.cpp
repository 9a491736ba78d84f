/*
 * Checks, case by case, which display ScreenArea picks for a window and which part of the window
 * is left visible there. That part is the overlap with the chosen display, or the whole display
 * when the window overlaps none.
 */
#include <gtest/gtest.h>

#include "widgets/ScreenArea.h"

namespace
{
using Area = juce::Rectangle<int>;

// Two displays side by side, the first with a panel along its top.
const Area left { 0, 30, 1600, 1170 };
const Area right { 1600, 0, 1920, 1080 };
} // namespace

TEST (ScreenArea, APopUpStaysWhereTheUserSeesItsWindow)
{
    struct Case
    {
        const char* what;
        Area window;
        juce::Array<Area> displays;
        Area display; ///< displayAreaFor
        Area visible; ///< visiblePartOf
    };

    // In "across both, mostly on the second" the window spans x 1500 to 2300. That is 100 pixels
    // on the first display and 700 on the second, so the second wins and only its 700-wide part
    // counts. One case lists the displays in reverse, so its choice cannot come from their order.
    const Case cases[] = {
        { "inside one display", { 100, 100, 800, 600 }, { left }, left, { 100, 100, 800, 600 } },
        { "under the panel and past the right edge", { 1000, 0, 800, 600 }, { left }, left, { 1000, 30, 600, 570 } },
        { "on the second display", { 1700, 100, 800, 600 }, { left, right }, right, { 1700, 100, 800, 600 } },
        { "across both, mostly on the second", { 1500, 100, 800, 600 }, { left, right }, right, { 1600, 100, 700, 600 } },
        { "across both, mostly on the first", { 1000, 100, 800, 600 }, { left, right }, left, { 1000, 100, 600, 600 } },
        { "off every display, nearest the second", { 4000, 200, 800, 600 }, { left, right }, right, right },
        { "off every display, nearest the first", { -3000, 2000, 800, 600 }, { left, right }, left, left },
        { "above the first, under no panel", { 200, -700, 800, 600 }, { right, left }, left, left },
        { "of no size, on the second", { 2000, 500, 340, 0 }, { left, right }, right, right },
        { "no display at all", { 100, 100, 800, 600 }, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ScreenArea::displayAreaFor (c.window, c.displays), c.display);
        EXPECT_EQ (ScreenArea::visiblePartOf (c.window, c.displays), c.visible);
    }
}
