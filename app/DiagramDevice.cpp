/*
 * Draws one device card: a white body with painted port names, an editable label beside each port,
 * a name label, a number badge, lock and get-settings buttons, and a hidden sync spinner. Labels
 * are filled from the card's Device element through DevicePorts. Edits are written straight back
 * into that element and set m_Changed and m_Touched. Get-settings runs a CardReadback over the
 * same element, rereads the labels and sends a synchronous change message. All geometry is fixed
 * in pixels, shared by resized and paint, with port rows 20 pixels apart.
 */
#include "app/DiagramDevice.h"

#include "widgets/ColourScheme.h"

using DevicePorts::Kind;

namespace
{
// The vertical step between port rows. Label placement, painted names and port stubs all use it,
// so they stay aligned.
constexpr int portPitch = 20;
constexpr float portFontHeight = 16.0f;
const juce::Colour badgeColour { 0xFFC7C7C7 };
const juce::Rectangle<float> bodyBounds { 125.0f, 41.0f, 150.0f, 150.0f };
constexpr float bodyCorner = 10.0f;

bool isNotConnected (const juce::String& text)
{
    return text == DevicePorts::notConnected;
}

/** The painted port names of that kind, as many as the device type has. */
juce::Array<const char*> portNames (Kind kind, int count)
{
    const auto pick = [count] (const auto& names)
    {
        // Takes the shorter of the two counts. For example, a type with 6 ports but 4 names paints
        // only 4 names.
        return juce::Array<const char*> (names, juce::jmin (count, (int) std::size (names)));
    };

    switch (kind)
    {
        case Kind::input:
            return pick (DiagramDevice::m_inputText);
        case Kind::output:
            return pick (DiagramDevice::m_outputText);
        case Kind::gpi:
            return pick (DiagramDevice::m_gpiText);
        case Kind::gpo:
            return pick (DiagramDevice::m_gpoText);
    }

    return {};
}

/** Audio ports sit in the upper half of the body, control ports in the lower; inputs and
    GPIs on the left, outputs and GPOs on the right. */
bool isAudio (Kind kind) noexcept { return kind == Kind::input || kind == Kind::output; }
bool isLeftSide (Kind kind) noexcept { return kind == Kind::input || kind == Kind::gpi; }
// Row 0 sits at 45 for audio ports and 135 for control ports, and row k adds 20·k. For example,
// the third input (k = 2) is at y = 85.
int firstRowY (Kind kind) noexcept { return isAudio (kind) ? 45 : 135; }
} // namespace

DiagramDevice::DiagramDevice (int number, juce::XmlElement* device, bool editable, DeviceInfo info, MessageBoxes& boxes)
    : juce::Component ("DiagramDevice"),
      m_Number (number),
      m_Editable (editable),
      m_DevInfo (std::move (info)),
      m_Device (device),
      m_Boxes (boxes)
{
    // Every label read and write goes through m_Device, starting with updateLabelsFromXml below.
    jassert (m_Device != nullptr);

    // The card itself ignores clicks, but its labels and buttons still receive them.
    setInterceptsMouseClicks (false, true);

    createPortLabels (Kind::input, "inLabel", juce::Justification::centredRight);
    createPortLabels (Kind::output, "outLabel", juce::Justification::centredLeft);
    createPortLabels (Kind::gpi, "gpiLabel", juce::Justification::centredRight);
    createPortLabels (Kind::gpo, "gpoLabel", juce::Justification::centredLeft);

    m_NameLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    m_NameLabel.setJustificationType (juce::Justification::centredLeft);
    m_NameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    makeEditable (m_NameLabel);
    addAndMakeVisible (m_NameLabel);

    m_NumberLabel.setText (juce::String (m_Number), juce::dontSendNotification);
    m_NumberLabel.setFont (juce::Font (30.0f, juce::Font::bold));
    m_NumberLabel.setJustificationType (juce::Justification::centred);
    m_NumberLabel.setMinimumHorizontalScale (0.5f);
    m_NumberLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    m_NumberLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (m_NumberLabel);

    // Must follow createPortLabels, since it fills exactly as many labels as those calls made.
    updateLabelsFromXml();

    // Off until whoever shows the card allows a readback: the main window, by the connection.
    m_GetSettingsButton.setEnabled (false);
    m_GetSettingsButton.addListener (this);
    m_LockButton.addListener (this);
    addAndMakeVisible (m_GetSettingsButton);
    addAndMakeVisible (m_LockButton);

    // The spinner stays hidden but its timer runs from the start. One frame is driven right away
    // instead of waiting for the first tick.
    addChildComponent (m_Spinner);
    m_Spinner.startTimer (SyncAnim::FrameIntervalMs);
    m_Spinner.setRunning (true);
    m_Spinner.timerCallback();

    setSize (cardWidth, cardHeight);
}

