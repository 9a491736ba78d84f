/*
 * Exercises DiagramView on applications parsed from XML text, with scripted message boxes
 * answering its questions. Each test calls build, which drops any previous view before replacing
 * the document it points into, then constructs a view over the shared template store and registers
 * a RecordingListener. The listener logs the selected device's name at each change notification,
 * counts repeated selections and logs released cards. documentDevices and cardNumbers read back
 * the document and the cards, so each test can compare both sides after selecting, adding,
 * deleting, keys, clicks and layout.
 */
#include <gtest/gtest.h>

#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/MouseClicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/XmlText.h"

#include "app/DiagramView.h"
#include "support/WindowManager.h"

using amplora::test::oneLine;
using amplora::test::parseXml;

namespace
{
// A single store for the whole run, created on first use; tests compare against the same object
// the views were built with.
BinaryXmlWrapper& templates()
{
    static BinaryXmlWrapper store;
    return store;
}

// The Title, Author and Description elements come first, so the three devices are document
// children 3 to 5 and become cards 1 to 3.
const char* const threeDevices = R"(<Application>
    <Title>Three rooms</Title><Author>Ann</Author><Description>Short.</Description>
    <Device name="A" model="KORVA"/><Device name="B" model="KORVA M"/><Device name="C" model="KORVA 70"/>
  </Application>)";

/** Counts the notifications and remembers what was selected at each, and which cards'
    elements were let go. */
struct RecordingListener : DiagramView::Listener
{
    void diagramViewChanged (DiagramView* view) override
    {
        auto* xml = view->getSelectedDeviceXml();
        selectedNames.add (xml != nullptr ? xml->getStringAttribute ("name") : "<none>");
        if (onChange)
            onChange();
    }

    // Counted when an already selected index is selected again without forcing a notification.
    void selectionRepeated (DiagramView*) override { ++repeated; }

    void deviceReleasing (DiagramView*, DiagramDevice& card) override
    {
        // Read while the card still holds its element, which is still part of the document at this
        // point.
        releasedNames.add (card.getXml()->getStringAttribute ("name"));
        if (onReleasing)
            onReleasing();
    }

    juce::StringArray selectedNames, releasedNames;
    int repeated = 0;
    // Optional hooks run after recording, so a test can inspect the view at the moment of each
    // notification.
    std::function<void()> onChange, onReleasing;
};

class DiagramViewTest : public ::testing::Test
{
protected:
    // The description flag is static and shared by every view, so each test starts and ends with
    // it off.
    void SetUp() override { DiagramView::m_showDesc = false; }
    void TearDown() override { DiagramView::m_showDesc = false; }

    DiagramView& build (const juce::String& applicationText, int flags = 255)
    {
        // The view keeps a pointer into application, so it must go before that document is
        // replaced.
        view.reset(); // before the document it points into
        application = parseXml (applicationText);
        // Flags 255 include AddDeleteButtons, which is why the default layout has add and delete
        // buttons.
        view = std::make_unique<DiagramView> (application.get(), &templates(), flags, boxes);
        view->addListener (&listener);
        return *view;
    }

    /** Names of the Device elements left in the document. */
    juce::StringArray documentDevices() const
    {
        juce::StringArray names;
        // Only Device children are listed; Title, Author and Description are skipped.
        for (auto* device : application->getChildWithTagNameIterator ("Device"))
            names.add (device->getStringAttribute ("name"));
        return names;
    }

    juce::StringArray cardNumbers() const
    {
        juce::StringArray numbers;
        for (int i = 0; i < view->getNumCards(); ++i)
            numbers.add (juce::String (view->getCard (i)->getNumber()) + ":" + view->getCard (i)->getXml()->getStringAttribute ("name"));
        return numbers;
    }

    std::unique_ptr<juce::XmlElement> application;
    amplora::test::ScriptedMessageBoxes boxes;
    RecordingListener listener;
    std::unique_ptr<DiagramView> view;
};

bool hasShortcut (juce::Button* button, const char* description)
{
    return button->isRegisteredForShortcut (juce::KeyPress::createFromDescription (description));
}
} // namespace

