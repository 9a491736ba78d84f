/*
 * Builds and runs the settings page for one general-purpose input. The function box decides which
 * widgets show; under source selector those are a ladder selector, four reading knobs, four preset
 * boxes and matrix call-outs. Each change is written into this GPI's element under
 * ControlSelection as ComboBox and Voltage records keyed by Id (0 function, 1 output, 2 selector,
 * 3..6 knobs, 7..10 presets), then into the output-level, source-selector and RS232 preset blocks.
 * The constructor reads the records back, completes them and keeps a saved copy for hasChanged.
 * setControllableOutputs and setOtherRS232 take in the other GPI's outputs and RS232 state.
 */
#include "panels/GPIComponent.h"

#include "model/GpiSettingsConversion.h"
#include "model/XmlHelper.h"
#include "panels/GPIModifiers.h"
#include "widgets/ColourScheme.h"
#include "widgets/ScreenArea.h"

using namespace GPIPresetEditing;

// Indexed by function number. A function's combo item id is that index plus one.
const char* const GPIComponent::m_GPIFunctions[NumFunctions] = { "No Function", "Output Level", "Source Selector", "Mute All", "Wake", "RS232" };
// Selector items take ids 1..4 in this order.
const char* const GPIComponent::m_GPISelectors[4] = { "Closing Contact", "2 Position Resistor Ladder", "3 Position Resistor Ladder", "4 Position Resistor Ladder" };

const juce::String GPIComponent::m_ClosingContactText = "Connect a closing contact between GND and GPI. It will cause the following actions as it changes its state:\n\n\n";
const juce::String GPIComponent::m_MuteAllLAbelText = "\t\t\tOpen: Un-mute\n\n\t\t\tClose: Mute";
const juce::String GPIComponent::m_WakeLAbelText = "\t\t\tOpen: Standby after 20 minutes\n\n\t\t\tClose: Wake up";
const juce::String GPIComponent::m_OpenClosedLabelText = "Connect a closing contact between GPI and GND.";
const juce::String GPIComponent::m_OutputDescriptionText = "Connect a linear potentiometer with the sliding contact (wiper) to the GPI pin and the other pins to GND and Vcc.\n\rWhen the wiper is at GND it will cause Mute, as it moves towards the opposite side (Vcc) it will reach 0 dB";
const juce::String GPIComponent::m_RS232Text = "Connect the KORVA RS232 dongle to the GPIO port on the back of the KORVA to use RS232 functionality \n\n\rBoth GPI1 and GPI2 is in use when this function is enabled";

namespace
{
// This is the id of the first selector item. With it selected, only positions 1 and 2 are enabled,
// named Open and Closed when painted.
constexpr int closingContact = 1;
// Combo box ids start at 1 because 0 means nothing is selected, so function n is item n + 1.
constexpr int functionItemId (int function) noexcept { return function + 1; }

// Knob values of a resistor ladder, positions 1 to 4.
constexpr std::array<int, 4> ladderDefaults { 871, 633, 448, 175 };

/** What a knob out of use is recorded as (above its range, so it reads back as 1023). */
constexpr int knobOutOfUse = 1025;

/** Where everything of the page goes: one column, margin 20, rows 12 apart. */
struct Layout
{
    static constexpr int margin = 20, spacing = 12, labelWidth = 60, rowHeight = 23, boxWidth = 220;
    static constexpr int knobSize = 39, knobGap = 20, positionLabelWidth = 45, editSize = 20;

    // Rows sit at fixed offsets, each 23 + 12 below the last: function at y 12, output at 47,
    // selector at 82.
    juce::Rectangle<int> functionRow { margin, spacing, labelWidth + boxWidth, rowHeight };
    juce::Rectangle<int> outputRow = functionRow.translated (0, rowHeight + spacing);
    juce::Rectangle<int> selectorRow = outputRow.translated (0, rowHeight + spacing);
    // The description and the help texts overlap rows they share, since each shows under a
    // different function.
    juce::Rectangle<int> description { margin, selectorRow.getY(), labelWidth + boxWidth, 150 };
    juce::Rectangle<int> helpText { margin, outputRow.getY(), labelWidth + boxWidth, 150 };
    // The header and knob row start at y 82 + 23 + 12 = 117; the knobs are 39 high, so the first
    // preset row is at y 168.
    juce::Rectangle<int> header { margin, selectorRow.getBottom() + spacing, labelWidth, 35 };
    juce::Rectangle<int> knobRow { header.getRight(), header.getY(), boxWidth, knobSize };
    int firstPresetRow = knobRow.getBottom() + spacing;

