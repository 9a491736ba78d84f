#pragma once

#include "widgets/iosButton.h"

/** The content of the "Programming Done" dialog shown after a Program action: it confirms
    the programming and offers to switch synchronisation on. OK ends the dialog with 1 when
    "Enable Synchronization" is ticked and 0 otherwise; Return presses OK and the space bar
    toggles the box. */
class ProgramDialog : public juce::Component,
                      public juce::Button::Listener
{
public:
    /** 360 x 220, the box clear. */
    ProgramDialog();
    ~ProgramDialog() override;

    bool isSynchronisationTicked() const { return m_syncToggle.getToggleState(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static constexpr const char* title = "Programming Done";

private:
    void paintBottomBar (juce::Graphics& g);
    void paintInfoSign (juce::Graphics& g);
    void paintTexts (juce::Graphics& g);

    static constexpr int marginX = 15;
    static constexpr int marginY = 15;
    static constexpr int buttonWidth = 100;
    static constexpr int buttonHeight = 25;
    static constexpr int infoSide = 150;

    juce::Rectangle<int> m_bottomBar, m_heading, m_firstText, m_caption, m_secondText, m_infoSign;
    iosButton m_okButton { "OK" };
    juce::ToggleButton m_syncToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramDialog)
};

/** How the Program action asks whether to keep the amplifier synchronised: the real dialog,
    or a scripted answer in tests. */
class ProgrammingDoneDialog
{
public:
    virtual ~ProgrammingDoneDialog() = default;

    /** Shows "Programming Done" (centred over the component when given) and waits: 1 for OK
        with "Enable Synchronization" ticked, 0 for OK with it clear or for Escape. */
    virtual int show (juce::Component* centreAround) = 0;

    /** The real one: a ProgramDialog in a modal DialogWindow. */
    static ProgrammingDoneDialog& modal();
};