TEST_F (DiagramViewTest, ACardPerUsableDeviceFirstSelectedNoOneTold)
{
    auto& v = build (R"(<Application>
        <Device name="A" model="KORVA"/><Device name="X" model="KORVA 9"/><Device name="B"/>
      </Application>)");

    // X's model matches no template and B has no model; B still gets a card, numbered 2, while X
    // gets none yet stays in the document.
    EXPECT_EQ (cardNumbers(), juce::StringArray ({ "1:A", "2:B" }));
    EXPECT_EQ (documentDevices(), juce::StringArray ({ "A", "X", "B" }));
    // B, lacking a model, is completed from a template: it gains a model attribute and a TESSORA
    // child, which X does not.
    EXPECT_EQ (application->getChildElement (2)->getStringAttribute ("model"), "KORVA M");
    EXPECT_NE (application->getChildElement (2)->getChildByName ("TESSORA"), nullptr);
    EXPECT_EQ (application->getChildElement (1)->getChildByName ("TESSORA"), nullptr);

    EXPECT_EQ (v.getSelectedDevice(), v.getCard (0));
    EXPECT_EQ (v.getSelectedDeviceXml(), application->getChildElement (0));
    EXPECT_FALSE (v.getCard (1)->isSelected());
    // Building selects the first card without marking the view as changed.
    EXPECT_FALSE (v.hasChanged());
}

TEST_F (DiagramViewTest, AnApplicationWithoutUsableDevicesHasNoSelection)
{
    auto& v = build (R"(<Application><Device model="other"/></Application>)");

    EXPECT_EQ (v.getNumCards(), 0);
    EXPECT_EQ (v.getSelectedDevice(), nullptr);
    EXPECT_EQ (v.getSelectedDeviceXml(), nullptr);
    // With no cards, the height is just the description overlay's bottom plus 5, but at least 40.
    EXPECT_EQ (v.getHeight(), juce::jmax (40, v.getDescriptionView().getBottom() + 5));

    // With no cards both calls are ignored: no notification and no question box.
    v.selectDevice (0, true);
    v.deleteSelectedDevice();
    EXPECT_TRUE (listener.selectedNames.isEmpty());
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (DiagramViewTest, SelectionMovesTheShortcutsAndTellsListenersOnlyOfNews)
{
    auto& v = build (threeDevices);
    v.addListener (&listener);
    // Registering the same listener again and registering null must not duplicate or break
    // notifications; the single selection below records exactly one name.
    v.addListener (nullptr);

    v.selectDevice (1, false);
    EXPECT_EQ (listener.selectedNames, juce::StringArray ("B"));

    for (int i = 0; i < 3; ++i)
    {
        auto* card = v.getCard (i);
        const bool selected = i == 1;
        EXPECT_EQ (card->isSelected(), selected) << i;
        EXPECT_FALSE (card->getGetSettingsButton()->isEnabled()) << i << ": the view's owner enables it";
        // Only the selected card registers CTRL+G and CTRL+L, so the shortcuts follow the
        // selection.
        EXPECT_EQ (hasShortcut (card->getGetSettingsButton(), "CTRL + G"), selected) << i;
        EXPECT_EQ (hasShortcut (card->getPasswordbutton(), "CTRL + L"), selected) << i;
    }

    // Reselecting the same index without force sends no change notification but counts one repeat;
    // with force the next call notifies again and counts no repeat.
    v.selectDevice (1, false);
    EXPECT_EQ (listener.selectedNames.size(), 1) << "the same index again";
    EXPECT_EQ (listener.repeated, 1);

    v.selectDevice (1, true);
    EXPECT_EQ (listener.selectedNames, juce::StringArray ({ "B", "B" }));
    EXPECT_EQ (listener.repeated, 1);

    // -1, 3 (one past the last card) and 99 are all ignored: no notification, no repeat, and the
    // selection and its shortcuts stay on card 1.
    for (int outOfRange : { -1, 3, 99 })
    {
        v.selectDevice (outOfRange, true);
        EXPECT_EQ (listener.selectedNames.size(), 2) << outOfRange;
        EXPECT_EQ (listener.repeated, 1) << outOfRange;
        EXPECT_EQ (v.getSelectedDevice(), v.getCard (1)) << outOfRange;
        EXPECT_TRUE (hasShortcut (v.getCard (1)->getGetSettingsButton(), "CTRL + G")) << outOfRange;
    }

    // Once removed, the listener records nothing more.
    v.removeListener (&listener);
    v.selectDevice (2, false);
    EXPECT_EQ (listener.selectedNames.size(), 2);
}

TEST_F (DiagramViewTest, SelectingLeavesEveryGetSettingsButtonAsItsOwnerSetIt)
{
    auto& v = build (threeDevices);
    v.selectDevice (0, true);

    // Whatever the owner decided for each card, a selection, new or repeated, keeps it.
    for (const bool enabled : { false, true })
    {
        for (int i = 0; i < v.getNumCards(); ++i)
            v.getCard (i)->getGetSettingsButton()->setEnabled (enabled);

        for (const int index : { 0, 0, 2, 2 })
        {
            v.selectDevice (index, false);

            for (int i = 0; i < v.getNumCards(); ++i)
                EXPECT_EQ (v.getCard (i)->getGetSettingsButton()->isEnabled(), enabled) << "card " << i << " after selecting " << index;
        }
    }
}

TEST_F (DiagramViewTest, ShortcutDescriptionsAreControlKeys)
{
    auto& v = build (threeDevices);
    v.selectDevice (0, true);

    // The expected key presses are built from a character and the ctrl modifier rather than from a
    // description string.
    const auto ctrl = [] (char key)
    { return juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0); };
    EXPECT_TRUE (v.getAddButton().isRegisteredForShortcut (ctrl ('n')));
    EXPECT_TRUE (v.getDeleteButton().isRegisteredForShortcut (ctrl ('d')));
    EXPECT_TRUE (v.getCard (0)->getGetSettingsButton()->isRegisteredForShortcut (ctrl ('g')));
    EXPECT_TRUE (v.getCard (0)->getPasswordbutton()->isRegisteredForShortcut (ctrl ('l')));
}

