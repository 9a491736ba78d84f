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
    auto parsed = WellFormedXml::Parse ({ static_cast<const char*> (bytes.getData()), bytes.getSize() }, MaxNesting);

    switch (parsed.verdict)
    {
        case WellFormedXml::Verdict::notXml:
            return failure (Status::notXml);
        case WellFormedXml::Verdict::damaged:
            return failure (Status::damaged);
        case WellFormedXml::Verdict::wellFormed:
            break;
    }

    WritableXml::Normalise (*parsed.element);
    return { Status::read, std::move (parsed.element) };
}
