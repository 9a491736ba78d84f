// Reads arbitrary bytes as a preset word stream from the amplifier, writes the result back and
// reads that again: no read may leave the data, and a complete rewrite must keep every
// parameter's Id and step value in order. The preset element writes out and reads back.
#include "FuzzCheck.h"
#include "WritesAndReadsBack.h"
#include "device/TessoraCodec.h"

#include <vector>

namespace
{
std::vector<juce::String> parametersInOrder (const juce::XmlElement& root)
{
    std::vector<juce::String> items;
    const auto collect = [&items] (const juce::XmlElement& parent)
    {
        for (auto* parameter : parent.getChildWithTagNameIterator ("PARAMETER"))
            items.push_back (parameter->getStringAttribute ("Id") + "=" + parameter->getStringAttribute ("StepValue"));
    };

    for (auto* element : root.getChildIterator())
    {
        collect (*element);
        for (auto* inner : element->getChildIterator())
            collect (*inner);
    }
    return items;
}

std::unique_ptr<juce::XmlElement> read (const void* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    TessoraSyxToXml reader (&in);
    return reader.WriteTSXml();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto first = read (data, size);
    FUZZ_CHECK (first != nullptr);
    checkWritesAndReadsBack (*first);

    TessoraXmlToSyx writer (first.get());
    juce::MemoryOutputStream out;
    const auto complete = writer.WriteRaw (&out);

    FUZZ_CHECK (out.getDataSize() <= (size_t) TessoraStream::maxStreamBytes);

    const auto second = read (out.getData(), out.getDataSize());
    FUZZ_CHECK (! complete || parametersInOrder (*first) == parametersInOrder (*second));

    return 0;
}
