#pragma once

#include "app/SaveFileDialog.h"
#include "support/ScriptedMessageBoxes.h"

namespace amplora::test
{
/** The "Save File" dialog answered from a script: each run writes the document to the next
    file queued (through the real dialog's writer, so its rules for names and its boxes
    apply), or cancels when none is left. Each document offered is noted as "title|author". */
class ScriptedSaveDialog final : public SaveFileDialog::Launcher,
                                 private SaveFileDialog::TargetChooser
{
public:
    juce::File run (juce::XmlElement& application, int svnRev, juce::Component*) override
    {
        offered.add (application.getChildElementAllSubText ("Title", "N/A") + "|"
                     + application.getChildElementAllSubText ("Author", {}));

        if (targets.isEmpty())
            return {};

        SaveFileDialog dialog (application, svnRev, boxes, *this);
        const auto target = targets.removeAndReturn (0);

        if (typeIntoFields)
            typeIntoFields (dialog);

        return dialog.saveTo (target, false) ? dialog.getWrittenFile() : juce::File();
    }

    /** Queues the file the next run writes to. */
    ScriptedSaveDialog& saveTo (const juce::File& file)
    {
        targets.add (file);
        return *this;
    }

    /** When set, what the user types into the dialog's fields before each save. */
    std::function<void (SaveFileDialog&)> typeIntoFields;

    ScriptedMessageBoxes boxes; ///< what the dialog itself shows
    juce::Array<juce::File> targets;
    juce::StringArray offered;

private:
    juce::File chooseFileToSave (const juce::File&) override { return {}; }
};
} // namespace amplora::test
