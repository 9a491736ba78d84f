#pragma once

#include <juce_core/juce_core.h>
#include <unistd.h>

/** A folder of this process's own under the temporary folder, emptied on every call, for
    targets that read the fuzzer's bytes from a file as the program does. */
inline const juce::File& emptyScratchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("amplora-fuzz-" + juce::String ((int) getpid()));
        f.createDirectory();
        return f;
    }();

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        file.deleteFile();

    return folder;
}
