/*
 * Draws the device's signal path as boxes and turns a click into a choice of box. resized lays the
 * boxes out through boxesFor, and paint and chooseAt both read that layout. paint works in layers:
 * lines, then white box fills over them, then outlines, captions and port marks, so each later
 * layer covers the earlier ones.
 */
#include "app/SetupTabSelector.h"

#include "widgets/ColourScheme.h"
#include "widgets/TabAreas.h"

namespace
{
constexpr int maxLines = 4;
constexpr float boxSide = 72.0f;
constexpr float boxCorner = 5.0f;

/** As juce::Component::proportionOfWidth and proportionOfHeight round. */
int proportionOf (int length, float proportion)
{
    // This rounds the way the component's own proportion methods do, so the static boxesFor puts
    // boxes where paint and lineY, which use those methods, expect them.
    return juce::roundToInt ((float) length * proportion);
}
} // namespace

SetupTabSelector::SetupTabSelector()
{
    // setSize calls resized, which fills m_boxes; until then every box is empty.
    setSize (340, 155);
}

void SetupTabSelector::addListener (Listener* listener)
{
    if (listener != nullptr)
        m_listeners.add (listener);
}

void SetupTabSelector::removeListener (Listener* listener)
{
    m_listeners.remove (listener);
}

void SetupTabSelector::setLineCounts (int inputs, int outputs)
{
    // Both counts are clamped to 0..maxLines: six inputs draw four lines, and a negative count
    // draws none.
    m_numInputs = juce::jlimit (0, maxLines, inputs);
    m_numOutputs = juce::jlimit (0, maxLines, outputs);
    repaint();
}

SetupTabSelector::Boxes SetupTabSelector::boxesFor (int width, int height)
{
    // Subtracting half of boxSide centres each box on its proportion. At 340 x 155 the box tops
    // are at 70 - 36 = 34, and the columns start at 32, 134 and 236. The 20-high CONTROL box is
    // centred at 0.83 of the height, so its top is 129 - 10 = 119.
    const auto top = (float) (proportionOf (height, 0.45f) - 36);
    const auto column = [width] (float proportion)
    { return (float) (proportionOf (width, proportion) - 36); };

    return { { { column (0.2f), top, boxSide, boxSide },
               { column (0.5f), top, boxSide, boxSide },
               { column (0.8f), top, boxSide, boxSide },
               { column (0.5f), (float) (proportionOf (height, 0.83f) - 10), boxSide, 20.0f } } };
}

void SetupTabSelector::chooseAt (juce::Point<float> point)
{
    // Listeners are told only when TabAreas::chooseAt returns true; the repaint below runs either
    // way.
    if (TabAreas::chooseAt (m_boxes, point, m_selected))
        m_listeners.call ([this] (Listener& listener)
                          { listener.selectionChanged (this); });

    repaint();
}

void SetupTabSelector::resized()
{
    m_boxes = boxesFor (getWidth(), getHeight());
}

void SetupTabSelector::mouseUp (const juce::MouseEvent& event)
{
    // The press position decides the box, not the release, so dragging away before letting go
    // still picks where the press began.
    chooseAt (event.mouseDownPosition);
}

int SetupTabSelector::lineY (int line) const
{
    return proportionOfHeight (0.3f + 0.1f * (float) line);
}

void SetupTabSelector::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    const auto accent = ColourScheme::findAccent (*this);

    g.fillAll (juce::Colours::white);
    paintLinesAndBoxes (g, background, accent);
    paintCaptions (g, background, accent);
    paintPortMarks (g, background);
}

void SetupTabSelector::paintLinesAndBoxes (juce::Graphics& g, juce::Colour background, juce::Colour accent)
{
    const auto middle = (float) proportionOfWidth (0.5f);
    g.setColour (background);

    for (int input = 0; input < m_numInputs; ++input)
        g.drawHorizontalLine (lineY (input), 10.0f, middle);

    for (int output = 0; output < m_numOutputs; ++output)
        g.drawHorizontalLine (lineY (output), middle, (float) getWidth() - 10.0f);

    g.setColour (juce::Colours::white);

    // The white fill hides the lines inside each box, so the lines seem to join the boxes' edges.
    for (const auto& box : m_boxes)
        g.fillRoundedRectangle (box, boxCorner);

    for (int tab = 0; tab < numTabs; ++tab)
    {
        g.setColour (tab == m_selected ? accent : background);
        g.drawRoundedRectangle (m_boxes[(size_t) tab], tab == controlTab ? 3.0f : boxCorner, 3.0f);
    }
}

void SetupTabSelector::paintCaptions (juce::Graphics& g, juce::Colour background, juce::Colour accent)
{
    const auto captionColour = [&] (int tab)
    { return tab == m_selected ? accent : background.darker (0.4f); };
    const char* const captions[] = { "INPUTS", "MATRIX", "OUTPUTS" };
    const float columns[] = { 0.2f, 0.5f, 0.8f };

    g.setFont (juce::Font (16.0f));

    // Indexing captions and columns by tab relies on inputsTab..outputsTab being 0..2. The
    // captions sit above the boxes, at about 24 pixels on a 155-high selector.
    for (int tab = inputsTab; tab <= outputsTab; ++tab)
    {
        const juce::Point<float> centre ((float) getWidth() * columns[tab], (float) getHeight() * 0.1548f);
        g.setColour (captionColour (tab));
        g.drawText (captions[tab], juce::Rectangle<float> (70.0f, 30.0f).withCentre (centre), juce::Justification::centred, false);
    }

    g.setFont (juce::Font (14.0f));
    g.setColour (captionColour (controlTab));
    g.drawText ("CONTROL", m_boxes[controlTab], juce::Justification::centred, false);
}

void SetupTabSelector::paintPortMarks (juce::Graphics& g, juce::Colour background)
{
    g.setColour (background);
    const auto inputsX = (float) getWidth() * 0.2f;
    const auto outputsX = (float) getWidth() * 0.8f;

    for (int input = 0; input < m_numInputs; ++input)
        g.drawRect (juce::Rectangle<float> (60.0f, 10.0f).withCentre ({ inputsX, (float) lineY (input) }), 2.0f);

    for (int output = 0; output < m_numOutputs; ++output)
        g.drawRect (juce::Rectangle<float> (60.0f, 10.0f).withCentre ({ outputsX, (float) lineY (output) }), 2.0f);

    for (int input = 0; input < m_numInputs; ++input)
    {
        for (int output = 0; output < m_numOutputs; ++output)
        {
            // The crossing squares form one column per output. At 340 wide, output 0 sits at x 147
            // and output 3 at 193, inside the MATRIX box, which spans 134 to 206.
            const juce::Point<float> crossPoint ((float) proportionOfWidth (0.4314f + 0.0457f * (float) output), (float) lineY (input));
            g.drawRect (juce::Rectangle<float> (10.0f, 10.0f).withCentre (crossPoint), 2.0f);
        }
    }
}
