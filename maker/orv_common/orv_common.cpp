// The diagnostic log. Its one promise besides writing lines is that it never gets in the
// caller's way: no call blocks on the log file, raises, or reports a failure.

#include "maker/orv_common/orv_common.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxMessage = size_t{16} * 1024; // longer messages are cut, the line stays one line

struct LogFile
{
    std::string module;
    int fd = -1;
};

std::mutex g_mutex;          // guards g_logs and keeps lines whole
std::vector<LogFile> g_logs; // the last one is the log the calls write to

thread_local int t_depth = 0;
// One start per open section: a section may run inside another (the notifier's hand-over
// of the next run time times the service exchange it makes), and the outer one must still
// measure from its own start.
thread_local std::vector<std::chrono::steady_clock::time_point> t_begins;
constexpr size_t kMaxOpenSections = 64; // starts that are never ended must not grow without end

// The log names the people whose records were touched: it is the owner's alone. Folders
// made here are 0700 and the file 0600 whatever the umask, and a log folder or file an
// earlier release left readable to everyone is closed again when it is opened.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Only what this user owns is changed: root writing a log must not take a user's away.
void restrictOwned(int fd, mode_t wanted)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != wanted)
        ::fchmod(fd, wanted);
}

// mkdir -p of the folder part; failures are left for open() to notice.
void makeFolders(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), kFolderMode) == 0)
            ::chmod(part.c_str(), kFolderMode); // the umask may have taken more
        else if (errno != EEXIST)
            return;
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    const int folder = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        restrictOwned(folder, kFolderMode);
        ::close(folder);
    }
}

int openLog(const char* path)
{
    if (!path || !*path)
        return -1;
    makeFolders(path);
    // O_NONBLOCK: a FIFO without a reader at that path fails here instead of hanging us.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, kFileMode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    restrictOwned(fd, kFileMode);
    return fd;
}

std::string timeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

std::string formatMessage(const char* fmt, va_list args)
{
    if (!fmt)
        return std::string();
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
        return "(unprintable message)";
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    std::string big(std::min(size_t(n), kMaxMessage) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.pop_back();
    return big;
}

void writeLine(const char* level, const std::string& message)
{
    std::string text = message;
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' '; // one call, one line
    }
    const long tid = ::syscall(SYS_gettid);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_logs.empty() || g_logs.back().fd < 0)
        return;
    const LogFile& log = g_logs.back();
    std::string line = timeStamp() + ' ' + level + " [" + std::to_string(tid) + "] " + log.module + ": " +
                       std::string(size_t(t_depth) * 2, ' ') + text + '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(log.fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // full disk, removed medium: drop the line, carry on
        p += n;
        left -= size_t(n);
    }
}

void logv(const char* level, const char* fmt, va_list args)
{
    const int saved = errno; // the caller may be about to report its own errno
    writeLine(level, formatMessage(fmt, args));
    errno = saved;
}

} // namespace

extern "C" {

void ORV_Log_QuickInit(const char* module, const char* path, int, int, int)
{
    const int saved = errno;
    LogFile log{module ? module : "", openLog(path)};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_logs.push_back(log);
    }
    errno = saved;
}

void ORV_Log_Info(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    logv("INFO ", fmt, args);
    va_end(args);
}

void ORV_Log_Error(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    logv("ERROR", fmt, args);
    va_end(args);
}

void ORV_Log_FormatPush(int)
{
    ++t_depth;
}

void ORV_Log_FormatPop(int)
{
    if (t_depth > 0)
        --t_depth;
}

void ORV_Log_BeginTickCount(void)
{
    if (t_begins.size() < kMaxOpenSections)
        t_begins.push_back(std::chrono::steady_clock::now());
}

void ORV_Log_EndTickCount(const char* name, int)
{
    const int saved = errno;
    long long ms = -1;
    if (!t_begins.empty()) {
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                   t_begins.back())
                 .count();
        t_begins.pop_back();
    }
    writeLine("TIME ", std::string(name ? name : "") + ": " + std::to_string(ms) + " ms");
    errno = saved;
}

void ORV_Log_Close_all(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (LogFile& log : g_logs) {
        if (log.fd >= 0)
            ::close(log.fd); // lines are written unbuffered, so there is nothing left to flush
    }
    g_logs.clear();
}

} // extern "C"
