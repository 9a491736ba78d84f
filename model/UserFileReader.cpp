#include "model/UserFileReader.h"

#include "model/WellFormedXml.h"
#include "model/WritableXml.h"
#include "model/XmlDecoder.h"

namespace
{
using Status = UserFileReader::Status;

UserFileReader::Result failure (Status status) { return { status, nullptr }; }
} // namespace

UserFileReader::Result UserFileReader::Read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return Read (file, bytes);
}

UserFileReader::Result UserFileReader::Read (const juce::File& file, juce::MemoryBlock& bytes)
{
    const auto status = ReadBytes (file, bytes);
    return status == Status::read ? Parse (bytes) : failure (status);
}

UserFileReader::Status UserFileReader::ReadBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (! file.existsAsFile())
        return Status::missing;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return Status::unreadable;

    if (in.getTotalLength() > MaxFileSize)
        return Status::tooLarge;

    // Read at most one byte over the limit, in case the file grows while it is read.
    in.readIntoMemoryBlock (bytes, (ssize_t) MaxFileSize + 1);

    if (in.getStatus().failed())
        return Status::unreadable;

    if ((juce::int64) bytes.getSize() > MaxFileSize)
        return Status::tooLarge;

    return Status::read;
}

UserFileReader::Result UserFileReader::Parse (const juce::MemoryBlock& fileBytes)
{
    const auto bytes = XmlDecoder::IsScrambled (fileBytes) ? XmlDecoder (fileBytes).GetDecoded() : fileBytes;
    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());

    switch (WellFormedXml::Check (text, MaxNesting))
    {
        case WellFormedXml::Verdict::notXml:
            return failure (Status::notXml);
        case WellFormedXml::Verdict::damaged:
            return failure (Status::damaged);
        case WellFormedXml::Verdict::wellFormed:
            break;
    }

    // JUCE's parser takes a byte-order mark (a plain file saved by a Windows editor) for text.
    const auto bom = std::string_view ("\xEF\xBB\xBF");
    const auto body = text.substr (0, bom.size()) == bom ? text.substr (bom.size()) : text;
    auto document = juce::XmlDocument::parse (juce::String::fromUTF8 (body.data(), (int) body.size()));

    if (document == nullptr)
        return failure (Status::notXml);

    WritableXml::Normalise (*document);
    return { Status::read, std::move (document) };
}
