#pragma once
// Colours, planes, axis-aligned boxes and spheres, and the two small outlets this subsystem
// draws and stores through: debug lines (implemented by the renderer's line cache) and byte
// streams (adapted by the compiled-file layer). Plain data, no locks.

#include "engine/math/zAlgebra.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// ---- zCOLOR ----------------------------------------------------------------------------

// 32-bit colour: bytes blue, green, red, alpha in memory, i.e. the value 0xAARRGGBB.
class zCOLOR {
public:
    // All bytes 0.
    constexpr zCOLOR() = default;
    constexpr zCOLOR(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : blue(b), green(g), red(r), alpha(a) {}
    constexpr explicit zCOLOR(std::uint32_t argb)
        : blue(static_cast<std::uint8_t>(argb)), green(static_cast<std::uint8_t>(argb >> 8)),
          red(static_cast<std::uint8_t>(argb >> 16)), alpha(static_cast<std::uint8_t>(argb >> 24)) {}

    constexpr std::uint32_t GetDWord() const {
        return static_cast<std::uint32_t>(blue) | static_cast<std::uint32_t>(green) << 8 |
               static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(alpha) << 24;
    }
    void SetDWord(std::uint32_t argb) { *this = zCOLOR(argb); }
    void SetRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        red = r;
        green = g;
        blue = b;
    }
    void SetRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        SetRGB(r, g, b);
        alpha = a;
    }
    // "red green blue alpha" as decimal numbers.
    zSTRING GetDescription() const;
    constexpr bool operator==(const zCOLOR& o) const { return GetDWord() == o.GetDWord(); }

    std::uint8_t blue = 0, green = 0, red = 0, alpha = 0;
};
static_assert(sizeof(zCOLOR) == 4, "zCOLOR is one 32-bit value");

// The engine's named colours (alpha 255).
inline constexpr zCOLOR GFX_WHITE(255, 255, 255, 255);
inline constexpr zCOLOR GFX_YELLOW(255, 255, 0, 255);
inline constexpr zCOLOR GFX_LYELLOW(255, 255, 224, 255);
inline constexpr zCOLOR GFX_GOLD(255, 215, 0, 255);
inline constexpr zCOLOR GFX_ORANGE(255, 128, 0, 255);
inline constexpr zCOLOR GFX_DORANGE(255, 140, 0, 255);
inline constexpr zCOLOR GFX_CARROT(237, 145, 33, 255);
inline constexpr zCOLOR GFX_RED(255, 0, 0, 255);
inline constexpr zCOLOR GFX_DRED(255, 99, 71, 255);
inline constexpr zCOLOR GFX_PINK(255, 192, 203, 255);
inline constexpr zCOLOR GFX_LPINK(255, 182, 193, 255);
inline constexpr zCOLOR GFX_DPINK(255, 20, 147, 255);
inline constexpr zCOLOR GFX_MAGENTA(255, 0, 255, 255);
inline constexpr zCOLOR GFX_ORCHID(218, 112, 214, 255);
inline constexpr zCOLOR GFX_PURPLE(160, 32, 240, 255);
inline constexpr zCOLOR GFX_VIOLET(143, 94, 153, 255);
inline constexpr zCOLOR GFX_CYAN(0, 255, 255, 255);
inline constexpr zCOLOR GFX_AQUA(127, 255, 212, 255);
inline constexpr zCOLOR GFX_BLACK(0, 0, 0, 255);
inline constexpr zCOLOR GFX_IVORY(41, 36, 33, 255);
inline constexpr zCOLOR GFX_GREEN(0, 255, 0, 255);
inline constexpr zCOLOR GFX_DGREEN(0, 100, 0, 255);
inline constexpr zCOLOR GFX_PALEGREEN(152, 251, 152, 255);
inline constexpr zCOLOR GFX_OLIVE(59, 94, 43, 255);
inline constexpr zCOLOR GFX_BLUE(0, 0, 255, 255);
inline constexpr zCOLOR GFX_LBLUE(173, 216, 230, 255);
inline constexpr zCOLOR GFX_MBLUE(0, 0, 205, 255);
inline constexpr zCOLOR GFX_INDIGO(8, 46, 84, 255);
inline constexpr zCOLOR GFX_DBLUE(0, 0, 128, 255);
inline constexpr zCOLOR GFX_SKY(135, 206, 235, 255);
inline constexpr zCOLOR GFX_STEEL(70, 130, 180, 255);
inline constexpr zCOLOR GFX_BROWN(128, 42, 42, 255);
inline constexpr zCOLOR GFX_OCHRE(135, 66, 31, 255);
inline constexpr zCOLOR GFX_DOCHRE(115, 61, 26, 255);
inline constexpr zCOLOR GFX_BEIGE(163, 148, 128, 255);
inline constexpr zCOLOR GFX_FLESH(255, 125, 64, 255);
inline constexpr zCOLOR GFX_KHAKI(240, 230, 140, 255);
inline constexpr zCOLOR GFX_GREY(192, 192, 192, 255);
inline constexpr zCOLOR GFX_LGREY(211, 211, 211, 255);
inline constexpr zCOLOR GFX_COLDGREY(128, 138, 135, 255);
inline constexpr zCOLOR GFX_WARMGREY(128, 128, 105, 255);

