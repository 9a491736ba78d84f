/*
 * Checks that every setup panel keeps the same promises to the main window, parameterised over
 * each row of panelsUnderContract crossed with each device type. Each case builds the panel on its
 * own copy of that type's template device, delivers pending asynchronous notifications, and then
 * checks three things. A panel must create its UI-state child when it is missing. It must be
 * unchanged until edited, with touched() clearing itself. It must call listeners once each, and
 * only if it pushes changes. ProbePanel is the reference implementation, so a failure that also
 * shows on it points at SetupComponent rather than at a real panel.
 */
#include <gtest/gtest.h>

#include "panels/ControlComponent.h"
#include "panels/GPIComponent.h"
#include "panels/GPOComponent.h"
#include "panels/InputComponent.h"
#include "panels/MatrixComponent.h"
#include "panels/OutputComponent.h"
#include "panels/SetupComponent.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"

// What every setup panel promises the main window. A panel joins by adding one row to
// panelsUnderContract: how to build it, and one edit as a user would make it.

namespace
{
/** A minimal panel built the way the real ones are: one combo box per input, restored from
    the device's InputSelection through asynchronous notifications, each change written
    back and marked. It also stands in for the pages that push their changes to listeners. */
class ProbePanel : public SetupComponent
{
public:
    // m_state is a reference into the device's InputSelection child, which adoptUiState provides.
    // It is initialised before the boxes because it is declared first, and the restore below reads
    // it.
    ProbePanel (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
        : SetupComponent (device, templates, std::move (info)),
          m_state (adoptUiState ("InputSelection"))
    {
        // One combo box per input of the device type, so the number of boxes varies from case to
        // case.
        for (int input = 0; input < m_DevInfo.getInputs(); ++input)
        {
            auto* box = m_boxes.add (std::make_unique<juce::ComboBox>());
            // Item ids start at 1: Line is 1, Mic is 2 and Mic +48V is 3, which is why choose (0,
            // 3) selects Mic +48V.
            box->addItemList ({ "Line", "Mic", "Mic +48V" }, 1);
            box->onChange = [this, input]
            { boxChanged (input); };
            addAndMakeVisible (box);

            // Only inputs with a record are restored. Because the notification is asynchronous,
            // boxChanged runs only once the message loop is pumped, which is why a freshly built
            // panel may report itself touched once.
            if (auto* record = findRecord (input))
                box->setSelectedId (record->getIntAttribute ("SelId"), juce::sendNotificationAsync);
        }
    }

    // Compares the live state with the copy saved when the panel adopted it; with no saved copy it
    // stays true.
    bool hasChanged() override { return differsFromSavedCopy (m_state); }
    // The contract expects this flag to clear when it is read, so a second call returns false
    // until the next edit.
    bool touched() override { return takeTouched(); }

    // Asynchronous like a real user edit: neither the record nor the touched flag changes until
    // notifications are delivered.
    void choose (int input, int itemId) { m_boxes[input]->setSelectedId (itemId, juce::sendNotificationAsync); }
    void reportChange() { notifyListeners(); }

private:
    // Returns the first ComboBox record whose id equals the input. A record without an id reads as
    // -1, so it never matches, and null means no record yet.
    juce::XmlElement* findRecord (int input) const
    {
        for (auto* record : m_state.getChildWithTagNameIterator ("ComboBox"))
            if (record->getIntAttribute ("id", -1) == input)
                return record;

        return nullptr;
    }

    // Writes the box back to its record, creating the record on first change. For example, choose
    // (0, 3) ends with a record id="0" Value="Mic +48V" SelId="3", followed by markTouched.
    void boxChanged (int input)
    {
        auto* record = findRecord (input);

        if (record == nullptr)
        {
            record = m_state.createNewChildElement ("ComboBox");
            record->setAttribute ("id", input);
        }

        const auto& box = *m_boxes[input];
        record->setAttribute ("Value", box.getText());
        record->setAttribute ("SelId", box.getSelectedId());
        markTouched();
    }

    // Points into m_device, which the fixture owns; the fixture's destructor drops the panel first
    // so this reference never outlives the device.
    juce::XmlElement& m_state;
    juce::OwnedArray<juce::ComboBox> m_boxes;
};

// Selects a GPI function by its combo item id, which is the function value plus one. The box is
// found by its component ID "function", and dynamic_cast to a reference throws std::bad_cast if
// that child is not a ComboBox.
void chooseGpiFunction (SetupComponent& page, int function, juce::NotificationType notification)
{
    dynamic_cast<juce::ComboBox&> (*page.findChildWithID ("function")).setSelectedId (function + 1, notification);
}

/** A GPI page reports every change of its function: switch it between two others. */
void switchGpiFunction (SetupComponent& page)
{
    // Picks whichever of Wake and MuteAll differs from the current function, so the call is always
    // a real change. The synchronous notification lets listeners be called before the function
    // returns, which the listener test relies on.
    const auto current = dynamic_cast<GPIComponent&> (page).m_Function;
    chooseGpiFunction (page, current == GPIPresetEditing::Wake ? GPIPresetEditing::MuteAll : GPIPresetEditing::Wake, juce::sendNotificationSync);
}

struct PanelUnderContract
{
    // Prefix of the generated test name for each of this row's cases.
    const char* name;