TEST_F (DiagramViewTest, AddAppendsTheTemplateSelectsTheNewCardAndTellsOnce)
{
    auto& v = build (R"(<Application><Device name="A" model="KORVA"/><Device name="B" model="KORVA"/></Application>)");
    v.selectDevice (0, true);
    listener.selectedNames.clear();

    // The argument is a template index; the new card is appended after the two existing ones, so
    // it is numbered 3.
    auto* card = v.addDevice (2);

    ASSERT_NE (card, nullptr);
    auto* added = application->getChildElement (application->getNumChildElements() - 1);
    EXPECT_TRUE (added->isEquivalentTo (templates().GetDeviceTemplate (2), false));
    EXPECT_EQ (card->getXml(), added);
    EXPECT_EQ (card->getNumber(), 3);
    EXPECT_EQ (card->getDeviceInfo().getName(), "KORVA 70");
    EXPECT_EQ (v.getSelectedDevice(), card);
    EXPECT_EQ (listener.selectedNames, juce::StringArray ("KORVA 70"));
    // Cards stack 210 pixels apart, so the third starts at 2 × 210 = 420 and the view is 3 × 210 =
    // 630 tall plus 40 for the add and delete buttons.
    EXPECT_EQ (card->getY(), 420);
    EXPECT_EQ (v.getHeight(), 630 + 40);

    // After an add, hasChanged reports true once and then false; a card edit, tested below, keeps
    // it true.
    EXPECT_TRUE (v.hasChanged());
    EXPECT_FALSE (v.hasChanged());
}

TEST_F (DiagramViewTest, AddWithADismissedMenuOrBadIdDoesNothing)
{
    auto& v = build (threeDevices);
    const auto before = oneLine (*application);

    // -1 is what a dismissed menu gives and 3 is one past the three types the menu offers; both
    // return null and leave the document, the cards and the listener untouched.
    for (int typeId : { -1, 3 })
        EXPECT_EQ (v.addDevice (typeId), nullptr);

    EXPECT_EQ (oneLine (*application), before);
    EXPECT_EQ (v.getNumCards(), 3);
    EXPECT_TRUE (listener.selectedNames.isEmpty());
    EXPECT_FALSE (v.hasChanged());
}

