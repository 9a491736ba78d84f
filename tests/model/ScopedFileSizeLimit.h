#pragma once

#include <csignal>
#include <sys/resource.h>

namespace amplora::test
{
/** Lets this process write files of at most maxBytes: a longer write fails as on a full
        disk (the signal that would end the process is ignored meanwhile). This works for root
        too, where read-only folders do not. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        auto limit = m_previous;
        limit.rlim_cur = maxBytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &m_previous);
        std::signal (SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous {};
    void (*m_previousHandler) (int) = nullptr;

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;
};
} // namespace amplora::test
