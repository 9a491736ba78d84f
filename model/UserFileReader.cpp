#include "model/UserFileReader.h"

#include "model/XmlDecoder.h"

namespace
{
using Status = UserFileReader::Status;

UserFileReader::Result failure (Status status) { return { status, nullptr }; }

/** Moves p past the next occurrence of the terminator (or to the end). */
const char* skipPast (const char* p, const char* end, std::string_view terminator)
{
    const auto found = std::string_view (p, (size_t) (end - p)).find (terminator);
    return found == std::string_view::npos ? end : p + found + terminator.size();
}

bool startsWith (const char* p, const char* end, std::string_view prefix)
{
    return (size_t) (end - p) >= prefix.size() && std::string_view (p, prefix.size()) == prefix;
}

/** False for markup that JUCE's parser cannot take safely: elements nested deeper than the
    limit (it recurses per level and overflows the stack), a processing instruction inside the
    document (it loops forever on one followed by text) and DTD declarations (it expands their
    entities recursively: a self-referencing one overflows the stack). Neither occurs in a file this program writes. A light scan:
    comments, CDATA and quoted attribute values are stepped over, so only real tags count. */
bool parserCanTake (const juce::MemoryBlock& text, int maxNesting)
{
    const auto* p = static_cast<const char*> (text.getData());
    const auto* end = p + text.getSize();
    int depth = 0;
    bool insideDocument = false;

    while ((p = std::find (p, end, '<')) != end)
    {
        if (startsWith (p, end, "<!--"))
            p = skipPast (p, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = skipPast (p, end, "]]>");
        else if (startsWith (p, end, "<!"))
            return false;
        else if (startsWith (p, end, "<?"))
        {
            if (insideDocument)
                return false;

            p = skipPast (p, end, "?>");
        }
        else if (startsWith (p, end, "</"))
        {
            --depth;
            p = skipPast (p, end, ">");
        }
        else
        {
            insideDocument = true;
            char quote = 0;
            char previous = 0;

            for (++p; p != end; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '>')
                    break;

                previous = *p;
            }

            const bool selfClosing = previous == '/';

            if (! selfClosing && ++depth > maxNesting)
                return false;
        }
    }

    return true;
}

/** The text must close its root last: anything cut off before that is damaged, even when
        the parser makes a partial document of it. */
bool endsWithRootClosed (const juce::String& text, const juce::XmlElement& root)
{
    const auto trimmed = text.trimEnd();

    if (! trimmed.endsWithChar ('>'))
        return false;

    const auto beforeBracket = trimmed.dropLastCharacters (1).trimEnd();

    if (beforeBracket.endsWith ("</" + root.getTagName()))
        return true;

    // An empty root may be written as a single empty-element tag.
    return beforeBracket.endsWithChar ('/') && root.getNumChildElements() == 0;
}
} // namespace

UserFileReader::Result UserFileReader::Read (const juce::File& file)
{
    if (! file.existsAsFile())
        return failure (Status::missing);

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return failure (Status::unreadable);

    if (in.getTotalLength() > MaxFileSize)
        return failure (Status::tooLarge);

    // Read at most one byte over the limit, in case the file grows while it is read.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) MaxFileSize + 1);

    if (in.getStatus().failed())
        return failure (Status::unreadable);

    if ((juce::int64) bytes.getSize() > MaxFileSize)
        return failure (Status::tooLarge);

    return Parse (bytes);
}

UserFileReader::Result UserFileReader::Parse (const juce::MemoryBlock& fileBytes)
{
    const auto text = XmlDecoder::IsScrambled (fileBytes) ? XmlDecoder (fileBytes).GetDecoded() : fileBytes;

    if (! parserCanTake (text, MaxNesting))
        return failure (Status::damaged);

    const auto textString = text.toString();
    auto document = juce::XmlDocument::parse (textString);

    if (document == nullptr)
        return failure (Status::notXml);

    if (! endsWithRootClosed (textString, *document))
        return failure (Status::damaged);

    return { Status::read, std::move (document) };
}
