/*
 * Tests the FlatLNF, iosRotary and iosCallout looks by rendering widgets styled with the colour
 * scheme and counting pixels of exact or near colours, enabled and disabled, and checks
 * iosRotary's voltageText and knobColour helpers directly. Styled bundles a look with one widget
 * and keeps the order teardown needs: the scheme is applied, the look is attached, and the
 * destructor detaches it before the members are destroyed. LookSheet lays the same widgets out
 * together, with the parent's enabled flag deciding every child's state, for the snapshot images.
 * The callout test calls drawCallOutBoxBackground twice with one shadow image kept between the
 * calls.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "support/Snapshots.h"
#include "widgets/ColourScheme.h"
#include "widgets/FlatLNF.h"
#include "widgets/iosCallout.h"
#include "widgets/iosRotary.h"

using amplora::test::countPixels;
using amplora::test::countPixelsNear;
using amplora::test::render;

namespace
{
/** A look-and-feel with the scheme applied, detached from the widget before either goes. */
template <typename LookAndFeel, typename Widget>
struct Styled
{
    // Any arguments go to the look's constructor, as iosRotary takes one.
    template <typename... Args>
    explicit Styled (Args&&... args)
        : laf (std::forward<Args> (args)...)
    {
        ColourScheme::applyColourScheme (laf);
        widget.setLookAndFeel (&laf);
    }

    // The widget is declared after the look and so is destroyed first anyway; detaching here
    // leaves it holding no pointer to the look when either goes.
    ~Styled() { widget.setLookAndFeel (nullptr); }

    LookAndFeel laf;
    Widget widget;
};

const juce::Colour accent (0xFF0171F1);
} // namespace

//==============================================================================
TEST (FlatLNF, TickBoxIsAccentWhenEnabledAndGreyWhenDisabled)
{
    // Both tick states are checked, so the box outline alone must already carry the accent or the
    // grey.
    Styled<FlatLNF, juce::ToggleButton> box;
    box.widget.setSize (40, 20);

    for (const bool ticked : { false, true })
    {
        SCOPED_TRACE (ticked ? "ticked" : "clear");
        box.widget.setToggleState (ticked, juce::dontSendNotification);

        box.widget.setEnabled (true);
        const auto enabled = render (box.widget);
        // Enabled: more than 4 exact accent pixels and no exact grey; disabled: nothing within 40
        // of the accent and more than 4 exact grey pixels.
        EXPECT_GT (countPixels (enabled, accent), 4);
        EXPECT_EQ (countPixels (enabled, juce::Colours::grey), 0);

        box.widget.setEnabled (false);
        const auto disabled = render (box.widget);
        EXPECT_EQ (countPixelsNear (disabled, accent, 40), 0);
        EXPECT_GT (countPixels (disabled, juce::Colours::grey), 4);
    }
}

TEST (FlatLNF, TickIsDrawnOnlyWhenTicked)
{
    Styled<FlatLNF, juce::ToggleButton> box;
    box.widget.setSize (40, 20);
    const auto white = juce::Colours::white;

    box.widget.setToggleState (false, juce::dontSendNotification);
    // Ink is every one of the 40 × 20 = 800 pixels that is not exactly white.
    const auto inkClear = 40 * 20 - countPixels (render (box.widget), white);
    box.widget.setToggleState (true, juce::dontSendNotification);
    const auto inkTicked = 40 * 20 - countPixels (render (box.widget), white);

    // The tick must add more than 5 pixels of ink to what the clear box draws.
    EXPECT_GT (inkTicked, inkClear + 5);
}

TEST (FlatLNF, ComboBoxArrowIsBlackAndFadesWhenDisabled)
{
    Styled<FlatLNF, juce::ComboBox> combo;
    combo.widget.setSize (120, 24);
    // The right-hand 24 px of the 120 px box, x from 96 to 120, where the arrow is drawn.
    const auto arrowArea = combo.widget.getLocalBounds().removeFromRight (24);

    const auto enabled = render (combo.widget);
    EXPECT_GT (countPixels (enabled, juce::Colours::black, arrowArea), 4);

    combo.widget.setEnabled (false);
    const auto disabled = render (combo.widget);
    // Disabled, nothing in the arrow area may be within 60 of black; the faded arrow checked next
    // comes out at 255 × 0.7 ≈ 179 per channel.
    EXPECT_EQ (countPixelsNear (disabled, juce::Colours::black, 60, arrowArea), 0);
    // Black at alpha 0.3 over white.
    EXPECT_GT (countPixelsNear (disabled, juce::Colour (0xFFB3B3B3), 2, arrowArea), 4);
}

