/*
 * Implements the Save File dialog and its two replaceable helpers: the native file chooser and the
 * launcher that shows the dialog modally. Save notes whether F8 is down and asks the chooser,
 * starting from a file named after the title. The choice goes to saveTo(), which checks for an
 * overwrite, stamps title, author, description and revision into the application, writes it and
 * ends the dialog with 1. Any other button ends it with 0. The launcher returns the written file
 * only for a result of 1.
 */
#include "app/SaveFileDialog.h"

#include "app/BottomBar.h"
#include "model/FileNames.h"
#include "model/SharedInfo.h"
#include "model/XmlHelper.h"
#include "widgets/ModalWindow.h"
#include "widgets/SaveAsBox.h"

namespace
{
class NativeTargetChooser final : public SaveFileDialog::TargetChooser
{
public:
    juce::File chooseFileToSave (const juce::File& initialFile) override { return SaveAsBox::choose (initialFile, "*." + SharedInfo::ApplFileExt); }
};

class ModalLauncher final : public SaveFileDialog::Launcher
{
public:
    juce::File run (juce::XmlElement& application, int svnRev, juce::Component* centreAround) override
    {
        // This dialog uses the default modal message boxes and the native chooser.
        SaveFileDialog dialog (application, svnRev);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Save File";
        options.content.setNonOwned (&dialog);
        options.componentToCentreAround = centreAround;
        options.dialogBackgroundColour = dialog.findColour (juce::ResizableWindow::backgroundColourId);
        options.escapeKeyTriggersCloseButton = true;
        options.resizable = false;

        // Only saveTo() ends the dialog with 1, after a successful write; every other result,
        // Cancel included, yields File().
        const int result = ModalWindow::runDialog (options);
        return result == 1 ? dialog.getWrittenFile() : juce::File();
    }
};

// Builds the failure message from the target's full path and the writer's described reason,
// followed by the note that the changes are kept.
juce::String writeFailureText (const UserFileWriter::Outcome& outcome, const juce::File& target)
{
    return "The application could not be saved as\n" + target.getFullPathName() + "\n" + UserFileWriter::DescribeFailure (outcome) + "\nYour changes have been kept.";
}

// Gives the text of the named child, or the fallback when the application has no such child. A
// child that exists but is empty yields empty text.
juce::String textOf (const juce::XmlElement& application, juce::StringRef tag, const juce::String& otherwise)
{
    const auto* child = application.getChildByName (tag);
    return child != nullptr ? child->getAllSubText() : otherwise;
}
} // namespace

SaveFileDialog::Launcher& SaveFileDialog::Launcher::modal()
{
    static ModalLauncher launcher;
    return launcher;
}

SaveFileDialog::TargetChooser& SaveFileDialog::TargetChooser::native()
{
    static NativeTargetChooser chooser;
    return chooser;
}

SaveFileDialog::SaveFileDialog (juce::XmlElement& application, int svnRev, MessageBoxes& boxes, TargetChooser& chooser)
    : m_application (application),
      m_svnRev (svnRev),
      m_boxes (boxes),
      m_chooser (chooser)
{
    for (auto* button : { &m_cancelButton, &m_saveButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    for (auto* caption : { &m_titleLabel, &m_authorLabel, &m_descLabel })
        addAndMakeVisible (caption);

    FormatEditLabel (&m_titleEdit);
    FormatEditLabel (&m_authorEdit);

    m_descEdit.setMultiLine (true, true);
    m_descEdit.setReturnKeyStartsNewLine (true);
    addAndMakeVisible (m_descEdit);

    setSize (width, height);

    // Return saves, except inside the description, which keeps it for new lines.
    m_saveButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));

    // Tab order runs title, author, description, Save, Cancel, with the orders starting at 1.
    int order = 0;
    for (juce::Component* field : { (juce::Component*) &m_titleEdit, (juce::Component*) &m_authorEdit, (juce::Component*) &m_descEdit, (juce::Component*) &m_saveButton, (juce::Component*) &m_cancelButton })
        field->setExplicitFocusOrder (++order);

    // Runs last, after the fields exist. A missing child keeps the placeholder text, because
    // textOf falls back to the field's current text.
    SetFieldsFromXml();
}

SaveFileDialog::~SaveFileDialog()
{
    m_saveButton.removeListener (this);
    m_cancelButton.removeListener (this);
}

void SaveFileDialog::SetFieldsFromXml()
{
    m_titleEdit.setText (textOf (m_application, "Title", m_titleEdit.getText()), juce::dontSendNotification);
    m_authorEdit.setText (textOf (m_application, "Author", m_authorEdit.getText()), juce::dontSendNotification);
    m_descEdit.setText (textOf (m_application, "Description", m_descEdit.getText()), false);
}

void SaveFileDialog::FormatEditLabel (juce::Label* label)
{
    label->setEditable (true, false, false);
    label->setColour (juce::Label::outlineColourId, findColour (juce::ResizableWindow::backgroundColourId));
    addAndMakeVisible (label);
}

