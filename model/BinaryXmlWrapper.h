#pragma once

#include <juce_core/juce_core.h>

/** The kinds of embedded template, the numbers under which the store groups them. */
enum TemplateType : juce::uint8
{
    ApplicationTemplates = 0, ///< factory applications (root "Application")
    DeviceTemplates = 1, ///< the default Device element of each device type
    OutputEqPresets = 2,
    InputChannelPresets = 3,
    MatrixPresets = 4,
    GpiTargetPresets = 5,
    InputEqPresets = 6,
    Rs232Modifiers = 7,
    GpiSelectorPresets = 8,
    SpeakerPresets = 9,
    NumTemplateTypes = 10
};

namespace xml
{
/** One embedded template: its UTF-8 XML text and its TemplateType. */
struct BinaryRow
{
    const char* data;
    juce::int32 size;
    juce::int32 type;
};

/** Every embedded template in table order, ended by a row whose data is null. */
const BinaryRow* listOfBinaries();

/** The resource names behind listOfBinaries(), in the same order. */
juce::StringArray templateResourceNames();
} // namespace xml

/** The templates the program carries inside itself, parsed once and grouped by type.
    Shared by its holders through juce::SharedResourcePointer; never modified after
    construction, so callers copy an element before they edit it. */
class BinaryXmlWrapper
{
public:
    /** Parses every template of xml::listOfBinaries(). */
    BinaryXmlWrapper();

    /** Parses the templates of the given table (ended by a row whose data is null). */
    explicit BinaryXmlWrapper (const xml::BinaryRow* rows);

    /** The list of that type; null for the device templates (see GetDeviceTemplate) and for
        any value above 9. */
    const juce::OwnedArray<juce::XmlElement>* GetArrayOf (juce::uint8 type) const;

    /** The device template of that type id (owned by the store), or null. */
    juce::XmlElement* GetDeviceTemplate (int typeId) const;

private:
    using TemplateList = juce::OwnedArray<juce::XmlElement>;

    /** The member holding each type's list, indexed by type. */
    static TemplateList BinaryXmlWrapper::*const m_ListOfType[NumTemplateTypes];

    TemplateList m_InputChannelPresets;
    TemplateList m_DeviceTemplates;
    TemplateList m_MatrixPresets;
    TemplateList m_SpeakerPresets;
    TemplateList m_GpiTargetPresets;
    TemplateList m_Rs232Modifiers;
    TemplateList m_GpiSelectorPresets;
    TemplateList m_OutputEqPresets;
    TemplateList m_InputEqPresets;
    TemplateList m_ApplicationTemplates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinaryXmlWrapper)
};
