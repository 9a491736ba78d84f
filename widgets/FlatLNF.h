#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The flat look of the setup panels' widgets: thin accent tick boxes, framed combo boxes
    with a two-triangle arrow, and bar sliders drawn as a plain field (their value is read
    from the text box). Apply ColourScheme::applyColourScheme to it after making it. */
class FlatLNF : public juce::LookAndFeel_V3
{
public:
    FlatLNF() = default;

    void drawTickBox (juce::Graphics& g,
                      juce::Component& button,
                      float x,
                      float y,
                      float w,
                      float h,
                      bool ticked,
                      bool isEnabled,
                      bool isMouseOverButton,
                      bool isButtonDown) override;

    void drawComboBox (juce::Graphics& g,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox& box) override;

    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** The caller owns the label, as with JUCE's own. */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatLNF)
};
