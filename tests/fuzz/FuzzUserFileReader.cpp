// Any bytes in the application folder: reading them, and converting what parses as an old
// application, must neither crash nor hang.
#include "model/GpiSettingsConversion.h"
#include "model/UserFileReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = UserFileReader::Parse (juce::MemoryBlock (data, size));

    if (read.document != nullptr)
        for (auto* device : read.document->getChildWithTagNameIterator ("Device"))
            GpiSettingsConversion::ConvertFromRev529ControlSelection (device);

    return 0;
}
