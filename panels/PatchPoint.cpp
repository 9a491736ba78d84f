/*
 * Carries out a matrix cross point's state changes and drawing: toggle and changeGain change the
 * on state or gain and tell the listeners, while setState loads values read from the effect
 * without telling anyone.
 */
#include "panels/PatchPoint.h"

#include "panels/MatrixEffect.h"

PatchPoint::PatchPoint (int index, bool visible) noexcept
    : m_index (index),
      m_visible (visible)
{
}

float PatchPoint::getShownGain() const noexcept
{
    // An off point at or below MatrixEffect::offGainDb shows 0 dB; an on point, or an off point
    // above that gain, shows its stored gain.
    return ! m_on && m_gain <= MatrixEffect::offGainDb ? 0.0f : m_gain;
}

void PatchPoint::setState (bool on, float gain) noexcept
{
    m_on = on;
    m_gain = gain;
}

void PatchPoint::toggle()
{
    m_on = ! m_on;

    if (m_on && m_gain <= MatrixEffect::offGainDb)
        m_gain = 0.0f;

    notifyListeners();
}

void PatchPoint::changeGain (float dB)
{
    if (m_gain == dB) // gains are whole multiples of 0.5 dB, exact in a float
        return;

    m_gain = dB;
    notifyListeners();
}

void PatchPoint::notifyListeners()
{
    m_listeners.call ([this] (Listener& listener)
                      { listener.PatchPointChanged (this); });
}

void PatchPoint::paint (juce::Graphics& g, juce::Rectangle<float> cell, juce::Colour normal, juce::Colour selected) const
{
    if (! m_visible)
        return;

    g.setColour (m_selected ? selected : normal);
    g.drawRect (cell, 2.0f);

    // The don't-care fill wins over the dot, so a point on a GPI-driven output shows no dot even
    // when it is on.
    if (m_dontCare)
    {
        g.setColour (normal.withAlpha (0.6f));
        g.fillRect (cell);
    }
    else if (m_on)
    {
        g.setColour (m_selected ? juce::Colours::black : normal.darker (0.4f));
        g.fillEllipse (cell.reduced (juce::jmin (6.0f, cell.getWidth() / 2.0f), juce::jmin (6.0f, cell.getHeight() / 2.0f)));
    }
}
