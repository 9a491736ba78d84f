#pragma once

#include "model/PosixFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace amplora::test
{
/** A file a save cannot write, and the words the user's message must hold. */
struct SaveFailure
{
    const char* what;
    juce::File target;
    std::optional<rlim_t> sizeLimit; // write with this file-size limit, as on a full disk
    const char* reason;
};

/** One of each failure a user can meet, in folder, for files with this extension: every kind
    of file saved (applications, presets) must name the same reasons. Makes what each needs. */
inline std::vector<SaveFailure> makeSaveFailures (const juce::File& folder, const juce::String& extension)
{
    const auto inFolder = [&folder, &extension] (const juce::String& name)
    { return folder.getChildFile (name + "." + extension); };

    const auto readOnly = inFolder ("Kept");
    readOnly.replaceWithText ("kept");
    readOnly.setReadOnly (true);

    const auto existing = inFolder ("Full");
    existing.replaceWithText (juce::String::repeatedString ("old ", 1000));

    const auto aFolder = inFolder ("Folder");
    aFolder.createDirectory();

    const auto pipe = inFolder ("Pipe");
    ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644);

    const auto aFile = folder.getChildFile ("file");
    aFile.replaceWithText ("a file, not a folder");

    return {
        { "folder missing", folder.getChildFile ("Old").getChildFile ("Hall." + extension), {}, "Folder not found" },
        { "a file where the folder should be", aFile.getChildFile ("Hall." + extension), {}, "Folder not found" },
        { "name too long", inFolder (juce::String::repeatedString ("x", (int) PosixFile::MaxNameLength (folder))), {}, "name is too long" },
        { "read-only file", readOnly, {}, "The existing file is read-only." },
        { "disk full", existing, 64, "The disk is full.\nThe existing file is unchanged." },
        { "a folder of that name", aFolder, {}, "not a file" },
        { "a pipe of that name", pipe, {}, "not a file" },
    };
}
} // namespace amplora::test
