#pragma once

#include "model/UserFileWriter.h"

#include <functional>
#include <optional>
#include <sys/stat.h>

/** How UserFileWriter puts new content in a file's place: by renaming a new file over it, or,
    where a new file would lose something the old one has (its owner, group, access list or
    other extended attributes, how it is kept, its other names), by writing in place with a
    backup copy. Every failure gives the reason the system gave. */
namespace FileReplacement
{
using Outcome = UserFileWriter::Outcome;
using Result = UserFileWriter::Result;

/** The result that tells the user what an errno value means. */
Result ReasonFor (int error) noexcept;

/** As ReasonFor, for a call that follows no link at the end of the path (lstat, realpath of
    the folder, a new file created exclusively): a loop it meets is in a folder on the way,
    which cannot be reached. Elsewhere a loop may be a link at the end, refused on purpose. */
Result ReasonOnTheWayFor (int error) noexcept;

/** Writes bytes into a hidden temporary file beside target and renames it over target.
    existing: the target's status when it exists as a regular file, null for a new file. The new
    file takes the existing one's extended attributes, flags of how it is kept (chattr), owner,
    group, access list (or none, whatever the folder gives new files) and permission bits.
    Where this user may not read or give them all, where the existing file has other names
    (hard links) that would keep the old content, or where it is mounted over its name, nothing
    is replaced and the result is empty: write in place instead. */
std::optional<Outcome> ByRename (const juce::MemoryBlock& bytes, const juce::File& target, const struct stat* existing);

/** Writes bytes to copy, a file that must not exist yet, with the access list (or none) and
    permission bits of original (its status: originalStatus), never wider, and its owner, group,
    other extended attributes and flags of how it is kept where this user may read and give
    them. On any failure the copy is removed. */
Outcome WriteCopy (const juce::MemoryBlock& bytes, const juce::File& copy, const juce::File& original, const struct stat& originalStatus);

/** The steps of a write in place, for tests that make one of them fail. */
enum class Step
{
    backup, // the old content is about to be copied beside the target
    overwrite, // the backup is made: the target is about to be written
    restore, // writing the target failed: the old content is about to be put back
};

/** Writes bytes over the existing regular file target (its status: existing), which keeps its
    owner, group and permissions: first a backup copy of the old content beside it, then the new
    content, read back; the backup goes once the target holds the new content, or the old one
    again after a failure. Only when putting the old content back fails too is the backup kept,
    and named in the outcome. */
Outcome InPlace (const juce::MemoryBlock& bytes,
                 const juce::File& target,
                 const struct stat& existing,
                 const std::function<void (Step)>& beforeStep = {});
} // namespace FileReplacement
