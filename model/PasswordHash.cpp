#include "model/PasswordHash.h"

#include "model/CityHash64.h"

juce::String PasswordHashText (const juce::String& password, juce::uint32 serialNumber)
{
    juce::MemoryOutputStream bytes;
    bytes.write (password.toRawUTF8(), password.getNumBytesAsUTF8());
    bytes.writeByte ((char) (serialNumber & 0xff));

    const auto hash = (juce::uint32) CityHash64 (bytes.getData(), bytes.getDataSize());
    return juce::String (hash);
}
