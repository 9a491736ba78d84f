#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The wizard's row of numbered steps: circles joined by lines, the current one in its own
    colour with its number. Drawn into an image of its own whenever the step changes; the
    wizard draws that image where it wants it. */
class WizardStep
{
public:
    /** Spacing of the circles and the image's height, in pixels. */
    static constexpr int Pitch = 40;
    static constexpr int Height = 20;

    WizardStep (int steps, juce::Colour normal, juce::Colour current);

    /** Redraws for a new current step (0 based); nothing when it is already current. */
    void setStep (int step);

    int getStep() const noexcept { return m_Current; }
    int getNumSteps() const noexcept { return m_Steps; }
    const juce::Image& getImage() const noexcept { return m_Image; }

private:
    void draw();

    const int m_Steps;
    int m_Current = -1;
    juce::Image m_Image;
    const juce::Colour m_Normal, m_CurrentColour;

    JUCE_DECLARE_NON_COPYABLE (WizardStep)
};
