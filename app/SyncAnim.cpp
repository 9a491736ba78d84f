/*
 * resized places twelve dots on a ring; each tick recomputes their alphas from the phase and then
 * advances the phase, and paint draws nothing unless running.
 */
#include "app/SyncAnim.h"

SyncAnim::SyncAnim (juce::Colour colour)
    : m_Colour (colour)
{
}

void SyncAnim::setRunning (bool shouldRun)
{
    m_Running = shouldRun;
    repaint();
}

float SyncAnim::dotAlpha (int dot, int phase) noexcept
{
    // The double modulo keeps steps in 0..11 even when dot < phase; steps 9 to 11 reach alpha 1,
    // and the dot at the phase gets 0.25.
    const auto steps = ((dot - phase) % numDots + numDots) % numDots;
    return juce::jmin (1.0f, 0.25f + (float) steps / (float) numDots);
}

void SyncAnim::paint (juce::Graphics& g)
{
    if (! m_Running)
        return;

    for (size_t i = 0; i < m_Dots.size(); ++i)
    {
        g.setColour (m_Colour.withAlpha (m_DotAlphas[i]));
        g.fillEllipse (m_Dots[i]);
    }
}

void SyncAnim::resized()
{
    const auto h = (float) getHeight();
    const auto diameter = h / 8.0f;
    const auto radius = h / 2.0f - diameter;

    for (size_t i = 0; i < m_Dots.size(); ++i)
    {
        // Dots are thirty degrees apart; with y pointing down, rising angles run clockwise.
        const auto angle = (float) i * juce::MathConstants<float>::pi / 6.0f;
        const juce::Point<float> centre (h / 2.0f + radius * std::cos (angle), h / 2.0f + radius * std::sin (angle));
        m_Dots[i] = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }
}

void SyncAnim::timerCallback()
{
    for (int dot = 0; dot < numDots; ++dot)
        m_DotAlphas[(size_t) dot] = dotAlpha (dot, m_Phase);

    m_Phase = (m_Phase + 1) % numDots;
    repaint();
}
