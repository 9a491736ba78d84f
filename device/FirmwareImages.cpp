#include "device/FirmwareImages.h"

#include "model/EmbeddedResources.h"

// Looks up the resource named after the model plus "_syx" and binds its bytes as the image.
EmbeddedFirmware::EmbeddedFirmware (const juce::String& name)
    : FirmwareBaseClass (name, Version, Revision)
{
    const auto resource = EmbeddedResources::find (name + "_syx");
    setImage (resource.data, resource.size);
}
