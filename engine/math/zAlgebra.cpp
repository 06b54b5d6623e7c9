/*
 * Does the engine's 3D maths: vectors, matrices, quaternions, smoothed poses, key splines, a
 * table-driven sine and a repeating wave field. Matrices keep their translation in the w column of
 * the first three rows, and products apply the right-hand factor first. Rotations pass between
 * matrix, Euler and quaternion form; poses average them over a ring of samples, and splines blend
 * them between keys. A spline precomputes segments and arc lengths from its keys, so edited keys
 * need a call to Changed before the next evaluation. The sine table and the wave spectrum are
 * built on first use and then shared by the whole process.
 */
#include "engine/math/zAlgebra.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/math/zTypes3D.h"

#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

template <class T> T ClampValue(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// ---- vectors ---------------------------------------------------------------------------

float zVEC2::Length() const {
    return std::sqrt(Length2());
}

// The length must not be 0: there is no check, and the division would give NaN.
zVEC2& zVEC2::Normalize() {
    float len = Length();
    x /= len;
    y /= len;
    return *this;
}

zSTRING zVEC2::GetDescription() const {
    return zSTRING(x) + " " + zSTRING(y);
}

// Both numbers are parsed before either member is written, so a failed call leaves the vector as
// it was. Text after the second number is ignored.
bool zVEC2::SetByDescription(const zSTRING& text) {
    const char* p = text.ToChar();
    char* end = nullptr;
    float a = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
    float b = std::strtof(p, &end);
    if (end == p) return false;
    x = a;
    y = b;
    return true;
}

float zVEC3::Length() const {
    return std::sqrt(Length2());
}

float zVEC3::LengthApprox() const {
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float a, s;
    if (ax >= ay && ax >= az) {
        a = ax;
        s = ay + az;
    } else if (ay >= az) {
        a = ay;
        s = ax + az;
    } else {
        a = az;
        s = ax + ay;
    }
    // Takes 15/16 of the largest component plus 3/8 of the sum of the others, with no square root.
    // (3, 4, 0) gives 3.75 + 1.125 = 4.875 instead of 5.
    return a - a * 0.0625f + s * 0.25f + s * 0.125f;
}

zVEC3& zVEC3::Normalize() {
    float len = Length();
    x /= len;
    y /= len;
    z /= len;
    return *this;
}

zVEC3& zVEC3::NormalizeSafe() {
    float len = Length();
    // A zero vector is divided by this small number and stays zero instead of turning into NaN.
    if (len == 0) len = 0.000001f;
    x /= len;
    y /= len;
    z /= len;
    return *this;
}

zVEC3& zVEC3::NormalizeApprox() {
    // The factor comes from an approximate inverse root, so the result is only close to unit
    // length. It stays finite for 0, and a zero vector remains zero.
    float f = Alg_SqrtInvApprox(Length2());
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

int zVEC3::IsEqualEps(const zVEC3& b) const {
    // The tolerance is absolute and per component, so it doesn't grow with large coordinates. NaN
    // compares as different.
    return std::fabs(x - b.x) < 0.001f && std::fabs(y - b.y) < 0.001f && std::fabs(z - b.z) < 0.001f;
}

zSTRING zVEC3::GetString() const {
    return zSTRING(" (") + zSTRING(x) + ", " + zSTRING(y) + ", " + zSTRING(z) + ") ";
}

// ---- zMAT3 -----------------------------------------------------------------------------

constinit const zMAT3 zMAT3::s_identity(zVEC3(1, 0, 0), zVEC3(0, 1, 0), zVEC3(0, 0, 1));

zMAT3 Alg_Identity2D() {
    return zMAT3::s_identity;
}

zMAT3 zMAT3::Transpose() const {
    return {{v[0].x, v[1].x, v[2].x}, {v[0].y, v[1].y, v[2].y}, {v[0].z, v[1].z, v[2].z}};
}

zMAT3 zMAT3::Inverse(float* det) const {
    // Adjugate divided by the determinant.
    const zVEC3 c0 = v[1] ^ v[2];
    const zVEC3 c1 = v[2] ^ v[0];
    const zVEC3 c2 = v[0] ^ v[1];
    const float d = v[0] * c0;
    if (det) *det = d;
    // The identity stands in for an inverse that doesn't exist. A caller who must notice passes
    // det and tests it for 0.
    if (d == 0) return s_identity;
    const float inv = 1.0f / d;
    return {{c0.x * inv, c1.x * inv, c2.x * inv},
            {c0.y * inv, c1.y * inv, c2.y * inv},
            {c0.z * inv, c1.z * inv, c2.z * inv}};
}

zMAT3 zMAT3::operator*(const zMAT3& b) const {
    zMAT3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.v[i][j] = v[i].x * b.v[0][j] + v[i].y * b.v[1][j] + v[i].z * b.v[2][j];
    return r;
}

zMAT3 operator*(float f, const zMAT3& m) {
    return {m.v[0] * f, m.v[1] * f, m.v[2] * f};
}

// ---- zMAT4 -----------------------------------------------------------------------------

constinit const zMAT4 zMAT4::s_identity(zVEC4(1, 0, 0, 0), zVEC4(0, 1, 0, 0), zVEC4(0, 0, 1, 0),
                                        zVEC4(0, 0, 0, 1));

zMAT4 zMAT4::operator*(const zMAT4& b) const {
    zMAT4 r;
    for (int i = 0; i < 4; ++i) {
        const zVEC4& a = v[i];
        for (int j = 0; j < 4; ++j)
            r.v[i][j] = a.x * b.v[0][j] + a.y * b.v[1][j] + a.z * b.v[2][j] + a.w * b.v[3][j];
    }
    return r;
}

bool zMAT4::operator==(const zMAT4& b) const {
    return v[0] == b.v[0] && v[1] == b.v[1] && v[2] == b.v[2] && v[3] == b.v[3];
}

zMAT4 zMAT4::Transpose() const {
    zMAT4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.v[i][j] = v[j][i];
    return r;
}

// Transposes the rotation and turns the negated translation by it, which is cheaper than Inverse
// but right only if the upper 3x3 is orthonormal. A scaled matrix needs Inverse. A pure shift by
// (5, 0, 0) becomes one by (-5, 0, 0).
zMAT4 zMAT4::InverseLinTrafo() const {
    zMAT4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.v[i][j] = v[j][i];
    const zVEC3 t = GetTranslation();
    for (int i = 0; i < 3; ++i)
        r.v[i].w = -(r.v[i].x * t.x + r.v[i].y * t.y + r.v[i].z * t.z);
    r.v[3] = zVEC4(0, 0, 0, 1);
    return r;
}

zMAT4 zInverseMatD(const zMAT4& m, const zSTRING& caller, bool* ok) {
    // Gauss-Jordan elimination in double: the left half starts as m, the right half as the
    // identity. The row steps that turn the left half into the identity turn the right half into
    // the inverse.
    double a[4][8];
    double maxAbs = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.v[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
            maxAbs = std::max(maxAbs, std::fabs(a[i][j]));
        }
    }
    // A pivot this small against the largest element counts as zero.
    const double tiny = maxAbs * 1e-12;
    // An all-zero matrix or one with an infinite element is rejected before elimination starts.
    bool singular = !(maxAbs > 0) || !std::isfinite(maxAbs);
    for (int col = 0; col < 4 && !singular; ++col) {
        // Takes the largest element left in the column as pivot, which keeps the division accurate
        // and copes with a zero on the diagonal.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The negated test also treats a NaN pivot as singular.
        if (!(std::fabs(a[pivot][col]) > tiny)) {
            singular = true;
            break;
        }
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] *= inv;
        // Clears the column above the pivot as well as below it, so no back substitution is needed
        // afterwards.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0) continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    if (ok) *ok = !singular;
    if (singular) {
        zerr.Warning(zSTRING("C: cMath(InverseMatD): singular matrix; can't invert, called from function ") +
                     caller);
        return zMAT4::s_identity;
    }
    zMAT4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.v[i][j] = static_cast<float>(a[i][j + 4]);
    return r;
}

zMAT4 zMAT4::Inverse(bool* ok) const {
    return zInverseMatD(*this, "zMAT4::Inverse", ok);
}

zMAT3 zMAT4::ExtractRotation() const {
    return {{v[0].x, v[0].y, v[0].z}, {v[1].x, v[1].y, v[1].z}, {v[2].x, v[2].y, v[2].z}};
}

// Checks squared lengths and the three dot products against 0.001. Handedness isn't checked, so a
// mirrored set of axes passes too.
int zMAT4::IsUpper3x3Orthonormal() const {
    const zVEC3 r = GetRightVector(), u = GetUpVector(), a = GetAtVector();
    const float eps = 0.001f;
    return std::fabs(r.Length2() - 1) < eps && std::fabs(u.Length2() - 1) < eps &&
           std::fabs(a.Length2() - 1) < eps && std::fabs(r * u) < eps && std::fabs(r * a) < eps &&
           std::fabs(u * a) < eps;
}

void zMAT4::MakeOrthonormal() {
    zVEC3 up = GetUpVector();
    zVEC3 at = GetAtVector();
    zVEC3 right = GetRightVector();
    // Up keeps its direction; at and right are bent to fit it. The translation isn't touched.
    up.NormalizeSafe();
    zVEC3 r = up ^ at;
    if (r.Length2() > 1e-12f) {
        r.Normalize();
        // r and up are unit vectors at right angles here, so their cross product already has
        // length 1.
        at = r ^ up;
    } else {
        // At runs along up: keep the old right axis instead.
        at = right ^ up;
        at.NormalizeSafe();
        r = up ^ at;
        r.NormalizeSafe();
    }
    SetRightVector(r);
    SetUpVector(up);
    SetAtVector(at);
}

namespace {

// The axis must have unit length, or the result is no pure rotation. A positive angle about Y
// turns the Z axis towards X: at 90 degrees the third column becomes (1, 0, 0).
zMAT4 RotationRad(zVEC3 axis, double rad) {
    const double c = std::cos(rad), s = std::sin(rad), t = 1.0 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    auto f = [](double d) { return static_cast<float>(d); };
    return {{f(t * x * x + c), f(t * x * y - s * z), f(t * x * z + s * y), 0},
            {f(t * x * y + s * z), f(t * y * y + c), f(t * y * z - s * x), 0},
            {f(t * x * z - s * y), f(t * y * z + s * x), f(t * z * z + c), 0},
            {0, 0, 0, 1}};
}

zVEC3 SafeUnit(zVEC3 v) {
    return v.NormalizeSafe();
}

} // namespace

// The turn is multiplied from the right, so it is about the matrix's own axis and the translation
// column stays as it is. The Y and Z versions do the same.
void zMAT4::PostRotateX(float degrees) {
    *this = *this * RotationRad({1, 0, 0}, degrees * kDegToRad);
}
void zMAT4::PostRotateY(float degrees) {
    *this = *this * RotationRad({0, 1, 0}, degrees * kDegToRad);
}
void zMAT4::PostRotateZ(float degrees) {
    *this = *this * RotationRad({0, 0, 1}, degrees * kDegToRad);
}

void zMAT4::PreScale(const zVEC3& s) {
    // Scales the first three columns, which equals multiplying by Alg_Scaling3D(s) from the right.
    // The w column, and with it the translation, is kept.
    for (int i = 0; i < 4; ++i) {
        v[i].x *= s.x;
        v[i].y *= s.y;
        v[i].z *= s.z;
    }
}

zVEC3 zMAT4::GetEulerAngles() const {
    // R = Ry(b) Rx(a) Rz(c): R12 = -sin a, R02 / R22 = tan b, R10 / R11 = tan c.
    const double r12 = ClampValue<double>(v[1].z, -1.0, 1.0);
    // Rounding can push the element slightly past 1, where asin would return NaN; hence the clamp
    // above.
    const double a = std::asin(-r12);
    double b, c;
    if (std::fabs(r12) < 0.99999) {
        b = std::atan2(v[0].z, v[2].z);
        c = std::atan2(v[1].x, v[1].y);
    } else {
        // Pitch of +-90 degrees: yaw and roll turn about the same axis; all goes into yaw.
        c = 0;
        // With c set to 0, v[2].x is -sin b and v[0].x is cos b, so this still recovers the whole
        // turn.
        b = std::atan2(-v[2].x, v[0].x);
    }
    return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
}

// Takes radians: x is the pitch a, y the yaw b and z the roll c of the order GetEulerAngles uses.
// Writes just the upper 3x3, so the caller supplies a matrix whose remaining elements are already
// set.
void zMAT4::SetByEulerAngles(const zVEC3& angles) {
    const double sa = std::sin(angles.x), ca = std::cos(angles.x);
    const double sb = std::sin(angles.y), cb = std::cos(angles.y);
    const double sc = std::sin(angles.z), cc = std::cos(angles.z);
    auto f = [](double d) { return static_cast<float>(d); };
    v[0].x = f(cb * cc + sb * sa * sc);
    v[0].y = f(-cb * sc + sb * sa * cc);
    v[0].z = f(sb * ca);
    v[1].x = f(ca * sc);
    v[1].y = f(ca * cc);
    v[1].z = f(-sa);
    v[2].x = f(-sb * cc + cb * sa * sc);
    v[2].y = f(sb * sc + cb * sa * cc);
    v[2].z = f(cb * ca);
}

// ---- Alg_* -----------------------------------------------------------------------------

zMAT4 Alg_Identity3D() {
    return zMAT4::s_identity;
}

zMAT4 Alg_Scaling3D(const zVEC3& s) {
    return {{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}};
}

zMAT4 Alg_Translation3D(const zVEC3& t) {
    return {{1, 0, 0, t.x}, {0, 1, 0, t.y}, {0, 0, 1, t.z}, {0, 0, 0, 1}};
}

// Normalises the axis first, whereas the N versions below trust the caller to pass a unit axis. A
// zero axis has no direction and gives no rotation matrix.
zMAT4 Alg_Rotation3D(const zVEC3& axis, float degrees) {
    return RotationRad(SafeUnit(axis), degrees * kDegToRad);
}
zMAT4 Alg_Rotation3DN(const zVEC3& unitAxis, float degrees) {
    return RotationRad(unitAxis, degrees * kDegToRad);
}
zMAT4 Alg_Rotation3DRad(const zVEC3& axis, float radians) {
    return RotationRad(SafeUnit(axis), radians);
}
zMAT4 Alg_Rotation3DNRad(const zVEC3& unitAxis, float radians) {
    return RotationRad(unitAxis, radians);
}

float Alg_SqrtInvApprox(float x) {
    const float half = x * 0.5f;
    std::uint32_t i = std::bit_cast<std::uint32_t>(x);
    // Integer arithmetic on the float's bits roughly halves and negates the exponent, giving a
    // first guess of 1 / sqrt(x). The one Newton step below brings the error under about 0.2
    // percent. x must be positive for a meaningful result.
    i = 0x5F3759DFu - (i >> 1);
    float y = std::bit_cast<float>(i);
    y = y * (1.5f - half * y * y);
    return y;
}

void Alg_ClipAtZ0(zVEC3& a, zVEC3& b) {
    // Acts only if the ends lie strictly on opposite sides of z = 0; a segment touching the plane
    // or wholly on one side is left alone.
    if (!((a.z < 0 && b.z > 0) || (a.z > 0 && b.z < 0))) return;
    const float t = a.z / (a.z - b.z);
    const float x = a.x + (b.x - a.x) * t;
    const float y = a.y + (b.y - a.y) * t;
    zVEC3& back = a.z < 0 ? a : b;
    // The end with negative z moves to the crossing in x and y but gets z = 10. From (0, 0, -1) to
    // (4, 0, 3), t is 0.25 and the first end becomes (1, 0, 10).
    back = zVEC3(x, y, 10.0f);
}

float Alg_AngleUnitRad(const zVEC3& a, const zVEC3& b) {
    // The dot product of two unit vectors can round to just over 1, and acos would then return
    // NaN.
    return static_cast<float>(std::acos(ClampValue(a * b, -1.0f, 1.0f)));
}

void Alg_CalcAziElevUnit(const zVEC3& unit, float& azimuth, float& elevation) {
    // Azimuth counts from +Z towards +X, so (1, 0, 0) gives pi / 2. Both angles are in radians.
    azimuth = std::atan2(unit.x, unit.z);
    elevation = std::asin(ClampValue(unit.y, -1.0f, 1.0f));
}

void Alg_CalcAziElev(const zVEC3& dir, float& azimuth, float& elevation) {
    azimuth = std::atan2(dir.x, dir.z);
    // Using the horizontal length in atan2 removes the need for a unit vector, unlike the asin
    // version above.
    elevation = std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z));
}

