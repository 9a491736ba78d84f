#pragma once

#include <juce_core/juce_core.h>

/** What the bottom bar and the selected card show of the connected amplifier, decided from
    what the main window knows, so that the rules can be checked without a window or a device.
    One rule decides the Program button, whatever made the window look again. */
struct ConnectionView
{
    /** What the window knows at this moment. */
    struct Facts
    {
        int linkState = 0; ///< the link's ComState
        bool followedUp = false; ///< this connection's revision and serial number have been read
        bool cardCompatible = false; ///< a card is selected and can run on the connected model
        bool firmwareOlder = false; ///< the amplifier's firmware is older than ours, or unknown
        bool updateOffered = false; ///< the Program button offers a firmware update
        bool syncEnabled = false;
        bool sending = false; ///< a synchronisation transfer still goes out: the link is busy
    };

    /** The Program button while a transfer finishes after synchronisation was switched off. */
    static const juce::String sendingText;

    juce::String programText;
    bool programEnabled = false;
    bool getSettingsEnabled = false;

    static ConnectionView decide (const Facts& facts);

    /** The status line while no amplifier runs its application (link state not 7). */
    static juce::String disconnectedStatus (int linkState);

    /** The status line of a connection once it has been followed up. */
    static juce::String connectedStatus (const juce::String& modelName, juce::uint32 serialNumber, juce::uint32 revision);
};
