/*
 * Hashes a password and stores or reads the hash as the Password child of a device XML element.
 * The hash covers the password's UTF-8 bytes and the low byte of the serial number.
 */
#include "model/PasswordHash.h"

#include "model/CityHash64.h"
#include "model/XmlHelper.h"

namespace
{
const juce::Identifier passwordTag ("Password");
} // namespace

juce::String PasswordHashText (const juce::String& password, juce::uint32 serialNumber)
{
    juce::MemoryOutputStream bytes;
    bytes.write (password.toRawUTF8(), password.getNumBytesAsUTF8());
    bytes.writeByte ((char) (serialNumber & 0xff));

    // Keeps the low 32 bits of CityHash64 and writes them as decimal text.
    const auto hash = (juce::uint32) CityHash64 (bytes.getData(), bytes.getDataSize());
    return juce::String (hash);
}

void SetPasswordElement (juce::XmlElement& device, const juce::String& hashText)
{
    XmlHelper::RemoveChildrenWithTagName (device, passwordTag.toString());

    auto* password = new juce::XmlElement (passwordTag);
    password->setAttribute ("value", hashText);
    device.insertChildElement (password, 0);
}

std::optional<juce::String> StoredPasswordHash (const juce::XmlElement& device)
{
    // Reads the first attribute of the first Password child, which SetPasswordElement writes as
    // "value".
    if (const auto* password = device.getChildByName (passwordTag))
        return password->getAttributeValue (0);

    return std::nullopt;
}
