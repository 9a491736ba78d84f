#include "panels/XmlParameter.h"

#include "model/PlainInteger.h"
#include "model/XmlHelper.h"

void XmlParameter::SetFromParameter (const juce::XmlElement* parameter)
{
    if (parameter == nullptr)
        return;

    // A missing or unreadable attribute must not turn into a value that would then be sent
    // to the amplifier and written to files.
    if (const auto step = ParsePlainInteger (parameter->getStringAttribute ("StepValue").trim()))
        stepValue = *step;

    if (parameter->hasAttribute ("DisplayValue"))
        displayValue = parameter->getStringAttribute ("DisplayValue");
}

void XmlParameter::CopyFromEffect (const juce::XmlElement* effect, int parameterId)
{
    if (effect == nullptr)
        return;

    id = parameterId;
    SetFromParameter (XmlHelper::FindChildWithId (effect, "PARAMETER", parameterId));
}

void XmlParameter::CopyToEffect (juce::XmlElement* effect) const
{
    if (auto* parameter = XmlHelper::FindChildWithId (effect, "PARAMETER", id))
    {
        parameter->setAttribute ("StepValue", stepValue);
        parameter->setAttribute ("DisplayValue", displayValue);
    }
}
