/*
 * Runs test code as another user or with its own mounts, by forking. runInChild forks, the child
 * runs the body with an alarm and writes the returned text into a pipe, and the parent reads until
 * end of file and then reaps the child. Inside a body, becomeUser and the mount helpers change
 * only the child: the mounts are made after unsharing a new mount namespace with all mounts
 * private, so nothing propagates back. ownerAndMode and setOwnerAndMode read and set the owner,
 * group and permission bits of files the tests check.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace amplora::test
{
namespace
{
    // strerror reads errno, so this must be called right after the failing call, before anything
    // else can change errno.
    juce::String failure (const char* what) { return juce::String (what) + ": " + juce::String (std::strerror (errno)); }
} // namespace

bool isRoot() { return ::geteuid() == 0; }

std::vector<uid_t> freeIds (size_t count)
{
    std::vector<uid_t> ids;

    // Far above the ranges that distributions hand out, below nobody (65534).
    for (uid_t id = 61000; ids.size() < count && id < 65000; ++id)
        if (::getpwuid (id) == nullptr && ::getgrgid ((gid_t) id) == nullptr)
            ids.push_back (id);

    return ids;
}

juce::String runInChild (const std::function<juce::String()>& body, unsigned timeoutSeconds)
{
    int channel[2];

    // O_CLOEXEC keeps both pipe ends out of any program the body might exec.
    if (::pipe2 (channel, O_CLOEXEC) != 0)
        return failure ("pipe");

    // Flushes every stdio stream, so buffered output is not written a second time by the child's
    // copy of the buffers.
    std::fflush (nullptr);
    const pid_t child = ::fork();

    if (child < 0)
        return failure ("fork");

    if (child == 0)
    {
        ::close (channel[0]);
        ::alarm (timeoutSeconds);
        const auto report = body().toStdString();

        // Writes can be partial, so the loop continues from where the last write stopped, and
        // gives up on the first error.
        for (size_t done = 0; done < report.size();)
        {
            const auto written = ::write (channel[1], report.data() + done, report.size() - done);

            if (written <= 0)
                break;

            done += (size_t) written;
        }

        ::_exit (0);
    }

    ::close (channel[1]);
    std::string report;
    char buffer[4096];

    for (;;)
    {
        const auto got = ::read (channel[0], buffer, sizeof (buffer));

        // A read interrupted by a signal is retried instead of being taken as the end of the
        // report.
        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        report.append (buffer, (size_t) got);
    }

    ::close (channel[0]);
    int status = 0;

    // Reaps the child, retrying only when a signal interrupts the wait.
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    auto text = juce::String::fromUTF8 (report.data(), (int) report.size());

    // A body killed by its alarm returns its partial text plus " [child ended by signal N,
    // time-out]". Other endings print the raw wait status, which on Linux is 768 for an exit code
    // of 3.
    if (WIFSIGNALED (status))
        text << " [child ended by signal " << WTERMSIG (status) << (WTERMSIG (status) == SIGALRM ? ", time-out" : "") << "]";
    else if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        text << " [child ended with status " << status << "]";

    return text;
}

juce::String becomeUser (const Identity& identity)
{
    // Groups first: once the user is no longer root, none of these may change.
    if (::setgroups (identity.otherGroups.size(), identity.otherGroups.data()) != 0)
        return failure ("setgroups");

    // setgid runs before setuid, because once the process is no longer root it could not change
    // its group.
    if (::setgid (identity.group) != 0)
        return failure ("setgid");

    if (::setuid (identity.user) != 0)
        return failure ("setuid");

    return {};
}

namespace
{
    /** Mounts made from here on are seen by this process only. Empty, or what failed. */
    juce::String makeMountsPrivate()
    {
        // Gives this process its own copy of the mount table.
        if (::unshare (CLONE_NEWNS) != 0)
            return failure ("unshare");

        // Marks every mount private, recursively, so mounts made later do not propagate to the
        // mount namespace the parent uses.
        if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failure ("making mounts private");

        return {};
    }
} // namespace

juce::String mountPrivate (const juce::File& folder, const char* type, const std::string& options)
{
    if (const auto failed = makeMountsPrivate(); failed.isNotEmpty())
        return failed;

    // The type string doubles as the mount source, which tmpfs and ramfs do not use.
    if (::mount (type, folder.getFullPathName().toRawUTF8(), type, 0, options.c_str()) != 0)
        return failure ("mount");

    return {};
}

juce::String bindPrivate (const juce::File& source, const juce::File& onto)
{
    if (const auto failed = makeMountsPrivate(); failed.isNotEmpty())
        return failed;

    // MS_BIND shows the existing source at onto, without mounting a new file system there.
    if (::mount (source.getFullPathName().toRawUTF8(), onto.getFullPathName().toRawUTF8(), nullptr, MS_BIND, nullptr) != 0)
        return failure ("bind mount");

    return {};
}

juce::String mountPrivateTmpfs (const juce::File& folder, size_t bytes)
{
    // For example, bytes 1048576 gives the options "size=1048576,mode=0755".
    return mountPrivate (folder, "tmpfs", "size=" + std::to_string (bytes) + ",mode=0755");
}

juce::String ownerAndMode (const juce::File& file)
{
    struct stat info;

    // lstat reports a symbolic link itself, not the file it points to.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";

    // Masking with 07777 drops the file type bits and keeps the setuid, setgid and sticky bits.
    // For example, uid 61000, gid 61002 and permissions 0640 give "61000:61002 640".
    return juce::String (info.st_uid) + ":" + juce::String (info.st_gid) + " " + juce::String::formatted ("%o", (unsigned) (info.st_mode & 07777));
}

bool setOwnerAndMode (const juce::File& file, uid_t user, gid_t group, mode_t mode)
{
    const auto path = file.getFullPathName().toRawUTF8();
    // chmod runs only after chown succeeded; running it second also restores any setuid or setgid
    // bits that a chown may clear.
    return ::chown (path, user, group) == 0 && ::chmod (path, mode) == 0;
}
} // namespace amplora::test
