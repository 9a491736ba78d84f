#include "model/FileNames.h"

#include <cstdlib>
#include <memory>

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

std::optional<juce::File> LinkedTarget (const juce::File& link)
{
    const auto target = link.getNativeLinkedTarget();

    if (target.isEmpty())
        return link;

    // The system follows every link on the way before it reads "..": "inner/../x" leads beside
    // the folder inner links to. File would drop "inner/.." by the text alone, so the folder is
    // asked of the system; only the last name is taken as it stands.
    const auto path = target.startsWithChar ('/') ? target : link.getParentDirectory().getFullPathName() + "/" + target;
    const auto folder = path.upToLastOccurrenceOf ("/", false, false);
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (folder.isEmpty() ? "/" : folder.toRawUTF8(), nullptr), &std::free);

    // A folder on the way missing, looping or a file, or a name that asks for a folder
    // ("Hall.sapl/"): the system cannot follow it, and nothing else may be written instead.
    if (resolved == nullptr || ! juce::File (juce::String::fromUTF8 (resolved.get())).isDirectory() || name.isEmpty())
        return std::nullopt;

    if (name == "." || name == "..")
        return juce::File (juce::String::fromUTF8 (resolved.get())).getChildFile (name);

    return ChildOf (juce::File (juce::String::fromUTF8 (resolved.get())), name);
}

juce::File Typed (const juce::File& folder, const juce::String& path)
{
    if (path.startsWithChar ('/'))
        return juce::File (path);

    if (path == "~" || path.startsWith ("~/"))
        return ChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory), path.substring (2));

    return ChildOf (folder, path);
}
} // namespace FileNames
