#include "panels/PresetSaveChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool PresetSaveChooser::isPlainTextKeyDown()
{
    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::F8Key);
}

juce::File PresetSaveChooser::chooseFile (const juce::File& initialFile, const juce::String& pattern)
{
    juce::FileChooser chooser ("Save file as...", initialFile, pattern);
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

bool PresetSaveChooser::confirmOverwrite (const juce::File& file)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                               "File already exists",
                                               "There's already a file called:\n\n" + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                                               "Overwrite",
                                               "Cancel");
}

void PresetSaveChooser::showSaveFailure (const juce::File& file, const juce::String& reason)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon,
                                       "Preset not saved",
                                       "The preset could not be saved as\n" + file.getFullPathName() + "\n" + reason);
}
