#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/** A strict, iterative check of XML text before it reaches juce::XmlDocument, for text from
    outside the program (files, the amplifier). JUCE's parser recurses once per nesting level
    (deep nesting overflows the stack), reads past the end of malformed UTF-8, loops forever on a processing instruction followed by
    text inside an element, expands DTD entities recursively (a self-referencing one overflows
    the stack), skips unknown entities up to the next ';' whatever lies between, and accepts
    cut-off documents. Text that passes holds one whole element, parsed by JUCE as written. */
namespace WellFormedXml
{
enum class Verdict
{
    wellFormed,
    notXml, // does not start like an XML document (after any declaration and comments)
    damaged, // starts like one but is cut off, malformed, or holds markup refused here
};

/** Accepts: an optional byte-order mark, declaration, processing instructions and comments
        before the root; one root element whose elements close in order and nest at most
        maxNesting deep; quoted attributes; the references &amp; &lt; &gt; &quot; &apos; and
        numeric ones; comments and CDATA in content; whitespace, comments and processing
        instructions after the root. Refuses DTDs and processing instructions inside the root. */
Verdict Check (std::string_view text, int maxNesting);

/** The verdict on text from outside, and the element JUCE parses from it when it passes. */
struct Parsed
{
    Verdict verdict = Verdict::notXml;
    std::unique_ptr<juce::XmlElement> element; ///< set only when the verdict is wellFormed
};

/** Reads text from outside as UTF-8 or UTF-16 with its mark (AsUtf8), checks it (Check) and
    only then lets JUCE parse it, without a byte-order mark. Text that is not UTF-8 or whole
    UTF-16 is damaged; text that passes but that JUCE parses to nothing is notXml. */
Parsed Parse (std::string_view text, int maxNesting);

/** The text of a document as UTF-8, for Check and the parser. Text that begins with a UTF-16
    byte-order mark, of either byte order, is converted into storage without its mark, and a
    view of storage is returned; any other text is returned as it stands (a UTF-8 mark is
    left to Check). Nothing for UTF-16 cut inside a unit, or holding half a surrogate pair. */
std::optional<std::string_view> AsUtf8 (std::string_view text, std::string& storage);

/** The text without a leading UTF-8 byte-order mark, which Check accepts but JUCE's parser
    takes for text before the root, so that it returns nothing. */
std::string_view WithoutByteOrderMark (std::string_view text);
} // namespace WellFormedXml
