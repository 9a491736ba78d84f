#pragma once

#include <juce_events/juce_events.h>

namespace amplora::test
{
/** Held by a test that types into its window and by a test whose windows would take the
    keyboard focus from it: ctest runs them at the same time on one X display. One holder
    per display at a time, across processes. */
class ScopedDesktopLock
{
public:
    ScopedDesktopLock()
        : m_lock ("amplora-test-desktop" + juce::File::createLegalFileName (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})))
    {
        m_held = m_lock.enter (120000);
    }

    ~ScopedDesktopLock()
    {
        if (m_held)
            m_lock.exit();
    }

private:
    juce::InterProcessLock m_lock;
    bool m_held = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedDesktopLock)
};
} // namespace amplora::test
