/*
 * Builds one row of widgets for each output the OutputSettings reports and keeps the rows in step
 * with it. Edits arrive through the listener callbacks, which find the row by widget address,
 * forward the value to m_settings and redraw only the affected parts of that row. The constructor
 * restores OutputSelection, shows it, and then schedules handleAsyncUpdate, which writes the
 * restored settings into the device again and marks the panel touched. Each time a saved copy
 * exists, the result becomes the baseline that hasChanged() compares against.
 */
#include "panels/OutputComponent.h"

#include "widgets/ColourScheme.h"
#include "widgets/ComboBoxText.h"
#include "widgets/TypedNumber.h"

namespace
{
// Every editable and total slider of a row goes through this, so all four share the bar look, the
// text box below and velocity dragging; the unit is handed to acceptTypedNumbers for typed entry.
void styleBarSlider (juce::Slider& slider, double maximum, double interval, const juce::String& suffix, TypedUnit unit)
{
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 46, 16);
    slider.setRange (0.0, maximum, interval);
    slider.setTextValueSuffix (suffix);
    slider.setVelocityBasedMode (true);
    slider.setVelocityModeParameters (5.0, 1, 0.0, true);
    acceptTypedNumbers (slider, std::move (unit));
}

void styleCaption (juce::Label& caption)
{
    caption.setFont (juce::Font (10.0f, juce::Font::plain));
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setColour (juce::Label::textColourId, juce::Colours::grey);
}

constexpr int marginTop = 15;
constexpr int titleX = 30;
constexpr int firstRowY = 66;
constexpr int rowPitch = 73;
constexpr int boxWidth = 226;
constexpr int boxHeight = 25;
constexpr int marginRight = 20;
constexpr int captionWidth = 40;
constexpr int captionHeight = 16;
constexpr int sliderWidth = 46;
constexpr int sliderHeight = 16;
} // namespace

//==============================================================================
struct OutputComponent::Row
{
    juce::Label name;
    juce::ComboBox preset;
    juce::ToggleButton dynamics;
    juce::Slider delay, delayTotal, limit, limitTotal;
    juce::Label delayCaption { {}, "DELAY" };
    juce::Label delayTotalCaption { {}, "TOTAL" };
    juce::Label limitCaption { {}, "LIMIT" };
    juce::Label limitTotalCaption { {}, "TOTAL" };
    juce::Label ovlcCaption { {}, "OVLC" };
};

