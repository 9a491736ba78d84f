#include "model/FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace FileNames
{
juce::File ChildOf (const juce::File& folder, const juce::String& name)
{
    // Text starting with "/" is taken as it stands by File.
    return juce::File (folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + name);
}

juce::File SiblingOf (const juce::File& file, const juce::String& name)
{
    return ChildOf (file.getParentDirectory(), name);
}

juce::File WithExtension (const juce::File& file, const juce::String& extension)
{
    auto name = file.getFileName();

    if (const int lastDot = name.lastIndexOfChar ('.'); lastDot >= 0)
        name = name.substring (0, lastDot);

    if (extension.isNotEmpty() && ! extension.startsWithChar ('.'))
        name << '.';

    return SiblingOf (file, name + extension);
}

juce::File AsDocument (const juce::File& chosen, const juce::String& extension)
{
    const auto suffix = chosen.getFileExtension().substring (1);

    if (suffix.isEmpty())
        return WithExtension (chosen, extension);

    // Digits after the last dot are a version number ("Hall v1.5"), not an extension.
    if (suffix.containsOnly ("0123456789"))
        return SiblingOf (chosen, chosen.getFileName() + "." + extension);

    return chosen;
}

juce::String NameBeforeExtension (const juce::String& fileName)
{
    const int lastDot = fileName.lastIndexOfChar ('.');
    return lastDot > 0 ? fileName.substring (0, lastDot) : fileName;
}

bool IsBlankName (const juce::String& fileName)
{
    return NameBeforeExtension (fileName).trim().isEmpty();
}

std::optional<juce::File> LinkedTarget (const juce::File& link, int& whyNot)
{
    whyNot = 0;
    const auto target = link.getNativeLinkedTarget();

    if (target.isEmpty())
        return link;

    // The system follows every link on the way before it reads "..": "inner/../x" leads beside
    // the folder inner links to. File would drop "inner/.." by the text alone, so the folder is
    // asked of the system; only the last name is taken as it stands.
    const auto path = target.startsWithChar ('/') ? target : link.getParentDirectory().getFullPathName() + "/" + target;
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto folderPath = path.upToLastOccurrenceOf ("/", false, false);
    const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (folderPath.isEmpty() ? "/" : folderPath.toRawUTF8(), nullptr), &std::free);

    // A folder on the way missing, closed, looping or a file: the system cannot follow the
    // link, and nothing else may be written in its place.
    if (resolved == nullptr)
    {
        whyNot = errno;
        return std::nullopt;
    }

    const juce::File folder (juce::String::fromUTF8 (resolved.get()));

    if (! folder.isDirectory())
    {
        whyNot = ENOTDIR;
        return std::nullopt;
    }

    // "elsewhere/" and "elsewhere/." name the folder itself.
    if (name.isEmpty() || name == ".")
        return folder;

    if (name == "..")
        return folder.getParentDirectory();

    return ChildOf (folder, name);
}

bool NamesAFolder (const juce::String& typed)
{
    const auto lastName = typed.fromLastOccurrenceOf ("/", false, false);
    return typed.endsWithChar ('/') || lastName == "." || lastName == "..";
}

namespace
{
    /** Walks a typed path name by name from where it starts; step is told each folder it
        goes up from, and may stop the walk by returning false. */
    template <typename OnGoingUp>
    juce::File walkTyped (const juce::File& folder, const juce::String& path, OnGoingUp onGoingUp)
    {
        auto file = folder;
        auto rest = path;

        if (path.startsWithChar ('/'))
        {
            file = juce::File ("/");
        }
        else if (path == "~" || path.startsWith ("~/"))
        {
            file = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
            rest = path.substring (1);
        }

        // "." and ".." are read here, one name at a time: File reads them only before a "/",
        // and from a path that climbs above the root it makes one relative to the working
        // folder.
        for (const auto& name : juce::StringArray::fromTokens (rest, "/", {}))
        {
            if (name.isEmpty() || name == ".")
                continue;

            if (name != "..")
                file = ChildOf (file, name);
            else if (onGoingUp (file))
                file = file.getParentDirectory();
            else
                break;
        }

        return file;
    }
} // namespace

std::optional<juce::File> NoFolderBeforeUp (const juce::File& folder, const juce::String& path)
{
    std::optional<juce::File> noFolder;
    walkTyped (folder, path, [&noFolder] (const juce::File& from)
               {
                   // A folder closed to this user is there: the save says it may not be
                   // written, and File cannot tell it from a missing one.
                   struct stat info;
                   const bool there = ::stat (from.getFullPathName().toRawUTF8(), &info) == 0;

                   if (there ? ! S_ISDIR (info.st_mode) : (errno == ENOENT || errno == ENOTDIR || errno == ELOOP))
                       noFolder = from;

                   return ! noFolder.has_value(); });
    return noFolder;
}

juce::File Typed (const juce::File& folder, const juce::String& path)
{
    return walkTyped (folder, path, [] (const juce::File&)
                      { return true; });
}
} // namespace FileNames
