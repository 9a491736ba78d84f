// Any bytes in an EQ preset folder, read as the preset list reads a file: an old
// KORVA_EQPRESET preset must convert into a complete EQ block whose 16 steps are all in
// range, whatever its texts say, and anything else must give no block.
#include "FuzzCheck.h"
#include "model/EQPresetParser.h"
#include "model/ParameterMetadata.h"
#include "model/UserFileReader.h"

namespace
{
void checkCompleteBlock (const juce::XmlElement& block)
{
    FUZZ_CHECK (block.getNumChildElements() == 16);

    int id = 0;
    for (auto* parameter : block.getChildIterator())
    {
        int minStep = 0, maxStep = 0;
        Meta_GetMinStep (PeqMetaPreset, (unsigned) id, &minStep);
        Meta_GetMaxStep (PeqMetaPreset, (unsigned) id, &maxStep);

        const auto step = parameter->getIntAttribute ("StepValue", minStep - 1);
        FUZZ_CHECK (parameter->hasTagName ("PARAMETER") && parameter->getIntAttribute ("Id", -1) == id);
        FUZZ_CHECK (step >= minStep && step <= maxStep);
        FUZZ_CHECK (parameter->getStringAttribute ("DisplayValue").isNotEmpty());
        ++id;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = UserFileReader::Parse (juce::MemoryBlock (data, size));

    // Both kinds of EQ preset, and a kind that has none.
    for (const juce::uint8 kind : { 2, 6, 0 })
    {
        const auto block = EQPresetParser::Parse (read.document.get(), kind);

        if (block != nullptr)
            checkCompleteBlock (*block);
        else
            FUZZ_CHECK (read.document == nullptr || ! read.document->hasTagName ("KORVA_EQPRESET")
                        || read.document->getStringAttribute ("Rev").trim() != "1");
    }

    return 0;
}