// The SetupComponent base is built before any member, so m_Device and m_Templates are already set
// when m_settings is constructed from them.
OutputComponent::OutputComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
    : SetupComponent (device, templates, std::move (info)),
      m_settings (*m_Device, *m_Templates, m_DevInfo, adoptUiState ("OutputSelection")),
      m_eqDialog (m_Templates, EQDialog::outputMode)
{
    ColourScheme::applyColourScheme (m_lookAndFeel);

    m_title.setText ("SPEAKER PRESET", juce::dontSendNotification);
    m_title.setFont (juce::Font (19.0f, juce::Font::bold));
    m_title.setJustificationType (juce::Justification::centred);
    m_title.setColour (juce::Label::textColourId, juce::Colours::grey);
    addAndMakeVisible (m_title);

    for (int output = 0; output < m_settings.getNumOutputs(); ++output)
    {
        auto& row = *m_rows.add (std::make_unique<Row>());

        for (const auto& item : m_settings.getPresetItems())
            row.preset.addItem (item.name, item.id);

        // Custom... comes after the presets with its own id, which comboBoxChanged tells apart
        // from a preset id.
        row.preset.addItem ("Custom...", CustomPresetId);
        row.preset.setLookAndFeel (&m_lookAndFeel);
        row.preset.addListener (this);

        row.dynamics.setLookAndFeel (&m_lookAndFeel);
        row.dynamics.addListener (this);

        // Outputs 0 and 1 read SPK1 and SPK2; the rest read OUT3, OUT4 and so on.
        row.name.setText ((output < 2 ? "SPK" : "OUT") + juce::String (output + 1), juce::dontSendNotification);
        row.name.setFont (juce::Font (19.0f, juce::Font::bold));
        row.name.setJustificationType (juce::Justification::centred);
        row.name.setColour (juce::Label::textColourId, juce::Colours::black);

        styleBarSlider (row.delay, OutputSettings::maxDelayMs, OutputSettings::delayStepMs, " ms", TypedUnit::milliseconds());
        styleBarSlider (row.delayTotal, OutputSettings::maxDelayMs + OutputSettings::latencyMs, OutputSettings::delayStepMs, " ms", TypedUnit::milliseconds());
        styleBarSlider (row.limit, OutputSettings::maxLimit, OutputSettings::limitStep, " Vpk", TypedUnit::volts());
        styleBarSlider (row.limitTotal, 120.0, 0.1, " Vpk", TypedUnit::volts());

        // The totals only display sums the settings compute. They get no listener, so
        // sliderValueChanged never hears from them.
        for (auto* total : { &row.delayTotal, &row.limitTotal })
        {
            total->setEnabled (false);
            total->setTextBoxIsEditable (false);
        }

        for (auto* slider : { &row.delay, &row.limit })
            slider->addListener (this);

        for (auto* caption : { &row.delayCaption, &row.delayTotalCaption, &row.limitCaption, &row.limitTotalCaption, &row.ovlcCaption })
            styleCaption (*caption);

        // Every widget is made visible here, so hiding the limit widgets on a 70 V device must
        // come after this loop or they would show again.
        for (auto* widget : std::initializer_list<juce::Component*> { &row.preset, &row.dynamics, &row.name, &row.delay, &row.delayCaption, &row.delayTotalCaption, &row.delayTotal, &row.limitCaption, &row.limit, &row.ovlcCaption, &row.limitTotalCaption, &row.limitTotal })
        {
            if (dynamic_cast<juce::Label*> (widget) == nullptr)
                widget->setLookAndFeel (&m_lookAndFeel);

            addAndMakeVisible (widget);
        }

        // The KORVA 70 drives a 70 V line: no user limit.
        for (auto* limitWidget : std::initializer_list<juce::Component*> { &row.limit, &row.limitTotal, &row.limitCaption, &row.limitTotalCaption })
            limitWidget->setVisible (! m_settings.is70V());
    }

    // Reads OutputSelection into the settings before any row is shown, so the showOutput calls
    // below display restored values.
    m_settings.restore();

    // What restoring added (a limit record per output) is no change of the user's.
    if (m_SavedCopy != nullptr)
        m_settings.keepAsSaved();

    for (int output = 0; output < m_rows.size(); ++output)
        showOutput (output);

    m_eqDialog.setSize (330, 450);
    // The replay runs on the message loop after construction, where handleAsyncUpdate writes the
    // restored settings into the device.
    triggerAsyncUpdate();
}

OutputComponent::~OutputComponent()
{
    // Drops a replay that has not run yet, so handleAsyncUpdate cannot reach a panel being torn
    // down.
    cancelPendingUpdate();
}

//==============================================================================
bool OutputComponent::hasChanged()
{
    // Also true while no baseline was kept, which is the case when the panel has no saved copy.
    return m_settings.differsFromSaved();
}

bool OutputComponent::touched()
{
    // Evaluated into a local first, so the live EQ is written on every poll even when
    // takeTouched() alone already reports a change.
    const auto liveEdit = m_settings.writeLiveEq (m_eqDialog);
    return takeTouched() || liveEdit;
}

void OutputComponent::handleAsyncUpdate()
{
    // replay() is true when any output's preset, delay or limit was written again.
    if (m_settings.replay())
        markTouched();

    // What writing the restored settings again put into the records and blocks (the maximum
    // of a preset applied again, say) is no edit: opening a file is none.
    if (m_SavedCopy != nullptr)
        m_settings.keepAsSaved();

    // The replay can snap delays and change totals, so every row is redrawn in full.
    for (int output = 0; output < m_rows.size(); ++output)
        showOutput (output);
}

void OutputComponent::showOutput (int output, int parts)
{
    const auto& shown = m_settings.getOutput (output);
    auto& row = *m_rows[output];

    if ((parts & presetPart) != 0)
    {
        // A preset id selects its item. A custom or unknown preset has id 0, so only its text is
        // passed to showTextUnselected and nothing is selected; comboBoxChanged then ignores the
        // box.
        if (shown.selectedId > 0)
            row.preset.setSelectedId (shown.selectedId, juce::dontSendNotification);
        else
            showTextUnselected (row.preset, shown.text);

        row.dynamics.setToggleState (shown.dynamicsOn, juce::dontSendNotification);
    }

    if ((parts & delayPart) != 0)
    {
        row.delay.setValue (shown.delayMs, juce::dontSendNotification);
        row.delayTotal.setValue (shown.totalDelayMs(), juce::dontSendNotification);
    }

    // A preset or custom limiter changes the total, not the user's limit.
    if ((parts & limitPart) != 0)
        row.limit.setValue (shown.limit, juce::dontSendNotification);

    // Refreshed whatever the part mask, since a preset, a custom limiter and a user limit can each
    // change the total.
    row.limitTotal.setValue (shown.totalLimit(), juce::dontSendNotification);
}

