#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The text a locked device stores in its Password element ("value") for this password on
    the amplifier with this serial number: CityHash64 (see CityHash64.h) over the password's
    UTF-8 bytes followed by the serial number's low byte, its low 32 bits in unsigned decimal.
    Amplifiers locked in the field hold texts made this way: the format must never change.

    It deters casual use, nothing more: 32 bits and only 256 salts. */
juce::String PasswordHashText (const juce::String& password, juce::uint32 serialNumber);

/** Locks a Device element about to be programmed: any Password child goes, and a new one,
    <Password value="hashText"/>, becomes its first child. */
void SetPasswordElement (juce::XmlElement& device, const juce::String& hashText);

/** The hash a Device element read back from an amplifier stores, or nothing when it has no
    Password child. The hash is the Password element's first attribute, whatever its name. */
std::optional<juce::String> StoredPasswordHash (const juce::XmlElement& device);