DiagramDevice::~DiagramDevice()
{
    m_GetSettingsButton.removeListener (this);
    m_LockButton.removeListener (this);
}

void DiagramDevice::createPortLabels (Kind kind, const juce::String& namePrefix, juce::Justification justification)
{
    auto& labels = labelsOf (kind);

    for (int i = 0; i < DevicePorts::countOf (m_DevInfo, kind); ++i)
    {
        auto* label = labels.add (new juce::Label (namePrefix + juce::String (i), DevicePorts::notConnected));
        label->setFont (juce::Font (portFontHeight));
        label->setJustificationType (justification);
        label->setColour (juce::Label::textColourId, juce::Colours::grey);
        makeEditable (*label);
        addAndMakeVisible (label);
    }
}

void DiagramDevice::makeEditable (juce::Label& label)
{
    // Edits start on a single click when the card is editable. Losing focus does not discard, so
    // clicking away commits the text.
    label.setEditable (m_Editable, false, false);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    // Copied to the editor with the label's other colours, so the caret shows on the white card.
    label.setColour (juce::CaretComponent::caretColourId, juce::Colours::black);
    // The card listens to every label, so labelTextChanged and editorShown see each edit.
    label.addListener (this);
}

juce::OwnedArray<juce::Label>& DiagramDevice::labelsOf (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::input:
            return m_InputLabels;
        case Kind::output:
            return m_OutputLabels;
        case Kind::gpi:
            return m_GpiLabels;
        // Kind::gpo breaks out of the switch to the return below, which every out-of-range value
        // also reaches.
        case Kind::gpo:
            break;
    }

    return m_GpoLabels;
}

const juce::OwnedArray<juce::Label>& DiagramDevice::labelsOf (Kind kind) const noexcept
{
    // Shares the non-const switch and hands the array back as const.
    return const_cast<DiagramDevice*> (this)->labelsOf (kind);
}

juce::Label* DiagramDevice::getPortLabel (Kind kind, int index) const noexcept
{
    // OwnedArray's operator[] gives null past the end, so an index beyond the type's ports returns
    // null.
    return labelsOf (kind)[index];
}

void DiagramDevice::showPortText (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    // NC shows grey and any other text black, matching what readLabels yields for unconnected
    // ports.
    label.setColour (juce::Label::textColourId, isNotConnected (text) ? juce::Colours::grey : juce::Colours::black);
}

void DiagramDevice::updateLabelsFromXml()
{
    m_NameLabel.setText (DevicePorts::readName (*m_Device), juce::dontSendNotification);

    for (auto kind : DevicePorts::allKinds)
    {
        auto& labels = labelsOf (kind);
        // The count comes from the labels, so texts has exactly one entry per label.
        const auto texts = DevicePorts::readLabels (*m_Device, DevicePorts::tagOf (kind), labels.size());

        for (int i = 0; i < labels.size(); ++i)
            showPortText (*labels[i], texts[i]);
    }
}

void DiagramDevice::labelToXml (const juce::String& tag, const juce::String& text, int id)
{
    DevicePorts::writeLabel (*m_Device, tag, text, id);
}