TEST_F (DiagramViewTest, TheAddMenuAddsTheModelChosenInIt)
{
    // The add menu is a real popup, so this needs a display, and the desktop lock keeps other
    // tests from using it at the same time.
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    using amplora::test::ModalScript;
    const amplora::test::ScopedDesktopLock desktop;

    // A pointer to the static helper, so the lambdas can call it without naming the class.
    const auto menuItems = &ModalScript::menuItems;

    for (const juce::String chosen : { "KORVA", "KORVA M", "KORVA 70" })
    {
        SCOPED_TRACE (chosen);
        auto& v = build (R"(<Application><Device name="A" model="KORVA"/></Application>)");
        juce::StringArray offered;

        // The step waits until a modal with menu items appears, records every offered title, then
        // presses the item titled as chosen.
        ModalScript script ({ { "the add menu",
                                [&] (juce::Component& modal)
                                { return ! menuItems (modal).empty(); },
                                [&] (juce::Component& modal)
                                {
                                    for (auto* item : menuItems (modal))
                                        offered.add (item->getTitle());

                                    for (auto* item : menuItems (modal))
                                        if (item->getTitle() == chosen)
                                            item->getActions().invoke (juce::AccessibilityActionType::press);
                                } } },
                            10000);
        // The menu runs asynchronously, so the loop pumps messages in 10 ms slices until a second
        // card appears, the script fails, or 1000 rounds pass.
        v.getAddButton().triggerClick();

        for (int round = 0; round < 1000 && v.getNumCards() < 2 && script.failure.isEmpty(); ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_EQ (script.failure, juce::String());
        EXPECT_EQ (offered, juce::StringArray ({ "KORVA", "KORVA M", "KORVA 70" }));
        ASSERT_EQ (v.getNumCards(), 2);
        EXPECT_EQ (v.getSelectedDevice()->getDeviceInfo().getName(), chosen);
        EXPECT_EQ (application->getChildElement (1)->getStringAttribute ("model"), chosen);
    }
}

TEST_F (DiagramViewTest, DeleteAsksThenRemovesTheDeviceAndSelectsTheOneBefore)
{
    struct Case
    {
        int selected;
        int answer;
        juce::StringArray cards, documentAfter, told, released;
    };

    // Each row gives the selected index, the answer (1 confirms, 0 declines), then the expected
    // cards, document devices, names notified and names released. A delete selects the card before
    // the removed one, or the new first card when the first is removed, and renumbers the cards
    // from 1.
    const Case cases[] = {
        { 0, 1, { "1:B", "2:C" }, { "B", "C" }, { "B" }, { "A" } },
        { 1, 1, { "1:A", "2:C" }, { "A", "C" }, { "A" }, { "B" } },
        { 2, 1, { "1:A", "2:B" }, { "A", "B" }, { "B" }, { "C" } },
        { 1, 0, { "1:A", "2:B", "3:C" }, { "A", "B", "C" }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected) + " answered " + juce::String (c.answer));
        auto& v = build (threeDevices);
        v.selectDevice (c.selected, true);
        listener.selectedNames.clear();
        listener.releasedNames.clear();
        boxes.shown.clear();
        // The next question box is answered with this button value.
        boxes.answer (c.answer);

        v.deleteSelectedDevice();

        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_EQ (boxes.shown[0].icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (boxes.shown[0].title, "Delete");
        EXPECT_EQ (boxes.shown[0].text, "Do you want to delete the selected device?");
        EXPECT_EQ (boxes.shown[0].buttons, 2);
        EXPECT_EQ (cardNumbers(), c.cards);
        EXPECT_EQ (documentDevices(), c.documentAfter);
        EXPECT_EQ (listener.selectedNames, c.told);
        EXPECT_EQ (listener.releasedNames, c.released);
        // Only a confirmed delete marks the view as changed.
        EXPECT_EQ (v.hasChanged(), c.answer == 1);
        // The height follows the card count: two cards give 2 × 210 + 40 = 460.
        EXPECT_EQ (v.getHeight(), 210 * v.getNumCards() + 40);
    }
}

TEST_F (DiagramViewTest, TheDeletedElementOutlivesTheListenersRebuild)
{
    auto& v = build (threeDevices);
    v.selectDevice (0, true);
    // Kept as a raw pointer so it can be checked after it has left the document.
    auto* deleted = v.getSelectedDeviceXml();
    bool released = false, checked = false;

    // Told while the element is still the document's, before anything changed.
    listener.onReleasing = [&]
    {
        released = true;
        EXPECT_TRUE (application->containsChildElement (deleted));
        EXPECT_EQ (v.getNumCards(), 3);
    };

    // By the change notification the element has left the document but can still be read, with its
    // name A, while listeners rebuild.
    listener.onChange = [&]
    {
        EXPECT_TRUE (released);
        checked = true;
        EXPECT_FALSE (application->containsChildElement (deleted));
        EXPECT_EQ (deleted->getStringAttribute ("name"), "A");
    };

    boxes.answer (1);
    v.deleteSelectedDevice();
    // checked proves that the change notification came, and the check on released inside it proves
    // that the release was reported first.
    EXPECT_TRUE (checked);
}

TEST_F (DiagramViewTest, TheLastCardCannotBeDeletedByAnyWay)
{
    auto& v = build (R"(<Application><Device name="A" model="KORVA"/></Application>)");
    v.selectDevice (0, true);

    // Tries the delete button, the Delete key and the direct call; keyPressed still takes the key,
    // but no question is asked and the only card stays.
    v.buttonClicked (&v.getDeleteButton());
    EXPECT_TRUE (v.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    v.deleteSelectedDevice();

    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (documentDevices(), juce::StringArray ("A"));
    EXPECT_EQ (v.getNumCards(), 1);
}

TEST_F (DiagramViewTest, OnlyTheDeleteKeyIsTakenOtherKeysPassOn)
{
    auto& v = build (threeDevices);
    v.selectDevice (2, true);

    // Other buttons' shortcuts, a letter and backspace are all passed on, and none of them opens
    // the delete question.
    for (auto* description : { "CTRL + S", "CTRL + P", "CTRL + G", "CTRL + L", "A", "backspace" })
        EXPECT_FALSE (v.keyPressed (juce::KeyPress::createFromDescription (description))) << description;

    EXPECT_TRUE (boxes.shown.empty());

    boxes.answer (1);
    // With card 3 (C) selected and the answer 1, the Delete key removes C.
    EXPECT_TRUE (v.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (documentDevices(), juce::StringArray ({ "A", "B" }));
}

TEST_F (DiagramViewTest, ACardChangeReselectsItWithANotification)
{
    auto& v = build (threeDevices);
    v.selectDevice (1, true);
    listener.selectedNames.clear();

    // A card's change message makes the view reselect that card and notify, even though it is
    // already selected.
    v.getCard (1)->sendSynchronousChangeMessage();

    EXPECT_EQ (listener.selectedNames, juce::StringArray ("B"));
    EXPECT_EQ (v.getSelectedDevice(), v.getCard (1));
}

TEST_F (DiagramViewTest, ACardEditMakesTheViewChangedForGood)
{
    auto& v = build (threeDevices);

    // Renaming card 3 writes the new name into its element, document child 5.
    v.getCard (2)->getNameLabel()->setText ("Renamed", juce::sendNotificationSync);

    EXPECT_EQ (application->getChildElement (5)->getStringAttribute ("name"), "Renamed");
    EXPECT_TRUE (v.hasChanged());
    EXPECT_TRUE (v.hasChanged());
}

TEST_F (DiagramViewTest, AClickSelectsTheCardUnderTheMouse)
{
    auto& v = build (threeDevices);
    v.selectDevice (0, true);
    listener.selectedNames.clear();

    // Points are in view coordinates: y 215 lies in the second card's band (210 to 419), and y 640
    // lies below the three cards (0 to 629), so that second click selects nothing and sends no
    // notification.
    v.mouseUp (amplora::test::mouseClick (v, { 200.0f, 215.0f }));
    EXPECT_EQ (v.getSelectedDevice(), v.getCard (1));

    v.mouseUp (amplora::test::mouseClick (v, { 200.0f, 640.0f }));
    EXPECT_EQ (v.getSelectedDevice(), v.getCard (1));
    EXPECT_EQ (listener.selectedNames, juce::StringArray ("B"));
}

TEST_F (DiagramViewTest, SizeCoversCardsButtonsAndDescription)
{
    struct Case
    {
        int flags;
        const char* description;
        bool show;
    };

    // 40 characters repeated 120 times, 4800 in all, so the overlay grows taller than the two
    // cards.
    const auto longText = juce::String::repeatedString ("A long description of the installation. ", 120);

    // The cases vary the flags (255 with add and delete buttons, 0 without), the description
    // length and whether the description is shown.
    for (const auto& c : { Case { 255, "Short.", false }, Case { 0, "Short.", false }, Case { 255, longText.toRawUTF8(), false }, Case { 0, longText.toRawUTF8(), true } })
    {
        SCOPED_TRACE (juce::String (c.flags) + " " + juce::String (c.description).substring (0, 10));
        DiagramView::m_showDesc = c.show;
        auto& v = build (juce::String (R"(<Application><Device model="KORVA"/><Device model="KORVA"/><Description>)") + c.description + "</Description></Application>", c.flags);
        const auto& overlay = v.getDescriptionView();

        // Two cards take 2 × 210 = 420 pixels; the add and delete buttons add 40 when their flag
        // is set.
        const auto cardsAndButtons = 420 + ((c.flags & AddDeleteButtons) != 0 ? 40 : 0);
        EXPECT_EQ (v.getWidth(), 400);
        // The height is the larger of the cards-and-buttons span and the overlay's bottom plus a 5
        // pixel margin.
        EXPECT_EQ (v.getHeight(), juce::jmax (cardsAndButtons, overlay.getBottom() + 5));
        EXPECT_EQ (overlay.getBounds().getTopLeft(), juce::Point<int> (10, 10));
        EXPECT_EQ (overlay.getWidth(), 380);
        EXPECT_EQ (overlay.isVisible(), c.show);
        EXPECT_EQ (v.getInfoButton().getBounds(), juce::Rectangle<int> (370, 10, 20, 20));

        if ((c.flags & AddDeleteButtons) != 0)
        {
            EXPECT_EQ (v.getAddButton().getBounds(), juce::Rectangle<int> (10, 430, 20, 20));
            EXPECT_EQ (v.getDeleteButton().getBounds(), juce::Rectangle<int> (40, 430, 20, 20));
        }
    }

    // view is the last one built: the long description shown with flags 0, where the cards alone
    // need only 420.
    EXPECT_GT (view->getHeight(), 460) << "the long description makes the view taller than its cards";
}

TEST_F (DiagramViewTest, TheDescriptionStaysShownInTheNextView)
{
    auto& first = build (threeDevices);
    EXPECT_FALSE (first.getDescriptionView().isVisible());

    // The toggle is set without notification and the click is delivered by hand, so the view acts
    // on the toggle's state and records it in the static flag.
    first.getInfoButton().setToggleState (true, juce::dontSendNotification);
    first.buttonClicked (&first.getInfoButton());
    EXPECT_TRUE (DiagramView::m_showDesc);
    EXPECT_TRUE (first.getDescriptionView().isVisible());

    auto& next = build (R"(<Application><Title>Other</Title><Device model="KORVA"/></Application>)");
    // A view built on another document starts with the overlay shown, the info button toggled on
    // and the new document's title.
    EXPECT_TRUE (next.getDescriptionView().isVisible());
    EXPECT_TRUE (next.getInfoButton().getToggleState());
    EXPECT_EQ (next.getDescriptionView().getTitle(), "Other");

    // Hiding the description also clears the static flag, so views built later start hidden.
    next.showDescription (false);
    EXPECT_FALSE (DiagramView::m_showDesc);
    EXPECT_FALSE (next.getDescriptionView().isVisible());
}

TEST_F (DiagramViewTest, TheOverlayStaysInFrontOfAddedCards)
{
    DiagramView::m_showDesc = true;
    auto& v = build (threeDevices);
    auto* added = v.addDevice (0);

    // Added cards go behind the overlay in the child order, so the description, when shown, covers
    // them.
    EXPECT_LT (v.getIndexOfChildComponent (added), v.getIndexOfChildComponent (&v.getDescriptionView()));
    EXPECT_LT (v.getIndexOfChildComponent (v.getCard (0)), v.getIndexOfChildComponent (&v.getDescriptionView()));
}

TEST_F (DiagramViewTest, WithoutAddAndDeleteButtonsNoKeyAddsOrDeletes)
{
    // EditableLabels without AddDeleteButtons: the buttons are hidden and the Delete key is not
    // taken.
    auto& v = build (threeDevices, EditableLabels);
    v.selectDevice (1, true);

    EXPECT_FALSE (v.getAddButton().isVisible());
    EXPECT_FALSE (v.getDeleteButton().isVisible());
    EXPECT_FALSE (v.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (v.getNumCards(), 3);

    auto& full = build (threeDevices);
    EXPECT_TRUE (full.getAddButton().isVisible());
    EXPECT_TRUE (full.getDeleteButton().isVisible());
}