juce::File SaveFileDialog::initialFileFor (const juce::String& title)
{
    // An empty name would make a hidden file, which the list does not show.
    auto name = juce::File::createLegalFileName (title).trim();

    // A name that is empty or starts with a dot gets "Untitled" put in front. An empty title
    // therefore gives "Untitled" plus the application extension.
    if (name.isEmpty() || name.startsWithChar ('.'))
        name = "Untitled" + name;

    return FileNames::ChildOf (SharedInfo::GetApplicationDocFolder(), name + "." + SharedInfo::ApplFileExt);
}

juce::File SaveFileDialog::targetFor (const juce::File& chosen)
{
    return FileNames::AsDocument (chosen, SharedInfo::ApplFileExt);
}

bool SaveFileDialog::isListed (const juce::File& file)
{
    // The list leaves hidden files out, as a file browser does.
    return file.hasFileExtension (SharedInfo::ApplFileExt) && ! file.getFileName().startsWithChar ('.')
           && file.getParentDirectory() == SharedInfo::GetApplicationDocFolder();
}

bool SaveFileDialog::saveTo (const juce::File& chosen, bool plain)
{
    const auto target = targetFor (chosen);

    // The chooser only warned about the name as typed, before the extension was added.
    if (target != chosen && target.exists()
        && ! m_boxes.askTwoButtons (juce::MessageBoxIconType::QuestionIcon,
                                    "Replace existing file?",
                                    "A file named \"" + target.getFileName() + "\" already exists.\nDo you want to replace it?",
                                    "Yes",
                                    "No"))
        return false;

    // Stamped into the document before the write, and left there even if the write fails.
    XmlHelper::SetApplicationTitle (&m_application, m_titleEdit.getText());
    XmlHelper::SetApplicationAuthor (&m_application, m_authorEdit.getText());
    XmlHelper::SetApplicationDescription (&m_application, m_descEdit.getText());
    XmlHelper::SetApplicationSvnRev (&m_application, m_svnRev);

    const auto result = UserFileWriter::WriteDocument (m_application, target, plain ? UserFileWriter::Form::plain : UserFileWriter::Form::scrambled);

    // Any result other than written counts as a failure. The dialog stays open for another try.
    if (result != UserFileWriter::Result::written)
    {
        m_boxes.showMessage (juce::MessageBoxIconType::WarningIcon, "Save failed", writeFailureText (result, target));
        return false;
    }

    // Written, but where the list does not look: say so, or the application seems lost.
    if (! isListed (target))
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon,
                             "Saved outside the list",
                             "The application was saved as\n" + target.getFullPathName()
                                 + "\n\nThe list shows only files ending in \"." + SharedInfo::ApplFileExt + "\" in the folder\n"
                                 + SharedInfo::GetApplicationDocFolder().getFullPathName() + "\nso this file will not appear in it.");

    // Recorded before the dialog ends, because the launcher reads it once the modal run returns.
    m_writtenFile = target;
    endDialog (1);
    return true;
}

void SaveFileDialog::endDialog (int result)
{
    // Does nothing when the content is not inside a DialogWindow.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void SaveFileDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    BottomBar::paint (g, m_bottomBar, findColour (juce::ResizableWindow::backgroundColourId));
}

void SaveFileDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 400 x 400: bottom bar from y 340, 60 high, with buttons at y 355. Title label at y 15 and
    // its edit at y 35; author label at y 70 and its edit at y 90; description label at y 125. The
    // editor then runs from 145 to 325, 180 high.
    m_bottomBar = { 0, h - buttonHeight - 2 * marginY, w, buttonHeight + 2 * marginY };

    m_cancelButton.setBounds (marginX, h - marginY - buttonHeight, buttonWidth, buttonHeight);
    m_saveButton.setBounds (w - marginX - buttonWidth, h - marginY - buttonHeight, buttonWidth, buttonHeight);

    juce::Rectangle<int> line { marginX, marginY, w - 2 * marginX, lineHeight };
    m_titleLabel.setBounds (line);
    m_titleEdit.setBounds (line.translated (0, lineHeight));
    line.translate (0, 2 * lineHeight + marginY);
    m_authorLabel.setBounds (line);
    m_authorEdit.setBounds (line.translated (0, lineHeight));
    line.translate (0, 2 * lineHeight + marginY);
    m_descLabel.setBounds (line);

    const int editorBottom = m_bottomBar.getY() - marginY;
    // jmin keeps the editor height from going negative when the window is too short for the fields
    // above it.
    const int editorTop = juce::jmin (line.getBottom(), editorBottom);
    m_descEdit.setBounds (marginX, editorTop, w - 2 * marginX, editorBottom - editorTop);
}

void SaveFileDialog::buttonClicked (juce::Button* button)
{
    if (button != &m_saveButton)
    {
        endDialog (0);
        return;
    }

    // Noted before the chooser opens: F8 is the key held while clicking Save.
    const bool plain = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::F8Key);
    const auto chosen = m_chooser.chooseFileToSave (initialFileFor (m_titleEdit.getText()));

    // File() means the chooser was cancelled: nothing is written and the dialog stays open.
    if (chosen != juce::File())
        saveTo (chosen, plain);
}
