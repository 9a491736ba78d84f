/*
 * Tests how a DiagramView and its cards handle the Get Settings readback. The Diagram fixture
 * builds a view on a two-device Application with the second card selected and locked. Its Listener
 * records what the selected card showed at each change notification and which card a readback
 * started on. Without a connected amplifier a readback stops early and reports through the view's
 * scripted message boxes, so takeReadback is driven directly for each outcome. The last test runs
 * a whole readback against a simulated amplifier and its password dialog.
 */
#include <gtest/gtest.h>

#include "support/ConnectedAmplifier.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/XmlText.h"

#include "app/DiagramView.h"
#include "model/PasswordHash.h"
#include "support/WindowManager.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

using Outcome = CardReadback::Outcome;

namespace
{
/** Records, at every notification, what the selected card showed then. */
struct Listener : DiagramView::Listener
{
    // Records the label text at the moment of notification, showing whether the card had already
    // taken the new content when the view reported the change.
    void diagramViewChanged (DiagramView* view) override
    {
        auto* card = view->getSelectedDevice();
        shownNames.add (card != nullptr ? card->getNameLabel()->getText() : "<none>");
    }

    void readbackStarting (DiagramView*, DiagramDevice& card) override { startedOn.add (&card); }

    juce::StringArray shownNames;
    juce::Array<DiagramDevice*> startedOn;
};

/** A diagram of two devices with the second card selected and locked, and both cards' Get
    Settings enabled (what the window decides is not the card's to check again). */
struct Diagram
{
    Diagram()
    {
        application = amplora::test::parseXml (R"(<Application><Title>Hall</Title>
            <Device name="Foyer" model="KORVA"/><Device name="Stage" model="KORVA M"/></Application>)");
        // The view shows its message boxes through this scripted object, which records each box
        // and gives set answers.
        view = std::make_unique<DiagramView> (application.get(), &templates, 255, boxes);
        view->selectDevice (1, true);

        // Enables Get Settings on every card, so the tests reach the card's own checks.
        for (int index = 0; index < view->getNumCards(); ++index)
            view->getCard (index)->getGetSettingsButton()->setEnabled (true);

        // The listener is added after the selection, so that selection's notifications are not
        // recorded and the lists start empty.
        view->addListener (&listener);
        // Locks the card without running the button's handlers.
        card().getPasswordbutton()->setToggleState (true, juce::dontSendNotification);
    }

    ~Diagram() { view->removeListener (&listener); }

    DiagramDevice& card() const { return *view->getCard (1); }

