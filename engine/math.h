/*
 * Provides float value types for positions, colours, rotations and transforms. Vector arithmetic
 * works per component and returns a new value; only += changes its operand. Default values are
 * neutral for transforms: zero vectors, a quaternion that does not rotate and an identity matrix.
 * Position, rotation and scale come together in Mat4::TRS, and angles passed to the Quat builders
 * are in degrees.
 */
#pragma once
// Small vector, colour and transform maths used by the scene graph. Conventions follow the
// usual left-handed game layout: +x right, +y up, +z forward (away from the camera).
#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison with no tolerance, so results that differ only by rounding are unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: Cross of +x and +y gives (0, 0, 1), and swapping the arguments flips the sign.
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Multiplies component by component, unlike operator*, which applies one factor to all three.
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// t is not clamped, so values outside 0 to 1 extrapolate: Lerp(2, 6, 1.5) gives 8.
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

// All four channels start at 1, so a default Color leaves whatever it multiplies unchanged.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Multiply degrees by this before calling the standard trigonometric functions: 90 becomes about
// 1.5708.
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
constexpr float kRad2Deg = 180.0f / 3.14159265358979323846f;

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat AxisAngle(Vec3 axis, float degrees);
    // Rotation by z, then x, then y degrees (world axes), the usual Euler order for this layout.
    static Quat Euler(Vec3 degrees);
    Vec3 ToEuler() const;
    Quat operator*(const Quat& o) const;
    Vec3 Rotate(Vec3 v) const;
    // This is the conjugate, which equals the inverse only at unit length. For (0, 0, 0, 2) it
    // returns the same value, and the product has w = 4 instead of 1.
    Quat Inverse() const { return {-x, -y, -z, w}; }
};

// Column-major affine 4x4 matrix.
struct Mat4 {
    // Column c, row r sits at m[c * 4 + r], so column 3, row 1 is m[13]. The identity has its ones
    // at 0, 5, 10 and 15.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
    Mat4 InverseAffine() const;
};

}  // namespace eng
