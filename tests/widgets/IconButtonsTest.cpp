/*
 * Tests the icon buttons in two layers: each class's static coloursFor rule is checked against a
 * table of states and expected background and symbol pairs, and then real buttons are painted on
 * white to show those colours reach the pixels. buttonKinds describes each class once, how to make
 * it, its tooltip and whether a click toggles it, and is shared by the behaviour test and the
 * magnified snapshots, while stateShots lists the states those snapshots cover. Further tests pin
 * EditButton's aspect-keeping outline transform, iosButton's text colour rule and its face
 * shading.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "support/Snapshots.h"
#include "widgets/ColourScheme.h"
#include "widgets/IconButtons.h"
#include "widgets/iosButton.h"

using amplora::test::countPixels;
using amplora::test::countPixelsNear;
using amplora::test::render;

namespace
{
// The same accent the colour scheme uses; it is passed to every coloursFor rule, so expected
// entries can name it directly.
const juce::Colour accent (0xFF0171F1);
// Fully transparent, the background a rule gives when no plate is drawn behind the symbol.
const juce::Colour clear = juce::Colours::transparentWhite;
const juce::Colour white = juce::Colours::white;
const juce::Colour grey = juce::Colours::grey;
const juce::Colour lightgrey = juce::Colours::lightgrey;
const juce::Colour darkgrey = juce::Colours::darkgrey;
const juce::Colour darkred = juce::Colours::darkred;

using ColourRule = IconColours (*) (IconState, juce::Colour);

// One row of the rule table: the rule under test, the state handed to it and the exact colours it
// must return, with a label for failures.
struct ColourCase
{
    const char* what;
    ColourRule rule;
    IconState state;
    IconColours expected;
};

// The four flags stand, in order, for enabled, mouse over, mouse down and toggled, as these
// constants' names show; every down state also sets over, as a press happens under the mouse.
constexpr IconState normal { true, false, false, false };
constexpr IconState over { true, true, false, false };
constexpr IconState down { true, true, true, false };
constexpr IconState toggled { true, false, false, true };
constexpr IconState toggledOver { true, true, false, true };
constexpr IconState toggledDown { true, true, true, true };
constexpr IconState disabled { false, false, false, false };
// Disabled while the mouse is over and down, to show a disabled rule ignores the mouse flags.
constexpr IconState disabledOver { false, true, true, false };
constexpr IconState disabledToggled { false, false, false, true };

// Each expected pair is background then symbol. The patterns: a press gives a grey plate and
// hovering a light grey one; DeleteButton uses darkred where the others use the accent;
// PasswordButton disabled looks like normal but keeps its accent while toggled; InfoButton and
// EditButton keep a clear background on hover and use a light grey plate when toggled.
const ColourCase colourCases[] = {
    { "Password normal", PasswordButton::coloursFor, normal, { white, grey } },
    { "Password down", PasswordButton::coloursFor, down, { grey, accent } },
    { "Password over", PasswordButton::coloursFor, over, { lightgrey, accent } },
    { "Password toggled", PasswordButton::coloursFor, toggled, { white, accent } },
    { "Password toggled over", PasswordButton::coloursFor, toggledOver, { lightgrey, accent } },
    { "Password toggled down", PasswordButton::coloursFor, toggledDown, { grey, accent } },
    { "Password disabled", PasswordButton::coloursFor, disabled, { white, grey } },
    { "Password disabled toggled", PasswordButton::coloursFor, disabledToggled, { white, accent } },

    { "GetSettings normal", GetSettingsButton::coloursFor, normal, { clear, grey } },
    { "GetSettings down", GetSettingsButton::coloursFor, down, { grey, accent } },
    { "GetSettings over", GetSettingsButton::coloursFor, over, { lightgrey, accent } },
    { "GetSettings disabled", GetSettingsButton::coloursFor, disabled, { clear, lightgrey } },
    { "GetSettings disabled under the mouse", GetSettingsButton::coloursFor, disabledOver, { clear, lightgrey } },

    { "Add normal", AddButton::coloursFor, normal, { clear, grey } },
    { "Add down", AddButton::coloursFor, down, { grey, accent } },
    { "Add over", AddButton::coloursFor, over, { lightgrey, accent } },
    { "Add disabled", AddButton::coloursFor, disabled, { clear, grey } },

    { "Delete normal", DeleteButton::coloursFor, normal, { clear, grey } },
    { "Delete down", DeleteButton::coloursFor, down, { grey, darkred } },
    { "Delete over", DeleteButton::coloursFor, over, { lightgrey, darkred } },

    { "Info normal", InfoButton::coloursFor, normal, { clear, darkgrey } },
    { "Info down", InfoButton::coloursFor, down, { lightgrey, accent } },
    { "Info over", InfoButton::coloursFor, over, { clear, accent } },
    { "Info toggled", InfoButton::coloursFor, toggled, { lightgrey, accent } },
    { "Info toggled over", InfoButton::coloursFor, toggledOver, { lightgrey, accent } },

    { "Edit normal", EditButton::coloursFor, normal, { clear, darkgrey } },
    { "Edit down", EditButton::coloursFor, down, { lightgrey, accent } },
    { "Edit over", EditButton::coloursFor, over, { clear, accent } },
    { "Edit toggled", EditButton::coloursFor, toggled, { lightgrey, accent } },
};

// Prints both colours with their alpha, so a transparent background and an opaque one read
// differently in a failure message.
std::string describe (const IconColours& c)
{
    return (c.background.toDisplayString (true) + " / " + c.symbol.toDisplayString (true)).toStdString();
}

/** Gives the button the state it would have under the mouse, and paints it on white. */
juce::Image renderIn (juce::Button& button, juce::Button::ButtonState state)
{
    // Sets the state directly, without any mouse, so the painted result depends only on the state
    // passed in.
    button.setState (state);
    return render (button);
}

