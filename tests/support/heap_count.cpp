#include "tests/support/heap_count.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

// The compiler cannot see that new and delete are replaced as a pair and warns about
// malloc/free behind them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long long> g_allocs{0};

constexpr int kDepth = 48;  // unoptimised builds nest deeply in the library
// Room for this many distinct stacks; further ones only raise g_dropped.
constexpr int kSlots = 4096;
struct Stack {
    std::uint64_t hash = 0;
    long long count = 0;
    std::size_t bytes = 0;
    int depth = 0;
    void* frames[kDepth];
};
// Fixed storage: the hook itself must not allocate.
Stack g_table[kSlots];
std::atomic<bool> g_recording{false};
// Set while this thread is inside Record, so an allocation made by the stack walk is counted but
// not recorded, which would otherwise recurse.
thread_local bool t_inHook = false;
long long g_dropped = 0;

// Not inlined, so that every stack starts with it and operator new.
[[gnu::noinline]] void Record(std::size_t n) {
    void* frames[kDepth];
    const int depth = ::backtrace(frames, kDepth);
    // Mixing by xor and then multiply makes the order of the frames matter. The result is a
    // stack's whole identity in the table.
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) h = (h ^ reinterpret_cast<std::uintptr_t>(frames[i])) * 1099511628211ull;
    h |= 1;  // 0 marks a free slot
    // Linear probing that wraps round. Entries are only ever cleared all together, so the first
    // free slot proves that the stack is not stored yet.
    for (int probe = 0; probe < kSlots; ++probe) {
        Stack& s = g_table[(h + static_cast<std::uint64_t>(probe)) % kSlots];
        // A new entry starts at count 0 and falls through to the next test, which counts it.
        if (s.hash == 0) {
            s.hash = h;
            s.depth = depth;
            std::copy(frames, frames + depth, s.frames);
        }
        if (s.hash == h) {
            ++s.count;
            s.bytes += n;
            return;
        }
    }
    ++g_dropped;
}

// Each return address as "function at file:line" (inlined frames joined by " < ").
std::map<void*, std::string> Symbolise(const std::vector<void*>& addrs) {
    // Grouped by module so that addr2line starts once per file instead of once per address.
    std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byFile;
    for (void* a : addrs) {
        Dl_info info{};
        if (!::dladdr(a, &info) || !info.dli_fname) continue;
        const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        // A return address points behind its call; one byte less falls inside the call and gives
        // the right line. With base 0x1000, address 0x1234 becomes 0x233.
        byFile[info.dli_fname].push_back({a, reinterpret_cast<std::uintptr_t>(a) - base - 1});
    }
    std::map<void*, std::string> out;
    for (const auto& [file, list] : byFile) {
        std::string cmd = "addr2line -C -f -i -p -a -e '" + file + "'";
        for (const auto& [a, off] : list) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " 0x%zx", static_cast<std::size_t>(off));
            cmd += buf;
        }
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) continue;
        // Answers come in the order of the arguments, so the n-th line starting with 0x belongs to
        // the n-th address; other lines extend the current one.
        std::size_t i = 0;
        std::string* cur = nullptr;
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            if (l.rfind("0x", 0) == 0 && i < list.size()) {
                cur = &out[list[i++].first];
                *cur = l.substr(l.find(": ") == std::string::npos ? 0 : l.find(": ") + 2);
            } else if (cur) {
                const auto at = l.find("(inlined by) ");
                *cur += " < " + (at == std::string::npos ? l : l.substr(at + 13));
            }
        }
        ::pclose(p);
    }
    return out;
}

// Forced inline so that it adds no frame of its own: the printer skips exactly two frames, Record
// and operator new.
[[gnu::always_inline]] inline void Count(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (g_recording.load(std::memory_order_relaxed) && !t_inHook) {
        t_inHook = true;
        Record(n);
        t_inHook = false;
    }
}

}  // namespace

// The array and nothrow forms of the library call these.
void* operator new(std::size_t n) {
    Count(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    Count(n);
    const auto align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (std::max<std::size_t>(n, 1) + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
// The scalar nothrow form too: under AddressSanitizer it is its own (not forwarded here), and a
// block it hands out must not come back through the free below (std::stable_sort's buffer).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Count(n);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace testing_support {

long long HeapAllocations() { return g_allocs.load(std::memory_order_relaxed); }

void RecordAllocationStacks(bool on) {
    if (on) {
        void* warm[4];
        ::backtrace(warm, 4);  // its first call loads the unwinder, which allocates
    }
    g_recording = on;
}

void PrintAllocationStacks(int top) {
    std::vector<const Stack*> used;
    long long total = 0;
    for (const Stack& s : g_table)
        if (s.hash) {
            used.push_back(&s);
            total += s.count;
        }
    std::sort(used.begin(), used.end(), [](const Stack* a, const Stack* b) { return a->count > b->count; });
    if (used.size() > static_cast<std::size_t>(top)) used.resize(static_cast<std::size_t>(top));
    std::vector<void*> addrs;
    for (const Stack* s : used) addrs.insert(addrs.end(), s->frames, s->frames + s->depth);
    const auto names = Symbolise(addrs);
    std::fprintf(stderr, "allocations recorded: %lld (%lld in stacks not kept)\n", total + g_dropped, g_dropped);
    for (const Stack* s : used) {
        std::fprintf(stderr, "\n%lld allocations, %zu bytes:\n", s->count, s->bytes);
        // Frame 0 is Record, frame 1 operator new.
        for (int i = 2; i < s->depth; ++i) {
            const auto it = names.find(s->frames[i]);
            std::fprintf(stderr, "  %s\n", it != names.end() ? it->second.c_str() : "??");
        }
    }
    for (Stack& s : g_table) s = Stack{};
    g_dropped = 0;
}

}  // namespace testing_support
