#pragma once

#include "model/PresetHandler.h"
#include "panels/EQLimiterRow.h"
#include "panels/EQSlider.h"
#include "panels/EQTypeButton.h"
#include "widgets/FlatLNF.h"
#include "widgets/iosButton.h"

class BinaryXmlWrapper;

/** Edits one 4-band parametric EQ block and, for a speaker output, the output's limiter: per
    band a filter-type button and gain, frequency and width sliders, a list of EQ presets with
    "Save", and "OK" and "Cancel". It works on its own copies of the blocks: the input and
    output panels load their channel's settings into it, show it modally (EQDialogLauncher),
    poll touched() while it runs to follow every edit live, and copy the result back.

    The dialog keeps its state between runs. Message thread only. */
class EQDialog : public juce::Component,
                 public juce::Button::Listener,
                 public juce::Slider::Listener,
                 public juce::ComboBox::Listener
{
public:
    static constexpr int inputMode = 0; ///< the input EQ (input EQ presets)
    static constexpr int outputMode = 1; ///< the output EQ with its limiter (output EQ presets)

    /** The texts of the type popup, in type order (popup id = type + 1). */
    static const juce::StringArray m_EQTypeNames;

    /** Per type, which of gain (bit 0), frequency (bit 1) and width (bit 2) it uses. */
    static const juce::uint8 m_EQEnable[13];

    /** Lists the presets of the mode and selects the first one; it is loaded once the message
        loop runs. The store is not owned and may be null (no factory presets). */
    EQDialog (const BinaryXmlWrapper* store, int mode);
    ~EQDialog() override;

    //==============================================================================
    /** Selects and loads the first factory preset, "Flat". */
    void setToFlat();

    /** selId not 0: selects and loads that preset item. selId 0: loads eq (when given) and
        leaves no preset selected. A block with fewer than 16 parameters is completed from
        "Flat"; a type outside the known ones is read as the band filter. */
    void setEQFromXml (const juce::XmlElement* eq, int selId);

    /** The same for the limiter block (output mode): its "V Lim" (Id 7) and "R Out" (Id 4). */
    void setLimFromXml (const juce::XmlElement* lim, int selId);

    /** Output mode: whether the limiter row (LIMIT, IMPEDANCE, POWER) is offered; shown at
        first. Left out, as for an amplifier with no user limit, the dialog hands back no
        limiter: nothing of it could be seen or edited. */
    void setLimiterShown (bool shown);
    bool isLimiterShown() const noexcept { return m_limiterRow != nullptr && m_limiterRow->isShown(); }

    /** Sets the limit voltage in tenths of a volt, without counting as an edit. */
    void setLimVal (int tenthsOfVolt);

    /** The EQ block last loaded, brought up to date with the controls; the dialog owns it. */
    juce::XmlElement* getEQXml();

    /** The limiter block last loaded (or a new "Apm1 Preset"), brought up to date with the
        controls; the dialog owns it. Null in input mode, and while the limiter row is left
        out. */
    juce::XmlElement* getLimXml();

    /** A new preset element named "noname" holding the EQ and, while the row is offered, the
        limiter. */
    std::unique_ptr<juce::XmlElement> getCombinedXml();

    /** The chosen preset's name, or empty when the settings are no listed preset. */
    juce::String getPresetName() const;

    /** Whether anything was edited or chosen since the previous call; the call clears that. */
    bool touched();

    /** Whether the user changed anything (a preset chosen, a type, a slider) since a panel last
        loaded a block or Flat into the dialog. */
    bool isEditedSinceLoad() const noexcept { return m_userEdited; }

    /** True while the dialog window around this dialog runs modally, also beneath a popup or a
        message box of its own. */
    bool isCurrentlyModal() const;

    /** The live poll of a panel whose channel holds that EQ block: while the dialog runs
        modally, whether it was edited since the previous call (which clears that) and its EQ
        sets other steps than the block, so that it is to be written there. Outside a run an
        edit is left for the next poll. */
    bool takeLiveEdit (const juce::XmlElement* channelEq);

    int getMode() const noexcept { return m_mode; }

    //==============================================================================
    /** What a click on a type button asks the user: a popup of the types, the current one
        ticked. Returns the chosen popup id (type + 1), or 0 when dismissed. */
    using TypeChooser = std::function<int (EQTypeButton& button)>;

    /** Replaces the popup, for tests. */
    void setTypeChooser (TypeChooser chooser) { m_chooseType = std::move (chooser); }

    /** Replaces the interactive file chooser of "Save", for tests; not owned. */
    void setSaveChooser (PresetHandler::SaveChooser& chooser) noexcept { m_saveChooser = &chooser; }

    //==============================================================================
    EQTypeButton& getTypeButton (int band) { return *m_typeButtons[band]; }
    EQSlider& getGainSlider (int band) { return *m_gainSliders[band]; }
    EQSlider& getFreqSlider (int band) { return *m_freqSliders[band]; }
    EQSlider& getWidthSlider (int band) { return *m_widthSliders[band]; }
    juce::Slider* getVoltageSlider() noexcept { return m_limiterRow != nullptr ? &m_limiterRow->getVoltageSlider() : nullptr; }
    juce::Slider* getImpedanceSlider() noexcept { return m_limiterRow != nullptr ? &m_limiterRow->getImpedanceSlider() : nullptr; }
    juce::Slider* getPowerSlider() noexcept { return m_limiterRow != nullptr ? &m_limiterRow->getPowerSlider() : nullptr; }
    juce::ComboBox& getPresetList() noexcept { return m_presetList; }
    juce::Button& getSaveButton() noexcept { return m_saveButton; }
    const PresetHandler& getPresetHandler() const noexcept { return m_presetHandler; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    static constexpr int numBands = 4;

private:
    void updateCombo();
    void choosePreset (int itemId);
    void loadPreset (int itemId);
    void setFromXml (const juce::XmlElement* block, int selId, void (EQDialog::*load) (const juce::XmlElement&));
    void loadEQ (const juce::XmlElement& eq);
    void loadLimiter (const juce::XmlElement& lim);
    void enableEdits (int band);
    void markEdited();
    void chooseType (int band);
    void savePreset();
    void endDialog (int result);
    int numRows() const noexcept { return isLimiterShown() ? numBands + 1 : numBands; }
    juce::Rectangle<int> rowBounds (int row) const;
    juce::Rectangle<int> footerBounds() const;
    juce::Rectangle<int> columnBounds (juce::Rectangle<int> row, int column) const;

    // The look-and-feels outlive every widget that uses them.
    EQSliderLookNFeel m_sliderLookAndFeel;
    FlatLNF m_comboLookAndFeel;

    const int m_mode;
    PresetHandler m_presetHandler;
    const juce::OwnedArray<juce::XmlElement>* m_presets;

    juce::OwnedArray<EQTypeButton> m_typeButtons;
    juce::OwnedArray<EQSlider> m_gainSliders, m_freqSliders, m_widthSliders;

    std::unique_ptr<EQLimiterRow> m_limiterRow; ///< output mode only

    iosButton m_okButton { "OK" };
    iosButton m_cancelButton { "Cancel" };
    iosButton m_saveButton { "Save" };
    juce::ComboBox m_presetList;

    std::unique_ptr<juce::XmlElement> m_workingEQ;

    bool m_edited = false;
    bool m_userEdited = false;

    TypeChooser m_chooseType;
    std::unique_ptr<PresetHandler::SaveChooser> m_interactiveSaveChooser;
    PresetHandler::SaveChooser* m_saveChooser = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQDialog)
};

/** How a panel shows its EQ dialog and waits for it: in a modal window titled "Custom EQ
    Settings" that does not own the dialog, or scripted in tests. */
class EQDialogLauncher
{
public:
    virtual ~EQDialogLauncher() = default;

    /** Shows the dialog at its own size (centred over the component when given) until it is
        closed: 1 for "OK", 0 for "Cancel", Escape or the window's close button. */
    virtual int run (EQDialog& dialog, juce::Component* centreAround) = 0;

    static constexpr const char* title = "Custom EQ Settings";

    /** The real one. */
    static EQDialogLauncher& modal();
};
