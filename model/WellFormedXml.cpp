#include "model/WellFormedXml.h"

namespace
{
using Verdict = WellFormedXml::Verdict;

/** A code point that a string can hold and JUCE writes back as it was read: JUCE stores any
    number a reference gives, and writes one past the Unicode range as a negative reference. */
bool isCharacter (juce::int64 code) { return (code >= 1 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0x10FFFF); }

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The characters JUCE's parser takes in a name; any byte of a multi-byte character counts.
bool isNameChar (char c)
{
    const auto u = (unsigned char) c;
    return u >= 0x80 || std::isalnum (u) != 0 || c == '_' || c == '-' || c == ':' || c == '.';
}

class Scanner
{
public:
    explicit Scanner (std::string_view text) : m_text (text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek (size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }
    bool startsWith (std::string_view prefix) const { return m_text.substr (m_pos, prefix.size()) == prefix; }

    bool skip (std::string_view prefix)
    {
        if (! startsWith (prefix))
            return false;

        m_pos += prefix.size();
        return true;
    }

    void advance() { ++m_pos; }

    void skipSpace()
    {
        while (! atEnd() && isSpace (peek()))
            ++m_pos;
    }

    /** Moves past the next terminator; false (at the end) when there is none. */
    bool skipPast (std::string_view terminator)
    {
        const auto found = m_text.find (terminator, m_pos);

        if (found == std::string_view::npos)
        {
            m_pos = m_text.size();
            return false;
        }

        m_pos = found + terminator.size();
        return true;
    }

    std::string_view readName()
    {
        const auto start = m_pos;

        while (! atEnd() && isNameChar (peek()))
            ++m_pos;

        return m_text.substr (start, m_pos - start);
    }

    /** One reference after '&', exactly as JUCE reads it: named, decimal or hexadecimal. */
    bool readReference()
    {
        for (auto* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (skip (named))
                return true;

        if (! skip ("#"))
            return false;

        const bool hex = skip ("x");
        const size_t maxDigits = hex ? 8 : 10; // JUCE gives up on longer ones
        size_t digits = 0;
        juce::int64 code = 0;

        while (! atEnd() && (hex ? std::isxdigit ((unsigned char) peek()) : std::isdigit ((unsigned char) peek())) != 0)
        {
            // Digits past the limit only make the reference too long: adding them would overflow.
            if (digits < maxDigits)
                code = code * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) peek());

            ++m_pos;
            ++digits;
        }

        return digits > 0 && digits <= maxDigits && isCharacter (code) && skip (";");
    }

    bool readQuotedValue()
    {
        const char quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        ++m_pos;

        while (! atEnd() && peek() != quote)
        {
            if (peek() == '&')
            {
                ++m_pos;

                if (! readReference())
                    return false;
            }
            else
                ++m_pos;
        }

        return skip (std::string_view (&quote, 1));
    }

    /** The rest of a start tag after its name: attributes, then "/>" or ">". */
    bool readTagRest (bool& isEmpty)
    {
        for (;;)
        {
            skipSpace();

            if (skip ("/>"))
            {
                isEmpty = true;
                return true;
            }

            if (skip (">"))
            {
                isEmpty = false;
                return true;
            }

            if (readName().empty())
                return false;

            skipSpace();

            if (! skip ("="))
                return false;

            skipSpace();

            if (! readQuotedValue())
                return false;
        }
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

/** Strict UTF-8 without zero bytes: JUCE's parser steps over a malformed sequence by the
    length its first byte claims, which can carry it past the end of the text. */
bool isValidUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i++];
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte

        if (lead == 0)
            return false;

        if (lead < 0x80)
            continue;

        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;

        if (text.size() - i < extra)
            return false;

        for (size_t k = 0; k < extra; ++k, ++i)
        {
            const auto next = (unsigned char) text[i];

            if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF))
                return false;
        }
    }

    return true;
}

/** Whitespace, comments and processing instructions, as may stand before and after the root. */
bool skipMisc (Scanner& in)
{
    for (;;)
    {
        in.skipSpace();

        if (in.skip ("<?"))
        {
            if (! in.skipPast ("?>"))
                return false;
        }
        else if (in.skip ("<!--"))
        {
            if (! in.skipPast ("-->"))
                return false;
        }
        else
            return true;
    }
}

