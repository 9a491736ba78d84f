#pragma once

#include <juce_core/juce_core.h>

namespace amplora::test
{
/** A file of the source tree, e.g. sourceFile ("resources/images/zemIcon.png"). */
juce::File sourceFile (const juce::String& relativePath);

/** A new, empty folder under the temporary folder that no other test process shares. */
juce::File createUniqueTemporaryFolder (const juce::String& prefix);

/** Points HOME (and with it the documents folder, "~/Documents") at a fresh temporary
    folder for the lifetime of the object, then restores it and deletes the folder. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();

    const juce::File& getFolder() const noexcept { return m_folder; }
    juce::File getDocuments() const { return m_folder.getChildFile ("Documents"); }

private:
    juce::File m_folder;
    juce::String m_previousHome;
    bool m_hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};
} // namespace amplora::test
