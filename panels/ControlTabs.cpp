/*
 * Lays out, draws and hit-tests the three page tabs, keeping the chosen index in m_selected.
 * resized() recomputes the tab rectangles through tabsFor, and a mouse-up maps the press position
 * to a tab through chooseAt. select() is the one place the choice changes: it notifies listeners
 * only on a real change and repaints every time.
 */
#include "panels/ControlTabs.h"

#include "widgets/ColourScheme.h"
#include "widgets/TabAreas.h"

namespace
{
constexpr int tabWidth = 72;
constexpr int tabHeight = 20;
constexpr int tabGap = 20;
} // namespace

ControlTabs::ControlTabs()
{
    // Until the first resized() the tabs are laid out for a 0 by 0 strip, so they sit around the
    // origin.
    m_tabs = tabsFor (0, 0);
}

void ControlTabs::addListener (Listener* listener)
{
    if (listener != nullptr)
        m_listeners.add (listener);
}

void ControlTabs::removeListener (Listener* listener)
{
    m_listeners.remove (listener);
}

ControlTabs::Tabs ControlTabs::tabsFor (int width, int height)
{
    // For a 300 by 40 strip, middleX = 150 - 36 = 114 and y = 20 - 10 = 10, so the tabs start at x
    // 22, 114 and 206.
    const auto middleX = width / 2 - tabWidth / 2;
    const auto y = (float) (height / 2 - tabHeight / 2);
    const auto tabAtX = [y] (int x)
    { return juce::Rectangle<float> ((float) x, y, (float) tabWidth, (float) tabHeight); };

    return { { tabAtX (middleX - tabGap - tabWidth), tabAtX (middleX), tabAtX (middleX + tabWidth + tabGap) } };
}

void ControlTabs::chooseAt (juce::Point<float> point)
{
    int chosen = m_selected;
    // Starting from the current tab means a point on no tab reaches select() as the same index,
    // and then nothing is sent.
    TabAreas::chooseAt (m_tabs, point, chosen);
    select (chosen);
}

void ControlTabs::select (int tab)
{
    // Only an index in 0..2 that differs from the current one is stored and announced; the repaint
    // below runs in every case.
    if (juce::isPositiveAndBelow (tab, (int) numTabs) && std::exchange (m_selected, tab) != tab)
        m_listeners.call ([this] (Listener& listener)
                          { listener.selectionChanged (this); });

    repaint();
}

void ControlTabs::resized()
{
    m_tabs = tabsFor (getWidth(), getHeight());
}

void ControlTabs::mouseUp (const juce::MouseEvent& event)
{
    // The press position is used rather than the release position, so a drag that ends elsewhere
    // still picks the tab first pressed.
    chooseAt (event.mouseDownPosition);
}

void ControlTabs::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    const auto accent = ColourScheme::findAccent (*this);
    const char* const captions[] = { "GPI 1", "GPI 2", "GPO" };

    g.fillAll (juce::Colours::white);
    g.setFont (juce::Font (16.0f));

    for (int tab = 0; tab < numTabs; ++tab)
    {
        const auto selected = tab == m_selected;
        const auto& bounds = m_tabs[(size_t) tab];

        g.setColour (selected ? accent : background);
        g.drawRoundedRectangle (bounds, 5.0f, 3.0f);
        g.setColour (selected ? accent : background.darker (0.4f));
        g.drawText (captions[tab], bounds, juce::Justification::centred, false);
    }
}
