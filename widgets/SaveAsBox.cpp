#include "widgets/SaveAsBox.h"

#include "model/FileNames.h"
#include "widgets/ModalWindow.h"

namespace
{
/** JUCE's box ignores the window manager's close (and asserts): this one cancels. */
class ClosableChooserBox final : public juce::FileChooserDialogBox
{
public:
    using FileChooserDialogBox::FileChooserDialogBox;

    void userTriedToCloseWindow() override { exitModalState (0); }
};

template <typename Type>
Type* findChild (juce::Component& parent, std::function<bool (Type&)> test)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && test (*typed))
            return typed;

        if (auto* found = findChild<Type> (*child, test))
            return found;
    }

    return nullptr;
}

/** JUCE's browser builds the files it lists, and the one its name box names, with
    File::getChildFile, which reads a name starting with "~" as a home folder: "~Draft.sapl"
    became a file wherever the program runs, a listed "~Hall.sapl" could not be picked, and a
    double click on it saved under whatever name the box held. This browser reads every name
    as a name in the folder shown; only a path typed from "~/" leads to the home folder. */
class ChooserBrowser final : public juce::FileBrowserComponent
{
public:
    ChooserBrowser (const juce::File& initialFile, const juce::FileFilter& filter)
        : FileBrowserComponent (saveMode | canSelectFiles, initialFile, &filter, nullptr),
          m_NameBox (*findChild<juce::TextEditor> (*this, [this] (juce::TextEditor& e)
                                                   { return e.getParentComponent() == this; }))
    {
        m_NameBox.onTextChange = [this, browsersOwn = m_NameBox.onTextChange]
        {
            browsersOwn();
            changed();
        };
    }

    juce::TextEditor& getNameBox() noexcept { return m_NameBox; }

    /** The file the name box names. */
    juce::File getTypedFile() const { return FileNames::Typed (getRoot(), m_NameBox.getText()); }

    /** Called after the box has heard of a change of the name or of the file picked. */
    std::function<void()> onChange;

    void selectionChanged() override
    {
        // A listed file picked: its name goes into the name box, as the browser does for the
        // names it reads right (it sets the same text for those).
        if (const auto picked = getPickedFile(); picked.existsAsFile())
            m_NameBox.setText (picked.getFileName(), false);

        FileBrowserComponent::selectionChanged();
        changed();
    }

    void fileDoubleClicked (const juce::File& listed) override
    {
        const auto picked = getPickedFile();

        if (picked.isDirectory())
            setRoot (picked);
        else
            FileBrowserComponent::fileDoubleClicked (picked == juce::File() ? listed : picked);
    }

private:
    /** The listed entry picked, by its name as the folder lists it. */
    juce::File getPickedFile() const
    {
        auto* display = getDisplayComponent();
        auto* list = dynamic_cast<juce::ListBox*> (display);
        juce::DirectoryContentsList::FileInfo info;

        if (list == nullptr || ! display->directoryContentsList.getFileInfo (list->getSelectedRow(), info))
            return {};

        return FileNames::ChildOf (display->directoryContentsList.getDirectory(), info.filename);
    }

    void changed()
    {
        if (onChange)
            onChange();
    }

    juce::TextEditor& m_NameBox;
};

/** Tells the user why a folder typed into the box cannot be shown: there is none of that
    name, or what has that name is not a folder. The box keeps the folder it shows. */
void reportNoFolder (const juce::File& folder, const juce::String& typed, const juce::File& shown)
{
    auto fault = folder.exists() ? "The folder\n" + folder.getFullPathName() + "\n" + (folder.existsAsFile() ? "is a file, not a folder." : "is not a folder.")
                                 : "There is no folder\n" + folder.getFullPathName();

    // Most likely a file's name typed with a slash too many.
    if (folder.existsAsFile() && typed.endsWithChar ('/'))
        fault += "\n\nA name ending in \"/\" names a folder: to use that file, type its name without the closing \"/\".";

    ModalWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon,
                                 folder.exists() ? "Not a folder" : "Folder not found",
                                 fault + "\n\nThe folder shown stays\n" + shown.getFullPathName(),
                                 { "OK" });
}

