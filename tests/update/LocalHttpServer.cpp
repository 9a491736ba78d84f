/*
 * Serves HTTP on a loopback listener from its own thread. run waits for one connection at a time,
 * readRequest gathers a whole request into a Request, a copy is recorded under m_lock, and the
 * responder writes its answer through a Reply tied to that connection. The connection closes when
 * its socket is destroyed at the end of that loop pass. Reply's calls check the thread's exit
 * flag, so a responder learns to return once the destructor signals.
 */
#include "LocalHttpServer.h"

namespace
{
// Each wait on a socket lasts at most this long, so the loops see a stop request within about 20
// ms.
constexpr int pollMilliseconds = 20;
// 1 MiB: the most read while looking for the head, and the most body a Content-Length can ask for.
constexpr size_t maxRequestBytes = 1 << 20;
} // namespace

juce::StringArray LocalHttpServer::Request::headerLines() const
{
    // The break characters split on CR and on LF alone, so empty tokens between them are dropped;
    // index 0 is then the request line.
    auto lines = juce::StringArray::fromTokens (head, "\r\n", {});
    lines.removeEmptyStrings();
    lines.remove (0);
    return lines;
}

bool LocalHttpServer::Reply::send (const juce::String& bytes)
{
    if (m_server.threadShouldExit())
        return false;

    const auto size = (int) bytes.getNumBytesAsUTF8();
    // A partial write counts as failure; the size is in UTF-8 bytes, not characters.
    return m_connection.write (bytes.toRawUTF8(), size) == size;
}

bool LocalHttpServer::Reply::send (const juce::MemoryBlock& bytes)
{
    if (m_server.threadShouldExit())
        return false;

    return m_connection.write (bytes.getData(), (int) bytes.getSize()) == (int) bytes.getSize();
}

bool LocalHttpServer::Reply::pause (int milliseconds)
{
    m_server.wait (milliseconds); // woken early when the server stops
    // False when the server began stopping during the pause.
    return ! m_server.threadShouldExit();
}

LocalHttpServer::LocalHttpServer (Responder responder) : juce::Thread ("Local HTTP server"), m_responder (std::move (responder))
{
    // Port 0 lets the system pick a free port, read back by getHost; without a listener the thread
    // never starts.
    if (! m_listener.createListener (0, "127.0.0.1"))
        throw std::runtime_error ("cannot listen on 127.0.0.1");

    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    // Signalling and notifying first wakes a responder in pause, so stopThread can wait for run to
    // leave before the listener closes.
    signalThreadShouldExit();
    notify();
    stopThread (5000);
    m_listener.close();
}

juce::String LocalHttpServer::getHost() const { return "127.0.0.1:" + juce::String (m_listener.getBoundPort()); }

std::vector<LocalHttpServer::Request> LocalHttpServer::getRequests() const
{
    const juce::ScopedLock lock (m_lock);
    return m_requests;
}

juce::String LocalHttpServer::answer (int statusCode, const juce::String& body, const juce::StringArray& extraHeaders)
{
    juce::String text;
    // Content-Length counts UTF-8 bytes: a body of "é" gives 2.
    text << "HTTP/1.1 " << statusCode << " Status " << statusCode << "\r\n"
         << "Content-Type: text/xml; charset=utf-8\r\n"
         << "Content-Length: " << (int) body.getNumBytesAsUTF8() << "\r\n";

    for (const auto& header : extraHeaders)
        text << header << "\r\n";

    return text << "Connection: close\r\n\r\n"
                << body;
}

juce::MemoryBlock LocalHttpServer::binaryAnswer (int statusCode, const juce::MemoryBlock& body, const juce::String& contentType)
{
    juce::String head;
    head << "HTTP/1.1 " << statusCode << " Status " << statusCode << "\r\n"
         << "Content-Type: " << contentType << "\r\n"
         << "Content-Length: " << (int) body.getSize() << "\r\n"
         << "Connection: close\r\n\r\n";

    juce::MemoryBlock bytes (head.toRawUTF8(), head.getNumBytesAsUTF8());
    bytes.append (body.getData(), body.getSize());
    return bytes;
}

LocalHttpServer::Responder LocalHttpServer::always (const juce::String& bytes)
{
    return [bytes] (const Request&, Reply& reply)
    { reply.send (bytes); };
}

LocalHttpServer::Responder LocalHttpServer::always (const juce::MemoryBlock& bytes)
{
    return [bytes] (const Request&, Reply& reply)
    { reply.send (bytes); };
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        // Only 1 means a connection waits; time-outs and errors return to the exit check.
        if (m_listener.waitUntilReady (true, pollMilliseconds) != 1)
            continue;

        const std::unique_ptr<juce::StreamingSocket> connection (m_listener.waitForNextConnection());
        Request request;

        // A connection whose request could not be read whole is closed unrecorded.
        if (connection == nullptr || ! readRequest (*connection, request))
            continue;

        {
            const juce::ScopedLock lock (m_lock);
            // Recorded before the responder runs, so a test sees it while an answer still
            // trickles.
            m_requests.push_back (request);
        }

        Reply reply (*this, *connection);
        m_responder (request, reply);
    }
}

bool LocalHttpServer::readRequest (juce::StreamingSocket& connection, Request& request)
{
    juce::MemoryBlock received;
    std::optional<size_t> headEnd;
    size_t wanted = maxRequestBytes; // until the head tells the length of the body

    while (received.getSize() < wanted && ! threadShouldExit())
    {
        const auto ready = connection.waitUntilReady (true, pollMilliseconds);

        if (ready < 0)
            return false;

        if (ready == 0)
            continue;

        char buffer[4096];
        const auto count = connection.read (buffer, (int) sizeof (buffer), false);

        if (count <= 0)
            return false; // closed before the request was whole

        received.append (buffer, (size_t) count);

        if (! headEnd)
        {
            // Searched from the start after each read, since the blank line may straddle two
            // reads.
            const auto text = received.toString();
            const auto end = text.indexOf ("\r\n\r\n");

            if (end < 0)
                continue;

            headEnd = (size_t) end + 4;
            // Keeps the last header's CR LF, not the blank line.
            request.head = text.substring (0, end + 2);

            juce::int64 contentLength = 0;

            for (const auto& line : request.headerLines())
                if (line.startsWithIgnoreCase ("Content-Length:"))
                    contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            // Example: a head ending at byte 100 with Content-Length 10 gives 110; a missing,
            // unparsable or negative length gives 100.
            wanted = *headEnd + (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) maxRequestBytes, contentLength);
        }
    }

    // False when stopping, or when no head was found within 1 MiB.
    if (! headEnd || received.getSize() < wanted)
        return false;

    // Bytes past the body's length in the last read are dropped.
    request.body = juce::MemoryBlock (static_cast<const char*> (received.getData()) + *headEnd, wanted - *headEnd);
    return true;
}
