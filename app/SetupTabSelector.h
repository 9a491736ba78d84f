#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

/** Above the setup panel area: the selected device's signal path as three boxes INPUTS,
    MATRIX and OUTPUTS joined by one line per input and output, with a CONTROL box below.
    Clicking a box chooses which setup panel the main window shows. */
class SetupTabSelector : public juce::Component
{
public:
    /** The boxes, in hit-test order; the number is the index of the setup panel to show. */
    enum Tab
    {
        inputsTab = 0,
        matrixTab = 1,
        outputsTab = 2,
        controlTab = 3,
        numTabs = 4
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The chosen box changed; read it with getSelected(). */
        virtual void selectionChanged (SetupTabSelector*) {}
    };

    /** INPUTS chosen, four lines each way, 340 x 155. */
    SetupTabSelector();

    /** A null listener, or one already registered, is not added again. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The chosen box, a Tab. */
    int getSelected() const noexcept { return m_selected; }

    /** How many input and output lines to draw: the device's counts, at most four each. */
    void setLineCounts (int inputs, int outputs);
    int getNumInputs() const noexcept { return m_numInputs; }
    int getNumOutputs() const noexcept { return m_numOutputs; }

    /** Chooses the box under the point, as a click there does: listeners are told when the
        choice changes; a point outside every box changes nothing. */
    void chooseAt (juce::Point<float> point);

    using Boxes = std::array<juce::Rectangle<float>, numTabs>;

    /** Where the four boxes lie in a selector of that size. */
    static Boxes boxesFor (int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void paintLinesAndBoxes (juce::Graphics& g, juce::Colour background, juce::Colour accent);
    void paintCaptions (juce::Graphics& g, juce::Colour background, juce::Colour accent);
    void paintPortMarks (juce::Graphics& g, juce::Colour background);
    int lineY (int line) const;

    juce::ListenerList<Listener> m_listeners;
    int m_selected = inputsTab;
    int m_numInputs = 4;
    int m_numOutputs = 4;
    Boxes m_boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupTabSelector)
};
