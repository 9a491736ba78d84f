/*
 * Tests the GPI settings page against device XML copied from the templates. Each fixture builds
 * one device and builds pages on its GPIs. It drives their widgets through component IDs, then
 * pumps the message loop so the page's queued work lands. It then checks the widgets and what the
 * page wrote into ControlSelection, the MATRIXMOD elements and the CONTROLS parameters. The
 * fixture owns the pages, and they point into its device. Helpers throw when a widget or record is
 * missing, so a wrong id fails one test instead of crashing the run.
 */
#include <gtest/gtest.h>

#include "model/XmlHelper.h"
#include "panels/GPIComponent.h"
#include "support/XmlText.h"

using namespace GPIPresetEditing;

namespace
{
void deliverAsyncNotifications()
{
    // Thirty milliseconds of dispatch lets async combo-box notifications and the page's queued
    // updates run; every check of state reached asynchronously must follow a call to this.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

template <typename Widget>
Widget& widget (GPIComponent& page, const juce::String& id)
{
    // A pointer cast yields null for an unknown id or a widget of another type. The throw below
    // turns that into a test failure that gtest reports.
    auto* found = dynamic_cast<Widget*> (page.findChildWithID (id));
    if (found == nullptr)
        throw std::runtime_error ("no widget " + id.toStdString());
    return *found;
}

juce::ComboBox& functionBox (GPIComponent& page) { return widget<juce::ComboBox> (page, "function"); }
juce::ComboBox& selectorOutputs (GPIComponent& page) { return widget<juce::ComboBox> (page, "sourceSelectorOutputs"); }
juce::ComboBox& levelOutputs (GPIComponent& page) { return widget<juce::ComboBox> (page, "outputLevelOutputs"); }
juce::ComboBox& selector (GPIComponent& page) { return widget<juce::ComboBox> (page, "selector"); }
juce::Slider& knob (GPIComponent& page, int position) { return widget<juce::Slider> (page, "knob" + juce::String (position)); }
juce::ComboBox& presets (GPIComponent& page, int position) { return widget<juce::ComboBox> (page, "preset" + juce::String (position)); }
// Only the enabled state of edit buttons is checked here, so the plain Component base is all that
// is needed.
juce::Component& editButton (GPIComponent& page, int position) { return widget<juce::Component> (page, "edit" + juce::String (position)); }

void choose (juce::ComboBox& box, int itemId)
{
    // The page reacts from the message loop as it would to a user's choice, not inside
    // setSelectedId, so the loop is pumped right after.
    box.setSelectedId (itemId, juce::sendNotificationAsync);
    deliverAsyncNotifications();
}

/** Ids of the disabled items of a combo box, joined by blanks. */
std::string disabledItems (const juce::ComboBox& box)
{
    juce::StringArray ids;
    // The loop walks by index, but isItemEnabled takes an item id, hence the lookup. An empty
    // result means every item is enabled, as the "nothing" case expects.
    for (int index = 0; index < box.getNumItems(); ++index)
        if (! box.isItemEnabled (box.getItemId (index)))
            ids.add (juce::String (box.getItemId (index)));
    return ids.joinIntoString (" ").toStdString();
}

struct RecordingListener : SetupComponent::Listener
{
    // Counts change reports so a test can tell how many a page sends, not only whether it sent
    // any.
    void componentChanged (SetupComponent*) override { ++calls; }
    int calls = 0;
};

/** A device of each type built from its template, and the GPI pages on it. */
class GPIPage : public ::testing::Test
{
protected:
    ~GPIPage() override
    {
        // Pages hold a raw pointer to m_device; clearing them here in the body guarantees they go
        // before it.
        m_pages.clear(); // before the device they edit
    }

    // The template is copied only on the first call; later calls keep the device but still store
    // typeId. A call with no argument therefore sets m_typeId back to 1, and case loops reset
    // m_device before switching type.
    juce::XmlElement& device (int typeId = 1)
    {
        if (m_device == nullptr)
            m_device = std::make_unique<juce::XmlElement> (*m_templates->GetDeviceTemplate (typeId));
        m_typeId = typeId;
        return *m_device;
    }

    GPIComponent& build (int index)
    {
        // The page is not settled here: work it queued while being built is still pending. Tests
        // that check what construction defers rely on that.
        auto& page = *m_pages.add (std::make_unique<GPIComponent> (index, &device (m_typeId), &m_templates.get(), DeviceInfo::getDeviceInfo (m_typeId)));
        page.setSize (340, 450);
        return page;
    }

    GPIComponent& buildAndSettle (int index)
    {
        auto& page = build (index);
        deliverAsyncNotifications();
        // touched() reads and clears its flag (it answers true, then false), so calling it here
        // drops the building's own touch. Later checks then see only the test's changes.
        page.touched();
        return page;
    }

    // The GPI index is zero-based while element names are one-based: index 0 is "GPI1".
    juce::XmlElement* gpi (int index) { return device (m_typeId).getChildByName ("ControlSelection")->getChildByName ("GPI" + juce::String (index + 1)); }

    juce::XmlElement& record (int index, const juce::String& tag, int id)
    {
        auto* found = XmlHelper::FindChildWithId (gpi (index), tag, id);
        if (found == nullptr)
            throw std::runtime_error ("no record");
        return *found;
    }

    /** Rewrites a GPI's stored state before a page is built on it. */
    void store (int index, int id, int selId)
    {
        // Ids 0 to 2 and 7 to 10 are ComboBox records holding SelId; ids 3 to 6 are Voltage
        // records holding Value. For example, store (0, 5, 1025) sets Voltage 5 of GPI1 to 1025.
        record (index, id <= 2 || id >= 7 ? "ComboBox" : "Voltage", id).setAttribute (id <= 2 || id >= 7 ? "SelId" : "Value", selId);
    }

    /** The settings as programs of revision 529 and older kept them: function and mode of
        each GPI directly in ControlSelection. */
    void storeOldFlatForm (int function1, int mode1, int function2, int mode2)
    {
        auto* controlSelection = device (m_typeId).getChildByName ("ControlSelection");
        // Removes the per-GPI elements so only the flat form is left for the page to convert. The
        // four records alternate function and mode: ids 0 and 1 for GPI 1, ids 2 and 3 for GPI 2.
        controlSelection->deleteAllChildElements();
        for (auto [id, selId] : { std::pair { 0, function1 }, { 1, mode1 }, { 2, function2 }, { 3, mode2 } })
        {
            auto* old = controlSelection->createNewChildElement ("ComboBox");
            old->setAttribute ("id", id);
            old->setAttribute ("SelId", selId);
        }
    }

    // The matrix of GPI index i has MATRIXMOD id 20 + 2i: 20 for GPI 1, 22 for GPI 2.
    juce::XmlElement* matrixMod (int index) { return XmlHelper::FindChildWithId (device (m_typeId).getChildByName ("TESSORA"), "MATRIXMOD", 20 + 2 * index); }

    // PARAMETER ids are one-based, so GPI index 1 reads parameter 2.
    juce::XmlElement& controlsParameter (int index) { return *XmlHelper::FindChildWithId (device (m_typeId).getChildByName ("TESSORA")->getChildByName ("CONTROLS"), "PARAMETER", index + 1); }

    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    std::unique_ptr<juce::XmlElement> m_device;
    int m_typeId = 1;
    juce::OwnedArray<GPIComponent> m_pages;
};
} // namespace

TEST_F (GPIPage, OutputItemsFollowTheDeviceType)
{
    const struct
    {
        int typeId;
        std::vector<std::pair<int, const char*>> items; // id, text; the last is the last item
        int count;
    } cases[] = {
        { 0, { { 1, "SPK1" }, { 2, "SPK2" }, { 3, "SPK1 and SPK2" } }, 3 },
        { 2, { { 1, "SPK1" } }, 1 },
        { 1, { { 1, "SPK1" }, { 4, "OUT4" }, { 5, "SPK1 and SPK2" }, { 11, "SPK1 and SPK2 and OUT3" }, { 15, "SPK1 and SPK2 and OUT3 and OUT4" } }, 15 },
    };

    for (const auto& c : cases)
    {
        // The page goes first, then the device, so device (c.typeId) copies the new type's
        // template instead of keeping the old one.
        m_pages.clear();
        m_device.reset();
        device (c.typeId);
        auto& page = build (0);

        // Both output combo boxes of a page must offer the same list for the type.
        for (auto* outputs : { &selectorOutputs (page), &levelOutputs (page) })
        {
            ASSERT_EQ (outputs->getNumItems(), c.count) << c.typeId;
            for (const auto& [id, text] : c.items)
                EXPECT_EQ (outputs->getItemText (outputs->indexOfItemId (id)), text) << c.typeId;
        }
    }

    // Names are looked up by item index, one below the item id: index 10 is item 11. An index
    // outside 0 to 14 on this type gives an empty name and mask 0.
    const GPIOutSelection fourOutputs (1);
    EXPECT_EQ (fourOutputs.GetName (10), "SPK1 and SPK2 and OUT3") << "mask 7";
    EXPECT_EQ (fourOutputs.GetName (-1), "");
    EXPECT_EQ (fourOutputs.GetName (15), "");
    EXPECT_EQ (fourOutputs.getMask (15), 0);
}

TEST_F (GPIPage, OnADeviceWithoutControlSelectionItWritesTheElevenRecords)
{
    // With no ControlSelection the page must create it. Building only GPI index 1 shows a page
    // writes its own GPI's eleven records and nothing for GPI 1.
    device().deleteAllChildElementsWithTagName ("ControlSelection");
    auto& page = build (1);

    ASSERT_NE (gpi (1), nullptr);
    EXPECT_EQ (gpi (0), nullptr) << "GPI 1's page makes its own";
    juce::StringArray records;
    for (auto* child : gpi (1)->getChildIterator())
        records.add (child->getTagName() + child->getStringAttribute ("id"));
    EXPECT_EQ (records.joinIntoString (" "), "ComboBox0 ComboBox1 ComboBox2 Voltage3 Voltage4 Voltage5 Voltage6 ComboBox7 ComboBox8 ComboBox9 ComboBox10");
    EXPECT_EQ (record (1, "ComboBox", 0).getStringAttribute ("Value"), "No Function");
    EXPECT_EQ (record (1, "Voltage", 4).getIntAttribute ("Value"), 633);
    // Writing the missing records counts as a change to the document.
    EXPECT_TRUE (page.hasChanged());
}

TEST_F (GPIPage, TheSelectorSetsTheKnobsAndThePositionsInUse)
{
    const struct
    {
        int selectorId;
        std::array<int, 4> knobs;
        std::array<int, 4> recorded; // Voltage 3..6
        int positionsInUse;
        // The expected bounds lie midway between neighbouring knobs, rounded down. (871 + 633) / 2
        // = 752 starts position 1, and 751 ends position 2; (633 + 448) / 2 gives 540. A position
        // out of use is parked at 2048..2048.
        const char* intervals; // XMIN..XMAX of positions 1..4
    } cases[] = {
        { 1, { 1023, 0, 1023, 1023 }, { 1023, 0, 1025, 1025 }, 2, "511..1023 0..510 2048..2048 2048..2048" },
        { 2, { 871, 633, 448, 175 }, { 871, 633, 1025, 1025 }, 2, "752..1023 0..751 2048..2048 2048..2048" },
        { 3, { 871, 633, 448, 175 }, { 871, 633, 448, 1025 }, 3, "752..1023 540..751 0..539 2048..2048" },
        { 4, { 871, 633, 448, 175 }, { 871, 633, 448, 175 }, 4, "752..1023 540..751 311..539 0..310" },
    };

    auto& page = buildAndSettle (0);
    // Function item ids are the enum value plus one.
    choose (functionBox (page), SourceSelector + 1);

    for (const auto& c : cases)
    {
        // From another selector, so that every knob moves.
        choose (selector (page), c.selectorId == 4 ? 1 : 4);
        // Choosing a different selector first makes this choice a real change, so every knob is
        // rewritten instead of the selection being a no-op.
        choose (selector (page), c.selectorId);

        juce::StringArray intervals;
        for (int position = 0; position < 4; ++position)
        {
            const auto inUse = position < c.positionsInUse;
            EXPECT_EQ ((int) knob (page, position + 1).getValue(), c.knobs[(size_t) position]) << c.selectorId << " " << position;
            EXPECT_EQ (knob (page, position + 1).isEnabled(), inUse);
            EXPECT_EQ (presets (page, position + 1).isEnabled(), inUse);
            EXPECT_EQ (editButton (page, position + 1).isEnabled(), inUse);
            // A position out of use is recorded as 1025 even though its knob keeps its value, as
            // with selector 2, where knobs 3 and 4 still show 448 and 175.
            EXPECT_EQ (record (0, "Voltage", 3 + position).getIntAttribute ("Value"), c.recorded[(size_t) position]);

            // EFFECT ids are odd, 2 * position + 1; the first two children hold the lower and
            // upper StepValue.
            const auto* interval = XmlHelper::FindChildWithId (matrixMod (0), "EFFECT", 2 * position + 1);
            intervals.add (interval->getChildElement (0)->getStringAttribute ("StepValue") + ".." + interval->getChildElement (1)->getStringAttribute ("StepValue"));
        }
        EXPECT_EQ (intervals.joinIntoString (" "), c.intervals) << c.selectorId;
    }
}

TEST_F (GPIPage, StoredStateReadsBackWithItsFallbacks)
{
    device (0); // KORVA: two inputs, two outputs
    store (0, 0, SourceSelector + 1);
    store (0, 1, 3);
    store (0, 2, 3);
    // Voltage 5 is position 3's knob. The recorded 1025 must read back as the top of the range,
    // 1023.
    store (0, 5, 1025);
    store (0, 7, 10); // "Stereo 3/4" needs four inputs
    store (0, 8, 9);
    store (1, 0, 7); // no such function

    auto& first = build (0);
    auto& second = build (1);
    deliverAsyncNotifications();

    EXPECT_EQ (knob (first, 3).getValue(), 1023.0) << "a knob recorded out of use";
    EXPECT_EQ (selectorOutputs (first).getText(), "SPK1 and SPK2");
    EXPECT_EQ (presets (first, 1).getText(), "Custom");
    // A preset the type cannot offer falls back to Custom, and the record is rewritten to SelId 0
    // with the text "Custom".
    EXPECT_EQ (record (0, "ComboBox", 7).getIntAttribute ("SelId"), 0);
    EXPECT_EQ (record (0, "ComboBox", 7).getStringAttribute ("Value"), "Custom");
    EXPECT_EQ (presets (first, 2).getText(), "Stereo 1/2");
    // Mask 3 is SPK1 and SPK2 together on this two-output type.
    EXPECT_EQ (first.getOutputMask(), 3);

    EXPECT_EQ (second.m_Function, NoFunction);
    EXPECT_EQ (functionBox (second).getText(), "No Function");
    // An unknown function reads as No Function, and its record is rewritten to item id 1.
    EXPECT_EQ (record (1, "ComboBox", 0).getIntAttribute ("SelId"), 1);
    EXPECT_EQ (second.getOutputMask(), 0);
}

TEST_F (GPIPage, KnobValuesOutsideTheirRangeReadAsItsNearestEnd)
{
    struct Case
    {
        const char* stored;
        double knob;
    };

    // The cases cover text that would overflow or wrap a 32-bit read, and exponent notation. Each
    // must land on 0 or 1023 and be written back as that value.
    const Case cases[] = {
        { "500", 500.0 },
        { "1025", 1023.0 },
        { "99999999999", 1023.0 },
        { "4294967295", 1023.0 }, // -1 as a 32-bit number
        { "1e10", 1023.0 },
        { "-5", 0.0 },
        { "-99999999999", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        m_pages.clear();
        m_device.reset();
        store (0, 0, SourceSelector + 1);
        // Selector 4 keeps position 1 in use, so its knob is the one under test.
        store (0, 2, 4);
        record (0, "Voltage", 3).setAttribute ("Value", c.stored);

        auto& page = buildAndSettle (0);
        EXPECT_EQ (knob (page, 1).getValue(), c.knob);
        EXPECT_EQ (record (0, "Voltage", 3).getDoubleAttribute ("Value"), c.knob) << "written back within the range";
    }
}

TEST_F (GPIPage, AnOldFlatControlSelectionIsConvertedFirst)
{
    // SelId 3 is SourceSelector + 1 and 4 is MuteAll + 1, so the converted GPIs take those
    // functions.
    storeOldFlatForm (3, 2, 4, 1);

    auto& first = build (0);
    auto& second = build (1);
    deliverAsyncNotifications();

    // After conversion no flat ComboBox is left directly under ControlSelection.
    EXPECT_EQ (device().getChildByName ("ControlSelection")->getChildByName ("ComboBox"), nullptr);
    EXPECT_EQ (first.m_Function, SourceSelector);
    EXPECT_EQ (selector (first).getSelectedId(), 4);
    EXPECT_EQ (presets (first, 4).getText(), "Stereo Mix");
    EXPECT_EQ (first.getOutputMask(), 15);
    EXPECT_EQ (second.m_Function, MuteAll);
    EXPECT_NE (matrixMod (0), nullptr);
}

TEST_F (GPIPage, ABuiltPageWritesItsModeAndReportsOnceAfterItsQueue)
{
    auto& parameter = controlsParameter (1);
    parameter.setAttribute ("DisplayValue", "stale");
    store (1, 0, Wake + 1);

    auto& page = build (1);
    RecordingListener listener;
    page.addListener (&listener);
    // Building writes nothing to CONTROLS; the write waits in the message queue. That is why a
    // listener added after construction still hears about it.
    EXPECT_EQ (parameter.getStringAttribute ("DisplayValue"), "stale") << "not while building";

    deliverAsyncNotifications();
    EXPECT_EQ (parameter.getStringAttribute ("DisplayValue"), "Wake Up");
    EXPECT_EQ (parameter.getIntAttribute ("StepValue"), 2);
    EXPECT_GT (listener.calls, 0);
    EXPECT_TRUE (page.touched());
    EXPECT_FALSE (page.touched());

    listener.calls = 0;
    choose (functionBox (page), SourceSelector + 1);
    knob (page, 1).setValue (100.0, juce::sendNotificationAsync);
    deliverAsyncNotifications();
    // Both the function change and the knob move happen before this single count, yet only the
    // combo box reports.
    EXPECT_EQ (listener.calls, 1) << "combo boxes tell the listeners, knobs do not";
    EXPECT_TRUE (page.touched());
    EXPECT_EQ (record (1, "Voltage", 3).getIntAttribute ("Value"), 100);

    // updateXml writes the current function's mode text again into the CONTROLS parameter.
    page.updateXml();
    EXPECT_EQ (parameter.getStringAttribute ("DisplayValue"), "ADC");
    page.removeListener (&listener);
}

TEST_F (GPIPage, TheMatrixModIsMadeOnAnEmptyPresetParkedAwayAndRestoredUnchanged)
{
    store (1, 9, 0); // position 3 "Custom": its gains are its own
    auto& page = buildAndSettle (1);
    ASSERT_EQ (matrixMod (1), nullptr);

    choose (functionBox (page), SourceSelector + 1);
    auto* made = matrixMod (1);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getStringAttribute ("Name"), "MatrixMod2");
    // The new MATRIXMOD comes from an empty preset. Its first step is checked to show the page
    // filled it in as it made it.
    EXPECT_EQ (made->getChildElement (0)->getChildElement (0)->getIntAttribute ("StepValue"), 3);
    EXPECT_EQ (controlsParameter (1).getStringAttribute ("DisplayValue"), "ADC");
    EXPECT_EQ (matrixMod (0), nullptr) << "GPI 1 is on Output Level";

    knob (page, 2).setValue (300.0, juce::sendNotificationAsync);
    deliverAsyncNotifications();
    // A hand edit inside the matrix, which must survive it being parked away and brought back.
    FindMatrixStep (made, 2)->getChildElement (3)->setAttribute ("DisplayValue", "-9.0 dB");
    FindMatrixStep (made, 2)->getChildElement (3)->setAttribute ("StepValue", -18);
    const auto before = amplora::test::oneLine (*made);

    choose (functionBox (page), MuteAll + 1);
    EXPECT_EQ (matrixMod (1), nullptr);
    EXPECT_EQ (controlsParameter (1).getStringAttribute ("DisplayValue"), "Mute All");

    choose (functionBox (page), SourceSelector + 1);
    ASSERT_NE (matrixMod (1), nullptr);
    // The matrix returns byte for byte, with the knob move and the hand edit still in it.
    EXPECT_EQ (amplora::test::oneLine (*matrixMod (1)), before);
}

TEST_F (GPIPage, AMatrixModFoundInThePresetIsTakenOverOnlyBySourceSelector)
{
    // A MATRIXMOD for GPI 1 already in the document while that GPI's page is on Output Level.
    CreateNewMatrixMod (*device().getChildByName ("TESSORA"), 0, *m_templates);
    const auto stored = amplora::test::oneLine (*matrixMod (0));

    buildAndSettle (0); // on Output Level
    ASSERT_NE (matrixMod (0), nullptr);
    EXPECT_EQ (amplora::test::oneLine (*matrixMod (0)), stored) << "left untouched";
}

TEST_F (GPIPage, TheOtherGpisOutputsAreLeftOut)
{
    const struct
    {
        const char* what;
        int typeId;
        juce::uint8 otherMask;
        int selectedBefore;
        const char* disabled;
        int selectedAfter;
    } cases[] = {
        { "SPK1 on a KORVA M", 1, 1, 5, "1 5 6 7 11 12 13 15", 8 },
        { "SPK1 on a KORVA M, last item", 1, 1, 15, "1 5 6 7 11 12 13 15", 0 },
        { "SPK1 on a KORVA M, untouched item", 1, 1, 2, "1 5 6 7 11 12 13 15", 2 },
        { "SPK2 on a KORVA", 0, 2, 2, "2 3", 0 },
        { "SPK1 on a KORVA", 0, 1, 1, "1 3", 2 },
        { "nothing", 1, 0, 15, "", 15 },
    };

    for (const auto& c : cases)
    {
        m_pages.clear();
        m_device.reset();
        device (c.typeId);
        store (0, 0, SourceSelector + 1);
        // The outputs record's SelId is the output item chosen before the other GPI's outputs are
        // known.
        store (0, 1, c.selectedBefore);
        auto& page = buildAndSettle (0);

        // The mask holds the outputs the other GPI drives. Any item sharing a bit with it is
        // disabled, and a selected item that clashes moves to another one or to none. On type 1
        // with mask 1, item 5 moves to 8 and item 15 to 0.
        page.setControllableOutputs (c.otherMask);
        deliverAsyncNotifications();

        EXPECT_EQ (disabledItems (selectorOutputs (page)), c.disabled) << c.what;
        EXPECT_EQ (selectorOutputs (page).getSelectedId(), c.selectedAfter) << c.what;
        // The stored record follows the widget's new selection.
        EXPECT_EQ (record (0, "ComboBox", 1).getIntAttribute ("SelId"), c.selectedAfter) << c.what;
        EXPECT_EQ (page.m_Function, SourceSelector) << c.what;
        EXPECT_TRUE (functionBox (page).isItemEnabled (SourceSelector + 1));
    }
}

TEST_F (GPIPage, TheOtherGpiDrivingEveryOutputTakesSourceSelectorAway)
{
    store (0, 0, SourceSelector + 1);
    auto& page = buildAndSettle (0);
    ASSERT_NE (matrixMod (0), nullptr);

    // Mask 15 covers every output on this type, so nothing is left to select: Source Selector is
    // disabled and the page drops to No Function, removing its matrix.
    page.setControllableOutputs (15);
    deliverAsyncNotifications();
    EXPECT_FALSE (functionBox (page).isItemEnabled (SourceSelector + 1));
    EXPECT_EQ (page.m_Function, NoFunction);
    EXPECT_EQ (matrixMod (0), nullptr);
    EXPECT_EQ (page.getOutputMask(), 0);

    page.setControllableOutputs (1);
    // Enabling happens at once, without a message loop pass.
    EXPECT_TRUE (functionBox (page).isItemEnabled (SourceSelector + 1));
}

TEST_F (GPIPage, RS232FollowsTheOtherGpi)
{
    auto& page = buildAndSettle (1);

    page.setOtherRS232 (false);
    deliverAsyncNotifications();
    // This GPI starts on Output Level; setOtherRS232 (false) only leaves RS232, so here it changes
    // nothing.
    EXPECT_EQ (page.m_Function, OutputLevel) << "not in RS232: nothing to leave";

    page.setOtherRS232 (true);
    deliverAsyncNotifications();
    EXPECT_EQ (page.m_Function, RS232);
    EXPECT_EQ (controlsParameter (1).getStringAttribute ("DisplayValue"), "RS232");

    page.setOtherRS232 (false);
    deliverAsyncNotifications();
    // Leaving RS232 does not bring back the earlier function; the page goes to No Function.
    EXPECT_EQ (page.m_Function, NoFunction);
}

TEST_F (GPIPage, HandEditsOfACustomPositionCountAsAChange)
{
    store (0, 0, SourceSelector + 1);
    // ComboBox 7 is position 1's preset; 0 makes it Custom.
    store (0, 7, 0);
    EXPECT_FALSE (buildAndSettle (0).hasChanged()) << "the MATRIXMOD the preset lacked is made as the page opens";
    // The document is saved after the page made its MATRIXMOD and before any hand edit.
    auto saved = std::make_unique<juce::XmlElement> (device());

    FindMatrixStep (matrixMod (0), 0)->getChildElement (5)->setAttribute ("DisplayValue", "-4.5 dB");
    EXPECT_TRUE (m_pages.getLast()->hasChanged()) << "an edit of the MATRIXMOD made";

    // The document as saved and opened again.
    m_pages.clear();
    // m_typeId is unchanged, so the new pages are built for the same type as the saved device.
    m_device = std::move (saved);
    auto& page = buildAndSettle (0);
    ASSERT_EQ (presets (page, 1).getText(), "Custom");
    EXPECT_FALSE (page.hasChanged());

    FindMatrixStep (matrixMod (0), 0)->getChildElement (5)->setAttribute ("DisplayValue", "-4.5 dB");
    // The change is found by comparing the matrix, not the widgets.
    EXPECT_TRUE (page.hasChanged()) << "the widget state did not change, the matrix did";
}

TEST_F (GPIPage, LeavingSourceSelectorDropsTheMatricesWithWhatTheyQueued)
{
    // Both GPIs of a converted KORVA M drive every output as source selectors. As the control
    // panel does, GPI 1 is then told that GPI 2 drives them all: its function change runs
    // before the presets its matrices queued when they were built. Under the sanitizers this
    // catches those presets written into the MATRIXMOD that the change deleted.
    storeOldFlatForm (3, 2, 3, 3);

    auto& first = build (0);
    auto& second = build (1);
    // The converted form gives GPI 2 every output.
    ASSERT_EQ (second.getOutputMask(), 15);
    // Called before the loop runs, so the presets queued by both pages' matrices are still
    // pending.
    first.setControllableOutputs (second.getOutputMask());

    deliverAsyncNotifications();
    EXPECT_EQ (first.m_Function, NoFunction);
    EXPECT_EQ (matrixMod (0), nullptr);
    ASSERT_NE (matrixMod (1), nullptr);
    EXPECT_TRUE (first.touched());
    EXPECT_TRUE (second.touched());

    // Leaving Source Selector on GPI 2 removes its matrix too.
    choose (functionBox (second), OutputLevel + 1);
    EXPECT_EQ (matrixMod (1), nullptr);
}

TEST_F (GPIPage, OutputLevelAndRS232PlaceTheirModifiers)
{
    auto* tessora = device().getChildByName ("TESSORA");
    // Removes the even-numbered modifiers 4 to 18, if present, so the template's placement is seen
    // only as the pages rebuild it.
    for (int id = 4; id <= 18; id += 2)
        if (auto* modifier = XmlHelper::FindChildWithId (tessora, "MODIFIER", id))
            tessora->removeChildElement (modifier, true);

    const auto sources = [tessora]
    {
        juce::StringArray parts;
        for (auto* modifier : tessora->getChildWithTagNameIterator ("MODIFIER"))
            parts.add (modifier->getStringAttribute ("Id") + ":" + modifier->getChildElement (0)->getStringAttribute ("StepValue"));
        return parts.joinIntoString (" ").toStdString();
    };

    auto& first = buildAndSettle (0);
    auto& second = buildAndSettle (1);
    EXPECT_EQ (sources(), "0:0 2:1 4:2 6:2 8:3") << "the template's SPK1 and OUT3 on GPI 1, SPK2 on GPI 2";

    choose (levelOutputs (first), 5); // SPK1 and SPK2
    // Modifiers 4 and 6 are rewritten for the wider output choice and end up after modifier 8.
    EXPECT_EQ (sources(), "0:0 2:1 8:3 4:2 6:2");
    EXPECT_EQ (XmlHelper::FindChildWithId (tessora, "MODIFIER", 6)->getChildElement (2)->getStringAttribute ("DisplayValue"), "Output Gain 2C");

    choose (functionBox (second), RS232 + 1);
    EXPECT_EQ (sources(), "0:0 2:1 8:-1 4:2 6:2") << "GPI 2's page places no RS232 modifiers";

    choose (functionBox (first), RS232 + 1);
    // RS232 on GPI 1 replaces the earlier modifiers with ids 4 to 10, taking sources 6 to 9.
    EXPECT_EQ (sources(), "0:0 2:1 4:6 6:7 8:8 10:9");
}

TEST_F (GPIPage, AFactorySourceSelectorOpensUnchanged)
{
    // Its positions' presets are applied again when the page is built: the same gains.
    for (const auto* application : *m_templates->GetArrayOf (ApplicationTemplates))
        if (application->getChildByName ("Title")->getAllSubText() == "Two Stereo Sources")
            m_device = std::make_unique<juce::XmlElement> (*application->getChildByName ("Device"));
    // The application template must exist, or the page would be built on nothing.
    ASSERT_NE (m_device, nullptr);

    auto& page = buildAndSettle (0);
    ASSERT_EQ (page.m_Function, SourceSelector);
    ASSERT_NE (matrixMod (0), nullptr);
    EXPECT_FALSE (page.hasChanged());
    // Applying the factory presets again on build must leave the matrix as stored, so the page
    // neither changes nor is touched.
    EXPECT_FALSE (page.touched());
}