zMAT4 GetPoseOfHeading(const zVEC3& pos, const zVEC3& dir) {
    zVEC3 at = dir;
    // A zero direction can't be normalised, so the pose looks along +Z instead.
    if (at.Length2() == 0) at = zVEC3(0, 0, 1);
    at.Normalize();
    // Removes the part of world up that points along at, leaving an up vector square to it. The
    // right axis then stays level, so the pose has no roll.
    zVEC3 up = zVEC3(0, 1, 0) - at * at.y;
    if (up.Length2() < 1e-8f) up = zVEC3(0, 0, 1) - at * at.z; // vertical direction
    up.Normalize();
    zVEC3 right = up ^ at;
    right.NormalizeSafe();
    zMAT4 m = zMAT4::s_identity;
    m.SetRightVector(right);
    m.SetUpVector(up);
    m.SetAtVector(at);
    m.SetTranslation(pos);
    return m;
}

// ---- Sine table ------------------------------------------------------------------------

namespace {

// One entry per 0.001 radian; 6284 of them cover a full turn of 6.2832.
constexpr int kSinTableSize = 6284;

const float* SinTable() {
    // Filled during the first call. C++ runs the initialiser of a local static once, even if
    // threads race for it.
    static const std::vector<float> table = [] {
        std::vector<float> t(kSinTableSize);
        for (int i = 0; i < kSinTableSize; ++i)
            t[i] = static_cast<float>(std::sin(i * 0.001));
        return t;
    }();
    return table.data();
}

float SinLookup(double radians) {
    if (!std::isfinite(radians)) return 0;
    // Rounds to the nearest entry and wraps by 6284 entries, a little more than a true turn, so
    // accuracy falls slowly with distance from zero. -0.5 becomes entry 5784 and gives -0.4787
    // instead of -0.4794.
    double idx = std::fmod(std::round(radians * 1000.0), static_cast<double>(kSinTableSize));
    if (idx < 0) idx += kSinTableSize;
    int i = static_cast<int>(idx);
    if (i >= kSinTableSize) i = 0;
    return SinTable()[i];
}

} // namespace