    void click (juce::Button& button)
    {
        // triggerClick goes through the message loop, so the loop runs briefly before any check.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // templates and application are declared before view, which is given pointers to both, so they
    // outlive it.
    BinaryXmlWrapper templates;
    std::unique_ptr<juce::XmlElement> application;
    amplora::test::ScriptedMessageBoxes boxes;
    Listener listener;
    std::unique_ptr<DiagramView> view;
};
} // namespace

TEST (DiagramReadback, OnlyTheSelectedCardReadsAndTellsThroughTheViewsBoxes)
{
    Diagram d;

    // No amplifier is connected in tests, so a readback stops at its first check.
    d.click (*d.view->getCard (0)->getGetSettingsButton());
    // Clicking the card that is not selected shows no box at all.
    EXPECT_TRUE (d.boxes.shown.empty()) << "a card that is not selected reads nothing";

    d.click (*d.card().getGetSettingsButton());
    // The selected card shows one box, sends no start or change notification, and stays locked and
    // unchanged.
    EXPECT_EQ (d.boxes.titles(), juce::StringArray ({ "Readback not supported" }));
    EXPECT_TRUE (d.listener.startedOn.isEmpty());
    EXPECT_TRUE (d.listener.shownNames.isEmpty());
    EXPECT_TRUE (d.card().getPasswordbutton()->getToggleState());
    EXPECT_FALSE (d.card().hasChanged());
}

TEST (DiagramReadback, WhatEachOutcomeDoesToTheCardBeforeTheReadbackReturns)
{
    struct Case
    {
        const char* name;
        Outcome outcome;
        bool changed, locked, told;
    };

    // Per outcome: whether the change flag is set, whether the card stays locked, and whether the
    // view notifies. Only DeviceTakenOver unlocks the card. ResetToTemplate notifies without
    // marking a change, and Unchanged neither notifies nor marks one.
    const Case cases[] = {
        { "settings taken over", Outcome::DeviceTakenOver, true, false, true },
        { "reset to the template", Outcome::ResetToTemplate, false, true, true },
        { "preset taken over", Outcome::PresetTakenOver, true, true, true },
        { "nothing replaced", Outcome::Unchanged, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Diagram d;

        // What the readback wrote into the element.
        d.card().getXml()->setAttribute ("name", "Read back");
        d.card().takeReadback (c.outcome);

        EXPECT_EQ (d.card().hasChanged(), c.changed);
        EXPECT_EQ (d.card().getPasswordbutton()->getToggleState(), c.locked);

        // Told at once (the selection did not change: the view forces it), and the card
        // already showed the new content then.
        EXPECT_EQ (d.listener.shownNames, c.told ? juce::StringArray ({ "Read back" }) : juce::StringArray());
        // With Unchanged the label keeps the loaded "Stage" although the element changed, so the
        // card reloads its labels only on outcomes that notify.
        EXPECT_EQ (d.card().getNameLabel()->getText(), c.told ? "Read back" : "Stage");
    }
}

TEST (DiagramReadback, TheViewsListenersHearWhenAReadbackStarts)
{
    Diagram d;

    // The view installs this callback on its card, and calling it reaches the view's listeners
    // with that card.
    ASSERT_NE (d.card().onReadbackStarting, nullptr);
    d.card().onReadbackStarting();

    EXPECT_EQ (d.listener.startedOn, juce::Array<DiagramDevice*> ({ &d.card() }));
}

TEST (DiagramReadback, ALockedDeviceReadsBackThroughTheLinkAndThePasswordDialog)
{
    // The password dialog needs a display, so the test is skipped without one.
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    SimulatedAmplifier amplifier (ConnectedAmplifier::CatalogueProduct (4)); // a "KORVA M"
    amplifier.SetRevision (778);
    amplifier.SetSerialNumber (0x0badf00d);
    amplifier.PlugIn();
    // Kept for the whole test, so the simulated amplifier and quick timings serve the link while
    // the readback runs.
    const BaseCom::ScopedServices services (amplifier, amplifier, ConnectedAmplifier::QuickTiming());

    Diagram d;
    const juce::SharedResourcePointer<AmploraCom> link;
    // Waits until the shared link reports a connection.
    ASSERT_TRUE (SimulatedAmplifier::TickUntilConnected (*link));

    // What the Program action sent the amplifier earlier, locked.
    juce::XmlElement programmed (*d.templates.GetDeviceTemplate (1));
    programmed.setAttribute ("name", "Stage as programmed");
    SetPasswordElement (programmed, PasswordHashText ("open sesame", 0x0badf00d));
    ASSERT_TRUE (link->ProgramDevice (&programmed));

    // Sets the scripted answer for the box the readback shows.
    d.boxes.answer (1);
    d.card().getGetSettingsButton()->triggerClick();

    // Runs inside the password dialog's modal loop, once the readback has asked.
    juce::MessageManager::callAsync ([]
                                     {
                                         auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
                                         auto* content = window != nullptr ? dynamic_cast<PasswordComponent*> (window->getContentComponent()) : nullptr;
                                         ASSERT_NE (content, nullptr) << "no password dialog";
                                         content->getEntry().setText ("open sesame", false);
                                         content->getOkButton().triggerClick(); });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (d.boxes.titles(), juce::StringArray ({ "Download settings?" }));
    EXPECT_EQ (d.listener.startedOn, juce::Array<DiagramDevice*> ({ &d.card() }));
    EXPECT_EQ (d.listener.shownNames, juce::StringArray ({ "Stage as programmed" }));
    // The new content replaces the card's element in place, still at index 2 behind Title and
    // Foyer.
    EXPECT_EQ (d.card().getXml(), d.application->getChildElement (2)) << "the element keeps its place";
    EXPECT_EQ (d.card().getXml()->getChildElement (0)->getTagName(), "Password");
    EXPECT_TRUE (d.card().hasChanged());
    // A successful readback marks the card changed and clears its lock button.
    EXPECT_FALSE (d.card().getPasswordbutton()->getToggleState());
}
