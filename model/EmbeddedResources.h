#pragma once

#include <juce_core/juce_core.h>

/** The files compiled into the program from resources/ (templates, firmware images, images),
    looked up by their resource name, e.g. "zemLogo_png" for resources/images/zemLogo.png. */
namespace EmbeddedResources
{
    struct Resource
    {
        const char* data = nullptr;
        size_t size = 0;

        bool exists() const noexcept { return data != nullptr; }
        juce::String toString() const { return juce::String::fromUTF8 (data, (int) size); }
    };

    /** The named resource, or an empty one (exists() false) for any other name. */
    Resource find (const juce::String& resourceName);

    /** Every resource name, in the order the files sort under resources/. */
    juce::StringArray names();
} // namespace EmbeddedResources