// ---- Outlets ---------------------------------------------------------------------------

// Where debug drawing goes: the renderer's line cache implements it and makes itself active
// (S_SetActive). Without an active sink, Draw operations draw nothing. Main thread only.
class zCDebugLineSink {
public:
    virtual ~zCDebugLineSink() = default;
    // A world-space line for the active camera; useDepth: depth-tested.
    virtual void Line3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color, int useDepth) = 0;
    // A screen line in pixels.
    virtual void Line(int x1, int y1, int x2, int y2, const zCOLOR& color) = 0;

    static zCDebugLineSink* S_GetActive();
    // The sink is not owned; null switches debug drawing off.
    static void S_SetActive(zCDebugLineSink* sink);
};

// Byte streams of the binary box forms (the compiled-file layer adapts its files to them).
class zCByteSink {
public:
    virtual ~zCByteSink() = default;
    virtual void Write(const void* data, std::size_t size) = 0;
};

class zCByteSource {
public:
    virtual ~zCByteSource() = default;
    // Copies size bytes; false (nothing consumed) when fewer remain.
    virtual bool Read(void* data, std::size_t size) = 0;
    // Bytes still readable.
    virtual std::size_t GetRemaining() const = 0;
};

// A growing byte vector.
class zCMemoryByteSink : public zCByteSink {
public:
    void Write(const void* data, std::size_t size) override;
    std::vector<std::uint8_t> bytes;
};