float zSinApprox(float radians) {
    return SinLookup(radians);
}
float zCosApprox(float radians) {
    // The quarter turn is added in double, so the sum isn't rounded to float before the lookup.
    return SinLookup(static_cast<double>(radians) + kPi / 2);
}

void zSinCosApprox(float radians, float& sine, float& cosine) {
    sine = zSinApprox(radians);
    cosine = zCosApprox(radians);
}

// Maps 0, 0.5 and 1 to 0, 0.5 and 1 with a soft start and end. x isn't clamped, so values outside
// 0 to 1 swing back.
float zSinusEase(float x) {
    const float pi = static_cast<float>(kPi);
    return (zSinApprox(x * pi - pi / 2) + 1) / 2;
}

// Nothing to prepare, since the sine table builds itself on the first lookup.
void Trg_Init() {}

// ---- zCQuat ----------------------------------------------------------------------------

void zCQuat::Matrix4ToQuat(const zMAT4& m) {
    const double m00 = m.v[0].x, m11 = m.v[1].y, m22 = m.v[2].z;
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // Each branch divides by a component known to be large, which keeps s away from 0. The
    // identity has trace 3, so s = 4 and w = 1. A half turn about Y has trace -1 and takes the
    // third branch, with y = 1 and w = 0. The upper 3x3 must be a pure rotation.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2; // 4 w
        qw = 0.25 * s;
        qx = (m.v[2].y - m.v[1].z) / s;
        qy = (m.v[0].z - m.v[2].x) / s;
        qz = (m.v[1].x - m.v[0].y) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2; // 4 x
        qw = (m.v[2].y - m.v[1].z) / s;
        qx = 0.25 * s;
        qy = (m.v[0].y + m.v[1].x) / s;
        qz = (m.v[0].z + m.v[2].x) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2; // 4 y
        qw = (m.v[0].z - m.v[2].x) / s;
        qx = (m.v[0].y + m.v[1].x) / s;
        qy = 0.25 * s;
        qz = (m.v[1].z + m.v[2].y) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2; // 4 z
        qw = (m.v[1].x - m.v[0].y) / s;
        qx = (m.v[0].z + m.v[2].x) / s;
        qy = (m.v[1].z + m.v[2].y) / s;
        qz = 0.25 * s;
    }
    x = static_cast<float>(qx);
    y = static_cast<float>(qy);
    z = static_cast<float>(qz);
    w = static_cast<float>(qw);
}

