/*
 * Tests DiagramDevice, the card that shows one Device element with a name label, a number label
 * and one label per port of its model. CardFixture parses the element and builds the card on it.
 * Edits are applied through setText with synchronous notification, so the card's handlers have run
 * before each check. The tests cover label counts per model, colours on loading and after edits,
 * how edits reach the element, the 127-character cut, editability, click routing, outline colours
 * and the lock button.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "support/XmlText.h"

#include "app/DiagramDevice.h"
#include "widgets/ColourScheme.h"

using amplora::test::oneLine;
using amplora::test::parseXml;
using Kind = DevicePorts::Kind;

namespace
{
/** A card on its own Device element, as the diagram builds it. */
struct CardFixture
{
    // device is declared before card, so the element is built before the card is given a raw
    // pointer to it and is destroyed after the card.
    explicit CardFixture (const juce::String& deviceText, bool editable = true)
        : device (parseXml (deviceText)),
          card (1, device.get(), editable, DeviceInfo::getDeviceInfo (device->getStringAttribute ("model")))
    {
    }

    juce::Label& port (Kind kind, int index)
    {
        // getPortLabel gives null for an index past the kind's ports; port() records that as a
        // test failure.
        auto* label = card.getPortLabel (kind, index);
        EXPECT_NE (label, nullptr);
        return *label;
    }

    /** What the user does when an edit of that label ends. */
    void edit (juce::Label& label, const juce::String& text) { label.setText (text, juce::sendNotificationSync); }

    // Black marks a labelled port and grey an "NC" one, as the tests below expect.
    juce::Colour textColour (Kind kind, int index) { return port (kind, index).findColour (juce::Label::textColourId); }

    std::unique_ptr<juce::XmlElement> device;
    DiagramDevice card;
};

// Asks for indices 0, 1, 2 and onward until the card returns null, so the count is correct only
// while the labels have no gaps.
int labelCount (const DiagramDevice& card, Kind kind)
{
    int count = 0;
    while (card.getPortLabel (kind, count) != nullptr)
        ++count;
    return count;
}
} // namespace

TEST (DiagramDevice, HasOneLabelPerPortOfItsType)
{
    struct Case
    {
        const char* model;
        int inputs, outputs, gpis, gpos;
    };

    // Port counts differ per model, but all three cards are 400 by 210.
    for (const auto& c : { Case { "KORVA", 2, 2, 2, 1 }, Case { "KORVA M", 4, 4, 2, 1 }, Case { "KORVA 70", 2, 1, 2, 1 } })
    {
        SCOPED_TRACE (c.model);
        CardFixture f (juce::String ("<Device model=\"") + c.model + "\"/>");

        EXPECT_EQ (labelCount (f.card, Kind::input), c.inputs);
        EXPECT_EQ (labelCount (f.card, Kind::output), c.outputs);
        EXPECT_EQ (labelCount (f.card, Kind::gpi), c.gpis);
        EXPECT_EQ (labelCount (f.card, Kind::gpo), c.gpos);
        // Port labels are named by kind and index, so the second GPI is "gpiLabel1".
        EXPECT_EQ (f.port (Kind::gpi, 1).getName(), "gpiLabel1");
        EXPECT_EQ (f.card.getWidth(), 400);
        EXPECT_EQ (f.card.getHeight(), 210);
    }
}

TEST (DiagramDevice, LoadingShowsLabelsInBlackAndUnconnectedPortsInGrey)
{
    // Output 7 lies past this model's four outputs and shows nowhere. Loading leaves all three
    // children in place and does not mark the card changed.
    CardFixture f (R"(<Device model="KORVA M">
        <Output id="1" label="Lobby"/><Output id="7" label="Nowhere"/><GPO id="0" label="Alarm"/>
      </Device>)");

    EXPECT_EQ (f.card.getNameLabel()->getText(), "Korva");
    EXPECT_EQ (f.port (Kind::output, 1).getText(), "Lobby");
    EXPECT_EQ (f.textColour (Kind::output, 1), juce::Colours::black);
    EXPECT_EQ (f.port (Kind::gpo, 0).getText(), "Alarm");

    for (int i : { 0, 2, 3 })
    {
        EXPECT_EQ (f.port (Kind::output, i).getText(), "NC");
        EXPECT_EQ (f.textColour (Kind::output, i), juce::Colours::grey);
    }

    EXPECT_FALSE (f.card.hasChanged());
    EXPECT_EQ (f.device->getNumChildElements(), 3);
}

