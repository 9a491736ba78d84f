#include "app/ProgramCopy.h"

#include "model/XmlHelper.h"

std::unique_ptr<juce::XmlElement> MakeProgramCopy (const juce::XmlElement* device, const juce::String& passwordHash)
{
    if (device == nullptr)
        return nullptr;

    auto copy = std::make_unique<juce::XmlElement> (*device);

    if (auto* preset = copy->getChildByName ("TESSORA"))
        copy->replaceChildElement (preset, XmlHelper::RemoveDuplicateTagIdPairs (preset, "EFFECT").release());

    while (auto* old = copy->getChildByName ("Password"))
        copy->removeChildElement (old, true);

    if (passwordHash.isNotEmpty())
    {
        auto password = std::make_unique<juce::XmlElement> ("Password");
        password->setAttribute ("value", passwordHash);
        copy->insertChildElement (password.release(), 0);
    }

    return copy;
}
