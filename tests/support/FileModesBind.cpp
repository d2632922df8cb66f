/*
 * Drops the two file-permission override capabilities from the calling thread's effective set for
 * the object's lifetime and restores the saved set afterwards.
 */
#include "FileModesBind.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Capabilities
{
    // Pid 0 targets the calling thread; data[0] holds capabilities 0 to 31, where both override
    // bits lie.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    bool read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

// Reading and writing past the mode bits, and searching and reading past them.
constexpr unsigned kOverride = CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH);

} // namespace

FileModesBind::FileModesBind()
{
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    Capabilities caps;
    // If the capabilities cannot be read, m_active stays false and nothing is restored later.
    if (!caps.read())
        return;
    m_savedEffective = caps.data[0].effective;
    caps.data[0].effective &= ~kOverride;
    m_dropped = caps.write();
    m_active = m_dropped;
}

FileModesBind::~FileModesBind()
{
    if (!m_dropped)
        return;
    Capabilities caps;
    if (caps.read()) {
        caps.data[0].effective = m_savedEffective;
        (void)caps.write();
    }
}
