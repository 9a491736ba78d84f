/*
 * Tests that ColourScheme::applyColourScheme writes a fixed table of colours onto JUCE's V2, V3
 * and V4 looks, that it turns the dark V4 default into dark text on light widget backgrounds, and
 * that findAccent takes the component's own accent first, then its look's, then the scheme
 * constant. A sheet of plain JUCE widgets and an alert window are then rendered on white and
 * searched for near-black pixels, so text drawn white on white fails. The Snapshots tests pass
 * those same components to the snapshot helper under fixed names. DefaultLookSheet keeps its
 * widgets public so the tests can read each one's bounds.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "support/Snapshots.h"
#include "support/WindowManager.h"
#include "widgets/ColourScheme.h"

namespace
{
// One expected entry of the scheme; colour ids are bare ints, so the name is carried only to label
// a failing row.
struct SchemeRow
{
    int colourId;
    const char* name;
    juce::uint32 argb;
};

// The eleven distinct ids the scheme sets, with the colours written out, so that a slip in a
// darker/brighter amount shows.
const SchemeRow schemeRows[] = {
    { juce::TextButton::buttonColourId, "TextButton::buttonColourId", 0xFFD3D3D3 },
    { juce::TextButton::buttonOnColourId, "TextButton::buttonOnColourId", 0xFF969696 },
    { juce::TextEditor::highlightColourId, "TextEditor::highlightColourId", 0xFF4999F5 },
    { juce::TextEditor::focusedOutlineColourId, "TextEditor::focusedOutlineColourId", 0xFF0171F1 },
    { juce::ResizableWindow::backgroundColourId, "ResizableWindow::backgroundColourId", 0xFFD3D3D3 },
    { juce::PopupMenu::highlightedBackgroundColourId, "PopupMenu::highlightedBackgroundColourId", 0xFF969696 },
    { juce::ComboBox::buttonColourId, "ComboBox::buttonColourId", 0xFF0171F1 },
    { juce::Slider::thumbColourId, "Slider::thumbColourId", 0xFF4999F5 },
    { ColourScheme::accentColourId, "ColourScheme::accentColourId", 0xFF0171F1 },
    { juce::Slider::textBoxHighlightColourId, "Slider::textBoxHighlightColourId", 0xFF4999F5 },
    { juce::ComboBox::arrowColourId, "ComboBox::arrowColourId", 0xFF000000 },
};

// Checks every row against one look-and-feel, first that the id is set on the look itself and then
// that its ARGB matches exactly.
void expectScheme (const juce::LookAndFeel& laf)
{
    for (const auto& row : schemeRows)
    {
        // An ASSERT inside a helper returns only from this helper, so a missing id stops the
        // remaining rows for this look while the calling test goes on to the next look.
        ASSERT_TRUE (laf.isColourSpecified (row.colourId)) << row.name;
        EXPECT_EQ (laf.findColour (row.colourId).getARGB(), row.argb) << row.name;
    }
}
} // namespace

// Applying the scheme a second time must leave the same values, so any rule that derives colours
// from what the look already holds would show up as drift on the second check.
TEST (ColourScheme, SetsItsColoursOnEveryKindOfLookAndFeelAndAgainTheSame)
{
    juce::LookAndFeel_V2 v2;
    juce::LookAndFeel_V3 v3;
    juce::LookAndFeel_V4 v4;

    for (auto* laf : std::initializer_list<juce::LookAndFeel*> { &v2, &v3, &v4 })
    {
        // Run against each look in turn, since V2, V3 and V4 start from different defaults and the
        // scheme must reach the same values from all of them.
        ColourScheme::applyColourScheme (*laf);
        expectScheme (*laf);
        ColourScheme::applyColourScheme (*laf);
        expectScheme (*laf);
    }

    // Pins the numeric ids so that a change to either value fails here.
    EXPECT_EQ (ColourScheme::accentColourId, 0x100b000);
    EXPECT_EQ (juce::ResizableWindow::backgroundColourId, 0x1005700);
}

TEST (ColourScheme, GivesTheDarkDefaultLookDarkTextOnLightWidgets)
{
    juce::LookAndFeel_V4 dark; // JUCE 7's default: white text on dark grey
    ColourScheme::applyColourScheme (dark);

    // The two thresholds leave a middle band from 0.3 to 0.7 that counts as neither, so a mid-grey
    // text or background fails both checks.
    const auto isDark = [] (juce::Colour c)
    { return c.getPerceivedBrightness() < 0.3f; };
    const auto isLight = [] (juce::Colour c)
    { return c.getPerceivedBrightness() > 0.7f; };

    // Each text colour id is looked up on the whole look, including ids the scheme table does not
    // list, so these come from the scheme's effect on the look's defaults.
    for (int textId : std::initializer_list<int> { juce::Label::textColourId,
                                                   juce::ToggleButton::textColourId,
                                                   juce::TextButton::textColourOffId,
                                                   juce::ComboBox::textColourId,
                                                   juce::TextEditor::textColourId,
                                                   juce::PopupMenu::textColourId,
                                                   juce::Slider::textBoxTextColourId,
                                                   juce::AlertWindow::textColourId })
        EXPECT_TRUE (isDark (dark.findColour (textId))) << juce::String::toHexString (textId);

    for (int backgroundId : std::initializer_list<int> { juce::ComboBox::backgroundColourId,
                                                         juce::TextEditor::backgroundColourId,
                                                         juce::PopupMenu::backgroundColourId })
        EXPECT_TRUE (isLight (dark.findColour (backgroundId))) << juce::String::toHexString (backgroundId);
}

TEST (ColourScheme, AccentComesFromTheComponentItsLookOrTheScheme)
{
    // The unschemed look gives the fallback case: findAccent must then return the
    // ColourScheme::accentColour constant.
    juce::LookAndFeel_V3 plain; // no scheme applied
    juce::LookAndFeel_V3 schemed;
    ColourScheme::applyColourScheme (schemed);
    // Green, distinct from the scheme's own accent, proves the value is read from the look rather
    // than from the constant.
    schemed.setColour (ColourScheme::accentColourId, juce::Colours::green);

    juce::Component component;
    component.setLookAndFeel (&plain);
    EXPECT_EQ (ColourScheme::findAccent (component), ColourScheme::accentColour);

    component.setLookAndFeel (&schemed);
    EXPECT_EQ (ColourScheme::findAccent (component), juce::Colours::green);

    // A colour set on the component itself wins over the green on its look.
    component.setColour (ColourScheme::accentColourId, juce::Colours::orange);
    EXPECT_EQ (ColourScheme::findAccent (component), juce::Colours::orange);

    // Clears the component's pointer to the look before the looks and the component are destroyed.
    component.setLookAndFeel (nullptr);
}

namespace
{
/** A white panel holding the plain JUCE widgets the panels leave in the default look. */
class DefaultLookSheet : public juce::Component
{
public:
    DefaultLookSheet()
    {
        m_label.setText ("Label in the default look", juce::dontSendNotification);
        m_toggle.setButtonText ("Toggle button");
        m_toggle.setToggleState (true, juce::dontSendNotification);
        m_button.setButtonText ("Text button");
        m_combo.addItem ("Combo box item", 1);
        m_combo.setSelectedId (1, juce::dontSendNotification);
        m_editor.setText ("Text editor");
        m_slider.setSliderStyle (juce::Slider::LinearHorizontal);
        m_slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
        m_slider.setRange (-30.0, 0.0, 0.5);
        m_slider.setValue (-12.0, juce::dontSendNotification);

        // The same child order is used in resized, so the widgets stack top to bottom in this
        // order.
        for (auto* child : std::initializer_list<juce::Component*> { &m_label, &m_toggle, &m_button, &m_combo, &m_editor, &m_slider })
            addAndMakeVisible (child);

        setSize (240, 190);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    void resized() override
    {
        // On the 240 x 190 sheet this leaves 220 x 170; six rows of 24 px with 4 px gaps take 6 ×
        // 28 = 168 px, so the slider's row runs from y 150 to 174 and fits.
        auto area = getLocalBounds().reduced (10);

        for (auto* child : std::initializer_list<juce::Component*> { &m_label, &m_toggle, &m_button, &m_combo, &m_editor, &m_slider })
        {
            child->setBounds (area.removeFromTop (24));
            area.removeFromTop (4);
        }
    }

    juce::Label m_label;
    juce::ToggleButton m_toggle;
    juce::TextButton m_button;
    juce::ComboBox m_combo;
    juce::TextEditor m_editor;
    juce::Slider m_slider;
};
} // namespace

