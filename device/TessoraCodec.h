#pragma once

#include "device/FrameMessage.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The amplifier's preset word stream: blocks of big-endian 32-bit words, each a header
    (length in words with the header, block type, element Id, first parameter Id) followed by
    the signed step values of one run of consecutive parameter Ids, ended by the word 01 00 00 00.
*/
namespace TessoraStream
{
enum BlockType : juce::uint8
{
    OtherBlock = 0,
    EffectBlock = 1,
    ModifierBlock = 2, // MODIFIER and MATRIXMOD
    ControlsBlock = 3
};

/** The whole stream goes out in one framed transfer, so it can be no longer than that. */
constexpr int maxStreamBytes = (int) FrameMessage::MaxStreamBytes;
/** The length byte counts the header too. */
constexpr int maxValuesPerBlock = 254;
/** The most words the reader takes from one stream. */
constexpr int maxReadWords = 16384;
constexpr juce::uint32 endWord = 0x01000000;
/** Type-2 blocks with this element Id or above that hold the 73 values of the layout, from
    parameter Id 0, are matrix modulations; other type-2 blocks are modifiers. */
constexpr int firstMatrixModId = 20;
/** Values of one matrix modulation: the GPI value, then per position two interval values
        and sixteen matrix gains. */
constexpr int matrixModValues = 73;
} // namespace TessoraStream

/** Converts a TESSORA preset element into the amplifier's word stream. */
class TessoraXmlToSyx
{
public:
    /** The root is not owned and must outlive WriteRaw. */
    explicit TessoraXmlToSyx (const juce::XmlElement* root);

    /** Writes the blocks of every child of the root, in document order, and the end word.
        Blocks that do not fit into one transfer, or whose Ids cannot be expressed in a header
        byte, are left out, the stream stays well formed, and the result is false; see
        GetLeftOutBlocks(). Also false without a root or when the output refuses the bytes. */
    bool WriteRaw (juce::OutputStream* output);

    /** What the last WriteRaw left out, one text per block, such as "EFFECT 22 (parameters 0 to 15)". */
    const juce::StringArray& GetLeftOutBlocks() const noexcept { return m_leftOut; }

private:
    void WriteFx (const juce::XmlElement& element);
    void WriteConsecutive (juce::uint8 type, juce::int64 elementId, juce::int64 firstId, const juce::int32* values, int count, const juce::XmlElement& element);
    bool WriteSyxBlock (const juce::uint32* block);

    const juce::XmlElement* m_root;
    std::vector<juce::uint8> m_buffer;
    juce::StringArray m_leftOut;

    JUCE_DECLARE_NON_COPYABLE (TessoraXmlToSyx)
};

/** Converts a word stream read from the amplifier back into a TESSORA preset element. */
class TessoraSyxToXml
{
public:
    /** Reads the whole input (at most maxReadWords words; a last partial word is padded with
        zero bytes). A null input reads as an empty stream. */
    explicit TessoraSyxToXml (juce::InputStream* input);

    /** The TESSORA element built from the words, starting from wrapperString. Runs of one
        element that follow each other (a parameter gap, or a run split for length) become one
        element again. Reading stops at the end word, or at a block that is malformed. */
    std::unique_ptr<juce::XmlElement> WriteTSXml();

    /** True when the last WriteTSXml did not read a whole stream: a block of length 0, of an
        unknown type or running past the data, no end word, or anything but zeros after it.
        What was read up to there is in the element, but cannot be trusted. */
    bool HadMalformedBlocks() const noexcept { return m_hadMalformedBlocks; }

    /** The root every read-back preset starts from; it does not depend on the device. */
    static const char* const wrapperString;

private:
    struct PreviousBlock
    {
        juce::XmlElement* element = nullptr;
        juce::uint8 type = 0;
        juce::uint8 elementId = 0;
    };

    int ReadSyxBlock (size_t at, juce::XmlElement& root, PreviousBlock& previous);
    static void ReadParameters (juce::XmlElement& element, const juce::int32* values, int count, int firstId);
    static void ReadMatrixMod (juce::XmlElement& element, const juce::int32* values);

    std::vector<juce::int32> m_words;
    size_t m_byteCount = 0; // the bytes read: a last partial word is padded
    bool m_hadMalformedBlocks = false;

    JUCE_DECLARE_NON_COPYABLE (TessoraSyxToXml)
};
