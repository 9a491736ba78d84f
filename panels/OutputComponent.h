#pragma once

#include "panels/OutputSettings.h"
#include "panels/SetupComponent.h"
#include "widgets/FlatLNF.h"

/** The OUTPUTS panel: per output of the device a speaker preset (or "Custom...", the custom
    EQ and limiter dialog), a delay, a peak-voltage limit with the totals the amplifier
    applies, and the OVLC dynamics switch. What it does to the Device element is
    OutputSettings'; the panel shows it and forwards the user's edits. */
class OutputComponent : public SetupComponent,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        private juce::AsyncUpdater
{
public:
    static constexpr int CustomPresetId = OutputSettings::CustomPresetId;

    /** Builds the rows and shows what OutputSelection records; once the message loop runs,
        the recorded settings are written again (so the panel reports touched() once). */
    OutputComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info);
    ~OutputComponent() override;

    /** OutputSelection, or the steps of an output's EQ, dynamics or limiter blocks, differ
        from what they were once the panel was built and had written the restored settings
        again (or no OutputSelection was saved); texts alone are no change. */
    bool hasChanged() override;

    /** While the custom EQ dialog runs, each poll after an edit in it writes its EQ into the
        device, so the amplifier follows. */
    bool touched() override;

    /** How "Custom..." shows its dialog; the modal window unless a test scripts it. */
    void setEqDialogLauncher (EQDialogLauncher& launcher) noexcept { m_launcher = &launcher; }

    EQDialog& getEQDialog() noexcept { return m_eqDialog; }
    int getNumOutputs() const noexcept { return m_rows.size(); }
    juce::ComboBox& getPresetBox (int output);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    struct Row;

    void handleAsyncUpdate() override;
    enum ShownPart
    {
        presetPart = 1,
        delayPart = 2,
        limitPart = 4,
        allParts = 7
    };

    /** Shows what the settings hold in that part of the output's row, and the limit total. */
    void showOutput (int output, int parts = allParts);
    int findRow (const std::function<bool (const Row&)>& matches) const;

    FlatLNF m_lookAndFeel;
    OutputSettings m_settings;
    EQDialog m_eqDialog;
    juce::Label m_title;
    juce::OwnedArray<Row> m_rows;
    EQDialogLauncher* m_launcher = &EQDialogLauncher::modal();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputComponent)
};
