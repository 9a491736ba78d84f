#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Every message box the program shows goes through one of these, so that what follows a
    box can be tested without clicking. Windows use modal() unless a test hands them another. */
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    /** A notice with one OK button. */
    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) = 0;

    /** Two buttons ("OK"/"Cancel" when the texts are empty); true for the first. */
    virtual bool askTwoButtons (juce::MessageBoxIconType icon,
                                const juce::String& title,
                                const juce::String& text,
                                const juce::String& firstButton = {},
                                const juce::String& secondButton = {}) = 0;

    /** Three buttons ("Yes"/"No"/"Cancel" when the texts are empty): 1 for the first, 2 for
        the second, 0 for the third or Escape. */
    virtual int askThreeButtons (juce::MessageBoxIconType icon,
                                 const juce::String& title,
                                 const juce::String& text,
                                 const juce::String& firstButton = {},
                                 const juce::String& secondButton = {},
                                 const juce::String& thirdButton = {}) = 0;

    /** The real boxes: modal AlertWindows over the active window. */
    static MessageBoxes& modal();
};
