#include "model/FileReplacement.h"

#include "model/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using FileReplacement::Outcome;
using FileReplacement::ReasonFor;
using FileReplacement::Result;

constexpr mode_t newFilePermissions = 0644; // less the umask, as for any new file
constexpr mode_t privatePermissions = 0600; // until the file has its final owner and mode

Outcome failed (int error, bool existed) { return { ReasonFor (error), existed, {} }; }

/** Removes a file this writer created unless told it is to stay. */
class ScopedRemoval
{
public:
    explicit ScopedRemoval (juce::File file) : m_File (std::move (file)) {}
    ~ScopedRemoval()
    {
        if (m_File != juce::File())
            ::unlink (m_File.getFullPathName().toRawUTF8());
    }

    void Keep() { m_File = juce::File(); }

private:
    juce::File m_File;

    JUCE_DECLARE_NON_COPYABLE (ScopedRemoval)
};

/** A hidden, not yet used name beside target, created; a crash before the rename leaves a
    file that does not list as a document. */
int createTemporary (const juce::File& target, mode_t permissions, juce::File& temporary, PosixFile::Descriptor& created)
{
    juce::Random random;
    int error = EEXIST;

    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt)
    {
        temporary = PosixFile::Sibling (target, ".", "." + juce::String::toHexString (random.nextInt()) + ".tmp");
        error = PosixFile::CreateNew (temporary, permissions, created);
    }

    return error;
}

/** What a file has beyond its owner, group, permissions and access list: read from the file
    that is replaced or copied, given to the new file. */
struct Extras
{
    std::vector<PosixFile::Attribute> attributes;
    unsigned keptFlags = 0;

    /** 0, or the first error reading them gave: the others are all there. */
    int ReadFrom (const juce::File& file)
    {
        keptFlags = PosixFile::ReadKeptFlags (file);
        return PosixFile::ReadAttributes (file, attributes);
    }

    /** Gives the new file every one of them, going on past a failure: true when all were given.
        Given while it is still this user's own, private and empty, which lets it set "user."
        attributes whatever the final permissions, and flags that only an empty file takes. */
    bool GiveTo (int descriptor) const
    {
        bool allGiven = PosixFile::GiveKeptFlags (descriptor, keptFlags) == 0;

        for (const auto& attribute : attributes)
            allGiven = PosixFile::GiveAttribute (descriptor, attribute) == 0 && allGiven;

        return allGiven;
    }
};

/** The extras, then the exact owner, group, access list and permission bits of wanted
    (accessList is its list, empty for none); false when this user may not give them all (only
    root may give a file away, and a group only to its members; labels and "security."
    attributes are the system's to allow). */
bool takeAttributes (int descriptor, const struct stat& wanted, const juce::MemoryBlock& accessList, const Extras& extras)
{
    if (! extras.GiveTo (descriptor))
        return false;

    struct stat now;

    if (::fstat (descriptor, &now) != 0)
        return false;

    if ((now.st_uid != wanted.st_uid || now.st_gid != wanted.st_gid) && ::fchown (descriptor, wanted.st_uid, wanted.st_gid) != 0)
        return false;

    // The list before the mode, which then sets the list's mask as it stood. A new file starts
    // with its folder's default list, which may let in others the old file did not.
    if (PosixFile::GiveAccessList (descriptor, accessList) != 0)
        return false;

    return ::fchmod (descriptor, wanted.st_mode & 07777) == 0;
}

/** The original's owner and group where allowed, its access list and its permission bits,
    never wider: never the default list of the folder, and where the group or the list could
    not be given, the copy's group (the saver's) and anybody a list names get no more than
    anybody. 0, or why the copy would let in more than the original. */
int takeCopyAttributes (int descriptor, const struct stat& original, const juce::MemoryBlock& accessList, const Extras& extras)
{
    // Every extra this user may give; a copy is made even where one cannot be.
    extras.GiveTo (descriptor);

    const bool groupGiven = ::fchown (descriptor, original.st_uid, original.st_gid) == 0
                            || ::fchown (descriptor, (uid_t) -1, original.st_gid) == 0;

    const bool listGiven = PosixFile::GiveAccessList (descriptor, accessList) == 0;

    if (! listGiven)
        if (const int error = PosixFile::GiveAccessList (descriptor, {}))
            return error;

    auto permissions = original.st_mode & 0777;

    if (! groupGiven || ! listGiven)
        permissions = (permissions & ~(mode_t) 070) | (permissions & ((permissions & 07) << 3));

    // Should this fail, the copy keeps the private bits it was created with.
    ::fchmod (descriptor, permissions);
    return 0;
}

/** Writes every byte and has the disk take them before anything relies on the file. */
int writeAndSync (int descriptor, const juce::MemoryBlock& bytes)
{
    if (const int error = PosixFile::WriteAll (descriptor, bytes.getData(), bytes.getSize()))
        return error;

    if (::fsync (descriptor) != 0)
        return errno;

    // Some file systems report a short final write only in the size.
    struct stat written;

    if (::fstat (descriptor, &written) != 0)
        return errno;

    return written.st_size == (off_t) bytes.getSize() ? 0 : EIO;
}

/** The file's whole content, from its start, is bytes: written, cut to length and synced. */
int overwrite (int descriptor, const juce::MemoryBlock& bytes)
{
    if (::lseek (descriptor, 0, SEEK_SET) != 0)
        return errno;

    // Written over the old content before the length is cut, so that a full disk needs room
    // only for what is longer than the old content.
    if (const int error = PosixFile::WriteAll (descriptor, bytes.getData(), bytes.getSize()))
        return error;

    if (::ftruncate (descriptor, (off_t) bytes.getSize()) != 0 || ::fsync (descriptor) != 0)
        return errno;

    return 0;
}

