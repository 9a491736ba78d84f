/*
 * Checks SetupTabSelector on its own. It covers where boxesFor places the four boxes at 340 by 155
 * and how TabAreas::indexAt hit-tests them. It also checks that listeners hear only real changes
 * and that a click chooses the box where the mouse went down. The remaining tests render the
 * selector: the chosen box is outlined in the accent colour, at most four input and output lines
 * and their cross points are drawn, and snapshots are taken.
 */
#include <gtest/gtest.h>

#include "app/SetupTabSelector.h"
#include "support/MouseClicks.h"
#include "support/Pixels.h"
#include "support/SelectionCounter.h"
#include "support/Snapshots.h"
#include "widgets/ColourScheme.h"
#include "widgets/TabAreas.h"

using amplora::test::countPixels;

namespace
{
// Only pixels of exactly this colour count as the chosen box's outline.
const juce::Colour accent (0xFF0171F1);
const juce::Colour background = juce::Colours::lightgrey;

using CountingListener = amplora::test::SelectionCounter<SetupTabSelector>;
} // namespace

// At 340 by 155 there are three 72 by 72 boxes in a row at x 32, 134 and 236, each 102 apart.
// CONTROL is a 72 by 20 box under MATRIX at y 119. A new selector has this size and selects
// INPUTS.
TEST (SetupTabSelector, BoxesLieWhereTheLayoutPutsThem)
{
    const auto boxes = SetupTabSelector::boxesFor (340, 155);

    EXPECT_EQ (boxes[SetupTabSelector::inputsTab], juce::Rectangle<float> (32.0f, 34.0f, 72.0f, 72.0f));
    EXPECT_EQ (boxes[SetupTabSelector::matrixTab], juce::Rectangle<float> (134.0f, 34.0f, 72.0f, 72.0f));
    EXPECT_EQ (boxes[SetupTabSelector::outputsTab], juce::Rectangle<float> (236.0f, 34.0f, 72.0f, 72.0f));
    EXPECT_EQ (boxes[SetupTabSelector::controlTab], juce::Rectangle<float> (134.0f, 119.0f, 72.0f, 20.0f));

    SetupTabSelector selector;
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (0, 0, 340, 155));
    EXPECT_EQ (selector.getSelected(), SetupTabSelector::inputsTab);
}

TEST (SetupTabSelector, HitTestTakesTheFirstBoxContainingThePoint)
{
    const auto boxes = SetupTabSelector::boxesFor (340, 155);

    // Boxes are half-open. INPUTS spans x from 32 up to but not including 104, and y from 34 up to
    // 106, so 103.9 is inside and 104 is not. A result of -1 means no box.
    const std::pair<juce::Point<float>, int> cases[] = {
        { { 32.0f, 34.0f }, SetupTabSelector::inputsTab }, // top-left corner is inside
        { { 103.9f, 105.9f }, SetupTabSelector::inputsTab },
        { { 104.0f, 60.0f }, -1 }, // right edge is outside
        { { 60.0f, 106.0f }, -1 }, // bottom edge is outside
        { { 120.0f, 60.0f }, -1 }, // between INPUTS and MATRIX
        { { 170.0f, 70.0f }, SetupTabSelector::matrixTab },
        { { 300.0f, 100.0f }, SetupTabSelector::outputsTab },
        { { 170.0f, 112.0f }, -1 }, // between MATRIX and CONTROL
        { { 134.0f, 138.9f }, SetupTabSelector::controlTab },
        { { 170.0f, 20.0f }, -1 }, // the caption above a box
        { { 5.0f, 150.0f }, -1 },
        { { -1.0f, -1.0f }, -1 },
    };

    for (const auto& [point, tab] : cases)
        EXPECT_EQ (TabAreas::indexAt (boxes, point), tab) << point.toString();
}

// The same listener is added twice, and nullptr once, yet each change still calls it only once.
// Choosing the chosen box again or empty area calls nobody, and a removed listener is not called.
TEST (SetupTabSelector, TellsListenersOnceWhenTheChoiceChanges)
{
    SetupTabSelector selector;
    CountingListener listener, other;
    selector.addListener (&listener);
    selector.addListener (&listener);
    selector.addListener (&other);
    selector.addListener (nullptr);

    const juce::Point<float> matrix (170.0f, 70.0f);

    selector.chooseAt (matrix);
    EXPECT_EQ (selector.getSelected(), SetupTabSelector::matrixTab);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.last, &selector);
    EXPECT_EQ (other.calls, 1);

    selector.chooseAt (matrix);
    EXPECT_EQ (listener.calls, 1) << "the same box again is no change";

    selector.chooseAt ({ 120.0f, 60.0f });
    EXPECT_EQ (selector.getSelected(), SetupTabSelector::matrixTab) << "empty area changes nothing";
    EXPECT_EQ (listener.calls, 1);

    selector.removeListener (&other);
    // The point (170, 130) lies inside CONTROL, which spans x 134 to 206 and y 119 to 139.
    selector.chooseAt ({ 170.0f, 130.0f });
    EXPECT_EQ (selector.getSelected(), SetupTabSelector::controlTab);
    EXPECT_EQ (listener.calls, 2);
    EXPECT_EQ (other.calls, 1);
}

