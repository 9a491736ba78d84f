// JUCE's X display and the X functions it loaded: its own modules that talk to X do the same.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "widgets/XEventQueueWatch.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
::Display* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

bool eventsWaitUnread()
{
    auto* display = juceDisplay();

    if (display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace

XEventQueueWatch::XEventQueueWatch (juce::Component& window)
    : m_refresh (&window, [this]
                 {
                     if (eventsWaitUnread())
                         triggerAsyncUpdate(); })
{
}

XEventQueueWatch::~XEventQueueWatch()
{
    cancelPendingUpdate();
}

void XEventQueueWatch::handleAsyncUpdate()
{
    // Run as a message of its own, as JUCE runs the reader when the connection has data:
    // an event may delete the window whose refresh noticed it, or open a modal loop.
    if (auto* display = juceDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}
