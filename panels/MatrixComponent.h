#pragma once

#include "model/MatrixPresetFilter.h"
#include "panels/MatrixEffect.h"
#include "panels/MatrixLayout.h"
#include "panels/PatchPoint.h"
#include "panels/SetupComponent.h"
#include "widgets/FlatLNF.h"

/** The editor of a 4 x 4 mixing matrix: a grid of cross points from the inputs (rows) to
    the outputs (columns), a gain slider for the selected point and a list of the matrix
    presets that fit the device.

    It serves two places. Built on a Device element it edits the device's matrix (EFFECT
    Id 20 of its TESSORA) and records the chosen preset in the device's MatrixSelection. Built
    on one "Matrix Step" effect of a GPI's matrix modulation, with that effect's parameter
    base, it edits that effect and keeps its preset choice to itself: the GPI page reads it
    back with GetPresetId().

    Outputs that a GPI drives are "don't care" here (SetDontCare): their points are written
    as +0.5 dB and cannot be edited. When a GPI drives every output the whole matrix is
    covered (SetControlledByGpi). */
class MatrixComponent : public SetupComponent,
                        private juce::Slider::Listener,
                        private juce::ComboBox::Listener,
                        private PatchPoint::Listener
{
public:
    static constexpr float OffGainDb = MatrixEffect::offGainDb;
    static constexpr float DontCareGainDb = MatrixEffect::dontCareGainDb;

    static constexpr const char* m_InputLabels[4] = { "IN1", "IN2", "IN3", "IN4" };
    static constexpr const char* m_OutputLabels[4] = { "SPK1", "SPK2", "OUT3", "OUT4" };

    /** xml is a Device (paramBase 0; presetId -1 shows the preset the device recorded) or a
        "Matrix Step" effect (its parameter base; presetId the preset its GPI position holds,
        0 for none). A preset shown from 1 up is applied again once the queued notification
        runs, so a new panel reports touched() once. */
    MatrixComponent (juce::XmlElement* xml, BinaryXmlWrapper* templates, DeviceInfo info, unsigned char paramBase, short presetId);
    ~MatrixComponent() override;

    /** Chooses that preset as a user would: it is applied when the notification runs. */
    void SetPresetId (int id);

    /** The preset shown, 0 when none is (or the matrix was edited since). */
    int GetPresetId() const;

    /** Applies the preset shown now, as its queued notification will; false when none is shown.
        Applying it again changes nothing, so the notification then finds it done. */
    bool applyShownPreset();

    /** The preset shown is applied now, and the matrix and its preset record as they then
        stand become what hasChanged() tells edits from: what opening completed (the outputs
        the GPIs drive marked, the preset applied again) is no edit. A panel that had no record
        to start from stays changed. */
    void keepOpenedAsStart();

    /** While true, clicks do nothing, the presets are disabled, the slider hidden and a notice
        covers the grid. */
    void SetControlledByGpi (bool controlled);
    bool isControlledByGpi() const noexcept { return m_controlledByGpi; }

    /** Bit k set: output k is edited here; the other outputs become don't care. Every point
        is written again: don't care +0.5 dB, an on point its gain, any other -30.5 dB. */
    void SetDontCare (juce::uint8 outputMask);

    /** The same marking for a matrix that may already show it, as one read from a saved
        document does: then the effect is left as it stands, so that looking at a device is
        no edit of it. Either way the mask holds for the presets chosen later. */
    void markDontCare (juce::uint8 outputMask);

    /** Point i's gain as the effect holds it; -30.5 dB when its parameter is missing. */
    float GetParameterVal (int i) const;
    void SetParameterVal (int i, float dB);

    void UpdateSlider();

    /** Every point reads its state from the effect again, as after a preset was copied in. */
    void XmlToMatrix();
    void XmlToPatchPoint (juce::XmlElement* parameter, PatchPoint* point);
    void DisplayValToPatchPoint (const juce::String& text, PatchPoint* point);

    /** The selection element's record of that tag and id, made when missing. */
    void ComboBoxToXml (const juce::String& tag, const juce::String& value, int id, int selId);

    /** What a click at that position does; mouseUp() forwards here. */
    void clickAt (juce::Point<float> position);

    const PatchPoint& getPoint (int index) const { return *m_points[index]; }
    int getSelectedPoint() const noexcept { return m_selectedPoint; }
    juce::Slider& getGainSlider() noexcept { return m_gainSlider; }
    juce::ComboBox& getPresetBox() noexcept { return m_presetBox; }
    const MatrixLayout& getLayout() const noexcept { return m_layout; }

    bool hasChanged() override;
    bool touched() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void PatchPointChanged (PatchPoint* point) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::XmlElement* findMatrixEffect (juce::XmlElement& xml);
    void fillPresetBox();
    void showStoredPreset (short presetId);
    const juce::XmlElement* findPreset (int id);
    void selectPoint (int index);
    void clearPresetSelection();
    float gainToWrite (const PatchPoint& point) const;
    bool showsDontCare (juce::uint8 outputMask) const;
    void drawPortLabels (juce::Graphics& g) const;

    FlatLNF m_lnf; // before the widgets that draw with it
    juce::Label m_title { {}, "MATRIX" };
    juce::Label m_presetsLabel { {}, "PRESETS" };
    juce::ComboBox m_presetBox;
    juce::Slider m_gainSlider;

    int m_selectedPoint = 0;
    bool m_controlledByGpi = false;
    const juce::uint8 m_paramBase;
    juce::uint8 m_dontCareMask = 0x0F;

    std::unique_ptr<juce::XmlElement> m_privateSelection; // a step effect's preset choice
    std::unique_ptr<juce::XmlElement> m_privateEffect; // only for a device without any preset
    juce::XmlElement* m_selection = nullptr;
    MatrixEffect m_effect { nullptr, 0 };
    std::unique_ptr<juce::XmlElement> m_effectCopy;

    MatrixLayout m_layout;
    juce::OwnedArray<PatchPoint> m_points;
    MatrixPresetFilter m_presetFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixComponent)
};
