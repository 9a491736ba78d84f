#include "model/UserFileWriter.h"

#include "model/XmlEncoder.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t typicalDocumentSize = 48361;
constexpr size_t streamBufferSize = 16384;

/** The file a chain of symbolic links ends at (the file itself when it is none), or nothing
    for a chain that loops or runs too long, as the system would refuse it. */
std::optional<juce::File> resolveLinks (juce::File file)
{
    constexpr int maxLinks = 40;

    for (int hops = 0; hops < maxLinks; ++hops)
    {
        if (! file.isSymbolicLink())
            return file;

        file = file.getLinkedTarget();
    }

    return std::nullopt;
}

/** The permission bits of an existing file, nothing for a missing one. */
std::optional<mode_t> permissionsOf (const juce::File& file)
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    return info.st_mode & 0777;
}

bool isReadOnly (const juce::File& file, mode_t permissions)
{
    // Replacing a file only needs the folder to be writable, so the file's own permissions
    // must be asked. Nobody may write it: so marked on purpose, whoever runs the program
    // (root included, whom access() lets write anything).
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    return (permissions & anyWrite) == 0 || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0;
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

UserFileWriter::Result UserFileWriter::WriteDocument (const juce::XmlElement& document, const juce::File& target, Form form)
{
    const auto text = ToText (document);

    if (form == Form::plain)
        return WriteBytes (text, target);

    XmlEncoder encoder (text.getData(), text.getSize());
    return WriteBytes (encoder.GetEncoded(), target);
}

UserFileWriter::Result UserFileWriter::WriteBytes (const juce::MemoryBlock& bytes, const juce::File& target)
{
    // A user who keeps a document behind a symbolic link means the document, not the link.
    const auto destination = resolveLinks (target);

    if (! destination.has_value())
        return Result::cannotCreate;

    const auto permissions = permissionsOf (*destination);

    if (permissions.has_value() && isReadOnly (*destination, *permissions))
        return Result::readOnly;

    // Hidden, so that a crash before the replacement leaves nothing that lists as a document;
    // the destructor removes it on every failure path.
    juce::TemporaryFile temporary (*destination, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), streamBufferSize);

        if (! out.openedOk())
            return Result::cannotCreate;

        // flush() also syncs to disk, so a full disk shows here and not after the replacement.
        const bool written = out.write (bytes.getData(), bytes.getSize());
        out.flush();

        if (! written || out.getStatus().failed())
            return Result::writeFailed;
    }

    // The stream does not report a short write from its final flush: check what landed.
    if (temporary.getFile().getSize() != (juce::int64) bytes.getSize())
        return Result::writeFailed;

    // The file that takes the target's place keeps who may read and write it.
    if (permissions.has_value())
        ::chmod (temporary.getFile().getFullPathName().toRawUTF8(), *permissions);

    return temporary.overwriteTargetFileWithTemporary() ? Result::written : Result::replaceFailed;
}

bool UserFileWriter::IsReadOnly (const juce::File& target)
{
    const auto destination = resolveLinks (target);
    const auto permissions = destination.has_value() ? permissionsOf (*destination) : std::nullopt;
    return permissions.has_value() && isReadOnly (*destination, *permissions);
}