// One button class: a factory for a fresh instance, the exact tooltip expected, and whether a
// single click leaves it toggled on; the snapshots also skip the toggled shot for kinds that do
// not toggle.
struct ButtonKind
{
    const char* name;
    std::function<std::unique_ptr<juce::Button>()> make;
    const char* tooltip;
    bool toggles;
};

// Tooltips carry the shortcut on a second line after a newline; InfoButton and EditButton expect
// an empty tooltip.
const ButtonKind buttonKinds[] = {
    { "PasswordButton", []
      { return std::make_unique<PasswordButton>(); },
      "Lock settings with password\nCTRL + L",
      true },
    { "GetSettingsButton", []
      { return std::make_unique<GetSettingsButton>(); },
      "Get settings from connected Korva\nCTRL + G",
      false },
    { "AddButton", []
      { return std::make_unique<AddButton>(); },
      "Add new device\nCTRL + N",
      false },
    { "DeleteButton", []
      { return std::make_unique<DeleteButton>(); },
      "Delete device\nCTRL + D",
      false },
    { "InfoButton", []
      { return std::make_unique<InfoButton>(); },
      "",
      true },
    { "EditButton", []
      { return std::make_unique<EditButton>(); },
      "",
      true },
};
} // namespace

TEST (IconButtons, ColoursFollowTheState)
{
    for (const auto& c : colourCases)
    {
        // Every rule gets the same accent, so each expected entry that names accent compares
        // exactly.
        const auto actual = c.rule (c.state, accent);
        EXPECT_EQ (actual, c.expected) << c.what << ": " << describe (actual) << ", expected " << describe (c.expected);
    }
}

TEST (IconButtons, TooltipsNamesAndToggling)
{
    for (const auto& kind : buttonKinds)
    {
        SCOPED_TRACE (kind.name);
        const auto button = kind.make();
        // A button needs a size before it can be clicked and painted.
        button->setSize (20, 20);

        EXPECT_EQ (button->getTooltip(), kind.tooltip);
        // Icon buttons are expected to have no component name.
        EXPECT_TRUE (button->getName().isEmpty());

        int clicks = 0;
        button->onClick = [&clicks]
        { ++clicks; };
        // triggerClick delivers the click through the message loop, so the loop is run for 20 ms
        // before the click count is read.
        button->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (clicks, 1);
        // After one click a toggling kind must be on and any other kind still off.
        EXPECT_EQ (button->getToggleState(), kind.toggles);
    }
}

TEST (IconButtons, AccentSymbolReachesTheScreen)
{
    PasswordButton lock;
    lock.setSize (21, 21);
    // Untoggled and not under the mouse, the padlock has not one pixel of the exact accent;
    // toggled, it needs more than 20.
    EXPECT_EQ (countPixels (renderIn (lock, juce::Button::buttonNormal), accent), 0);
    lock.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (countPixels (renderIn (lock, juce::Button::buttonNormal), accent), 20) << "a locked card keeps its accent padlock";

    InfoButton info;
    info.setSize (20, 20);
    info.setToggleState (true, juce::dontSendNotification);
    // Toggled InfoButton draws its symbol in the accent even without the mouse.
    EXPECT_GT (countPixels (renderIn (info, juce::Button::buttonNormal), accent), 10);

    AddButton add;
    add.setSize (20, 20);
    // Over and down states are forced through setState, matching the over and down rows of the
    // table for AddButton and DeleteButton.
    EXPECT_GT (countPixels (renderIn (add, juce::Button::buttonOver), accent), 10);

    DeleteButton remove;
    remove.setSize (20, 20);
    EXPECT_GT (countPixels (renderIn (remove, juce::Button::buttonDown), darkred), 10);
}