void DiagramDevice::labelTextChanged (juce::Label* label)
{
    if (label == nullptr)
        return;

    m_Changed = true;
    m_Touched = true;
    // Cut to 127 characters before both display and storage, so the label shows exactly what the
    // element keeps.
    const auto text = DevicePorts::cutToMaxLength (label->getText());

    if (label == &m_NameLabel)
    {
        DevicePorts::writeName (*m_Device, text);
        m_NameLabel.setText (text, juce::dontSendNotification);
        return;
    }

    for (auto kind : DevicePorts::allKinds)
    {
        const auto index = labelsOf (kind).indexOf (label);

        if (index >= 0)
        {
            // An empty text shows NC, and writeLabel then removes that port's children.
            const auto stored = text.isEmpty() ? juce::String (DevicePorts::notConnected) : text;
            showPortText (*label, stored);
            // A label's index in its array is its port id, because createPortLabels adds them in
            // port order from 0.
            labelToXml (DevicePorts::tagOf (kind), stored, index);
            return;
        }
    }
}

void DiagramDevice::commitLabelEdits()
{
    // The name label first, then every port label of all four kinds.
    juce::Array<juce::Label*> labels { &m_NameLabel };

    for (auto kind : DevicePorts::allKinds)
        labels.addArray (labelsOf (kind));

    // Hiding the editor without discarding writes its text through labelTextChanged.
    for (auto* label : labels)
        if (label->isBeingEdited())
            label->hideEditor (false);
}

void DiagramDevice::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The editor refuses input past 127 characters, so nothing typed is lost to the cut on commit.
    editor.setInputRestrictions (DevicePorts::maxLabelLength);
}

void DiagramDevice::Select (bool shouldBeSelected)
{
    m_Selected = shouldBeSelected;
    repaint();
}

void DiagramDevice::setSyncMode (bool isSyncTarget)
{
    m_SyncMode = isSyncTarget;
    repaint();
}

void DiagramDevice::showSyncing (bool shouldShow)
{
    m_Spinner.setVisible (shouldShow);
}

void DiagramDevice::setNumber (int number)
{
    m_Number = number;
    m_NumberLabel.setText (juce::String (number), juce::dontSendNotification);
    repaint();
}

void DiagramDevice::buttonClicked (juce::Button* button)
{
    // The lock button only flips its own state, which the Program action reads.
    if (button == &m_GetSettingsButton && m_Selected)
        getSettings();
}

void DiagramDevice::getSettings()
{
    // Created on first use by passwordDialog, so only a locked readback builds the dialog.
    const auto askPassword = [this]
    { return passwordDialog().ask (this); };
    // A fresh readback for each click. m_Com and m_Templates are dereferenced here, so both must
    // be set before the button is enabled. The two callbacks become stopSynchronisation and
    // releaseDevice.
    CardReadback readback (*m_Com, *m_Templates, m_Boxes, askPassword, onReadbackStarting, onContentReleasing);
    takeReadback (readback.run (*m_Device, m_DevInfo));
}

void DiagramDevice::takeReadback (CardReadback::Outcome outcome)
{
    // DeviceTakenOver marks the card changed and clears the lock toggle; PresetTakenOver only
    // marks it changed; ResetToTemplate marks nothing.
    switch (outcome)
    {
        case CardReadback::Outcome::Unchanged:
            return;

        case CardReadback::Outcome::DeviceTakenOver:
            m_Changed = true;
            m_LockButton.setToggleState (false, juce::dontSendNotification);
            break;

        case CardReadback::Outcome::PresetTakenOver:
            m_Changed = true;
            break;

        case CardReadback::Outcome::ResetToTemplate:
            break;
    }

    // The element's content was replaced underneath the labels, so they are read again.
    updateLabelsFromXml();

    // Synchronously: panels built on the old content are rebuilt before anything else runs.
    sendSynchronousChangeMessage();
}

PasswordDialog& DiagramDevice::passwordDialog()
{
    if (m_PasswordDialog == nullptr)
        m_PasswordDialog = std::make_unique<PasswordDialog> ("Enter password");

    return *m_PasswordDialog;
}

