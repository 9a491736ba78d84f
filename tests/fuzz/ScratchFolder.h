#pragma once

#include <juce_core/juce_core.h>
#include <unistd.h>

/** A folder of this process's own under the temporary folder, emptied on every call and
    removed when the process ends, for targets that read the fuzzer's bytes from a file as
    the program does. */
inline const juce::File& emptyScratchFolder()
{
    struct Folder
    {
        Folder() { file.createDirectory(); }
        ~Folder() { file.deleteRecursively(); }

        const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("amplora-fuzz-" + juce::String ((int) getpid()));
    };

    static const Folder folder;

    for (const auto& file : folder.file.findChildFiles (juce::File::findFiles, false))
        file.deleteFile();

    return folder.file;
}
