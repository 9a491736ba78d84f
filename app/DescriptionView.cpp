/*
 * readFrom copies the application's three texts and repaints only when one of them differs.
 * fitToWidth measures the wrapped description and sizes the component from it. paint draws into
 * three fixed areas. The constructor fits at 400 pixels, which matches the 380-pixel areas plus
 * their 10-pixel insets.
 */
#include "app/DescriptionView.h"

#include "app/DiagramDocument.h"

namespace
{
constexpr float fontHeight = 15.0f;
constexpr int authorCaptionWidth = 50;
constexpr int wrapMargin = 20;
constexpr int bottomMargin = 10;
} // namespace

DescriptionView::DescriptionView (const juce::XmlElement& application)
{
    readFrom (application);
    fitToWidth (400);
}

bool DescriptionView::readFrom (const juce::XmlElement& application)
{
    const auto texts = DiagramDocument::readDescription (application);

    // Returns false without repainting when nothing changed, so a caller can skip refitting.
    if (texts.title == m_Title && texts.author == m_Author && texts.description == m_Description)
        return false;

    m_Title = texts.title;
    m_Author = texts.author;
    m_Description = texts.description;
    repaint();
    return true;
}

void DescriptionView::fitToWidth (int width)
{
    juce::GlyphArrangement layout;
    // Wraps at the width less 20, so 400 wraps at 380, the width of the areas.
    layout.addJustifiedText (juce::Font (fontHeight), m_Description, 0.0f, 0.0f, (float) (width - wrapMargin), juce::Justification::left);
    const auto box = layout.getBoundingBox (0, -1, true);

    m_DescriptionArea.setSize (juce::roundToInt (std::ceil (box.getWidth())), juce::roundToInt (std::ceil (box.getHeight())));
    // The height is the description's top (56) plus its measured height plus 10. For example, a
    // measured height of 60 gives 126.
    setSize (width, m_DescriptionArea.getY() + m_DescriptionArea.getHeight() + bottomMargin);
}

void DescriptionView::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::lightgrey.withAlpha (0.9f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (fontHeight, juce::Font::bold));
    g.drawText (m_Title, m_TitleArea, juce::Justification::centredLeft);

    g.setFont (juce::Font (fontHeight));
    auto author = m_AuthorArea;
    g.drawText ("Author:", author.removeFromLeft (authorCaptionWidth), juce::Justification::centredLeft);
    g.drawText (m_Author, author, juce::Justification::centredLeft);

    // Up to 100 lines, each squeezed horizontally to 0.7 before the text is cut.
    g.drawFittedText (m_Description, m_DescriptionArea, juce::Justification::topLeft, 100, 0.7f);
}
