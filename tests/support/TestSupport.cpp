#include "support/TestSupport.h"

#include <cstdlib>

namespace amplora::test
{
    juce::File sourceFile (const juce::String& relativePath)
    {
        return juce::File (AMPLORA_SOURCE_DIR).getChildFile (relativePath);
    }

    ScopedTemporaryHome::ScopedTemporaryHome()
        : m_folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("amplora-home", {}, false))
    {
        m_folder.createDirectory();

        if (const char* home = std::getenv ("HOME"))
        {
            m_hadHome = true;
            m_previousHome = home;
        }

        ::setenv ("HOME", m_folder.getFullPathName().toRawUTF8(), 1);
    }

    ScopedTemporaryHome::~ScopedTemporaryHome()
    {
        if (m_hadHome)
            ::setenv ("HOME", m_previousHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

        m_folder.deleteRecursively();
    }
} // namespace amplora::test