void zCQuat::QuatToMatrix4(zMAT4& m) const {
    // Expects a unit quaternion and writes just the upper 3x3. Callers start from the identity or
    // from a matrix whose last row and column are already right.
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float wx = w * x, wy = w * y, wz = w * z;
    m.v[0].x = 1 - 2 * (yy + zz);
    m.v[0].y = 2 * (xy - wz);
    m.v[0].z = 2 * (xz + wy);
    m.v[1].x = 2 * (xy + wz);
    m.v[1].y = 1 - 2 * (xx + zz);
    m.v[1].z = 2 * (yz - wx);
    m.v[2].x = 2 * (xz - wy);
    m.v[2].y = 2 * (yz + wx);
    m.v[2].z = 1 - 2 * (xx + yy);
}

void zCQuat::Unit() {
    const float len2 = x * x + y * y + z * z + w * w;
    // Written as a negation so that NaN also ends up at the default value instead of being spread
    // by the division.
    if (!(len2 > 0)) {
        *this = zCQuat();
        return;
    }
    const float inv = 1.0f / std::sqrt(len2);
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
}

namespace {

zCQuat SlerpRaw(float t, const zCQuat& a, zCQuat b, bool shortest) {
    double cosom = a.Dot(b);
    // q and -q are the same rotation. Flipping b when the dot product is negative makes the blend
    // take the shorter way round.
    if (shortest && cosom < 0) {
        cosom = -cosom;
        b = zCQuat(-b.x, -b.y, -b.z, -b.w);
    }
    double s0, s1;
    // For nearly parallel inputs sin(omega) approaches 0 and the division would blow up, so plain
    // linear weights are used. At a right angle and t = 0.5 both weights are 0.7071.
    if (1.0 - std::fabs(cosom) > 1e-5) {
        const double omega = std::acos(ClampValue(cosom, -1.0, 1.0));
        const double sinom = std::sin(omega);
        s0 = std::sin((1.0 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0 - t;
        s1 = t;
    }
    auto f = [&](float p, float q) { return static_cast<float>(s0 * p + s1 * q); };
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)};
}

} // namespace

void zCQuat::Slerp(float t, const zCQuat& q1, const zCQuat& q2) {
    *this = SlerpRaw(t, q1, q2, true);
}

void zCQuat::Lerp(float t, const zCQuat& a, const zCQuat& b) {
    const float s = 1 - t;
    // Flips the sign of b's weight, which has the same effect as negating b, so the blend keeps to
    // the shorter way. The result isn't of unit length; call Unit where that matters.
    const float tb = a.Dot(b) < 0 ? -t : t;
    *this = zCQuat(s * a.x + tb * b.x, s * a.y + tb * b.y, s * a.z + tb * b.z, s * a.w + tb * b.w);
}

void zCQuat::Squad(float t, const zCQuat& q1, const zCQuat& q2, const zCQuat& a, const zCQuat& b) {
    const zCQuat c = SlerpRaw(t, q1, q2, false);
    const zCQuat d = SlerpRaw(t, a, b, false);
    *this = SlerpRaw(2 * t * (1 - t), c, d, false);
}

void zCQuat::QuatToAxisAngle(zVEC3& axis, float& angle) const {
    const double cw = ClampValue<double>(w, -1.0, 1.0);
    angle = static_cast<float>(2.0 * std::acos(cw));
    const double s = std::sqrt(1.0 - cw * cw);
    // Near zero rotation, s, the sine of half the angle, is too small to divide by. The axis
    // doesn't matter there, so X is returned.
    if (s < 1e-6) {
        axis = zVEC3(1, 0, 0);
        return;
    }
    axis = zVEC3(static_cast<float>(x / s), static_cast<float>(y / s), static_cast<float>(z / s));
}

void zCQuat::QuatToEuler(zVEC3& angles) const {
    // Starts from the identity because QuatToMatrix4 leaves the last row and column alone. Going
    // through the matrix gives the same angle order and pole handling as zMAT4.
    zMAT4 m = zMAT4::s_identity;
    QuatToMatrix4(m);
    angles = m.GetEulerAngles();
}

void zCQuat::EulerToQuat(const zVEC3& angles) {
    zMAT4 m = zMAT4::s_identity;
    m.SetByEulerAngles(angles);
    Matrix4ToQuat(m);
}

// ---- zCPose ----------------------------------------------------------------------------

namespace {

int SampleCount(float inertia, float span) {
    // Inertia 0 gives one sample, so no smoothing. Inertia 1 gives 100 samples for rotation (span
    // 99) and 50 for position (span 49).
    const float n = 1 + span * inertia;
    // Also catches negative results and NaN. The limit below comes before the cast because
    // converting a float that doesn't fit an int is undefined.
    if (!(n >= 1)) return 1;
    if (n > 100000) return 100000;
    return static_cast<int>(n);
}

} // namespace

