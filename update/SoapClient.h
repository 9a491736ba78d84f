#pragma once

#include "update/Http.h"

namespace librarian
{
/** Calls one action of the version service: wraps it in the envelope, POSTs it and unwraps
    the result element of the answer. */
class SOAPClient
{
public:
    /** host is "name" or "name:port", without scheme; the SOAPAction of an action is
        serviceNamespace + "ITessoraService/" + action. */
    SOAPClient (juce::String host, juce::String serviceNamespace, juce::String path, int timeoutSeconds);

    /** out = the result element of the answer, written as an XML document; empty on any
        failure (no answer, not a SOAP answer, a fault). Returns out. */
    juce::String& SOAPRequestOverHTTP (const juce::String& action, juce::String& out, HTTPStatus& status) const;

    /** The action "KorvaGetVersionsAndInfo". */
    juce::String& GetVersionsAndInfo (juce::String& out, HTTPStatus& status) const;

    /** The result element of an answer's body written as an XML document, or empty when the
        body is not a whole, well-formed SOAP answer. */
    static juce::String ResultDocument (const juce::MemoryBlock& answer);

    const juce::String& getHost() const { return m_host; }

private:
    juce::String m_host;
    juce::String m_serviceNamespace;
    juce::String m_path;
    int m_timeoutSeconds;
};
} // namespace librarian
