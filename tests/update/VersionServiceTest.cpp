/*
 * Tests the update-check client against a local HTTP server. Each test gives the server a
 * responder that writes raw HTTP replies, builds a ServiceInterface for the server's host, and
 * then checks what was sent, the result CheckForUpdatesOnServer reports, and the outcome of the
 * last exchange. Small helpers build the SOAP answer from nested pieces: envelope wraps a body,
 * versionAnswer wraps a result element, and revisions supplies the two version elements. The
 * exchange already happens while the ServiceInterface is constructed, so requests are recorded
 * before any check is called. The fixture keeps no_proxy set to the loopback address for every
 * test.
 */
#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "support/TextEncodings.h"
#include "update/ServiceInterface.h"

#include <cstdlib>

namespace
{
using librarian::HTTPStatus;
using librarian::ServiceInterface;
using Outcome = HTTPStatus::Outcome;

// The revision the client compares against. An answer of 900/927 is up to date and 900/930 has a
// newer version. An earliest of 928 requires an update even when latest is 930, so the required
// check wins over the newer one.
constexpr int ownRevision = 927;
// The body's element namespace and the SOAPAction header are both derived from this value, as the
// first test spells out.
const juce::String serviceNamespace = "http://versions.example.invalid/";
const juce::String envelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// The envelope prefix is always "s". The client rejects an answer that binds the envelope to
// another prefix (case "another envelope prefix").
juce::String envelope (const juce::String& bodyContent)
{
    return "<s:Envelope xmlns:s=\"" + envelopeNamespace + "\"><s:Body>" + bodyContent + "</s:Body></s:Envelope>";
}

/** An answer as the service writes it, around the content of its result element. */
juce::String versionAnswer (const juce::String& resultContent, const juce::String& resultName = "KorvaGetVersionsAndInfoResult")
{
    // A resultName other than the default lets cases check that the result element is matched by
    // its exact name, case included. The prefix "a" that the version elements use is bound here.
    return envelope ("<KorvaGetVersionsAndInfoResponse xmlns=\"" + serviceNamespace + "\"><" + resultName
                     + " xmlns:a=\"http://versions.example.invalid/data\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
                     + resultContent + "</" + resultName + "></KorvaGetVersionsAndInfoResponse>");
}

// Both texts go into the elements verbatim, so cases can put blanks, words or over-long numbers
// where the revisions belong.
juce::String revisions (const juce::String& earliest, const juce::String& latest)
{
    return "<a:EarliestCompatibleVersion>" + earliest + "</a:EarliestCompatibleVersion><a:LatestVersion>" + latest + "</a:LatestVersion>";
}

juce::String okAnswer (const juce::String& body) { return LocalHttpServer::answer (200, body); }

// The time-out is in seconds; the failure test passes 1 to keep each wait short.
ServiceInterface::Service serviceAt (const juce::String& host, int timeoutSeconds)
{
    ServiceInterface::Service service;
    service.host = host;
    service.serviceNamespace = serviceNamespace;
    service.timeoutSeconds = timeoutSeconds;
    return service;
}

/** Sets an environment variable for one scope and puts back what was there. */
class ScopedEnvironment
{
public:
    // Only the pointer to the name is kept, not a copy, so the name must stay alive until the
    // destructor runs.
    ScopedEnvironment (const char* name, const char* value) : m_name (name)
    {
        // The old value is copied into a string, because the text getenv points to may not survive
        // the setenv that follows.
        if (const auto* old = std::getenv (name))
            m_old = old;

        // A null value removes the variable instead of setting it to an empty string. The
        // environment test needs both an unset variable and an empty one.
        value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name);
    }

