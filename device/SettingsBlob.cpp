#include "device/SettingsBlob.h"

#include "model/SharedInfo.h"
#include "model/UserFileReader.h"

#include <limits>
#include <zlib.h>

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
    return Compress (BuildContent (element));
}

juce::MemoryBlock SettingsBlob::Compress (const juce::MemoryBlock& content)
{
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

    // zlib itself rather than JUCE's inflater, which cannot tell a stream that reached its end
    // from one cut short, and does not check the Adler-32 trailer.
    z_stream stream {};

    if (size > std::numeric_limits<uInt>::max() || inflateInit (&stream) != Z_OK)
        return Status::notInflatable;

    const std::unique_ptr<z_stream, int (*) (z_stream*)> ending (&stream, inflateEnd);
    stream.next_in = static_cast<Bytef*> (const_cast<void*> (data));
    stream.avail_in = (uInt) size;

    juce::MemoryOutputStream inflated;
    Bytef buffer[4096];
    int result = Z_OK;

    while (result != Z_STREAM_END)
    {
        stream.next_out = buffer;
        stream.avail_out = (uInt) sizeof (buffer);
        result = inflate (&stream, Z_NO_FLUSH);

        // Z_BUF_ERROR: the input ended before the stream did.
        if (result != Z_OK && result != Z_STREAM_END)
            return Status::notInflatable;

        const auto got = sizeof (buffer) - stream.avail_out;

        if ((juce::int64) inflated.getDataSize() + (juce::int64) got > (juce::int64) maxBytes)
            return Status::tooLarge;

        inflated.write (buffer, got);
    }

    // Z_STREAM_END comes only once the trailer's checksum matched what was inflated.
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

    // A whole stream may still hold less than a revision and a terminated text.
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
