#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/EQTypeButton.h"

/** The limiter row of the output EQ dialog: a disabled "LIM" type button and the LIMIT (Vpk),
    IMPEDANCE (ohm) and POWER (W, read only: V x V / 2R) sliders, and the limiter block they
    edit, a copy of the one last loaded. Its widgets are children of the dialog, which lays
    them out and is told of every slider move.

    An amplifier with no user limit gets no row: hidden, the row hands back no block, so nothing
    a user could not see is written. Message thread only. */
class EQLimiterRow : private juce::Slider::Listener
{
public:
    static constexpr int voltageId = 7; ///< "V Lim", tenths of a volt
    static constexpr int impedanceId = 4; ///< "R Out", tenths of an ohm

    /** Adds the widgets to the dialog; the look-and-feel must outlive the row. */
    EQLimiterRow (juce::Component& dialog, juce::LookAndFeel& sliderLook, juce::Slider::Listener& dialogListener);
    ~EQLimiterRow() override;

    /** Whether a preset's block sets the limiter: "Apm1 Preset", the nameless block of its Id
        that an amplifier hands back, or a block whose voltage parameter is "V Lim". */
    static bool isLimiterBlock (const juce::XmlElement& block);

    /** Shows the block's voltage and, when it has one, its impedance (a block without a voltage
        changes neither) and keeps a copy of it to write back into. */
    void load (const juce::XmlElement& block);

    /** The limit shown, without counting as an edit. */
    void setVoltage (int tenthsOfVolt);

    /** Shown at first. */
    void setShown (bool shown);
    bool isShown() const noexcept { return m_shown; }

    /** The block last loaded (or a new "Apm1 Preset" with "V Lim" and "R Out") with the
        voltage and impedance shown, in tenths; the row owns it. Null while the row is hidden. */
    juce::XmlElement* getBlock();

    EQTypeButton& getTypeButton() noexcept { return m_typeButton; }
    juce::Slider& getVoltageSlider() noexcept { return m_voltage; }
    juce::Slider& getImpedanceSlider() noexcept { return m_impedance; }
    juce::Slider& getPowerSlider() noexcept { return m_power; }

private:
    void sliderValueChanged (juce::Slider* slider) override;
    void updatePower();

    EQTypeButton m_typeButton;
    juce::Slider m_voltage, m_impedance, m_power;
    std::unique_ptr<juce::XmlElement> m_block;
    bool m_shown = true;

    JUCE_DECLARE_NON_COPYABLE (EQLimiterRow)
};
