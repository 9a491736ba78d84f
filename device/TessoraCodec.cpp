/*
 * Converts between a preset element tree and the amplifier's word stream in both directions.
 * TessoraXmlToSyx walks each child of the root and collects its PARAMETER step values. It splits
 * them into runs of consecutive Ids, at most 254 values each, and appends one header-plus-values
 * block per run to a buffer capped at maxStreamBytes, noting each block it cannot write.
 * TessoraSyxToXml reads every word in its constructor, and WriteTSXml then decodes block after
 * block until the end word or a malformed block, joining runs of the same element and rebuilding
 * matrix modulations from their fixed layout.
 */
#include "device/TessoraCodec.h"

#include <algorithm>
#include <array>
#include <limits>

using namespace TessoraStream;

namespace
{
// Unknown tags become OtherBlock (0), which the reader skips; MATRIXMOD shares type 2 with
// MODIFIER and is told apart on reading only by its Id and layout.
juce::uint8 blockTypeOf (const juce::XmlElement& element)
{
    if (element.hasTagName ("EFFECT"))
        return EffectBlock;
    if (element.hasTagName ("MODIFIER") || element.hasTagName ("MATRIXMOD"))
        return ModifierBlock;
    if (element.hasTagName ("CONTROLS"))
        return ControlsBlock;
    return OtherBlock;
}

/** Parsed as 64 bits: JUCE's int parsing wraps, which would turn a huge Id into a valid one. */
juce::int64 integerAttribute (const juce::XmlElement& element, const char* name, juce::int64 missing)
{
    return element.hasAttribute (name) ? element.getStringAttribute (name).getLargeIntValue() : missing;
}

juce::int32 stepValueOf (const juce::XmlElement& parameter)
{
    // Out-of-range text is clamped rather than wrapped, so "3000000000" becomes 2147483647, and a
    // missing StepValue gives 0.
    return (juce::int32) juce::jlimit ((juce::int64) std::numeric_limits<juce::int32>::min(),
                                       (juce::int64) std::numeric_limits<juce::int32>::max(),
                                       integerAttribute (parameter, "StepValue", 0));
}

juce::int64 parameterIdOf (const juce::XmlElement& parameter)
{
    // A parameter without an Id counts as Id 0.
    return integerAttribute (parameter, "Id", 0);
}

/** A matrix modulation carries its parameters one level deeper, inside its EFFECTs. */
std::vector<const juce::XmlElement*> parametersOf (const juce::XmlElement& element)
{
    // Parameters come in document order; for a MATRIXMOD these are the PARAMETERs of each child
    // element in turn, and its own direct PARAMETER children are not collected.
    std::vector<const juce::XmlElement*> parameters;
    const auto addParametersOf = [&parameters] (const juce::XmlElement& parent)
    {
        for (auto* parameter : parent.getChildWithTagNameIterator ("PARAMETER"))
            parameters.push_back (parameter);
    };

    if (element.hasTagName ("MATRIXMOD"))
    {
        for (auto* child : element.getChildIterator())
            addParametersOf (*child);
    }
    else
    {
        addParametersOf (element);
    }

    return parameters;
}

// Element and first parameter Ids each occupy one header byte, so only 0 to 255 can be written.
bool fitsInByte (juce::int64 value) { return value >= 0 && value <= 255; }

void appendBigEndian (std::vector<juce::uint8>& buffer, juce::uint32 word)
{
    // Most significant byte first: 0x01000000 appends 01 00 00 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        buffer.push_back ((juce::uint8) (word >> shift));
}
} // namespace

//==============================================================================
TessoraXmlToSyx::TessoraXmlToSyx (const juce::XmlElement* root)
    : m_root (root)
{
    // WriteSyxBlock never lets the buffer grow past maxStreamBytes, so this single reservation
    // covers every append.
    m_buffer.reserve ((size_t) maxStreamBytes);
}

bool TessoraXmlToSyx::WriteRaw (juce::OutputStream* output)
{
    // Clearing both lets one converter run again, with GetLeftOutBlocks describing only the latest
    // run.
    m_buffer.clear();
    m_leftOut.clear();

    if (m_root == nullptr)
        return false;

    // Text nodes are skipped, and WriteFx drops children without a non-negative Id without adding
    // an entry to m_leftOut.
    for (auto* child : m_root->getChildIterator())
        if (! child->isTextElement())
            WriteFx (*child);

    // WriteSyxBlock keeps room for the end word, so it always fits.
    appendBigEndian (m_buffer, endWord);

    // False for a null or refusing output, and also when anything was left out, even though the
    // bytes were written.
    const auto written = output != nullptr && output->write (m_buffer.data(), m_buffer.size());
    return written && m_leftOut.isEmpty();
}

