/*
 * Draws the filter-type button. setType clamps the type; resized then rebuilds the icon path from
 * shape helpers that work in a fixed design space and scales it into the bounds inset by 5;
 * paintButton draws a two-layer rounded face with that path, or the text LIM for the limiter type.
 * Cuts and shelves are drawn facing one way and flipped horizontally for the mirrored types, and
 * the proportional scaleToFit in resized moves a flipped path back into view.
 */
#include "panels/EQTypeButton.h"

#include "widgets/ColourScheme.h"

namespace
{
/** The x at which a shelf of that type reaches its outer level: steeper shelves sooner. */
float shelfEnd (int type)
{
    // Shelf types pair around 6 (2 with 10, 3 with 9, 4 with 8). The remaining shelf types, 5 and
    // 7, take the default.
    switch (type)
    {
        case 2:
        case 10:
            return 30.0f; // 12 dB/oct
        case 3:
        case 9:
            return 40.0f; // 9 dB/oct
        case 4:
        case 8:
            return 50.0f; // 6 dB/oct
        default:
            return 60.0f; // 3 dB/oct
    }
}

void addCut (juce::Path& icon, float controlX, float kneeX)
{
    // A cut rises from the bottom left at y 30 to the top at kneeX, then runs flat to x 70. A
    // smaller controlX and kneeX give a sharper, earlier corner.
    icon.startNewSubPath (0.0f, 30.0f);
    icon.quadraticTo (controlX, 0.0f, kneeX, 0.0f);
    icon.lineTo (70.0f, 0.0f);
}

/** Both branches of a shelf, boosting and cutting, from the middle level at the left. */
void addShelf (juce::Path& icon, float endX)
{
    // middleX lies halfway between the curve's start at x 10 and endX: for endX 30 it is 20, where
    // the upper branch is at y 7.5 and the lower at 22.5.
    const auto middleX = (10.0f + endX) * 0.5f;

    // There are two branches, one to the top (y 0) and one to the bottom (y 30), each leaving from
    // the middle level at y 15.
    for (const auto outer : { 0.0f, 30.0f })
    {
        const auto halfway = (15.0f + outer) * 0.5f;
        icon.startNewSubPath (0.0f, 15.0f);
        icon.lineTo (10.0f, 15.0f);
        icon.quadraticTo ((10.0f + middleX) * 0.5f, 15.0f, middleX, halfway);
        icon.quadraticTo ((middleX + endX) * 0.5f, outer, endX, outer);
        icon.lineTo (70.0f, outer);
    }
}

/** A peak and a dip centred on x 110, on a base line at y 35. */
void addBells (juce::Path& icon)
{
    // Each curve leaves the base at x 40, reaches y 5 for the peak or y 65 for the dip at x 110,
    // and returns at x 180.
    for (const auto extreme : { 5.0f, 65.0f })
    {
        icon.startNewSubPath (40.0f, 35.0f);
        icon.cubicTo (80.0f, 35.0f, 95.0f, extreme, 110.0f, extreme);
        icon.cubicTo (125.0f, extreme, 140.0f, 35.0f, 180.0f, 35.0f);
    }
}

bool isMirrored (int type)
{
    // Mirrored types reuse their partner's shape flipped: cuts 12 and 11 draw like 0 and 1, and
    // shelves 2..5 draw like 10..7.
    return (type >= 2 && type <= 5) || type == 11 || type == 12;
}
} // namespace

EQTypeButton::EQTypeButton()
    : juce::Button ({})
{
    setType (bandType);
}

void EQTypeButton::setType (int type)
{
    // Anything outside 0..limiterType is stored as the band type, so getType only ever returns
    // 0..13. resized is called because the icon depends on the type.
    m_type = (type >= 0 && type <= limiterType) ? type : bandType;
    resized();
    repaint();
}

juce::Path EQTypeButton::makeIcon (int type)
{
    juce::Path icon;

    switch (type)
    {
        case 0:
        case 12:
            addCut (icon, 10.0f, 25.0f);
            break;
        case 1:
        case 11:
            addCut (icon, 20.0f, 40.0f);
            break;
        case limiterType:
            icon.startNewSubPath (0.0f, 30.0f);
            icon.lineTo (25.0f, 30.0f);
            icon.lineTo (45.0f, 0.0f);
            icon.lineTo (70.0f, 0.0f);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
            addShelf (icon, shelfEnd (type));
            break;
        default:
            addBells (icon);
            break;
    }

    if (isMirrored (type))
        icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    return icon;
}

void EQTypeButton::resized()
{
    m_icon = makeIcon (m_type);

    // The icon is fitted inside a 5-pixel margin. A button 10 pixels or less in either dimension
    // leaves an empty area, and the path then stays in design coordinates.
    const auto area = getLocalBounds().toFloat().reduced (5.0f);

    if (! area.isEmpty())
        m_icon.scaleToFit (area.getX(), area.getY(), area.getWidth(), area.getHeight(), true);
}

void EQTypeButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();
    // The corner radius and inset scale with height: at 50 px they are 10 and 2, so the face's
    // radius of 8 keeps the two outlines concentric.
    const auto corner = h / 5.0f;
    const auto inset = h / 25.0f;

    g.setGradientFill ({ juce::Colours::grey.withAlpha (0.3f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.3f), 0.0f, h, false });
    g.fillRoundedRectangle (bounds, corner);

    const auto face = bounds.reduced (inset);
    const auto accent = ColourScheme::findAccent (*this);
    g.setGradientFill ({ accent.brighter (0.2f), 0.0f, face.getY(), accent.darker (0.2f), 0.0f, face.getBottom(), false });
    g.fillRoundedRectangle (face, corner - inset);

    // A translucent black layer darkens the face while the button is held down.
    if (isButtonDown)
    {
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillRoundedRectangle (face, corner - inset);
    }

    g.setColour (juce::Colours::white);

    if (m_type == limiterType)
    {
        // The text is half the button's height, capped at 16.
        g.setFont (juce::Font (juce::jmin (16.0f, h * 0.5f), juce::Font::bold));
        g.drawText ("LIM", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    g.strokePath (m_icon, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
