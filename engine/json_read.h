#pragma once
// Reading JSON from outside: every error of the JSON library is caught and reported with the
// source and the position, never with the text at that position (it may be a secret key).
// Numbers are taken into C++ types only when they fit.
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace eng {

// Deeper documents are refused: copying or printing a tree recurses once per level.
inline constexpr int kMaxJsonDepth = 256;

// "<source>: invalid JSON at byte B (line L, column C): <what went wrong>" (no "<source>: "
// when the source is empty).
std::string DescribeJsonError(std::string_view text, std::string_view source, const nlohmann::json::exception& e);
// False (error set) when arrays and objects nest deeper than kMaxJsonDepth.
bool CheckJsonDepth(std::string_view text, std::string_view source, std::string* error);

// A JSON value as compact text for a message line, at most max bytes (see ClipForLine),
// built without printing the whole value.
std::string JsonForLine(const nlohmann::json& value, std::size_t max = 200);

// The document, or nullopt with the error set.
template <class J = nlohmann::json>
std::optional<J> ParseJson(std::string_view text, std::string_view source, std::string* error) {
    if (!CheckJsonDepth(text, source, error)) return std::nullopt;
    try {
        return J::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = DescribeJsonError(text, source, e);
        return std::nullopt;
    }
}

// A JSON number as T when the value fits T (integers exactly, floats finite and in range;
// a fractional number for an integer type is cut towards zero); nullopt otherwise.
template <class T, class J>
std::optional<T> JsonNumber(const J& v) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    using L = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if constexpr (std::is_integral_v<T>) {
            if (u > static_cast<std::uint64_t>(L::max())) return std::nullopt;
        }
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.template get<std::int64_t>();
        if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max())) return std::nullopt;
            } else {
                if (i < static_cast<std::int64_t>(L::min()) || i > static_cast<std::int64_t>(L::max()))
                    return std::nullopt;
            }
        }
        return static_cast<T>(i);
    }
    if (v.is_number_float()) {
        const double d = v.template get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        if constexpr (std::is_integral_v<T>) {
            // Bounds as doubles: the cut value must lie strictly inside (min - 1, max + 1).
            if (!(d > static_cast<double>(L::min()) - 1.0 && d < static_cast<double>(L::max()) + 1.0))
                return std::nullopt;
        } else {
            if (d < -static_cast<double>(L::max()) || d > static_cast<double>(L::max())) return std::nullopt;
        }
        return static_cast<T>(d);
    }
    return std::nullopt;
}

}  // namespace eng
