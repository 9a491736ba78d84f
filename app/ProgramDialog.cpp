/*
 * Draws the "Programming Done" content and supplies the modal runner behind
 * ProgrammingDoneDialog::modal(). The component paints a white background, a gradient bottom bar,
 * a faint oversized info sign and its texts into rectangles set in resized(). OK ends the
 * enclosing DialogWindow with the tick state. The runner wraps a ProgramDialog held on its stack
 * in a DialogWindow without a title bar.
 */
#include "app/ProgramDialog.h"

#include "widgets/ColourScheme.h"
#include "widgets/ModalWindow.h"

ProgramDialog::ProgramDialog()
{
    m_okButton.addListener (this);
    m_okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    addAndMakeVisible (m_okButton);

    m_syncToggle.addListener (this);
    // The box is kept out of keyboard focus; its space-bar shortcut toggles it instead.
    m_syncToggle.setWantsKeyboardFocus (false);
    m_syncToggle.addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
    addAndMakeVisible (m_syncToggle);

    setSize (360, 220);
}

ProgramDialog::~ProgramDialog()
{
    m_okButton.removeListener (this);
    m_syncToggle.removeListener (this);
}

void ProgramDialog::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // At 360 x 220: bottom bar from y 165, 55 high; OK at (245, 180); info sign at (225, -15), 150
    // across, so its top is cut off by the edge.
    m_bottomBar = { 0, h - (buttonHeight + 2 * marginY), w, buttonHeight + 2 * marginY };
    m_okButton.setBounds (w - buttonWidth - marginX, h - buttonHeight - marginY, buttonWidth, buttonHeight);
    m_infoSign = { w - 135, -15, infoSide, infoSide };
    m_heading = { marginX, marginY, w - 2 * marginX, 18 };
    m_firstText = { marginX, 35, w - 2 * marginX, 60 };
    m_syncToggle.setBounds (12, 87, 20, 20);
    m_caption = { 35, 90, w - 50, 18 };
    m_secondText = { marginX, 108, w - 2 * marginX, 60 };
}

void ProgramDialog::buttonClicked (juce::Button* button)
{
    if (button != &m_okButton)
        return; // the box only toggles

    // Ends whichever DialogWindow holds this content, with 1 when ticked and 0 otherwise. Does
    // nothing when the content is not inside one.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (isSynchronisationTicked() ? 1 : 0);
}

void ProgramDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    paintBottomBar (g);
    paintInfoSign (g);
    paintTexts (g);
}

void ProgramDialog::paintBottomBar (juce::Graphics& g)
{
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    const auto bar = m_bottomBar.toFloat();

    g.setGradientFill ({ background.brighter (0.4f), 0.0f, bar.getY(), background.darker (0.4f), 0.0f, bar.getBottom(), false });
    g.fillRect (bar);

    g.setColour (background);
    g.drawHorizontalLine (m_bottomBar.getY(), bar.getX(), bar.getRight());
}

void ProgramDialog::paintInfoSign (juce::Graphics& g)
{
    // The accent at 30% opacity keeps the sign a faint backdrop for the texts, which are painted
    // after it.
    g.setColour (ColourScheme::findAccent (*this).withAlpha (0.3f));
    g.drawEllipse (m_infoSign.toFloat(), 5.0f);
    // The letter's font height is 0.9 * 150 = 135, to fill the 150-pixel circle.
    g.setFont (juce::Font (0.9f * (float) infoSide, juce::Font::bold));
    g.drawText ("i", m_infoSign, juce::Justification::centred, false);
}

void ProgramDialog::paintTexts (juce::Graphics& g)
{
    // Each text is fitted top-left into its area on at most maxLines lines, squeezed horizontally
    // down to 70% before it is cut.
    const auto text = [&g] (const juce::String& words, juce::Rectangle<int> area, juce::Font font, int maxLines)
    {
        g.setFont (font);
        g.drawFittedText (words, area, juce::Justification::topLeft, maxLines, 0.7f);
    };

    const juce::Font bold14 (14.0f, juce::Font::bold);
    const juce::Font plain14 (14.0f, juce::Font::plain);

    g.setColour (juce::Colours::black);
    text (title, m_heading, juce::Font (16.0f, juce::Font::bold), 1);
    text ("The connected KORVA amplifier has now \nbeen programmed with the settings for the selected amp.", m_firstText, plain14, 4);
    text ("Enable Synchronization", m_caption, bold14, 1);
    text ("This will keep the device automatically synchronized. \nAny changed made to the selected amplifier will \nimmediately be programmed to the connected \nKORVA amplifier.",
          m_secondText,
          plain14,
          4);
}

//==============================================================================
namespace
{
class ModalProgrammingDoneDialog final : public ProgrammingDoneDialog
{
public:
    int show (juce::Component* centreAround) override
    {
        // Lives in this stack frame. The window, declared after it, holds it without owning it and
        // is destroyed first.
        ProgramDialog content;

        juce::DialogWindow::LaunchOptions options;
        options.content.setNonOwned (&content);
        options.dialogTitle = ProgramDialog::title;
        options.componentToCentreAround = centreAround;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = false;
        options.resizable = false;

        const std::unique_ptr<juce::DialogWindow> window (options.create());
        window->setTitleBarHeight (0);
        // Returns what ModalWindow::runModal gives back; OK exits the modal state with 1 or 0.
        return ModalWindow::runModal (*window, centreAround);
    }
};
} // namespace

ProgrammingDoneDialog& ProgrammingDoneDialog::modal()
{
    static ModalProgrammingDoneDialog dialog;
    return dialog;
}
