#pragma once

#include "app/MessageBoxes.h"
#include "model/UserFileWriter.h"
#include "widgets/iosButton.h"

/** The content of the "Save File" dialog: title, author and description of the application,
    then a file chooser, then the document written to the chosen file (scrambled, or plain text
    while F8 is held). It ends the dialog window that holds it with 1 once a file was written
    and with 0 on Cancel; a failed write is reported with its reason and the dialog stays open. */
class SaveFileDialog : public juce::Component,
                       public juce::Button::Listener
{
public:
    /** Where the user picks the file to write: the native chooser in the program. */
    class TargetChooser
    {
    public:
        virtual ~TargetChooser() = default;

        /** The chosen file, or File() when the user cancelled. */
        virtual juce::File chooseFileToSave (const juce::File& initialFile) = 0;

        /** The chooser titled "Save file as...", which warns before overwriting. */
        static TargetChooser& native();
    };

    /** Shows the dialog over a window and waits for it: the main window saves through this, so
        that what follows a save can be tested without clicking. */
    class Launcher
    {
    public:
        virtual ~Launcher() = default;

        /** The file written, or File() when the user cancelled. */
        virtual juce::File run (juce::XmlElement& application, int svnRev, juce::Component* centreAround) = 0;

        /** The modal "Save File" dialog with the native chooser and message boxes. */
        static Launcher& modal();
    };

    SaveFileDialog (juce::XmlElement& application,
                    int svnRev,
                    MessageBoxes& boxes = MessageBoxes::modal(),
                    TargetChooser& chooser = TargetChooser::native());
    ~SaveFileDialog() override;

    /** The fields take the application's title, author and description, where it has them. */
    void SetFieldsFromXml();

    /** Editable on one click, outlined in the window colour, shown. */
    void FormatEditLabel (juce::Label* label);

    /** What Save does once a file has been chosen: asks before overwriting a file that the
        added extension makes the target, stamps the fields and the revision into the
        application, writes it (saying so when the list will not show the file) and ends the
        dialog with 1. False, with the dialog left open, when the user declined or the write
        failed (which is reported). */
    bool saveTo (const juce::File& chosen, bool plain);

    /** The file last written, File() before. */
    const juce::File& getWrittenFile() const noexcept { return m_writtenFile; }

    /** The file the chooser starts from: the title as a legal file name in the application
        folder, with the application extension. */
    static juce::File initialFileFor (const juce::String& title);

    /** The file written for a chosen one: a name without extension, or whose last dot is
        followed by digits only (a version number, "Hall v1.5"), gets the application's. */
    static juce::File targetFor (const juce::File& chosen);

    /** Whether the list of applications shows this file: the application extension, in the
        application folder. */
    static bool isListed (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int width = 400;
    static constexpr int height = 400;

private:
    void endDialog (int result);

    juce::XmlElement& m_application;
    const int m_svnRev;

    static constexpr int lineHeight = 20;
    static constexpr int marginX = 15;
    static constexpr int marginY = 15;
    static constexpr int buttonWidth = 120;
    static constexpr int buttonHeight = 30;
    juce::Rectangle<int> m_bottomBar;

    iosButton m_saveButton { "Save" };
    iosButton m_cancelButton { "Cancel" };
    juce::Label m_titleLabel { "TitleLabel", "Title" };
    juce::Label m_titleEdit { "TitleEdit", "Specify title here" };
    juce::Label m_authorLabel { "AuthorLabel", "Author" };
    juce::Label m_authorEdit { "AuthorEdit", "Specify author here" };
    juce::Label m_descLabel { "DescLabel", "Description" };
    juce::TextEditor m_descEdit { "DescEdit" };

    MessageBoxes& m_boxes;
    TargetChooser& m_chooser;
    juce::File m_writtenFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveFileDialog)
};
