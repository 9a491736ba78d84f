#include "support/TestSupport.h"

#include <cstdlib>

namespace amplora::test
{
juce::File sourceFile (const juce::String& relativePath)
{
    return juce::File (AMPLORA_SOURCE_DIR).getChildFile (relativePath);
}

// mkdtemp picks and creates the name in one step: ctest runs tests in parallel processes,
// which would otherwise race for the same "free" name and share a folder.
juce::File createUniqueTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    return juce::File (::mkdtemp (pattern.data()) != nullptr ? juce::String (pattern) : juce::String());
}

ScopedTemporaryHome::ScopedTemporaryHome()
    : m_folder (createUniqueTemporaryFolder ("amplora-home"))
{
    jassert (m_folder.isDirectory());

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