zCPose::zCPose() : m_rotMat(zMAT4::s_identity) {
    m_rotSamples.SetNum(1);
    m_posSamples.SetNum(1);
    m_rotSamples[0] = m_rot;
    m_posSamples[0] = m_pos;
    // m_rotMat's translation is zeroed once here; RecalcRot rewrites just the rotation part and so
    // keeps it.
    m_rotMat.SetTranslation(zVEC3());
}

void zCPose::SetInertiaRot(float i) {
    m_rotSamples.SetNum(SampleCount(i, 99));
    // Refills the resized ring with the current rotation, so new slots don't enter the average
    // with foreign values. The sample history is lost.
    SetRot(m_rot);
}

void zCPose::SetInertiaPos(float i) {
    m_posSamples.SetNum(SampleCount(i, 49));
    SetPos(m_pos);
}

void zCPose::SetRot(const zMAT4& m) {
    zCQuat q;
    q.Matrix4ToQuat(m);
    SetRot(q);
}

void zCPose::SetRot(const zCQuat& q) {
    // Filling the whole ring makes the average equal q at once, so the pose jumps; the Update
    // methods are the smoothed way.
    for (zCQuat& s : m_rotSamples)
        s = q;
    m_rotNext = 0;
    RecalcRot();
}

void zCPose::SetPos(const zVEC3& p) {
    for (zVEC3& s : m_posSamples)
        s = p;
    m_posNext = 0;
    // With equal samples the average is p itself, so RecalcPos isn't needed.
    m_pos = p;
}

void zCPose::SetPose(const zMAT4& m) {
    SetRot(m);
    SetPos(m.GetTranslation());
}

void zCPose::UpdateRot(const zMAT4& m) {
    zCQuat q;
    q.Matrix4ToQuat(m);
    UpdateRot(q);
}

void zCPose::UpdateRot(const zCQuat& q) {
    // Replaces the oldest sample and moves on round the ring, so a new rotation takes full effect
    // only after as many updates as there are samples.
    m_rotSamples[m_rotNext] = q;
    m_rotNext = (m_rotNext + 1) % m_rotSamples.GetNum();
    RecalcRot();
}

void zCPose::UpdatePos(const zVEC3& p) {
    m_posSamples[m_posNext] = p;
    m_posNext = (m_posNext + 1) % m_posSamples.GetNum();
    // With 50 samples at 0, one update to 10 moves the position to 0.2.
    RecalcPos();
}

void zCPose::UpdatePose(const zMAT4& m) {
    UpdateRot(m);
    UpdatePos(m.GetTranslation());
}

void zCPose::GetPose(zMAT4& m) const {
    m_rot.QuatToMatrix4(m);
    // Rotation and translation are all that gets written, so the caller's matrix must already have
    // a valid last row.
    m.SetTranslation(m_pos);
}

void zCPose::RecalcRot() {
    // The newest sample decides the hemisphere of the sum.
    const int newest = (m_rotNext + m_rotSamples.GetNum() - 1) % m_rotSamples.GetNum();
    const zCQuat& ref = m_rotSamples[newest];
    double sx = 0, sy = 0, sz = 0, sw = 0;
    for (const zCQuat& q : m_rotSamples) {
        // Samples of the same rotation may carry opposite signs and would cancel out in the sum,
        // so each is flipped to the newest one's side.
        const double sgn = ref.Dot(q) < 0 ? -1.0 : 1.0;
        sx += sgn * q.x;
        sy += sgn * q.y;
        sz += sgn * q.z;
        sw += sgn * q.w;
    }
    m_rot = zCQuat(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz),
                   static_cast<float>(sw));
    // Normalising replaces the division by the sample count, because only the direction of the sum
    // matters.
    m_rot.Unit();
    m_rot.QuatToMatrix4(m_rotMat);
}

void zCPose::RecalcPos() {
    // Adds up the whole ring afresh each time, so no rounding error builds up from update to
    // update.
    double sx = 0, sy = 0, sz = 0;
    for (const zVEC3& p : m_posSamples) {
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    const double n = m_posSamples.GetNum();
    m_pos = zVEC3(static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n));
}

// ---- zCValueSmooth ---------------------------------------------------------------------

void zCValueSmooth::Smooth(float& value) {
    Smooth(value, ztimer.GetFrameTimeFSecs());
}

void zCValueSmooth::Smooth(float& value, float frameTimeSec) {
    // Recorded even when smoothing is off, and before value is overwritten with the smoothed
    // result.
    lastInput = value;
    if (!enabled) return;
    if (!(smoothness > 0)) {
        // No smoothing time: follow at once instead of dividing by zero.
        smoothedValue = value;
        return;
    }
    const float d = value - smoothedValue;
    // The last factor grows from 1 for small differences to nearly 4 for large ones, so big jumps
    // are caught up faster.
    const float k = frameTimeSec / (smoothness * 0.025f) * (4 * d * d + 1) / (d * d + 1);
    // A weighted mean, which can't overshoot for a non-negative frame time. With smoothness 1,
    // 0.025 s and a step from 0 to 1, k is 2.5 and the result 2.5 / 3.5 = 0.714.
    smoothedValue = (smoothedValue + value * k) / (k + 1);
    value = smoothedValue;
}

// ---- Splines ---------------------------------------------------------------------------

void zCPositionKey::SetMat(const zMAT4& m) {
    // Stores rotation and position; the key's time and tangent parameters stay as they are.
    rot.Matrix4ToQuat(m);
    pos = m.GetTranslation();
}

void zCPositionKey::GetMat(zMAT4& m) const {
    rot.QuatToMatrix4(m);
    m.SetTranslation(pos);
}

namespace {

// 5-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kGLNode[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                               0.9061798459386640};
// Five nodes integrate polynomials up to degree 9 exactly. Curve speed contains a square root, so
// lengths are still approximations, which is why segments are also cut into slices.
constexpr double kGLWeight[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                 0.4786286704993665, 0.2369268850561891};
constexpr int kSlices = 16;

} // namespace

zCKBSpline::zCKBSpline() {
    InitVars();
}

zCKBSpline::~zCKBSpline() {
    Terminate();
}

void zCKBSpline::InitVars() {
    // Just forgets the keys without deleting any, so it belongs in the constructor; owned keys are
    // released by Terminate.
    m_keys.EmptyList();
    m_segments.EmptyList();
    m_ownKeys = 0;
    m_curSegment = 0;
    m_length = 0;
}

