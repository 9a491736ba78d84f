#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace librarian
{
/** The SOAP 1.1 envelope of the version service: wraps one action for the request and finds
    the result element in the answer. Element names are matched with their prefixes, as the
    service writes them. */
class SOAP
{
public:
    static const juce::String EnvelopeNamespace; // "http://schemas.xmlsoap.org/soap/envelope/"

    /** Deeper answers are refused unparsed: the real one nests five levels. */
    static constexpr int MaxNesting = 64;

    /** out = one line, no declaration: an s:Envelope holding an s:Body holding one empty element
        named after the action, in the service namespace. Always true. */
    static bool SOAPEncode (const juce::String& serviceNamespace, const juce::String& action, juce::String& out);

    /** Walks s:Envelope, s:Body, its first child element (a tag holding "Response") and that
        one's first child element (a tag holding "Result"). On success result points at the
        result element, still owned by root; any other shape (a fault, say) gives false. */
    static bool SOAPDecode (const std::unique_ptr<juce::XmlElement>& root, juce::XmlElement** result);

    /** The first child element named exactly name (case-sensitive, unlike
        XmlElement::getChildByName), or null. */
    static juce::XmlElement* ChildNamed (const juce::XmlElement& parent, const juce::String& name);

    /** Parses text from outside only when the strict check passes it: JUCE's parser crashes or
        hangs on some hostile text. Null for anything that is not one whole element. */
    static std::unique_ptr<juce::XmlElement> ParseStrictly (std::string_view text);
};
} // namespace librarian