void TessoraXmlToSyx::WriteFx (const juce::XmlElement& element)
{
    const auto elementId = integerAttribute (element, "Id", -1);
    if (elementId < 0)
        return;

    const auto type = blockTypeOf (element);
    const auto parameters = parametersOf (element);
    // One array serves every run; a run reads only its first end - start entries.
    std::array<juce::int32, maxValuesPerBlock> values {};

    for (size_t start = 0; start < parameters.size();)
    {
        auto end = start;
        // The do loop always takes one parameter, so count is at least 1. A run ends at the last
        // parameter, at 254 values, or where an Id is not the previous one plus one, which a
        // duplicate Id also breaks. Ids 0, 1, 2, 5, 6 give runs 0–2 and 5–6, and 300 consecutive
        // Ids give runs of 254 and 46.
        do
        {
            values[end - start] = stepValueOf (*parameters[end]);
            ++end;
        } while (end < parameters.size()
                 && end - start < (size_t) maxValuesPerBlock
                 && parameterIdOf (*parameters[end]) == parameterIdOf (*parameters[end - 1]) + 1);

        WriteConsecutive (type, elementId, parameterIdOf (*parameters[start]), values.data(), (int) (end - start), element);
        start = end;
    }
}

void TessoraXmlToSyx::WriteConsecutive (juce::uint8 type, juce::int64 elementId, juce::int64 firstId, const juce::int32* values, int count, const juce::XmlElement& element)
{
    std::array<juce::uint32, maxValuesPerBlock + 1> block {};
    jassert (count > 0 && count <= maxValuesPerBlock);

    // An Id outside 0 to 255 cannot be packed, so the block is recorded as left out without being
    // built.
    const auto expressible = fitsInByte (elementId) && fitsInByte (firstId);
    if (expressible)
    {
        // Three values of type 1 for element 22 from parameter 4 give length 4, header counted, so
        // 0x04011604; negative step values keep their two's-complement bits in the cast.
        block[0] = (juce::uint32) (count + 1) << 24 | (juce::uint32) type << 16 | (juce::uint32) elementId << 8 | (juce::uint32) firstId;
        for (int i = 0; i < count; ++i)
            block[(size_t) i + 1] = (juce::uint32) values[i];
    }

    // The text uses the Id attribute as written plus the run's range, such as "EFFECT 22
    // (parameters 4 to 6)".
    if (! expressible || ! WriteSyxBlock (block.data()))
        m_leftOut.add (element.getTagName() + " " + element.getStringAttribute ("Id")
                       + " (parameters " + juce::String (firstId) + " to " + juce::String (firstId + count - 1) + ")");
}

bool TessoraXmlToSyx::WriteSyxBlock (const juce::uint32* block)
{
    // The length byte counts the header, so words is count + 1. A block of 255 words needs 1020
    // bytes plus 4 kept for the end word; when those do not fit after what is buffered, the block
    // is refused whole, never cut, and later smaller blocks may still fit.
    const auto words = (size_t) (block[0] >> 24);

    // Room for the end word stays free so that the stream is always well formed.
    if (m_buffer.size() + 4 * (words + 1) > (size_t) maxStreamBytes)
        return false;

    for (size_t i = 0; i < words; ++i)
        appendBigEndian (m_buffer, block[i]);

    return true;
}

//==============================================================================
const char* const TessoraSyxToXml::wrapperString =
    R"(<TESSORA Name="KORVA Device TS" ProductName="Korva 150/2M" ProductModelId="4" SVNRev="" TessoraRev="2" Id="5"/>)";

TessoraSyxToXml::TessoraSyxToXml (juce::InputStream* input)
{
    if (input == nullptr)
        return;

    // Stops after maxReadWords words (65536 bytes). A short read stores one zero-padded word and
    // ends the loop, so reading 10 bytes gives 3 words but m_byteCount 10.
    while (m_words.size() < (size_t) maxReadWords)
    {
        juce::uint8 bytes[4] = {};
        const auto got = input->read (bytes, (int) sizeof (bytes));
        if (got <= 0)
            break;

        // Stored signed so that values keep their sign; header fields are taken after a cast back
        // to uint32.
        m_words.push_back ((juce::int32) juce::ByteOrder::bigEndianInt (bytes));
        m_byteCount += (size_t) got;

        if (got < (int) sizeof (bytes))
            break;
    }
}

