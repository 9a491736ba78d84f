/*
 * Checks CardReadback, which replaces a card's Device element with the settings and preset read
 * from a connected amplifier. The Readback fixture builds an application holding one KORVA M card
 * made from the device template, loads a simulated amplifier with store(), scripts the message box
 * answers with connect(), and runs the readback with callbacks that count password prompts, stops
 * and releases of the element. A decision table crosses firmware revision, lock, answer and stored
 * data against the outcome, the boxes shown and the element left behind; further tests check box
 * texts, a wrong model, when the serial number is read and the layout of a taken-over element.
 */
#include <gtest/gtest.h>

#include "app/CardReadback.h"
#include "device/DeviceCommand.h"
#include "device/SettingsBlob.h"
#include "device/TessoraCodec.h"
#include "model/PasswordHash.h"
#include "support/ConnectedAmplifier.h"
#include "support/ScriptedMessageBoxes.h"

using amplora::test::ConnectedAmplifier;
using amplora::test::ScriptedMessageBoxes;
using amplora::test::SimulatedAmplifier;
using Outcome = CardReadback::Outcome;

namespace
{
// The card is always a KORVA M, so making the amplifier report korvaModel gives a model mismatch.
constexpr juce::uint8 korvaMModel = 4; // Korva 150/2M
constexpr juce::uint8 korvaModel = 5; // Korva 300/2
DeviceInfo korvaM()
{
    return DeviceInfo::getDeviceInfo ("KORVA M");
}

/** What the amplifier holds: the settings and preset the Program action would have sent. */
struct Stored
{
    juce::String model = "KORVA M";
    juce::String password; ///< locked with this one unless empty
    bool emptyPreset = false;
    bool nothing = false; ///< never programmed
};

// A default Stored is an unlocked KORVA M holding the template's own preset.
Stored unlocked() { return {}; }

Stored lockedWith (const char* password)
{
    Stored stored;
    stored.password = password;
    return stored;
}

Stored ofModel (const char* model)
{
    Stored stored;
    stored.model = model;
    return stored;
}

Stored withEmptyPreset()
{
    Stored stored;
    stored.emptyPreset = true;
    return stored;
}

Stored nothingStored()
{
    Stored stored;
    stored.nothing = true;
    return stored;
}

/** A "KORVA M" card's element in an application, and an amplifier to read it back from. */
struct Readback
{
    // The card is owned by m_application, placed after Title at child index 1; the decision table
    // checks it stays there. Revision 778 is the lowest the table expects to be supported, 777 is
    // refused.
    explicit Readback (juce::uint8 modelId = korvaMModel) : m_device (modelId)
    {
        m_application.createNewChildElement ("Title")->addTextElement ("Show");
        m_card = new juce::XmlElement (*m_templates.GetDeviceTemplate (korvaM().getTypeId()));
        m_card->setAttribute ("name", "On the card");
        m_application.addChildElement (m_card);
        m_device.amplifier.SetRevision (778);
    }

    void store (const Stored& stored, juce::uint32 serialNumber = 0x01020304)
    {
        // Set even when nothing is stored: the readback reads the serial number, and a stored
        // password hash is made from it.
        m_device.amplifier.SetSerialNumber (serialNumber);

        if (stored.nothing)
            return;

        // Built from the same template as the card, so a taken-over element differs from the
        // template only in name, model and Password.
        juce::XmlElement device (*m_templates.GetDeviceTemplate (korvaM().getTypeId()));
        device.setAttribute ("name", "From the amplifier");

        // An empty model removes the attribute; the table expects such settings to end in the
        // failed-read box.
        if (stored.model.isEmpty())
            device.removeAttribute ("model");
        else
            device.setAttribute ("model", stored.model);

        if (stored.password.isNotEmpty())
            SetPasswordElement (device, PasswordHashText (stored.password, serialNumber));

        juce::MemoryOutputStream preset;

        // A TESSORA element without blocks is stored as a preset with no blocks, which the table
        // expects to reset the card to its template.
        if (stored.emptyPreset)
        {
            const juce::XmlElement empty ("TESSORA");
            TessoraXmlToSyx (&empty).WriteRaw (&preset);
        }
        else
            TessoraXmlToSyx (device.getChildByName ("TESSORA")).WriteRaw (&preset);

        // Settings and preset go to two stores: AuxData holds the settings document as a blob,
        // TessoraData the raw preset bytes.
        m_device.amplifier.SetStoredData (DeviceCommand::AuxData, SettingsBlob::Build (*PiloCom::MakeSettingsDocument (device)));
        m_device.amplifier.SetStoredData (DeviceCommand::TessoraData, preset.getMemoryBlock());
    }

