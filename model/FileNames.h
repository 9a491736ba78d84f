#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Files named by the user (a typed name, a document's title, a link's relative target) built
    as the user means them. JUCE's File::getChildFile, getSiblingFile, withFileExtension and
    getLinkedTarget read a name starting with "~" as a home folder ("~Draft.sapl" becomes a
    path relative to wherever the program runs, "~ann.sapl" the home of a user "ann.sapl"):
    every name the user gives goes through these instead. */
namespace FileNames
{
/** The file of this name in the folder, whatever the name's first character. A name holding
    "/" leads into subfolders, and ".." up. */
juce::File ChildOf (const juce::File& folder, const juce::String& name);

/** The file of this name in the folder that holds file. */
juce::File SiblingOf (const juce::File& file, const juce::String& name);

/** The file beside file whose name has this extension in place of its own (after the last
    dot), or added where it has none. */
juce::File WithExtension (const juce::File& file, const juce::String& extension);

/** The file the user means by a name chosen to save a document of this extension: one
    without an extension, ending in a dot, or whose last dot is followed by digits only (a
    version, as in "Hall v1.5") gets the extension; any other is kept as chosen. */
juce::File AsDocument (const juce::File& chosen, const juce::String& extension);

/** The name a file name gives before its extension (the last dot and what follows it). A
    name starting with its only dot is a hidden file's whole name (".sapl"), not an extension
    alone. */
juce::String NameBeforeExtension (const juce::String& fileName);

/** True when a file name gives no name at all: nothing, or only blanks, before its extension
    ("", "  ", "  .sapl"). */
bool IsBlankName (const juce::String& fileName);

/** The file a symbolic link names, as the system reads it: a relative target leads from the
    link's own folder, and ".." leads up from where the links before it lead, not from their
    names; a target ending in "/" names that folder. The file itself when it is not a link.
    Nothing when the system cannot follow it (a folder on the way is missing, closed, loops or
    is a file), with the system's reason (an errno value) in whyNot. */
std::optional<juce::File> LinkedTarget (const juce::File& link, int& whyNot);

/** True when a path typed for a file names a folder: it ends in "/", or its last name is "."
    or ".." ("Hall.sapl/", "Old/.", ".."). */
bool NamesAFolder (const juce::String& typed);

/** The first name a typed path goes up from ("Lost" in "Lost/../Hall.sapl") that is no folder
    (missing, looping, or a file): the system refuses such a path, though reading ".." by the
    text alone would pass it by. A folder closed to this user is no such name. Nothing when
    there is none. Read as Typed reads the path, by the text (".." after a link leads up from
    the link's own folder). */
std::optional<juce::File> NoFolderBeforeUp (const juce::File& folder, const juce::String& path);

/** A path the user typed in a box that shows folder: from the root when it starts with "/",
    from the home folder when it is "~" or starts with "~/", else from folder ("Old/Hall.sapl",
    "../Hall.sapl", "~Draft.sapl"). "." and ".." are read wherever they stand, and never lead
    above the root. */
juce::File Typed (const juce::File& folder, const juce::String& path);
} // namespace FileNames
