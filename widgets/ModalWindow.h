#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a modal window above the window it blocks. JUCE tells the window manager nothing
    about who owns a dialog, so a click on the blocked window (its title bar, its close
    button) raises it over the dialog, and the program then looks frozen. */
namespace ModalWindow
{
/** The window a modal window about to open will block: the window of the topmost modal
    component, else the window of `near`, else the active window, else the program's
    frontmost window. Pop-ups (menus, call-out boxes) are passed over for the window under
    them. Null when the program shows no other window. */
juce::Component* findBlockedWindow (juce::Component* near = nullptr);

/** Marks `window` (on the desktop, not yet shown) as a modal dialog that belongs to the
    window it will block (findBlockedWindow (near)), so that the window manager keeps it
    above that window and gives it the focus. Call it again after hiding the window:
    the window manager forgets the mark when a window is hidden. Does nothing without an X
    display. */
void keepAbove (juce::Component& window, juce::Component* near = nullptr);

/** Runs `window` modally, kept above the window it blocks: its result. */
int runModal (juce::Component& window, juce::Component* near = nullptr);

/** LaunchOptions::runModal, with the dialog kept above the window it blocks. */
int runDialog (juce::DialogWindow::LaunchOptions& options);

/** A message box of the default look-and-feel (one, two or three buttons, empty texts
    taken as "OK"/"Cancel" or "Yes"/"No"/"Cancel"), kept above the window it blocks. The
    results are AlertWindow's: one button 0; two buttons 1, 0; three buttons 1, 2, 0; Escape
    and the window manager's close give 0. */
int showMessageBox (juce::MessageBoxIconType icon,
                    const juce::String& title,
                    const juce::String& text,
                    const juce::StringArray& buttons,
                    juce::Component* near = nullptr);
} // namespace ModalWindow
