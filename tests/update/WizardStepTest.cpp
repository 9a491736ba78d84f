#include <gtest/gtest.h>

#include "update/WizardStep.h"

namespace
{
const juce::Colour normal = juce::Colours::lightgrey;
const juce::Colour current (0xff0171f1);

/** The colour at the rim of step k's circle: its left-most point, on the 2-pixel line. */
juce::Colour rimOf (const WizardStep& steps, int k)
{
    return steps.getImage().getPixelAt (k * WizardStep::Pitch + 1, 10);
}
} // namespace

TEST (WizardStep, DrawsTheCurrentStepInItsColourAndTheOthersPlain)
{
    WizardStep steps (5, normal, current);
    EXPECT_EQ (steps.getImage().getWidth(), 180);
    EXPECT_EQ (steps.getImage().getHeight(), 20);
    EXPECT_EQ (steps.getStep(), -1);

    for (int step : { 0, 3, 4 })
    {
        steps.setStep (step);

        for (int k = 0; k < 5; ++k)
        {
            const auto rim = rimOf (steps, k);
            const auto expected = k == step ? current : normal;
            EXPECT_GT (rim.getAlpha(), 128) << "step " << step << ", circle " << k;
            EXPECT_NEAR (rim.getBlue(), expected.getBlue(), 40) << "step " << step << ", circle " << k;
            EXPECT_NEAR (rim.getRed(), expected.getRed(), 40) << "step " << step << ", circle " << k;
        }

        // Joined by plain lines, transparent elsewhere.
        EXPECT_EQ (steps.getImage().getPixelAt (30, 10).getRed(), normal.getRed());
        EXPECT_EQ (steps.getImage().getPixelAt (30, 2).getAlpha(), 0);
    }
}

TEST (WizardStep, SettingTheCurrentStepAgainDrawsNothing)
{
    WizardStep steps (5, normal, current);
    steps.setStep (2);

    // The image is shared: a mark made on it survives only if nothing is redrawn.
    juce::Image image (steps.getImage());
    image.setPixelAt (0, 0, juce::Colours::red);

    steps.setStep (2);
    EXPECT_EQ (steps.getImage().getPixelAt (0, 0), juce::Colours::red);

    steps.setStep (3);
    EXPECT_EQ (steps.getImage().getPixelAt (0, 0).getAlpha(), 0);
}
