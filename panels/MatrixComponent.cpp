#include "panels/MatrixComponent.h"

#include "model/XmlHelper.h"
#include "widgets/ColourScheme.h"
#include "widgets/TypedNumber.h"

namespace
{
const juce::String noSelection { "No selection" };

/** A point read from the effect: on at its gain, or off (at 0 dB, should it be switched on)
    for the off gain, anything below it and the don't-care gain. */
void setFromStoredGain (PatchPoint& point, float gain)
{
    const bool on = gain > MatrixComponent::OffGainDb && gain != MatrixComponent::DontCareGainDb;
    point.setState (on, on ? gain : 0.0f);
}
} // namespace

MatrixComponent::MatrixComponent (juce::XmlElement* xml, BinaryXmlWrapper* templates, DeviceInfo info, unsigned char paramBase, short presetId)
    : SetupComponent (xml, templates, std::move (info)),
      m_paramBase (paramBase),
      m_presetFilter (m_DevInfo.getInputs(), m_DevInfo.getOutputs(), *templates)
{
    ColourScheme::applyColourScheme (m_lnf);

    m_title.setFont (juce::Font (MatrixLayout::labelHeight, juce::Font::bold));
    m_title.setJustificationType (juce::Justification::centred);
    m_title.setColour (juce::Label::textColourId, juce::Colours::grey);
    m_title.setBorderSize ({});
    addAndMakeVisible (m_title);

    m_effect = MatrixEffect (findMatrixEffect (*xml), paramBase);
    m_effect.keepOneParameterPerPoint();

    // What the panel shows is what the amplifier gets. A point is read within the range (a
    // hand-edited or older file may hold +6 dB, or -40 dB), and the points a device lacks are
    // off whatever its document holds (the KORVA templates carry the 4 x 4 defaults). A point
    // stored otherwise, missing or twice, is written as it is read, before the copy that tells
    // an edit: looking at a device is no edit of it.
    for (int index = 0; index < MatrixEffect::numPoints; ++index)
    {
        const bool visible = (index & 3) < m_DevInfo.getInputs() && (index >> 2) < m_DevInfo.getOutputs();
        auto* point = m_points.add (std::make_unique<PatchPoint> (index, visible));
        const auto stored = GetParameterVal (index);
        const auto gain = visible || stored == DontCareGainDb ? stored : OffGainDb;

        if (gain == DontCareGainDb)
            point->setDontCare (true);
        else if (visible)
            point->setState (gain > OffGainDb, gain);

        if (! m_effect.holdsGain (index, gain))
            SetParameterVal (index, gain);

        point->addListener (this);
    }

    m_points.getFirst()->setSelected (true);
    m_effectCopy = std::make_unique<juce::XmlElement> (*m_effect.getElement());

    m_gainSlider.setSliderStyle (juce::Slider::LinearVertical);
    m_gainSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 30);
    m_gainSlider.setRange (-30.0, 0.0, 0.5);
    acceptTypedNumbers (m_gainSlider, TypedUnit::decibels());
    m_gainSlider.addListener (this);
    addAndMakeVisible (m_gainSlider);

    m_presetBox.setLookAndFeel (&m_lnf);
    m_presetsLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    m_presetsLabel.attachToComponent (&m_presetBox, false);
    fillPresetBox();
    m_presetBox.addListener (this);
    addAndMakeVisible (m_presetBox);
    addAndMakeVisible (m_presetsLabel);

    showStoredPreset (presetId);
    UpdateSlider();
}

MatrixComponent::~MatrixComponent()
{
    m_presetBox.setLookAndFeel (nullptr);
}

juce::XmlElement* MatrixComponent::findMatrixEffect (juce::XmlElement& xml)
{
    if (xml.getTagName() != "Device")
    {
        // A GPI position's step effect: its preset choice is kept here, not in the document.
        m_privateSelection = std::make_unique<juce::XmlElement> ("MatrixSelection");
        m_selection = m_privateSelection.get();
        return &xml;
    }

    m_selection = &adoptUiState ("MatrixSelection");

    if (auto* matrix = MatrixEffect::findDeviceMatrix (xml, *m_Templates, m_DevInfo.getTypeId()))
        return matrix;

    // No preset at all: the points read as off and edits go nowhere, rather than anywhere.
    m_privateEffect = std::make_unique<juce::XmlElement> ("EFFECT");
    return m_privateEffect.get();
}

void MatrixComponent::fillPresetBox()
{
    for (const auto* preset : m_presetFilter.GetArray())
    {
        const auto name = preset->getStringAttribute ("Name");
        const auto id = preset->getIntAttribute ("Id");

        // A combo box holds no item without text or id, nor two items of one id.
        if (name.isNotEmpty() && id >= 1 && m_presetBox.indexOfItemId (id) < 0)
            m_presetBox.addItem (name, id);
    }
}

