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
    return ModalWindow::showMessageBox (juce::MessageBoxIconType::QuestionIcon,
                                        "File already exists",
                                        "There's already a file called:\n\n" + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                                        { "Overwrite", "Cancel" })
           == 1;
}

void PresetSaveChooser::showSaveFailure (const juce::File& file, const juce::String& reason)
{
    ModalWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Preset not saved", "The preset could not be saved as\n" + file.getFullPathName() + "\n" + reason, { "OK" });
}