    static juce::Rectangle<int> box (juce::Rectangle<int> row) { return row.withTrimmedLeft (labelWidth); }
    static juce::Rectangle<int> label (juce::Rectangle<int> row) { return row.withWidth (labelWidth); }
    static int separatorBelow (juce::Rectangle<int> row) { return row.getBottom() + spacing / 2; }

    juce::Rectangle<int> knob (int position) const
    {
        // Knobs are 59 apart starting at x 80, so position 3 sits at x 257.
        return { knobRow.getX() + position * (knobSize + knobGap), knobRow.getY(), knobSize, knobSize };
    }

    juce::Rectangle<int> presetRow (int position) const
    {
        // Preset rows are 35 apart, with position 0 at y 168 and position 3 at y 273. Each row is
        // 45 + 30 + 220 = 295 wide.
        return { margin, firstPresetRow + position * (rowHeight + spacing), positionLabelWidth + 30 + boxWidth, rowHeight };
    }

    juce::Rectangle<int> positionLabel (int position) const { return presetRow (position).withWidth (positionLabelWidth); }

    juce::Rectangle<int> editButton (int position) const
    {
        const auto row = presetRow (position);
        // The edit button sits 3 px right of the position label and is centred on the row: row 0
        // has centre 179, so the 20 px button starts at y 169.
        return { row.getX() + positionLabelWidth + 3, row.getCentreY() - editSize / 2, editSize, editSize };
    }

    // The box takes the right 220 of the row, leaving 75 for the label and the edit button.
    juce::Rectangle<int> presetBox (int position) const { return presetRow (position).removeFromRight (boxWidth); }
};

/** A knob's recorded reading, its nearest end when beyond the range (as a knob out of use is
    recorded); the fallback when there is no record, or it reads "nan". Read as a double: a
    file may hold numbers beyond an int. */
double storedReading (const juce::XmlElement* voltage, int fallback)
{
    const auto value = voltage != nullptr ? voltage->getStringAttribute ("Value").getDoubleValue() : std::nan ("");
    // Clamping means a recorded 1025 reads back as maxReading and -5 reads back as 0.
    return std::isnan (value) ? (double) fallback : juce::jlimit (0.0, (double) maxReading, value);
}

void setUpHelpLabel (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::grey);
}
} // namespace

