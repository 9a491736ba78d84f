/*
 * Builds the password entry: an OK button with Return as its shortcut, a single-line masked editor
 * whose keys this component hears, and a "Show text" toggle. OK and Return both lead to submit(),
 * which ignores empty text and otherwise clears the entry before telling listeners the password.
 * Escape takes the focus away and reports passwordEscaped. showText() keeps the toggle and the
 * mask character in step.
 */
#include "app/PasswordComponent.h"

PasswordComponent::PasswordComponent()
{
    setName ("PasswordComponent");
    Component::setTitle (m_title);

    m_okButton.setName ("OKButton");
    m_okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    m_okButton.addListener (this);
    addAndMakeVisible (m_okButton);

    m_textField.setMultiLine (false);
    m_textField.setReturnKeyStartsNewLine (false);
    m_textField.setReadOnly (false);
    m_textField.setScrollbarsShown (true);
    m_textField.setCaretVisible (true);
    m_textField.setPopupMenuEnabled (true);
    m_textField.addKeyListener (this);
    addAndMakeVisible (m_textField);

    m_showText.setClickingTogglesState (true);
    m_showText.addListener (this);
    addAndMakeVisible (m_showText);

    setSize (360, 120);
}

PasswordComponent::~PasswordComponent()
{
    m_textField.removeKeyListener (this);
}

void PasswordComponent::addListener (Listener* listener)
{
    m_listeners.add (listener);
}

void PasswordComponent::removeListener (Listener* listener)
{
    m_listeners.remove (listener);
}

void PasswordComponent::setTitle (const juce::String& newTitle)
{
    m_title = newTitle;
    Component::setTitle (newTitle);
    repaint();
}

void PasswordComponent::clearEntry()
{
    m_textField.clear();
    // Also turns the toggle off and puts the bullet mask back, so a cleared entry never shows
    // typed text.
    showText (false);
}

void PasswordComponent::focusEntry()
{
    m_textField.grabKeyboardFocus();
}

void PasswordComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    const auto base = findColour (juce::ResizableWindow::backgroundColourId);
    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.4f), (float) m_bottomArea.getY(), base.darker (0.4f), (float) m_bottomArea.getBottom()));
    g.fillRect (m_bottomArea);
    g.setColour (base);
    g.drawHorizontalLine (m_bottomArea.getY(), (float) m_bottomArea.getX(), (float) m_bottomArea.getRight());

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (m_title, m_titleArea, juce::Justification::topLeft, 1, 0.7f);
}

void PasswordComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // At the default 360 x 120: bottom strip from y 65 to 120, OK at (245, 80) sized 100 x 25,
    // title at (15, 15) and 330 wide, entry at (15, 45) sized 330 x 25.
    m_bottomArea = { 0, h - 55, w, 55 };
    m_okButton.setBounds (m_okArea.withPosition (w - 115, h - 40));
    m_titleArea = { m_xMargin, m_yMargin, w - 2 * m_xMargin, 18 };
    m_textField.setBounds (m_xMargin, 45, w - 2 * m_xMargin, 25);

    const auto bottomCentre = m_bottomArea.getCentre();
    // The toggle sits left of the strip's centre. At 360 x 120 that centre is (180, 92), so the
    // box lands at (12, 82).
    m_showText.setBounds (bottomCentre.x - 168, bottomCentre.y - 10, 100, 20);
}

void PasswordComponent::buttonClicked (juce::Button* button)
{
    if (button == &m_okButton)
        submit();
    else if (button == &m_showText)
        showText (m_showText.getToggleState());
}

bool PasswordComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress::returnKey)
    {
        submit();
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        // Keyboard focus is taken off every component before the listeners hear of the escape.
        unfocusAllComponents();
        m_listeners.call ([this] (Listener& l)
                          { l.passwordEscaped (*this); });
        return true;
    }

    return false;
}

void PasswordComponent::submit()
{
    const auto password = m_textField.getText();

    // An empty entry sends nothing, so listeners never receive an empty password.
    if (password.isEmpty())
        return;

    // Cleared before anyone hears of it, so the text never lingers in the entry.
    clearEntry();
    // The text was copied above, so listeners still get it after clearEntry() has emptied the
    // editor.
    m_listeners.call ([this, &password] (Listener& l)
                      { l.passwordEntered (*this, password); });
}

void PasswordComponent::showText (bool show)
{
    m_showText.setToggleState (show, juce::dontSendNotification);
    // A password character of 0 makes the editor show plain text; any other value draws each
    // character as the bullet.
    m_textField.setPasswordCharacter (show ? 0 : maskCharacter);
}
