/*
 * Checks MainLayout::compute against a table of window sizes, diagram widths and link states,
 * comparing every rectangle it returns with the expected one. Each case runs under a trace naming
 * its size, so a failing comparison shows which row broke.
 */
#include <gtest/gtest.h>

#include "app/MainLayout.h"

namespace
{
using R = juce::Rectangle<int>;

struct LayoutCase
{
    // diagramWidth is passed to compute as the diagram's width; the expected viewport is that
    // width plus the 8-wide scroll bar, so 400 gives 408, 1000 gives 1008 and 0 leaves only the 8.
    int width, height, diagramWidth;
    // With the link shown, the expected version label takes half the width (1024 gives 512) and
    // the link starts where it ends; without it the link is expected empty.
    bool linkShown;
    // In the table the list is a quarter of the width rounded down (1025 gives 256), and the
    // bottom bar is the last 60 rows (600 - 60 = 540).
    R list, viewport, tabSelector, panel, saveButton, programButton, statusLabel, versionLabel, link, bar, logo;
};

// The scroll bar is 8 wide in every case.
const LayoutCase cases[] = {
    { 1024, 600, 400, false, { 0, 0, 256, 540 }, { 257, 0, 408, 540 }, { 666, 0, 340, 155 }, { 666, 156, 340, 384 }, { 15, 555, 120, 30 }, { 889, 555, 120, 30 }, { 634, 555, 240, 30 }, { 0, 584, 1024, 14 }, {}, { 0, 540, 1024, 60 }, { 0, 554, 1024, 32 } },
    { 1024, 600, 400, true, { 0, 0, 256, 540 }, { 257, 0, 408, 540 }, { 666, 0, 340, 155 }, { 666, 156, 340, 384 }, { 15, 555, 120, 30 }, { 889, 555, 120, 30 }, { 634, 555, 240, 30 }, { 0, 584, 512, 10 }, { 512, 582, 1024, 14 }, { 0, 540, 1024, 60 }, { 0, 554, 1024, 32 } },
    { 1920, 1080, 1000, true, { 0, 0, 480, 1020 }, { 481, 0, 1008, 1020 }, { 1490, 0, 340, 155 }, { 1490, 156, 340, 864 }, { 15, 1035, 120, 30 }, { 1785, 1035, 120, 30 }, { 1530, 1035, 240, 30 }, { 0, 1064, 960, 10 }, { 960, 1062, 1920, 14 }, { 0, 1020, 1920, 60 }, { 0, 1034, 1920, 32 } },
    // No document loaded: the viewport is only its scroll bar. An odd width rounds the list down.
    { 1025, 601, 0, false, { 0, 0, 256, 541 }, { 257, 0, 8, 541 }, { 266, 0, 340, 155 }, { 266, 156, 340, 385 }, { 15, 556, 120, 30 }, { 890, 556, 120, 30 }, { 635, 556, 240, 30 }, { 0, 585, 1025, 14 }, {}, { 0, 541, 1025, 60 }, { 0, 555, 1025, 32 } },
};
} // namespace

TEST (MainLayout, PlacesEveryElementAtTheSmallestAndLargestSizes)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + (c.linkShown ? " with link" : ""));
        const auto layout = MainLayout::compute (c.width, c.height, c.diagramWidth, 8, c.linkShown);

        EXPECT_EQ (layout.list, c.list);
        EXPECT_EQ (layout.viewport, c.viewport);
        EXPECT_EQ (layout.tabSelector, c.tabSelector);
        EXPECT_EQ (layout.panel, c.panel);
        EXPECT_EQ (layout.saveButton, c.saveButton);
        EXPECT_EQ (layout.programButton, c.programButton);
        EXPECT_EQ (layout.statusLabel, c.statusLabel);
        EXPECT_EQ (layout.versionLabel, c.versionLabel);
        EXPECT_EQ (layout.newVersionLink, c.link);
        EXPECT_EQ (layout.bottomBar, c.bar);
        EXPECT_EQ (layout.logo, c.logo);
    }
}
