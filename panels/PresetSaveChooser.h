#pragma once

#include "model/PresetHandler.h"

/** Saving an EQ preset the interactive way: the native save chooser, message boxes over the
    window, and the real state of the F8 key. */
class PresetSaveChooser : public PresetHandler::SaveChooser
{
public:
    bool isPlainTextKeyDown() override;
    juce::File chooseFile (const juce::File& initialFile, const juce::String& pattern) override;
    bool confirmOverwrite (const juce::File& file) override;
    void showSaveFailure (const juce::File& file, const juce::String& reason) override;
};