TEST (DiagramDevice, PortEditsReachTheElementAndTheColourRule)
{
    CardFixture f (R"(<Device name="Hall" model="KORVA"><Output id="1" label="Lobby"/></Device>)");

    // An empty edit shows "NC" in grey, removes the Output child and sets the change flag.
    f.edit (f.port (Kind::output, 1), "");
    EXPECT_EQ (f.port (Kind::output, 1).getText(), "NC");
    EXPECT_EQ (f.textColour (Kind::output, 1), juce::Colours::grey);
    EXPECT_EQ (f.device->getChildByName ("Output"), nullptr);
    EXPECT_TRUE (f.card.hasChanged());

    f.edit (f.port (Kind::gpi, 1), "Wall control");
    EXPECT_EQ (f.textColour (Kind::gpi, 1), juce::Colours::black);
    EXPECT_EQ (oneLine (*f.device), R"(<Device name="Hall" model="KORVA"><GPI id="1" label="Wall control"/></Device>)");

    // Removing the GPI again returns the element to its loaded text, but the flag stays set.
    f.edit (f.port (Kind::gpi, 1), "NC");
    EXPECT_EQ (oneLine (*f.device), R"(<Device name="Hall" model="KORVA"/>)");
    EXPECT_TRUE (f.card.hasChanged()) << "an edit back to the old text still counts";
}

TEST (DiagramDevice, AnEditChangesEveryChildOfThatPort)
{
    // Two children claim input 0, and the card shows the later one. An edit writes the new label
    // into both, so reloading from the element still shows it.
    CardFixture f (R"(<Device model="KORVA"><Input id="0" label="first"/><Input id="0" label="second"/></Device>)");
    EXPECT_EQ (f.port (Kind::input, 0).getText(), "second");

    f.edit (f.port (Kind::input, 0), "Mic");
    f.card.updateLabelsFromXml();
    EXPECT_EQ (f.port (Kind::input, 0).getText(), "Mic");
    EXPECT_EQ (oneLine (*f.device), R"(<Device model="KORVA"><Input id="0" label="Mic"/><Input id="0" label="Mic"/></Device>)");
}

TEST (DiagramDevice, NameEditsAreStoredEvenEmptyAndCutAt127)
{
    CardFixture f (R"(<Device model="KORVA 70"/>)");
    const auto longName = juce::String::repeatedString ("a", 200);

    // The name is cut to 127 characters in both the attribute and the label. An empty name is
    // stored as an empty attribute rather than removed, and port labels are cut the same way.
    f.edit (*f.card.getNameLabel(), longName);
    EXPECT_EQ (f.device->getStringAttribute ("name"), longName.substring (0, 127));
    EXPECT_EQ (f.card.getNameLabel()->getText(), longName.substring (0, 127));

    f.edit (*f.card.getNameLabel(), "");
    EXPECT_TRUE (f.device->hasAttribute ("name"));
    EXPECT_EQ (f.device->getStringAttribute ("name"), "");

    f.edit (f.port (Kind::output, 0), longName);
    EXPECT_EQ (f.device->getChildByName ("Output")->getStringAttribute ("label").length(), 127);
}

TEST (DiagramDevice, TheEditorTakesAt127Characters)
{
    CardFixture f (R"(<Device model="KORVA"/>)");

    // The editor opened on a label refuses input past 127 characters. hideEditor (false) keeps the
    // typed text, which commits it to the element, as the check at 299 shows.
    for (auto* label : { f.card.getNameLabel(), &f.port (Kind::gpo, 0) })
    {
        SCOPED_TRACE (label->getName());
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);

        editor->selectAll();
        editor->insertTextAtCaret (juce::String::repeatedString ("b", 200));
        EXPECT_EQ (editor->getText().length(), 127);
        label->hideEditor (false);
    }

    EXPECT_EQ (f.device->getStringAttribute ("name").length(), 127);
}

