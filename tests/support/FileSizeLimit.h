#pragma once
// A full disk without root: for the life of the object no file of this process
// may grow past `bytes` (RLIMIT_FSIZE), and SIGXFSZ is ignored, so a write
// past the limit fails with EFBIG ("File too large") the way a write to a full
// disk fails with ENOSPC. Writes below the limit still succeed, which is what
// catches a buffered writer that reports success for a flush that failed.
// Pipes and terminals are not files: the test's output is not affected.
#include <csignal>
#include <sys/resource.h>

namespace testenv {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (!m_ok)
            return;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler == SIG_ERR ? SIG_DFL : m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace testenv
