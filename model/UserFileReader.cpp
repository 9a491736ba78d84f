#include "model/UserFileReader.h"

#include "model/WellFormedXml.h"
#include "model/WritableXml.h"
#include "model/XmlDecoder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Status = UserFileReader::Status;

UserFileReader::Result failure (Status status) { return { status, nullptr }; }

/** Closes an open file descriptor when it goes. */
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int descriptor) : m_Descriptor (descriptor) {}
    ~ScopedDescriptor() { ::close (m_Descriptor); }

private:
    const int m_Descriptor;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};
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

    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever. What is opened is
    // then checked, not the name, which may have been replaced meanwhile.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return Status::unreadable;

    const ScopedDescriptor closer (descriptor);
    struct stat info;

    // Only a regular file: a pipe, a device or a socket may never end.
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return Status::unreadable;

    if ((juce::int64) info.st_size > MaxFileSize)
        return Status::tooLarge;

    // A file that grows while it is read is read no further once it is over the limit.
    juce::MemoryOutputStream read ((size_t) info.st_size + 1);
    char buffer[16384];

    while ((juce::int64) read.getDataSize() <= MaxFileSize)
    {
        const auto got = ::read (descriptor, buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return Status::unreadable;

        if (got == 0)
            break;

        read.write (buffer, (size_t) got);
    }

    if ((juce::int64) read.getDataSize() > MaxFileSize)
        return Status::tooLarge;

    bytes = read.getMemoryBlock();
    return Status::read;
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
