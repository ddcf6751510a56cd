#pragma once
// Records (table rows and save records) list their public fields, in declaration order, in a
// static Fields() function; the CSV reader and the JSON reader and writer walk that list.
#include <cstddef>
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
};

template <class T, class M>
constexpr FieldDesc<T, M> Field(const char* name, M T::*member) {
    return {name, member};
}

template <class T>
concept HasFields = requires { T::Fields(); };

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