void zCKBSpline::Initialize(const zCArray<zCPositionKey*>& keys, int own) {
    // Frees owned keys first, so the new list must not contain keys this spline already owns. With
    // own set, the new keys pass to the spline, which deletes them in Terminate.
    Terminate();
    m_keys = keys;
    m_ownKeys = own;
    Build();
}

void zCKBSpline::Terminate() {
    if (m_ownKeys) {
        for (int i = 0; i < m_keys.GetNum(); ++i) {
            bool seen = false; // a key listed twice is deleted once
            for (int j = 0; j < i && !seen; ++j)
                seen = m_keys[j] == m_keys[i];
            if (!seen) delete m_keys[i];
        }
    }
    m_keys.DeleteList();
    m_segments.DeleteList();
    // Cleared with the list, so the destructor may safely follow an explicit Terminate.
    m_ownKeys = 0;
    m_curSegment = 0;
    m_length = 0;
}

void zCKBSpline::Changed() {
    // Segments hold copies of key positions and times plus derived lengths, so edited keys have no
    // effect on the path until this rebuild.
    Build();
}

void zCKBSpline::Build() {
    m_segments.EmptyList();
    m_length = 0;
    const int n = m_keys.GetNum();
    // The first and last keys only shape tangents. n keys give n - 3 segments between keys 1 and n
    // - 2, so five keys give two and fewer than four give none.
    if (n < 4) return;
    auto P = [&](int i) { return m_keys[i]->pos; };
    auto T = [&](int i) { return m_keys[i]->time; };
    for (int i = 1; i <= n - 3; ++i) {
        const zCPositionKey& k0 = *m_keys[i];
        const zCPositionKey& k1 = *m_keys[i + 1];
        Segment s;
        s.p0 = k0.pos;
        s.p1 = k1.pos;
        s.time0 = k0.time;
        s.time1 = k1.time;
        // Kochanek-Bartels tangents: outgoing at key i, incoming at key i + 1.
        const float a0 = (1 - k0.tension) * (1 + k0.continuity) * (1 + k0.bias) * 0.5f;
        const float b0 = (1 - k0.tension) * (1 - k0.continuity) * (1 - k0.bias) * 0.5f;
        const float a1 = (1 - k1.tension) * (1 - k1.continuity) * (1 + k1.bias) * 0.5f;
        const float b1 = (1 - k1.tension) * (1 + k1.continuity) * (1 - k1.bias) * 0.5f;
        // With tension, continuity and bias at 0, both weights are 0.5 and the tangent is half the
        // way from the previous key to the next. Tension 1 makes it zero.
        s.t0 = (P(i) - P(i - 1)) * a0 + (P(i + 1) - P(i)) * b0;
        s.t1 = (P(i + 1) - P(i)) * a1 + (P(i + 2) - P(i + 1)) * b1;
        // Uneven key spacing: scale the tangents by the neighbouring time intervals.
        const float dPrev = T(i) - T(i - 1), dCur = T(i + 1) - T(i), dNext = T(i + 2) - T(i + 1);
        // Equal intervals give a factor of 1. With 1 before the key and 3 after it, the outgoing
        // tangent grows by 6 / 4 = 1.5. The test avoids dividing by 0 when the neighbouring keys
        // share one time.
        if (dPrev + dCur != 0) s.t0 *= 2 * dCur / (dPrev + dCur);
        if (dCur + dNext != 0) s.t1 *= 2 * dCur / (dCur + dNext);
        s.lengthStart = m_length;
        s.slice[0] = 0;
        // slice[k] becomes the length from the segment's start to u = k / 16. Length and
        // TimeAtLength use it to integrate within one slice instead of the whole segment.
        for (int k = 0; k < kSlices; ++k)
            s.slice[k + 1] = s.slice[k] + SegmentLength(s, float(k) / kSlices, float(k + 1) / kSlices);
        m_length += s.slice[kSlices];
        m_segments.InsertEnd(s);
    }
}

zVEC3 zCKBSpline::EvalPos(const Segment& s, float u) const {
    const float u2 = u * u, u3 = u2 * u;
    // Cubic Hermite weights: u = 0 gives p0 and u = 1 gives p1, with t0 and t1 as the slopes
    // there.
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return s.p0 * h00 + s.t0 * h10 + s.p1 * h01 + s.t1 * h11;
}

// The derivative is by u, not by time, so its length is no speed in seconds. Its direction is what
// PoseAt needs.
zVEC3 zCKBSpline::EvalTangent(const Segment& s, float u) const {
    const float u2 = u * u;
    const float d00 = 6 * u2 - 6 * u, d10 = 3 * u2 - 4 * u + 1, d01 = -6 * u2 + 6 * u, d11 = 3 * u2 - 2 * u;
    return s.p0 * d00 + s.t0 * d10 + s.p1 * d01 + s.t1 * d11;
}

float zCKBSpline::SegmentLength(const Segment& s, float u0, float u1) const {
    // Maps the nodes from -1 to 1 onto u0 to u1; the factor half in the result comes from that
    // change of range.
    const double half = 0.5 * (u1 - u0), mid = 0.5 * (u1 + u0);
    double sum = 0;
    for (int k = 0; k < 5; ++k)
        sum += kGLWeight[k] * EvalTangent(s, static_cast<float>(mid + half * kGLNode[k])).Length();
    return static_cast<float>(sum * half);
}

float zCKBSpline::GetStartTime() const {
    if (!m_segments.IsEmpty()) return m_segments[0].time0;
    if (m_keys.IsEmpty()) return 0;
    // Without segments the time of key 1 counts, or that of the single key, matching the key
    // PoseAt then holds.
    return m_keys[std::min(1, m_keys.GetNum() - 1)]->time;
}

float zCKBSpline::GetEndTime() const {
    if (!m_segments.IsEmpty()) return m_segments[m_segments.GetNum() - 1].time1;
    return GetStartTime();
}

