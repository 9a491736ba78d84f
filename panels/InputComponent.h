#pragma once

#include <optional>

#include "panels/EQDialog.h"
#include "panels/SettingsSnapshot.h"
#include "panels/SetupComponent.h"
#include "widgets/FlatLNF.h"

/** The INPUTS panel: per input of the device a "LEVEL AND EQ PRESET" list of the input-channel
    presets, ended by "Custom...", which opens the custom input-EQ dialog. A preset is merged
    into the device's TESSORA element for that input; a custom EQ replaces the input's
    parametric-EQ block. What each list shows is kept in the device's InputSelection element,
    one ComboBox record per input (id, Value, SelId; SelId 10001 for a custom EQ).

    While the dialog runs, every poll of touched() writes the dialog's EQ into the device, so
    a synchronised amplifier follows the dialog live. */
class InputComponent : public SetupComponent,
                       public juce::ComboBox::Listener,
                       private juce::AsyncUpdater
{
public:
    /** The item id of "Custom...", and the SelId of an input whose EQ is custom. */
    static constexpr int CustomEqId = 10001;

    InputComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info);
    ~InputComponent() override;

    /** InputSelection, or the steps of an input's parametric-EQ block, differ from what they
        were once the panel was built and had applied the restored presets (or no InputSelection
        was saved); texts alone that describe the same steps are no change, so an edit confirmed
        back in a later run leaves nothing to save. */
    bool hasChanged() override;

    /** Edited since the last call; while the custom-EQ dialog runs and was edited, its EQ is
        written into the device first. */
    bool touched() override;

    void comboBoxChanged (juce::ComboBox* box) override;

    /** Runs the custom-EQ dialog modally: non-zero for OK, 0 for Cancel or closing. */
    int launchCustomEQ();

    /** Records what the list of input id shows in InputSelection. */
    void ComboBoxToXml (juce::String tag, juce::String value, int id, int selId);

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** Replaces the modal window of the dialog, for tests; not owned. */
    void setDialogLauncher (EQDialogLauncher& launcher) noexcept { m_launcher = &launcher; }

    EQDialog& getEQDialog() noexcept { return m_EQDialog; }
    int getNumInputs() const noexcept { return m_boxes.size(); }
    juce::ComboBox& getComboBox (int input) { return *m_boxes[input]; }
    bool isMarkedCustom (int input) const noexcept { return m_customMarkers[input] == CustomEqId; }

private:
    void handleAsyncUpdate() override;
    void showRecord (int input, const juce::XmlElement* record, juce::NotificationType notification);
    void applyPreset (int input, int presetId);
    void editCustomEq (int input);
    juce::XmlElement* findRecord (int input) const;
    const juce::XmlElement* findPreset (int presetId) const;
    juce::XmlElement* findPeqBlock (int input) const;
    SettingsSnapshot::Blocks peqBlocks() const;
    void replacePeqBlock (int input, const juce::XmlElement& block, bool retarget);

    // The look-and-feel outlives every widget that uses it.
    FlatLNF m_lookAndFeel;

    EQDialog m_EQDialog;
    EQDialogLauncher* m_launcher = &EQDialogLauncher::modal();
    int m_editIndex = 0;
    int m_customMarkers[4] = {};
    bool m_restoredCustom = false;

    juce::XmlElement& m_selection;
    const juce::OwnedArray<juce::XmlElement>* m_presets;

    /** The inputs as built, which hasChanged() compares with; none when the device had no
        InputSelection. */
    std::optional<SettingsSnapshot> m_saved;

    juce::Label m_title { {}, "LEVEL AND EQ PRESET" };
    juce::OwnedArray<juce::Label> m_labels;
    juce::OwnedArray<juce::ComboBox> m_boxes;

    static constexpr int marginTop = 15;
    static constexpr int marginLeft = 30;
    static constexpr int rowGap = 15;
    static constexpr int comboWidth = 220;
    static constexpr int comboHeight = 25;
    static constexpr int titleHeight = 19;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputComponent)
};
