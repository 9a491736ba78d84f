/*
 * Reads the service's location from the environment, asks the version service once in the
 * constructor, and turns the two revisions it answers into a ServerCheckResult. The constructor
 * calls GetVersionsAndInfoFromServer, which sends the request through the SOAP client and passes
 * the result document to ReadVersions. ReadVersions then hands each revision's text to
 * ReadRevision. CheckForUpdatesOnServer only reads the flags the constructor left, so it never
 * contacts the service again.
 */
#include "update/ServiceInterface.h"

#include "update/Soap.h"

namespace librarian
{
const juce::String ServiceInterface::Service::DefaultNamespace = "http://tempuri.org/";
const juce::String ServiceInterface::Path = "TessoraService.svc";

ServiceInterface::Service ServiceInterface::Service::FromEnvironment()
{
    Service service;
    // An unset variable gives an empty host, which later skips the request entirely.
    service.host = juce::SystemStats::getEnvironmentVariable (HostVariable, {}).trim();
    service.serviceNamespace = juce::SystemStats::getEnvironmentVariable (NamespaceVariable, {}).trim();

    if (service.serviceNamespace.isEmpty())
        service.serviceNamespace = DefaultNamespace;

    return service;
}

ServiceInterface::ServiceInterface (int currentRevision) : ServiceInterface (currentRevision, Service::FromEnvironment()) {}

ServiceInterface::ServiceInterface (int currentRevision, const Service& service)
    : m_client (service.host, service.serviceNamespace, Path, service.timeoutSeconds)
{
    m_reached = GetVersionsAndInfoFromServer();

    if (! m_reached)
        return;

    // For example, with current revision 10 and earliest compatible 12, the program must update,
    // and clearing m_reached keeps the check from ever reporting UpToDate.
    if (m_earliestCompatible > currentRevision)
    {
        m_mustUpdate = true;
        m_reached = false;
    }

    // This is still set when an update is required, but CheckForUpdatesOnServer tests m_mustUpdate
    // first. With current 10 and latest 15, the result is UpdateAvailable; with latest 10, it is
    // UpToDate.
    m_updateAvailable = m_latest > currentRevision;
}

bool ServiceInterface::GetVersionsAndInfoFromServer()
{
    // Without a service the program starts at once rather than waiting on a name lookup.
    if (m_client.getHost().isEmpty())
        return false;

    juce::String result;
    // Any failure leaves the result document empty, and ReadVersions then gives nothing.
    // m_lastStatus keeps the reason.
    const auto versions = ReadVersions (m_client.GetVersionsAndInfo (result, m_lastStatus));

    if (! versions)
        return false;

    m_earliestCompatible = versions->earliestCompatible;
    m_latest = versions->latest;
    return true;
}

int ServiceInterface::CheckForUpdatesOnServer() const
{
    if (m_mustUpdate)
        return UpdateRequired;

    if (m_updateAvailable)
        return UpdateAvailable;

    return m_reached ? UpToDate : ServerNotReached;
}

std::optional<ServiceInterface::Versions> ServiceInterface::ReadVersions (const juce::String& resultDocument)
{
    if (resultDocument.isEmpty())
        return std::nullopt;

    const auto result = SOAP::ParseStrictly (resultDocument.toStdString());

    // The tag is compared without a prefix, while the revision children below are looked up with
    // their "a:" prefix, exactly as the service writes them.
    if (result == nullptr || result->getTagName() != "KorvaGetVersionsAndInfoResult")
        return std::nullopt;

    const auto revisionIn = [&result] (const char* name)
    {
        const auto* element = SOAP::ChildNamed (*result, name);
        // A missing child reads as empty text, which gives 0.
        return ReadRevision (element != nullptr ? element->getAllSubText() : juce::String());
    };

    return Versions { revisionIn ("a:EarliestCompatibleVersion"), revisionIn ("a:LatestVersion") };
}

int ServiceInterface::ReadRevision (const juce::String& text)
{
    auto rest = text.trim();
    const bool negative = rest.startsWithChar ('-');

    if (negative || rest.startsWithChar ('+'))
        rest = rest.substring (1);

    // Read as 64-bit, with any further digits only noting that the number is too long.
    juce::int64 magnitude = 0;
    bool tooLong = false;

    // The loop stops at the first non-digit: "12a" reads 1 and 2 and stops at 'a'.
    for (auto c = rest.getCharPointer(); *c >= '0' && *c <= '9'; ++c)
    {
        // Once past int max + 1, no more digits are added, so magnitude stays below about 2.2e10
        // and the int64 cannot overflow. "21474836480" still adds its 11th digit and fails the
        // range check below.
        if (magnitude > (juce::int64) std::numeric_limits<int>::max() + 1)
            tooLong = true;
        else
            magnitude = magnitude * 10 + (*c - '0');
    }

    // The sign goes on last, so "-2147483648", whose magnitude exceeds int max, still reads as int
    // min.
    const auto value = negative ? -magnitude : magnitude;

    if (tooLong || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;

    return (int) value;
}
} // namespace librarian
