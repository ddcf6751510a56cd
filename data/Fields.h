#pragma once
// Records (table rows and save records) list their public fields, in declaration order, in a
// static Fields() function; the CSV reader and the JSON reader and writer walk that list.
#include <cstddef>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

template <class T, class M>
struct FieldDesc {
    using Owner = T;
    using Type = M;
    const char* name;
    M T::*member;
    // The values a saved number may take (counts cannot be negative, stars stop at 3); a
    // value outside is refused like one of the wrong kind.
    long long lo = std::numeric_limits<long long>::min();
    long long hi = std::numeric_limits<long long>::max();
};

template <class T, class M>
constexpr FieldDesc<T, M> Field(const char* name, M T::*member) {
    return {name, member};
}

template <class T, class M>
constexpr FieldDesc<T, M> Field(const char* name, M T::*member, long long lo, long long hi) {
    return {name, member, lo, hi};
}

inline constexpr long long kNoMax = std::numeric_limits<long long>::max();

template <class T>
concept HasFields = requires {
    T::Fields();
};

// Calls f(field) for every field of T, in declaration order, with its index.
template <class T, class F>
void ForEachField(F&& f) {
    std::apply(
        [&](const auto&... fd) {
            std::size_t i = 0;
            (f(fd, i++), ...);
        },
        T::Fields());
}

template <class T>
constexpr std::size_t FieldCount() {
    return std::tuple_size_v<decltype(T::Fields())>;
}

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
