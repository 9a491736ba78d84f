/*
 * Reads the generated BinaryData tables: one resource by name, or every name in the list.
 */
#include "model/EmbeddedResources.h"

#include <BinaryData.h>

namespace EmbeddedResources
{
    Resource find (const juce::String& resourceName)
    {
        int size = 0;

        // A null pointer from getNamedResource means there is no such name, and gives the empty
        // Resource.
        if (const char* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size))
            return { data, (size_t) size };

        return {};
    }

    juce::StringArray names()
    {
        juce::StringArray result;

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            result.add (BinaryData::namedResourceList[i]);

        return result;
    }
} // namespace EmbeddedResources