juce::ComboBox& OutputComponent::getPresetBox (int output)
{
    return m_rows[output]->preset;
}

int OutputComponent::findRow (const std::function<bool (const Row&)>& matches) const
{
    // Linear search by predicate. It returns -1 when no row matches, and the callbacks treat that
    // as a widget of no row.
    for (int output = 0; output < m_rows.size(); ++output)
        if (matches (*m_rows[output]))
            return output;

    return -1;
}

//==============================================================================
void OutputComponent::comboBoxChanged (juce::ComboBox* box)
{
    const auto output = findRow ([box] (const Row& row)
                                 { return &row.preset == box; });

    // An id below 1 means no item is selected, as after a custom text was shown unselected, so
    // nothing is applied.
    if (output < 0 || box->getSelectedId() < 1)
        return;

    // A plain preset always counts as an edit; only the custom dialog can report that it changed
    // nothing.
    auto edited = true;

    // A dialog that leaves the amplifier's settings as they were is no edit.
    if (box->getSelectedId() == CustomPresetId)
        edited = m_settings.runCustomEq (output, m_eqDialog, *m_launcher, this);
    else
        m_settings.choosePreset (output, box->getSelectedId());

    // Only the preset box, the switch and the limit total are redrawn; the user's delay and limit
    // stay as shown.
    showOutput (output, presetPart);

    if (edited)
        markTouched();
}

void OutputComponent::buttonClicked (juce::Button* button)
{
    const auto output = findRow ([button] (const Row& row)
                                 { return &row.dynamics == button; });

    if (output < 0)
        return;

    // Every click is an edit: the settings write the switch, and the kept or zero gains, into the
    // blocks.
    m_settings.setDynamics (output, button->getToggleState());
    markTouched();
}

void OutputComponent::sliderValueChanged (juce::Slider* slider)
{
    if (const auto output = findRow ([slider] (const Row& row)
                                     { return &row.delay == slider; });
        output >= 0)
    {
        m_settings.setDelay (output, slider->getValue());
        // Redraws the delay from the settings, which may have turned it into a whole number of
        // samples, together with its total.
        showOutput (output, delayPart);
        markTouched();
    }
    else if (const auto limited = findRow ([slider] (const Row& row)
                                           { return &row.limit == slider; });
             limited >= 0)
    {
        m_settings.setLimit (limited, slider->getValue());
        showOutput (limited, limitPart);
        markTouched();
    }
}

//==============================================================================
void OutputComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    // Draws a one-pixel line across the top edge in the window background colour.
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void OutputComponent::resized()
{
    m_title.setBounds (titleX, marginTop, getWidth() - titleX, (int) m_title.getFont().getHeight());

    // Right-aligns the preset box 20 px from the edge: a 600 px wide panel gives boxX = 600 - 1 -
    // 226 - 20 = 353.
    const auto boxX = getWidth() - 1 - boxWidth - marginRight;

    for (int output = 0; output < m_rows.size(); ++output)
    {
        auto& row = *m_rows[output];
        // Rows sit 73 px apart: output 1 has its top at 139, its captions at 163 and its sliders
        // at 176.
        const auto top = firstRowY + rowPitch * output;
        const auto captionY = top + 24;
        const auto sliderY = top + 37;

        row.preset.setBounds (boxX, top, boxWidth, boxHeight);
        row.name.setBounds (boxX / 2 - 22, top, 60, 50);

        // The four sliders sit 51 px apart starting at boxX, each caption 5 px left of its slider,
        // and the switch goes under the OVLC caption at boxX + 207.
        row.delayCaption.setBounds (boxX - 5, captionY, captionWidth, captionHeight);
        row.delay.setBounds (boxX, sliderY, sliderWidth, sliderHeight);
        row.delayTotalCaption.setBounds (boxX + 46, captionY, captionWidth, captionHeight);
        row.delayTotal.setBounds (boxX + 51, sliderY, sliderWidth, sliderHeight);
        row.limitCaption.setBounds (boxX + 97, captionY, captionWidth, captionHeight);
        row.limit.setBounds (boxX + 102, sliderY, sliderWidth, sliderHeight);
        row.limitTotalCaption.setBounds (boxX + 148, captionY, captionWidth, captionHeight);
        row.limitTotal.setBounds (boxX + 153, sliderY, sliderWidth, sliderHeight);
        row.ovlcCaption.setBounds (boxX + 199, captionY, captionWidth, captionHeight);
        row.dynamics.setBounds (boxX + 207, sliderY, 16, 16);
    }
}
