#include "widgets/ModalWindow.h"

#include "widgets/X11Library.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
::Window nativeWindowOf (juce::Component* component)
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

bool isTemporary (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

bool isOwnWindow (juce::Component* component, const juce::Component& except)
{
    return component != nullptr && component != &except && component->isOnDesktop() && component->isShowing() && ! isTemporary (*component);
}

/** While a modal window runs, a window it blocks that gets the keyboard focus (the user
    clicked its title bar) hands it on to the modal windows. JUCE does so itself only for a
    window in which nothing had the focus before; otherwise it gives the focus back to that
    component, where keys do nothing, and the window manager leaves the dialog unfocused. */
class BlockedWindowFocus final : private juce::FocusChangeListener
{
public:
    BlockedWindowFocus() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~BlockedWindowFocus() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

private:
    void globalFocusChanged (juce::Component* focused) override
    {
        // A menu or call-out box on top wants no keyboard focus: it closes itself when the
        // user goes elsewhere.
        auto* top = juce::Component::getCurrentlyModalComponent();

        if (focused != nullptr && top != nullptr && focused->isCurrentlyBlockedByAnotherModalComponent() && ! isTemporary (*top->getTopLevelComponent()))
            juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
    }

    JUCE_DECLARE_NON_COPYABLE (BlockedWindowFocus)
};
} // namespace

namespace ModalWindow
{
juce::Component* findBlockedWindow (juce::Component* near)
{
    // A pop-up (a menu, a call-out box) is no window to own a dialog: the window under it is.
    const auto topOf = [] (juce::Component* component) -> juce::Component*
    {
        auto* top = component != nullptr ? component->getTopLevelComponent() : nullptr;
        return top != nullptr && top->isOnDesktop() && top->isShowing() && ! isTemporary (*top) ? top : nullptr;
    };

    // The modal components from the topmost down.
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* blocked = topOf (modal.getModalComponent (i)))
            return blocked;

    if (auto* blocked = topOf (near))
        return blocked;

    if (auto* blocked = topOf (juce::TopLevelWindow::getActiveTopLevelWindow()))
        return blocked;

    // The desktop keeps its windows in the order they came to the front.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing() && ! isTemporary (*window))
            return window;

    return nullptr;
}

void keepAbove (juce::Component& window, juce::Component* near)
{
    auto* blocked = findBlockedWindow (near);
    const auto dialog = nativeWindowOf (&window);
    const auto owner = isOwnWindow (blocked, window) ? nativeWindowOf (blocked) : 0;

    if (dialog == 0 || owner == 0 || dialog == owner)
        return;

    const X11Library::Connection connection;
    auto* display = connection.get();
    const auto internAtom = X11Library::function<decltype (&XInternAtom)> ("XInternAtom");
    const auto changeProperty = X11Library::function<decltype (&XChangeProperty)> ("XChangeProperty");

    if (display == nullptr || internAtom == nullptr || changeProperty == nullptr)
        return;

    // The owner makes the window manager stack the dialog above it; the modal state makes
    // it hand the dialog the focus when the owner is clicked.
    changeProperty (display, dialog, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace, (const unsigned char*) &owner, 1);

    const auto modal = internAtom (display, "_NET_WM_STATE_MODAL", False);
    changeProperty (display, dialog, internAtom (display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend, (const unsigned char*) &modal, 1);
}

int runModal (juce::Component& window, juce::Component* near)
{
    keepAbove (window, near);
    const BlockedWindowFocus focus;
    return window.runModalLoop();
}

int runDialog (juce::DialogWindow::LaunchOptions& options)
{
    // As LaunchOptions::runModal, which gives no moment between making the window and
    // showing it: the window deletes itself once dismissed.
    auto* dialog = options.create();
    keepAbove (*dialog, options.componentToCentreAround);
    dialog->enterModalState (true, nullptr, true);
    const BlockedWindowFocus focus;
    return dialog->runModalLoop();
}

int showMessageBox (juce::MessageBoxIconType icon,
                    const juce::String& title,
                    const juce::String& text,
                    const juce::StringArray& buttons,
                    juce::Component* near)
{
    const int count = juce::jlimit (1, 3, buttons.size());
    const juce::StringArray defaults = count == 1   ? juce::StringArray { "OK" }
                                       : count == 2 ? juce::StringArray { "OK", "Cancel" }
                                                    : juce::StringArray { "Yes", "No", "Cancel" };
    const auto label = [&] (int i)
    { return buttons[i].isNotEmpty() ? buttons[i] : defaults[i]; };

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const std::unique_ptr<juce::AlertWindow> box (lookAndFeel.createAlertWindow (title, text, label (0), label (1), label (2), icon, count, nullptr));
    return runModal (*box, near);
}
} // namespace ModalWindow