TEST (FlatLNF, BarSliderIsAPlainFieldWithALeftAlignedBlackTextBox)
{
    Styled<FlatLNF, juce::Slider> slider;
    slider.widget.setSliderStyle (juce::Slider::LinearBar);
    slider.widget.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.widget.setRange (0.0, 10.0);
    slider.widget.setValue (5.0);
    // A red background makes it plain whether anything else is drawn inside the bar.
    slider.widget.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
    slider.widget.setSize (80, 20);

    // Every one of the 78 × 18 pixels inside the 1 px frame must be exactly red, so neither a
    // track nor a thumb may cover any of it.
    const auto image = render (slider.widget);
    // JUCE itself frames a bar slider that has no text box; inside, no track and no thumb.
    EXPECT_EQ (countPixels (image, juce::Colours::red, { 1, 1, 78, 18 }), 78 * 18);

    // The caller owns the label createSliderTextBox returns, so it is held in a unique_ptr.
    std::unique_ptr<juce::Label> textBox (slider.laf.createSliderTextBox (slider.widget));
    EXPECT_EQ (textBox->getFont().getHeight(), 12.0f);
    EXPECT_FALSE (textBox->getFont().isBold());
    EXPECT_EQ (textBox->getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), juce::Colours::black);
}

//==============================================================================
TEST (iosRotary, ShowsThePositionAsAVoltageFrom0To3Point3)
{
    // The position from 0 to 1 is scaled by 3.3 and shown with one decimal and a V; 0.25 gives
    // 0.825 and so 0.8V.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0.0V" },
        { 0.5f, "1.6V" }, // 0.5 * 3.3f lies just below 1.65
        { 1.0f, "3.3V" },
        { 0.25f, "0.8V" },
    };

    for (const auto& [position, text] : cases)
        EXPECT_EQ (iosRotary::voltageText (position), text) << position;
}