//==============================================================================
GPIComponent::GPIComponent (int index, juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
    : SetupComponent (device, templates, std::move (info)),
      m_Number (index + 1),
      m_Index (index),
      m_OutSelection (m_DevInfo.getTypeId()),
      m_PresetFilter (m_DevInfo.getInputs(), m_DevInfo.getOutputs(), *templates),
      m_MatrixMod (*device, index, *templates),
      m_Matrices (*templates, m_DevInfo)
{
    // The page sets its own look-and-feel on itself, and the destructor clears it before the
    // member is destroyed.
    ColourScheme::applyColourScheme (m_LookAndFeel);
    setLookAndFeel (&m_LookAndFeel);

    // Every combo box gets a component id and reports to comboBoxChanged.
    const auto addBox = [this] (juce::ComboBox& box, const juce::String& id)
    {
        box.setComponentID (id);
        box.addListener (this);
        addAndMakeVisible (box);
    };

    for (int function = 0; function < NumFunctions; ++function)
        m_FunctionBox.addItem (m_GPIFunctions[function], functionItemId (function));
    addBox (m_FunctionBox, "function");

    // Both output boxes list the same selections: item n + 1 is selection n, and getMask(id - 1)
    // gives its outputs elsewhere in this page.
    for (auto* outputs : { &m_SourceSelectorOutputs, &m_OutputLevelOutputs })
        for (int item = 0; item < m_OutSelection.getCount(); ++item)
            outputs->addItem (m_OutSelection.GetName (item), item + 1);
    addBox (m_SourceSelectorOutputs, "sourceSelectorOutputs");
    addBox (m_OutputLevelOutputs, "outputLevelOutputs");

    addAndMakeVisible (m_OutputDescriptionLabel);

    for (int selector = 0; selector < (int) std::size (m_GPISelectors); ++selector)
        m_Selector.addItem (m_GPISelectors[selector], selector + 1);
    addBox (m_Selector, "selector");

    for (int position = 1; position <= numPositions; ++position)
        m_Knobs.add (createVoltageSlider (position));

    for (int position = 1; position <= numPositions; ++position)
    {
        auto* presets = m_PresetBoxes.add (std::make_unique<juce::ComboBox>());

        // A preset without a name or a usable Id of its own cannot be an item.
        for (const auto* preset : m_PresetFilter.GetArray())
        {
            const auto id = preset->getIntAttribute ("Id");
            const auto name = preset->getStringAttribute ("Name");

            // Ids are checked for duplicates too, so the first preset with a given Id is the one
            // listed.
            if (id > 0 && name.isNotEmpty() && presets->indexOfItemId (id) < 0)
                presets->addItem (name, id);
        }

        addBox (*presets, "preset" + juce::String (position));

        auto* edit = m_EditButtons.add (std::make_unique<EditButton>());
        edit->setComponentID ("edit" + juce::String (position));
        edit->addListener (this);
        addAndMakeVisible (edit);
    }

    setUpHelpLabel (m_OpenClosedLabel, "OpenClosed Label", m_OpenClosedLabelText);
    setUpHelpLabel (m_RS232Label, "RS232 Label", m_RS232Text);
    setUpHelpLabel (m_MuteAllLabel, "MuteAll Label", m_ClosingContactText + m_MuteAllLAbelText);
    setUpHelpLabel (m_WakeLabel, "Wake Label", m_ClosingContactText + m_WakeLAbelText);
    setUpHelpLabel (m_OutputDescriptionLabel, {}, m_OutputDescriptionText);

    // The OpenClosed and RS232 labels start hidden and have a white background because they sit
    // over other widgets; showFunctionLabel alone shows them. The MuteAll and Wake labels are
    // handled by function items.
    for (auto* label : { &m_OpenClosedLabel, &m_RS232Label })
    {
        label->setColour (juce::Label::backgroundColourId, juce::Colours::white);
        addChildComponent (label);
    }
    addAndMakeVisible (m_MuteAllLabel);
    addAndMakeVisible (m_WakeLabel);

    // Each item ties a widget to the one function it shows under, and showFunctionComponents hides
    // it under every other function. Widgets given no item, such as the function box, are left as
    // they are.
    const auto addItem = [this] (juce::Component& component, int function)
    {
        auto item = std::make_unique<FunctionComponentItem>();
        item->component = &component;
        item->visible[function] = true;
        m_FunctionItems.add (std::move (item));
    };

    addItem (m_OutputLevelOutputs, OutputLevel);
    addItem (m_OutputDescriptionLabel, OutputLevel);
    addItem (m_SourceSelectorOutputs, SourceSelector);
    addItem (m_Selector, SourceSelector);
    for (int position = 0; position < numPositions; ++position)
    {
        addItem (*m_Knobs[position], SourceSelector);
        addItem (*m_PresetBoxes[position], SourceSelector);
        addItem (*m_EditButtons[position], SourceSelector);
    }
    addItem (m_MuteAllLabel, MuteAll);
    addItem (m_WakeLabel, Wake);

    // The UI state. A device read back from an amplifier programmed long ago may still hold
    // the old flat form: it is converted before anything reads it.
    GpiSettingsConversion::ConvertFromRev529ControlSelection (m_Device);

    // ControlSelection and this GPI's element are created when missing, so m_Gpi is non-null from
    // here on. A saved copy is taken only of an element that already existed.
    auto* controlSelection = m_Device->getChildByName ("ControlSelection");
    if (controlSelection == nullptr)
        controlSelection = m_Device->createNewChildElement ("ControlSelection");

    m_Gpi = controlSelection->getChildByName ("GPI" + m_Number);
    if (m_Gpi != nullptr)
        m_SavedCopy = std::make_unique<juce::XmlElement> (*m_Gpi);
    else
        m_Gpi = controlSelection->createNewChildElement ("GPI" + m_Number);

    // Reads the SelId of the ComboBox record with that Id, or the fallback when the record or the
    // attribute is missing.
    const auto storedSelection = [this] (int id, int fallback)
    {
        const auto* record = XmlHelper::FindChildWithId (m_Gpi, "ComboBox", id);
        return record != nullptr ? record->getIntAttribute ("SelId", fallback) : fallback;
    };

    // A function this page does not know reads as none.
    m_Function = storedSelection (0, 1) - 1;
    if (! juce::isPositiveAndBelow (m_Function, (int) NumFunctions))
        m_Function = NoFunction;
    // The async notification makes comboBoxChanged run after the constructor, writing the records
    // again then.
    m_FunctionBox.setSelectedId (functionItemId (m_Function), juce::sendNotificationAsync);

    // Record 1 is shared between the two output boxes, so only the box of the stored function
    // takes its value; the other starts at item 1.
    m_OutputLevelOutputs.setSelectedId (m_Function == OutputLevel ? storedSelection (1, 1) : 1, juce::sendNotificationAsync);
    m_SourceSelectorOutputs.setSelectedId (m_Function == SourceSelector ? storedSelection (1, 1) : 1, juce::sendNotificationAsync);

    // The selector is set silently so comboBoxChanged does not run setSliderDefaultValues and
    // overwrite the stored readings. Positions are enabled directly instead.
    m_Selector.setSelectedId (storedSelection (2, 1), juce::dontSendNotification);
    enablePositions (selectorId());

    for (int position = 0; position < numPositions; ++position)
    {
        const auto* voltage = XmlHelper::FindChildWithId (m_Gpi, "Voltage", 3 + position);
        // A knob with no record, or a nan reading, starts at its ladder default.
        m_Knobs[position]->setValue (storedReading (voltage, ladderDefaults[(size_t) position]), juce::dontSendNotification);
    }

    for (int position = 0; position < numPositions; ++position)
    {
        auto& presets = *m_PresetBoxes[position];
        // A stored Id the box lacks reads back as 0, so the box shows Custom.
        presets.setSelectedId (storedSelection (7 + position, 1), juce::sendNotificationAsync);

        if (presets.getSelectedId() == 0)
            presets.setText ("Custom", juce::sendNotificationAsync);
    }

    // Writes every record from the widgets, adding the records the device lacked, then the preset
    // blocks, then sets visibility for the function.
    setUIXmlFromComponents();
    writePresetBlocks();
    showFunctionComponents (m_Function);
    showFunctionLabel (m_Function);

    // This must come after every record is written, so the saved copy matches the completed state.
    keepOpenedAsStart();
}

void GPIComponent::keepOpenedAsStart()
{
    // Completing the records (the texts and knobs that converted settings lack, a selection
    // the other GPI took) and the matrices (read within their range, their presets applied
    // again) is part of opening: without this, looking at such a device would ask to save it.
    // The presets are applied now, as the matrices' queued notifications apply them again.
    m_Matrices.applyShownPresets();

    // The copy is renewed only where one existed; a GPI element created in this constructor keeps
    // none.
    if (m_SavedCopy != nullptr)
        m_SavedCopy = std::make_unique<juce::XmlElement> (*m_Gpi);

    // So is the MATRIXMOD made for a source selector whose preset lacks it (settings converted
    // from the old form never had one; a file edited by hand may have lost it), or replaced
    // for one that lacks a position's matrix.
    m_MatrixMod.startFromLive();
}

GPIComponent::~GPIComponent()
{
    // The matrices are cleared before the page detaches its look-and-feel.
    m_Matrices.clear();
    setLookAndFeel (nullptr);
}

//==============================================================================
std::unique_ptr<juce::Slider> GPIComponent::createVoltageSlider (int position)
{
    // Each knob is a rotary slider with no text box, taking whole readings from 0 to maxReading.
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob->setName (juce::String (position));
    knob->setComponentID ("knob" + juce::String (position));
    knob->setLookAndFeel (&m_RotaryLookAndFeel);
    knob->setRange (0.0, (double) maxReading, 1.0);
    knob->addListener (this);
    addAndMakeVisible (*knob);
    return knob;
}

void GPIComponent::enablePositions (int selector)
{
    for (int position = 0; position < numPositions; ++position)
    {
        // Positions 1 and 2 are always enabled; position 3 needs a selector id of 3 or more, and
        // position 4 an id of 4. With the 3-position ladder (id 3), only the fourth knob, box and
        // button are disabled.
        const auto enabled = position < 2 || selector >= position + 1;

        for (auto* component : { (juce::Component*) m_Knobs[position], (juce::Component*) m_PresetBoxes[position], (juce::Component*) m_EditButtons[position] })
            component->setEnabled (enabled);
    }
}

void GPIComponent::setUIXmlFromComponents()
{
    setUIXmlFromComboBox (&m_FunctionBox, 0);
    // Record 1 takes the output-level box for Output Level and the source-selector box under every
    // other function.
    setUIXmlFromComboBox (m_Function == OutputLevel ? &m_OutputLevelOutputs : &m_SourceSelectorOutputs, 1);
    setUIXmlFromComboBox (&m_Selector, 2);

    for (int position = 0; position < numPositions; ++position)
        setUIXmlFromVoltageSlider (m_Knobs[position], 3 + position);

    for (int position = 0; position < numPositions; ++position)
        setUIXmlFromComboBox (m_PresetBoxes[position], 7 + position);
}

void GPIComponent::setUIXmlFromComboBox (juce::ComboBox* comboBox, int id)
{
    auto& record = XmlHelper::FindOrAddChildWithId (*m_Gpi, "ComboBox", id);
    // Both the text and the id are stored, so a box showing Custom is recorded with that text and
    // SelId 0.
    record.setAttribute ("Value", comboBox->getText());
    record.setAttribute ("SelId", comboBox->getSelectedId());
}

void GPIComponent::setUIXmlFromVoltageSlider (juce::Slider* knob, int id)
{
    // A disabled knob is recorded as knobOutOfUse instead of its value.
    XmlHelper::FindOrAddChildWithId (*m_Gpi, "Voltage", id).setAttribute ("Value", knob->isEnabled() ? (int) knob->getValue() : knobOutOfUse);
}

void GPIComponent::showFunctionComponents (int function)
{
    // A function outside the known range hides every item.
    for (const auto* item : m_FunctionItems)
        item->component->setVisible (juce::isPositiveAndBelow (function, (int) NumFunctions) && item->visible[function]);
}

void GPIComponent::showFunctionLabel (int function)
{
    // The OpenClosed label shows only for a closing contact under source selector; RS232 has its
    // own label.
    m_OpenClosedLabel.setVisible (function == SourceSelector && selectorId() == closingContact);
    m_RS232Label.setVisible (function == RS232);
}

void GPIComponent::setSliderDefaultValues()
{
    // For a closing contact, Open (position 1) gets maxReading and Closed gets 0, while the unused
    // positions 3 and 4 get maxReading. Every ladder uses the same defaults.
    const auto values = selectorId() == closingContact ? std::array<int, 4> { maxReading, 0, maxReading, maxReading } : ladderDefaults;

    for (int position = 0; position < numPositions; ++position)
        m_Knobs[position]->setValue (values[(size_t) position], juce::sendNotificationAsync);
}

void GPIComponent::setControlsGPIModeXml()
{
    SetControlsGPIMode (m_Device, m_Index, m_Function);
}

void GPIComponent::initMatrixCallouts()
{
    std::array<int, numPositions> presetIds;
    for (int position = 0; position < numPositions; ++position)
        presetIds[(size_t) position] = m_PresetBoxes[position]->getSelectedId();

    // The matrices are built on the live MATRIXMOD, from each position's selected preset Id and
    // the outputs this GPI may edit.
    m_Matrices.build (*m_MatrixMod.getLive(), presetIds, editableOutputs());
}

//==============================================================================
void GPIComponent::writePresetBlocks()
{
    setOutLevelTSXml();
    setSourceSelectorTSXml();
    setRS232TSXml();
}

void GPIComponent::setOutLevelTSXml()
{
    // Any function other than Output Level passes mask 0 to the output-level block.
    const auto outputs = m_Function == OutputLevel ? m_OutSelection.getMask (m_OutputLevelOutputs.getSelectedId() - 1) : juce::uint8 (0);
    GPIModifiers::setOutLevelTSXml (m_Device->getChildByName ("TESSORA"), m_Index, outputs, m_Templates->GetArrayOf (GpiTargetPresets));
}

void GPIComponent::setRS232TSXml()
{
    // The RS232 block is told whether this GPI's function is RS232.
    GPIModifiers::setRS232TSXml (m_Device->getChildByName ("TESSORA"), m_Index, m_Function == RS232, m_Templates->GetArrayOf (Rs232Modifiers));
}

void GPIComponent::setSourceSelectorTSXml()
{
    // The MATRIXMOD is attached and the matrices built only when none is live. Later writes just
    // update the intervals from the knobs.
    if (m_Function == SourceSelector)
    {
        if (m_MatrixMod.getLive() == nullptr && m_MatrixMod.attach() != nullptr)
            initMatrixCallouts();

        setMatrixModXmlFromVoltageSlider();
    }
    else if (m_MatrixMod.getLive() != nullptr)
    {
        // The matrices edit the MATRIXMOD in place: they go first, with whatever they queued.
        m_Matrices.clear();
        // The MATRIXMOD is parked only after the matrices are cleared.
        m_MatrixMod.park();
    }
}

void GPIComponent::setMatrixModXmlFromVoltageSlider()
{
    auto* matrixMod = m_MatrixMod.getLive();

    if (matrixMod == nullptr)
        return;

    KnobValues knobs;
    // Only enabled knobs contribute readings; disabled positions keep the entry KnobValues starts
    // with.
    for (int position = 0; position < numPositions; ++position)
        if (const auto* knob = m_Knobs[position]; knob->isEnabled())
            knobs[(size_t) position] = (int) knob->getValue();

    WriteIntervals (*matrixMod, IntervalsFromKnobs (knobs));
}

//==============================================================================
void GPIComponent::setControllableOutputs (juce::uint8 otherMask, juce::NotificationType notification)
{
    // The mask is stored first so that editableOutputs sees it.
    m_OtherMask = otherMask;

    if (m_Function == SourceSelector)
        m_Matrices.setEditableOutputs (editableOutputs());

    // When the other GPI holds every output, source selector is disabled here and deselected if it
    // was chosen.
    const auto otherDrivesAll = otherMask == m_DevInfo.getOutputMask();
    m_FunctionBox.setItemEnabled (functionItemId (SourceSelector), ! otherDrivesAll);

    if (otherDrivesAll && m_FunctionBox.getSelectedId() == functionItemId (SourceSelector))
        m_FunctionBox.setSelectedId (functionItemId (NoFunction), notification);

    for (int item = 0; item < m_OutSelection.getCount(); ++item)
        m_SourceSelectorOutputs.setItemEnabled (item + 1, (m_OutSelection.getMask (item) & otherMask) == 0);

    // A selection the other GPI took moves on to the next item still free, else to none.
    const auto selected = m_SourceSelectorOutputs.getSelectedId();
    if (selected != 0 && ! m_SourceSelectorOutputs.isItemEnabled (selected))
    {
        // For example, with items 1..4 and items 2 and 3 disabled, a selection of 2 moves to 4; if
        // 4 were also disabled, it would move to 0.
        auto next = selected + 1;
        while (next <= m_OutSelection.getCount() && ! m_SourceSelectorOutputs.isItemEnabled (next))
            ++next;

        m_SourceSelectorOutputs.setSelectedId (next <= m_OutSelection.getCount() ? next : 0, notification);
    }
}

juce::uint8 GPIComponent::getOutputMask()
{
    // Only the source selector claims outputs; every other function reports 0.
    return m_Function == SourceSelector ? m_OutSelection.getMask (m_SourceSelectorOutputs.getSelectedId() - 1) : juce::uint8 (0);
}

juce::uint8 GPIComponent::editableOutputs() const
{
    // These are the selection's outputs minus those the other GPI holds.
    return (juce::uint8) (m_OutSelection.getMask (m_SourceSelectorOutputs.getSelectedId() - 1) & ~m_OtherMask);
}

void GPIComponent::setOtherRS232 (bool otherIsRS232, juce::NotificationType notification)
{
    // When the other GPI turns to RS232, this one follows; when it leaves RS232 while this one has
    // it, this one falls back to the first function.
    if (otherIsRS232)
        m_FunctionBox.setSelectedId (functionItemId (RS232), notification);
    else if (m_Function == RS232)
        m_FunctionBox.setSelectedId (functionItemId (NoFunction), notification);
}

void GPIComponent::updateXml()
{
    // Only the GPI mode is written here; the records are already kept current on every change.
    setControlsGPIModeXml();
}

bool GPIComponent::hasChanged()
{
    // Hand edits of a matrix change no widget state until its call-out box has closed, and
    // none at all when its position already reads "Custom".
    return differsFromSavedCopy (*m_Gpi) || m_MatrixMod.matricesDifferFromStart();
}

bool GPIComponent::touched()
{
    // Touches made inside the matrices are added to the page's own flag before it is taken.
    if (m_Matrices.touched())
        markTouched();

    return takeTouched();
}

//==============================================================================
void GPIComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox == &m_FunctionBox)
    {
        // Ids map back to functions as in the constructor, and unknown ids read as none.
        m_Function = comboBox->getSelectedId() - 1;
        if (! juce::isPositiveAndBelow (m_Function, (int) NumFunctions))
            m_Function = NoFunction;

        showFunctionComponents (m_Function);
        showFunctionLabel (m_Function);
        repaint();
    }
    else if (comboBox == &m_SourceSelectorOutputs)
    {
        if (m_Function == SourceSelector)
            m_Matrices.setEditableOutputs (editableOutputs());
    }
    else if (comboBox == &m_Selector)
    {
        enablePositions (selectorId());
        showFunctionLabel (m_Function);
        setSliderDefaultValues();
        repaint();
    }
    else if (const auto position = m_PresetBoxes.indexOf (comboBox); position >= 0)
    {
        // A preset box with no selection shows Custom, and its Id of 0 is passed to the matrices.
        if (comboBox->getSelectedId() == 0)
            comboBox->setText ("Custom", juce::sendNotificationAsync);

        m_Matrices.setPresetId (position, comboBox->getSelectedId());
    }

    // Every box change rewrites the mode, all records and all preset blocks, rather than only the
    // changed part.
    setControlsGPIModeXml();
    setUIXmlFromComponents();
    writePresetBlocks();
    notifyListeners();
    markTouched();
}

