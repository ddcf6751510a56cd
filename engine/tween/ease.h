/*
 * Names the easing curves and declares the functions that evaluate one at a progress t and turn it
 * into a name and back.
 */
#pragma once
// Named easing curves: f(0) = 0 and f(1) = 1 for every curve.
#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
// Derived from the last enumerator, so a curve added after InOutBounce must be named here instead.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float Evaluate(Ease e, float t);
const char* EaseName(Ease e);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace eng
