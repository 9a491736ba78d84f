#pragma once

#include <juce_core/juce_core.h>

#include <future>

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
    parsing, so callers copy an element before they edit it. */
class BinaryXmlWrapper
{
public:
    /** Starts parsing every template of xml::listOfBinaries() on a worker thread, so that
        start-up goes on meanwhile; the first reader waits until every template is parsed. */
    BinaryXmlWrapper();

    /** Parses the templates of the given table (ended by a row whose data is null) at once. */
    explicit BinaryXmlWrapper (const xml::BinaryRow* rows);

    /** The list of that type; null for the device templates (see GetDeviceTemplate) and for
        any value above 9. */
    const juce::OwnedArray<juce::XmlElement>* GetArrayOf (juce::uint8 type) const;

    /** The device template of that type id (owned by the store), or null. */
    juce::XmlElement* GetDeviceTemplate (int typeId) const;

private:
    using TemplateList = juce::OwnedArray<juce::XmlElement>;

    void parse (const xml::BinaryRow* rows);

    /** Returns once the worker started by the default constructor has parsed everything. */
    void waitUntilParsed() const;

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

    /** The worker's parse; declared last, so that it ends before the lists go. */
    std::future<void> m_parsed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinaryXmlWrapper)
};
