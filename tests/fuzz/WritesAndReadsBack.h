#pragma once

#include "FuzzCheck.h"
#include "device/SettingsBlob.h"
#include "model/UserFileReader.h"
#include "model/UserFileWriter.h"

/** What a reader of outside data returns must survive both ways the program writes XML: as a
    user file, and on one line in the amplifier's settings document. Each must read back as an
    equivalent element. */
inline void checkWritesAndReadsBack (const juce::XmlElement& element)
{
    const auto file = UserFileReader::Parse (UserFileWriter::ToText (element));
    FUZZ_CHECK (file.document != nullptr && file.document->isEquivalentTo (&element, false));

    const auto blob = SettingsBlob::Build (element);
    const auto settings = SettingsBlob::Parse (blob.getData(), blob.getSize());
    FUZZ_CHECK (settings.element != nullptr && settings.element->isEquivalentTo (&element, false));
}