void GPIComponent::sliderValueChanged (juce::Slider*)
{
    // Knob moves rewrite the records and preset blocks but, unlike box changes, neither the GPI
    // mode nor the listeners.
    setUIXmlFromComponents();
    writePresetBlocks();
    markTouched();
}

void GPIComponent::buttonClicked (juce::Button* button)
{
    // Buttons that are not edit buttons give -1 here and are ignored.
    const auto position = m_EditButtons.indexOf (dynamic_cast<EditButton*> (button));
    if (position < 0)
        return;

    // All toggles are cleared first, so at most one edit button shows as pressed.
    for (auto* edit : m_EditButtons)
        edit->setToggleState (false, juce::dontSendNotification);

    // Clicking the button of a call-out that is already open closes it instead of reopening it.
    if (m_Matrices.isOpen (position))
    {
        m_Matrices.close (position);
        return;
    }

    button->setToggleState (true, juce::dontSendNotification);

    // The toggle is undone if the call-out fails to open. The callback passes the end of the box's
    // modal state on to matrixCalloutClosed.
    if (! m_Matrices.open (position, button->getScreenBounds(), calloutArea(), std::make_unique<MatrixCallback> (this)))
        button->setToggleState (false, juce::dontSendNotification);
}

juce::Rectangle<int> GPIComponent::calloutArea() const
{
    // Boxes stay within what the user sees of the active window; without one, of the page's
    // own window; without that, of the page's display. Empty without a display.
    if (const auto* active = juce::TopLevelWindow::getActiveTopLevelWindow())
        return ScreenArea::visiblePartOf (active->getScreenBounds());

    if (const auto* window = getTopLevelComponent(); window != nullptr && window->isOnDesktop())
        return ScreenArea::visiblePartOf (window->getScreenBounds());

    return ScreenArea::displayAreaFor (getScreenBounds());
}

