/*
 * Runs the PasswordComponent modally in a DialogWindow that is made on first use and holds the
 * content without owning it. ask() resets the stored entry and runs the modal loop, then returns
 * whatever the listener callbacks left in m_entry. passwordEntered stores the text and
 * passwordEscaped clears it; both end the loop through close().
 */
#include "app/PasswordDialog.h"

#include "widgets/ModalWindow.h"

PasswordDialog::PasswordDialog (const juce::String& title)
{
    m_content.setTitle (title);
    m_content.addListener (this);
}

PasswordDialog::~PasswordDialog()
{
    m_content.removeListener (this);
}

std::optional<juce::String> PasswordDialog::ask (juce::Component* over)
{
    // A run that ends without a new entry must not find the last one again.
    m_entry.reset();
    m_content.clearEntry();

    auto& dialog = window();
    // With no component given, a null component is passed, which centres the dialog on the screen.
    dialog.centreAroundComponent (over != nullptr ? over->getTopLevelComponent() : nullptr, dialog.getWidth(), dialog.getHeight());
    ModalWindow::keepAbove (dialog, over);
    dialog.setVisible (true);
    dialog.enterModalState (true);
    m_content.focusEntry();
    // Blocks until close() or the window's own close button ends the modal state; in the latter
    // case m_entry stays empty.
    dialog.runModalLoop();

    auto entry = std::move (m_entry);
    m_entry.reset();
    m_content.clearEntry();

    // An empty string becomes no answer, the same result as Escape.
    if (entry.has_value() && entry->isEmpty())
        return {};

    return entry;
}

void PasswordDialog::passwordEntered (PasswordComponent&, const juce::String& password)
{
    m_entry = password;
    close();
}

void PasswordDialog::passwordEscaped (PasswordComponent&)
{
    m_entry.reset();
    close();
}

void PasswordDialog::close()
{
    // Guards against callbacks that arrive before window() has made the window.
    if (m_window == nullptr)
        return;

    m_window->exitModalState (0);
    m_window->setVisible (false);
}

juce::DialogWindow& PasswordDialog::window()
{
    if (m_window == nullptr)
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = m_content.getTitleText();
        options.content.setNonOwned (&m_content);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = false;
        options.resizable = false;

        // Without a title bar the window shrinks to the content; left alone, the content
        // would grow into the bar's place instead.
        const auto contentSize = m_content.getBounds();
        m_window.reset (options.create());
        m_window->setTitleBarHeight (0);
        m_window->setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
    }

    return *m_window;
}
