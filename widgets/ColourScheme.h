#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's one colour scheme: a light grey body, a blue accent and black combo-box
    arrows, installed into a look-and-feel. Nothing is made of this class. */
class ColourScheme
{
public:
    ColourScheme() = delete;

    /** The program's own colour id: selected, active and highlighted states read the accent
        colour through it with juce::Component::findColour. */
    static constexpr int accentColourId = 0x100b000;

    static inline const juce::Colour accentColour { 0xFF0171F1 };

    /** Sets the scheme's colours on the look-and-feel; applying it twice changes nothing.
        A JUCE 7 default (dark) look-and-feel is first given a light palette made of the
        scheme's colours, so that widgets left in that look stay readable on white panels. */
    static void applyColourScheme (juce::LookAndFeel& laf);

    /** The accent colour as the component sees it, or the scheme's accent when nothing
        around the component has the scheme applied. */
    static juce::Colour findAccent (const juce::Component& component);
};
