#include "app/ConnectionView.h"

#include "device/BaseCom.h"

const juce::String ConnectionView::sendingText { "Sending..." };

ConnectionView ConnectionView::decide (const Facts& facts)
{
    ConnectionView view;
    const bool connected = facts.linkState == BaseCom::ConnectedToAppl;
    const bool firmwareOlder = facts.followedUp && facts.firmwareOlder; // known once followed up

    if (facts.syncEnabled)
        view.programText = "Sync Enabled";
    else if (facts.sending)
        view.programText = sendingText;
    else if (facts.updateOffered)
        view.programText = "Update Firmware";
    else
        view.programText = "Program";

    // An amplifier that needs our firmware can always be updated; anything else needs a
    // connection and a card the connected model can run.
    view.programEnabled = facts.updateOffered || (connected && (facts.cardCompatible || firmwareOlder));
    view.getSettingsEnabled = connected && (facts.cardCompatible || firmwareOlder);

    // While the last transfer still goes out, neither waits on the window for the link.
    if (facts.sending && ! facts.syncEnabled)
        view.programEnabled = view.getSettingsEnabled = false;

    return view;
}

juce::String ConnectionView::disconnectedStatus (int linkState)
{
    return linkState == BaseCom::ConnectedToBoot ? "Device is in update mode" : "No device connected";
}

juce::String ConnectionView::connectedStatus (const juce::String& modelName, juce::uint32 serialNumber, juce::uint32 revision)
{
    return "Connected to " + modelName + "\n" + "Serial Number: " + juce::String (serialNumber) + " " + "Rev:" + juce::String (revision);
}
