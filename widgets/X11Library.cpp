/*
 * Looks up Xlib functions by name in libX11, which is opened once at the first lookup and never
 * unloaded. Connection opens its own display when built, and syncs then closes it when it goes,
 * skipping any call whose symbol is missing.
 */
#include "widgets/X11Library.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace X11Library
{
void* find (const char* name)
{
    // Kept loaded: JUCE unloads its own handle at shutdown.
    static void* const library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);
    return library != nullptr ? dlsym (library, name) : nullptr;
}

Connection::Connection()
{
    if (auto* open = function<decltype (&XOpenDisplay)> ("XOpenDisplay"))
        m_display = open (nullptr);
}

Connection::~Connection()
{
    if (m_display == nullptr)
        return;

    if (auto* sync = function<decltype (&XSync)> ("XSync"))
        sync (m_display, False);

    if (auto* close = function<decltype (&XCloseDisplay)> ("XCloseDisplay"))
        close (m_display);
}
} // namespace X11Library