void MatrixComponent::showStoredPreset (short presetId)
{
    int id = presetId;

    if (id == -1)
    {
        const auto& presets = m_presetFilter.GetArray();

        if (const auto* record = XmlHelper::FindChildWithId (m_selection, "ComboBox", 0))
            id = record->getIntAttribute ("SelId");
        else
            id = presets.isEmpty() ? 0 : presets.getFirst()->getIntAttribute ("Id");
    }

    // Asynchronous, so that the preset shown is applied again as if it had been chosen.
    m_presetBox.setSelectedId (id, juce::sendNotificationAsync);

    // A record that exists is left as stored, even one naming a preset this device cannot
    // use: rewriting it would count as an edit, and the document would ask to be saved.
    if (XmlHelper::FindChildWithId (m_selection, "ComboBox", 0) == nullptr)
    {
        const auto text = m_presetBox.getText();
        ComboBoxToXml ("ComboBox", text.isEmpty() ? noSelection : text, 0, m_presetBox.getSelectedId());
    }
}

const juce::XmlElement* MatrixComponent::findPreset (int id)
{
    for (const auto* preset : m_presetFilter.GetArray())
        if (preset->getIntAttribute ("Id") == id)
            return preset;

    return nullptr;
}

//==============================================================================
void MatrixComponent::SetPresetId (int id)
{
    m_presetBox.setSelectedId (id, juce::sendNotificationAsync);
}

int MatrixComponent::GetPresetId() const
{
    return m_presetBox.getSelectedId();
}

void MatrixComponent::SetControlledByGpi (bool controlled)
{
    m_controlledByGpi = controlled;
    m_presetBox.setEnabled (! controlled);
    m_gainSlider.setVisible (! controlled);
    repaint();
}

void MatrixComponent::SetDontCare (juce::uint8 outputMask)
{
    for (auto* point : m_points)
        point->setDontCare (((outputMask >> point->getOutput()) & 1) == 0);

    for (const auto* point : m_points)
        SetParameterVal (point->getIndex(), gainToWrite (*point));

    m_dontCareMask = outputMask;
    UpdateSlider();
    repaint();
}

void MatrixComponent::markDontCare (juce::uint8 outputMask)
{
    if (showsDontCare (outputMask))
        m_dontCareMask = outputMask;
    else
        SetDontCare (outputMask);
}

bool MatrixComponent::showsDontCare (juce::uint8 outputMask) const
{
    for (const auto* point : m_points)
        if (point->isDontCare() == (((outputMask >> point->getOutput()) & 1) != 0))
            return false;

    return true;
}

float MatrixComponent::gainToWrite (const PatchPoint& point) const
{
    if (point.isDontCare())
        return DontCareGainDb;

    return point.isOn() && point.isVisible() ? point.getGain() : OffGainDb;
}

float MatrixComponent::GetParameterVal (int i) const
{
    return m_effect.readGain (i).value_or (OffGainDb);
}

void MatrixComponent::SetParameterVal (int i, float dB)
{
    m_effect.writeGain (i, dB);
}

void MatrixComponent::UpdateSlider()
{
    const auto& point = *m_points[m_selectedPoint];
    m_gainSlider.setValue (point.getShownGain(), juce::dontSendNotification);
    m_gainSlider.setEnabled (point.isOn() && point.isEditable());
}

void MatrixComponent::XmlToMatrix()
{
    for (auto* point : m_points)
        XmlToPatchPoint (m_effect.findParameter (point->getIndex()), point);
}

void MatrixComponent::XmlToPatchPoint (juce::XmlElement* parameter, PatchPoint* point)
{
    if (point == nullptr)
        return;

    const auto gain = parameter != nullptr ? MatrixEffect::gainOf (*parameter) : std::nullopt;
    setFromStoredGain (*point, gain.value_or (OffGainDb));
}

void MatrixComponent::DisplayValToPatchPoint (const juce::String& text, PatchPoint* point)
{
    // A text with no number leaves the point as it was; any number is read within the range.
    const auto typed = parseTypedNumber (text);

    if (point != nullptr && typed.has_value())
        setFromStoredGain (*point, MatrixEffect::withinRange (*typed));
}

void MatrixComponent::ComboBoxToXml (const juce::String& tag, const juce::String& value, int id, int selId)
{
    auto& record = XmlHelper::FindOrAddChildWithId (*m_selection, tag, id);
    record.setAttribute ("Value", value);
    record.setAttribute ("SelId", selId);
}

