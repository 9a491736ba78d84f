#include "model/UserFileReader.h"

#include "model/PosixFile.h"
#include "model/WellFormedXml.h"
#include "model/WritableXml.h"
#include "model/XmlDecoder.h"

#include <cerrno>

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

    // Only a regular file (a pipe, a device or a socket may never end), and no more of it than
    // the limit, even should it grow while it is read.
    switch (PosixFile::ReadAll (file, bytes, MaxFileSize))
    {
        case 0:
            return Status::read;
        case EFBIG:
            bytes.reset();
            return Status::tooLarge;
        default:
            bytes.reset();
            return Status::unreadable;
    }
}

UserFileReader::Result UserFileReader::Parse (const juce::MemoryBlock& fileBytes)
{
    const auto bytes = XmlDecoder::IsScrambled (fileBytes) ? XmlDecoder (fileBytes).GetDecoded() : fileBytes;
    // A plain file written by another editor may be UTF-16, which every XML reader must take.
    std::string converted;
    const auto utf8 = WellFormedXml::AsUtf8 ({ static_cast<const char*> (bytes.getData()), bytes.getSize() }, converted);

    if (! utf8.has_value())
        return failure (Status::damaged);

    const auto text = *utf8;

    switch (WellFormedXml::Check (text, MaxNesting))
    {
        case WellFormedXml::Verdict::notXml:
            return failure (Status::notXml);
        case WellFormedXml::Verdict::damaged:
            return failure (Status::damaged);
        case WellFormedXml::Verdict::wellFormed:
            break;
    }

    // A plain file saved by a Windows editor starts with a byte-order mark.
    const auto body = WellFormedXml::WithoutByteOrderMark (text);
    auto document = juce::XmlDocument::parse (juce::String::fromUTF8 (body.data(), (int) body.size()));

    if (document == nullptr)
        return failure (Status::notXml);

    WritableXml::Normalise (*document);
    return { Status::read, std::move (document) };
}
