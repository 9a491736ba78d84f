#pragma once

#include "model/MatrixPresetFilter.h"
#include "panels/GPIOutSelection.h"
#include "panels/GPIPositionMatrices.h"
#include "panels/GPIPresetEditing.h"
#include "panels/SetupComponent.h"
#include "widgets/FlatLNF.h"
#include "widgets/IconButtons.h"
#include "widgets/iosRotary.h"

/** A component of the GPI page and the functions for which it is shown. */
struct FunctionComponentItem
{
    juce::Component* component; // not owned
    bool visible[GPIPresetEditing::NumFunctions];
};

/** One GPI page of the control panel ("GPI 1" for index 0, "GPI 2" for index 1): what the
    amplifier's general-purpose input does and, for Output Level and Source Selector, the
    outputs it acts on; for a source selector also its wiring, the voltage that marks each
    position and, per position, the matrix the amplifier switches to, edited in a call-out box.

    Keeps the GPI's widget state in ControlSelection/GPI1 or GPI2 and the GPI's blocks of the
    TESSORA preset (its CONTROLS mode, its MATRIXMOD) in step with the widgets; tells its
    listeners (the control panel) of every combo-box change. */
class GPIComponent : public SetupComponent,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener,
                     public juce::Slider::Listener
{
public:
    using GPIFunction = GPIPresetEditing::GPIFunction;

    GPIComponent (int index, juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info);
    ~GPIComponent() override;

    /** Leaves out the outputs that the other GPI drives as a source selector (bit k = output k+1).
        A selection that has to move does so with that notification. */
    void setControllableOutputs (juce::uint8 otherMask, juce::NotificationType notification = juce::sendNotificationAsync);

    /** The outputs this GPI drives as a source selector; 0 for any other function. */
    juce::uint8 getOutputMask();

    /** Follows the other GPI into RS232, or out of it, with that notification. */
    void setOtherRS232 (bool otherIsRS232, juce::NotificationType notification = juce::sendNotificationAsync);

    /** What the page shows now, its position matrices' presets applied, becomes the start that
        hasChanged() tells edits from: what opening completed is no edit. A page that had no
        settings to start from stays changed. */
    void keepOpenedAsStart();

    /** Rewrites this GPI's mode in the preset's CONTROLS. */
    void updateXml();

    bool hasChanged() override;
    bool touched() override;

    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    /** The matrix that the position's call-out box shows (0..3); null while there is none. */
    juce::Component* getPositionMatrix (int position) const { return m_Matrices.getMatrix (position); }

    /** The current function; the control panel reads it. */
    int m_Function = GPIPresetEditing::NoFunction;

    static const char* const m_GPIFunctions[GPIPresetEditing::NumFunctions];
    static const char* const m_GPISelectors[4];
    static const juce::String m_ClosingContactText;
    static const juce::String m_MuteAllLAbelText;
    static const juce::String m_WakeLAbelText;
    static const juce::String m_OpenClosedLabelText;
    static const juce::String m_OutputDescriptionText;
    static const juce::String m_RS232Text;

private:
    /** Fills in the position presets when a call-out box closes, if the page still exists. */
    class MatrixCallback : public juce::ModalComponentManager::Callback
    {
    public:
        explicit MatrixCallback (GPIComponent* page) : m_page (page) {}
        void modalStateFinished (int) override;

    private:
        juce::Component::SafePointer<GPIComponent> m_page;
    };

    static constexpr int numPositions = GPIPresetEditing::numPositions;

    std::unique_ptr<juce::Slider> createVoltageSlider (int position);
    void enablePositions (int selectorId);
    void setUIXmlFromComponents();
    void setUIXmlFromComboBox (juce::ComboBox* comboBox, int id);
    void setUIXmlFromVoltageSlider (juce::Slider* knob, int id);
    void showFunctionComponents (int function);
    void showFunctionLabel (int function);
    void setSliderDefaultValues();
    void setControlsGPIModeXml();
    void initMatrixCallouts();

    /** The preset blocks of the page, rewritten after every change: the output-level
        modifiers, the MATRIXMOD, the RS232 modifiers. */
    void writePresetBlocks();
    void setOutLevelTSXml();
    void setSourceSelectorTSXml();
    void setRS232TSXml();
    void setMatrixModXmlFromVoltageSlider();

    /** What the position matrices leave editable: the chosen outputs less the other GPI's. */
    juce::uint8 editableOutputs() const;
    int selectorId() const { return m_Selector.getSelectedId(); }
    juce::Rectangle<int> calloutArea() const;
    void matrixCalloutClosed();

    const juce::String m_Number;
    const int m_Index;
    const GPIOutSelection m_OutSelection;
    MatrixPresetFilter m_PresetFilter;

    FlatLNF m_LookAndFeel; // outlives every widget of the page
    iosRotary m_RotaryLookAndFeel { true };

    juce::ComboBox m_FunctionBox;
    juce::ComboBox m_SourceSelectorOutputs;
    juce::ComboBox m_OutputLevelOutputs;
    juce::ComboBox m_Selector;
    juce::OwnedArray<juce::Slider> m_Knobs;
    juce::OwnedArray<juce::ComboBox> m_PresetBoxes;
    juce::OwnedArray<EditButton> m_EditButtons;
    juce::Label m_MuteAllLabel, m_WakeLabel, m_OpenClosedLabel, m_OutputDescriptionLabel, m_RS232Label;

    juce::XmlElement* m_Gpi = nullptr; // ControlSelection/GPI<n>, not owned
    GPIPresetEditing::MatrixModSlot m_MatrixMod;
    GPIPositionMatrices m_Matrices;
    juce::OwnedArray<FunctionComponentItem> m_FunctionItems;
    juce::uint8 m_OtherMask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GPIComponent)
};
