/*
 * Defines the three file extensions and where user documents live: an application folder under the
 * user's documents folder, with the two EQ preset folders inside it, each created on every
 * request, plus listing of a folder's matching files.
 */
#include "model/SharedInfo.h"

const juce::String SharedInfo::ApplFileExt { "sapl" };
const juce::String SharedInfo::PresetFileExt { "spre" };
const juce::String SharedInfo::BackupFileExt { "old" };

namespace
{
// Returns the folder whether or not createDirectory succeeded, so a failure only shows later, when
// listing or writing.
juce::File createdFolder (const juce::File& folder)
{
    folder.createDirectory();
    return folder;
}
} // namespace

juce::File SharedInfo::GetApplicationDocFolder()
{
    return createdFolder (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                              .getChildFile ("KORVA Applications"));
}

juce::File SharedInfo::GetInEqPresetFolder()
{
    // Asking for the application folder first also creates that parent folder.
    return createdFolder (GetApplicationDocFolder().getChildFile ("Input EQ Presets"));
}

juce::File SharedInfo::GetOutEqPresetFolder()
{
    return createdFolder (GetApplicationDocFolder().getChildFile ("Output EQ Presets"));
}

juce::Array<juce::File> SharedInfo::FindUserFiles (const juce::File& folder, const juce::String& wildcard)
{
    // false keeps the search to this folder alone.
    return folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, wildcard);
}
