/*
 * Builds the limiter row's three sliders and keeps the power slider derived from the other two:
 * construction, load, setVoltage and the row's own listener on the voltage and impedance sliders
 * each end in updatePower, which sets power from them without notifying anyone. load keeps a copy
 * of the given block, and getBlock writes the shown voltage and impedance back into it as integer
 * tenths, or first builds a fresh block with both parameters when nothing was loaded. While the
 * row is hidden, getBlock returns null and leaves any stored block as it was.
 */
#include "panels/EQLimiterRow.h"

#include "model/XmlHelper.h"
#include "panels/EQSlider.h"
#include "widgets/TypedNumber.h"

namespace
{
// Shared setup for the three row sliders. Each gets a range with a 0.1 interval and a starting
// value set without notification, then the EQ dialog styling, then typed-number parsing in the
// given unit.
void setUp (juce::Slider& slider, const juce::String& suffix, TypedUnit unit, double min, double max, double value)
{
    slider.setTextValueSuffix (suffix);
    slider.setRange (min, max, (double) 0.1f);
    slider.setValue (value, juce::dontSendNotification);
    EQSlider::styleAsEqSlider (slider);
    acceptTypedNumbers (slider, std::move (unit));
}
} // namespace

EQLimiterRow::EQLimiterRow (juce::Component& dialog, juce::LookAndFeel& sliderLook, juce::Slider::Listener& dialogListener)
{
    // The button only displays the limiter shape here, so it is disabled to ignore clicks.
    m_typeButton.setType (EQTypeButton::limiterType);
    m_typeButton.setEnabled (false);
    dialog.addAndMakeVisible (m_typeButton);

    // Voltage runs 0..50 Vpk and starts at 50; impedance runs 2..16 ohm and starts at 4. Power is
    // disabled because it is only ever computed, and its 0..120 W range bounds what it can show.
    setUp (m_voltage, " Vpk", TypedUnit::volts(), 0.0, 50.0, 50.0);
    setUp (m_impedance, " Ohm", TypedUnit::ohms(), 2.0, 16.0, 4.0);
    setUp (m_power, " W", TypedUnit::watts(), 0.0, 120.0, 0.0);
    m_power.setEnabled (false);

    // Each slider borrows the dialog's look-and-feel and reports its moves to the dialog. The
    // destructor clears the look-and-feel again, because the row does not own it.
    for (auto* slider : { &m_voltage, &m_impedance, &m_power })
    {
        slider->setLookAndFeel (&sliderLook);
        slider->addListener (&dialogListener);
        dialog.addAndMakeVisible (slider);
    }

    // Only voltage and impedance feed power, so the row listens to just those two. Power is
    // computed once here because setUp set the starting values silently.
    m_voltage.addListener (this);
    m_impedance.addListener (this);
    updatePower();
}

EQLimiterRow::~EQLimiterRow()
{
    for (auto* slider : { &m_voltage, &m_impedance, &m_power })
        slider->setLookAndFeel (nullptr);
}

bool EQLimiterRow::isLimiterBlock (const juce::XmlElement& block)
{
    const auto name = block.getStringAttribute ("Name");

    // A block counts as the limiter by the same name getBlock gives new blocks, or by having no
    // name and the first m_apmFxIds Id. Failing both, it counts only if it carries a voltage
    // PARAMETER named V Lim.
    if (name == "Apm1 Preset" || (name.isEmpty() && block.getStringAttribute ("Id") == juce::String (XmlHelper::m_apmFxIds[0])))
        return true;

    const auto* voltage = XmlHelper::FindChildWithId (&block, "PARAMETER", voltageId);
    return voltage != nullptr && voltage->getStringAttribute ("Name") == "V Lim";
}

void EQLimiterRow::load (const juce::XmlElement& block)
{
    // Impedance is read only inside this branch, so a block without a voltage parameter leaves
    // both sliders unchanged. StepValue holds tenths: 485 shows as 48.5 V, and setValue clamps
    // anything outside the slider's range.
    if (auto* voltage = XmlHelper::FindChildWithId (&block, "PARAMETER", voltageId))
    {
        m_voltage.setValue ((float) voltage->getIntAttribute ("StepValue") / 10.0f, juce::dontSendNotification);

        if (auto* impedance = XmlHelper::FindChildWithId (&block, "PARAMETER", impedanceId))
            m_impedance.setValue ((float) impedance->getIntAttribute ("StepValue") / 10.0f, juce::dontSendNotification);
    }

    // The values above were set silently, so power is recomputed by hand. The copy lets getBlock
    // write into its own element rather than the caller's.
    updatePower();
    m_block = std::make_unique<juce::XmlElement> (block);
}

void EQLimiterRow::setVoltage (int tenthsOfVolt)
{
    m_voltage.setValue ((float) tenthsOfVolt / 10.0f, juce::dontSendNotification);
    updatePower();
}

void EQLimiterRow::setShown (bool shown)
{
    m_shown = shown;

    for (auto* widget : std::initializer_list<juce::Component*> { &m_typeButton, &m_voltage, &m_impedance, &m_power })
        widget->setVisible (shown);
}

juce::XmlElement* EQLimiterRow::getBlock()
{
    // Sliders nobody could see say nothing about the limiter.
    if (! m_shown)
        return nullptr;

    // With nothing loaded, a fresh EFFECT with both PARAMETER children is built once. It is then
    // kept and reused by later calls.
    if (m_block == nullptr)
    {
        m_block = std::make_unique<juce::XmlElement> ("EFFECT");
        m_block->setAttribute ("Name", "Apm1 Preset");
        m_block->setAttribute ("Id", XmlHelper::m_apmFxIds[0]);

        auto* voltage = m_block->createNewChildElement ("PARAMETER");
        voltage->setAttribute ("Name", "V Lim");
        voltage->setAttribute ("Id", voltageId);

        // Named as presets name it, so that merging a preset later updates it in place.
        auto* impedance = m_block->createNewChildElement ("PARAMETER");
        impedance->setAttribute ("Name", "R Out");
        impedance->setAttribute ("Id", impedanceId);
    }

    // Writes a slider value as truncated tenths: 48.57 V becomes StepValue 485, and DisplayValue
    // becomes the slider's text for 48.5, so the two attributes agree. A parameter missing from a
    // loaded block stays missing.
    const auto write = [this] (int id, juce::Slider& slider)
    {
        if (auto* parameter = XmlHelper::FindChildWithId (m_block.get(), "PARAMETER", id))
        {
            const auto tenths = (int) ((float) slider.getValue() * 10.0f);
            parameter->setAttribute ("StepValue", tenths);
            parameter->setAttribute ("DisplayValue", slider.getTextFromValue ((float) tenths / 10.0f));
        }
    };

    write (voltageId, m_voltage);
    write (impedanceId, m_impedance);
    // The pointer stays valid until a later load replaces m_block or the row is destroyed.
    return m_block.get();
}

void EQLimiterRow::sliderValueChanged (juce::Slider*)
{
    updatePower();
}

void EQLimiterRow::updatePower()
{
    const auto volts = (float) m_voltage.getValue();
    const auto ohms = (float) m_impedance.getValue();
    // Power from a peak voltage is V x V / 2R, computed in double: 40 V into 4 ohm gives 1600 x
    // 0.5 / 4 = 200, which setValue clamps to 120 W. The impedance minimum of 2 keeps the divisor
    // from being zero.
    m_power.setValue ((float) ((double) volts * volts * 0.5 / ohms), juce::dontSendNotification);
}
