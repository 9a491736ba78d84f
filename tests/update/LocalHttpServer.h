#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** An HTTP server on 127.0.0.1, on a port the system picks, for tests of HTTP clients. It
    serves one connection at a time on its own thread, keeps every request it read, and
    answers each with a responder that writes raw bytes, so a test can send anything a
    server might: a clean answer, a redirect, nothing at all, a trickle. Each answer ends by
    closing the connection. */
class LocalHttpServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String head; // request line and headers, as received (CR LF line ends)
        juce::MemoryBlock body; // Content-Length bytes after the head

        juce::String requestLine() const { return head.upToFirstOccurrenceOf ("\r\n", false, false); }
        juce::String path() const { return requestLine().fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false); }
        juce::StringArray headerLines() const; // without the request line
        juce::String bodyText() const { return body.toString(); }
    };

    /** Writes the answer to one request; both calls give false once the server is stopping,
        and the responder should then return. */
    class Reply
    {
    public:
        bool send (const juce::String& bytes);
        bool send (const juce::MemoryBlock& bytes);
        bool pause (int milliseconds);

    private:
        friend class LocalHttpServer;
        Reply (LocalHttpServer& server, juce::StreamingSocket& connection) : m_server (server), m_connection (connection) {}

        LocalHttpServer& m_server;
        juce::StreamingSocket& m_connection;
    };

    using Responder = std::function<void (const Request&, Reply&)>;

    explicit LocalHttpServer (Responder responder);
    ~LocalHttpServer() override;

    /** "127.0.0.1:port". */
    juce::String getHost() const;

    std::vector<Request> getRequests() const;

    /** A whole HTTP/1.1 answer: status line, Content-Type text/xml, Content-Length, any
        extra header lines, "Connection: close", and the body. */
    static juce::String answer (int statusCode, const juce::String& body, const juce::StringArray& extraHeaders = {});

    /** The same with a body of any bytes (text in another encoding, say), of this content type. */
    static juce::MemoryBlock binaryAnswer (int statusCode, const juce::MemoryBlock& body, const juce::String& contentType);

    /** A responder that sends the same bytes to every request. */
    static Responder always (const juce::String& bytes);
    static Responder always (const juce::MemoryBlock& bytes);

private:
    void run() override;
    bool readRequest (juce::StreamingSocket& connection, Request& request);

    juce::StreamingSocket m_listener;
    Responder m_responder;
    mutable juce::CriticalSection m_lock;
    std::vector<Request> m_requests;
};
