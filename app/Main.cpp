#include "app/AmploraApplication.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
/** The framework cannot run without an X display; say so instead of crashing inside it.
        Only local displays (":N") can be checked without connecting. */
bool displayLooksReachable()
{
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
        return false;

    const juce::String name (display);

    if (! name.startsWithChar (':'))
        return true;

    const auto number = name.substring (1).upToFirstOccurrenceOf (".", false, false);
    struct stat info;
    return ::stat (("/tmp/.X11-unix/X" + number).toRawUTF8(), &info) == 0;
}

juce::JUCEApplicationBase* createApplication() { return new AmploraApplication(); }
} // namespace

int main (int argc, char* argv[])
{
    if (! displayLooksReachable())
    {
        std::fputs ("Amplora: no graphical display is available (DISPLAY is unset or unreachable).\n", stderr);
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
