#pragma once

#include <juce_core/juce_core.h>

/** Reads a user file (application or EQ preset) written plain or scrambled, and parses it,
    refusing what cannot be a whole document: files over MaxFileSize, and text that does not
    end with its root's closing tag (the format has no length or checksum, and the parser
    accepts many cut-off documents). Markup that would crash or hang the parser is refused
    before parsing: elements nested deeper than MaxNesting, a DTD, and processing instructions
    after the XML declaration; the program never writes any of these. */
class UserFileReader
{
public:
    static constexpr juce::int64 MaxFileSize = 16 * 1024 * 1024;
    static constexpr int MaxNesting = 256;

    enum class Status
    {
        read,
        missing, // no such file
        unreadable, // cannot be opened or read
        tooLarge, // over MaxFileSize
        notXml, // empty, or not XML text
        damaged, // cut off, or nested too deeply to parse safely
    };

    struct Result
    {
        Status status = Status::missing;
        std::unique_ptr<juce::XmlElement> document; // set only when status is read
    };

    static Result Read (const juce::File& file);

    /** The document in a file's bytes: unscrambles them when they begin with the magic. */
    static Result Parse (const juce::MemoryBlock& fileBytes);
};