/** 0 when the file, read again from its name, holds exactly these bytes. */
int readsBackAs (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock read;

    if (const int error = PosixFile::ReadAll (file, read))
        return error;

    return read == bytes ? 0 : EIO;
}

/** "Name.sapl.backup", or the first free "Name.sapl.backup-2": a file left by an earlier
    failure may hold the only copy of something, so it is never replaced. */
juce::File freeBackupFile (const juce::File& target)
{
    auto backup = PosixFile::Sibling (target, {}, ".backup");

    for (int number = 2; backup.exists() || backup.isSymbolicLink(); ++number)
        backup = PosixFile::Sibling (target, {}, ".backup-" + juce::String (number));

    return backup;
}
} // namespace

namespace FileReplacement
{
Result ReasonOnTheWayFor (int error) noexcept
{
    return error == ELOOP ? Result::folderNotFound : ReasonFor (error);
}

Result ReasonFor (int error) noexcept
{
    switch (error)
    {
        case 0:
            return Result::written;
        case ENOENT:
        case ENOTDIR:
            return Result::folderNotFound;
        case ENAMETOOLONG:
            return Result::nameTooLong;
        case EACCES:
        case EPERM:
            return Result::noPermission;
        case EROFS:
            return Result::readOnlyDisk;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Result::diskFull;
        case EISDIR:
        case ELOOP:
        case ENXIO:
        case ENOTEMPTY:
            return Result::notRegularFile;
        default:
            return Result::writeFailed;
    }
}

std::optional<Outcome> ByRename (const juce::MemoryBlock& bytes, const juce::File& target, const struct stat* existing)
{
    const bool existed = existing != nullptr;

    // A file of several names stays one file: a new one would take this name only, and the
    // others would keep the old content.
    if (existed && existing->st_nlink > 1)
        return std::nullopt;

    juce::MemoryBlock accessList;
    Extras extras;

    if (existed)
    {
        if (const int error = PosixFile::ReadAccessList (target, accessList))
            return failed (error, existed);

        // An attribute this user may list but not read could not be given either.
        if (extras.ReadFrom (target) != 0)
            return std::nullopt;
    }

    juce::File temporary;
    PosixFile::Descriptor descriptor;

    if (const int error = createTemporary (target, existed ? privatePermissions : newFilePermissions, temporary, descriptor))
        return Outcome { ReasonOnTheWayFor (error), existed, {} };

    ScopedRemoval removal (temporary);

    if (existed && ! takeAttributes (descriptor.Get(), *existing, accessList, extras))
        return std::nullopt;

    if (int error = writeAndSync (descriptor.Get(), bytes); error != 0 || (error = descriptor.Close()) != 0)
        return failed (error, existed);

    // rename never deletes anything first: a folder in the target's place stays, and the
    // target is either the old file or the new one.
    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        // A file mounted over its name (a bind mount) cannot be replaced, only written.
        if (errno == EBUSY && existed)
            return std::nullopt;

        const auto reason = ReasonFor (errno);
        return Outcome { reason == Result::writeFailed ? Result::replaceFailed : reason, existed, {} };
    }

    removal.Keep();
    return Outcome { Result::written, existed, {} };
}

Outcome WriteCopy (const juce::MemoryBlock& bytes, const juce::File& copy, const juce::File& original, const struct stat& originalStatus)
{
    juce::MemoryBlock accessList;

    if (const int error = PosixFile::ReadAccessList (original, accessList))
        return failed (error, false);

    // Those this user may not read are left out, as they would be where it may not give them.
    Extras extras;
    extras.ReadFrom (original);

    PosixFile::Descriptor descriptor;

    if (const int error = PosixFile::CreateNew (copy, privatePermissions, descriptor))
        return { ReasonOnTheWayFor (error) };

    ScopedRemoval removal (copy);

    if (const int error = takeCopyAttributes (descriptor.Get(), originalStatus, accessList, extras))
        return failed (error, false);

    if (int error = writeAndSync (descriptor.Get(), bytes); error != 0 || (error = descriptor.Close()) != 0)
        return failed (error, false);

    removal.Keep();
    return {};
}

Outcome InPlace (const juce::MemoryBlock& bytes, const juce::File& target, const struct stat& existing, const std::function<void (Step)>& beforeStep)
{
    const auto reach = [&beforeStep] (Step step)
    {
        if (beforeStep)
            beforeStep (step);
    };

    juce::MemoryBlock original;

    if (const int error = PosixFile::ReadAll (target, original))
        return failed (error, true);

    reach (Step::backup);
    const auto backup = freeBackupFile (target);

    if (auto copied = WriteCopy (original, backup, target, existing); copied != Result::written)
        return { copied.result, true, {} };

    ScopedRemoval removal (backup);

    if (const int error = readsBackAs (backup, original))
        return failed (error, true);

    // The very file that was checked, not whatever may have taken its name meanwhile.
    PosixFile::Descriptor descriptor (::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;

    if (! descriptor.IsOpen())
        return failed (errno, true);

    if (::fstat (descriptor.Get(), &opened) != 0 || opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino)
        return { Result::replaceFailed, true, {} };

    reach (Step::overwrite);
    int error = overwrite (descriptor.Get(), bytes);

    if (error == 0)
        error = readsBackAs (target, bytes);

    if (error == 0)
        return { Result::written, true, {} };

    reach (Step::restore);

    if (overwrite (descriptor.Get(), original) == 0 && readsBackAs (target, original) == 0)
        return failed (error, true);

    removal.Keep();
    return { ReasonFor (error), true, backup };
}
} // namespace FileReplacement
