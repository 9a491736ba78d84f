#include "model/WritableXml.h"

namespace
{
bool hasChildElements (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            return true;

    return false;
}

void removeTextNodes (juce::XmlElement& element)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->isTextElement())
            element.removeChildElement (child, true);

        child = next;
    }
}
} // namespace

void WritableXml::Normalise (juce::XmlElement& element)
{
    if (hasChildElements (element))
    {
        removeTextNodes (element);

        // Nesting is bounded by the readers' checks before parsing.
        for (auto* child : element.getChildIterator())
            Normalise (*child);

        return;
    }

    if (element.getFirstChildElement() == nullptr)
        return;

    const auto text = element.getAllSubText().replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
    element.deleteAllChildElements();

    if (text.containsNonWhitespaceChars())
        element.addTextElement (text);
}