TEST (ColourScheme, WidgetsInTheDefaultLookAreReadableOnWhite)
{
    DefaultLookSheet sheet;
    // The slider is left out of the ink check below; only the five widgets that draw text are
    // searched, each needing more than 20 pixels within 60 of black inside its own bounds.
    const auto image = amplora::test::render (sheet);

    // The dark default look would draw these texts white on white: look for dark ink.
    for (auto* widget : std::initializer_list<juce::Component*> { &sheet.m_label, &sheet.m_toggle, &sheet.m_button, &sheet.m_combo, &sheet.m_editor })
        EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::black, 60, widget->getBounds()), 20) << widget->getBounds().toString();
}

TEST (Snapshots, DefaultLook)
{
    DefaultLookSheet sheet;
    amplora::test::snapshot (sheet, "DefaultLook-on-white");
}

TEST (Snapshots, MessageBoxInTheDefaultLook)
{
    // Skips the test when no display is available for the alert window.
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    juce::AlertWindow box ("Delete Device", "Do you really want to delete the selected device?", juce::MessageBoxIconType::QuestionIcon);
    box.addButton ("Yes", 1);
    box.addButton ("No", 0); // the box sizes itself to its text and buttons
    const auto image = amplora::test::snapshot (box, "MessageBox-default-look");

    // The dark default look would draw a dark box with white text.
    EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::black, 60), 50);
    // More than a third of the box must be near-white; a box of 300 × 150, for example, would need
    // over 15000 such pixels.
    EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::white, 8), box.getWidth() * box.getHeight() / 3);
}
