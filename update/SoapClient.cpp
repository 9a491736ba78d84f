/*
 * Sends one action to the version service and reduces the answer to its result element as text.
 * out is cleared first, so any failure leaves it empty, and status carries what happened to the
 * exchange.
 */
#include "update/SoapClient.h"

#include "update/Soap.h"

namespace librarian
{
SOAPClient::SOAPClient (juce::String host, juce::String serviceNamespace, juce::String path, int timeoutSeconds)
    : m_host (std::move (host)),
      m_serviceNamespace (std::move (serviceNamespace)),
      m_path (std::move (path)),
      m_timeoutSeconds (timeoutSeconds)
{
}

juce::String& SOAPClient::SOAPRequestOverHTTP (const juce::String& action, juce::String& out, HTTPStatus& status) const
{
    out.clear();

    juce::String envelope;
    SOAP::SOAPEncode (m_serviceNamespace, action, envelope);

    juce::MemoryBlock answer;

    if (HTTP::Request (m_serviceNamespace + "ITessoraService/" + action, envelope, answer, m_host, m_path, m_timeoutSeconds, status))
        out = ResultDocument (answer);

    return out;
}

juce::String& SOAPClient::GetVersionsAndInfo (juce::String& out, HTTPStatus& status) const
{
    return SOAPRequestOverHTTP ("KorvaGetVersionsAndInfo", out, status);
}

juce::String SOAPClient::ResultDocument (const juce::MemoryBlock& answer)
{
    // The view carries the length, so the body needs no terminator.
    const auto root = SOAP::ParseStrictly ({ static_cast<const char*> (answer.getData()), answer.getSize() });
    juce::XmlElement* result = nullptr;

    if (! SOAP::SOAPDecode (root, &result))
        return {};

    // result points into root, so it is written out before root is freed.
    return result->toString(); // with the declaration, lines wrapped at 60 columns
}
} // namespace librarian
