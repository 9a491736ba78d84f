#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One cross point of the matrix panel, from input index & 3 to output index >> 2: whether
    it is on and at which gain, whether a GPI's matrix drives its output (don't care), and
    whether the device has that input and output at all. A plain object; the panel lays out
    and paints its cell. */
class PatchPoint
{
public:
    /** Told when the point's on state or gain changes, so that it can be written. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void PatchPointChanged (PatchPoint* point) = 0;
    };

    PatchPoint (int index, bool visible) noexcept;

    void addListener (Listener* listener) { m_listeners.add (listener); }
    void removeListener (Listener* listener) { m_listeners.remove (listener); }

    int getIndex() const noexcept { return m_index; }
    int getInput() const noexcept { return m_index & 3; }
    int getOutput() const noexcept { return m_index >> 2; }

    bool isSelected() const noexcept { return m_selected; }
    bool isOn() const noexcept { return m_on; }
    bool isDontCare() const noexcept { return m_dontCare; }
    bool isVisible() const noexcept { return m_visible; }
    float getGain() const noexcept { return m_gain; }

    /** What the gain slider shows for it: the gain, or 0 dB for a point that was never on. */
    float getShownGain() const noexcept;

    /** Whether a click may change it: the device has it and no GPI drives its output. */
    bool isEditable() const noexcept { return m_visible && ! m_dontCare; }

    void setSelected (bool selected) noexcept { m_selected = selected; }
    void setDontCare (bool dontCare) noexcept { m_dontCare = dontCare; }

    /** Sets the state as read from the effect; the listeners are not told. */
    void setState (bool on, float gain) noexcept;

    /** Switches it on or off as a click does and tells the listeners. A point switched on
        whose gain is the off gain comes on at 0 dB. */
    void toggle();

    /** Takes a new gain and tells the listeners, when it differs. */
    void changeGain (float dB);

    /** The cell outline (the selected colour when selected), and a dot when it is on, or a
        grey fill when its output is left to a GPI. Nothing for a point the device lacks. */
    void paint (juce::Graphics& g, juce::Rectangle<float> cell, juce::Colour normal, juce::Colour selected) const;

private:
    void notifyListeners();

    juce::ListenerList<Listener> m_listeners;
    const int m_index;
    bool m_selected = false;
    bool m_on = false;
    bool m_dontCare = false;
    const bool m_visible;
    float m_gain = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchPoint)
};
