#include "panels/InputComponent.h"

#include "model/XmlHelper.h"
#include "widgets/ColourScheme.h"
#include "widgets/ComboBoxText.h"

namespace
{
constexpr int maxInputs = 4;
} // namespace

InputComponent::InputComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
    : SetupComponent (device, templates, std::move (info)),
      m_EQDialog (templates, EQDialog::inputMode),
      m_selection (adoptUiState ("InputSelection")),
      m_presets (templates != nullptr ? templates->GetArrayOf (InputChannelPresets) : nullptr)
{
    ColourScheme::applyColourScheme (m_lookAndFeel);

    m_title.setFont (juce::Font ((float) titleHeight, juce::Font::bold));
    m_title.setJustificationType (juce::Justification::centred);
    m_title.setColour (juce::Label::textColourId, juce::Colours::grey);
    addAndMakeVisible (m_title);

    for (int input = 0; input < juce::jmin (m_DevInfo.getInputs(), maxInputs); ++input)
    {
        auto* box = m_boxes.add (std::make_unique<juce::ComboBox>());
        box->setLookAndFeel (&m_lookAndFeel);

        if (m_presets != nullptr)
            for (auto* preset : *m_presets)
                if (const auto id = preset->getIntAttribute ("Id"); id > 0 && id != CustomEqId)
                    box->addItem (preset->getStringAttribute ("Name"), id);

        box->addItem ("Custom...", CustomEqId);
        box->addListener (this);
        addAndMakeVisible (box);

        auto* label = m_labels.add (std::make_unique<juce::Label> (juce::String(), "IN" + juce::String (input + 1)));
        label->setFont (juce::Font ((float) titleHeight, juce::Font::bold));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->attachToComponent (box, true);
        addAndMakeVisible (label);
    }

    for (auto* record : m_selection.getChildWithTagNameIterator ("ComboBox"))
    {
        const auto input = record->getIntAttribute ("id", 0);

        if (! juce::isPositiveAndBelow (input, m_boxes.size()))
            continue;

        showRecord (input, record, juce::sendNotificationAsync);
        m_restoredCustom = m_restoredCustom || isMarkedCustom (input);
    }

    if (m_SavedCopy != nullptr)
        m_saved.emplace (m_selection, peqBlocks());

    // Runs after the notifications of the restored presets.
    triggerAsyncUpdate();

    m_EQDialog.setSize (330, 400);
}

InputComponent::~InputComponent()
{
    cancelPendingUpdate();

    for (auto* box : m_boxes)
        box->setLookAndFeel (nullptr);
}

void InputComponent::showRecord (int input, const juce::XmlElement* record, juce::NotificationType notification)
{
    auto& box = *m_boxes[input];
    const auto selId = record != nullptr ? record->getIntAttribute ("SelId", 0) : 0;
    const auto value = record != nullptr ? record->getStringAttribute ("Value") : juce::String();

    if (selId == CustomEqId)
    {
        m_customMarkers[input] = CustomEqId;
        showTextUnselected (box, value);
        return;
    }

    // Notified, a stored preset is merged into the device once more.
    box.setSelectedId (selId, notification);

    if (box.getSelectedId() == 0)
        box.setText (value, notification);
}

void InputComponent::handleAsyncUpdate()
{
    // A custom EQ is not applied again, yet the panel reports that it restored its inputs,
    // as applying a restored preset makes it do.
    if (m_restoredCustom)
        markTouched();

    // What applying the restored presets rewrote (a preset's current name, its EQ) is no edit.
    if (m_saved.has_value())
        m_saved.emplace (m_selection, peqBlocks());
}

//==============================================================================
bool InputComponent::hasChanged()
{
    return ! m_saved.has_value() || m_saved->differsFrom (m_selection, peqBlocks());
}

bool InputComponent::touched()
{
    const auto wasTouched = takeTouched();
    const auto* block = findPeqBlock (m_editIndex);

    if (m_EQDialog.takeLiveEdit (block) && block != nullptr)
    {
        replacePeqBlock (m_editIndex, *m_EQDialog.getEQXml(), true);
        return true;
    }

    return wasTouched;
}

void InputComponent::comboBoxChanged (juce::ComboBox* box)
{
    const auto input = m_boxes.indexOf (box);

    if (input < 0)
        return;

    const auto id = box->getSelectedId();

    if (id < 1)
        markTouched(); // a custom name shown again, or nothing
    else if (id == CustomEqId)
        editCustomEq (input);
    else
        applyPreset (input, id);
}

