#pragma once
// Helpers shared by the mesh's source files.

#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <new>

namespace zmesh {

// The parts of a file name: without directory ("NAME.EXT"), without extension ("NAME") and
// the extension without its dot ("" when none). Spelling kept.
struct tFileNameParts {
    zSTRING file, base, ext;
};
inline tFileNameParts SplitFileName(const zSTRING& name) {
    int cut = -1;
    for (int i = 0; i < name.Length(); ++i)
        if (name[static_cast<std::size_t>(i)] == '\\' || name[static_cast<std::size_t>(i)] == '/') cut = i;
    tFileNameParts parts;
    parts.file = cut >= 0 ? name.Copied(static_cast<unsigned>(cut + 1)) : name;
    int dot = -1;
    for (int i = 0; i < parts.file.Length(); ++i)
        if (parts.file[static_cast<std::size_t>(i)] == '.') dot = i;
    parts.base = dot >= 0 ? parts.file.Copied(0, static_cast<unsigned long>(dot)) : parts.file;
    if (dot >= 0) parts.ext = parts.file.Copied(static_cast<unsigned>(dot + 1));
    return parts;
}

// A packed block of n constructed elements in one allocation of bytes, as the class pools take
// it over (PoolAdd with the free flag). Null for n <= 0.
template <class T> T* AllocBlock(int n) {
    if (n <= 0) return nullptr;
    void* raw = zCMemPoolBase::AllocBytes(sizeof(T) * static_cast<std::size_t>(n), alignof(T));
    T* block = static_cast<T*>(raw);
    for (int i = 0; i < n; ++i)
        ::new (static_cast<void*>(block + i)) T();
    return block;
}

// Destroys the elements and frees a block of AllocBlock.
template <class T> void FreeBlock(T* block, int n) {
    if (!block) return;
    for (int i = 0; i < n; ++i)
        block[i].~T();
    zCMemPoolBase::FreeBytes(block, alignof(T));
}

// A pointer list grown to capacity newAlloc, the first used entries kept.
template <class T> T** GrowList(T** list, int used, int newAlloc) {
    T** grown = new T*[static_cast<std::size_t>(newAlloc > 0 ? newAlloc : 1)];
    for (int i = 0; i < used; ++i)
        grown[i] = list[i];
    delete[] list;
    return grown;
}

inline void ChangeDir(int dir) {
    if (zoptions) zoptions->ChangeDir(dir);
}

inline bool Parm(const char* name) {
    return zoptions && zoptions->Parm(name);
}

// Little-endian fields out of a byte block already in memory, for the mesh file readers.
// Reads from p[pos] up to p[end]. The typed reads do not check: call Has(bytes) first.
// Not owning; one thread.
struct ByteReader {
    const std::uint8_t* p;
    std::size_t pos, end;

    ByteReader(const std::uint8_t* data, std::size_t size) : p(data), pos(0), end(size) {}
    ByteReader(const std::uint8_t* data, std::size_t begin, std::size_t stop)
        : p(data), pos(begin), end(stop) {}

    bool Has(std::size_t n) const { return end - pos >= n; }
    std::uint8_t U8() { return p[pos++]; }
    std::uint16_t U16() {
        const std::uint16_t v = static_cast<std::uint16_t>(p[pos] | p[pos + 1] << 8);
        pos += 2;
        return v;
    }
    std::uint32_t U32() {
        const std::uint32_t v =
            static_cast<std::uint32_t>(p[pos]) | static_cast<std::uint32_t>(p[pos + 1]) << 8 |
            static_cast<std::uint32_t>(p[pos + 2]) << 16 | static_cast<std::uint32_t>(p[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    float F32() {
        const std::uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    zVEC3 Vec3() {
        const float x = F32(), y = F32(), z = F32();
        return zVEC3(x, y, z);
    }
    // A zero-terminated string before the end; false (nothing taken) when there is no terminator.
    bool String(zSTRING& s) {
        for (std::size_t i = pos; i < end; ++i)
            if (p[i] == 0) {
                s = zSTRING(reinterpret_cast<const char*>(p + pos), i - pos);
                pos = i + 1;
                return true;
            }
        return false;
    }
};

// Little-endian fields appended to a byte vector, for the mesh file writers. One thread.
struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Vec3(const zVEC3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    // The text and a terminating zero.
    void String(const zSTRING& s) {
        bytes.insert(bytes.end(), s.ToChar(), s.ToChar() + s.Length());
        bytes.push_back(0);
    }
};

} // namespace zmesh