std::unique_ptr<juce::XmlElement> TessoraSyxToXml::WriteTSXml()
{
    auto root = juce::parseXML (wrapperString);
    jassert (root != nullptr);
    // Reset on each call, so the flag describes only the latest decode.
    m_hadMalformedBlocks = false;

    // Holds the last element filled so that a following block of the same type and Id adds to it;
    // skipped and matrix blocks clear it.
    PreviousBlock previous;
    for (size_t at = 0; at < m_words.size();)
    {
        // The end word, whole within the data, and nothing but zeros after it.
        if ((juce::uint32) m_words[at] == endWord && (at + 1) * 4 <= m_byteCount)
        {
            // With 10 bytes read, an end word at index 2 is padded and is not accepted, since 12 >
            // 10. Non-zero words after the end word set the flag, but the element is still
            // returned.
            m_hadMalformedBlocks = ! std::all_of (m_words.begin() + (std::ptrdiff_t) at + 1, m_words.end(), [] (auto word)
                                                  { return word == 0; });
            return root;
        }

        // Zero marks a malformed block; the loop stops there and, as when the words run out
        // without an end word, the flag is set below.
        const auto length = ReadSyxBlock (at, *root, previous);
        if (length == 0)
            break;
        at += (size_t) length;
    }

    // Cut off, or the blocks ran into something else: what was read cannot be trusted.
    m_hadMalformedBlocks = true;
    return root;
}

int TessoraSyxToXml::ReadSyxBlock (size_t at, juce::XmlElement& root, PreviousBlock& previous)
{
    const auto header = (juce::uint32) m_words[at];
    // 0x04011604 decodes as length 4, type 1, element 22 and first parameter 4, followed by 3
    // values.
    const auto length = (int) (header >> 24);
    const auto type = (juce::uint8) (header >> 16);
    const auto elementId = (juce::uint8) (header >> 8);
    const auto firstId = (int) (header & 0xFF);

    // A block of no words, one running past the data, or one of a type the writer never
    // writes: the words are not a preset stream (or were shifted by lost bytes).
    if (length == 0 || at + (size_t) length > m_words.size() || type > ControlsBlock)
        return 0;

    const auto* values = m_words.data() + at + 1;
    const auto count = length - 1;

    // Type-2 blocks from Id 20 on are matrix modulations, but the GPI source selector's
    // modifiers use those Ids too: only a block of the matrix layout is one.
    const auto isMatrixMod = type == ModifierBlock && elementId >= firstMatrixModId
                             && firstId == 0 && count == matrixModValues;

    // Type 0 falls to the default branch, and types above 3 were already refused.
    const char* tag = nullptr;
    switch (type)
    {
        case EffectBlock:
            tag = "EFFECT";
            break;
        case ControlsBlock:
            tag = "CONTROLS";
            break;
        case ModifierBlock:
            tag = isMatrixMod ? "MATRIXMOD" : "MODIFIER";
            break;
        default: // written for elements the device has no use for: skipped
            // Clearing previous makes the block after a skipped one always start a new element.
            previous = {};
            return length;
    }

    if (isMatrixMod)
    {
        // A matrix modulation arrives whole in one 73-value block, so it is never joined, and the
        // block after it starts a new element.
        previous = {};
        auto* element = root.createNewChildElement (tag);
        element->setAttribute ("Id", (int) elementId);
        ReadMatrixMod (*element, values);
        return length;
    }

    // The writer splits an element at parameter gaps and at the length limit; join it again.
    auto* element = previous.element;
    // Blocks for EFFECT 22 with parameters 0–2 and then 5–6, one right after the other, both fill
    // one element; the same Id after a different element creates a second EFFECT 22.
    if (element == nullptr || previous.type != type || previous.elementId != elementId)
    {
        element = root.createNewChildElement (tag);
        element->setAttribute ("Id", (int) elementId);
    }

    ReadParameters (*element, values, count, firstId);
    previous = { element, type, elementId };
    return length;
}

void TessoraSyxToXml::ReadParameters (juce::XmlElement& element, const juce::int32* values, int count, int firstId)
{
    for (int i = 0; i < count; ++i)
    {
        auto* parameter = element.createNewChildElement ("PARAMETER");
        // Ids run on from firstId; with firstId at most 255 and count at most 254, they stay below
        // 509.
        parameter->setAttribute ("Id", firstId + i);
        parameter->setAttribute ("StepValue", (int) values[i]);
    }
}

void TessoraSyxToXml::ReadMatrixMod (juce::XmlElement& element, const juce::int32* values)
{
    // Values are indexed by parameter Id from 0, and each PARAMETER keeps that absolute Id.
    const auto addEffect = [&element, values] (int effectId, int firstId, int count)
    {
        auto* effect = element.createNewChildElement ("EFFECT");
        effect->setAttribute ("Id", effectId);
        ReadParameters (*effect, values + firstId, count, firstId);
    };

    addEffect (0, 0, 1);
    for (int position = 0; position < 4; ++position)
    {
        // For position p, EFFECT 2p+1 takes Ids 18p+1 and 18p+2, and EFFECT 2p+2 takes the sixteen
        // from 18p+3. Position 1 gives EFFECT 3 Ids 19–20 and EFFECT 4 Ids 21–36, and position 3
        // ends at Id 72, the 73rd value.
        addEffect (2 * position + 1, 18 * position + 1, 2);
        addEffect (2 * position + 2, 18 * position + 3, 16);
    }
}
