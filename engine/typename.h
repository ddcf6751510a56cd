/*
 * Gives log lines a readable class name by demangling the name from typeid, and falls back to the
 * raw name when that fails.
 */
#pragma once
// Readable class names for log lines.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace eng {

inline std::string TypeName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so free must release it.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(t.name());
}

template <class T>
std::string TypeName(const T& obj) {
    // For a polymorphic class this names the object's dynamic type, even through a base reference.
    return TypeName(typeid(obj));
}

}  // namespace eng
