/*
 * Rewrites a parsed element tree, depth first, so that each element holds either only child
 * elements or at most one text node, with CRLF and lone CR turned into line feeds and
 * whitespace-only text dropped.
 */
#include "model/WritableXml.h"

#include "model/XmlHelper.h"

namespace
{
bool hasChildElements (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            return true;

    return false;
}
} // namespace

void WritableXml::Normalise (juce::XmlElement& element)
{
    if (hasChildElements (element))
    {
        XmlHelper::RemoveChildrenIf (element, [] (const juce::XmlElement& child)
                                     { return child.isTextElement(); });

        // Nesting is bounded by the readers' checks before parsing.
        for (auto* child : element.getChildIterator())
            Normalise (*child);

        return;
    }

    if (element.getFirstChildElement() == nullptr)
        return;

    // CRLF is replaced before lone CRs so that it becomes one line feed, not two: "a\r\nb\rc"
    // becomes "a\nb\nc".
    const auto text = element.getAllSubText().replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
    element.deleteAllChildElements();

    if (text.containsNonWhitespaceChars())
        element.addTextElement (text);
}