    /** Runs the readback on the card's element; the password prompt answers with typed. */
    Outcome run (std::optional<juce::String> typed = std::nullopt, const DeviceInfo& info = korvaM())
    {
        // Three callbacks after the boxes: the password prompt answering with typed, a stop that
        // must come before any ReadAuxData reaches the amplifier, and a release called right
        // before the element is replaced.
        CardReadback readback (
            m_device.link, m_templates, m_boxes, [this, typed]
            {
                ++m_prompts;
                return typed; },
            [this]
            {
                ++m_stops;
                EXPECT_TRUE (m_device.amplifier.GetReceived (DeviceCommand::ReadAuxData).empty()) << "stopped before reading";
            },
            [this]
            {
                ++m_releases;
                // Snapshot of the element at release, compared later with its state before run()
                // to show nothing touched it earlier.
                m_atRelease = m_card->toString();
            });
        return readback.run (*m_card, info);
    }

    bool readAnything() const
    {
        // Waits for the simulated amplifier to go idle so a request still in flight is counted.
        EXPECT_TRUE (m_device.amplifier.WaitUntilIdle (2000));
        return ! m_device.amplifier.GetReceived (DeviceCommand::ReadAuxData).empty();
    }

    /** Connects and scripts the answers to the questions. */
    void connect (std::vector<int> answers = { 1 })
    {
        ASSERT_TRUE (m_device.Connect());
        // Each answer is used up by one box; the tests expect the queue empty afterwards, so no
        // scripted answer goes unused.
        m_boxes.answers.assign (answers.begin(), answers.end());
    }

    ConnectedAmplifier m_device;
    const BinaryXmlWrapper m_templates;
    ScriptedMessageBoxes m_boxes;
    juce::XmlElement m_application { "Application" };
    juce::XmlElement* m_card = nullptr;
    int m_prompts = 0, m_stops = 0;
    int m_releases = 0;
    juce::String m_atRelease; ///< the card's element when the readback let it go
};

} // namespace

