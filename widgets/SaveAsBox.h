#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's "Save file as..." box: JUCE's file chooser box, made to behave as a user
    expects. A path typed into its path box or its name box may be relative to the folder
    shown, or start with "~/" for the home folder; any other name, one starting with "~"
    included, is a name in the folder shown, blanks and all. A path in the path box may name a
    file (whose folder and name are taken). A path ending in "/" names a folder. A folder that
    does not exist or is not a folder, and a name of blanks only ("  ", "  .sapl"), are
    reported and the box stays where it was, with what was typed. The window manager's close
    cancels, as Escape does. The box and the question before overwriting a file stay above the
    window they block. */
namespace SaveAsBox
{
/** Shows the box titled "Save file as..." at the initial file's folder and name, listing
    the files that match the wildcard, and waits: the chosen file, or File() when the user
    cancelled. */
juce::File choose (const juce::File& initialFile, const juce::String& wildcard);

/** Asks "File already exists" about replacing the file: true for "Overwrite". */
bool confirmOverwrite (const juce::File& file);

static constexpr const char* title = "Save file as...";
} // namespace SaveAsBox
