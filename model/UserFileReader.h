#pragma once

#include <juce_core/juce_core.h>

/** Reads a user file (application or EQ preset) written plain or scrambled, and parses it.
    Refused: files over MaxFileSize, and text that is not one whole, well-formed element
    (WellFormedXml): the format has no length or checksum, JUCE's parser accepts many cut-off
    documents, and some markup crashes or hangs it. */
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

    /** Read, also handing back the bytes that ReadBytes read, which the document comes from. */
    static Result Read (const juce::File& file, juce::MemoryBlock& bytes);

    /** The file's bytes as they are on disk, within MaxFileSize; read, missing, unreadable or
        tooLarge. Only a regular file (or a link to one) is read: anything else that lists as a
        file, a named pipe or a device, is unreadable, as opening or reading it may never end.
        For a caller that must know later whether the file is still the one it read. */
    static Status ReadBytes (const juce::File& file, juce::MemoryBlock& bytes);

    /** The document in a file's bytes: unscrambles them when they begin with the magic. */
    static Result Parse (const juce::MemoryBlock& fileBytes);
};
