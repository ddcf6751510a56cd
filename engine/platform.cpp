/*
 * Desktop side of the platform services: vibration requests, memory size, host name and heap
 * trimming. The injected memory size and the installed vibrator live in the context's
 * Platform::State, which Reset() clears.
 */
#include "engine/platform.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace eng {

void DesktopVibrator::Vibrate(int ms) {
    ++requests_;
    Log::Info("vibrate " + std::to_string(ms) + " ms");
    if (show_) show_(ms);
}

int Device::SystemMemoryMB() {
    if (const int mb = Platform::state().injectedMemoryMB; mb > 0) return mb;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    // Reads a key and its number, then skips the rest of the line, including the unit.
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        in.ignore(256, '\n');
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    // Fallback by page count: with 4096-byte pages, 256 make a megabyte, so 4194304 pages give
    // 16384.
    return pages > 0 && page > 0 ? static_cast<int>(pages / (1024 * 1024 / page)) : 0;
}

std::string Device::DeviceName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
    return "desktop";
}

void Device::InjectMemoryMB(int mb) { Platform::state().injectedMemoryMB = mb; }

void Device::ReturnFreeMemory() { malloc_trim(0); }

void Platform::Reset() {
    state().vibrator.reset();
    state().injectedMemoryMB = 0;
}

}  // namespace eng
