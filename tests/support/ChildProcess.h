#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace amplora::test
{
/** True when the tests run as root: only root may act as other users or mount a small disk. */
bool isRoot();

/** count ids that no account and no group of this machine uses, each free as a user id and as
    a group id. */
std::vector<uid_t> freeIds (size_t count);

/** Who a child process becomes: its user, its primary group and its other groups. */
struct Identity
{
    uid_t user;
    gid_t group;
    std::vector<gid_t> otherGroups;
};

/** Runs body in a forked child process and returns the text body returns, followed by how the
    child ended when it did not end normally (a signal, or the time-out). Only that text and
    what the child leaves on disk come back: what it changes in its own process (user, limits,
    mounts) goes with it. The child ends without running this process's exit code. */
juce::String runInChild (const std::function<juce::String()>& body, unsigned timeoutSeconds = 30);

/** In a child process: becomes identity for good. Empty, or what failed. */
juce::String becomeUser (const Identity& identity);

/** In a child process: mounts a file system of this type ("tmpfs", "ramfs") with these options
    on folder, in a mount namespace of the process's own, so that the mount goes with the
    process whatever happens. Empty, or what failed. */
juce::String mountPrivate (const juce::File& folder, const char* type, const std::string& options);

/** In a child process: shows source's file or folder also at onto (a bind mount), in a mount
    namespace of the process's own. Empty, or what failed. */
juce::String bindPrivate (const juce::File& source, const juce::File& onto);

/** mountPrivate of a tmpfs of that many bytes. */
juce::String mountPrivateTmpfs (const juce::File& folder, size_t bytes);

/** "user:group mode" of a file, the mode in octal ("61000:61002 640"); "missing" when there is
    nothing of that name. */
juce::String ownerAndMode (const juce::File& file);

/** Sets a file's owner, group and mode; false when that failed. */
bool setOwnerAndMode (const juce::File& file, uid_t user, gid_t group, mode_t mode);
} // namespace amplora::test
