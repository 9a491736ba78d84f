// Any bytes in an EQ preset folder. Converted directly, an old KORVA_EQPRESET preset must
// become a complete EQ block whose 16 steps are all in range, whatever its texts say, and
// anything else must give no block. Read by the preset list from a file, every preset it
// lists must hold a complete EQ block, for both kinds of EQ preset. Every block and preset
// writes out and reads back unchanged.
#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "WritesAndReadsBack.h"
#include "model/EQPresetParser.h"
#include "model/ParameterMetadata.h"
#include "model/PresetHandler.h"
#include "model/UserFileReader.h"

namespace
{
/** Each of the parameters 0..15 exactly once, as PARAMETERs with steps in range; the
    converter also writes them in order and with their display texts. */
void checkCompleteBlock (const juce::XmlElement& block, bool asConverted)
{
    // A file may hold text between them, which the program ignores.
    FUZZ_CHECK (! asConverted || block.getNumChildElements() == 16);

    bool seen[16] = {};
    int index = 0;
    for (auto* parameter : block.getChildWithTagNameIterator ("PARAMETER"))
    {
        const auto id = parameter->getIntAttribute ("Id", -1);
        FUZZ_CHECK (id >= 0 && id < 16 && ! seen[id]);
        seen[id] = true;

        int minStep = 0, maxStep = 0;
        Meta_GetMinStep (PeqMetaPreset, (unsigned) id, &minStep);
        Meta_GetMaxStep (PeqMetaPreset, (unsigned) id, &maxStep);
        const auto step = parameter->getIntAttribute ("StepValue", minStep - 1);
        FUZZ_CHECK (step >= minStep && step <= maxStep);

        if (asConverted)
            FUZZ_CHECK (id == index && parameter->getStringAttribute ("DisplayValue").isNotEmpty());

        ++index;
    }

    FUZZ_CHECK (index == 16);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const auto read = UserFileReader::Parse (bytes);

    // Both kinds of EQ preset, and a kind that has none.
    for (const juce::uint8 kind : { 2, 6, 0 })
    {
        const auto block = EQPresetParser::Parse (read.document.get(), kind);

        if (block != nullptr)
        {
            checkCompleteBlock (*block, true);
            checkWritesAndReadsBack (*block);
        }
        else
            // JUCE's hasTagName ignores case; the old format's root name does not.
            FUZZ_CHECK (read.document == nullptr || read.document->getTagName() != "KORVA_EQPRESET"
                        || read.document->getStringAttribute ("Rev").trim() != "1");
    }

    const auto& folder = emptyScratchFolder();
    FUZZ_CHECK (folder.getChildFile ("Fuzz.spre").replaceWithData (bytes.getData(), bytes.getSize()));

    for (const juce::uint8 kind : { 2, 6 })
    {
        // No template store: the list holds the folder's presets only.
        const PresetHandler list (nullptr, kind, folder, "spre");
        FUZZ_CHECK (list.GetPresets()->size() <= 1);

        for (auto* preset : *list.GetPresets())
        {
            FUZZ_CHECK (preset->hasTagName ("TESSORA") && preset->getFirstChildElement() != nullptr);
            checkCompleteBlock (*preset->getFirstChildElement(), false);
            checkWritesAndReadsBack (*preset);
        }
    }

    return 0;
}
