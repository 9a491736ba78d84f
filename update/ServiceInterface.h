#pragma once

#include "update/SoapClient.h"

#include <optional>

namespace librarian
{
/** What the version check found out (the result of CheckForUpdatesOnServer). */
enum ServerCheckResult
{
    UpToDate = 0,
    UpdateAvailable = 1, // a later revision than this program's exists
    UpdateRequired = 2, // this program is older than the earliest the service still supports
    ServerNotReached = 3, // no usable answer, or no service configured
};

/** Asks the version service once, in its constructor, which program revisions exist, and
    compares them with this program's. Blocks for up to the service's time-out; with no
    service host configured it asks nothing and the result is ServerNotReached at once. */
class ServiceInterface
{
public:
    /** Where the service is. The program takes it from the environment. */
    struct Service
    {
        juce::String host; // "name" or "name:port"; empty: no service, no request
        juce::String serviceNamespace = DefaultNamespace;
        int timeoutSeconds = 30;

        static constexpr const char* HostVariable = "AMPLORA_VERSION_SERVICE_HOST";
        static constexpr const char* NamespaceVariable = "AMPLORA_VERSION_SERVICE_NAMESPACE";
        static const juce::String DefaultNamespace; // "http://tempuri.org/"

        /** Host and namespace from HostVariable and NamespaceVariable (the default namespace
            when that one is unset or empty). */
        static Service FromEnvironment();
    };

    struct Versions
    {
        int earliestCompatible = 0;
        int latest = 0;
    };

    static const juce::String Path; // "TessoraService.svc"

    /** Asks the service named in the environment. */
    explicit ServiceInterface (int currentRevision);
    ServiceInterface (int currentRevision, const Service& service);

    /** Fetches the answer and reads both revisions from it; false when there is no usable answer. */
    bool GetVersionsAndInfoFromServer();

    /** A ServerCheckResult. */
    int CheckForUpdatesOnServer() const;

    int getEarliestCompatibleVersion() const { return m_earliestCompatible; }
    int getLatestVersion() const { return m_latest; }

    /** How the last exchange with the service went (notRun when no service is configured). */
    const HTTPStatus& getLastStatus() const { return m_lastStatus; }

    /** The revisions in a result document, or nothing when it is not the version result. A
        missing or non-numeric revision reads as 0. */
    static std::optional<Versions> ReadVersions (const juce::String& resultDocument);

    /** The leading decimal number of the trimmed text ("931 " gives 931, "12a" 12); 0 when there
        is none or when it lies outside the int range (String::getIntValue would wrap it). */
    static int ReadRevision (const juce::String& text);

private:
    SOAPClient m_client;
    HTTPStatus m_lastStatus;
    bool m_reached = false; // the answer was understood, and this program is not too old
    bool m_mustUpdate = false;
    bool m_updateAvailable = false;
    int m_earliestCompatible = 0;
    int m_latest = 0;
};
} // namespace librarian
