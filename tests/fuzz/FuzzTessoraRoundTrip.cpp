// Builds a preset element of the shapes the program writes (EFFECT, MODIFIER and CONTROLS
// blocks with runs of parameter Ids and gaps, MATRIXMOD blocks of 73 parameters) from the
// fuzzer's bytes, writes it as a word stream and reads that back: a write that reports
// success must give back every block's parameters with the same Ids and step values, in order.
#include "FuzzCheck.h"
#include "device/TessoraCodec.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace
{
void addParameter (juce::XmlElement& parent, int id, FuzzedDataProvider& input)
{
    auto* parameter = parent.createNewChildElement ("PARAMETER");
    parameter->setAttribute ("Id", id);
    parameter->setAttribute ("StepValue", input.ConsumeIntegral<juce::int32>());
}

void addMatrixMod (juce::XmlElement& root, FuzzedDataProvider& input)
{
    auto* element = root.createNewChildElement ("MATRIXMOD");
    element->setAttribute ("Id", input.ConsumeIntegralInRange (TessoraStream::firstMatrixModId, 255));

    auto* gpi = element->createNewChildElement ("EFFECT");
    addParameter (*gpi, 0, input);

    for (int position = 0; position < 4; ++position)
    {
        auto* intervals = element->createNewChildElement ("EFFECT");
        auto* gains = element->createNewChildElement ("EFFECT");

        for (int id = 18 * position + 1; id <= 18 * position + 18; ++id)
            addParameter (id <= 18 * position + 2 ? *intervals : *gains, id, input);
    }
}

void addBlock (juce::XmlElement& root, const char* tag, FuzzedDataProvider& input)
{
    auto* element = root.createNewChildElement (tag);
    const auto elementId = input.ConsumeIntegralInRange (0, 255);
    element->setAttribute ("Id", elementId);

    // A modifier with a matrix modulation's Id and exactly its 73 parameters would read back
    // as one; the program's modifiers hold at most 13.
    const auto mayLookLikeMatrixMod = juce::String (tag) == "MODIFIER" && elementId >= TessoraStream::firstMatrixModId;

    // A run of rising Ids with occasional gaps, all within one header byte.
    auto id = input.ConsumeIntegralInRange (0, 255);
    const auto count = input.ConsumeIntegralInRange (0, mayLookLikeMatrixMod ? TessoraStream::matrixModValues - 1 : 300);

    for (int i = 0; i < count && id <= 255; ++i)
    {
        addParameter (*element, id, input);
        id += input.ConsumeProbability<float>() < 0.9f ? 1 : input.ConsumeIntegralInRange (2, 9);
    }
}

/** Every parameter as "TAG Id: Id=StepValue", in document order; MATRIXMOD parameters sit
    one level deeper. Elements without parameters write nothing and so are not listed. */
std::vector<juce::String> parametersInOrder (const juce::XmlElement& root)
{
    std::vector<juce::String> items;

    for (auto* element : root.getChildIterator())
    {
        const auto prefix = element->getTagName() + " " + element->getStringAttribute ("Id") + ": ";
        const auto collect = [&] (const juce::XmlElement& parent)
        {
            for (auto* parameter : parent.getChildWithTagNameIterator ("PARAMETER"))
                items.push_back (prefix + parameter->getStringAttribute ("Id") + "=" + parameter->getStringAttribute ("StepValue"));
        };

        collect (*element);
        for (auto* inner : element->getChildWithTagNameIterator ("EFFECT"))
            collect (*inner);
    }

    return items;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    juce::XmlElement preset ("TESSORA");
    preset.setAttribute ("Name", "Fuzz");

    while (input.remaining_bytes() > 0 && preset.getNumChildElements() < 64)
    {
        switch (input.ConsumeIntegralInRange (0, 3))
        {
            case 0:
                addBlock (preset, "EFFECT", input);
                break;
            case 1:
                addBlock (preset, "MODIFIER", input);
                break;
            case 2:
                addBlock (preset, "CONTROLS", input);
                break;
            default:
                addMatrixMod (preset, input);
                break;
        }
    }

    TessoraXmlToSyx writer (&preset);
    juce::MemoryOutputStream stream;
    const auto complete = writer.WriteRaw (&stream);
    FUZZ_CHECK (stream.getDataSize() <= (size_t) TessoraStream::maxStreamBytes);

    juce::MemoryInputStream in (stream.getData(), stream.getDataSize(), false);
    TessoraSyxToXml reader (&in);
    const auto readBack = reader.WriteTSXml();
    FUZZ_CHECK (readBack != nullptr && ! reader.HadMalformedBlocks());

    if (complete)
        FUZZ_CHECK (parametersInOrder (preset) == parametersInOrder (*readBack));

    return 0;
}
