#include <dlfcn.h>
#include <initializer_list>

namespace
{
/** JUCE loads the X libraries at run time and unloads them when it shuts down. Whatever
    they still hold through their own globals then looks leaked to LeakSanitizer (stacks in
    an "unknown module") as soon as a test has put a window on the desktop. Holding the
    libraries open for the whole run keeps those globals, and the check honest. */
[[maybe_unused]] const bool xLibrariesHeld = []
{
    for (const auto* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1", "libXrandr.so.2" })
        dlopen (library, RTLD_LAZY | RTLD_NODELETE);

    return true;
}();
} // namespace
