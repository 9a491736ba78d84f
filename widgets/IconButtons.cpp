/*
 * Draws the program's icon buttons in code. Each paintButton packs the button's enabled, hover,
 * pressed and toggle state into an IconState. It passes that state, together with the accent from
 * ColourScheme::findAccent, to the button's static coloursFor, then paints its shape in the
 * returned background and symbol colours. Because coloursFor needs no button, the colour choice
 * can be checked apart from any painting. Two shared policies pick the colours: press colours for
 * buttons that act on a click, and toggle colours for buttons that stay on.
 */
#include "widgets/IconButtons.h"

#include "widgets/ColourScheme.h"

namespace
{
IconState stateOf (const juce::Button& button, bool over, bool down)
{
    // Enabled and toggle state come from the button itself, while hover and press come from the
    // paint arguments.
    return { button.isEnabled(), over, down, button.getToggleState() };
}

/** Grey when pressed, light grey under the mouse, and the active symbol colour in both. */
IconColours pressColours (IconState state, juce::Colour restBackground, juce::Colour restSymbol, juce::Colour activeSymbol)
{
    // Down is checked before over, so a button pressed under the mouse gets the pressed grey.
    // Enabled is not looked at here; GetSettingsButton handles its disabled look before calling
    // this.
    if (state.down)
        return { juce::Colours::grey, activeSymbol };

    if (state.over)
        return { juce::Colours::lightgrey, activeSymbol };

    return { restBackground, restSymbol };
}

/** Light grey and accent while pressed or toggled on; only the symbol changes under the mouse. */
IconColours toggleColours (IconState state, juce::Colour accent)
{
    // Enabled is ignored, so a disabled but toggled button still shows the on look.
    if (state.down || state.toggled)
        return { juce::Colours::lightgrey, accent };

    if (state.over)
        return { juce::Colours::transparentWhite, accent };

    return { juce::Colours::transparentWhite, juce::Colours::darkgrey };
}

void fillBackground (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area, corner);
}
/** The plus and the cross: two strokes a sixth of the height wide on a rounded background. */
void paintTwoStrokes (juce::Graphics& g, const juce::Button& button, IconColours colours, juce::Line<float> first, juce::Line<float> second)
{
    // The plus and the cross fill the whole button, with a corner radius of a quarter of its
    // height. A 24 px tall button gets 6 px corners and 4 px strokes.
    const auto bounds = button.getLocalBounds().toFloat();
    const auto h = bounds.getHeight();

    fillBackground (g, bounds, h / 4.0f, colours.background);

    g.setColour (colours.symbol);
    g.drawLine (first, h / 6.0f);
    g.drawLine (second, h / 6.0f);
}
} // namespace

//==============================================================================
PasswordButton::PasswordButton()
{
    setTooltip ("Lock settings with password\nCTRL + L");
}

IconColours PasswordButton::coloursFor (IconState state, juce::Colour accent)
{
    auto colours = pressColours (state, juce::Colours::white, juce::Colours::grey, accent);

    // Toggling recolours only the symbol: a locked padlock at rest keeps its white background but
    // turns its body to the accent.
    if (state.toggled)
        colours.symbol = accent;

    return colours;
}

void PasswordButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto colours = coloursFor (stateOf (*this, isMouseOverButton, isButtonDown), ColourScheme::findAccent (*this));
    // Both colours are kept because the background colour is needed again afterwards, to cut the
    // keyhole out of the body.
    m_background = colours.background;
    m_foreground = colours.symbol;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The background leaves 2 px free at the right and bottom. Its corner radius is a quarter of
    // the remaining height.
    fillBackground (g, { 0.0f, 0.0f, w - 2.0f, h - 2.0f }, (h - 2.0f) / 4.0f, m_background);

    g.setColour (m_foreground);
    // The body fills the lower part from y 8, and the shackle is an outlined ellipse at the top
    // whose line width is an eighth of the inset height.
    g.fillRoundedRectangle (2.0f, 8.0f, w - 6.0f, h - 11.0f, (h - 2.0f) / 8.0f);
    g.drawEllipse (5.0f, 2.0f, w - 12.0f, h - 12.0f, (h - 2.0f) / 8.0f);

    // The keyhole is cut by painting the background colour over the middle of the body. For a 26
    // px tall button, it is a 3 x 5 px slot from y 13 to 18.
    g.setColour (m_background);
    g.fillRect ((w - 2.0f) / 2.0f - 1.5f, (h - 2.0f) / 2.0f + 1.0f, 3.0f, 5.0f);
}

//==============================================================================
GetSettingsButton::GetSettingsButton()
    : juce::Button ({})
{
    setTooltip ("Get settings from connected Korva\nCTRL + G");
}

IconColours GetSettingsButton::coloursFor (IconState state, juce::Colour accent)
{
    // A disabled button shows a fixed light grey symbol, however the mouse hovers or presses.
    if (! state.enabled)
        return { juce::Colours::transparentWhite, juce::Colours::lightgrey };

    return pressColours (state, juce::Colours::transparentWhite, juce::Colours::grey, accent);
}

void GetSettingsButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto colours = coloursFor (stateOf (*this, isMouseOverButton, isButtonDown), ColourScheme::findAccent (*this));
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto lineWidth = (h - 2.0f) / 8.0f;

    fillBackground (g, { 0.0f, 0.0f, w - 2.0f, h - 2.0f }, (h - 2.0f) / 4.0f, colours.background);

    juce::Path arrow;
    // The shaft runs from y 1 to h - 7 with a 14 px wide, 6 px long head. The bar is drawn 2 px
    // lower, at h - 5, so for h = 26 the tip stops at 19 and the bar sits at 21.
    arrow.addArrow ({ (w - 2.0f) / 2.0f, 1.0f, (w - 2.0f) / 2.0f, h - 7.0f }, lineWidth, 14.0f, 6.0f);

    g.setColour (colours.symbol);
    g.fillPath (arrow);
    g.drawLine (2.0f, h - 5.0f, w - 4.0f, h - 5.0f, lineWidth);
}

//==============================================================================
AddButton::AddButton()
    : juce::Button ({})
{
    setTooltip ("Add new device\nCTRL + N");
}

IconColours AddButton::coloursFor (IconState state, juce::Colour accent)
{
    return pressColours (state, juce::Colours::transparentWhite, juce::Colours::grey, accent);
}

void AddButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The plus spans the full button, less 2 px at each end, through its centre lines.
    paintTwoStrokes (g,
                     *this,
                     coloursFor (stateOf (*this, isMouseOverButton, isButtonDown), ColourScheme::findAccent (*this)),
                     { w / 2.0f, 2.0f, w / 2.0f, h - 2.0f },
                     { 2.0f, h / 2.0f, w - 2.0f, h / 2.0f });
}

//==============================================================================
DeleteButton::DeleteButton()
    : juce::Button ({})
{
    setTooltip ("Delete device\nCTRL + D");
}

IconColours DeleteButton::coloursFor (IconState state, juce::Colour)
{
    // The accent is ignored: hovering and pressing turn the cross dark red.
    return pressColours (state, juce::Colours::transparentWhite, juce::Colours::grey, juce::Colours::darkred);
}

void DeleteButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The cross runs corner to corner, 4 px in from each edge.
    paintTwoStrokes (g,
                     *this,
                     coloursFor (stateOf (*this, isMouseOverButton, isButtonDown), ColourScheme::findAccent (*this)),
                     { 4.0f, 4.0f, w - 4.0f, h - 4.0f },
                     { w - 4.0f, 4.0f, 4.0f, h - 4.0f });
}

//==============================================================================
InfoButton::InfoButton()
    : juce::Button ({})
{
    // Clicking flips the toggle state, which is what makes the toggled branch of toggleColours
    // apply.
    setClickingTogglesState (true);
}

IconColours InfoButton::coloursFor (IconState state, juce::Colour accent)
{
    return toggleColours (state, accent);
}

void InfoButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto colours = coloursFor (stateOf (*this, isMouseOverButton, isButtonDown), ColourScheme::findAccent (*this));
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();

    fillBackground (g, bounds, h / 4.0f, colours.background);

    g.setColour (colours.symbol);
    g.drawRoundedRectangle (bounds.reduced (1.0f), h / 4.0f, 1.0f);
    g.setFont (juce::Font (h - 1.0f, juce::Font::bold));
    // The font is nearly the button's full height, so the glyph is centred in the bounds inset by
    // 4 px rather than by the outline's 1 px.
    g.drawText ("i", getLocalBounds().reduced (4), juce::Justification::centred, false);
}

//==============================================================================
EditButton::EditButton()
    : juce::Button ({})
{
    setClickingTogglesState (true);

    // Drawn in an 80 x 80 design square; resized() maps them onto the button.
    m_box.startNewSubPath (80.0f, 24.0f);
    m_box.lineTo (80.0f, 80.0f);
    m_box.lineTo (0.0f, 80.0f);
    m_box.lineTo (0.0f, 0.0f);
    m_box.lineTo (56.0f, 0.0f);

    m_pencil.startNewSubPath (72.0f, 18.0f);
    m_pencil.lineTo (32.0f, 60.0f);
    m_pencil.lineTo (22.0f, 60.0f);
    m_pencil.lineTo (22.0f, 50.0f);
    m_pencil.lineTo (62.0f, 8.0f);

    m_nib.startNewSubPath (68.0f, 0.0f);
    m_nib.lineTo (80.0f, 12.0f);
}

IconColours EditButton::coloursFor (IconState state, juce::Colour accent)
{
    return toggleColours (state, accent);
}

juce::AffineTransform EditButton::outlineTransform (juce::Rectangle<int> bounds)
{
    // The 80 x 80 design square is fitted without distortion. A 42 x 42 button gives a 40 x 40
    // area and a scale of 0.5; a 62 x 42 one gives the same scale, centred 10 px further right.
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .getTransformToFit ({ 0.0f, 0.0f, 80.0f, 80.0f }, bounds.reduced (1).toFloat());
}

void EditButton::resized()
{
    // The transform is cached here and reused by every paint. Before the first resize it is the
    // default identity, so the paths would paint at their 80 px design size.
    m_transform = outlineTransform (getLocalBounds());
}

void EditButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto colours = coloursFor (stateOf (*this, isMouseOverButton, isButtonDown), ColourScheme::findAccent (*this));

    fillBackground (g, getLocalBounds().toFloat(), 1.0f, colours.background);

    g.setColour (colours.symbol);
    g.strokePath (m_box, { 0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded }, m_transform);
    g.strokePath (m_pencil, { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt }, m_transform);
    g.strokePath (m_nib, { 1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt }, m_transform);

    // The veil goes over everything already drawn, so a disabled button is washed out in whatever
    // state it shows.
    if (! isEnabled())
        g.fillAll (juce::Colours::white.withAlpha (0.5f));
}
