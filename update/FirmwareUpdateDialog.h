#pragma once

#include "update/WizardTiming.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AmploraCom;

/** Where the main window opens the firmware update wizard, so that what follows the wizard
    can be tested without clicking through it. Windows use modal() unless a test hands them
    another. */
class FirmwareUpdateDialog
{
public:
    virtual ~FirmwareUpdateDialog() = default;

    /** Walks the user through updating the amplifier on this link and returns when the
        wizard has closed: 1 after a completed update, else 0. */
    virtual int run (AmploraCom& link) = 0;

    /** The real wizard in its dialog, with the user's timing. */
    static FirmwareUpdateDialog& modal();
};

/** The wizard in a dialog titled "Firmware Update". While it is open, messages are
    dispatched in rounds and pending timers called after each, so that the link's state
    machine keeps running; the loop also ends when the program is quitting. */
class ModalFirmwareUpdateDialog : public FirmwareUpdateDialog
{
public:
    explicit ModalFirmwareUpdateDialog (const WizardTiming& timing = {}, juce::Component* centreAround = nullptr)
        : m_Timing (timing),
          m_CentreAround (centreAround)
    {
    }

    int run (AmploraCom& link) override;

private:
    const WizardTiming m_Timing;
    juce::Component::SafePointer<juce::Component> m_CentreAround;
};
