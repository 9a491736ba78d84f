/*
 * Edits a 4-band EQ block held as 16 PARAMETER records in m_workingEQ: record 4*band is the filter
 * type, and records 4*band+1..3 are gain, frequency and width. Each band shows a type button and
 * three sliders; output mode adds an EQLimiterRow. Loads (loadPreset, loadEQ, loadLimiter) copy a
 * block into the controls without slider notifications. User edits go through markEdited, which
 * raises both edited flags, enables Save and clears the preset selection. getEQXml writes the
 * controls back into the working block.
 */
#include "panels/EQDialog.h"

#include "model/BinaryXmlWrapper.h"
#include "model/ParameterMetadata.h"
#include "model/SharedInfo.h"
#include "model/XmlHelper.h"
#include "panels/PresetSaveChooser.h"
#include "panels/SettingsSnapshot.h"
#include "widgets/ColourScheme.h"
#include "widgets/ModalWindow.h"

namespace
{
// Four records per band (type, gain, frequency, width) for the four bands.
constexpr int numParameters = 16;
// Matches the 13 entries of m_EQTypeNames and m_EQEnable.
constexpr int numTypes = 13;
constexpr unsigned displayTextSize = 64;

constexpr int margin = 10;
constexpr int presetRowHeight = 52;
constexpr int footerHeight = 45;
constexpr int headingHeight = 22;
constexpr int typeColumnWidth = 72;
constexpr int columnGap = 8;
constexpr int sliderHeight = 24;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 25;

const juce::Colour textColour = juce::Colours::grey;

// Only PARAMETER children are collected, in document order; record numbers used below are
// positions in this list, not Id attributes.
juce::Array<juce::XmlElement*> parametersOf (const juce::XmlElement& block)
{
    juce::Array<juce::XmlElement*> parameters;

    for (auto* parameter : block.getChildWithTagNameIterator ("PARAMETER"))
        parameters.add (parameter);

    return parameters;
}

// Records 0, 4, 8 and 12 are types and default to the band filter. The others take the midpoint of
// their metadata range, truncated: for example, min 0 and max 41 give 20.
int defaultStep (int record)
{
    if (record % 4 == 0)
        return EQTypeButton::bandType;

    int minStep = 0;
    int maxStep = 0;
    Meta_GetMinStep (PeqMetaPreset, (unsigned) record, &minStep);
    Meta_GetMaxStep (PeqMetaPreset, (unsigned) record, &maxStep);
    return (minStep + maxStep) / 2;
}

/** The EQ block of the mode, every band a band filter at the sliders' defaults. */
std::unique_ptr<juce::XmlElement> makeNeutralBlock (int mode)
{
    auto block = std::make_unique<juce::XmlElement> ("EFFECT");
    block->setAttribute ("Name", mode == EQDialog::outputMode ? "EQ1 Preset" : "PEQ1 Preset");
    block->setAttribute ("Id", mode == EQDialog::outputMode ? XmlHelper::m_eqFxIds[0] : XmlHelper::m_peqFxIds[0]);

    for (int record = 0; record < numParameters; ++record)
    {
        auto* parameter = block->createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Name", PeqMetaPreset[record].name);
        // The Id is the record position, 0..15.
        parameter->setAttribute ("Id", record);
        parameter->setAttribute ("StepValue", defaultStep (record));
    }

    return block;
}

/** Appends the parameters a short block lacks, taken from the flat block by position. */
void completeFrom (juce::XmlElement& block, const juce::XmlElement& flat)
{
    // Positions present..15 are copied; a block with 12 parameters gets records 12..15 of flat.
    // flat must hold at least 16 parameters.
    const auto present = parametersOf (block).size();
    const auto source = parametersOf (flat);

    for (int position = present; position < numParameters; ++position)
        block.addChildElement (new juce::XmlElement (*source[position]));
}

int typeStepOf (const juce::XmlElement& parameter)
{
    const auto step = parameter.getIntAttribute ("StepValue", 0);
    // A step outside 0..12 becomes the band filter, so m_EQEnable and the popup are never indexed
    // out of range.
    return (step >= 0 && step < numTypes) ? step : EQTypeButton::bandType;
}

int showTypePopup (EQTypeButton& button)
{
    juce::PopupMenu menu;

    for (int type = 0; type < numTypes; ++type)
        menu.addItem (type + 1, EQDialog::m_EQTypeNames[type], true, type == button.getType());

    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&button));
}
} // namespace

