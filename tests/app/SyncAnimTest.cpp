/*
 * Checks SyncAnim, a ring of dots whose brightness trails a phase that each timer tick advances.
 * It tests dotAlpha for a dot k steps ahead of the phase, the dots' positions on a 30 by 30
 * component, how ticks move the opaque dots round the ring, and that nothing is painted until
 * setRunning(true).
 */
#include <gtest/gtest.h>

#include "app/SyncAnim.h"

namespace
{
/** The dots drawn fully opaque, in ring order. */
std::vector<int> opaqueDots (const SyncAnim& anim)
{
    std::vector<int> dots;
    for (int i = 0; i < SyncAnim::numDots; ++i)
        if (anim.getDotAlpha (i) >= 1.0f)
            dots.push_back (i);
    return dots;
}
} // namespace

// A dot k steps ahead of the phase has alpha 0.25 + k/12, so k = 8 gives 0.25 + 8/12. It reaches 1
// at k = 9 and stays 1 for k = 10 and 11. The modulo wraps the index round the ring.
TEST (SyncAnim, BrightnessFadesBehindThreeOpaqueDots)
{
    for (int phase : { 0, 5, 11 })
    {
        SCOPED_TRACE (phase);
        EXPECT_FLOAT_EQ (SyncAnim::dotAlpha (phase, phase), 0.25f);
        EXPECT_FLOAT_EQ (SyncAnim::dotAlpha ((phase + 1) % 12, phase), 0.25f + 1.0f / 12.0f);
        EXPECT_FLOAT_EQ (SyncAnim::dotAlpha ((phase + 8) % 12, phase), 0.25f + 8.0f / 12.0f);

        for (int k : { 9, 10, 11 })
            EXPECT_FLOAT_EQ (SyncAnim::dotAlpha ((phase + k) % 12, phase), 1.0f);
    }
}

TEST (SyncAnim, EachTickMovesTheBrightDotsOneStepClockwise)
{
    SyncAnim anim (juce::Colours::orange);
    anim.setSize (30, 30);

    // Dots follow increasing angles; with y growing downwards that is clockwise on screen:
    // dot 0 right of the centre, dot 3 below it.
    EXPECT_NEAR (anim.getDotBounds (0).getCentreX(), 26.25f, 0.01f);
    EXPECT_NEAR (anim.getDotBounds (0).getCentreY(), 15.0f, 0.01f);
    EXPECT_NEAR (anim.getDotBounds (3).getCentreX(), 15.0f, 0.01f);
    EXPECT_NEAR (anim.getDotBounds (3).getCentreY(), 26.25f, 0.01f);
    EXPECT_FLOAT_EQ (anim.getDotBounds (0).getWidth(), 30.0f / 8.0f);

    anim.timerCallback();
    EXPECT_EQ (opaqueDots (anim), (std::vector<int> { 9, 10, 11 }));

    anim.timerCallback();
    EXPECT_EQ (opaqueDots (anim), (std::vector<int> { 0, 10, 11 }));

    // A full turn of numDots ticks brings back the same three opaque dots.
    for (int i = 0; i < SyncAnim::numDots; ++i)
        anim.timerCallback();
    EXPECT_EQ (anim.getPhase(), 2);
    EXPECT_EQ (opaqueDots (anim), (std::vector<int> { 0, 10, 11 }));
}

// The pixel at (26, 15) lies inside dot 0. It stays fully transparent after a tick until
// setRunning(true), and is painted after.
TEST (SyncAnim, DrawsNothingUntilRunning)
{
    SyncAnim anim (juce::Colours::orange);
    anim.setSize (30, 30);
    anim.timerCallback();

    const auto dotPixel = [&anim]
    {
        const auto image = anim.createComponentSnapshot (anim.getLocalBounds());
        return image.getPixelAt (26, 15);
    };

    EXPECT_EQ (dotPixel().getAlpha(), 0);

    anim.setRunning (true);
    EXPECT_GT (dotPixel().getAlpha(), 0);
}
