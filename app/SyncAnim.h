#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A ring of twelve dots whose brightness runs around clockwise, one dot per tick: shown on a
    device card while its settings are being sent. The owner starts the timer. */
class SyncAnim : public juce::Component,
                 public juce::Timer
{
public:
    static constexpr int FrameIntervalMs = 100;
    static constexpr int numDots = 12;

    explicit SyncAnim (juce::Colour colour);

    /** Whether frames are drawn at all; off at construction. */
    void setRunning (bool shouldRun);
    bool isRunning() const noexcept { return m_Running; }

    /** The alpha a dot gets on the tick that starts at that phase: the three dots just before
        the phase (counting backwards around the ring) are opaque, the rest fade out. */
    static float dotAlpha (int dot, int phase) noexcept;

    float getDotAlpha (int dot) const noexcept { return m_DotAlphas[(size_t) dot]; }
    const juce::Rectangle<float>& getDotBounds (int dot) const noexcept { return m_Dots[(size_t) dot]; }
    int getPhase() const noexcept { return m_Phase; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    bool m_Running = false;
    juce::Colour m_Colour;
    std::array<juce::Rectangle<float>, numDots> m_Dots;
    std::array<float, numDots> m_DotAlphas {};
    int m_Phase = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncAnim)
};
