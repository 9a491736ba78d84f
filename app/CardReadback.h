#pragma once

#include "app/MessageBoxes.h"
#include "device/AmploraCom.h"
#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"

#include <functional>
#include <optional>

/** Reads a device card's settings back from the connected amplifier: checks the link, the
    firmware and the model, asks before replacing anything, reads, checks the password a
    locked device stores, and then replaces the card's Device element in place. Every
    refusal is told in a message box and leaves the element as it was.

    Message thread only; the read blocks it. Made for one readback at a time by the card. */
class CardReadback
{
public:
    /** What became of the card's element. */
    enum class Outcome
    {
        Unchanged, ///< refused, cancelled or failed
        DeviceTakenOver, ///< the element holds the device's settings and preset
        ResetToTemplate, ///< the device holds no preset: the element is its type's template
        PresetTakenOver ///< only the device's preset replaced the element's
    };

    /** Asks for the password of a locked device: the text, or nothing when the user gave up. */
    using PasswordPrompt = std::function<std::optional<juce::String>()>;

    /** The first firmware revision that can send its settings back. */
    static constexpr juce::uint32 FirstRevisionWithReadback = 778;

    /** stopSynchronisation runs once the user has agreed, before anything is read: it must
        switch synchronisation off and return only when no transfer reads the element any
        more. releaseDevice runs right before the element's content is replaced, and only
        then: whatever points into the element (the setup panels) must take what it still
        needs from it and let go. Every reference must outlive the readback. */
    CardReadback (AmploraCom& link,
                  const BinaryXmlWrapper& templates,
                  MessageBoxes& boxes,
                  PasswordPrompt askPassword,
                  std::function<void()> stopSynchronisation = {},
                  std::function<void()> releaseDevice = {});

    /** Reads the connected device into this card's element; info is the card's device type. */
    Outcome run (juce::XmlElement& device, const DeviceInfo& info);

private:
    /** The read element may replace the card's: the right model, and the password if any. */
    bool mayTakeOver (const juce::XmlElement& read, const DeviceInfo& info);
    void showReadFailed();
    void releaseDevice();

    AmploraCom& m_link;
    const BinaryXmlWrapper& m_templates;
    MessageBoxes& m_boxes;
    PasswordPrompt m_askPassword;
    std::function<void()> m_stopSynchronisation;
    std::function<void()> m_releaseDevice;
};
