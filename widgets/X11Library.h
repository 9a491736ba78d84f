#pragma once

#include <juce_core/juce_core.h>

struct _XDisplay;

/** Xlib, taken from the library JUCE itself loads at run time, so that nothing needs an X
    library at link time. Include <X11/Xlib.h> where the functions are called, after JUCE. */
namespace X11Library
{
/** The Xlib function of this name, or null without the library. */
void* find (const char* name);

template <typename Function>
Function function (const char* name)
{
    return reinterpret_cast<Function> (find (name));
}

/** A connection of its own to the display (null without one), synchronised and closed when
    it goes: properties and events belong to the server, so any client may set them on JUCE's
    windows, and the synchronisation makes them take effect before JUCE goes on. */
class Connection
{
public:
    Connection();
    ~Connection();

    _XDisplay* get() const noexcept { return m_display; }

private:
    _XDisplay* m_display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Connection)
};
} // namespace X11Library