/** A name of blanks only is no name: the file or folder would be all but invisible in a list.
    A folder's name is a file's to the system, so the same rule reads both. */
void reportBlankName (const juce::String& fileName, bool forAFolder, juce::Component* near = nullptr)
{
    const auto name = FileNames::NameBeforeExtension (fileName);
    const auto extension = fileName.substring (name.length());
    const juce::String what (forAFolder ? "folder" : "file");

    ModalWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon,
                                 forAFolder ? "Folder name missing" : "File name missing",
                                 "\"" + fileName + "\" holds only blanks" + (extension.isNotEmpty() ? " before \"" + extension + "\"" : juce::String())
                                     + ", and a " + what + " needs a name.\n\nType a name for the " + what + ".",
                                 { "OK" },
                                 near);
}

/** The browser's own handling of its path box hands a relative text to File (String), which
    asserts and shows the root folder, and takes the nearest existing parent of a missing
    path without a word. This one reads the text as the user means it. */
void followPathBox (juce::FileBrowserComponent& browser, juce::ComboBox& pathBox, const std::function<void()>& browsersOwn)
{
    // One of the box's items (a root or a folder shown before): the browser knows those.
    if (pathBox.getSelectedId() != 0)
    {
        browsersOwn();
        return;
    }

    const auto typed = pathBox.getText().trim().unquoted();
    const auto shown = browser.getRoot();
    const auto target = FileNames::Typed (shown, typed);

    if (const auto noFolder = FileNames::NoFolderBeforeUp (shown, typed))
    {
        browser.setRoot (shown);
        reportNoFolder (*noFolder, typed, shown);
    }
    else if (target.isDirectory())
    {
        browser.setRoot (target);
    }
    else if (FileNames::NamesAFolder (typed))
    {
        // A folder asked for: a file of that name is not one.
        browser.setRoot (shown);
        reportNoFolder (target, typed, shown);
    }
    else if (target.existsAsFile())
    {
        browser.setRoot (target.getParentDirectory());
        browser.setFileName (target.getFileName());
    }
    else
    {
        // The browser shows the folder it had, and the box its path again.
        browser.setRoot (shown);
        reportNoFolder (target, typed, shown);
    }
}

/** True when the name box names a file, by a name that is not blanks only, in a folder that
    exists. A folder named there (one that exists) is shown instead; one that does not exist,
    or is not a folder, is reported, as is a name of blanks only, and the box keeps the folder
    it shows and the name typed, for the user to mend. */
bool namesAFileToSave (ChooserBrowser& browser)
{
    const auto file = browser.getTypedFile();
    const auto typed = browser.getNameBox().getText();

    // "Lost/..": the system goes up only from a folder that is there.
    if (const auto noFolder = FileNames::NoFolderBeforeUp (browser.getRoot(), typed))
    {
        reportNoFolder (*noFolder, typed, browser.getRoot());
        return false;
    }

    if (file.isDirectory())
    {
        browser.setRoot (file);
        browser.getNameBox().clear();
        return false;
    }

    // Typed with its closing "/" (or ending in "." or ".."), the whole name is a folder's.
    const auto folder = FileNames::NamesAFolder (typed) ? file : file.getParentDirectory();

    if (! folder.isDirectory())
    {
        reportNoFolder (folder, typed, browser.getRoot());
        return false;
    }

    if (FileNames::IsBlankName (file.getFileName()))
    {
        reportBlankName (file.getFileName(), false);
        return false;
    }

    return true;
}

/** Save: asks before an existing file is replaced, in a box kept above the chooser. */
void confirmAndClose (ChooserBrowser& browser, juce::Component& box)
{
    if (! namesAFileToSave (browser))
        return;

    const auto file = browser.getTypedFile();

    if (file.exists() && ! SaveAsBox::confirmOverwrite (file))
        return;

    box.exitModalState (1);
}

/** Return in the name box: a path ("Projects/Hall.sapl") is shown in its folder, for the user
    to save; a name is saved, as a double click on a listed file does. */