    /** The panel's UI-state child of the device; null for a panel that stores nothing. */
    const char* uiStateTag;
    // Builds the panel on the device element, the shared templates and the device type's info.
    std::function<std::unique_ptr<SetupComponent> (juce::XmlElement*, BinaryXmlWrapper*, const DeviceInfo&)> build;

    /** One edit as the user would make it (asynchronous notifications are delivered after);
        empty for a panel that has nothing to edit. */
    std::function<void (SetupComponent&)> edit;

    /** Makes the panel tell its listeners; empty for panels that never do. */
    std::function<void (SetupComponent&)> reportChange = {};
};

// Rows with no edit skip the edit checks. Rows with no reportChange must never call listeners. A
// null uiStateTag means the panel must leave the device untouched.
const PanelUnderContract panelsUnderContract[] = {
    { "ProbePanel",
      "InputSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<ProbePanel> (device, templates, info); },
      [] (SetupComponent& panel)
      { dynamic_cast<ProbePanel&> (panel).choose (0, 3); },
      [] (SetupComponent& panel)
      { dynamic_cast<ProbePanel&> (panel).reportChange(); } },
    { "GPOComponent",
      nullptr,
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<GPOComponent> (device, templates, info); },
      {} },
    { "InputComponent",
      "InputSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<InputComponent> (device, templates, info); },
      [] (SetupComponent& panel)
      { dynamic_cast<InputComponent&> (panel).getComboBox (0).setSelectedId (2, juce::sendNotificationAsync); } },
    { "ControlComponent",
      "ControlSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<ControlComponent> (device, templates, info); },
      [] (SetupComponent& panel)
      { switchGpiFunction (dynamic_cast<ControlComponent&> (panel).getGPI (1)); },
      [] (SetupComponent& panel)
      { switchGpiFunction (dynamic_cast<ControlComponent&> (panel).getGPI (0)); } },
    { "OutputComponent",
      "OutputSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<OutputComponent> (device, templates, info); },
      [] (SetupComponent& panel)
      { amplora::test::ModalScript::find<juce::ToggleButton> (panel)->triggerClick(); } },
    { "MatrixComponent",
      "MatrixSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<MatrixComponent> (device, templates, info, 0, -1); },
      [] (SetupComponent& panel)
      {
          // The selected point, switched: every device has it.
          auto& matrix = dynamic_cast<MatrixComponent&> (panel);
          // Clicks the centre of the layout cell of the currently selected point, which toggles
          // that point.
          matrix.clickAt (matrix.getLayout().getCell (matrix.getSelectedPoint()).getCentre());
      } },
    { "GPIPage1",
      "ControlSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<GPIComponent> (0, device, templates, info); },
      [] (SetupComponent& panel)
      { chooseGpiFunction (panel, GPIPresetEditing::MuteAll, juce::sendNotificationAsync); },
      [] (SetupComponent& panel)
      { switchGpiFunction (panel); } },
    { "GPIPage2",
      "ControlSelection",
      [] (auto* device, auto* templates, const auto& info)
      { return std::make_unique<GPIComponent> (1, device, templates, info); },
      [] (SetupComponent& panel)
      { chooseGpiFunction (panel, GPIPresetEditing::SourceSelector, juce::sendNotificationAsync); },
      [] (SetupComponent& panel)
      { switchGpiFunction (panel); } },
};

// Runs the message loop for 30 ms so that pending asynchronous notifications, such as the combo
// boxes' onChange calls, are delivered.
void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** Clears every touched flag: a panel made of pages reports one page's edit per call. */
void clearTouched (SetupComponent& panel)
{
    // Calls touched() until it returns false, at most eight times, because each call may clear
    // only one page's flag. A panel with more than eight touched pages would keep some flags set.
    for (int call = 0; call < 8 && panel.touched(); ++call)
    {
    }
}

struct RecordingListener : SetupComponent::Listener
{
    // Records each call's sender in order, so both the count and the identity of senders can be
    // checked.
    void componentChanged (SetupComponent* sender) override { senders.push_back (sender); }
    std::vector<SetupComponent*> senders;
};

struct ContractCase
{
    const PanelUnderContract* panel;
    int typeId;
};

// Every row paired with every device type; for example, 8 rows and 3 types would give 24 cases.
std::vector<ContractCase> allCases()
{
    std::vector<ContractCase> cases;

    for (const auto& panel : panelsUnderContract)
        for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
            cases.push_back ({ &panel, typeId });

    return cases;
}

// Joins the row name and the device name, keeping only upper-case letters and digits, because test
// names allow only letters, digits and underscores. For example, a device name "Ab-12 x" becomes
// "A12".
std::string caseName (const ::testing::TestParamInfo<ContractCase>& test)
{
    const auto device = DeviceInfo::getDeviceInfo (test.param.typeId).getName();
    return test.param.panel->name + ("_" + device.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString());
}

class SetupPanelContract : public ::testing::TestWithParam<ContractCase>
{
protected:
    // m_templates is declared before m_device, so it is already live when the device element is
    // copied from the type's template.
    SetupPanelContract()
        : m_info (DeviceInfo::getDeviceInfo (GetParam().typeId)),
          m_device (*m_templates->GetDeviceTemplate (GetParam().typeId))
    {
    }

