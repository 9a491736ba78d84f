#include "update/Http.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace librarian
{
namespace
{
    using Outcome = HTTPStatus::Outcome;

    /** Cancels the current web stream once a whole exchange outlasts its time. curl's own
        time-outs bound only the connection and stalls below a rate, not a server that keeps
        trickling bytes. */
    class ExchangeDeadline
    {
    public:
        explicit ExchangeDeadline (int milliseconds) : m_watcher ([this, milliseconds]
                                                                  { waitFor (milliseconds); }) {}

        ~ExchangeDeadline() { finish(); }

        /** The stream to cancel when the time runs out; set it to null before the stream goes. */
        void watch (juce::WebInputStream* stream)
        {
            const std::lock_guard<std::mutex> lock (m_mutex);
            m_stream = stream;

            if (m_expired && stream != nullptr)
                stream->cancel();
        }

        /** Stops watching; true when the time ran out first. */
        bool finish()
        {
            {
                const std::lock_guard<std::mutex> lock (m_mutex);
                m_finished = true;
            }

            m_wakeUp.notify_one();

            if (m_watcher.joinable())
                m_watcher.join();

            return m_expired;
        }

    private:
        void waitFor (int milliseconds)
        {
            std::unique_lock<std::mutex> lock (m_mutex);

            if (m_wakeUp.wait_for (lock, std::chrono::milliseconds (milliseconds), [this]
                                   { return m_finished; }))
                return;

            m_expired = true;

            // Ends a blocking connect or read on the other thread.
            if (m_stream != nullptr)
                m_stream->cancel();
        }

        std::mutex m_mutex;
        std::condition_variable m_wakeUp;
        juce::WebInputStream* m_stream = nullptr;
        bool m_finished = false;
        bool m_expired = false;
        std::thread m_watcher; // last: it starts once the fields above exist
    };

    bool isRedirect (int statusCode) { return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308; }

    /** Where a Location header points, seen from the URL that sent it. */
    juce::String redirectTarget (const juce::String& from, const juce::String& location)
    {
        if (location.startsWithIgnoreCase ("http://") || location.startsWithIgnoreCase ("https://"))
            return location;

        const auto pathStart = from.indexOfChar (from.indexOf ("://") + 3, '/');
        const auto origin = pathStart < 0 ? from : from.substring (0, pathStart);

        if (location.startsWith ("//"))
            return from.upToFirstOccurrenceOf ("//", false, false) + location;

        if (location.startsWithChar ('/'))
            return origin + location;

        return from.substring (0, juce::jmax (origin.length(), from.lastIndexOfChar ('/'))) + "/" + location;
    }

    /** Reads the answer's body, one byte over the limit at most. */
    Outcome receive (juce::WebInputStream& stream, juce::MemoryBlock& body)
    {
        if (stream.getTotalLength() > HTTP::MaxResponseBytes)
            return Outcome::tooLarge;

        stream.readIntoMemoryBlock (body, HTTP::MaxResponseBytes + 1);

        if ((int) body.getSize() > HTTP::MaxResponseBytes)
            return Outcome::tooLarge;

        return stream.isError() ? Outcome::broken : Outcome::answered;
    }
} // namespace

bool HTTP::Request (const juce::String& soapAction,
                    const juce::String& body,
                    juce::MemoryBlock& response,
                    const juce::String& host,
                    const juce::String& path,
                    int timeoutSeconds,
                    HTTPStatus& status)
{
    const auto headers = "SOAPAction: \"" + soapAction + "\"\r\nContent-Type: text/xml; charset=utf-8\r\n";
    auto address = "http://" + host + "/" + path;

    // Neither curl's connection time-out (the deadline bounds everything, so a slow exchange
    // always ends as timed out) nor its redirects: it cannot send a POST body again after a
    // 307, and after a 302 it sends a GET that still announces the body's length.
    ExchangeDeadline deadline (juce::jlimit (0, std::numeric_limits<int>::max() / 1000, timeoutSeconds) * 1000);
    juce::MemoryBlock received;
    std::optional<Outcome> outcome; // none while redirected

    for (int redirects = 0; ! outcome && redirects <= MaxRedirects; ++redirects)
    {
        juce::WebInputStream stream (juce::URL (address).withPOSTData (body), true);
        stream.withExtraHeaders (headers).withNumRedirectsToFollow (0);
        deadline.watch (&stream);

        const auto connected = stream.connect (nullptr);
        status.statusCode = stream.getStatusCode();

        // A refused connection still "connects", with an error and no status.
        if (! connected || (stream.isError() && status.statusCode == 0))
            outcome = Outcome::notConnected;
        else if (const auto location = stream.getResponseHeaders()["Location"].trim(); isRedirect (status.statusCode) && location.isNotEmpty())
            address = redirectTarget (address, location);
        else
            outcome = receive (stream, received);

        deadline.watch (nullptr);
    }

    status.outcome = deadline.finish() ? Outcome::timedOut : outcome.value_or (Outcome::tooManyRedirects);

    if (status.outcome != Outcome::answered)
        return false;

    response = std::move (received);
    return true;
}
} // namespace librarian
