#pragma once

#include <juce_core/juce_core.h>

/** Where the user's files live and what they are called: the application folder and the two
    EQ preset folders in the documents folder, and the file extensions (without the dot). */
class SharedInfo
{
public:
    /** The revision of this program: written into every file it saves, and the newest
        revision of application file that it reads. */
    static constexpr int ProgramSvnRev = 927;

    static const juce::String ApplFileExt; // "sapl", application documents
    static const juce::String PresetFileExt; // "spre", EQ presets
    static const juce::String BackupFileExt; // "old", the copy kept of a converted application

    /** "~/Documents/KORVA Applications", created (with its parents) when missing. A failure to
        create it is not reported here: listing then finds nothing and writing fails. */
    static juce::File GetApplicationDocFolder();

    /** "Input EQ Presets" in the application folder, created when missing. */
    static juce::File GetInEqPresetFolder();

    /** "Output EQ Presets" in the application folder, created when missing. */
    static juce::File GetOutEqPresetFolder();

    /** The files directly in folder (no subfolders) that match wildcard (such as "*.sapl", or
        several patterns separated by ';'), leaving out hidden files: a save that is cut short
        leaves its hidden temporary file behind, which must not list as a document. */
    static juce::Array<juce::File> FindUserFiles (const juce::File& folder, const juce::String& wildcard);
};
