/*
 * Checks the control strip's three tabs: where ControlTabs::tabsFor places them, which one
 * TabAreas::indexAt finds for a point, how a change of selection reaches listeners, and which
 * colours each tab is painted in. The layout and hit tests call the static functions directly. The
 * selection and painting tests drive a Strip, whose own tabs match tabsFor (320, 22) because of
 * its size. The painting test chooses each tab in turn by clicking its centre, then renders the
 * whole strip and counts pixels inside every tab's rectangle.
 */
#include <gtest/gtest.h>

#include "panels/ControlTabs.h"
#include "support/MouseClicks.h"
#include "support/Pixels.h"
#include "support/SelectionCounter.h"
#include "widgets/TabAreas.h"

using amplora::test::countPixels;

namespace
{
// The painting test counts pixels of exactly these colours, so a change to the colours ControlTabs
// paints needs the same change here.
const juce::Colour accent (0xFF0171F1);
const juce::Colour lightgrey (0xFFD3D3D3);
const juce::Colour greyText (0xFF969696);

using CountingListener = amplora::test::SelectionCounter<ControlTabs>;

/** The strip as the control panel lays it out on a page 320 wide. */
struct Strip
{
    // This size makes the component's tabs the same rectangles that tabsFor (320, 22) returns,
    // which the painting test uses to find each tab.
    Strip() { tabs.setSize (320, 22); }
    ControlTabs tabs;
};
} // namespace

TEST (ControlTabs, TheMiddleTabIsCentredAndTheOthersTwentyToEitherSide)
{
    // Each tab is 72 wide with 20 between tabs: the middle one starts at 160 - 36 = 124, the first
    // at 124 - 20 - 72 = 32, the last at 124 + 72 + 20 = 216; height 20 at y 1 leaves one pixel
    // above and below in 22.
    const auto tabs = ControlTabs::tabsFor (320, 22);

    EXPECT_EQ (tabs[ControlTabs::gpi1Tab], juce::Rectangle<float> (32.0f, 1.0f, 72.0f, 20.0f));
    EXPECT_EQ (tabs[ControlTabs::gpi2Tab], juce::Rectangle<float> (124.0f, 1.0f, 72.0f, 20.0f));
    EXPECT_EQ (tabs[ControlTabs::gpoTab], juce::Rectangle<float> (216.0f, 1.0f, 72.0f, 20.0f));
    // Halves are taken in integers: 321 / 2 = 160 and (23 - 20) / 2 = 1, so the middle tab stays
    // at 124, 1.
    EXPECT_EQ (ControlTabs::tabsFor (321, 23)[ControlTabs::gpi2Tab].getPosition(), juce::Point<float> (124.0f, 1.0f)) << "integer halves";
}

TEST (ControlTabs, HitTestTakesTheTabContainingThePoint)
{
    const auto tabs = ControlTabs::tabsFor (320, 22);

    // Tab rectangles are half-open: left and top edges belong to a tab, right and bottom edges do
    // not, and points in a gap or above y 1 give -1.
    const std::pair<juce::Point<float>, int> cases[] = {
        { { 32.0f, 1.0f }, ControlTabs::gpi1Tab }, // top-left corner is inside
        { { 103.9f, 20.9f }, ControlTabs::gpi1Tab },
        { { 104.0f, 10.0f }, -1 }, // right edge is outside
        { { 60.0f, 21.0f }, -1 }, // bottom edge is outside
        { { 110.0f, 10.0f }, -1 }, // the gap
        { { 160.0f, 10.0f }, ControlTabs::gpi2Tab },
        { { 287.5f, 5.0f }, ControlTabs::gpoTab },
        { { 300.0f, 10.0f }, -1 },
        { { 160.0f, 0.5f }, -1 },
    };

    for (const auto& [point, tab] : cases)
        EXPECT_EQ (TabAreas::indexAt (tabs, point), tab) << point.toString();
}

TEST (ControlTabs, AClickOnAnotherTabTellsEachListenerOnce)
{
    Strip strip;
    CountingListener listener, other;
    // Adding the same listener twice and adding nullptr must be harmless: each real listener is
    // still told once per change.
    strip.tabs.addListener (&listener);
    strip.tabs.addListener (&listener);
    strip.tabs.addListener (&other);
    strip.tabs.addListener (nullptr);
    // A new strip starts with the first tab chosen.
    EXPECT_EQ (strip.tabs.getSelected(), ControlTabs::gpi1Tab);

    // Pressed on GPO, released over GPI 2: the press decides.
    strip.tabs.mouseUp (amplora::test::mouseClick (strip.tabs, { 250.0f, 10.0f }, { 160.0f, 10.0f }));
    // mouseClick builds a press at 250, 10 on GPO and a release at 160, 10 on GPI 2; last records
    // which ControlTabs sent the change.
    EXPECT_EQ (strip.tabs.getSelected(), ControlTabs::gpoTab);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.last, &strip.tabs);
    EXPECT_EQ (other.calls, 1);

    // chooseAt takes a point in component coordinates; the tab already chosen, or a point in a
    // gap, leaves the selection as it is and tells no listener.
    strip.tabs.chooseAt ({ 250.0f, 10.0f });
    strip.tabs.chooseAt ({ 110.0f, 10.0f });
    EXPECT_EQ (strip.tabs.getSelected(), ControlTabs::gpoTab) << "the same tab, or the gap, changes nothing";
    EXPECT_EQ (listener.calls, 1);

    // Once removed, other must stay at one call while listener reaches two.
    strip.tabs.removeListener (&other);
    strip.tabs.chooseAt ({ 60.0f, 10.0f });
    EXPECT_EQ (strip.tabs.getSelected(), ControlTabs::gpi1Tab);
    EXPECT_EQ (listener.calls, 2);
    EXPECT_EQ (other.calls, 1);
}

TEST (ControlTabs, TheChosenTabIsDrawnInAccentTheOthersInGrey)
{
    Strip strip;
    const auto tabs = ControlTabs::tabsFor (320, 22);
    // Each call renders the strip afresh and counts one colour inside one tab's rectangle, rounded
    // to whole pixels.
    const auto pixels = [&] (juce::Colour colour, int tab)
    { return countPixels (amplora::test::render (strip.tabs), colour, tabs[(size_t) tab].toNearestInt()); };

    for (int chosen = 0; chosen < ControlTabs::numTabs; ++chosen)
    {
        strip.tabs.chooseAt (tabs[(size_t) chosen].getCentre());

        for (int tab = 0; tab < ControlTabs::numTabs; ++tab)
        {
            SCOPED_TRACE ("chosen " + juce::String (chosen) + ", tab " + juce::String (tab));
            // Each threshold is checked both ways, so a colour must also stay at or below its
            // limit on the tabs where it does not belong: over 100 accent pixels only on the
            // chosen tab, over 100 light grey and over 5 grey text pixels only on the others.
            EXPECT_EQ (pixels (accent, tab) > 100, tab == chosen) << "outline and text";
            EXPECT_EQ (pixels (lightgrey, tab) > 100, tab != chosen) << "outline";
            EXPECT_EQ (pixels (greyText, tab) > 5, tab != chosen) << "text";
        }
    }
}
