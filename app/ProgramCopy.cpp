/*
 * Builds the Device copy that Program and synchronisation send. The element is copied whole,
 * duplicate EFFECT blocks are dropped from its TESSORA child, and the Password child is set from
 * the hash or removed.
 */
#include "app/ProgramCopy.h"

#include "model/PasswordHash.h"
#include "model/XmlHelper.h"

std::unique_ptr<juce::XmlElement> MakeProgramCopy (const juce::XmlElement* device, const juce::String& passwordHash)
{
    if (device == nullptr)
        return nullptr;

    auto copy = std::make_unique<juce::XmlElement> (*device);

    if (auto* preset = copy->getChildByName ("TESSORA"))
        copy->replaceChildElement (preset, XmlHelper::RemoveDuplicateTagIdPairs (preset, "EFFECT").release());

    if (passwordHash.isNotEmpty())
        SetPasswordElement (*copy, passwordHash);
    else
        XmlHelper::RemoveChildrenWithTagName (*copy, "Password");

    return copy;
}
