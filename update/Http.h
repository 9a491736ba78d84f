#pragma once

#include <juce_core/juce_core.h>

namespace librarian
{
/** What became of one HTTP exchange. The version check only needs to know that it failed;
    tests and anyone debugging a service want to know why. */
struct HTTPStatus
{
    enum class Outcome
    {
        notRun,
        answered, // the whole body arrived within the limits
        notConnected, // no connection, or no answer to the request
        timedOut, // the whole exchange outlasted the time-out
        tooLarge, // the body is longer than HTTP::MaxResponseBytes
        broken, // the transfer failed part-way (the body is not whole)
        tooManyRedirects, // more than HTTP::MaxRedirects in a row
    };

    Outcome outcome = Outcome::notRun;
    int statusCode = 0; // as the server sent it, not examined; 0 when none arrived
};

/** One SOAP POST over plain HTTP, through juce::URL (curl underneath). */
struct HTTP
{
    /** The version service answers in well under 1 KiB; a longer answer is not read on. */
    static constexpr int MaxResponseBytes = 16 * 1024;
    static constexpr int MaxRedirects = 5;

    /** POSTs body to "http://" + host + "/" + path with the header SOAPAction: "soapAction"
        and "Content-Type: text/xml; charset=utf-8", following up to MaxRedirects redirects
        (each one POSTed the same way: a SOAP service takes nothing else).
        The whole exchange, from connecting to the last byte of the answer, is bounded by
        timeoutSeconds. True when the whole body arrived: then response holds its bytes as
        sent, whatever the HTTP status code. */
    static bool Request (const juce::String& soapAction,
                         const juce::String& body,
                         juce::MemoryBlock& response,
                         const juce::String& host,
                         const juce::String& path,
                         int timeoutSeconds,
                         HTTPStatus& status);
};
} // namespace librarian
