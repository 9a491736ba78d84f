#include "model/PresetHandler.h"

#include "model/BinaryXmlWrapper.h"
#include "model/EQPresetParser.h"
#include "model/FileNames.h"
#include "model/ParameterMetadata.h"
#include "model/PlainInteger.h"
#include "model/SharedInfo.h"
#include "model/UserFileReader.h"
#include "model/UserFileWriter.h"
#include "model/XmlHelper.h"

namespace
{
constexpr int eqParameterCount = 16;

/** The per-channel blocks an EQ preset holds, with their Ids by channel. */
struct BlockFamily
{
    const char* prefix;
    const int* ids;
};

const BlockFamily presetFamilies[] = {
    { "PEQ", XmlHelper::m_peqFxIds },
    { "EQ", XmlHelper::m_eqFxIds },
    { "Apm", XmlHelper::m_apmFxIds },
};

juce::String blockName (const BlockFamily& family, int channel)
{
    return family.prefix + juce::String (channel + 1) + " Preset";
}

/** The channel (0..3) of a block of the family, by its name or, for a nameless block read
    back from an amplifier, by its Id; -1 when it is not one of the family. */
int channelOf (const juce::XmlElement& block, const BlockFamily& family)
{
    const auto name = block.getStringAttribute ("Name");

    for (int channel = 0; channel < 4; ++channel)
    {
        if (name.isNotEmpty() ? name == blockName (family, channel)
                              : block.getStringAttribute ("Id") == juce::String (family.ids[channel]))
            return channel;
    }

    return -1;
}

/** Blocks saved from any channel become channel 1's, named: only those are listed and
    applied, and a block read back from an amplifier carries no name, on channel 1 neither. */
void retargetToFirstChannel (juce::XmlElement& preset)
{
    for (auto* block : preset.getChildWithTagNameIterator ("EFFECT"))
    {
        for (const auto& family : presetFamilies)
        {
            if (channelOf (*block, family) >= 0)
            {
                block->setAttribute ("Name", blockName (family, 0));
                block->setAttribute ("Id", family.ids[0]);
                break;
            }
        }
    }
}

/** The EQ block holds each parameter 0..15 exactly once, with a step in its range. */
bool hasCompleteEqBlock (const juce::XmlElement& fx)
{
    bool seen[eqParameterCount] = {};
    int count = 0;

    for (auto* parameter : fx.getChildWithTagNameIterator ("PARAMETER"))
    {
        const auto parsedId = ParsePlainInteger (parameter->getStringAttribute ("Id"));
        const auto parsedStep = ParsePlainInteger (parameter->getStringAttribute ("StepValue").trim());

        if (! parsedId.has_value() || ! parsedStep.has_value())
            return false;

        const int id = *parsedId;
        const int step = *parsedStep;
        int minStep = 0;
        int maxStep = 0;

        if (id < 0 || id >= eqParameterCount || seen[id]
            || Meta_GetMinStep (PeqMetaPreset, (unsigned) id, &minStep) != 0
            || Meta_GetMaxStep (PeqMetaPreset, (unsigned) id, &maxStep) != 0
            || step < minStep || step > maxStep)
            return false;

        seen[id] = true;
        ++count;
    }

    return count == eqParameterCount;
}

int indexOfEquivalent (const juce::OwnedArray<juce::XmlElement>& presets, int count, const juce::XmlElement& preset)
{
    for (int i = 0; i < count; ++i)
        if (presets.getUnchecked (i)->isEquivalentTo (&preset, true))
            return i;

    return -1;
}

void sortByName (juce::Array<juce::File>& files)
{
    struct ByName
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName());
        }
    } byName;

    files.sort (byName);
}
} // namespace

PresetHandler::PresetHandler (const BinaryXmlWrapper* store, juce::uint8 type, const juce::File& folder, const juce::String& extension)
    : m_Factory (store != nullptr ? store->GetArrayOf (type) : nullptr),
      m_Type (type),
      m_Folder (folder),
      m_Extension (extension)
{
    ReloadPresets();
}

