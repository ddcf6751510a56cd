/*
 * Backs the platform services with operating system calls: memory comes from an injected value,
 * else /proc/meminfo, else sysconf, and the device name from the host name.
 */
#include "engine/platform.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace eng {

std::unique_ptr<Vibrator> Platform::vibrator_;

void DesktopVibrator::Vibrate(int ms) {
    ++requests_;
    Log::Info("vibrate " + std::to_string(ms) + " ms");
    if (show_) show_(ms);
}

int Device::SystemMemoryMB() {
    if (injectedMemoryMB_ > 0) return injectedMemoryMB_;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        in.ignore(256, '\n');
    }
    // Dividing by pages per megabyte avoids multiplying two large numbers: with 4096-byte pages,
    // 2097152 / 256 gives 8192 MB.
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && page > 0 ? static_cast<int>(pages / (1024 * 1024 / page)) : 0;
}

std::string Device::DeviceName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
    return "desktop";
}

void Platform::Reset() {
    vibrator_.reset();
    Device::injectedMemoryMB_ = 0;
}

}  // namespace eng
