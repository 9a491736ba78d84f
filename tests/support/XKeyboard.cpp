/*
 * Delivers synthetic X events straight to one window with XSendEvent, through Xlib functions that
 * X11Library looks up at run time. Each call builds an Xlib table and opens its own Connection. It
 * returns false without sending anything when the connection, the handle or any of the three
 * functions is missing. typeIntoWindow sends a press and a release for each key name, and
 * wakeWindow sends one empty client message.
 */
#include "support/XKeyboard.h"

#include "widgets/X11Library.h"

#include <X11/Xlib.h>

namespace amplora::test
{
namespace
{
    /** The calls used here, null without the library. */
    struct Xlib
    {
        decltype (&XStringToKeysym) stringToKeysym = X11Library::function<decltype (&XStringToKeysym)> ("XStringToKeysym");
        decltype (&XKeysymToKeycode) keysymToKeycode = X11Library::function<decltype (&XKeysymToKeycode)> ("XKeysymToKeycode");
        decltype (&XSendEvent) sendEvent = X11Library::function<decltype (&XSendEvent)> ("XSendEvent");

        bool isComplete() const { return stringToKeysym != nullptr && keysymToKeycode != nullptr && sendEvent != nullptr; }
    };
} // namespace

bool typeIntoWindow (void* nativeWindowHandle, const juce::StringArray& keyNames)
{
    const Xlib x;
    // Rising times: JUCE takes a release followed by a press of the same key at the same
    // time for auto-repeat.
    static Time time = 1000;

    const X11Library::Connection connection;
    auto* display = connection.get();

    if (display == nullptr || nativeWindowHandle == nullptr || ! x.isComplete())
        return false;

    const auto window = (Window) (juce::pointer_sized_uint) nativeWindowHandle;
    bool allSent = true;

    for (const auto& name : keyNames)
    {
        const auto keysym = x.stringToKeysym (name.toRawUTF8());
        // An unknown name (NoSymbol) and a key with no keycode on this keyboard both end in 0.
        const unsigned int keycode = keysym != NoSymbol ? x.keysymToKeycode (display, keysym) : 0u;

        // Stops at the first unusable name; keys before it have already been sent.
        if (keycode == 0)
        {
            allSent = false;
            break;
        }

        XEvent event {};
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow (display);
        event.xkey.same_screen = 1;
        event.xkey.keycode = keycode;

        for (const auto& [type, mask] : { std::pair<int, long> { KeyPress, KeyPressMask }, { KeyRelease, KeyReleaseMask } })
        {
            event.xkey.type = type;
            // The counter is shared by every call, so times keep rising across calls too, and each
            // press and each release gets its own time.
            event.xkey.time = ++time;
            // A failed send makes the result false, but the remaining keys are still sent.
            allSent = x.sendEvent (display, window, True, mask, &event) != 0 && allSent;
        }
    }

    return allSent;
}

bool wakeWindow (void* nativeWindowHandle)
{
    const Xlib x;
    const X11Library::Connection connection;

    if (connection.get() == nullptr || nativeWindowHandle == nullptr || ! x.isComplete())
        return false;

    // A client message of no type: JUCE's window reads it and does nothing with it.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = connection.get();
    event.xclient.window = (Window) (juce::pointer_sized_uint) nativeWindowHandle;
    event.xclient.message_type = None;
    event.xclient.format = 32;
    // With an empty event mask, XSendEvent delivers the event to the client that created the
    // window.
    return x.sendEvent (connection.get(), event.xclient.window, False, NoEventMask, &event) != 0;
}
} // namespace amplora::test
