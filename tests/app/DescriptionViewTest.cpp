/*
 * Checks how a DescriptionView sizes itself from an Application element. It starts 400 wide, and
 * its height grows when the wrapped description needs more lines at a narrower width.
 */
#include <gtest/gtest.h>

#include "app/DescriptionView.h"

TEST (DescriptionView, HeightFollowsTheDescriptionWrappedAtTheWidth)
{
    const auto words = juce::String::repeatedString ("loudspeaker ", 60);
    const auto application = juce::parseXML ("<Application><Title>Hall</Title><Description>" + words + "</Description></Application>");
    DescriptionView view (*application);

    EXPECT_EQ (view.getAuthor(), "N/A");
    EXPECT_EQ (view.getWidth(), 400);
    const auto wide = view.getHeight();
    // The height is 56 above the description area, plus that area's wrapped height, plus 10 below.
    // The empty description at 25 gives 56 + 0 + 10 = 66.
    EXPECT_EQ (wide, 56 + view.getDescriptionArea().getHeight() + 10);
    EXPECT_LE (view.getDescriptionArea().getWidth(), 380);

    // The description area stays 20 narrower than the view, so halving the width wraps the same
    // words onto more lines.
    view.fitToWidth (200);
    EXPECT_EQ (view.getWidth(), 200);
    EXPECT_LE (view.getDescriptionArea().getWidth(), 180);
    EXPECT_GT (view.getHeight(), wide);

    const auto empty = juce::parseXML ("<Application><Description/></Application>");
    DescriptionView blank (*empty);
    EXPECT_EQ (blank.getHeight(), 66);
}
