/*
 * Renders components to images and writes them as PNG files only when AMPLORA_SNAPSHOT_DIR is set.
 * snapshot feeds saveSnapshot, which asks snapshotFolder where to write.
 */
#include "support/Snapshots.h"

#include <gtest/gtest.h>

namespace amplora::test
{
juce::File snapshotFolder()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("AMPLORA_SNAPSHOT_DIR", {});
    return folder.isEmpty() ? juce::File() : juce::File (folder);
}

void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = snapshotFolder();

    // With no folder asked for, or nothing rendered, this is a quiet no-op rather than a test
    // failure.
    if (folder == juce::File() || ! image.isValid())
        return;

    EXPECT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
    const auto file = folder.getChildFile (name + ".png");
    // A JUCE FileOutputStream writes after the end of an existing file, so the old picture is
    // removed first.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
}

juce::Image snapshot (juce::Component& component, const juce::String& name)
{
    // The check is non-fatal, so the snapshot is still attempted.
    EXPECT_FALSE (component.getLocalBounds().isEmpty()) << name << ": give the component a size first";
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    saveSnapshot (image, name);
    return image;
}
} // namespace amplora::test