//==============================================================================
void MatrixComponent::clickAt (juce::Point<float> position)
{
    if (m_controlledByGpi)
        return;

    const auto index = m_layout.findPointAt (position);

    if (index < 0 || ! m_points[index]->isEditable())
        return;

    auto& point = *m_points[index];

    if (index == m_selectedPoint)
    {
        point.toggle();
    }
    else
    {
        selectPoint (index);

        if (! point.isOn())
            point.toggle();
    }

    UpdateSlider();
    repaint();
    markTouched();
}

void MatrixComponent::selectPoint (int index)
{
    for (auto* point : m_points)
        point->setSelected (point->getIndex() == index);

    m_selectedPoint = index;
}

void MatrixComponent::clearPresetSelection()
{
    // The record too, when it still names a preset the box could not show.
    m_presetBox.setSelectedId (0, juce::dontSendNotification);
    ComboBoxToXml ("ComboBox", noSelection, 0, 0);
}

void MatrixComponent::PatchPointChanged (PatchPoint* point)
{
    SetParameterVal (point->getIndex(), gainToWrite (*point));
    clearPresetSelection();
}

void MatrixComponent::sliderValueChanged (juce::Slider*)
{
    auto& point = *m_points[m_selectedPoint];
    const auto value = (float) m_gainSlider.getValue();

    if (value == point.getShownGain() || ! point.isEditable())
        return;

    point.changeGain (value);
    clearPresetSelection();
    markTouched();
}

void MatrixComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &m_presetBox && applyShownPreset())
        markTouched();
}

bool MatrixComponent::applyShownPreset()
{
    const auto id = m_presetBox.getSelectedId();

    if (id < 1)
        return false;

    // Every point takes the preset, then the outputs a GPI drives are don't care again.
    const auto dontCareMask = m_dontCareMask;
    SetDontCare (0x0F);
    ComboBoxToXml ("ComboBox", m_presetBox.getText(), 0, id);

    if (const auto* preset = findPreset (id))
        m_effect.copyPresetGains (*preset);

    XmlToMatrix();
    SetDontCare (dontCareMask);
    UpdateSlider();
    repaint();
    return true;
}

void MatrixComponent::keepOpenedAsStart()
{
    applyShownPreset();
    m_effectCopy = std::make_unique<juce::XmlElement> (*m_effect.getElement());

    if (m_SavedCopy != nullptr)
        m_SavedCopy = std::make_unique<juce::XmlElement> (*m_selection);
}

bool MatrixComponent::hasChanged()
{
    return differsFromSavedCopy (*m_selection) || ! m_effect.getElement()->isEquivalentTo (m_effectCopy.get(), true);
}

bool MatrixComponent::touched()
{
    return takeTouched();
}

//==============================================================================
void MatrixComponent::mouseUp (const juce::MouseEvent& event)
{
    clickAt (event.mouseDownPosition);
}

void MatrixComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    const auto normal = m_lnf.findColour (juce::ResizableWindow::backgroundColourId);
    const auto accent = m_lnf.findColour (ColourScheme::accentColourId);
    const auto grid = m_layout.getGrid();

    g.setColour (normal);

    // The device's panel sits under the tab selector; a call-out matrix has its own frame.
    if (m_paramBase == 0)
        g.fillRect (0, 0, getWidth(), 1);

    g.drawRoundedRectangle (grid, 5.0f, 3.0f);

    if (m_controlledByGpi)
    {
        g.fillAll (juce::Colours::white.withAlpha (0.75f));
        g.setColour (juce::Colours::grey);
        g.setFont (juce::Font (MatrixLayout::labelHeight, juce::Font::bold));
        g.drawFittedText ("MATRIX\nCONTROLLED\n BY GPI", grid.toNearestInt(), juce::Justification::centred, 3, 0.7f);
    }
    else
    {
        for (const auto* point : m_points)
            point->paint (g, m_layout.getCell (point->getIndex()), normal, accent);
    }

    drawPortLabels (g);
}

void MatrixComponent::drawPortLabels (juce::Graphics& g) const
{
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (MatrixLayout::labelHeight, juce::Font::bold));

    for (int input = 0; input < juce::jmin (4, m_DevInfo.getInputs()); ++input)
        g.drawText (m_InputLabels[input], m_layout.getInputLabel (input), juce::Justification::centredRight, false);

    const juce::Graphics::ScopedSaveState turned (g);
    g.addTransform (m_layout.getOutputLabelRotation());

    for (int output = 0; output < juce::jmin (4, m_DevInfo.getOutputs()); ++output)
        g.drawText (m_OutputLabels[output], m_layout.getOutputLabel (output), juce::Justification::centredLeft, false);
}

void MatrixComponent::resized()
{
    m_layout = MatrixLayout (getWidth(), getHeight());
    m_title.setBounds (m_layout.getTitle());
    m_gainSlider.setBounds (m_layout.getSlider());
    m_presetBox.setBounds (m_layout.getPresets());
}
