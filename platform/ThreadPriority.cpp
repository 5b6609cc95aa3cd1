#include "platform/ThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadPriority {

namespace {

// With PRIO_PROCESS and a thread id, Linux reads and sets that thread only.
id_t currentThreadId() { return id_t(::syscall(SYS_gettid)); }

} // namespace

int currentNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
}

bool lowerToUtility()
{
    if (currentNice() >= utilityNice) {
        return true;
    }
    return ::setpriority(PRIO_PROCESS, currentThreadId(), utilityNice) == 0;
}

} // namespace ThreadPriority
