#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

/** The few POSIX file calls the user-file reader and writer need where JUCE says too little:
    JUCE reports no reason for a failure, takes a named pipe for a file, and cannot give a file
    an owner. Failures come back as errno values (0 for success). */
namespace PosixFile
{
/** An open file descriptor, closed when it goes. */
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int descriptor) noexcept : m_Descriptor (descriptor) {}
    ~Descriptor() { Close(); }

    Descriptor (Descriptor&& other) noexcept : m_Descriptor (std::exchange (other.m_Descriptor, -1)) {}
    Descriptor& operator= (Descriptor&& other) noexcept;

    int Get() const noexcept { return m_Descriptor; }
    bool IsOpen() const noexcept { return m_Descriptor >= 0; }

    /** Closes it now: 0, or the error that closing reported (some file systems report a failed
        write only here). */
    int Close() noexcept;

private:
    int m_Descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

/** Opens an existing file for reading without waiting: a named pipe would wait for a writer,
    for ever. Callers check what they opened with fstat. */
int OpenForReading (const juce::File& file, Descriptor& opened);

/** Creates a file that must not exist yet, for writing, with these permission bits (less the
    process's umask). */
int CreateNew (const juce::File& file, mode_t permissions, Descriptor& created);

/** Writes every byte at the descriptor's position, through interruptions and short writes. */
int WriteAll (int descriptor, const void* data, size_t size);

/** The whole content of a regular file; EINVAL for anything else (a pipe, a device), EFBIG
    for one over maxSize bytes. The file is opened without waiting, and what was opened is
    checked, not the name, which may have been replaced meanwhile. */
int ReadAll (const juce::File& file, juce::MemoryBlock& content, juce::int64 maxSize = std::numeric_limits<juce::int64>::max());

/** The file's POSIX access list, which names further users and groups and what each may do
    (the extended attribute "system.posix_acl_access", in the kernel's own form): empty when
    the file has none or its file system keeps none. Follows symbolic links. */
int ReadAccessList (const juce::File& file, juce::MemoryBlock& list);

/** Gives the open file exactly this access list. An empty one takes away any the file has (one
    made from its folder's default list for new files, say), which is no error where the file
    system keeps none. */
int GiveAccessList (int descriptor, const juce::MemoryBlock& list);

/** One extended attribute of a file: its whole name ("user.origin") and its value. */
struct Attribute
{
    std::string name;
    juce::MemoryBlock value;
};

/** The file's extended attributes but its access lists (ReadAccessList) and those the system
    derives from its content (an integrity hash and signature), each with its value, as far as
    this user may list them: the system shows "trusted." ones to root only. None where the file
    system keeps none. Follows symbolic links. An attribute listed but not readable is
    left out, and the first such error returned: the others are all there. */
int ReadAttributes (const juce::File& file, std::vector<Attribute>& attributes);

/** Gives the open file this attribute, unless it holds it with that value already (as a label
    the system gives every new file may be). */
int GiveAttribute (int descriptor, const Attribute& attribute);

/** The file's flags that say how it is kept, as chattr shows them: not backed up, no access
    times, synchronous, compressed or not, copied on write or not, protected by a checksum
    (verity). 0 where its file system keeps none, or this user may not open it. Follows links. */
unsigned ReadKeptFlags (const juce::File& file);

/** Gives the open file exactly these of those flags, leaving its others as they are: 0, or why
    it cannot take them (only its owner may, and some only root). */
int GiveKeptFlags (int descriptor, unsigned flags);

/** The longest file name the folder takes, in bytes. */
size_t MaxNameLength (const juce::File& folder);

/** A file beside this one, named prefix + its name + suffix, its name shortened where that
    would be longer than the folder allows. */
juce::File Sibling (const juce::File& file, const juce::String& prefix, const juce::String& suffix);
} // namespace PosixFile