TEST (iosRotary, KnobColourFollowsEnabledAndMouse)
{
    struct Case
    {
        bool enabled, over;
        juce::uint32 argb;
    };

    // Enabled, the knob is the accent and turns a darker blue under the mouse; disabled, it is
    // half-transparent grey whatever the mouse does.
    const Case cases[] = {
        { true, false, 0xFF0171F1 },
        { true, true, 0xFF003E85 },
        { false, false, 0x80808080 },
        { false, true, 0x80808080 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (iosRotary::knobColour (c.enabled, c.over, accent).getARGB(), c.argb) << c.enabled << c.over;
}

TEST (iosRotary, DrawsInAccentAndNothingInAccentWhenDisabled)
{
    // The argument goes to iosRotary's constructor through Styled.
    Styled<iosRotary, juce::Slider> knob (true);
    knob.widget.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.widget.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.widget.setName ("Low");
    knob.widget.setSize (60, 60);

    // Enabled, more than 10 exact accent pixels must appear.
    EXPECT_GT (countPixels (render (knob.widget), accent), 10);

    knob.widget.setEnabled (false);
    const auto disabled = render (knob.widget);
    // Half-transparent grey, 0x80 per channel, over white gives (128 + 255) / 2 ≈ 191 per channel,
    // the colour checked next.
    EXPECT_EQ (countPixelsNear (disabled, accent, 40), 0);
    // Half-transparent grey over white.
    EXPECT_GT (countPixelsNear (disabled, juce::Colour (0xFFBFBFBF), 2), 10);
}

//==============================================================================
TEST (iosCallout, BuildsTheShadowOnceAndDrawsAWhiteBoxWithAGreyBorder)
{
    juce::Component parent, content;
    parent.setSize (300, 300);
    content.setSize (100, 60);
    // The callout points at a 20 × 20 target inside a 300 × 300 parent and sizes itself around the
    // 100 × 60 content.
    juce::CallOutBox box (content, { 140, 10, 20, 20 }, &parent);

    juce::Path outline;
    // An outline inset 10 px on each side, with 5 px corners, stands in for the box's shape.
    outline.addRoundedRectangle (juce::Rectangle<float> (10.0f, 10.0f, (float) box.getWidth() - 20.0f, (float) box.getHeight() - 20.0f), 5.0f);

    iosCallout laf;
    juce::Image cached;
    juce::Image canvas (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    juce::Graphics g (canvas);

    // The first call must fill the empty cached image.
    laf.drawCallOutBoxBackground (box, g, outline, cached);
    ASSERT_TRUE (cached.isValid());
    // The pixel data pointer is kept so the second call can be checked for reusing the same image.
    const auto* shadow = cached.getPixelData();

    laf.drawCallOutBoxBackground (box, g, outline, cached);
    // Unchanged pixel data shows the second call drew from the cached shadow instead of building a
    // new one.
    EXPECT_EQ (cached.getPixelData(), shadow);

    const auto centre = outline.getBounds().getCentre().toInt();
    // Inside the outline the box is filled white, and its border must give more than 20 pixels
    // within 24 of grey.
    EXPECT_EQ (canvas.getPixelAt (centre.x, centre.y), juce::Colours::white);
    EXPECT_GT (countPixelsNear (canvas, juce::Colours::grey, 24), 20);
}

//==============================================================================
namespace
{
/** The flat widgets and a knob on a white panel, in the states the panels show them. */
class LookSheet : public juce::Component
{
public:
    explicit LookSheet (bool enabled)
        : m_knob (true)
    {
        // The scheme goes onto both looks before any widget is attached to them.
        for (auto* laf : std::initializer_list<juce::LookAndFeel*> { &m_flat, &m_knob })
            ColourScheme::applyColourScheme (*laf);

        m_clear.setButtonText ("Clear");
        m_ticked.setButtonText ("Ticked");
        m_ticked.setToggleState (true, juce::dontSendNotification);
        m_combo.addItem ("Flat", 1);
        m_combo.setSelectedId (1, juce::dontSendNotification);
        m_bar.setSliderStyle (juce::Slider::LinearBar);
        m_bar.setRange (-30.0, 0.0, 0.5);
        m_bar.setValue (-6.0, juce::dontSendNotification);
        m_rotary.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        m_rotary.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        m_rotary.setRange (0.0, 1023.0, 1.0);
        m_rotary.setValue (700.0, juce::dontSendNotification);
        m_rotary.setName ("Pos 1");

        // The two toggle buttons, the combo box and the bar slider use the flat look; the rotary
        // gets the knob look.
        for (auto* widget : std::initializer_list<juce::Component*> { &m_clear, &m_ticked, &m_combo, &m_bar })
        {
            widget->setLookAndFeel (&m_flat);
            addAndMakeVisible (widget);
        }

        m_rotary.setLookAndFeel (&m_knob);
        addAndMakeVisible (m_rotary);
        // Disabling the parent disables every child with it, so one flag gives the whole sheet its
        // state.
        setEnabled (enabled);
        setSize (260, 120);
    }

    // Clears each child's pointer to its look in the body, before any member is destroyed.
    ~LookSheet() override
    {
        for (auto* widget : getChildren())
            widget->setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    void resized() override
    {
        m_clear.setBounds (10, 10, 90, 20);
        m_ticked.setBounds (10, 35, 90, 20);
        m_combo.setBounds (10, 60, 150, 24);
        m_bar.setBounds (10, 90, 150, 20);
        // The rotary sits to the right of the 150 px wide flat widgets, inside the 260 × 120
        // sheet.
        m_rotary.setBounds (180, 20, 70, 80);
    }

private:
    FlatLNF m_flat;
    iosRotary m_knob;
    juce::ToggleButton m_clear, m_ticked;
    juce::ComboBox m_combo;
    juce::Slider m_bar, m_rotary;
};
} // namespace

TEST (Snapshots, LookAndFeels)
{
    // One sheet per state, each built fresh and snapshotted under its own name.
    for (const bool enabled : { true, false })
    {
        LookSheet sheet (enabled);
        amplora::test::snapshot (sheet, enabled ? "LookAndFeels-enabled" : "LookAndFeels-disabled");
    }
}

TEST (Snapshots, iosCallout)
{
    iosCallout laf;
    juce::Component parent, content;
    parent.setSize (400, 300);
    content.setSize (160, 90);

    juce::CallOutBox box (content, { 190, 10, 20, 20 }, &parent);
    // The look is attached only for the snapshot and detached before the box and the look go.
    box.setLookAndFeel (&laf);
    amplora::test::snapshot (box, "iosCallout-open");
    box.setLookAndFeel (nullptr);
}
