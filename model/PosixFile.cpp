#include "model/PosixFile.h"

#include "model/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace PosixFile
{
Descriptor& Descriptor::operator= (Descriptor&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_Descriptor = std::exchange (other.m_Descriptor, -1);
    }

    return *this;
}

int Descriptor::Close() noexcept
{
    if (m_Descriptor < 0)
        return 0;

    // On Linux the descriptor is gone even when close reports an error: never retry it.
    const int result = ::close (std::exchange (m_Descriptor, -1));
    return result == 0 ? 0 : errno;
}

int OpenForReading (const juce::File& file, Descriptor& opened)
{
    opened = Descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return opened.IsOpen() ? 0 : errno;
}

int CreateNew (const juce::File& file, mode_t permissions, Descriptor& created)
{
    created = Descriptor (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions));
    return created.IsOpen() ? 0 : errno;
}

int WriteAll (int descriptor, const void* data, size_t size)
{
    auto* next = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (descriptor, next, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return errno;

        // Nothing written and no error: the disk takes no more.
        if (written == 0)
            return ENOSPC;

        next += written;
        size -= (size_t) written;
    }

    return 0;
}

int ReadAll (const juce::File& file, juce::MemoryBlock& content, juce::int64 maxSize)
{
    content.reset();
    Descriptor descriptor;

    if (const int error = OpenForReading (file, descriptor))
        return error;

    struct stat info;

    if (::fstat (descriptor.Get(), &info) != 0)
        return errno;

    if (! S_ISREG (info.st_mode))
        return EINVAL;

    if ((juce::int64) info.st_size > maxSize)
        return EFBIG;

    juce::MemoryOutputStream read ((size_t) info.st_size + 1);
    char buffer[16384];

    while ((juce::int64) read.getDataSize() <= maxSize)
    {
        const auto got = ::read (descriptor.Get(), buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return errno;

        if (got == 0)
        {
            content = read.getMemoryBlock();
            return 0;
        }

        read.write (buffer, (size_t) got);
    }

    return EFBIG;
}

namespace
{
    constexpr const char* accessListAttribute = "system.posix_acl_access";
    constexpr const char* accessListPrefix = "system.posix_acl_"; // the file's list, or a folder's default

    /** Attributes the system itself derives from the content (an integrity hash, a signature
        over the others): the system gives new content its own, and an old one would not fit. */
    bool isDerivedFromContent (const std::string& name) { return name == "security.ima" || name == "security.evm"; }

    /** Errors that mean the file has no access list: none set, or none kept by its file system. */
    bool meansNoList (int error) noexcept { return error == ENODATA || error == EOPNOTSUPP; }

    /** Reads a variable-sized value through get (a getxattr or listxattr call taking a buffer
        and its size, null and 0 asking for the size): 0, or the error the call gave. */
    template <typename Get>
    int readVariable (Get&& get, juce::MemoryBlock& value)
    {
        value.reset();

        for (;;)
        {
            const auto size = get (nullptr, 0);

            if (size <= 0)
                return size == 0 ? 0 : errno;

            value.setSize ((size_t) size);
            const auto got = get (value.getData(), value.getSize());

            if (got >= 0)
            {
                value.setSize ((size_t) got);
                return 0;
            }

            value.reset();

            // ERANGE: the value grew between the two calls; ask again.
            if (errno != ERANGE)
                return errno;
        }
    }

    int readAttribute (const char* path, const char* name, juce::MemoryBlock& value)
    {
        return readVariable ([path, name] (void* buffer, size_t size)
                             { return ::getxattr (path, name, buffer, size); },
                             value);
    }
} // namespace

int ReadAccessList (const juce::File& file, juce::MemoryBlock& list)
{
    const int error = readAttribute (file.getFullPathName().toRawUTF8(), accessListAttribute, list);
    return meansNoList (error) ? 0 : error;
}

int GiveAccessList (int descriptor, const juce::MemoryBlock& list)
{
    if (list.isEmpty())
        return ::fremovexattr (descriptor, accessListAttribute) == 0 || meansNoList (errno) ? 0 : errno;

    return ::fsetxattr (descriptor, accessListAttribute, list.getData(), list.getSize(), 0) == 0 ? 0 : errno;
}

int ReadAttributes (const juce::File& file, std::vector<Attribute>& attributes)
{
    attributes.clear();
    const auto* path = file.getFullPathName().toRawUTF8();
    juce::MemoryBlock names;

    if (const int error = readVariable ([path] (void* buffer, size_t size)
                                        { return ::listxattr (path, static_cast<char*> (buffer), size); },
                                        names))
        return error == EOPNOTSUPP ? 0 : error;

    int firstError = 0;
    const auto* next = static_cast<const char*> (names.getData());
    const auto* end = next + names.getSize();

    // The names, each ended by a zero byte.
    for (size_t length = 0; next < end; next += length + 1)
    {
        length = ::strnlen (next, (size_t) (end - next));
        Attribute attribute { std::string (next, length), {} };

        if (attribute.name.rfind (accessListPrefix, 0) == 0 || isDerivedFromContent (attribute.name))
            continue;

        // ENODATA: it went since it was listed. EACCES: a user attribute of a file this user
        // may write but not read; it cannot be given to the new file, nor the old content
        // kept in a backup while the file is written in place, so it is left behind, as a copy
        // leaves it.
        if (const int error = readAttribute (path, attribute.name.c_str(), attribute.value); error == 0)
            attributes.push_back (std::move (attribute));
        else if (error != ENODATA && error != EACCES && firstError == 0)
            firstError = error;
    }

    return firstError;
}

int GiveAttribute (int descriptor, const Attribute& attribute)
{
    juce::MemoryBlock held;
    const int heldError = readVariable ([descriptor, &attribute] (void* buffer, size_t size)
                                        { return ::fgetxattr (descriptor, attribute.name.c_str(), buffer, size); },
                                        held);

    if (heldError == 0 && held == attribute.value)
        return 0;

    return ::fsetxattr (descriptor, attribute.name.c_str(), attribute.value.getData(), attribute.value.getSize(), 0) == 0 ? 0 : errno;
}

namespace
{
    constexpr unsigned keptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL
                                   | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_VERITY_FL;

    /** 0 and the file's flags, or why they cannot be read (ENOTTY: its file system keeps none). */
    int readFlags (int descriptor, unsigned& flags)
    {
        int read = 0;

        if (::ioctl (descriptor, FS_IOC_GETFLAGS, &read) != 0)
            return errno;

        flags = (unsigned) read;
        return 0;
    }
} // namespace

unsigned ReadKeptFlags (const juce::File& file)
{
    Descriptor descriptor;
    unsigned flags = 0;

    // The flags need no particular access: a file its owner may write but not read is
    // opened for writing (it is not truncated), so that its flags are not lost either.
    if (OpenForReading (file, descriptor) != 0)
        descriptor = Descriptor (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (! descriptor.IsOpen() || readFlags (descriptor.Get(), flags) != 0)
        return 0;

    return flags & keptFlags;
}

int GiveKeptFlags (int descriptor, unsigned flags)
{
    unsigned held = 0;

    if (const int error = readFlags (descriptor, held))
        return flags == 0 ? 0 : error;

    if ((held & keptFlags) == flags)
        return 0;

    int wanted = (int) ((held & ~keptFlags) | flags);

    if (::ioctl (descriptor, FS_IOC_SETFLAGS, &wanted) != 0)
        return errno;

    // Some file systems leave out, without an error, a flag they do not keep.
    if (const int error = readFlags (descriptor, held))
        return error;

    return (held & keptFlags) == flags ? 0 : EOPNOTSUPP;
}

size_t MaxNameLength (const juce::File& folder)
{
    const auto limit = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return limit > 0 ? (size_t) limit : (size_t) NAME_MAX;
}

juce::File Sibling (const juce::File& file, const juce::String& prefix, const juce::String& suffix)
{
    const auto folder = file.getParentDirectory();
    const auto limit = MaxNameLength (folder);
    auto name = file.getFileName();

    while (name.isNotEmpty() && (prefix + name + suffix).getNumBytesAsUTF8() > limit)
        name = name.dropLastCharacters (1);

    return FileNames::ChildOf (folder, prefix + name + suffix);
}
} // namespace PosixFile
