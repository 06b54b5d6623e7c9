#pragma once
// Vectors, matrices, quaternions, the Alg_* helpers, poses, smoothing, splines, the sine table
// and the water wave field. Matrices are stored as rows and applied to column vectors
// (p' = M * p); columns 0, 1, 2 of a pose are its right, up and at axes, column 3 its
// translation. Angles are degrees unless a name ends in Rad or says otherwise. Everything here
// is plain data and free of locks: use one object from one thread at a time.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zCPolyMaterialLink (zPolygon.h): the polygons to their materials.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

#include <cstdint>

class zCOLOR;

// ---- zVEC2 -----------------------------------------------------------------------------

class zVEC2 {
public:
    constexpr zVEC2() = default;
    constexpr zVEC2(float x_, float y_) : x(x_), y(y_) {}

    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    zVEC2 operator+(const zVEC2& b) const { return {x + b.x, y + b.y}; }
    zVEC2 operator-(const zVEC2& b) const { return {x - b.x, y - b.y}; }
    zVEC2 operator-() const { return {-x, -y}; }
    zVEC2 operator*(float f) const { return {x * f, y * f}; }
    zVEC2 operator/(float f) const { return {x / f, y / f}; }
    // Dot product.
    float operator*(const zVEC2& b) const { return x * b.x + y * b.y; }
    zVEC2& operator+=(const zVEC2& b) {
        x += b.x;
        y += b.y;
        return *this;
    }
    zVEC2& operator-=(const zVEC2& b) {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    zVEC2& operator*=(float f) {
        x *= f;
        y *= f;
        return *this;
    }
    zVEC2& operator/=(float f) {
        x /= f;
        y /= f;
        return *this;
    }
    bool operator==(const zVEC2& b) const { return x == b.x && y == b.y; }

    float Length2() const { return x * x + y * y; }
    float Length() const;
    zVEC2& Normalize();

    // "x y", each "%.9g".
    zSTRING GetDescription() const;
    // Reads two numbers as GetDescription writes them; false (vector unchanged) when the text
    // does not start with two numbers.
    bool SetByDescription(const zSTRING& text);

    float x = 0, y = 0;
};

inline zVEC2 operator*(float f, const zVEC2& v) {
    return v * f;
}

// ---- zVEC3 -----------------------------------------------------------------------------

class zVEC3 {
public:
    constexpr zVEC3() = default;
    constexpr zVEC3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    zVEC3 operator+(const zVEC3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    zVEC3 operator-(const zVEC3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    zVEC3 operator-() const { return {-x, -y, -z}; }
    zVEC3 operator*(float f) const { return {x * f, y * f, z * f}; }
    zVEC3 operator/(float f) const { return {x / f, y / f, z / f}; }
    // Dot product.
    float operator*(const zVEC3& b) const { return x * b.x + y * b.y + z * b.z; }
    // Cross product: (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
    zVEC3 operator^(const zVEC3& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    zVEC3& operator+=(const zVEC3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    zVEC3& operator-=(const zVEC3& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    zVEC3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    zVEC3& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }
    // Exact equality of all three components.
    bool operator==(const zVEC3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const zVEC3& b) const { return !(*this == b); }

    float Length2() const { return x * x + y * y + z * z; }
    float Length() const;
    // 15/16 of the largest absolute component plus 3/8 of the sum of the other two, computed
    // as a - a * 0.0625 + s * 0.25 + s * 0.125.
    float LengthApprox() const;
    // In place; a zero vector gives non-finite components.
    zVEC3& Normalize();
    // In place; a zero length counts as 0.000001, so a zero vector stays zero.
    zVEC3& NormalizeSafe();
    // In place, with Alg_SqrtInvApprox of the squared length; a zero vector stays zero.
    zVEC3& NormalizeApprox();
    // 1 when every component differs by less than 0.001.
    int IsEqualEps(const zVEC3& b) const;
    // " (x, y, z) ", each "%.9g".
    zSTRING GetString() const;

    float x = 0, y = 0, z = 0;
};

inline zVEC3 operator*(float f, const zVEC3& v) {
    return v * f;
}

// ---- zVEC4 -----------------------------------------------------------------------------

class zVEC4 {
public:
    constexpr zVEC4() = default;
    constexpr zVEC4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    zVEC4 operator+(const zVEC4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    zVEC4 operator-(const zVEC4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    zVEC4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    float operator*(const zVEC4& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    bool operator==(const zVEC4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }

    float x = 0, y = 0, z = 0, w = 0;
};

// Component-wise products.
inline zVEC2 Alg_Prod(const zVEC2& a, const zVEC2& b) {
    return {a.x * b.x, a.y * b.y};
}
inline zVEC3 Alg_Prod(const zVEC3& a, const zVEC3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// ---- zMAT3 -----------------------------------------------------------------------------

class zMAT3 {
public:
    // The zero matrix.
    constexpr zMAT3() = default;
    constexpr zMAT3(const zVEC3& r0, const zVEC3& r1, const zVEC3& r2) : v{r0, r1, r2} {}

    zVEC3& operator[](int row) { return v[row]; }
    const zVEC3& operator[](int row) const { return v[row]; }

    zMAT3 Transpose() const;
    // Inverse through the adjugate. det (when given) receives the determinant; a determinant of
    // 0 yields the identity, so callers that can meet singular matrices test det.
    zMAT3 Inverse(float* det = nullptr) const;
    zMAT3 operator*(const zMAT3& b) const;
    zVEC3 operator*(const zVEC3& p) const { return {v[0] * p, v[1] * p, v[2] * p}; }
    bool operator==(const zMAT3& b) const { return v[0] == b.v[0] && v[1] == b.v[1] && v[2] == b.v[2]; }

    static const zMAT3 s_identity;

    zVEC3 v[3];
};

// Every element scaled.
zMAT3 operator*(float f, const zMAT3& m);
// The 3x3 identity.
zMAT3 Alg_Identity2D();

// ---- zMAT4 -----------------------------------------------------------------------------

class zMAT4 {
public:
    // The zero matrix.
    constexpr zMAT4() = default;
    constexpr zMAT4(const zVEC4& r0, const zVEC4& r1, const zVEC4& r2, const zVEC4& r3) : v{r0, r1, r2, r3} {}

    zVEC4& operator[](int row) { return v[row]; }
    const zVEC4& operator[](int row) const { return v[row]; }

    // Columns 0..3.
    zVEC3 GetRightVector() const { return {v[0].x, v[1].x, v[2].x}; }
    zVEC3 GetUpVector() const { return {v[0].y, v[1].y, v[2].y}; }
    zVEC3 GetAtVector() const { return {v[0].z, v[1].z, v[2].z}; }
    zVEC3 GetTranslation() const { return {v[0].w, v[1].w, v[2].w}; }
    void GetTranslation(zVEC3& out) const { out = GetTranslation(); }
    void SetRightVector(const zVEC3& a) { v[0].x = a.x, v[1].x = a.y, v[2].x = a.z; }
    void SetUpVector(const zVEC3& a) { v[0].y = a.x, v[1].y = a.y, v[2].y = a.z; }
    void SetAtVector(const zVEC3& a) { v[0].z = a.x, v[1].z = a.y, v[2].z = a.z; }
    void SetTranslation(const zVEC3& a) { v[0].w = a.x, v[1].w = a.y, v[2].w = a.z; }
    // Adds to the translation column.
    void Translate(const zVEC3& a) { v[0].w += a.x, v[1].w += a.y, v[2].w += a.z; }

    // The right-hand factor applies first.
    zMAT4 operator*(const zMAT4& b) const;
    zMAT4& operator*=(const zMAT4& b) { return *this = *this * b; }
    // A point through rotation and translation.
    zVEC3 operator*(const zVEC3& p) const {
        return {v[0].x * p.x + v[0].y * p.y + v[0].z * p.z + v[0].w,
                v[1].x * p.x + v[1].y * p.y + v[1].z * p.z + v[1].w,
                v[2].x * p.x + v[2].y * p.y + v[2].z * p.z + v[2].w};
    }
    // The vector through the 3x3 part only.
    zVEC3 Rotate(const zVEC3& d) const {
        return {v[0].x * d.x + v[0].y * d.y + v[0].z * d.z, v[1].x * d.x + v[1].y * d.y + v[1].z * d.z,
                v[2].x * d.x + v[2].y * d.y + v[2].z * d.z};
    }
    bool operator==(const zMAT4& b) const;

    zMAT4 Transpose() const;
    // Inverse of a rotation plus translation: the transposed 3x3 part and the translation
    // -R^T t; the last row becomes (0, 0, 0, 1).
    zMAT4 InverseLinTrafo() const;
    // General inverse (zInverseMatD). A singular matrix is logged and gives the identity;
    // ok (when given) tells which happened.
    zMAT4 Inverse(bool* ok = nullptr) const;
    zMAT3 ExtractRotation() const;
    // 1 when the three axes are unit length and mutually perpendicular within 0.001.
    int IsUpper3x3Orthonormal() const;
    // Keeps the up axis's direction, rebuilds right = up x at and at = right x up, all unit
    // length (Gram-Schmidt from the up axis); the translation stays.
    void MakeOrthonormal();
    // this = this * rotation about the own x / y / z axis (degrees); the translation stays.
    void PostRotateX(float degrees);
    void PostRotateY(float degrees);
    void PostRotateZ(float degrees);
    // this = this * scaling(s): the three axes scaled, the translation stays.
    void PreScale(const zVEC3& s);
    // Euler angles in radians as (x, y, z) with the rotation = Ry(y) * Rx(x) * Rz(z).
    zVEC3 GetEulerAngles() const;
    void GetEulerAngles(zVEC3& out) const { out = GetEulerAngles(); }
    // Sets the 3x3 part from Euler angles as GetEulerAngles gives them; the rest stays.
    void SetByEulerAngles(const zVEC3& angles);

    static const zMAT4 s_identity;

    zVEC4 v[4];
};

// Row vector times the 3x3 part: the transposed rotation applied (for a rotation: its inverse).
inline zVEC3 operator*(const zVEC3& p, const zMAT4& m) {
    return {p.x * m.v[0].x + p.y * m.v[1].x + p.z * m.v[2].x,
            p.x * m.v[0].y + p.y * m.v[1].y + p.z * m.v[2].y,
            p.x * m.v[0].z + p.y * m.v[1].z + p.z * m.v[2].z};
}

// Inverse by Gauss-Jordan elimination with partial pivoting, in double precision. A singular
// matrix logs "C: cMath(InverseMatD): singular matrix; can't invert, called from function "
// + caller and yields the identity (never a partly reduced matrix); ok (when given) is set to
// whether the inverse exists.
zMAT4 zInverseMatD(const zMAT4& m, const zSTRING& caller, bool* ok = nullptr);

// ---- Alg_* -----------------------------------------------------------------------------

zMAT4 Alg_Identity3D();
zMAT4 Alg_Scaling3D(const zVEC3& s);
zMAT4 Alg_Translation3D(const zVEC3& t);
// Rotations about an axis through the origin (right-handed: a positive angle about the up axis
// turns the at axis towards the right axis). The N forms expect a unit axis, the others
// normalise it.
zMAT4 Alg_Rotation3D(const zVEC3& axis, float degrees);
zMAT4 Alg_Rotation3DN(const zVEC3& unitAxis, float degrees);
zMAT4 Alg_Rotation3DRad(const zVEC3& axis, float radians);
zMAT4 Alg_Rotation3DNRad(const zVEC3& unitAxis, float radians);

// Approximate 1/sqrt(x): the bit-level estimate 0x5F3759DF - (bits >> 1), one Newton step.
float Alg_SqrtInvApprox(float x);

// When one z is negative and the other positive, the end with negative z takes the x and y of
// the crossing of z = 0 and the z value 10; otherwise nothing changes.
void Alg_ClipAtZ0(zVEC3& a, zVEC3& b);

// Angle between two unit vectors, radians (the dot product is clamped to [-1, 1]).
float Alg_AngleUnitRad(const zVEC3& a, const zVEC3& b);
// Azimuth atan2(x, z) and elevation asin(y) of a unit vector, radians.
void Alg_CalcAziElevUnit(const zVEC3& unit, float& azimuth, float& elevation);
// Azimuth atan2(x, z) and elevation atan2(y, |(x, z)|) of any direction, radians.
void Alg_CalcAziElev(const zVEC3& dir, float& azimuth, float& elevation);

// The pose at pos facing along dir: at = dir normalised (world at for a zero dir), up = world
// up made perpendicular to it (world at when dir is vertical), right = up x at. Each call
// returns its own matrix.
zMAT4 GetPoseOfHeading(const zVEC3& pos, const zVEC3& dir);

// ---- Sine table ------------------------------------------------------------------------

// Sine from a table of 6284 samples float(sin(i * 0.001)): the angle (radians) is rounded to
// the nearest 0.001 and the index wrapped into 0..6283. Non-finite angles give 0.
float zSinApprox(float radians);
// zSinApprox of the angle plus pi/2.
float zCosApprox(float radians);
void zSinCosApprox(float radians, float& sine, float& cosine);
// (zSinApprox(x pi - pi/2) + 1) / 2: 0 at x = 0, 1 at x = 1.
float zSinusEase(float x);
// Start-up of the trigonometric helpers (the table builds itself on first use).
void Trg_Init();

// ---- zCQuat ----------------------------------------------------------------------------

class zCQuat {
public:
    // The identity rotation.
    constexpr zCQuat() = default;
    constexpr zCQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Sets the quaternion from the 3x3 part (Shoemake's trace method).
    void Matrix4ToQuat(const zMAT4& m);
    // Writes the rotation into the 3x3 part only; translation and last row stay.
    void QuatToMatrix4(zMAT4& m) const;
    // Normalises in place; a zero quaternion becomes the identity.
    void Unit();
    // Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc (q2 is
    // negated when the dot product is negative); nearly equal rotations blend linearly.
    void Slerp(float t, const zCQuat& q1, const zCQuat& q2);
    // (1 - t) a + t b, or (1 - t) a - t b when a . b < 0; not normalised.
    void Lerp(float t, const zCQuat& a, const zCQuat& b);
    // Shoemake's spherical quadrangle: Slerp(2t(1 - t), Slerp(t, q1, q2), Slerp(t, a, b)) with
    // plain (non-flipping) inner interpolations.
    void Squad(float t, const zCQuat& q1, const zCQuat& q2, const zCQuat& a, const zCQuat& b);
    // Axis (unit; (1, 0, 0) for no rotation) and angle in radians.
    void QuatToAxisAngle(zVEC3& axis, float& angle) const;
    // Euler angles in radians, as zMAT4::GetEulerAngles.
    void QuatToEuler(zVEC3& angles) const;
    void EulerToQuat(const zVEC3& angles);

    float Dot(const zCQuat& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    bool operator==(const zCQuat& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }

    float x = 0, y = 0, z = 0, w = 1;
};

// ---- zCPose ----------------------------------------------------------------------------

// A pose smoothed over its most recent samples: the rotation as the normalised sum of the
// sign-aligned quaternion samples, the position as the mean of the position samples.
class zCPose {
public:
    zCPose();

    // int(1 + 99 i) rotation samples / int(1 + 49 i) position samples (at least 1), all filled
    // with the current value.
    void SetInertiaRot(float i);
    void SetInertiaPos(float i);
    // Fill every sample.
    void SetRot(const zMAT4& m);
    void SetRot(const zCQuat& q);
    void SetPos(const zVEC3& p);
    void SetPose(const zMAT4& m);
    // Adds a rotation sample (the oldest drops out) and recomputes the held rotation.
    void UpdateRot(const zMAT4& m);
    void UpdateRot(const zCQuat& q);
    void UpdatePos(const zVEC3& p);
    // Adds the matrix's rotation and position as samples.
    void UpdatePose(const zMAT4& m);

    // The held rotation (3x3 part; translation 0).
    const zMAT4& GetRotMat() const { return m_rotMat; }
    const zCQuat& GetRotQuat() const { return m_rot; }
    const zVEC3& GetPos() const { return m_pos; }
    // Writes the held rotation into the 3x3 part and the averaged position into column 3.
    void GetPose(zMAT4& m) const;

private:
    void RecalcRot();
    void RecalcPos();

    zCArray<zCQuat> m_rotSamples;
    zCArray<zVEC3> m_posSamples;
    int m_rotNext = 0;
    int m_posNext = 0;
    zCQuat m_rot;
    zVEC3 m_pos;
    zMAT4 m_rotMat;
};

// ---- zCValueSmooth ---------------------------------------------------------------------

class zCValueSmooth {
public:
    // Stores value as the last input; when enabled, with d = value - smoothed and t the frame
    // time in seconds, k = t / (smoothness * 0.025) * (4 d^2 + 1) / (d^2 + 1), the smoothed
    // value becomes (smoothed + value k) / (k + 1) and is written back into value.
    // The frame time is the timer's (ztimer) of the current frame.
    void Smooth(float& value);
    // The same with the frame time given.
    void Smooth(float& value, float frameTimeSec);

    float lastInput = 0;
    float smoothedValue = 0;
    float smoothness = 2.0f;
    int enabled = 1;
};

// ---- Splines ---------------------------------------------------------------------------

enum zTSplLerpMode {
    zTSPL_LERP_UNDEF = 0,           // treated as PATH
    zTSPL_LERP_PATH = 1,            // facing along the curve
    zTSPL_LERP_PATH_IGNOREROLL = 2, // facing along the curve with its vertical part removed
    zTSPL_LERP_PATH_ROT_SAMPLES = 3 // the keys' rotations, interpolated spherically
};

class zCPositionKey {
public:
    // Rotation and position from a pose matrix.
    void SetMat(const zMAT4& m);
    // Writes the rotation into the 3x3 part and the position into column 3.
    void GetMat(zMAT4& m) const;

    float time = 0;
    zVEC3 pos;
    zCQuat rot;
    float tension = 0, continuity = 0, bias = 0;
};

// Kochanek-Bartels spline through position keys, parameterised by key time. Of n keys the
// first and last only shape the ends: the curve runs from key 1 to key n - 2 (needs n >= 4 for
// a segment). Arc lengths come from 5-point Gauss-Legendre quadrature over 16 slices per
// segment.
class zCKBSpline {
public:
    zCKBSpline();
    ~zCKBSpline();
    zCKBSpline(const zCKBSpline&) = delete;
    zCKBSpline& operator=(const zCKBSpline&) = delete;

    // Empties a new spline without freeing anything.
    void InitVars();
    // Builds the segments from the keys (the pointer list is copied). With own = 1 the spline
    // deletes the keys in Terminate.
    void Initialize(const zCArray<zCPositionKey*>& keys, int own);
    // Frees the segments, the arc-length table and the owned keys; the spline is empty again.
    void Terminate();
    // The keys were moved: tangents and lengths are rebuilt.
    void Changed();

    // The pose at a time, clamped to [GetStartTime(), GetEndTime()]; sets the current segment
    // (the index of the key the segment starts at). No keys: pose unchanged.
    void Interpolate0(float time, zMAT4& pose, zTSplLerpMode mode);
    // The pose at the fraction f (0..1) of the total arc length; the current segment is then
    // the index of the key reached.
    void InterpolateN(float f, zMAT4& pose, zTSplLerpMode mode);
    // Arc length from the start to parameter (time) t.
    float Length(float t) const;
    float GetLength() const { return m_length; }
    float GetStartTime() const;
    float GetEndTime() const;
    int GetCurrentSegment() const { return m_curSegment; }
    int GetNumKeys() const { return m_keys.GetNum(); }
    // Draws the curve as debug lines (step: time between samples; 0 gives 16 per segment).
    void Draw(const zCOLOR& color, float step) const;

private:
    struct Segment {
        zVEC3 p0, p1, t0, t1; // Hermite end points and tangents
        float time0 = 0, time1 = 0;
        float lengthStart = 0;
        float slice[17] = {}; // cumulative arc length at the slice bounds
    };
    void Build();
    int FindSegment(float t) const;
    zVEC3 EvalPos(const Segment& s, float u) const;
    zVEC3 EvalTangent(const Segment& s, float u) const;
    float SegmentLength(const Segment& s, float u0, float u1) const;
    float TimeAtLength(float len) const;
    void PoseAt(float t, zMAT4& pose, zTSplLerpMode mode);

    zCArray<zCPositionKey*> m_keys;
    zCArray<Segment> m_segments;
    int m_ownKeys = 0;
    int m_curSegment = 0;
    float m_length = 0;
};

// ---- Plücker lines ---------------------------------------------------------------------

// A line as direction d and moment m = p x d.
class zCPluecker {
public:
    zCPluecker() = default;
    zCPluecker(const zVEC3& point, const zVEC3& dir) : d(dir), m(point ^ dir) {}
    // Sum of the six squares.
    float Length2() const { return d.Length2() + m.Length2(); }
    // Divides all six by the length of the direction part.
    void Normalize();
    zCPluecker& operator-=(const zCPluecker& b) {
        d -= b.d;
        m -= b.m;
        return *this;
    }
    // d1 . m2 + m1 . d2 (zero when the lines meet).
    float operator*(const zCPluecker& b) const { return d * b.m + m * b.d; }

    zVEC3 d, m;
};

// ---- Water wave field ------------------------------------------------------------------

enum zTFFT { zTFFT_NONE = 0, zTFFT_SLOW = 1, zTFFT_NORMAL = 2, zTFFT_FAST = 3 };

// A periodic wave height field made by an inverse 2D FFT of a fixed random spectrum around the
// grid-size wavelength (deep-water dispersion animates it). Main thread only.
class zCFFT {
public:
    // Builds the spectrum (also done on first use).
    static void S_Init();
    // The frame counter the animation time derives from (25 frames a second of wave time).
    static void S_SetFrameCtr(int frameCtr);
    // Height at (x, y) world units for a field whose waves are about gridSize long; roughly
    // -1..1 (callers clamp). Speed NONE holds the field still.
    static float S_CalcWave2D(float x, float y, float gridSize, zTFFT speed);
};
