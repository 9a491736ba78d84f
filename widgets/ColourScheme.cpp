/*
 * Installs the program's light colour scheme into a look-and-feel, and lets widgets read back its
 * accent. applyColourScheme first rebases a LookAndFeel_V4 onto a light palette, then writes the
 * fixed colour rows over it, so the rows take precedence over the palette. findAccent falls back
 * to the constant accent when neither the component nor its look-and-feel has the accent id set.
 */
#include "widgets/ColourScheme.h"

#include <array>

namespace
{
struct ColourRow
{
    int colourId;
    juce::Colour colour;
};

/** The dark default of JUCE 7 would draw white text on the program's white panels: give it a
    light palette of the scheme's own colours instead. */
void makeReadableOnWhite (juce::LookAndFeel_V4& laf)
{
    const auto accent = ColourScheme::accentColour;

    laf.setColourScheme ({ juce::Colours::lightgrey, // window background
                           juce::Colours::white, // widget background
                           juce::Colours::white, // menu background
                           juce::Colours::grey, // outline
                           juce::Colours::black, // default text
                           juce::Colours::lightgrey, // default fill
                           juce::Colours::white, // highlighted text
                           accent, // highlighted fill
                           juce::Colours::black }); // menu text
}
} // namespace

void ColourScheme::applyColourScheme (juce::LookAndFeel& laf)
{
    // The lambda builds the table once, on the first call, and later calls reuse it. The rows hold
    // only constants, so applying the scheme again writes the same values.
    static const std::array<ColourRow, 12> standardColours = []
    {
        const auto accent = accentColour;
        const auto pressed = juce::Colours::lightgrey.darker (0.4f);
        const auto light = accent.brighter (0.4f);

        return std::array<ColourRow, 12> { {
            { juce::TextButton::buttonColourId, juce::Colours::lightgrey },
            { juce::TextButton::buttonOnColourId, pressed },
            { juce::TextEditor::highlightColourId, light },
            { juce::TextEditor::focusedOutlineColourId, accent },
            { juce::ResizableWindow::backgroundColourId, juce::Colours::lightgrey },
            { juce::PopupMenu::highlightedBackgroundColourId, pressed },
            { juce::ComboBox::buttonColourId, accent },
            { juce::Slider::thumbColourId, light },
            { accentColourId, accent },
            { juce::ComboBox::buttonColourId, accent },
            { juce::Slider::textBoxHighlightColourId, light },
            { juce::ComboBox::arrowColourId, juce::Colours::black },
        } };
    }();

    // The palette must go first: setColourScheme re-initialises the V4 colours. Called after the
    // loop, it would overwrite every row whose id it also sets.
    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&laf))
        makeReadableOnWhite (*v4);

    for (const auto& row : standardColours)
        laf.setColour (row.colourId, row.colour);
}

juce::Colour ColourScheme::findAccent (const juce::Component& component)
{
    // An accent is read back only if the id was set on the component or its look-and-feel.
    // Otherwise the constant accent is returned, so the result never depends on whatever
    // findColour yields for an id nobody set.
    if (component.isColourSpecified (accentColourId) || component.getLookAndFeel().isColourSpecified (accentColourId))
        return component.findColour (accentColourId);

    return accentColour;
}
