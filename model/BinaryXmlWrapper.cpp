#include "model/BinaryXmlWrapper.h"

#include "model/EmbeddedResources.h"

namespace
{
struct TemplateName
{
    const char* resourceName;
    TemplateType type;
};

// The table order is part of the program's behaviour (list order of every type), so it
// is fixed here rather than taken from the order the files sort in.
constexpr TemplateName templateOrder[] = {
#include "model/BinaryXmlWrapperTable.inc"
};
} // namespace

namespace xml
{
const BinaryRow* listOfBinaries()
{
    static const std::vector<BinaryRow> rows = []
    {
        std::vector<BinaryRow> result;

        for (const auto& entry : templateOrder)
        {
            const auto resource = EmbeddedResources::find (entry.resourceName);
            jassert (resource.exists()); // a template named in the table is not compiled in

            if (resource.exists())
                result.push_back ({ resource.data, (juce::int32) resource.size, (juce::int32) entry.type });
        }

        result.push_back ({ nullptr, 0, 0 });
        return result;
    }();

    return rows.data();
}

juce::StringArray templateResourceNames()
{
    juce::StringArray names;

    for (const auto& entry : templateOrder)
        names.add (entry.resourceName);

    return names;
}
} // namespace xml

BinaryXmlWrapper::TemplateList BinaryXmlWrapper::*const BinaryXmlWrapper::m_ListOfType[NumTemplateTypes] = {
    &BinaryXmlWrapper::m_ApplicationTemplates,
    &BinaryXmlWrapper::m_DeviceTemplates,
    &BinaryXmlWrapper::m_OutputEqPresets,
    &BinaryXmlWrapper::m_InputChannelPresets,
    &BinaryXmlWrapper::m_MatrixPresets,
    &BinaryXmlWrapper::m_GpiTargetPresets,
    &BinaryXmlWrapper::m_InputEqPresets,
    &BinaryXmlWrapper::m_Rs232Modifiers,
    &BinaryXmlWrapper::m_GpiSelectorPresets,
    &BinaryXmlWrapper::m_SpeakerPresets,
};

// The table is made on the constructing thread, never first on the worker: a store held in a
// static is then destroyed, waiting for its worker, before the table goes.
BinaryXmlWrapper::BinaryXmlWrapper()
    : m_parsed (std::async (std::launch::async, [this, rows = xml::listOfBinaries()]
                            { parse (rows); }))
{
}

BinaryXmlWrapper::BinaryXmlWrapper (const xml::BinaryRow* rows)
{
    parse (rows);
}

void BinaryXmlWrapper::parse (const xml::BinaryRow* rows)
{
    for (auto* row = rows; row != nullptr && row->data != nullptr; ++row)
    {
        if (! juce::isPositiveAndBelow (row->type, (int) NumTemplateTypes))
            continue;

        // A template that does not parse is left out rather than stored as null, which every
        // reader would dereference.
        if (auto element = juce::XmlDocument::parse (juce::String::fromUTF8 (row->data, row->size)))
            (this->*m_ListOfType[row->type]).add (element.release());
        else
        {
            DBG ("An embedded template does not parse and is left out");
        }
    }
}

void BinaryXmlWrapper::waitUntilParsed() const
{
    if (m_parsed.valid())
        m_parsed.wait();
}

const juce::OwnedArray<juce::XmlElement>* BinaryXmlWrapper::GetArrayOf (juce::uint8 type) const
{
    waitUntilParsed();

    if (type == DeviceTemplates || type >= NumTemplateTypes)
        return nullptr;

    return &(this->*m_ListOfType[type]);
}

juce::XmlElement* BinaryXmlWrapper::GetDeviceTemplate (int typeId) const
{
    waitUntilParsed();
    return juce::isPositiveAndBelow (typeId, m_DeviceTemplates.size()) ? m_DeviceTemplates.getUnchecked (typeId)
                                                                       : nullptr;
}