int zCKBSpline::FindSegment(float t) const {
    int lo = 0, hi = m_segments.GetNum() - 1;
    while (lo < hi) {
        // Rounding up makes lo = mid always advance. For start times 0, 2, 5 and t = 3, mid is 1,
        // then 2, and segment 1 is returned. Times must rise along the list.
        const int mid = (lo + hi + 1) / 2;
        if (m_segments[mid].time0 <= t)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

namespace {
float SegmentParam(float t, float t0, float t1) {
    // A segment without duration gives its start instead of a division by zero.
    if (!(t1 > t0)) return 0;
    return ClampValue((t - t0) / (t1 - t0), 0.0f, 1.0f);
}
} // namespace

float zCKBSpline::Length(float t) const {
    if (m_segments.IsEmpty()) return 0;
    t = ClampValue(t, GetStartTime(), GetEndTime());
    const Segment& s = m_segments[FindSegment(t)];
    const float u = SegmentParam(t, s.time0, s.time1);
    // u = 0.4 falls into slice 6. At u = 1 the product is 16, one past the last slice, so it is
    // limited to 15.
    const int k = std::min(static_cast<int>(u * kSlices), kSlices - 1);
    return s.lengthStart + s.slice[k] + SegmentLength(s, float(k) / kSlices, u);
}

float zCKBSpline::TimeAtLength(float len) const {
    // The reverse of Length. It reads segment 0 without a check, so callers must make sure there
    // are segments, as InterpolateN does.
    len = ClampValue(len, 0.0f, m_length);
    int si = 0;
    while (si + 1 < m_segments.GetNum() && m_segments[si + 1].lengthStart <= len)
        ++si;
    const Segment& s = m_segments[si];
    const float local = len - s.lengthStart;
    int k = 0;
    while (k + 1 < kSlices && s.slice[k + 1] <= local)
        ++k;
    // Bisection inside the slice.
    float lo = float(k) / kSlices, hi = float(k + 1) / kSlices;
    // Length grows with u, so bisection works. 24 halvings of a sixteenth come down to the limit
    // of float precision.
    for (int it = 0; it < 24; ++it) {
        const float mid = 0.5f * (lo + hi);
        if (s.slice[k] + SegmentLength(s, float(k) / kSlices, mid) < local)
            lo = mid;
        else
            hi = mid;
    }
    const float u = 0.5f * (lo + hi);
    // Time runs linearly with u inside a segment, as in SegmentParam.
    return s.time0 + (s.time1 - s.time0) * u;
}

void zCKBSpline::PoseAt(float t, zMAT4& pose, zTSplLerpMode mode) {
    const int n = m_keys.GetNum();
    // Without keys the caller's pose is left unchanged.
    if (n == 0) return;
    if (m_segments.IsEmpty()) {
        // Too few keys for a curve: the pose rests on key 1, or on the only key there is.
        const int k = std::min(1, n - 1);
        m_curSegment = k;
        pose = zMAT4::s_identity;
        m_keys[k]->GetMat(pose);
        return;
    }
    t = ClampValue(t, GetStartTime(), GetEndTime());
    const int si = FindSegment(t);
    const Segment& s = m_segments[si];
    // Holds the index of the key at the segment's start, since segment 0 begins at key 1.
    m_curSegment = si + 1;
    const float u = SegmentParam(t, s.time0, s.time1);
    const zVEC3 pos = EvalPos(s, u);
    zVEC3 dir = EvalTangent(s, u);
    // Flattens the direction so that the heading stays level. If the curve runs straight up or
    // down, nothing remains and the rotation samples take over.
    if (mode == zTSPL_LERP_PATH_IGNOREROLL) dir.y = 0;
    if (mode == zTSPL_LERP_PATH_ROT_SAMPLES || dir.Length2() < 1e-12f) {
        // Rotation samples (also where the curve stands still and has no direction).
        zCQuat q;
        q.Slerp(u, m_keys[si + 1]->rot, m_keys[si + 2]->rot);
        q.Unit();
        pose = zMAT4::s_identity;
        q.QuatToMatrix4(pose);
        pose.SetTranslation(pos);
        return;
    }
    pose = GetPoseOfHeading(pos, dir);
}

void zCKBSpline::Interpolate0(float time, zMAT4& pose, zTSplLerpMode mode) {
    PoseAt(time, pose, mode);
}

void zCKBSpline::InterpolateN(float f, zMAT4& pose, zTSplLerpMode mode) {
    if (m_segments.IsEmpty()) {
        PoseAt(0, pose, mode);
        return;
    }
    // Goes by distance, not time: f = 0.5 is the point halfway along the path, so even steps of f
    // give even movement whatever the key times are.
    PoseAt(TimeAtLength(ClampValue(f, 0.0f, 1.0f) * m_length), pose, mode);
}

void zCKBSpline::Draw(const zCOLOR& color, float step) const {
    zCDebugLineSink* sink = zCDebugLineSink::S_GetActive();
    if (!sink) return;
    for (const Segment& s : m_segments) {
        const float span = s.time1 - s.time0;
        int pieces = kSlices;
        // step is a time: a segment of 2 with step 0.5 is drawn as 4 lines. The cap of 1024 bounds
        // a tiny step, and without a positive step 16 lines are used.
        if (step > 0 && span > 0) pieces = ClampValue(static_cast<int>(std::ceil(span / step)), 1, 1024);
        zVEC3 prev = EvalPos(s, 0);
        for (int k = 1; k <= pieces; ++k) {
            const zVEC3 p = EvalPos(s, float(k) / pieces);
            sink->Line3D(prev, p, color, 1);
            prev = p;
        }
    }
}

// ---- zCPluecker ------------------------------------------------------------------------

void zCPluecker::Normalize() {
    // Both parts are divided by the length of d, which keeps their ratio. d must not be zero.
    const float len = d.Length();
    d /= len;
    m /= len;
}

// ---- Water wave field ------------------------------------------------------------------

namespace {

constexpr int kWaveN = 32;             // samples per side of the periodic field
constexpr float kWaveTilesPerGrid = 4; // the field spans 4 grid sizes; waves peak at 1 grid size
using cfloat = std::complex<float>;

// Holds the fixed spectrum in h0 and omega, and one cached height field per speed together with
// the frame it was computed for. There is no locking, so calls must not overlap between threads.
struct WaveState {
    bool initialised = false;
    int frameCtr = 0;
    float norm = 1;
    cfloat h0[kWaveN][kWaveN];
    float omega[kWaveN][kWaveN];
    float field[4][kWaveN][kWaveN];
    int fieldFrame[4] = {-1, -1, -1, -1};
    bool fieldValid[4] = {};
};

WaveState& Waves() {
    static WaveState s;
    return s;
}

// In-place iterative radix-2 FFT (inverse: conjugate twiddles, no scaling).
void FFT1D(cfloat* a, int n, int stride, bool inverse) {
    // Puts the elements in bit-reversed order, as the passes below expect; for n = 8, index 1
    // trades places with 4. Swapping only when i < j keeps a pair from being swapped back. n must
    // be a power of two.
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i * stride], a[j * stride]);
    }
    // Each pass joins pairs of finished half-length transforms into one of length len, with w
    // turning a step further for each element.
    for (int len = 2; len <= n; len <<= 1) {
        const double ang = 2 * kPi / len * (inverse ? 1 : -1);
        const cfloat wl(static_cast<float>(std::cos(ang)), static_cast<float>(std::sin(ang)));
        for (int i = 0; i < n; i += len) {
            cfloat w(1, 0);
            for (int k = 0; k < len / 2; ++k) {
                cfloat u = a[(i + k) * stride];
                cfloat v = a[(i + k + len / 2) * stride] * w;
                a[(i + k) * stride] = u + v;
                a[(i + k + len / 2) * stride] = u - v;
                w *= wl;
            }
        }
    }
}

