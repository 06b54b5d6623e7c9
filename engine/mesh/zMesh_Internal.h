#pragma once
// Helpers shared by the mesh's source files.

#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"

#include <new>

namespace zmesh {

// A packed block of n constructed elements in one allocation of bytes, as the class pools take
// it over (PoolAdd with the free flag). Null for n <= 0.
template <class T> T* AllocBlock(int n) {
    if (n <= 0) return nullptr;
    char* raw = new char[sizeof(T) * static_cast<std::size_t>(n)];
    T* block = reinterpret_cast<T*>(raw);
    for (int i = 0; i < n; ++i)
        ::new (static_cast<void*>(block + i)) T();
    return block;
}

// Destroys the elements and frees a block of AllocBlock.
template <class T> void FreeBlock(T* block, int n) {
    if (!block) return;
    for (int i = 0; i < n; ++i)
        block[i].~T();
    delete[] reinterpret_cast<char*>(block);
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

// The renderer's vertex transforms (zCMesh::S_SetVertexTransformReset).
void ResetVertexTransforms();
void ResetVertexTransform(zCVertex* vertex);

} // namespace zmesh
