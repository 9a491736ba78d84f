// Any bytes read back as the amplifier's settings document: inflating and parsing them must
// stay within bounds and report a status, and a document that parses must build into a blob
// that parses back to the same element and revision, and write as a file that reads back.
#include "FuzzCheck.h"
#include "WritesAndReadsBack.h"
#include "device/SettingsBlob.h"
#include "model/SharedInfo.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = SettingsBlob::Parse (data, size);
    FUZZ_CHECK ((read.element != nullptr) == (read.status == SettingsBlob::Status::read));

    if (read.element == nullptr)
        return 0;

    const auto blob = SettingsBlob::Build (*read.element);
    const auto again = SettingsBlob::Parse (blob.getData(), blob.getSize());
    FUZZ_CHECK (again.status == SettingsBlob::Status::read && again.revision == SharedInfo::ProgramSvnRev);
    FUZZ_CHECK (again.element->isEquivalentTo (read.element.get(), false));
    checkWritesAndReadsBack (*read.element);

    return 0;
}
