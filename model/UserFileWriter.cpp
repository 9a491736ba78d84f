#include "model/UserFileWriter.h"

#include "model/FileNames.h"
#include "model/FileReplacement.h"
#include "model/XmlEncoder.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t typicalDocumentSize = 48361;

/** The file a chain of symbolic links ends at (the file itself when it is none), or why the
    system would refuse to follow it: a chain that loops or runs too long, or a link whose
    folder cannot be reached. */
struct ResolvedLinks
{
    std::optional<juce::File> file;
    UserFileWriter::Result refusal = UserFileWriter::Result::notRegularFile;
};

ResolvedLinks resolveLinks (juce::File file)
{
    constexpr int maxLinks = 40;

    for (int hops = 0; hops < maxLinks; ++hops)
    {
        if (! file.isSymbolicLink())
            return { file };

        int whyNot = 0;
        const auto target = FileNames::LinkedTarget (file, whyNot);

        if (! target.has_value())
            return { std::nullopt, FileReplacement::ReasonOnTheWayFor (whyNot) };

        file = *target;
    }

    return {};
}

/** Why this user may not write the existing file at all; nothing when it may. */
std::optional<UserFileWriter::Result> refusalFor (const juce::File& file, const struct stat& info)
{
    // Replacing a file only needs the folder to be writable, so the file's own permissions
    // must be asked. Nobody may write it: so marked on purpose, whoever runs the program
    // (root included, whom access() lets write anything).
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

    if ((info.st_mode & anyWrite) == 0)
        return UserFileWriter::Result::readOnly;

    if (::access (file.getFullPathName().toRawUTF8(), W_OK) != 0)
        return errno == EROFS ? UserFileWriter::Result::readOnlyDisk : UserFileWriter::Result::noPermission;

    return std::nullopt;
}
} // namespace

juce::MemoryBlock UserFileWriter::ToText (const juce::XmlElement& document)
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.addDefaultHeader = true;
    format.lineWrapLength = 60;

    juce::MemoryOutputStream text (typicalDocumentSize);
    document.writeTo (text, format);
    return text.getMemoryBlock();
}

UserFileWriter::Outcome UserFileWriter::WriteDocument (const juce::XmlElement& document, const juce::File& target, Form form)
{
    const auto text = ToText (document);

    if (form == Form::plain)
        return WriteBytes (text, target);

    XmlEncoder encoder (text.getData(), text.getSize());
    return WriteBytes (encoder.GetEncoded(), target);
}

UserFileWriter::Outcome UserFileWriter::WriteBytes (const juce::MemoryBlock& bytes, const juce::File& target)
{
    // A user who keeps a document behind a symbolic link means the document, not the link.
    const auto resolved = resolveLinks (target);
    const auto& destination = resolved.file;

    if (! destination.has_value())
        return { resolved.refusal };

    struct stat existing;

    if (::lstat (destination->getFullPathName().toRawUTF8(), &existing) != 0)
    {
        // A new file, unless the folder or the name is the trouble.
        if (errno != ENOENT)
            return { FileReplacement::ReasonOnTheWayFor (errno) };

        return *FileReplacement::ByRename (bytes, *destination, nullptr);
    }

    if (! S_ISREG (existing.st_mode))
        return { Result::notRegularFile, false };

    if (const auto refusal = refusalFor (*destination, existing))
        return { *refusal, true };

    if (auto replaced = FileReplacement::ByRename (bytes, *destination, &existing))
        return *replaced;

    // This user may not give a new file the old one's owner or group: the file itself is
    // written, so that it stays its owner's.
    return FileReplacement::InPlace (bytes, *destination, existing);
}

UserFileWriter::Outcome UserFileWriter::WriteCopy (const juce::MemoryBlock& bytes, const juce::File& copy, const juce::File& original)
{
    struct stat info;

    const auto* path = original.getFullPathName().toRawUTF8();

    if (::stat (path, &info) != 0)
    {
        // stat follows a link at the end, which may loop on purpose; lstat does not, so a
        // loop it meets too is in a folder on the way.
        const int error = errno;
        struct stat link;
        const bool loopsOnTheWay = error == ELOOP && ::lstat (path, &link) != 0 && errno == ELOOP;
        return { loopsOnTheWay ? Result::folderNotFound : FileReplacement::ReasonFor (error) };
    }

    return FileReplacement::WriteCopy (bytes, copy, original, info);
}

bool UserFileWriter::IsReadOnly (const juce::File& target)
{
    const auto destination = resolveLinks (target).file;
    struct stat info;

    return destination.has_value()
           && ::stat (destination->getFullPathName().toRawUTF8(), &info) == 0
           && refusalFor (*destination, info).has_value();
}

juce::String UserFileWriter::DescribeFailure (const Outcome& outcome)
{
    juce::String reason;

    switch (outcome.result)
    {
        case Result::written:
            return {};
        case Result::folderNotFound:
            reason = "Folder not found: the folder to save in does not exist.";
            break;
        case Result::nameTooLong:
            reason = "The name is too long for the file system.";
            break;
        case Result::noPermission:
            reason = "You have no permission to write there.";
            break;
        case Result::readOnly:
            reason = "The existing file is read-only.";
            break;
        case Result::readOnlyDisk:
            reason = "The disk is read-only.";
            break;
        case Result::diskFull:
            reason = "The disk is full.";
            break;
        case Result::notRegularFile:
            reason = "Something that is not a file (a folder, for example) already has that name.";
            break;
        case Result::writeFailed:
            reason = "The disk reported an error while writing.";
            break;
        case Result::replaceFailed:
            reason = "The existing file could not be replaced.";
            break;
    }

    if (outcome.oldContentKeptIn != juce::File())
        return reason + "\nThe file may be incomplete: its old content is kept in\n" + outcome.oldContentKeptIn.getFullPathName();

    if (outcome.existed)
        return reason + "\nThe existing file is unchanged.";

    return reason;
}
