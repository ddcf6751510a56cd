#pragma once
// A list of callbacks that can be added and removed by id. Calling it is safe while its
// listeners add or remove listeners: removals take effect at once, additions from the next call.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class UIEvent {
public:
    using Fn = std::function<void(Args...)>;

    int AddListener(Fn fn) {
        const int id = ++lastId_;
        entries_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.id = 0;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e.id = 0;
        Compact();
    }
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& e : entries_) n += e.id != 0;
        return n;
    }
    void Invoke(Args... args) {
        ++depth_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n && i < entries_.size(); ++i)
            if (entries_[i].id != 0) {
                Fn& fn = entries_[i].fn;
                if (fn) fn(args...);
            }
        --depth_;
        Compact();
    }

private:
    struct Entry {
        int id;
        Fn fn;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    }
    std::vector<Entry> entries_;
    int lastId_ = 0;
    int depth_ = 0;
};

}  // namespace eng