// An editable card opens its name and port editors on one click and never on a double click. The
// number label is never editable.
TEST (DiagramDevice, LabelsEditOnOneClickOnlyWhenEditable)
{
    for (bool editable : { true, false })
    {
        CardFixture f (R"(<Device model="KORVA"/>)", editable);

        for (auto* label : { f.card.getNameLabel(), &f.port (Kind::input, 1) })
        {
            EXPECT_EQ (label->isEditableOnSingleClick(), editable);
            EXPECT_FALSE (label->isEditableOnDoubleClick());
        }

        EXPECT_FALSE (f.card.getNumberLabel()->isEditable());
    }
}

TEST (DiagramDevice, ClicksOnTheSurfacePassToTheDiagram)
{
    CardFixture f (R"(<Device model="KORVA"/>)");

    // The flags start opposite to the expected values, so the checks fail unless the call writes
    // both of them.
    bool selfClicks = true, childClicks = false;
    f.card.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
}

TEST (DiagramDevice, NumberSpinnerAndFlags)
{
    CardFixture f (R"(<Device model="KORVA"/>)");
    // The fixture gives every card the number 1.
    EXPECT_EQ (f.card.getNumberLabel()->getText(), "1");
    EXPECT_FALSE (f.card.isSelected());
    EXPECT_FALSE (f.card.isInSyncMode());
    EXPECT_FALSE (f.card.isSyncing());

    f.card.setNumber (12);
    EXPECT_EQ (f.card.getNumber(), 12);
    EXPECT_EQ (f.card.getNumberLabel()->getText(), "12");

    f.card.showSyncing (true);
    EXPECT_TRUE (f.card.isSyncing());
    f.card.showSyncing (false);
    EXPECT_FALSE (f.card.isSyncing());
    // None of these setters marks the card changed.
    EXPECT_FALSE (f.card.hasChanged());
}

TEST (DiagramDevice, OutlineIsOrangeOnlyWhenSelectedAndSyncing)
{
    const auto accent = ColourScheme::accentColour;

    // outlineColour (selected, syncing, accent) is silver whenever the card is not selected,
    // accent when it is selected, and orange when it is both selected and syncing.
    EXPECT_EQ (DiagramDevice::outlineColour (false, false, accent), juce::Colours::silver);
    EXPECT_EQ (DiagramDevice::outlineColour (false, true, accent), juce::Colours::silver);
    EXPECT_EQ (DiagramDevice::outlineColour (true, false, accent), accent);
    EXPECT_EQ (DiagramDevice::outlineColour (true, true, accent), juce::Colours::orange);

    // The card draws what the rule says: sample the body's left edge.
    CardFixture f (R"(<Device model="KORVA"/>)");
    // A strip 3 pixels wide and 20 high, at x 124 to 126 and y 80 to 99 of a fresh render of the
    // card.
    const juce::Rectangle<int> leftEdge (124, 80, 3, 20);

    const auto outlinePixels = [&f, &leftEdge] (juce::Colour colour)
    {
        return amplora::test::countPixels (amplora::test::render (f.card), colour, leftEdge);
    };

    EXPECT_GT (outlinePixels (juce::Colours::silver), 0);
    f.card.Select (true);
    EXPECT_GT (outlinePixels (accent), 0);
    f.card.setSyncMode (true);
    EXPECT_GT (outlinePixels (juce::Colours::orange), 0);
    // Once syncing, the accent colour is gone from the strip entirely, not just joined by orange.
    EXPECT_EQ (outlinePixels (accent), 0);
}

TEST (DiagramDevice, TheLockButtonOnlyFlipsItsState)
{
    CardFixture f (R"(<Device model="KORVA"><TESSORA/></Device>)");
    const auto before = oneLine (*f.device);
    auto* lock = f.card.getPasswordbutton();
    EXPECT_FALSE (lock->getToggleState());

    for (bool expected : { true, false })
    {
        // triggerClick delivers the click through the message loop, so the loop runs before the
        // toggle state is checked.
        lock->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (lock->getToggleState(), expected);
    }

    // Toggling the lock changes neither the element, including its TESSORA child, nor the change
    // flag.
    EXPECT_EQ (oneLine (*f.device), before);
    EXPECT_FALSE (f.card.hasChanged());
}
