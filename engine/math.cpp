/*
 * Turns angles into quaternions, quaternions with position and scale into column-major matrices,
 * and both back again. Products apply the right-hand operand first, for quaternions and matrices
 * alike, so a parent goes on the left of its child. No step normalises a quaternion, so the
 * formulas count on unit length coming in.
 */
#include "engine/math.h"

namespace eng {

Quat Quat::AxisAngle(Vec3 axis, float degrees) {
    const float len = axis.Length();
    // A zero axis has no direction, so the identity comes back instead of a division by zero.
    if (len == 0) return {};
    const float half = degrees * kDeg2Rad * 0.5f;
    // Dividing by len normalises the axis on the way: (0, 2, 0) at 90 degrees gives s = 0.7071 /
    // 2, hence y = 0.7071 and w = 0.7071.
    const float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
    // z first, then x, then y: q = qy * qx * qz
    return AxisAngle({0, 1, 0}, d.y) * AxisAngle({1, 0, 0}, d.x) * AxisAngle({0, 0, 1}, d.z);
}

// Maps an angle into [0, 360). fmod keeps the sign, so -90 stays -90 and then becomes 270.
static float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Rounding noise such as -0.0001 would otherwise read as 359.9999 instead of 0.
    if (a >= 359.9995f) a = 0;
    return a;
}

Vec3 Quat::ToEuler() const {
    // Inverse of Euler() above (R = Ry * Rx * Rz).
    const float sinx = 2.0f * (w * x - y * z);
    Vec3 e;
    // With x close to 90 or -90, y and z turn about the same line and only their combination is
    // known, so z is set to 0 and y carries it all. This branch also keeps a value rounded past 1
    // away from asin.
    if (std::fabs(sinx) >= 0.99999f) {
        e.x = std::copysign(90.0f, sinx);
        e.y = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg;
        e.z = 0;
    } else {
        e.x = std::asin(sinx) * kRad2Deg;
        e.y = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
        e.z = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
    }
    return {WrapDegrees(e.x), WrapDegrees(e.y), WrapDegrees(e.z)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Gives q * v * inverse(q) for a unit quaternion with two cross products.
Vec3 Quat::Rotate(Vec3 v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Each group of four is one column, a rotated axis times its own scale factor, so scaling acts
    // along the local axes before the rotation.
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = v;
        }
    return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::InverseAffine() const {
    // General 3x3 inverse (scale may be non-uniform), then the translation.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    // First-row cofactors, used for the determinant and again as the first column of the inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Mat4 r;
    // A flattened matrix, for instance with one scale of 0, has no inverse; the caller gets the
    // identity.
    if (det == 0) return r;
    const float inv = 1.0f / det;
    r.m[0] = A * inv;
    r.m[1] = B * inv;
    r.m[2] = C * inv;
    r.m[4] = -(b * i - c * h) * inv;
    r.m[5] = (a * i - c * g) * inv;
    r.m[6] = -(a * h - b * g) * inv;
    r.m[8] = (b * f - c * e) * inv;
    r.m[9] = -(a * f - c * d) * inv;
    r.m[10] = (a * e - b * d) * inv;
    const Vec3 t{m[12], m[13], m[14]};
    // The offset must be undone in the inverse's own space: scale 2 with x offset 6 gives m[0] =
    // 0.5 and m[12] = -3, so x = 6 maps back to 0.
    const Vec3 nt = r.MultiplyVector(t);
    r.m[12] = -nt.x;
    r.m[13] = -nt.y;
    r.m[14] = -nt.z;
    return r;
}

}  // namespace eng