void SynthField(WaveState& s, float t, float out[kWaveN][kWaveN]) {
    // Static and shared, so two calls must not run at the same time.
    static cfloat buf[kWaveN * kWaveN];
    for (int i = 0; i < kWaveN; ++i) {
        for (int j = 0; j < kWaveN; ++j) {
            // The index of the opposite wave vector. Adding its conjugate makes the spectrum
            // symmetric, so the transform comes out real and taking real() below loses nothing but
            // rounding.
            const int mi = (kWaveN - i) % kWaveN, mj = (kWaveN - j) % kWaveN;
            const float ph = s.omega[i][j] * t;
            const cfloat e(std::cos(ph), std::sin(ph));
            buf[i * kWaveN + j] = s.h0[i][j] * e + std::conj(s.h0[mi][mj]) * std::conj(e);
        }
    }
    for (int i = 0; i < kWaveN; ++i)
        FFT1D(buf + i * kWaveN, kWaveN, 1, true);
    // The rows are done above; here a stride of kWaveN walks down the columns, which completes the
    // 2D transform.
    for (int j = 0; j < kWaveN; ++j)
        FFT1D(buf + j, kWaveN, kWaveN, true);
    for (int i = 0; i < kWaveN; ++i)
        for (int j = 0; j < kWaveN; ++j)
            out[i][j] = buf[i * kWaveN + j].real();
}

void InitWaves(WaveState& s) {
    // Fixed spectrum: a ring around 4 cycles per field (one grid size), random phases.
    std::uint32_t seed = 0x2545F491u;
    auto rnd = [&seed] {
        // A simple generator with a fixed seed, so each run gets the same waves. The shift leaves
        // 24 bits, scaled to 0 up to just below 1.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < kWaveN; ++i) {
        for (int j = 0; j < kWaveN; ++j) {
            // The upper half of the indices stands for negative frequencies: 31 means -1.
            const int ki = i < kWaveN / 2 ? i : i - kWaveN;
            const int kj = j < kWaveN / 2 ? j : j - kWaveN;
            const float k = std::sqrt(float(ki * ki + kj * kj));
            // Gives 1 at k = 4 and about 0.135 at k = 6, so waves near one grid size dominate.
            const float ring = std::exp(-(k - kWaveTilesPerGrid) * (k - kWaveTilesPerGrid) / 2.0f);
            // The constant term is 0, so the field swings around height 0.
            const float amp = k == 0 ? 0 : ring * (0.5f + rnd());
            const float ph = static_cast<float>(2 * kPi) * rnd();
            s.h0[i][j] = std::polar(amp, ph);
            // Deep water: omega ~ sqrt(k); the peak wave turns once in two seconds.
            s.omega[i][j] = static_cast<float>(kPi) * std::sqrt(k / kWaveTilesPerGrid);
        }
    }
    float f[kWaveN][kWaveN];
    SynthField(s, 0, f);
    float mx = 0;
    for (auto& row : f)
        for (float v : row)
            mx = std::max(mx, std::fabs(v));
    // Scales by the highest value at time 0. At other times the field can go somewhat past 1.
    s.norm = mx > 0 ? 1.0f / mx : 1.0f;
    s.initialised = true;
}

} // namespace

void zCFFT::S_Init() {
    WaveState& s = Waves();
    // Optional, because S_CalcWave2D also sets up the spectrum when needed.
    if (!s.initialised) InitWaves(s);
}

void zCFFT::S_SetFrameCtr(int frameCtr) {
    // The counter is the waves' clock. A new value makes the moving fields be computed again on
    // their next use.
    Waves().frameCtr = frameCtr;
}

float zCFFT::S_CalcWave2D(float x, float y, float gridSize, zTFFT speed) {
    WaveState& s = Waves();
    if (!s.initialised) InitWaves(s);
    // A grid size that isn't positive, or a position that isn't finite, gives flat water.
    if (!(gridSize > 0) || !std::isfinite(x) || !std::isfinite(y)) return 0;
    const int si = ClampValue(static_cast<int>(speed), 0, 3);
    static constexpr float kSpeed[4] = {0.0f, 0.5f, 1.0f, 2.0f};
    // Speed 0 doesn't move, so its field is tied to frame 0 and computed once.
    const int frame = si == 0 ? 0 : s.frameCtr;
    if (!s.fieldValid[si] || s.fieldFrame[si] != frame) {
        // Counts 25 frames as a second: frame 50 at factor 1 is time 2. The whole field is built
        // once per speed and frame, and further samples just read it.
        SynthField(s, frame * (1.0f / 25.0f) * kSpeed[si], s.field[si]);
        s.fieldFrame[si] = frame;
        s.fieldValid[si] = true;
    }
    // Bilinear sample of the periodic field.
    const double cell = gridSize * kWaveTilesPerGrid / kWaveN;
    // For gridSize 100 a cell is 12.5 wide, so x = 130 gives u = 10.4, between rows 10 and 11. x =
    // -10 gives -0.8, which wraps to 31.2, between rows 31 and 0.
    double u = std::fmod(x / cell, double(kWaveN)), v = std::fmod(y / cell, double(kWaveN));
    if (u < 0) u += kWaveN;
    if (v < 0) v += kWaveN;
    // A tiny negative u plus 32 can round to exactly 32; the modulo brings it back to row 0.
    const int i0 = static_cast<int>(u) % kWaveN, j0 = static_cast<int>(v) % kWaveN;
    const int i1 = (i0 + 1) % kWaveN, j1 = (j0 + 1) % kWaveN;
    const float fu = static_cast<float>(u - std::floor(u)), fv = static_cast<float>(v - std::floor(v));
    const auto& f = s.field[si];
    const float h =
        (f[i0][j0] * (1 - fv) + f[i0][j1] * fv) * (1 - fu) + (f[i1][j0] * (1 - fv) + f[i1][j1] * fv) * fu;
    return h * s.norm;
}
