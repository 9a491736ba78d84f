/*
 * Tests that each embedded image is byte for byte its file under resources and listed among the
 * resource names, and that lookup matches names exactly, so near misses by case, blank or suffix
 * find nothing, with size zero.
 */
#include <gtest/gtest.h>

#include "model/EmbeddedResources.h"
#include "support/TestSupport.h"

TEST (EmbeddedResources, ImagesAreTheFilesUnderResources)
{
    for (auto [name, path] : { std::pair { "zemLogo_png", "resources/images/zemLogo.png" },
                               std::pair { "zemIcon_png", "resources/images/zemIcon.png" } })
    {
        SCOPED_TRACE (name);
        const auto resource = EmbeddedResources::find (name);
        ASSERT_TRUE (resource.exists());

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (amplora::test::sourceFile (path).loadFileAsData (onDisk));
        EXPECT_EQ (juce::MemoryBlock (resource.data, resource.size), onDisk);
        EXPECT_TRUE (EmbeddedResources::names().contains (name));
    }
}

TEST (EmbeddedResources, AnyOtherNameFindsNothing)
{
    for (auto* name : { "", "zemLogo", "zemLogo_png ", "ZEMLOGO_PNG" })
    {
        const auto resource = EmbeddedResources::find (name);
        EXPECT_FALSE (resource.exists()) << name;
        EXPECT_EQ (resource.size, 0u);
    }
}