TEST (SetupTabSelector, AClickChoosesWhereTheMouseWentDown)
{
    SetupTabSelector selector;
    CountingListener listener;
    selector.addListener (&listener);

    // Pressed on OUTPUTS, released over MATRIX.
    selector.mouseUp (amplora::test::mouseClick (selector, { 270.0f, 70.0f }, { 170.0f, 70.0f }));

    EXPECT_EQ (selector.getSelected(), SetupTabSelector::outputsTab);
    EXPECT_EQ (listener.calls, 1);
}

// Accent pixels are counted inside each box of a fresh render. The chosen box has more than 100
// and the other has none.
TEST (SetupTabSelector, OutlinesTheChosenBoxInAccent)
{
    SetupTabSelector selector;
    const auto boxes = SetupTabSelector::boxesFor (340, 155);
    const auto accentIn = [&] (int tab)
    { return countPixels (amplora::test::render (selector), accent, boxes[(size_t) tab].toNearestInt()); };

    EXPECT_GT (accentIn (SetupTabSelector::inputsTab), 100);
    EXPECT_EQ (accentIn (SetupTabSelector::matrixTab), 0);

    selector.chooseAt ({ 170.0f, 70.0f });
    EXPECT_EQ (accentIn (SetupTabSelector::inputsTab), 0);
    EXPECT_GT (accentIn (SetupTabSelector::matrixTab), 100);
}

// setLineCounts draws at most four lines per side, so 8 by 6 draws 4 by 4, and the getters report
// the drawn counts.
TEST (SetupTabSelector, DrawsOneLineAndOneMarkPerPortUpToFour)
{
    struct Case
    {
        int inputs, outputs, drawnInputs, drawnOutputs;
    };

    const Case cases[] = {
        { 2, 1, 2, 1 }, // KORVA 70
        { 2, 2, 2, 2 },
        { 4, 4, 4, 4 },
        { 8, 6, 4, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " x " + juce::String (c.outputs));
        SetupTabSelector selector;
        selector.setLineCounts (c.inputs, c.outputs);
        EXPECT_EQ (selector.getNumInputs(), c.drawnInputs);
        EXPECT_EQ (selector.getNumOutputs(), c.drawnOutputs);

        const auto image = amplora::test::render (selector);

        for (int line = 0; line < 4; ++line)
        {
            const auto y = selector.proportionOfHeight (0.3f + 0.1f * (float) line);
            EXPECT_EQ (image.getPixelAt (20, y) == background, line < c.drawnInputs) << "input line " << line;
            EXPECT_EQ (image.getPixelAt (320, y) == background, line < c.drawnOutputs) << "output line " << line;

            for (int output = 0; output < 4; ++output)
            {
                // Output 0 sits at 0.4314 × 340 ≈ 146.7, rounded to 147. Each further output is
                // 4.57 percent of the width to the right.
                const auto x = selector.proportionOfWidth (0.4314f + 0.0457f * (float) output);
                const auto square = juce::Rectangle<int> (10, 10).withCentre ({ x, y });
                const bool drawn = line < c.drawnInputs && output < c.drawnOutputs;
                // A 10 by 10 square around a cross point counts as drawn when it holds more than
                // 20 background pixels. Only points where both the input line and the output are
                // drawn may pass.
                EXPECT_EQ (countPixels (image, background, square) > 20, drawn) << "cross point " << line << ", " << output;
            }
        }
    }
}

TEST (Snapshots, SetupTabSelector)
{
    const char* const names[] = { "inputs", "matrix", "outputs", "control" };
    SetupTabSelector selector;

    for (int tab = 0; tab < SetupTabSelector::numTabs; ++tab)
    {
        selector.chooseAt (SetupTabSelector::boxesFor (340, 155)[(size_t) tab].getCentre());
        amplora::test::snapshot (selector, juce::String ("SetupTabSelector-") + names[tab]);
    }

    // Two inputs and one output, the case commented KORVA 70 above, get their own snapshot.
    selector.setLineCounts (2, 1);
    amplora::test::snapshot (selector, "SetupTabSelector-korva70");
}
