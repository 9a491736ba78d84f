#include "device/SettingsBlob.h"

#include "model/SharedInfo.h"
#include "model/UserFileReader.h"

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
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream inflater (&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);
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

    // The text comes from outside: it is checked as strictly as a user's file before JUCE's
    // parser sees it (broken or overlong UTF-8, DTDs, deep nesting, stray processing
    // instructions and cut-off documents are refused).
    auto parsed = UserFileReader::Parse (juce::MemoryBlock (bytes + 4, textLength));
    result.element = std::move (parsed.document);
    result.status = result.element != nullptr ? Status::read : Status::notXml;
    return result;
}