// Each case gets a fresh fixture. For example "wrong password": the user answers OK (1), the
// prompt is called once with "open sesame!", the hash does not match, a "Sorry" box follows, the
// outcome is Unchanged and nothing is released.
TEST (Readback, DecisionTable)
{
    struct Case
    {
        const char* name;
        juce::uint32 revision;
        Stored stored;
        std::vector<int> answers; // to "Download settings?"
        std::optional<juce::String> typed;
        Outcome outcome;
        juce::StringArray titles;
        int prompts = 0;
    };

    const juce::String download ("Download settings?");
    const Case cases[] = {
        { "revision 777", 777, unlocked(), {}, {}, Outcome::Unchanged, { "Readback not supported" } },
        { "revision 778, not locked", 778, unlocked(), { 1 }, {}, Outcome::DeviceTakenOver, { download } },
        { "Cancel", 778, unlocked(), { 0 }, {}, Outcome::Unchanged, { download } },
        { "right password", 778, lockedWith ("open sesame"), { 1 }, "open sesame", Outcome::DeviceTakenOver, { download }, 1 },
        { "wrong password", 778, lockedWith ("open sesame"), { 1 }, "open sesame!", Outcome::Unchanged, { download, "Sorry" }, 1 },
        { "Escape", 778, lockedWith ("open sesame"), { 1 }, std::nullopt, Outcome::Unchanged, { download }, 1 },
        { "closed with nothing typed", 778, lockedWith ("open sesame"), { 1 }, "", Outcome::Unchanged, { download }, 1 },
        { "locked with the password cancel", 778, lockedWith ("cancel"), { 1 }, "cancel", Outcome::DeviceTakenOver, { download }, 1 },
        { "cancel typed for another password", 778, lockedWith ("open sesame"), { 1 }, "cancel", Outcome::Unchanged, { download, "Sorry" }, 1 },
        { "preset without blocks", 778, withEmptyPreset(), { 1 }, {}, Outcome::ResetToTemplate, { download } },
        { "nothing stored", 778, nothingStored(), { 1 }, {}, Outcome::Unchanged, { download, "No data recieved" } },
        { "settings without a model", 778, ofModel (""), { 1 }, {}, Outcome::Unchanged, { download, "No data recieved" } },
        { "settings of another model", 778, ofModel ("KORVA"), { 1 }, {}, Outcome::Unchanged, { download, "No data recieved" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Readback test;
        test.m_device.amplifier.SetRevision (c.revision);
        test.store (c.stored);
        test.connect (c.answers);
        const auto before = test.m_card->toString();

        EXPECT_EQ (test.run (c.typed), c.outcome);
        EXPECT_EQ (test.m_boxes.titles(), c.titles);
        EXPECT_EQ (test.m_prompts, c.prompts);
        EXPECT_TRUE (test.m_boxes.answers.empty());
        EXPECT_EQ (test.m_application.getChildElement (1), test.m_card) << "the element keeps its place";

        // Only an OK (1) to the first question leads to one stop and to settings being read; no
        // answers (a box that never asks) or Cancel (0) lead to neither.
        const bool agreed = ! c.answers.empty() && c.answers.front() == 1;
        EXPECT_EQ (test.m_stops, agreed ? 1 : 0);
        EXPECT_EQ (test.readAnything(), agreed);

        // Whatever points into the element lets go right before it is replaced, and only then.
        EXPECT_EQ (test.m_releases, c.outcome == Outcome::Unchanged ? 0 : 1);
        // The release must see the element exactly as it was before the readback began.
        if (test.m_releases > 0)
        {
            EXPECT_EQ (test.m_atRelease, before);
        }

        switch (c.outcome)
        {
            case Outcome::Unchanged:
                EXPECT_EQ (test.m_card->toString(), before);
                break;

            case Outcome::DeviceTakenOver:
                EXPECT_EQ (test.m_card->getStringAttribute ("name"), "From the amplifier");
                EXPECT_EQ (test.m_card->getChildByName ("Password") != nullptr, c.stored.password.isNotEmpty()) << "a lock stays with the settings";
                break;

            case Outcome::ResetToTemplate:
                // Attribute order counts here (false), so the card equals the template exactly and
                // keeps nothing of its own, not even its name.
                EXPECT_TRUE (test.m_card->isEquivalentTo (test.m_templates.GetDeviceTemplate (korvaM().getTypeId()), false));
                break;

            case Outcome::PresetTakenOver:
                // No case in the table expects PresetTakenOver.
                ADD_FAILURE() << "the link never reads a preset alone into a target";
                break;
        }
    }
}

// Without connect() the link has no amplifier, which gets the same box as an old revision.
TEST (Readback, NotConnectedIsNotSupported)
{
    Readback test;
    test.store (unlocked());
    const auto before = test.m_card->toString();

    EXPECT_EQ (test.run(), Outcome::Unchanged);
    ASSERT_EQ (test.m_boxes.titles(), juce::StringArray ({ "Readback not supported" }));
    EXPECT_EQ (test.m_boxes.shown[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (test.m_boxes.shown[0].text, "The model you currently have connected does not support readback\nPlease update the firmware on your device to use this feature \n\n");
    EXPECT_EQ (test.m_card->toString(), before);
}

TEST (Readback, KorvaMCardOnAKorvaIsTheWrongModel)
{
    Readback test (korvaModel);
    test.store (unlocked());
    // No answers: the model check comes before the question, and nothing is read.
    test.connect ({});
    const auto before = test.m_card->toString();

    EXPECT_EQ (test.run(), Outcome::Unchanged);
    ASSERT_EQ (test.m_boxes.titles(), juce::StringArray ({ "Wrong Model Selected" }));
    EXPECT_EQ (test.m_boxes.shown[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (test.m_boxes.shown[0].text, "Please select Korva model from left side \ncoresponding to the one you currently have connected \n\nConnected Korva model can be found in the bottom right corner");
    EXPECT_FALSE (test.readAnything());
    EXPECT_EQ (test.m_card->toString(), before);
}

TEST (Readback, BoxesAndTheirTexts)
{
    struct Case
    {
        const char* name;
        Stored stored;
        juce::String typed;
        juce::String title, text;
    };

    const Case cases[] = {
        { "failed read", nothingStored(), {}, "No data recieved", "The device didn't transfer its settings correctly\n" },
        { "wrong password", lockedWith ("open sesame"), "Open sesame", "Sorry", "Wrong password" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Readback test;
        test.store (c.stored);
        test.connect();

        EXPECT_EQ (test.run (c.typed), Outcome::Unchanged);
        // Exactly two boxes: the question, then the box telling why nothing changed.
        ASSERT_EQ (test.m_boxes.shown.size(), 2u);
        EXPECT_EQ (test.m_boxes.shown[0].icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (test.m_boxes.shown[0].buttons, 2);
        EXPECT_EQ (test.m_boxes.shown[0].text, "You are about to replace current settings\nwith the ones from the connected Korva.\n\nPress 'OK' to continue");
        EXPECT_EQ (test.m_boxes.shown[1].icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (test.m_boxes.shown[1].title, c.title);
        EXPECT_EQ (test.m_boxes.shown[1].text, c.text);
    }
}

TEST (Readback, TheSerialNumberIsReadBeforeTheDialogWhileTheAmplifierIsThere)
{
    // Serial numbers with a zero low byte and all zero are included; the stored hash must match in
    // every case.
    for (const juce::uint32 serialNumber : { 0x12345678u, 0x12345600u, 0u })
    {
        SCOPED_TRACE (serialNumber);
        Readback test;
        test.store (lockedWith ("open sesame"), serialNumber);
        test.connect();

        // The user takes long enough over the password for the amplifier to be unplugged.
        CardReadback readback (test.m_device.link, test.m_templates, test.m_boxes, [&test]
                               {
                                   test.m_device.amplifier.Unplug();
                                   test.m_device.Tick (2);
                                   EXPECT_NE (test.m_device.link.GetComState(), BaseCom::ConnectedToAppl);
                                   return std::optional<juce::String> ("open sesame"); });

        EXPECT_EQ (readback.run (*test.m_card, korvaM()), Outcome::DeviceTakenOver);
        EXPECT_EQ (test.m_boxes.titles(), juce::StringArray ({ "Download settings?" }));
    }
}

TEST (Readback, AnUnreadableSerialNumberStopsBeforeAskingForThePassword)
{
    Readback test;
    test.store (lockedWith ("open sesame"));
    // A handler that never answers GetSerialNo leaves the serial number unknown, and the readback
    // stops before prompting.
    test.m_device.amplifier.SetHandler (SimulatedAmplifier::Mode::Application, DeviceCommand::GetSerialNo, [] (const SysexMessage&, const juce::MidiMessage&) {});
    test.connect();
    const auto before = test.m_card->toString();

    EXPECT_EQ (test.run ("open sesame"), Outcome::Unchanged);
    EXPECT_EQ (test.m_prompts, 0);
    EXPECT_EQ (test.m_boxes.titles(), juce::StringArray ({ "Download settings?", "Serial number unknown" }));
    EXPECT_EQ (test.m_card->toString(), before);
}

TEST (Readback, TakesOverTheWholeDeviceWithTheReadPresetLast)
{
    Readback test;
    test.store (lockedWith ("open sesame"));
    test.connect();

    ASSERT_EQ (test.run ("open sesame"), Outcome::DeviceTakenOver);
    const auto& card = *test.m_card;
    // Still two children: the card's element is replaced in place, not added as another one.
    EXPECT_EQ (test.m_application.getNumChildElements(), 2);
    EXPECT_EQ (card.getChildElement (0)->getTagName(), "Password");
    EXPECT_EQ (card.getChildElement (0)->getStringAttribute ("value"), PasswordHashText ("open sesame", 0x01020304));
    EXPECT_EQ (card.getChildElement (card.getNumChildElements() - 1)->getTagName(), "TESSORA");
    // Counts TESSORA children to prove the read preset replaced the template's rather than being
    // added beside it.
    int presets = 0;
    for (const auto* child : card.getChildWithTagNameIterator ("TESSORA"))
        presets += child != nullptr ? 1 : 0;
    EXPECT_EQ (presets, 1);

    const auto* factory = test.m_templates.GetDeviceTemplate (korvaM().getTypeId());
    // The stored preset came from the template, so a correct readback yields the template's step
    // values.
    EXPECT_EQ (PiloCom::CollectStepValues (*card.getChildByName ("TESSORA")), PiloCom::CollectStepValues (*factory->getChildByName ("TESSORA")));
}
