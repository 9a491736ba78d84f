/*
 * Passes each SaveChooser hook to the shared widgets: the save-as box chooses the file and
 * confirms overwriting, a modal box reports failures, and the live F8 key state is the plain-text
 * switch.
 */
#include "panels/PresetSaveChooser.h"

#include "widgets/ModalWindow.h"
#include "widgets/SaveAsBox.h"

bool PresetSaveChooser::isPlainTextKeyDown()
{
    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::F8Key);
}

juce::File PresetSaveChooser::chooseFile (const juce::File& initialFile, const juce::String& pattern)
{
    return SaveAsBox::choose (initialFile, pattern);
}

bool PresetSaveChooser::confirmOverwrite (const juce::File& file)
{
    return SaveAsBox::confirmOverwrite (file);
}

void PresetSaveChooser::showSaveFailure (const juce::File& file, const juce::String& reason)
{
    ModalWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Preset not saved", "The preset could not be saved as\n" + file.getFullPathName() + "\n" + reason, { "OK" });
}
