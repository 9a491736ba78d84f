#include "support/XKeyboard.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace amplora::test
{
namespace
{
    /** The few Xlib calls needed, taken from the library JUCE itself loads at run time, so that
    the tests need no X library at link time. */
    struct Xlib
    {
        void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);

        template <typename Function>
        Function find (const char* name) const
        {
            return library != nullptr ? reinterpret_cast<Function> (dlsym (library, name)) : nullptr;
        }

        decltype (&XOpenDisplay) openDisplay = find<decltype (&XOpenDisplay)> ("XOpenDisplay");
        decltype (&XCloseDisplay) closeDisplay = find<decltype (&XCloseDisplay)> ("XCloseDisplay");
        decltype (&XStringToKeysym) stringToKeysym = find<decltype (&XStringToKeysym)> ("XStringToKeysym");
        decltype (&XKeysymToKeycode) keysymToKeycode = find<decltype (&XKeysymToKeycode)> ("XKeysymToKeycode");
        decltype (&XSendEvent) sendEvent = find<decltype (&XSendEvent)> ("XSendEvent");
        decltype (&XSync) sync = find<decltype (&XSync)> ("XSync");

        bool isComplete() const
        {
            return openDisplay != nullptr && closeDisplay != nullptr && stringToKeysym != nullptr
                   && keysymToKeycode != nullptr && sendEvent != nullptr && sync != nullptr;
        }
    };

    const Xlib& xlib()
    {
        static const Xlib x;
        return x;
    }

    /** A connection of its own to the display, closed when it goes. */
    struct Connection
    {
        Connection() : display (xlib().isComplete() ? xlib().openDisplay (nullptr) : nullptr) {}

        ~Connection()
        {
            if (display != nullptr)
            {
                xlib().sync (display, False);
                xlib().closeDisplay (display);
            }
        }

        Display* const display;
    };
} // namespace

bool typeIntoWindow (void* nativeWindowHandle, const juce::StringArray& keyNames)
{
    const auto& x = xlib();
    // Rising times: JUCE takes a release followed by a press of the same key at the same
    // time for auto-repeat.
    static Time time = 1000;

    const Connection connection;
    auto* display = connection.display;

    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;

    const auto window = (Window) (juce::pointer_sized_uint) nativeWindowHandle;
    bool allSent = true;

    for (const auto& name : keyNames)
    {
        const auto keysym = x.stringToKeysym (name.toRawUTF8());
        const unsigned int keycode = keysym != NoSymbol ? x.keysymToKeycode (display, keysym) : 0u;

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
            event.xkey.time = ++time;
            allSent = x.sendEvent (display, window, True, mask, &event) != 0 && allSent;
        }
    }

    return allSent;
}

bool wakeWindow (void* nativeWindowHandle)
{
    const Connection connection;

    if (connection.display == nullptr || nativeWindowHandle == nullptr)
        return false;

    // A client message of no type: JUCE's window reads it and does nothing with it.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = connection.display;
    event.xclient.window = (Window) (juce::pointer_sized_uint) nativeWindowHandle;
    event.xclient.message_type = None;
    event.xclient.format = 32;
    return xlib().sendEvent (connection.display, event.xclient.window, False, NoEventMask, &event) != 0;
}
} // namespace amplora::test