const juce::StringArray EQDialog::m_EQTypeNames {
    "Low Cut 12 dB/Oct",
    "Low Cut 6 dB/Oct",
    "Low Shelve 12 dB/Oct",
    "Low Shelve 9 dB/Oct",
    "Low Shelve 6 dB/Oct",
    "Low Shelve 3 dB/Oct",
    "Band",
    "High Shelve 3 dB/Oct",
    "High Shelve 6 dB/Oct",
    "High Shelve 9 dB/Oct",
    "High Shelve 12 dB/Oct",
    "High Cut 6 dB/Oct",
    "High Cut 12 dB/Oct",
};

// Bit 0 is gain, bit 1 frequency and bit 2 width. 2 (cuts) enables frequency only, 3 (shelves)
// gain and frequency, and 7 (band) all three.
const juce::uint8 EQDialog::m_EQEnable[13] = { 2, 2, 3, 3, 3, 3, 7, 3, 3, 3, 3, 2, 2 };

// Any mode other than outputMode is taken as inputMode. m_mode is initialised first because the
// preset handler, preset folders and working block depend on it. m_saveChooser starts at the owned
// interactive chooser.
EQDialog::EQDialog (const BinaryXmlWrapper* store, int mode)
    : m_mode (mode == outputMode ? outputMode : inputMode),
      m_presetHandler (store,
                       m_mode == outputMode ? OutputEqPresets : InputEqPresets,
                       m_mode == outputMode ? SharedInfo::GetOutEqPresetFolder() : SharedInfo::GetInEqPresetFolder(),
                       SharedInfo::PresetFileExt),
      m_presets (m_presetHandler.GetPresets()),
      m_workingEQ (makeNeutralBlock (m_mode)),
      m_chooseType (showTypePopup),
      m_interactiveSaveChooser (std::make_unique<PresetSaveChooser>()),
      m_saveChooser (m_interactiveSaveChooser.get())
{
    ColourScheme::applyColourScheme (m_sliderLookAndFeel);
    ColourScheme::applyColourScheme (m_comboLookAndFeel);

    for (auto* button : { &m_okButton, &m_saveButton, &m_cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Save stays off until the user edits; every load turns it off again.
    m_saveButton.setEnabled (false);

    m_presetList.setLookAndFeel (&m_comboLookAndFeel);
    m_presetList.addListener (this);
    addAndMakeVisible (m_presetList);
    updateCombo();
    // The notification is async, so comboBoxChanged loads preset 1 once the message loop runs,
    // raising both edited flags as a user choice would.
    m_presetList.setSelectedId (1, juce::sendNotificationAsync);

    const auto addSlider = [this] (juce::OwnedArray<EQSlider>& sliders, int record)
    {
        auto* slider = sliders.add (std::make_unique<EQSlider> (record));
        slider->setLookAndFeel (&m_sliderLookAndFeel);
        slider->addListener (this);
        addAndMakeVisible (slider);
    };

    for (int band = 0; band < numBands; ++band)
    {
        auto* typeButton = m_typeButtons.add (std::make_unique<EQTypeButton>());
        typeButton->addListener (this);
        addAndMakeVisible (typeButton);

        // For example, band 2 uses records 9, 10 and 11, with record 8 as its type.
        addSlider (m_gainSliders, 4 * band + 1);
        addSlider (m_freqSliders, 4 * band + 2);
        addSlider (m_widthSliders, 4 * band + 3);
        // Enables each band's sliders according to the type button's initial type.
        enableEdits (band);
    }

    // Only output mode has a limiter row; each limiter-related member checks m_limiterRow for
    // null.
    if (m_mode == outputMode)
        m_limiterRow = std::make_unique<EQLimiterRow> (*this, m_sliderLookAndFeel, *this);
}

EQDialog::~EQDialog()
{
    // Only the combo and direct Slider children are reset here.
    m_presetList.setLookAndFeel (nullptr);

    for (auto* slider : getChildren())
        if (dynamic_cast<juce::Slider*> (slider) != nullptr)
            slider->setLookAndFeel (nullptr);
}

//==============================================================================
void EQDialog::setToFlat()
{
    // Selecting the item that is already selected would notify nobody: load it directly.
    choosePreset (m_presetHandler.GetFirstFactoryID() + 1);
    // The load has raised m_edited, so the next touched() still reports it; only the user-edited
    // flag is cleared.
    m_userEdited = false;
}

void EQDialog::setEQFromXml (const juce::XmlElement* eq, int selId)
{
    setFromXml (eq, selId, &EQDialog::loadEQ);
}

void EQDialog::setLimFromXml (const juce::XmlElement* lim, int selId)
{
    setFromXml (lim, selId, &EQDialog::loadLimiter);
}

void EQDialog::setFromXml (const juce::XmlElement* block, int selId, void (EQDialog::*load) (const juce::XmlElement&))
{
    // A preset id takes precedence, and the block is then ignored.
    if (selId != 0)
    {
        choosePreset (selId);
    }
    else if (block != nullptr)
    {
        (this->*load) (*block);
        // Without notification, comboBoxChanged does not load a preset over the block just loaded.
        m_presetList.setSelectedId (0, juce::dontSendNotification);
    }

    // A panel's load is not a user edit, though a preset load has set m_edited for touched().
    m_userEdited = false;
}

void EQDialog::setLimVal (int tenthsOfVolt)
{
    if (m_limiterRow != nullptr)
        m_limiterRow->setVoltage (tenthsOfVolt);
}

juce::XmlElement* EQDialog::getEQXml()
{
    // Relies on m_workingEQ holding at least 16 parameters, which makeNeutralBlock and loadEQ's
    // padding provide.
    const auto parameters = parametersOf (*m_workingEQ);

    for (int band = 0; band < numBands; ++band)
    {
        const auto type = m_typeButtons[band]->getType();
        char text[displayTextSize] = {};
        // The type's text comes from the metadata; the sliders supply their own texts below.
        Meta_StepToDisplay (PeqMetaPreset, (unsigned) (4 * band), type, 0, text, displayTextSize);

        auto* typeParameter = parameters[4 * band];
        typeParameter->setAttribute ("DisplayValue", juce::String::fromUTF8 (text));
        typeParameter->setAttribute ("StepValue", type);

        EQSlider* sliders[] = { m_gainSliders[band], m_freqSliders[band], m_widthSliders[band] };

        for (int k = 0; k < 3; ++k)
        {
            // Slider values are steps; the cast truncates any fraction.
            const auto step = (int) sliders[k]->getValue();
            auto* parameter = parameters[4 * band + 1 + k];
            parameter->setAttribute ("StepValue", step);
            parameter->setAttribute ("DisplayValue", sliders[k]->getTextFromValue (step));
        }
    }

    return m_workingEQ.get();
}

void EQDialog::setLimiterShown (bool shown)
{
    if (m_limiterRow == nullptr)
        return;

    m_limiterRow->setShown (shown);
    // The number of rows changes, so layout and drawing are redone.
    resized();
    repaint();
}

juce::XmlElement* EQDialog::getLimXml()
{
    return m_limiterRow != nullptr ? m_limiterRow->getBlock() : nullptr;
}

std::unique_ptr<juce::XmlElement> EQDialog::getCombinedXml()
{
    auto preset = PresetHandler::WrapXml (getEQXml(), "noname");

    // The limiter is copied, so the returned preset does not own the dialog's block.
    if (auto* limiter = getLimXml())
        preset->addChildElement (new juce::XmlElement (*limiter));

    return preset;
}

juce::String EQDialog::getPresetName() const
{
    // Id 0, set by markEdited and by custom loads, means no listed preset.
    return m_presetList.getSelectedId() > 0 ? m_presetList.getText() : juce::String();
}

bool EQDialog::touched()
{
    // Reads and clears in one step: a second call straight after returns false.
    return std::exchange (m_edited, false);
}

bool EQDialog::isCurrentlyModal() const
{
    auto* window = findParentComponentOfClass<juce::DialogWindow>();
    // With false, the window counts as modal anywhere in the modal stack, not only when it is the
    // foremost.
    return window != nullptr && window->isCurrentlyModal (false);
}

// isCurrentlyModal is checked first, so outside a run touched() is not called and the edit flag
// survives for the next poll.
bool EQDialog::takeLiveEdit (const juce::XmlElement* channelEq)
{
    // An edit that ends where the channel already is (moved and back, or a preset it holds)
    // has nothing to write: looking is no edit.
    return isCurrentlyModal() && touched() && ! SettingsSnapshot::setsTheSameSteps (getEQXml(), channelEq);
}

//==============================================================================
void EQDialog::updateCombo()
{
    // Rebuilding sends no callbacks.
    m_presetList.clear (juce::dontSendNotification);

    for (int index = 0; index < m_presets->size(); ++index)
        m_presetList.addItem (m_presets->getUnchecked (index)->getStringAttribute ("Name"), index + 1);
}

void EQDialog::choosePreset (int itemId)
{
    // Selecting quietly and loading directly makes the load happen now rather than in an async
    // callback. It also happens when the id is already selected.
    m_presetList.setSelectedId (itemId, juce::dontSendNotification);
    loadPreset (itemId);
}

void EQDialog::loadPreset (int itemId)
{
    // By id: the list skips presets with an empty name, so positions may differ.
    auto* preset = (*m_presets)[itemId - 1];

    if (preset == nullptr)
        return;

    // The first EFFECT child is taken as the EQ; limiter blocks are looked for only after it.
    auto* eq = preset->getChildByName ("EFFECT");

    if (eq == nullptr)
        return;

    loadEQ (*eq);

    // A preset may carry other blocks beside its EQ; only a limiter sets the limiter.
    if (m_mode == outputMode)
    {
        // Only siblings after the EQ are searched, and the first limiter found wins.
        for (auto* block = eq->getNextElementWithTagName ("EFFECT"); block != nullptr; block = block->getNextElementWithTagName ("EFFECT"))
        {
            if (EQLimiterRow::isLimiterBlock (*block))
            {
                loadLimiter (*block);
                break;
            }
        }
    }

    m_edited = true;
}

void EQDialog::loadEQ (const juce::XmlElement& eq)
{
    auto working = std::make_unique<juce::XmlElement> (eq);

    // A short block is padded to 16 records, from the Flat factory preset or, if that is missing
    // or short too, from a neutral block. An 8-parameter block keeps bands 1 and 2 and gets bands
    // 3 and 4.
    if (parametersOf (*working).size() < numParameters)
    {
        // Here the factory id is used as a list index; setToFlat passes it + 1 as a combo item id.
        auto* flatPreset = (*m_presets)[m_presetHandler.GetFirstFactoryID()];
        auto* flat = flatPreset != nullptr ? flatPreset->getChildByName ("EFFECT") : nullptr;

        if (flat != nullptr && parametersOf (*flat).size() >= numParameters)
            completeFrom (*working, *flat);
        else
            completeFrom (*working, *makeNeutralBlock (m_mode));
    }

    const auto parameters = parametersOf (*working);

    for (int band = 0; band < numBands; ++band)
    {
        m_typeButtons[band]->setType (typeStepOf (*parameters[4 * band]));
        // No notification, so sliderValueChanged does not turn a load into an edit.
        m_gainSliders[band]->setValue (parameters[4 * band + 1]->getIntAttribute ("StepValue"), juce::dontSendNotification);
        m_freqSliders[band]->setValue (parameters[4 * band + 2]->getIntAttribute ("StepValue"), juce::dontSendNotification);
        m_widthSliders[band]->setValue (parameters[4 * band + 3]->getIntAttribute ("StepValue"), juce::dontSendNotification);
        enableEdits (band);
    }

    // A freshly loaded block equals its source, so there is nothing to save.
    m_saveButton.setEnabled (false);
    // The parameters above point into working, which becomes the owned block only now.
    m_workingEQ = std::move (working);
}

void EQDialog::loadLimiter (const juce::XmlElement& lim)
{
    if (m_limiterRow == nullptr)
        return;

    m_limiterRow->load (lim);
    m_saveButton.setEnabled (false);
}

void EQDialog::enableEdits (int band)
{
    // The type indexes m_EQEnable directly, so it must be 0..12, as typeStepOf and chooseType
    // ensure.
    const auto mask = m_EQEnable[m_typeButtons[band]->getType()];
    EQSlider* sliders[] = { m_gainSliders[band], m_freqSliders[band], m_widthSliders[band] };

    for (int k = 0; k < 3; ++k)
    {
        sliders[k]->setEnabled ((mask & (1 << k)) != 0);
        sliders[k]->updateText();
    }
}

void EQDialog::markEdited()
{
    m_edited = true;
    m_userEdited = true;
    m_saveButton.setEnabled (true);
    // The settings are no longer a listed preset; with no notification, nothing is loaded.
    m_presetList.setSelectedId (0, juce::dontSendNotification);
}

//==============================================================================
void EQDialog::buttonClicked (juce::Button* button)
{
    if (button == &m_okButton)
        endDialog (1);
    else if (button == &m_cancelButton)
        endDialog (0);
    else if (button == &m_saveButton)
        savePreset();
    else if (const auto band = m_typeButtons.indexOf (dynamic_cast<EQTypeButton*> (button)); band >= 0)
        chooseType (band);
}

void EQDialog::sliderValueChanged (juce::Slider*)
{
    markEdited();
}

void EQDialog::comboBoxChanged (juce::ComboBox*)
{
    // Id 0, from markEdited or a custom load, loads nothing.
    if (const auto itemId = m_presetList.getSelectedId(); itemId > 0)
    {
        loadPreset (itemId);
        // Set after loadPreset, which raises only m_edited.
        m_userEdited = true;
    }
}

void EQDialog::chooseType (int band)
{
    // A missing chooser counts as a dismissed popup.
    const auto choice = m_chooseType ? m_chooseType (*m_typeButtons[band]) : 0;

    // Choosing "Band" returns 7 and sets type 6; 0 means dismissed.
    if (choice < 1 || choice > numTypes)
        return;

    m_typeButtons[band]->setType (choice - 1);
    enableEdits (band);
    markEdited();
}

void EQDialog::savePreset()
{
    const auto preset = getCombinedXml();

    // When SavePreset reports false, the selection is cleared, since the settings match no listed
    // preset.
    if (! m_presetHandler.SavePreset (*preset, *m_saveChooser))
    {
        m_presetList.setSelectedId (0, juce::dontSendNotification);
        return;
    }

    // Reloads and relists so that the saved file appears in the combo.
    m_presetHandler.ReloadPresets();
    updateCombo();

    // -1 when the saved preset is not listed (another extension, say): nothing selected.
    m_presetList.setSelectedId (m_presetHandler.GetNewID() + 1, juce::dontSendNotification);
}

void EQDialog::endDialog (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

//==============================================================================
juce::Rectangle<int> EQDialog::footerBounds() const
{
    return getLocalBounds().removeFromBottom (footerHeight);
}

juce::Rectangle<int> EQDialog::rowBounds (int row) const
{
    // For a height of 400: (400 - 52 - 45) / 4 = 75 per row, or 60 with the limiter row; the
    // remainder stays unused above the footer.
    const auto rowHeight = (getHeight() - presetRowHeight - footerHeight) / numRows();
    return { 0, presetRowHeight + row * rowHeight, getWidth(), rowHeight };
}

juce::Rectangle<int> EQDialog::columnBounds (juce::Rectangle<int> row, int column) const
{
    // For a width of 600: left = 10 + 72 + 16 = 98 and width = (600 - 98 - 10 - 16) / 3 = 158, so
    // the columns start at 98, 264 and 430.
    const auto left = margin + typeColumnWidth + 2 * columnGap;
    const auto width = (getWidth() - left - margin - 2 * columnGap) / 3;
    return { left + column * (width + columnGap), row.getY(), width, row.getHeight() };
}

void EQDialog::resized()
{
    // The combo sits under the "PRESET" caption, which is drawn at y 6 to 22.
    m_presetList.setBounds (margin, 24, getWidth() - 2 * margin, 22);

    const auto place = [this] (int row, juce::Component& typeButton, juce::Slider* sliders[3])
    {
        const auto area = rowBounds (row);
        const auto content = area.withTrimmedTop (headingHeight).withTrimmedBottom (6);
        // The button's height is capped at 40, and the sliders are centred vertically on it.
        const auto buttonArea = juce::Rectangle<int> (margin, content.getY(), typeColumnWidth, juce::jmin (content.getHeight(), 40));
        typeButton.setBounds (buttonArea);

        for (int k = 0; k < 3; ++k)
            sliders[k]->setBounds (columnBounds (area, k).withY (buttonArea.getCentreY() - sliderHeight / 2).withHeight (sliderHeight));
    };

    for (int band = 0; band < numBands; ++band)
    {
        juce::Slider* sliders[] = { m_gainSliders[band], m_freqSliders[band], m_widthSliders[band] };
        place (band, *m_typeButtons[band], sliders);
    }

    // This holds only when the limiter row exists and is shown, so the three limiter sliders are
    // not null here.
    if (numRows() > numBands)
    {
        juce::Slider* sliders[] = { getVoltageSlider(), getImpedanceSlider(), getPowerSlider() };
        place (numBands, m_limiterRow->getTypeButton(), sliders);
    }

    const auto footer = footerBounds();
    const auto buttonY = footer.getCentreY() - buttonHeight / 2;
    m_saveButton.setBounds (margin, buttonY, buttonWidth, buttonHeight);
    m_okButton.setBounds (getWidth() - margin - buttonWidth, buttonY, buttonWidth, buttonHeight);
    // Cancel sits left of OK with the same gap as the columns.
    m_cancelButton.setBounds (m_okButton.getX() - columnGap - buttonWidth, buttonY, buttonWidth, buttonHeight);
}

void EQDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    const auto scheme = findColour (juce::ResizableWindow::backgroundColourId);

    g.setColour (textColour);
    g.setFont (juce::Font (12.0f));
    g.drawText ("PRESET", margin, 6, getWidth() - 2 * margin, 16, juce::Justification::centredLeft, false);

    const auto headColumns = [&g, this] (juce::Rectangle<int> row, const char* const(&names)[3])
    {
        g.setFont (juce::Font (12.0f));

        for (int k = 0; k < 3; ++k)
            g.drawText (names[k], columnBounds (row, k).withHeight (headingHeight).withTrimmedTop (6), juce::Justification::centredLeft, false);
    };

    for (int row = 0; row < numRows(); ++row)
    {
        const auto area = rowBounds (row);
        // Row numBands exists only while the limiter row is shown.
        const bool isLimiter = row == numBands;

        g.setColour (scheme);
        g.drawHorizontalLine (area.getY(), (float) margin, (float) (getWidth() - margin));

        g.setColour (textColour);
        g.setFont (juce::Font (16.0f));
        g.drawText (isLimiter ? juce::String ("Power ") : "Band " + juce::String (row + 1),
                    juce::Rectangle<int> (margin, area.getY() + 3, typeColumnWidth + columnGap, headingHeight - 4),
                    juce::Justification::centredLeft,
                    false);

        static const char* const bandColumns[] = { "GAIN", "FREQ", "WIDTH" };
        static const char* const limiterColumns[] = { "LIMIT", "IMPEDANCE", "POWER" };
        headColumns (area, isLimiter ? limiterColumns : bandColumns);
    }

    const auto footer = footerBounds().toFloat();
    // The footer is shaded from a lighter top to a darker bottom of the scheme colour.
    g.setGradientFill ({ scheme.brighter (0.4f), 0.0f, footer.getY(), scheme.darker (0.4f), 0.0f, footer.getBottom(), false });
    g.fillRect (footer);
    g.setColour (scheme);
    g.drawHorizontalLine ((int) footer.getY(), 0.0f, footer.getRight());
}

//==============================================================================
namespace
{
class ModalEQDialogLauncher final : public EQDialogLauncher
{
public:
    int run (EQDialog& dialog, juce::Component* centreAround) override
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = title;
        // The window does not own the dialog, so the dialog survives the window and keeps its
        // state between runs.
        options.content.setNonOwned (&dialog);
        options.componentToCentreAround = centreAround;
        options.resizable = false;

        // The window's frame may nudge the content's size; the dialog keeps its own.
        const auto size = dialog.getBounds();
        const auto result = ModalWindow::runDialog (options);
        dialog.setBounds (size);
        return result;
    }
};
} // namespace

EQDialogLauncher& EQDialogLauncher::modal()
{
    // A single function-local launcher, made on first use and shared by every caller.
    static ModalEQDialogLauncher launcher;
    return launcher;
}