void followNameBox (ChooserBrowser& browser, juce::Component& box)
{
    if (! browser.getNameBox().getText().containsChar ('/'))
    {
        confirmAndClose (browser, box);
        return;
    }

    if (namesAFileToSave (browser))
    {
        const auto file = browser.getTypedFile();
        browser.setRoot (file.getParentDirectory());
        browser.setFileName (file.getFileName());
    }
}
/** "New Folder": the box's own prompt makes the folder with File::getChildFile, so "~new" was
    made wherever the program runs, and "~backup" was taken for the home of the user "backup"
    (which exists: nothing made, nothing said). This one makes the folder in the folder shown,
    and keeps its prompt above the box. */
void createNewFolder (juce::FileBrowserComponent& browser, juce::Component& box)
{
    const auto parent = browser.getRoot();

    if (! parent.isDirectory())
        return;

    juce::AlertWindow prompt ("New Folder", "Please enter the name for the folder", juce::MessageBoxIconType::NoIcon, &box);
    prompt.addTextEditor ("Folder Name", {}, {}, false);
    prompt.addButton ("Create Folder", 1, juce::KeyPress (juce::KeyPress::returnKey));
    prompt.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (ModalWindow::runModal (prompt, &box) == 0)
        return;

    prompt.setVisible (false);
    const auto name = juce::File::createLegalFileName (prompt.getTextEditorContents ("Folder Name"));

    if (name.isEmpty())
        return;

    if (FileNames::IsBlankName (name))
    {
        reportBlankName (name, true, &box);
        return;
    }

    if (! FileNames::ChildOf (parent, name).createDirectory())
        ModalWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "New Folder", "Couldn't create the folder!", { "OK" }, &box);

    browser.refresh();
}
} // namespace

namespace SaveAsBox
{
juce::File choose (const juce::File& initialFile, const juce::String& wildcard)
{
    const juce::WildcardFileFilter filter (wildcard, {}, {});
    ChooserBrowser browser (initialFile, filter);
    ClosableChooserBox box (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));

    if (auto* pathBox = findChild<juce::ComboBox> (browser, [] (juce::ComboBox& c)
                                                   { return c.getName() == "path"; }))
        pathBox->onChange = [&browser, pathBox, browsersOwn = pathBox->onChange]
        { followPathBox (browser, *pathBox, browsersOwn); };

    browser.getNameBox().onReturnKey = [&browser, &box]
    { followNameBox (browser, box); };

    if (auto* newFolder = findChild<juce::TextButton> (box, [] (juce::TextButton& b)
                                                       { return b.getButtonText() == "New Folder"; }))
        newFolder->onClick = [&browser, &box]
        { createNewFolder (browser, box); };

    const auto verb = browser.getActionVerb();

    if (auto* save = findChild<juce::TextButton> (box, [&verb] (juce::TextButton& b)
                                                  { return b.getButtonText() == verb; }))
    {
        save->onClick = [&browser, &box]
        { confirmAndClose (browser, box); };

        // The box enables Save by the browser's own reading of the name, which takes "~backup"
        // for the home folder of a user "backup": a folder, so not a file to save. A name that
        // goes up from what is no folder ("Hall.sapl/..") leads nowhere: Save says so.
        browser.onChange = [&browser, save]
        {
            save->setEnabled (! browser.getTypedFile().isDirectory()
                              || FileNames::NoFolderBeforeUp (browser.getRoot(), browser.getNameBox().getText()).has_value());
        };

        browser.onChange();
    }

    // The window under the box gets the keyboard back, as it would from JUCE's FileChooser.
    const juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());

    box.centreWithDefaultSize (nullptr);
    const bool chosen = ModalWindow::runModal (box) != 0;
    box.setVisible (false);

    if (focused != nullptr)
        focused->grabKeyboardFocus();

    return chosen ? browser.getTypedFile() : juce::File();
}

bool confirmOverwrite (const juce::File& file)
{
    return ModalWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon,
                                        "File already exists",
                                        "There's already a file called:\n\n" + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                                        { "Overwrite", "Cancel" })
           == 1;
}
} // namespace SaveAsBox