    // Puts the saved value back, or removes the variable if it had none before.
    ~ScopedEnvironment() { m_old ? ::setenv (m_name, m_old->c_str(), 1) : ::unsetenv (m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/** The test server is local: a proxy named in the environment must not stand in between. */
class VersionService : public ::testing::Test
{
    // As a member it is set before each test body runs and restored after it.
    const ScopedEnvironment m_noProxy { "no_proxy", "127.0.0.1" };
};
} // namespace

TEST_F (VersionService, AsksWithOnePostOfTheOneLineEnvelopeAndTheQuotedAction)
{
    // always gives the same reply to every request, so any extra request would still be answered
    // and show up in the count.
    LocalHttpServer server (LocalHttpServer::always (okAnswer (versionAnswer (revisions ("900", "927")))));
    const ServiceInterface service (ownRevision, serviceAt (server.getHost(), 10));

    const auto requests = server.getRequests();
    // The service posts exactly once while it is being built; CheckForUpdatesOnServer is called
    // only afterwards.
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests.front();

    EXPECT_EQ (request.requestLine(), "POST /TessoraService.svc HTTP/1.1");
    // The body must be exactly one line, with a self-closing request element in the service
    // namespace.
    EXPECT_EQ (request.bodyText(),
               "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
               "<KorvaGetVersionsAndInfo xmlns=\"http://versions.example.invalid/\"/></s:Body></s:Envelope>");

    const auto headers = request.headerLines();
    // Counts header lines that begin with a name, ignoring case, so a header sent twice in any
    // spelling is caught.
    const auto count = [&headers] (const juce::String& start)
    {
        int found = 0;

        for (const auto& line : headers)
            found += line.startsWithIgnoreCase (start) ? 1 : 0;

        return found;
    };

    // The false makes the match case-sensitive. The action is the namespace followed by a fixed
    // interface path and the method name, all in quotes.
    EXPECT_TRUE (headers.contains ("SOAPAction: \"http://versions.example.invalid/ITessoraService/KorvaGetVersionsAndInfo\"", false)) << request.head;
    EXPECT_TRUE (headers.contains ("Content-Type: text/xml; charset=utf-8", false)) << request.head;
    EXPECT_TRUE (headers.contains ("Host: " + server.getHost())) << request.head;
    EXPECT_EQ (count ("SOAPAction:"), 1);
    EXPECT_EQ (count ("Content-Type:"), 1);
    EXPECT_EQ (count ("Content-Length:"), 1);
    // Content-Length must equal the body bytes the server actually received. This check ignores
    // case, unlike the ones above.
    EXPECT_TRUE (headers.contains ("Content-Length: " + juce::String (request.body.getSize()), true)) << request.head;

    // The result comes from the answer fetched at construction; 927 is both latest and own, so it
    // is up to date.
    EXPECT_EQ (service.CheckForUpdatesOnServer(), librarian::UpToDate);
    EXPECT_EQ (service.getLastStatus().outcome, Outcome::answered);
    EXPECT_EQ (service.getLastStatus().statusCode, 200);
}

TEST_F (VersionService, EachAnswerGivesItsResult)
{
    // Pads an answer with blanks to exactly size UTF-8 bytes. For example, a 400-byte answer
    // padded to 512 gets 112 blanks, which checks the limit byte for byte.
    const auto padded = [] (int size)
    {
        const auto answer = versionAnswer (revisions ("900", "930"));
        return answer + juce::String::repeatedString (" ", size - (int) answer.getNumBytesAsUTF8());
    };

    // The first request gets a 302 to /moved; the request that follows it there gets the answer.
    const auto redirectOnce = [] (const LocalHttpServer::Request& request, LocalHttpServer::Reply& reply)
    {
        if (request.path() == "/moved")
            reply.send (okAnswer (versionAnswer (revisions ("900", "930"))));
        else
            reply.send (LocalHttpServer::answer (302, {}, { "Location: /moved" }));
    };

    // earliest and latest default to 0, which is what the service reports whenever it did not read
    // both versions.
    struct Case
    {
        const char* name;
        LocalHttpServer::Responder responder;
        int result;
        int earliest = 0;
        int latest = 0;
    };

    const auto body = [] (const juce::String& text)
    { return LocalHttpServer::always (okAnswer (text)); };
    const auto byteOrderMark = juce::String::fromUTF8 ("\xEF\xBB\xBF");

    // The first group parses. Missing, non-numeric or out-of-range versions read as 0, which
    // leaves the client up to date. The second group is no answer at all: faults, wrong names,
    // wrong prefixes, truncated or non-XML bodies, markup the parser cannot finish, and bodies
    // over the limit.
    const Case cases[] = {
        { "up to date", body (versionAnswer (revisions ("900", "927"))), librarian::UpToDate, 900, 927 },
        { "newer exists", body (versionAnswer (revisions ("900", "930"))), librarian::UpdateAvailable, 900, 930 },
        { "too old", body (versionAnswer (revisions ("928", "900"))), librarian::UpdateRequired, 928, 900 },
        { "too old, and newer exists", body (versionAnswer (revisions ("928", "930"))), librarian::UpdateRequired, 928, 930 },
        { "blanks around the numbers", body (versionAnswer (revisions ("\n 900\t", " 931 "))), librarian::UpdateAvailable, 900, 931 },
        { "a number with text after it", body (versionAnswer (revisions ("900", "930 beta"))), librarian::UpdateAvailable, 900, 930 },
        { "version elements missing", body (versionAnswer ({})), librarian::UpToDate, 0, 0 },
        { "version elements not numbers", body (versionAnswer (revisions ("soon", "x930"))), librarian::UpToDate, 0, 0 },
        { "numbers too large for an int", body (versionAnswer (revisions ("4294968224", "99999999999"))), librarian::UpToDate, 0, 0 },
        { "a prefix other than the one written", body (versionAnswer ("<b:EarliestCompatibleVersion>928</b:EarliestCompatibleVersion><b:LatestVersion>930</b:LatestVersion>")), librarian::UpToDate, 0, 0 },
        { "text beside the response element", body (envelope ("\n note <KorvaGetVersionsAndInfoResponse><KorvaGetVersionsAndInfoResult xmlns:a=\"x\">" + revisions ("900", "930") + "</KorvaGetVersionsAndInfoResult></KorvaGetVersionsAndInfoResponse>")), librarian::UpdateAvailable, 900, 930 },
        { "with declaration and line breaks", body ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + versionAnswer (revisions ("900", "930")).replace ("><", ">\r\n  <")), librarian::UpdateAvailable, 900, 930 },
        { "starting with a byte-order mark", body (byteOrderMark + versionAnswer (revisions ("900", "930"))), librarian::UpdateAvailable, 900, 930 },
        { "a byte-order mark before the declaration", body (byteOrderMark + "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + versionAnswer (revisions ("928", "930"))), librarian::UpdateRequired, 928, 930 },
        { "a redirect", redirectOnce, librarian::UpdateAvailable, 900, 930 },
        { "exactly the largest answer read", body (padded (librarian::HTTP::MaxResponseBytes)), librarian::UpdateAvailable, 900, 930 },

        { "a SOAP fault", LocalHttpServer::always (LocalHttpServer::answer (500, envelope ("<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang=\"en-US\">The action is unknown.</faultstring></s:Fault>"))), librarian::ServerNotReached },
        { "a wrongly named result element", body (versionAnswer (revisions ("900", "930"), "KorvaGetVersionsResult")), librarian::ServerNotReached },
        { "a result element named in other case", body (versionAnswer (revisions ("900", "930"), "korvaGetVersionsAndInfoResult")), librarian::ServerNotReached },
        { "no response element", body (envelope ("<KorvaGetVersionsAndInfoResult>" + revisions ("900", "930") + "</KorvaGetVersionsAndInfoResult>")), librarian::ServerNotReached },
        { "another envelope prefix", body (versionAnswer (revisions ("900", "930")).replace ("s:", "soap:")), librarian::ServerNotReached },
        { "an answer cut off", body (versionAnswer (revisions ("900", "930")).dropLastCharacters (20)), librarian::ServerNotReached },
        { "not XML", body ("Service Unavailable"), librarian::ServerNotReached },
        { "an empty body", body ({}), librarian::ServerNotReached },
        { "an HTML error page", LocalHttpServer::always (LocalHttpServer::answer (404, "<html><body><h1>Not Found</h1></body></html>")), librarian::ServerNotReached },
        { "markup that hangs the parser", body (versionAnswer ("<a:LatestVersion><?x?>930</a:LatestVersion>")), librarian::ServerNotReached },
        { "a self-referencing entity", body ("<!DOCTYPE s:Envelope [<!ENTITY e \"&e;\">]>" + versionAnswer (revisions ("900", "&e;"))), librarian::ServerNotReached },
        { "one byte over the largest answer read", body (padded (librarian::HTTP::MaxResponseBytes + 1)), librarian::ServerNotReached },
    };

    // Each case gets a fresh server and service, so no state carries over from the one before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server (c.responder);
        const ServiceInterface service (ownRevision, serviceAt (server.getHost(), 10));

        EXPECT_EQ (service.CheckForUpdatesOnServer(), c.result);
        // Versions are checked in failure cases too, and there they must come back as 0.
        EXPECT_EQ (service.getEarliestCompatibleVersion(), c.earliest);
        EXPECT_EQ (service.getLatestVersion(), c.latest);
    }
}

// An answer is read in UTF-8, with or without a byte-order mark, and in UTF-16 of either byte
// order with its mark; other bytes are no answer, as before.
TEST_F (VersionService, AnswersInUtf8OrUtf16WithItsMarkAreRead)
{
    // Puts an XML declaration with the given encoding name in front, to show that its spelling and
    // case do not matter.
    const auto declared = [] (const char* encoding)
    { return juce::String ("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\r\n" + versionAnswer (revisions ("900", "930")); };
    const auto plain = versionAnswer (revisions ("900", "930"));
    // Text beyond ASCII, and beyond the 16-bit plane, on the way to the revisions.
    const auto wide = versionAnswer ("<a:Note>" + juce::String::fromUTF8 ("Caf\xC3\xA9 \xF0\x9F\x94\x8A") + "</a:Note>" + revisions ("900", "930"));
    using namespace TextEncodings;
    // Encode's last argument says whether to write the byte-order mark.
    const auto utf16 = Encoding::utf16LittleEndian, utf16BigEndian = Encoding::utf16BigEndian, utf8 = Encoding::utf8;

    const struct
    {
        const char* name;
        juce::MemoryBlock body;
        int result;
    } cases[] = {
        { "UTF-8", Encode (plain, utf8, false), librarian::UpdateAvailable },
        { "UTF-8 with its mark", Encode (plain, utf8, true), librarian::UpdateAvailable },
        { "UTF-16, little-endian", Encode (plain, utf16, true), librarian::UpdateAvailable },
        { "UTF-16, big-endian", Encode (plain, utf16BigEndian, true), librarian::UpdateAvailable },
        { "UTF-16 declared so, little-endian", Encode (declared ("utf-16"), utf16, true), librarian::UpdateAvailable },
        { "UTF-16 declared so, big-endian", Encode (declared ("UTF-16"), utf16BigEndian, true), librarian::UpdateAvailable },
        { "UTF-16 beyond ASCII", Encode (wide, utf16, true), librarian::UpdateAvailable },
        { "UTF-16 beyond ASCII, big-endian", Encode (wide, utf16BigEndian, true), librarian::UpdateAvailable },
        { "UTF-8 beyond ASCII", Encode (wide, utf8, false), librarian::UpdateAvailable },

        { "UTF-16 without its mark", Encode (plain, utf16, false), librarian::ServerNotReached },
        { "UTF-16 without its mark, big-endian", Encode (plain, utf16BigEndian, false), librarian::ServerNotReached },
        { "UTF-16 cut inside a unit", WithoutLast (Encode (plain, utf16, true), 1), librarian::ServerNotReached },
        { "UTF-16 cut off", WithoutLast (Encode (plain, utf16, true), 40), librarian::ServerNotReached },
        { "UTF-16 ending in half a pair", WithBytes (Encode (plain, utf16, true), 0x3D, 0xD8), librarian::ServerNotReached },
        { "UTF-16 with a lone second half", WithBytes (Encode (plain, utf16BigEndian, true), 0xDC, 0x00), librarian::ServerNotReached },
        { "UTF-16 pair cut in half", WithoutLast (Encode (plain + juce::String::fromUTF8 ("\xF0\x9F\x94\x8A"), utf16, true), 2), librarian::ServerNotReached },
        { "UTF-16 holding a zero", WithBytes (Encode (plain, utf16, true), 0x00, 0x00), librarian::ServerNotReached },
        { "only a UTF-16 mark", Encode ({}, utf16, true), librarian::ServerNotReached },
    };

    // The header names utf-16 for every case, so the results show that decoding follows the bytes:
    // a UTF-8 body without a mark is read, but a UTF-16 body without one is not.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server (LocalHttpServer::always (LocalHttpServer::binaryAnswer (200, c.body, "text/xml; charset=utf-16")));
        const ServiceInterface service (ownRevision, serviceAt (server.getHost(), 10));

        EXPECT_EQ (service.CheckForUpdatesOnServer(), c.result);
        // Latest is 930 only when the answer was read, and 0 otherwise.
        EXPECT_EQ (service.getLatestVersion(), c.result == librarian::UpdateAvailable ? 930 : 0);
    }
}

TEST_F (VersionService, AFailedExchangeIsNotReachedAndSaysWhy)
{
    // A valid answer that takes seconds to arrive: read whole, it would report a newer version.
    const auto trickle = [] (const LocalHttpServer::Request&, LocalHttpServer::Reply& reply)
    {
        // The reply is over 6000 characters, sent 300 at a time with a 100 ms pause after each.
        // That is at least 21 rounds, over 2 s, against a 1 s time-out, so the limit bounds the
        // whole exchange and not just the gaps between bytes.
        const auto body = versionAnswer (revisions ("900", "930")) + juce::String::repeatedString (" ", 6000);
        const auto text = okAnswer (body);

        // Stops as soon as sending or pausing reports false.
        for (int start = 0; start < text.length(); start += 300)
            if (! reply.send (text.substring (start, start + 300)) || ! reply.pause (100))
                return;
    };

    const auto silent = [] (const LocalHttpServer::Request&, LocalHttpServer::Reply& reply)
    {
        // Never writes anything; it only waits until pause reports false.
        while (reply.pause (1000))
        {
        }
    };

    const auto headOnly = [] (const LocalHttpServer::Request&, LocalHttpServer::Reply& reply)
    {
        // The head promises 400 bytes, but only 11 follow before the server falls silent.
        reply.send ("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n<s:Envelope");
        while (reply.pause (1000))
        {
        }
    };

    // The declared length alone already exceeds the limit.
    const auto large = okAnswer (juce::String::repeatedString ("x", librarian::HTTP::MaxResponseBytes + 100));
    // There is no length header and the connection closes at the end, so the limit must be
    // enforced while reading: four times the limit would otherwise arrive.
    const auto largeWithoutLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + juce::String::repeatedString ("x", 4 * librarian::HTTP::MaxResponseBytes);
    // The promised 2000 bytes are more than the answer holds, and the connection then closes, so
    // the read ends early as broken rather than timing out.
    const auto cutShort = "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n" + versionAnswer (revisions ("900", "930"));

    // Each redirect appends an "x" to the path, so no location repeats and only the redirect count
    // can stop the chain.
    const auto redirectForever = [] (const LocalHttpServer::Request& request, LocalHttpServer::Reply& reply)
    {
        reply.send (LocalHttpServer::answer (302, {}, { "Location: " + request.path() + "x" }));
    };

    struct Case
    {
        const char* name;
        LocalHttpServer::Responder responder;
        Outcome outcome;
        // The number of requests the server should see; the redirect case expects the first post
        // plus MaxRedirects follow-ups.
        size_t requests = 1;
    };

    const Case cases[] = {
        { "a silent server", silent, Outcome::timedOut },
        { "a server that stops after the head", headOnly, Outcome::timedOut },
        { "a server that trickles", trickle, Outcome::timedOut },
        { "an answer longer than the limit", LocalHttpServer::always (large), Outcome::tooLarge },
        { "an answer without length running over the limit", LocalHttpServer::always (largeWithoutLength), Outcome::tooLarge },
        { "an answer cut short", LocalHttpServer::always (cutShort), Outcome::broken },
        { "endless redirects", redirectForever, Outcome::tooManyRedirects, 1 + librarian::HTTP::MaxRedirects },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server (c.responder);
        // A 1-second time-out keeps the three waiting cases short.
        const ServiceInterface service (ownRevision, serviceAt (server.getHost(), 1));

        EXPECT_EQ (service.CheckForUpdatesOnServer(), librarian::ServerNotReached);
        EXPECT_EQ (service.getLastStatus().outcome, c.outcome);
        EXPECT_EQ (server.getRequests().size(), c.requests);
    }
}

TEST_F (VersionService, RedirectsArePostedAgainToWhereTheyPoint)
{
    // host is captured by reference and filled in after the server starts, since the port is known
    // only then. The responder reads it only once a request arrives.
    juce::String host;
    LocalHttpServer server ([&host] (const LocalHttpServer::Request& request, LocalHttpServer::Reply& reply)
                            {
                                if (request.path() == "/TessoraService.svc")
                                    reply.send (LocalHttpServer::answer (302, {}, { "Location: http://" + host + "/v2/moved" }));
                                else if (request.path() == "/v2/moved")
                                    reply.send (LocalHttpServer::answer (307, {}, { "Location: again" }));
                                else
                                    reply.send (okAnswer (versionAnswer (revisions ("900", "930")))); });
    host = server.getHost();

    const ServiceInterface service (ownRevision, serviceAt (host, 10));
    EXPECT_EQ (service.CheckForUpdatesOnServer(), librarian::UpdateAvailable);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[1].requestLine(), "POST /v2/moved HTTP/1.1");
    EXPECT_EQ (requests[2].requestLine(), "POST /v2/again HTTP/1.1");

    for (const auto& request : requests)
    {
        // Every hop re-sends the identical body and content type, whether it was a 302 or a 307.
        EXPECT_EQ (request.body, requests[0].body);
        EXPECT_TRUE (request.headerLines().contains ("Content-Type: text/xml; charset=utf-8")) << request.head;
    }
}

TEST_F (VersionService, ARefusedPortIsNotReached)
{
    // Binding to port 0 takes a free port. Closing it straight away leaves a port with no
    // listener, so the connection is refused.
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto host = "127.0.0.1:" + juce::String (closed.getBoundPort());
    closed.close();

    const ServiceInterface service (ownRevision, serviceAt (host, 10));

    EXPECT_EQ (service.CheckForUpdatesOnServer(), librarian::ServerNotReached);
    EXPECT_EQ (service.getLastStatus().outcome, Outcome::notConnected);
}

TEST_F (VersionService, TheServiceIsTheOneTheEnvironmentNames)
{
    LocalHttpServer server (LocalHttpServer::always (okAnswer (versionAnswer (revisions ("900", "930")))));

    {
        const ScopedEnvironment host (ServiceInterface::Service::HostVariable, server.getHost().toRawUTF8());
        const ScopedEnvironment space (ServiceInterface::Service::NamespaceVariable, "urn:versions:");
        // Without a Service argument, the host and namespace come from the two environment
        // variables.
        const ServiceInterface service (ownRevision);

        EXPECT_EQ (service.CheckForUpdatesOnServer(), librarian::UpdateAvailable);
        ASSERT_EQ (server.getRequests().size(), 1u);
        // The namespace from the environment is used as given, without a separator added, in both
        // the action and the body.
        EXPECT_TRUE (server.getRequests()[0].headerLines().contains ("SOAPAction: \"urn:versions:ITessoraService/KorvaGetVersionsAndInfo\""));
        EXPECT_TRUE (server.getRequests()[0].bodyText().contains ("<KorvaGetVersionsAndInfo xmlns=\"urn:versions:\"/>"));
    }

    {
        const ScopedEnvironment host (ServiceInterface::Service::HostVariable, server.getHost().toRawUTF8());
        const ScopedEnvironment space (ServiceInterface::Service::NamespaceVariable, nullptr);

        // An unset namespace variable falls back to DefaultNamespace.
        EXPECT_EQ (ServiceInterface::Service::FromEnvironment().serviceNamespace, ServiceInterface::Service::DefaultNamespace);
    }

    // A host that is absent, empty or only blanks counts as not set: nothing is posted and the
    // outcome is notRun.
    for (const auto* unset : { static_cast<const char*> (nullptr), "", "  " })
    {
        const ScopedEnvironment host (ServiceInterface::Service::HostVariable, unset);
        const ServiceInterface service (ownRevision);

        EXPECT_EQ (service.CheckForUpdatesOnServer(), librarian::ServerNotReached);
        EXPECT_EQ (service.getLastStatus().outcome, Outcome::notRun);
    }

    // Only the first block reached the server.
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST_F (VersionService, RevisionsAreWholeNumbersWithinTheIntRange)
{
    // Leading whitespace and zeros and a sign are accepted, and reading stops at the first
    // non-digit, so "9 31" gives 9. Any value outside the int range gives 0 rather than being
    // clamped. For example, 4294968224 is 2^32 + 928, which would otherwise mark the client as too
    // old.
    const std::pair<const char*, int> cases[] = {
        { "931", 931 },
        { " 931 ", 931 },
        { "\r\n\t931\n", 931 },
        { "000000000000000000000931", 931 },
        { "931abc", 931 },
        { "-5", -5 },
        { "+7", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "", 0 },
        { "abc", 0 },
        { "-", 0 },
        { "9 31", 9 },
        { "2147483648", 0 },
        { "-2147483649", 0 },
        { "4294968224", 0 }, // wraps to 928 in a 32-bit reading
        { "99999999999", 0 },
        { "99999999999999999999999999", 0 },
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (ServiceInterface::ReadRevision (text), value) << "\"" << text << "\"";
}
