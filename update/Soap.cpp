/*
 * Wraps a request action in a SOAP envelope, and on the answer side walks the parsed envelope down
 * to the result element. Answer text goes through ParseStrictly before any element exists.
 * SOAPDecode then looks only at element children, skipping text between them.
 */
#include "update/Soap.h"

#include "model/WellFormedXml.h"

namespace librarian
{
namespace
{
    /** The first child that is an element: text beside it does not count. */
    juce::XmlElement* firstChildElement (juce::XmlElement* parent)
    {
        // A null parent gives null, so SOAPDecode can chain the lookups without checking whether
        // s:Body was found.
        if (parent != nullptr)
            for (auto* child : parent->getChildIterator())
                if (! child->isTextElement())
                    return child;

        return nullptr;
    }

    // This is a substring match: "KorvaGetVersionsAndInfoResponse" holds "Response". A null
    // element fails.
    bool nameHolds (const juce::XmlElement* element, const juce::String& part) { return element != nullptr && element->getTagName().contains (part); }
} // namespace

const juce::String SOAP::EnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

bool SOAP::SOAPEncode (const juce::String& serviceNamespace, const juce::String& action, juce::String& out)
{
    juce::XmlElement envelope ("s:Envelope");
    envelope.setAttribute ("xmlns:s", EnvelopeNamespace);
    // The action element has no prefix; its default xmlns puts it in the service namespace.
    auto* request = envelope.createNewChildElement ("s:Body")->createNewChildElement (action);
    request->setAttribute ("xmlns", serviceNamespace);

    out = envelope.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return true;
}

bool SOAP::SOAPDecode (const std::unique_ptr<juce::XmlElement>& root, juce::XmlElement** result)
{
    if (root == nullptr || root->getTagName() != "s:Envelope")
        return false;

    auto* response = firstChildElement (ChildNamed (*root, "s:Body"));

    if (! nameHolds (response, "Response"))
        return false;

    auto* found = firstChildElement (response);

    if (! nameHolds (found, "Result"))
        return false;

    *result = found;
    return true;
}

juce::XmlElement* SOAP::ChildNamed (const juce::XmlElement& parent, const juce::String& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName() == name)
            return child;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> SOAP::ParseStrictly (std::string_view text)
{
    // A service may answer in UTF-16, as any XML reader must accept.
    return WellFormedXml::Parse (text, MaxNesting).element;
}
} // namespace librarian
