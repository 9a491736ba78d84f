#pragma once

#include <juce_core/juce_core.h>

/** The settings document as the amplifier stores it: a zlib stream holding the program
    revision (int32, little-endian), the element's XML text on one line without declaration,
    and a terminating zero. The amplifier keeps it opaque and hands it back on request. */
class SettingsBlob
{
public:
    /** A blob that inflates to more than this is refused unread. */
    static constexpr int MaxInflatedBytes = 1024 * 1024;

    /** The blob of this element, compressed at zlib's default level. */
    static juce::MemoryBlock Build (const juce::XmlElement& element);

    /** The inflated content of Build: revision, text and terminating zero. */
    static juce::MemoryBlock BuildContent (const juce::XmlElement& element);

    /** The blob of a content made by BuildContent. */
    static juce::MemoryBlock Compress (const juce::MemoryBlock& content);

    enum class Status
    {
        read,
        notInflatable, ///< not one whole zlib stream: not zlib, cut short, or failing its checksum
        tooLarge, ///< inflates to more than MaxInflatedBytes
        unterminated, ///< no revision, or the text has no terminating zero
        notXml ///< the text does not parse to a whole element, or is unsafe to parse
    };

    struct Result
    {
        Status status = Status::notInflatable;
        juce::int32 revision = 0; ///< as stored; not checked
        std::unique_ptr<juce::XmlElement> element; ///< set only when status is read
    };

    /** Inflates and parses a blob read back from the amplifier. */
    static Result Parse (const void* data, size_t size);

    /** Inflates a zlib stream into out, refusing more than maxBytes; the status is read,
        notInflatable or tooLarge. Read only for a stream that reaches its end and whose
        Adler-32 matches what it inflated to; bytes after that end are ignored. */
    static Status Inflate (const void* data, size_t size, juce::MemoryBlock& out, int maxBytes = MaxInflatedBytes);
};