juce::Colour DiagramDevice::outlineColour (bool selected, bool syncMode, juce::Colour accent)
{
    // Silver when not selected. When selected, orange in sync mode and the scheme's accent
    // otherwise.
    if (! selected)
        return juce::Colours::silver;

    return syncMode ? juce::Colours::orange : accent;
}

void DiagramDevice::resized()
{
    for (auto kind : DevicePorts::allKinds)
    {
        auto& labels = labelsOf (kind);
        // Left labels span x 8 to 104, before the stubs drawn from 110 to the body at 125. Right
        // labels start at 292, just past the stubs that end at 290.
        const int x = isLeftSide (kind) ? 8 : 292;

        for (int k = 0; k < labels.size(); ++k)
            labels[k]->setBounds (x, firstRowY (kind) + portPitch * k, 96, 24);
    }

    m_NameLabel.setBounds (126, 15, 150, 24);
    m_NumberLabel.setBounds (182, 62, 36, 24);
    m_Spinner.setBounds (185, 155, 30, 30);
    m_LockButton.setBounds (296, 172, 21, 21);
    m_GetSettingsButton.setBounds (325, 172, 21, 21);
}

void DiagramDevice::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    juce::Path body;
    body.addRoundedRectangle (bodyBounds, bodyCorner);
    // The shadow is drawn first and offset by 5,5, so the white fill covers its inner part.
    juce::DropShadow (juce::Colours::grey, 10, { 5, 5 }).drawForPath (g, body);
    g.setColour (juce::Colours::white);
    g.fillPath (body);

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (portFontHeight));

    for (auto kind : DevicePorts::allKinds)
    {
        const auto names = portNames (kind, DevicePorts::countOf (m_DevInfo, kind));
        const bool audio = isAudio (kind);
        // Control port names sit 2 pixels further right than audio ones.
        const int x = (isLeftSide (kind) ? 103 : 208) + (audio ? 0 : 2);

        for (int k = 0; k < names.size(); ++k)
            g.drawText (names[k], x, (audio ? 42 : 132) + portPitch * k, 84, 30, juce::Justification::centred);
    }

    g.setColour (juce::Colours::silver);
    g.setFont (juce::Font (15.0f));
    g.drawText (m_audioText, 158, 103, 84, 30, juce::Justification::centred);
    g.drawText (m_controlText, 158, 131, 84, 30, juce::Justification::centred);
    // The divider at y = 132 separates the audio half of the body from the control half.
    g.drawLine (125.0f, 132.0f, 275.0f, 132.0f);

    for (auto kind : DevicePorts::allKinds)
    {
        const bool audio = isAudio (kind);
        const auto left = isLeftSide (kind);

        for (int k = 0; k < DevicePorts::countOf (m_DevInfo, kind); ++k)
        {
            // Each stub is 12 below its label's top, the middle of a 24-high label. For example,
            // row 0 is at 57 for audio (45 + 12) and 147 for control (135 + 12).
            const auto y = (float) ((audio ? 57 : 147) + portPitch * k);
            g.drawLine (left ? 110.0f : 275.0f, y, left ? 125.0f : 290.0f, y);
        }
    }

    g.setColour (badgeColour);
    g.fillRoundedRectangle (183.0f, 58.0f, 35.0f, 34.0f, 8.0f);

    // The 4-pixel outline is drawn after the body, shadow and stubs, so it sits on top of them.
    const auto outline = outlineColour (m_Selected, m_SyncMode, ColourScheme::findAccent (*this));
    g.setColour (outline);
    g.drawRoundedRectangle (bodyBounds, bodyCorner, 4.0f);

    g.setFont (juce::Font (14.0f));
    // The device type's name goes right-aligned in the lower right of the body, still in the
    // outline colour.
    g.drawText (m_DevInfo.getName(), 190, 170, 78, 16, juce::Justification::centredRight);
}