TEST (IconButtons, DisabledGetSettingsIsLightGreyWhateverTheMouseDoes)
{
    GetSettingsButton readback;
    readback.setSize (21, 21);
    readback.setEnabled (false);

    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        // paintButton is handed the mouse flags directly: a disabled button must ignore them.
        juce::Image image (juce::Image::ARGB, 21, 21, false);
        // Paints onto a private 21 × 21 white image instead of using render, so the mouse flags
        // can be passed straight to paintButton.
        juce::Graphics g (image);
        g.fillAll (white);
        // Maps each state to the two flags: normal gives neither, over gives over only, down gives
        // both.
        readback.paintButton (g, state != juce::Button::buttonNormal, state == juce::Button::buttonDown);

        // Over 20 exact light grey pixels must appear, none within 40 of the accent and none of
        // the exact grey an enabled symbol would use.
        EXPECT_GT (countPixels (image, lightgrey), 20) << state;
        EXPECT_EQ (countPixelsNear (image, accent, 40), 0) << state;
        EXPECT_EQ (countPixels (image, grey), 0) << state;
    }
}

TEST (IconButtons, DisabledEditButtonIsVeiled)
{
    EditButton edit;
    edit.setSize (24, 24);
    // Rendered once enabled and once disabled at the same 24 × 24 size, so the two images differ
    // only in the enabled flag.
    const auto enabled = render (edit);
    edit.setEnabled (false);
    const auto disabled = render (edit);

    EXPECT_GT (countPixels (enabled, darkgrey), 0);
    EXPECT_EQ (countPixels (disabled, darkgrey), 0);
    // The disabled symbol must land within 2 of the halfway mix of darkgrey and white, as darkgrey
    // drawn half-transparent over the white background would give.
    EXPECT_GT (countPixelsNear (disabled, darkgrey.interpolatedWith (white, 0.5f), 2), 0);
}

// outlineTransform must map the 80 × 80 design square to a square of side min(width, height) − 2,
// centred in the bounds: 22 × 22 gives 20 at (1, 1); 40 × 20 gives 18 at x = (40 − 18) / 2 = 11;
// 20 × 50 gives 18 at y = (50 − 18) / 2 = 16.
TEST (IconButtons, EditOutlinesKeepTheirProportionsOnAnyShape)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> expected; // where the 80 x 80 design square lands
    };

    const Case cases[] = {
        { { 0, 0, 22, 22 }, { 1.0f, 1.0f, 20.0f, 20.0f } },
        { { 0, 0, 40, 20 }, { 11.0f, 1.0f, 18.0f, 18.0f } },
        { { 0, 0, 20, 50 }, { 1.0f, 16.0f, 18.0f, 18.0f } },
    };

    for (const auto& c : cases)
    {
        // Transforming the square's corners shows where the whole design lands, without drawing
        // anything.
        const auto placed = juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 80.0f).transformedBy (EditButton::outlineTransform (c.bounds));
        EXPECT_NEAR (placed.getX(), c.expected.getX(), 1.0e-4f) << c.bounds.toString();
        EXPECT_NEAR (placed.getY(), c.expected.getY(), 1.0e-4f) << c.bounds.toString();
        EXPECT_NEAR (placed.getWidth(), c.expected.getWidth(), 1.0e-4f) << c.bounds.toString();
        EXPECT_NEAR (placed.getHeight(), c.expected.getHeight(), 1.0e-4f) << c.bounds.toString();
    }
}

