#pragma once

#include <juce_core/juce_core.h>

/** Writes the files the user keeps (applications, EQ presets, backups) the one way the program
    writes them: the XML text with a UTF-8 declaration, indented, lines wrapped at 60 characters,
    scrambled unless asked for plain text.

    A new file, or one this user may give the target's owner, group, access list, other extended
    attributes, flags of how it is kept (chattr) and permission bits to, is written into a
    hidden temporary file beside the target that then takes its place by rename: either the
    target ends up holding every byte, or it stays as it was. Where the new file could not be
    given them (a member of a group saving a colleague's document, a label only the system may
    set), or where the target has other names (hard links) or is mounted over its name, the
    target is written in place instead, after a backup copy of its old content that goes once
    the new content has been written and read back; on any failure the old content is put back,
    or, should even that fail, kept whole in the backup. Either way a replaced file keeps its
    owner, group, permissions, access list (who else may read or write it), extended attributes
    and flags, whoever saves it, and stays the one file every name of it shows.

    A target that is a symbolic link is written through: the file it leads to is replaced, and
    the link stays. A target that may not be written (read-only) is never replaced, and one that
    is not a regular file (a folder, a pipe, a device) is refused: nothing is ever deleted to make
    room. */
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
        folderNotFound, // the folder to write in does not exist
        nameTooLong, // the name, or the whole path, is too long for the file system
        noPermission, // this user may not write the file, or create files in its folder
        readOnly, // the target's permissions forbid writing it: it is left as it is
        readOnlyDisk, // the file system is mounted read-only
        diskFull, // no room on the disk, or in the user's quota or file-size limit
        notRegularFile, // a folder, pipe or device has the target's name: it is left as it is
        writeFailed, // the disk reported another error
        replaceFailed, // the new file could not take the target's place; the target is unchanged
    };

    /** What became of a write. Compares equal to its result. */
    struct Outcome
    {
        Outcome (Result resultToUse = Result::written, bool targetExisted = false, juce::File keptIn = {})
            : result (resultToUse), existed (targetExisted), oldContentKeptIn (std::move (keptIn))
        {
        }

        Result result = Result::written;

        /** The target existed as a regular file before the write. */
        bool existed = false;

        /** Set only when a write in place failed and even putting the old content back failed:
            the target may be incomplete, and its old content is kept whole in this file. */
        juce::File oldContentKeptIn;

        bool operator== (Result other) const noexcept { return result == other; }
        bool operator!= (Result other) const noexcept { return result != other; }
    };

    /** The document as XML text: declaration with encoding "UTF-8", indented, wrapped at 60. */
    static juce::MemoryBlock ToText (const juce::XmlElement& document);

    /** Writes the document's text (ToText), scrambled or plain, to target. */
    static Outcome WriteDocument (const juce::XmlElement& document, const juce::File& target, Form form);

    /** Writes these exact bytes to target. */
    static Outcome WriteBytes (const juce::MemoryBlock& bytes, const juce::File& target);

    /** Writes bytes copied from original (a backup) to copy, a file that must not exist yet: it
        gets the original's permission bits and access list, never wider (never the default list
        of its folder), and its owner, group, other extended attributes and flags where this user
        may give them (where the group or the list cannot be given, the copy's group and those
        the list names get no more than anybody). A copy that fails part way is removed. */
    static Outcome WriteCopy (const juce::MemoryBlock& bytes, const juce::File& copy, const juce::File& original);

    /** True when target (or the file its links lead to) exists and its permissions forbid
        writing it: for everybody, as when the user marks it read-only, or for this user. */
    static bool IsReadOnly (const juce::File& target);

    /** What the user is told of a failed write, the one text for every kind of file: the
        reason, then what became of the file that was there. Empty for a written file. */
    static juce::String DescribeFailure (const Outcome& outcome);
};