void PresetHandler::ReloadPresets()
{
    m_Files.clear();
    m_Presets.removeRange (m_FirstFactoryId, m_Presets.size() - m_FirstFactoryId);

    for (const auto& pattern : { "*." + m_Extension, juce::String ("*.xml") })
    {
        auto found = SharedInfo::FindUserFiles (m_Folder, pattern);
        sortByName (found);

        for (const auto& file : found)
            m_Files.addIfNotAlreadyThere (file);
    }

    int lastAdded = -1;

    for (const auto& file : m_Files)
    {
        // A file that cannot be read or is not a preset is skipped; later files still list.
        auto preset = ReadPreset (file);

        if (preset == nullptr || indexOfEquivalent (m_Presets, m_Presets.size(), *preset) >= 0 || ! IsListable (*preset))
            continue;

        lastAdded = m_Presets.size();
        m_Presets.add (std::move (preset));
    }

    m_FirstFactoryId = m_Presets.size();

    if (m_Saved != nullptr)
    {
        m_NewId = indexOfEquivalent (m_Presets, m_FirstFactoryId, *m_Saved);
        m_Saved.reset();
    }
    else if (lastAdded >= 0)
    {
        m_NewId = lastAdded;
    }

    if (m_Factory != nullptr)
        for (auto* factoryPreset : *m_Factory)
            if (factoryPreset != nullptr)
                m_Presets.add (std::make_unique<juce::XmlElement> (*factoryPreset));
}

std::unique_ptr<juce::XmlElement> PresetHandler::ReadPreset (const juce::File& file) const
{
    if (! file.existsAsFile())
        return nullptr;

    auto read = UserFileReader::Read (file);

    if (read.status != UserFileReader::Status::read || read.document == nullptr)
        return nullptr;

    std::unique_ptr<juce::XmlElement> preset;

    if (read.document->hasTagName ("KORVA_EQPRESET"))
    {
        auto fx = EQPresetParser::Parse (read.document.get(), m_Type);

        if (fx == nullptr)
            return nullptr;

        preset = WrapXml (fx.get(), read.document->getStringAttribute ("Name"));
    }
    else
    {
        preset = std::move (read.document);
    }

    // A list item needs a text: a preset without a name is listed under its file's.
    if (preset->getStringAttribute ("Name").isEmpty())
        preset->setAttribute ("Name", file.getFileNameWithoutExtension());

    return preset;
}

bool PresetHandler::IsListable (const juce::XmlElement& preset) const
{
    return preset.hasTagName ("TESSORA")
           && XmlHelper::ValidateFxType (m_Type, &preset)
           && hasCompleteEqBlock (*preset.getFirstChildElement());
}

std::unique_ptr<juce::XmlElement> PresetHandler::WrapXml (const juce::XmlElement* fx, const juce::String& name)
{
    auto preset = std::make_unique<juce::XmlElement> ("TESSORA");
    preset->setAttribute ("Name", name);
    preset->setAttribute ("ProductName", "Korva 150/2M");
    preset->setAttribute ("ProductModelId", "4");
    preset->setAttribute ("SVNRev", juce::String (SharedInfo::ProgramSvnRev));
    preset->setAttribute ("TessoraRev", "2");
    preset->setAttribute ("Id", "5");

    if (fx != nullptr)
        preset->addChildElement (new juce::XmlElement (*fx));

    return preset;
}

bool PresetHandler::SavePreset (const juce::XmlElement& preset, SaveChooser& chooser)
{
    // Sampled first: the key is still held when the chooser opens, not necessarily after.
    const bool plainText = chooser.isPlainTextKeyDown();

    auto file = chooser.chooseFile (m_Folder.getChildFile ("untitled preset"), "*." + m_Extension);

    if (file == juce::File())
        return false;

    // A name without an extension, or whose last dot starts none ("Vocal v1.5", "Warm."), is
    // a preset's name: it gets the extension the list shows.
    if (const auto asPreset = FileNames::AsDocument (file, m_Extension); asPreset != file)
    {
        file = asPreset;

        // The chooser warned about the name typed, not about this one.
        if (file.exists() && ! chooser.confirmOverwrite (file))
            return false;
    }

    const auto name = file.getFileNameWithoutExtension();
    std::unique_ptr<juce::XmlElement> saved;

    if (preset.getTagName().contains ("TESSORA"))
    {
        saved = std::make_unique<juce::XmlElement> (preset);
        saved->setAttribute ("Name", name);
    }
    else
    {
        saved = WrapXml (&preset, name);
    }

    retargetToFirstChannel (*saved);

    const auto form = plainText ? UserFileWriter::Form::plain : UserFileWriter::Form::scrambled;
    const auto result = UserFileWriter::WriteDocument (*saved, file, form);

    if (result != UserFileWriter::Result::written)
    {
        chooser.showSaveFailure (file, UserFileWriter::DescribeFailure (result));
        return false;
    }

    m_Saved = std::move (saved);
    return true;
}
