// Any bytes as the body of the version service's answer: reading them must neither crash nor
// hang. The client hands on the result element written out as a document, and the revisions
// are read from that text: it must read back, with the revisions of the element as received,
// and only a result element of the version query's exact name gives revisions at all.
#include "FuzzCheck.h"
#include "update/ServiceInterface.h"
#include "update/Soap.h"

namespace
{
int revisionIn (const juce::XmlElement& result, const char* name)
{
    const auto* element = librarian::SOAP::ChildNamed (result, name);
    return librarian::ServiceInterface::ReadRevision (element != nullptr ? element->getAllSubText() : juce::String());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto document = librarian::SOAPClient::ResultDocument (juce::MemoryBlock (data, size));
    const auto versions = librarian::ServiceInterface::ReadVersions (document);

    auto root = librarian::SOAP::ParseStrictly ({ reinterpret_cast<const char*> (data), size });
    juce::XmlElement* received = nullptr;
    FUZZ_CHECK (document.isNotEmpty() == librarian::SOAP::SOAPDecode (root, &received));

    if (received == nullptr)
    {
        FUZZ_CHECK (! versions);
        return 0;
    }

    FUZZ_CHECK (librarian::SOAP::ParseStrictly (document.toStdString()) != nullptr);
    FUZZ_CHECK (versions.has_value() == (received->getTagName() == "KorvaGetVersionsAndInfoResult"));

    if (versions)
    {
        FUZZ_CHECK (versions->earliestCompatible == revisionIn (*received, "a:EarliestCompatibleVersion"));
        FUZZ_CHECK (versions->latest == revisionIn (*received, "a:LatestVersion"));
    }

    return 0;
}
