#include "device/SettingsBlob.h"

#include "model/SharedInfo.h"
#include "model/UserFileReader.h"

namespace
{
/** Strict UTF-8 (RFC 3629): no overlong forms, surrogates or code points past U+10FFFF.
    JUCE's parser reads past the end of a broken sequence, and its shared pool of attribute
    names loses its order over overlong forms (which compare as other strings), after which
    equal names no longer compare equal anywhere in the program. */
bool isStrictUtf8 (const juce::uint8* text, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                             : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                                              : 0;

        if (length == 0 || i + length > size)
            return false;

        for (size_t k = 1; k < length; ++k)
            if ((text[i + k] & 0xC0) != 0x80)
                return false;

        // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
        const auto second = text[i + 1];

        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)
            || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;

        i += length;
    }

    return true;
}

/** True for text of the kind this program writes: the root's tag first (so never the
    scrambled form of a user file), strict UTF-8, no control characters but tab and line
    breaks (the writer escapes them), and no declaration, processing instruction, comment,
    DTD or CDATA. JUCE's parser loops forever on some processing
    instructions and overflows its stack on some DTDs; none of it ever reaches the amplifier
    from this program. */
bool isTextThisProgramWrites (const char* text, size_t size)
{
    const std::string_view view (text, size);

    if (view.empty() || view.front() != '<')
        return false;

    if (view.find ("<?") != std::string_view::npos || view.find ("<!") != std::string_view::npos)
        return false;

    const auto isControl = [] (char c)
    { return (juce::uint8) c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };

    return std::none_of (view.begin(), view.end(), isControl)
           && isStrictUtf8 (reinterpret_cast<const juce::uint8*> (text), size);
}
} // namespace

juce::MemoryBlock SettingsBlob::BuildContent (const juce::XmlElement& element)
{
    juce::MemoryOutputStream content (256);
    content.writeInt (SharedInfo::ProgramSvnRev); // little-endian

    const auto text = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    content.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    content.writeByte (0);
    return content.getMemoryBlock();
}

juce::MemoryBlock SettingsBlob::Build (const juce::XmlElement& element)
{
    const auto content = BuildContent (element);
    juce::MemoryOutputStream blob (256);
    {
        // zlib format at the default level; the stream is complete once the compressor goes.
        juce::GZIPCompressorOutputStream compressor (blob, -1, 0);
        compressor.write (content.getData(), content.getSize());
    }
    return blob.getMemoryBlock();
}

SettingsBlob::Status SettingsBlob::Inflate (const void* data, size_t size, juce::MemoryBlock& out, int maxBytes)
{
    out.reset();
    juce::GZIPDecompressorInputStream inflater (new juce::MemoryInputStream (data, size, false), true, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream inflated;
    char buffer[4096];

    for (;;)
    {
        const auto got = inflater.read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        if ((juce::int64) inflated.getDataSize() + got > (juce::int64) maxBytes)
            return Status::tooLarge;

        inflated.write (buffer, (size_t) got);
    }

    if (inflated.getDataSize() == 0)
        return Status::notInflatable;

    out = inflated.getMemoryBlock();
    return Status::read;
}

SettingsBlob::Result SettingsBlob::Parse (const void* data, size_t size)
{
    Result result;
    juce::MemoryBlock content;
    result.status = Inflate (data, size, content);

    if (result.status != Status::read)
        return result;

    // A stream cut short inflates to a text without its terminating zero.
    const auto* bytes = static_cast<const char*> (content.getData());
    const auto* textEnd = content.getSize() > 4 ? std::find (bytes + 4, bytes + content.getSize(), '\0') : nullptr;

    if (textEnd == nullptr || textEnd == bytes + content.getSize())
    {
        result.status = Status::unterminated;
        return result;
    }

    result.revision = (juce::int32) juce::ByteOrder::littleEndianInt (bytes);

    const auto textLength = (size_t) (textEnd - (bytes + 4));

    if (! isTextThisProgramWrites (bytes + 4, textLength))
    {
        result.status = Status::notXml;
        return result;
    }

    // The text comes from outside: read it as carefully as a user's file.
    auto parsed = UserFileReader::Parse (juce::MemoryBlock (bytes + 4, textLength));
    result.element = std::move (parsed.document);
    result.status = result.element != nullptr ? Status::read : Status::notXml;
    return result;
}
