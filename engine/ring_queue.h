#pragma once
// A FIFO queue on one growing buffer: push and pop allocate nothing once it has grown to the
// largest size it has held (a deque allocates and frees blocks as it cycles).
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void push(T v) {
        if (count_ == buf_.size()) Grow();
        buf_[(head_ + count_) % buf_.size()] = std::move(v);
        ++count_;
    }
    T pop() {
        T v = std::move(buf_[head_]);
        head_ = (head_ + 1) % buf_.size();
        --count_;
        return v;
    }
    const T& front() const { return buf_[head_]; }
    // i-th from the front.
    const T& operator[](std::size_t i) const { return buf_[(head_ + i) % buf_.size()]; }
    bool contains(const T& v) const {
        for (std::size_t i = 0; i < count_; ++i)
            if ((*this)[i] == v) return true;
        return false;
    }
    void clear() { head_ = count_ = 0; }
    // Room for n without growing on a later push.
    void reserve(std::size_t n) {
        while (buf_.size() < n) Grow();
    }

private:
    void Grow() {
        std::vector<T> next(buf_.empty() ? 8 : buf_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) next[i] = std::move(buf_[(head_ + i) % buf_.size()]);
        buf_ = std::move(next);
        head_ = 0;
    }
    std::vector<T> buf_;
    std::size_t head_ = 0, count_ = 0;
};

}  // namespace eng