    ~SetupPanelContract() override { m_panel.reset(); } // before the device it edits

    const PanelUnderContract& row() const { return *GetParam().panel; }

    // Setting a size lets the panel lay out its children. Delivering notifications afterwards lets
    // the panel finish replaying its restored state before any check runs.
    SetupComponent& build()
    {
        m_panel = row().build (&m_device, &m_templates.get(), m_info);
        m_panel->setSize (600, 400);
        deliverAsyncNotifications();
        return *m_panel;
    }

    // Panels list the user's preset files: a fresh home, not the real one.
    const amplora::test::ScopedTemporaryHome m_home;
    // Shares one BinaryXmlWrapper with any other holder while at least one pointer lives.
    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    DeviceInfo m_info;
    // A copy of the template, so each case can edit or delete children without affecting later
    // cases.
    juce::XmlElement m_device;
    std::unique_ptr<SetupComponent> m_panel;
};
} // namespace

TEST_P (SetupPanelContract, OnADeviceWithoutItsUiStateItCreatesOneAndHasChanged)
{
    if (row().uiStateTag == nullptr)
    {
        // Snapshot of the device, taken to prove afterwards that building wrote nothing into it.
        const juce::XmlElement before (m_device);
        auto& panel = build();
        EXPECT_TRUE (m_device.isEquivalentTo (&before, false)) << "a panel that stores nothing writes nothing";
        EXPECT_FALSE (panel.hasChanged());
        EXPECT_FALSE (panel.touched());
        return;
    }

    // Removes the UI-state child so the panel has to create it, leaving it nothing saved to
    // compare with.
    m_device.deleteAllChildElementsWithTagName (row().uiStateTag);
    auto& panel = build();

    EXPECT_NE (m_device.getChildByName (row().uiStateTag), nullptr);
    EXPECT_TRUE (panel.hasChanged());
    // Reading and clearing the touched flag must not reset hasChanged.
    panel.touched();
    EXPECT_TRUE (panel.hasChanged()) << "nothing was saved to compare with, for the panel's whole life";
}

TEST_P (SetupPanelContract, OnATemplateDeviceItIsUnchangedUntilEdited)
{
    auto& panel = build();
    // Restoring state may mark the panel touched once; that is cleared here so only the edit below
    // counts.
    clearTouched (panel); // a freshly built panel may replay its state once

    EXPECT_FALSE (panel.hasChanged()) << "an untouched application would ask to be saved";
    EXPECT_FALSE (panel.touched());

    if (! row().edit)
        return;

    row().edit (panel);
    // Edits made with asynchronous notifications take effect only here.
    deliverAsyncNotifications();

    EXPECT_TRUE (panel.hasChanged());
    EXPECT_TRUE (panel.touched());
    EXPECT_FALSE (panel.touched()) << "touched() clears itself";
    EXPECT_TRUE (panel.hasChanged()) << "changed stays changed";
}

TEST_P (SetupPanelContract, ListenersAreToldOnceEachAndOnlyByPanelsThatPush)
{
    auto& panel = build();
    RecordingListener listener, other;
    panel.addListener (&listener);
    // The same listener is added twice and a null one once; the checks below expect one call per
    // distinct listener and no call for null.
    panel.addListener (&listener);
    panel.addListener (&other);
    panel.addListener (nullptr);

    // The edit runs first so that a panel without reportChange is shown not to call listeners even
    // on a real edit.
    if (row().edit)
        row().edit (panel);

    deliverAsyncNotifications();

    if (! row().reportChange)
    {
        EXPECT_TRUE (listener.senders.empty()) << "this panel never calls its listeners";
        return;
    }

    // Calls caused by the edit are dropped, so only the explicit report below is counted.
    listener.senders.clear();
    other.senders.clear();
    row().reportChange (panel);
    // Checked without pumping the message loop, so the panel must call its listeners
    // synchronously.
    EXPECT_EQ (listener.senders, std::vector<SetupComponent*> { &panel });
    EXPECT_EQ (other.senders, std::vector<SetupComponent*> { &panel });

    panel.removeListener (&listener);
    row().reportChange (panel);
    // The removed listener keeps its single earlier call, while the other one gets a second call.
    EXPECT_EQ (listener.senders.size(), 1u);
    EXPECT_EQ (other.senders.size(), 2u);
}

// One test per case from allCases, each named by caseName.
INSTANTIATE_TEST_SUITE_P (Panels, SetupPanelContract, ::testing::ValuesIn (allCases()), caseName);
