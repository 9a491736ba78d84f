#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The filter-shape button of one EQ band: a rounded accent face showing the shape of the
    band's filter type (0..12, the order of the EQ type popup), or "LIM" for the limiter. */
class EQTypeButton : public juce::Button
{
public:
    static constexpr int bandType = 6;
    static constexpr int limiterType = 13;

    /** Shows the band filter. */
    EQTypeButton();

    /** A type outside 0..13 shows as the band filter, the type it then reports. */
    void setType (int type);
    int getType() const noexcept { return m_type; }

    /** The shape of a type, in its own design space (x to the right, y downward). */
    static juce::Path makeIcon (int type);

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    int m_type = bandType;
    juce::Path m_icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQTypeButton)
};