// Reads from memory the caller keeps alive.
class zCMemoryByteSource : public zCByteSource {
public:
    zCMemoryByteSource(const void* data, std::size_t size)
        : m_data(static_cast<const std::uint8_t*>(data)), m_size(size) {}
    explicit zCMemoryByteSource(const std::vector<std::uint8_t>& v)
        : zCMemoryByteSource(v.data(), v.size()) {}
    bool Read(void* data, std::size_t size) override;
    std::size_t GetRemaining() const override { return m_size - m_pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Little-endian fields of the binary forms.
void zWriteFloatLE(zCByteSink& sink, float v);
void zWriteU16LE(zCByteSink& sink, std::uint16_t v);
bool zReadFloatLE(zCByteSource& src, float& v);
bool zReadU16LE(zCByteSource& src, std::uint16_t& v);

// ---- zTPlane ---------------------------------------------------------------------------

// Results of point, polygon and box classification against a plane.
enum zTPlaneClass { zPLANE_INFRONT = 0, zPLANE_BEHIND = 1, zPLANE_ONPLANE = 2, zPLANE_SPANNING = 3 };

// distance first, then the unit normal; p lies in front when normal . p - distance > 0.
class zTPlane {
public:
    constexpr zTPlane() = default;
    constexpr zTPlane(float d, const zVEC3& n) : distance(d), normal(n) {}

    float GetDistanceToPlane(const zVEC3& p) const { return normal * p - distance; }
    // Bit 0: normal.x >= 0, bit 1: y >= 0, bit 2: z >= 0.
    std::uint8_t CalcSignbits() const {
        return static_cast<std::uint8_t>((normal.x >= 0 ? 1 : 0) | (normal.y >= 0 ? 2 : 0) |
                                         (normal.z >= 0 ? 4 : 0));
    }
    // Front above 0.001, behind below -0.001, else on the plane.
    zTPlaneClass ClassifyPoint(const zVEC3& p) const;
    // The same with the tolerance 0.5.
    zTPlaneClass ClassifyPointBSPBuild(const zVEC3& p) const;
    // The point of the plane nearest the origin and two unit axes in the plane
    // (right = up x normal).
    void GetOriginUpRight(zVEC3& origin, zVEC3& up, zVEC3& right) const;

    float distance = 0;
    zVEC3 normal;
};

// ---- Bounding volumes ------------------------------------------------------------------

class zTBSphere3D {
public:
    // Closed: spheres that only touch intersect.
    int IsIntersecting(const zTBSphere3D& other) const;

    zVEC3 center;
    float radius = 0;
};

// Screen rectangle: minimum x, minimum y, maximum x, maximum y (pixels).
class zTBBox2D {
public:
    // 1 when disjoint (one minimum beyond the other's maximum on either axis), 0 when other lies
    // wholly inside this box, 2 otherwise.
    int Classify(const zTBBox2D& other) const;
    // This box becomes its intersection with other.
    void ClipToBBox2D(const zTBBox2D& other);
    // Outline on the screen through the debug line sink.
    void Draw(const zCOLOR& color = GFX_WHITE) const;

    zVEC2 mins, maxs;
};

// Axis-aligned box; intervals are closed, so boxes that only touch overlap.
class zTBBox3D {
public:
    // The box reaching half on each axis from centre.
    static zTBBox3D Around(const zVEC3& centre, const zVEC3& half) {
        zTBBox3D b;
        b.mins = centre - half;
        b.maxs = centre + half;
        return b;
    }
    // The empty box: minimum 3.4028235e38, maximum -3.4028235e38 on every axis.
    void Init();
    // The largest possible box.
    void SetMaximumBox();
    void AddPoint(const zVEC3& p);
    void CalcGreaterBBox3D(const zTBBox3D& other);
    // This box becomes its intersection with other.
    void ClipToBBox3D(const zTBBox3D& other);
    // About the centre: the extent times the factor (per axis for the vector form).
    void Scale(float factor);
    void Scale(const zVEC3& factors);

    zVEC3 GetCenter() const { return (mins + maxs) * 0.5f; }
    float GetVolume() const;
    float GetMinExtent() const;
    // Corner i takes maxs.x when bit 0 of i is set (else mins.x), likewise bit 1 for y and
    // bit 2 for z.
    void GetCornerPoints(zVEC3 corners[8]) const;
    // Centre and half the largest side (not a sphere around the corners: callers scale
    // meshes by it).
    zTBSphere3D GetSphere3D() const;

    // 1 when the sum over the axes of the squared distance from the centre to the box's extent
    // (0 inside it) is at most the radius squared.
    int IsIntersecting(const zTBSphere3D& sphere) const;
    // Inline: the spatial queries test it for every vob and leaf they meet.
    int IsIntersecting(const zTBBox3D& o) const {
        for (int i = 0; i < 3; ++i)
            if (mins[i] > o.maxs[i] || o.mins[i] > maxs[i]) return 0;
        return 1;
    }
    int IsTrivIn(const zVEC3& p) const;
    // Both end points inside the box.
    int IsTrivInLine(const zVEC3& start, const zVEC3& end) const;
    // sign-bit index: bit 0 normal x >= 0, bit 1 y >= 0, bit 2 z >= 0 (zTPlane::CalcSignbits).
    // zPLANE_BEHIND when the corner farthest along the normal lies behind the plane (its dot
    // product below the distance), zPLANE_SPANNING when only the nearest corner does, else
    // zPLANE_INFRONT.
    zTPlaneClass ClassifyToPlane(const zTPlane& plane, int signbits) const;
    // The box around the transformed box (an empty box stays empty).
    void Transform(const zMAT4& m, zTBBox3D& out) const;
    zTBBox3D Transform(const zMAT4& m) const;
    // 1 and the first point on the box when the segment start .. start + ray meets it (start
    // itself when it lies inside).
    int TraceRay(const zVEC3& start, const zVEC3& ray, zVEC3& hit) const;
    // 1 when this box, moved by trans over the time 0 .. 1, meets other; t is the time of first
    // contact (0 when they overlap already).
    int IsIntersectingSweep(const zVEC3& trans, const zTBBox3D& other, float& t) const;

    // mins.GetString() + maxs.GetString().
    zSTRING GetDescription() const;
    // The twelve edges as depth-tested lines.
    void Draw(const zCOLOR& color = GFX_WHITE) const;

    // 24 bytes: minimum x, y, z, then maximum x, y, z (floats, little-endian).
    void SaveBIN(zCByteSink& sink) const;
    // false (box unchanged, warning logged) on truncated data or non-finite values.
    bool LoadBIN(zCByteSource& src);

    bool operator==(const zTBBox3D& o) const { return mins == o.mins && maxs == o.maxs; }
    // The same floats bit for bit: what a walk or test by the box found, it finds again.
    bool IsSameBits(const zTBBox3D& o) const { return std::memcmp(this, &o, sizeof(zTBBox3D)) == 0; }

    zVEC3 mins, maxs;
};