//==============================================================================
TEST (iosButton, TextIsNamedAndReadableOnItsFace)
{
    // The constructor's text is used both as the component name and as the button text.
    iosButton ok ("OK");
    EXPECT_EQ (ok.getName(), "OK");
    EXPECT_EQ (ok.getButtonText(), "OK");

    struct Case
    {
        juce::Colour face;
        bool enabled;
        juce::Colour text;
    };

    // Enabled faces switch between black and white text at luminance 0.5, pinned by the two greys
    // one step either side; a disabled button ignores brightness and darkens its own face colour
    // by 0.4 for the text.
    const Case cases[] = {
        { white, true, juce::Colours::black },
        { lightgrey, true, juce::Colours::black },
        { juce::Colours::orange, true, juce::Colours::black },
        { juce::Colours::darkblue, true, white },
        { juce::Colour (0xFF808080), true, juce::Colours::black }, // luminance 0.502
        { juce::Colour (0xFF7F7F7F), true, white }, // luminance 0.498
        { lightgrey, false, lightgrey.darker (0.4f) },
        { juce::Colours::darkblue, false, juce::Colours::darkblue.darker (0.4f) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (iosButton::textColourFor (c.face, c.enabled), c.text) << c.face.toDisplayString (true) << " " << c.enabled;
}

TEST (iosButton, DrawsItsFaceInTheButtonColour)
{
    iosButton program ("Program");
    program.setSize (120, 30);
    program.setColour (juce::TextButton::buttonColourId, juce::Colours::orange);
    // Rows 13 to 16, the middle of the 30 px button, where a face shaded from brighter(0.2) at the
    // top to darker(0.2) at the bottom has the halfway colour computed below.
    const auto middleBand = juce::Rectangle<int> (0, 13, 120, 4);
    const auto orange = juce::Colours::orange;
    const auto faceMiddle = orange.brighter (0.2f).interpolatedWith (orange.darker (0.2f), 0.5f);

    EXPECT_GT (countPixelsNear (render (program), faceMiddle, 8, middleBand), 100);
    // The pressed face is expected to be that same middle colour darkened by 0.25, with over 100
    // pixels within 8 in the band.
    EXPECT_GT (countPixelsNear (renderIn (program, juce::Button::buttonDown), faceMiddle.darker (0.25f), 8, middleBand), 100) << "pressed: shaded";

    program.setColour (juce::TextButton::buttonColourId, juce::Colours::darkblue);
    // Switching to a dark face must flip the text to white, per textColourFor, seen as more than
    // 10 near-white pixels.
    EXPECT_GT (countPixelsNear (renderIn (program, juce::Button::buttonNormal), white, 10), 10) << "white text on dark blue";
}

//==============================================================================
namespace
{
// One state a snapshot is taken in: the forced button state plus the toggle and enabled flags.
struct StateShot
{
    const char* name;
    juce::Button::ButtonState state;
    bool toggled;
    bool enabled;
};

const StateShot stateShots[] = {
    { "normal", juce::Button::buttonNormal, false, true },
    { "over", juce::Button::buttonOver, false, true },
    { "down", juce::Button::buttonDown, false, true },
    { "toggled", juce::Button::buttonNormal, true, true },
    { "disabled", juce::Button::buttonNormal, false, false },
};

/** Icon buttons are 20 px: the review images show them four times as large, on white. */
void saveMagnified (juce::Button& button, const juce::String& name)
{
    // Each pixel of the button becomes a 4 × 4 block, so a 21 × 21 button yields an 84 × 84 image.
    constexpr int scale = 4;
    juce::Image image (juce::Image::ARGB, button.getWidth() * scale, button.getHeight() * scale, false);
    juce::Graphics g (image);
    g.fillAll (white);
    // The scale is added before painting so the button draws its paths at four times the size
    // instead of a blown-up bitmap.
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // The true argument ignores the component's own alpha level while painting.
    button.paintEntireComponent (g, true);
    amplora::test::saveSnapshot (image, name);
}
} // namespace

TEST (Snapshots, IconButtons)
{
    for (const auto& kind : buttonKinds)
    {
        for (const auto& shot : stateShots)
        {
            // Only kinds that toggle get a toggled image.
            if (shot.toggled && ! kind.toggles)
                continue;

            // A fresh button per shot, so no state from the previous shot carries over.
            const auto button = kind.make();
            button->setSize (21, 21);
            button->setEnabled (shot.enabled);
            button->setToggleState (shot.toggled, juce::dontSendNotification);
            // The state is forced last, after the enabled and toggle flags are set.
            button->setState (shot.state);
            saveMagnified (*button, juce::String (kind.name) + "-" + shot.name);
        }
    }
}

TEST (Snapshots, iosButton)
{
    for (const auto& shot : stateShots)
    {
        // iosButton is not treated as a toggle, so the toggled shot is left out.
        if (shot.toggled)
            continue;

        iosButton button ("Program");
        button.setSize (120, 30);
        button.setEnabled (shot.enabled);
        button.setState (shot.state);
        amplora::test::snapshot (button, juce::String ("iosButton-") + shot.name);
    }

    // An extra image with an orange face, the colour the face test uses.
    iosButton syncing ("Sync Enabled");
    syncing.setSize (120, 30);
    syncing.setColour (juce::TextButton::buttonColourId, juce::Colours::orange);
    amplora::test::snapshot (syncing, "iosButton-orange");
}
