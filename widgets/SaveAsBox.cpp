#include "widgets/SaveAsBox.h"

#include "widgets/ModalWindow.h"

#include <optional>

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

void reportMissingFolder (const juce::File& folder, const juce::File& shown)
{
    ModalWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon,
                                 "Folder not found",
                                 "There is no folder\n" + folder.getFullPathName() + "\n\nThe folder shown stays\n" + shown.getFullPathName(),
                                 { "OK" });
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

    // Relative to the folder shown; an absolute path or one starting with "~" stands alone.
    const auto target = typed.isEmpty() ? shown : shown.getChildFile (typed);

    if (target.isDirectory())
    {
        browser.setRoot (target);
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
        reportMissingFolder (target, shown);
    }
}

/** The folder a path typed into the name box ("Old/Hall.sapl") leads to, when it does not
    exist: the browser would show it as if it did, and the file could never be written. */
std::optional<juce::File> missingFolderOf (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    return file.isDirectory() || folder.isDirectory() ? std::nullopt : std::optional<juce::File> (folder);
}

/** Return in the name box: a path whose folder is missing is reported, and the box keeps the
    folder it shows and the name typed, for the user to mend. */
void followNameBox (juce::FileBrowserComponent& browser, juce::TextEditor& nameBox, const std::function<void()>& browsersOwn)
{
    const auto typed = nameBox.getText().trim();

    if (typed.containsChar ('/'))
    {
        if (const auto missing = missingFolderOf (browser.getRoot().getChildFile (typed)))
        {
            reportMissingFolder (*missing, browser.getRoot());
            return;
        }
    }

    browsersOwn();
}

/** Asks before an existing file is replaced, in a box kept above the chooser; a file whose
    folder does not exist is reported, and the box stays open. */
void confirmAndClose (juce::FileBrowserComponent& browser, juce::Component& box)
{
    const auto file = browser.getSelectedFile (0);

    if (const auto missing = missingFolderOf (file))
    {
        reportMissingFolder (*missing, browser.getRoot());
        return;
    }

    if (file.exists() && ! SaveAsBox::confirmOverwrite (file))
        return;

    box.exitModalState (1);
}
} // namespace

namespace SaveAsBox
{
juce::File choose (const juce::File& initialFile, const juce::String& wildcard)
{
    const juce::WildcardFileFilter filter (wildcard, {}, {});
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        initialFile,
                                        &filter,
                                        nullptr);
    ClosableChooserBox box (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));

    if (auto* pathBox = findChild<juce::ComboBox> (browser, [] (juce::ComboBox& c)
                                                   { return c.getName() == "path"; }))
        pathBox->onChange = [&browser, pathBox, browsersOwn = pathBox->onChange]
        { followPathBox (browser, *pathBox, browsersOwn); };

    if (auto* nameBox = findChild<juce::TextEditor> (browser, [&browser] (juce::TextEditor& e)
                                                     { return e.getParentComponent() == &browser; }))
        nameBox->onReturnKey = [&browser, nameBox, browsersOwn = nameBox->onReturnKey]
        { followNameBox (browser, *nameBox, browsersOwn); };

    const auto verb = browser.getActionVerb();

    if (auto* ok = findChild<juce::TextButton> (box, [&verb] (juce::TextButton& b)
                                                { return b.getButtonText() == verb; }))
        ok->onClick = [&browser, &box]
        { confirmAndClose (browser, box); };

    // The window under the box gets the keyboard back, as it would from JUCE's FileChooser.
    const juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());

    box.centreWithDefaultSize (nullptr);
    const bool chosen = ModalWindow::runModal (box) != 0;
    box.setVisible (false);

    if (focused != nullptr)
        focused->grabKeyboardFocus();

    return chosen ? browser.getSelectedFile (0) : juce::File();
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
