#pragma once

#include "device/SysexMessage.h"

/** Lets through only the answers the link waits for: any other command id is rejected. */
class SysexFilter
{
public:
    void AddAcceptedId (juce::uint8 commandId) { m_AcceptedIds.addIfNotAlreadyThere (commandId); }
    const juce::Array<juce::uint8>& GetAcceptedIds() const noexcept { return m_AcceptedIds; }

    /** Leaves an accepted message unchanged; rejects (command id 0, not valid) any other,
        and every message while the list is empty. */
    void filter (SysexMessage& message) const;

private:
    juce::Array<juce::uint8> m_AcceptedIds;
};