void GPIComponent::moved()
{
    // Open call-outs follow their edit buttons when the page moves.
    for (int position = 0; position < numPositions; ++position)
        m_Matrices.reposition (position, m_EditButtons[position]->getScreenBounds(), calloutArea());
}

void GPIComponent::MatrixCallback::modalStateFinished (int)
{
    // Nothing happens when m_page is null.
    if (m_page != nullptr)
        m_page->matrixCalloutClosed();
}

void GPIComponent::matrixCalloutClosed()
{
    // The matrices may have gone with their MATRIXMOD while the box was open.
    if (m_Matrices.isBuilt())
        for (int position = 0; position < numPositions; ++position)
            m_PresetBoxes[position]->setSelectedId (m_Matrices.getPresetId (position), juce::sendNotificationAsync);

    // No call-out is open now, so every edit button is released.
    for (auto* edit : m_EditButtons)
        edit->setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void GPIComponent::paint (juce::Graphics& g)
{
    // The layout is rebuilt on each paint from the same constants resized uses.
    const Layout layout;
    g.fillAll (juce::Colours::white);
    g.setFont (juce::Font (16.0f, juce::Font::plain));

    const auto separatorColour = findColour (juce::ResizableWindow::backgroundColourId);
    const auto drawSeparatorBelow = [&] (juce::Rectangle<int> row)
    {
        g.setColour (separatorColour);
        g.drawHorizontalLine (Layout::separatorBelow (row), (float) Layout::margin, (float) (getWidth() - Layout::margin));
    };
    const auto drawText = [&] (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
    {
        // Squeezed a little rather than cut where a text is wider than its cell.
        g.setColour (juce::Colours::darkgrey);
        g.drawFittedText (text, area.withTrimmedRight (4), justification, 1, 0.8f);
    };

    drawText ("Function", Layout::label (layout.functionRow), juce::Justification::centredLeft);
    drawSeparatorBelow (layout.functionRow);

    // Output Level draws its own output label; source selector draws it below; other functions
    // draw only the function row.
    if (m_Function == OutputLevel)
    {
        drawText ("Output", Layout::label (layout.outputRow), juce::Justification::centredLeft);
        drawSeparatorBelow (layout.outputRow);
    }

    if (m_Function != SourceSelector)
        return;

    const auto selector = selectorId();
    drawText ("Output", Layout::label (layout.outputRow), juce::Justification::centredLeft);
    drawText ("Selector", Layout::label (layout.selectorRow), juce::Justification::centredLeft);
    drawSeparatorBelow (layout.selectorRow);

    // A closing contact gets no Position/Voltage header.
    if (selector != closingContact)
    {
        drawText ("Position", layout.header, juce::Justification::topLeft);
        drawText ("Voltage", layout.header, juce::Justification::bottomLeft);
    }

    // Rows beyond the selector's positions get empty names: the 3-position ladder labels
    // Pos1..Pos3 and leaves the fourth blank.
    const juce::String positionNames[] = { selector == closingContact ? "Open  " : "Pos1",
                                           selector == closingContact ? "Closed" : "Pos2",
                                           selector >= 3 ? "Pos3" : "",
                                           selector >= 4 ? "Pos4" : "" };

    for (int position = 0; position < numPositions; ++position)
        drawText (positionNames[position], layout.positionLabel (position), juce::Justification::centredLeft);

    // The separator under the knob row spans from the left margin.
    drawSeparatorBelow (layout.knobRow.withX (Layout::margin));
}

void GPIComponent::resized()
{
    const Layout layout;
    m_FunctionBox.setBounds (Layout::box (layout.functionRow));
    // Both output boxes share the output row; only the one for the current function is visible.
    m_SourceSelectorOutputs.setBounds (Layout::box (layout.outputRow));
    m_OutputLevelOutputs.setBounds (Layout::box (layout.outputRow));
    m_OutputDescriptionLabel.setBounds (layout.description);
    m_Selector.setBounds (Layout::box (layout.selectorRow));

    for (auto* label : { &m_MuteAllLabel, &m_WakeLabel, &m_RS232Label })
        label->setBounds (layout.helpText);

    // The OpenClosed label covers the knob row at 40 high.
    m_OpenClosedLabel.setBounds (layout.knobRow.withHeight (40));

    for (int position = 0; position < numPositions; ++position)
    {
        m_Knobs[position]->setBounds (layout.knob (position));
        m_EditButtons[position]->setBounds (layout.editButton (position));
        m_PresetBoxes[position]->setBounds (layout.presetBox (position));
    }
}