void InputComponent::applyPreset (int input, int presetId)
{
    ComboBoxToXml ("ComboBox", m_boxes[input]->getText(), input, presetId);

    if (auto* preset = findPreset (presetId))
        XmlHelper::PatchFromTemplateXml (m_Device, preset, input);

    markTouched();
}

void InputComponent::editCustomEq (int input)
{
    m_editIndex = input;
    const bool wasCustom = isMarkedCustom (input);
    const auto* block = findPeqBlock (input);
    const auto backup = block != nullptr ? std::make_unique<juce::XmlElement> (*block) : nullptr;

    if (wasCustom && backup != nullptr)
        m_EQDialog.setEQFromXml (backup.get(), 0);
    else
        m_EQDialog.setToFlat();

    const juce::Component::SafePointer<InputComponent> alive (this);
    const auto result = launchCustomEQ();

    if (alive == nullptr)
        return;

    // What the amplifier holds as the dialog closes: it followed the EQ live, and was sent
    // the input's record before.
    const SettingsSnapshot followed (m_selection, peqBlocks());

    // Confirmed as it was, a custom EQ keeps its name even where the dialog writes it anew; an
    // OK that changes no step, like Cancel, leaves the input as it was.
    const auto taken = result != 0 && (! wasCustom || m_EQDialog.isEditedSinceLoad()) && backup != nullptr
                       && ! SettingsSnapshot::setsTheSameSteps (m_EQDialog.getEQXml(), backup.get());

    if (taken)
    {
        const auto name = m_EQDialog.getPresetName();
        const auto shown = name.isNotEmpty() ? name : juce::String ("Custom");
        showTextUnselected (*m_boxes[input], shown);
        ComboBoxToXml ("ComboBox", shown, input, CustomEqId);
        replacePeqBlock (input, *m_EQDialog.getEQXml(), true);
    }
    else
    {
        // Undoes what the device followed while the dialog ran, texts and all, and shows the
        // input as it was stored, without applying a stored preset again.
        if (backup != nullptr)
            replacePeqBlock (input, *backup, false);

        showRecord (input, findRecord (input), juce::dontSendNotification);
    }

    m_customMarkers[input] = CustomEqId;

    // The amplifier is sent the device again where it would hold other settings than the
    // document: other steps, or a record that shows the input otherwise (as Get Settings
    // would, applying a preset again over the EQ just confirmed).
    if (followed.differsFrom (m_selection, peqBlocks()))
        markTouched();
}

int InputComponent::launchCustomEQ()
{
    return m_launcher->run (m_EQDialog, this);
}

void InputComponent::ComboBoxToXml (juce::String tag, juce::String value, int id, int selId)
{
    auto& record = XmlHelper::FindOrAddChildWithId (m_selection, tag, id);
    record.setAttribute ("Value", value);
    record.setAttribute ("SelId", selId);
}

//==============================================================================
juce::XmlElement* InputComponent::findRecord (int input) const
{
    return XmlHelper::FindChildWithId (&m_selection, "ComboBox", input);
}

const juce::XmlElement* InputComponent::findPreset (int presetId) const
{
    if (m_presets != nullptr)
        for (auto* preset : *m_presets)
            if (preset->getIntAttribute ("Id") == presetId)
                return preset;

    return nullptr;
}

juce::XmlElement* InputComponent::findPeqBlock (int input) const
{
    return XmlHelper::FindChildWithId (m_Device->getChildByName ("TESSORA"), "EFFECT", XmlHelper::m_peqFxIds[input]);
}

void InputComponent::replacePeqBlock (int input, const juce::XmlElement& block, bool retarget)
{
    auto* old = findPeqBlock (input);

    if (old == nullptr)
        return; // nothing to replace: the device has no such block

    auto copy = std::make_unique<juce::XmlElement> (block);

    if (retarget)
        XmlHelper::PatchFxXml (copy.get(), input);

    m_Device->getChildByName ("TESSORA")->replaceChildElement (old, copy.release());
}

SettingsSnapshot::Blocks InputComponent::peqBlocks() const
{
    SettingsSnapshot::Blocks blocks;

    for (int input = 0; input < m_boxes.size(); ++input)
        blocks.push_back (findPeqBlock (input));

    return blocks;
}

//==============================================================================
void InputComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void InputComponent::resized()
{
    m_title.setBounds (marginLeft, marginTop, getWidth() - 2 * marginLeft, titleHeight);

    auto y = marginTop;

    for (auto* box : m_boxes)
    {
        y += comboHeight + rowGap + 1;
        box->setBounds (getWidth() - comboWidth - marginLeft, y, comboWidth, comboHeight);
    }
}
