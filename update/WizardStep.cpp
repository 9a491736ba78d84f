/*
 * Keeps a row of numbered step circles drawn into a private ARGB image. setStep redraws the image
 * only when the step changes. Until a first setStep with a step other than -1, the image stays
 * cleared and fully transparent.
 */
#include "update/WizardStep.h"

// Step k's circle starts at k * Pitch. With 3 steps the image is 3 * 40 - 20 = 100 px wide, so the
// last circle's 20 px ends exactly at the right edge.
WizardStep::WizardStep (int steps, juce::Colour normal, juce::Colour current)
    : m_Steps (juce::jmax (1, steps)),
      m_Image (juce::Image::ARGB, m_Steps * Pitch - Pitch / 2, Height, true),
      m_Normal (normal),
      m_CurrentColour (current)
{
}

void WizardStep::setStep (int step)
{
    if (step == m_Current)
        return;

    m_Current = step;
    draw();
}

void WizardStep::draw()
{
    m_Image.clear (m_Image.getBounds());
    juce::Graphics g (m_Image);
    g.setFont (juce::Font (16.0f)); // the plain typeface the rest of the program draws with

    for (int k = 0; k < m_Steps; ++k)
    {
        const auto left = (float) (k * Pitch);
        const bool isCurrent = k == m_Current;
        g.setColour (isCurrent ? m_CurrentColour : m_Normal);
        g.drawEllipse (left + 1.0f, 1.0f, 18.0f, 18.0f, 2.0f);

        if (isCurrent)
            g.drawText (juce::String (k + 1), k * Pitch, 0, Height, Height, juce::Justification::centred, false);

        if (k + 1 < m_Steps)
        {
            g.setColour (m_Normal);
            // The joining line runs from the right edge of this circle (left + 20) to the next
            // circle's left edge, so it is 20 px long.
            g.drawLine (left + 20.0f, 10.0f, (float) ((k + 1) * Pitch), 10.0f, 2.0f);
        }
    }
}
