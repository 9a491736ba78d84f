#pragma once

#include <juce_core/juce_core.h>

/** Writes the files the user keeps (applications, EQ presets, backups) the one way the program
    writes them: the XML text with a UTF-8 declaration, indented, lines wrapped at 60 characters,
    scrambled unless asked for plain text, into a hidden temporary file beside the target that
    then replaces it. A target that is a symbolic link is written through: the file it leads to
    is replaced, and the link stays. A target that may not be written (read-only) is never
    replaced, and one that is replaced keeps its permissions. Either the target ends up holding
    every byte, or it stays as it was. */
class UserFileWriter
{
public:
    enum class Form
    {
        scrambled,
        plain
    };

    enum class Result
    {
        written,
        readOnly, // the target's permissions forbid writing it: it is left as it is
        cannotCreate, // the temporary file could not be opened (missing or read-only folder)
        writeFailed, // writing or flushing to disk failed (disk full, quota)
        replaceFailed, // the temporary file could not take the target's place
    };

    /** The document as XML text: declaration with encoding "UTF-8", indented, wrapped at 60. */
    static juce::MemoryBlock ToText (const juce::XmlElement& document);

    /** Writes the document's text (ToText), scrambled or plain, to target. */
    static Result WriteDocument (const juce::XmlElement& document, const juce::File& target, Form form);

    /** Writes these exact bytes to target. */
    static Result WriteBytes (const juce::MemoryBlock& bytes, const juce::File& target);

    /** True when target (or the file its links lead to) exists and its permissions forbid
        writing it: for everybody, as when the user marks it read-only, or for this user. */
    static bool IsReadOnly (const juce::File& target);
};