constexpr std::string_view byteOrderMark ("\xEF\xBB\xBF");

bool skipProlog (Scanner& in)
{
    in.skip (byteOrderMark);
    return skipMisc (in);
}
} // namespace

std::optional<std::string_view> WellFormedXml::AsUtf8 (std::string_view text, std::string& storage)
{
    const auto byte = [&text] (size_t index)
    { return (juce::uint32) (unsigned char) text[index]; };

    if (text.size() < 2 || ! ((byte (0) == 0xFF && byte (1) == 0xFE) || (byte (0) == 0xFE && byte (1) == 0xFF)))
        return text;

    if (text.size() % 2 != 0)
        return std::nullopt;

    const bool bigEndian = byte (0) == 0xFE;
    const auto unitAt = [&] (size_t index)
    { return bigEndian ? (byte (index) << 8) | byte (index + 1) : byte (index) | (byte (index + 1) << 8); };

    storage.clear();
    storage.reserve (text.size() / 2 * 3);

    for (size_t index = 2; index < text.size(); index += 2)
    {
        auto codePoint = unitAt (index);

        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return std::nullopt;

        if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
        {
            index += 2;

            if (index >= text.size())
                return std::nullopt;

            const auto low = unitAt (index);

            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;

            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }

        char encoded[4];
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) codePoint);
        juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) codePoint);
        storage.append (encoded, length);
    }

    return std::string_view (storage);
}

std::string_view WellFormedXml::WithoutByteOrderMark (std::string_view text)
{
    return text.substr (0, byteOrderMark.size()) == byteOrderMark ? text.substr (byteOrderMark.size()) : text;
}

WellFormedXml::Parsed WellFormedXml::Parse (std::string_view text, int maxNesting)
{
    std::string converted;
    const auto utf8 = AsUtf8 (text, converted);

    if (! utf8.has_value())
        return { Verdict::damaged, nullptr };

    if (const auto verdict = Check (*utf8, maxNesting); verdict != Verdict::wellFormed)
        return { verdict, nullptr };

    // JUCE's parser takes a byte-order mark for text before the root.
    const auto body = WithoutByteOrderMark (*utf8);
    auto element = juce::XmlDocument::parse (juce::String::fromUTF8 (body.data(), (int) body.size()));
    const auto verdict = element != nullptr ? Verdict::wellFormed : Verdict::notXml;
    return { verdict, std::move (element) };
}

WellFormedXml::Verdict WellFormedXml::Check (std::string_view text, int maxNesting)
{
    if (! isValidUtf8 (text))
        return Verdict::damaged;

    Scanner in (text);

    if (! skipProlog (in))
        return Verdict::damaged;

    if (in.peek() != '<' || ! isNameChar (in.peek (1)))
        return in.startsWith ("<!") ? Verdict::damaged : Verdict::notXml;

    std::vector<std::string_view> open;

    do
    {
        if (in.atEnd())
            return Verdict::damaged; // cut off with elements open

        if (in.skip ("</"))
        {
            if (open.empty() || in.readName() != open.back())
                return Verdict::damaged;

            in.skipSpace();

            if (! in.skip (">"))
                return Verdict::damaged;

            open.pop_back();
        }
        else if (in.skip ("<!--"))
        {
            if (! in.skipPast ("-->"))
                return Verdict::damaged;
        }
        else if (in.skip ("<![CDATA["))
        {
            if (! in.skipPast ("]]>"))
                return Verdict::damaged;
        }
        else if (in.skip ("<"))
        {
            const auto name = in.readName();
            bool isEmpty = false;

            if (name.empty() || ! in.readTagRest (isEmpty))
                return Verdict::damaged;

            if (! isEmpty)
            {
                if ((int) open.size() >= maxNesting)
                    return Verdict::damaged;

                open.push_back (name);
            }
        }
        else if (in.skip ("&"))
        {
            if (! in.readReference())
                return Verdict::damaged;
        }
        else
            in.advance(); // text
    } while (! open.empty());

    // JUCE reads nothing after the root, so what may follow it is only checked.
    return skipMisc (in) && in.atEnd() ? Verdict::wellFormed : Verdict::damaged;
}
