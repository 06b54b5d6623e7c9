/*
 * Helpers that derive vertex type and size from format flags, do-nothing defaults for the vertex
 * buffer interface, and the classes that hand out space in buffers made by the renderer. The two
 * ring buffers serve short-lived vertices: each lock appends behind the last write position or
 * restarts at 0 with the contents discarded. The manager packs vertices of one format into shared
 * open buffers that stay locked while being filled. UnlockOpenVertexBuffers then unlocks and
 * optimizes them and moves them to the closed list, from which no more space is given out.
 */
#include "engine/render/zVertexBuffer.h"

#include "engine/base/zError.h"
#include "engine/render/zRenderer.h"

zCLASS_DEFINITION_ABSTRACT(zCVertexBuffer, zCObject, 0, 0);

uint32_t zCVertexBuffer::s_classCtorCtr = 0;
zCVertexBufferManager zvertexBufferMan;

// Transformed positions win over the other flags. A normal counts as unlit only without a colour;
// a format with both is treated as lit.
zTVBufferVertexType zVBuffer_VertexTypeOf(uint32_t f) {
    if (f & zVBUFFER_VERTFORMAT_XYZRHW) return zVBUFFER_VERTTYPE_TRANSFORMED;
    if ((f & zVBUFFER_VERTFORMAT_NORMAL) && !(f & zVBUFFER_VERTFORMAT_COLOR)) return zVBUFFER_VERTTYPE_UNLIT;
    return zVBUFFER_VERTTYPE_LIT;
}

// The flags are alternatives, not a sum: the lowest one set decides, so TEXUV1 together with
// TEXUV3 gives 1.
int zVBuffer_NumTexPairs(uint32_t f) {
    if (f & zVBUFFER_VERTFORMAT_TEXUV1) return 1;
    if (f & zVBUFFER_VERTFORMAT_TEXUV2) return 2;
    if (f & zVBUFFER_VERTFORMAT_TEXUV3) return 3;
    if (f & zVBUFFER_VERTFORMAT_TEXUV4) return 4;
    return 0;
}

// Bytes per vertex. XYZ, NORMAL and TEXUV2 together give 12 + 12 + 2 * 8 = 40.
uint32_t zVBuffer_VertexSize(uint32_t f) {
    uint32_t size = 0;
    if (f & zVBUFFER_VERTFORMAT_XYZ) size += 12;
    if (f & zVBUFFER_VERTFORMAT_XYZRHW) size += 16;
    if (f & zVBUFFER_VERTFORMAT_NORMAL) size += 12;
    if (f & zVBUFFER_VERTFORMAT_COLOR) size += 4;
    size += 8 * uint32_t(zVBuffer_NumTexPairs(f));
    return size;
}

// ---- zCVertexBuffer ----

zCVertexBuffer::zCVertexBuffer() : vbID(s_classCtorCtr++) {}
zCVertexBuffer::~zCVertexBuffer() = default;

// The base versions from here on hold no storage and answer 0, null or a fixed default; a usable
// buffer has to override them.
int zCVertexBuffer::Create(uint32_t, uint32_t, uint32_t) {
    return 0;
}
int zCVertexBuffer::Destroy() {
    return 0;
}
int zCVertexBuffer::Lock(uint32_t) {
    return 0;
}
int zCVertexBuffer::Unlock() {
    return 0;
}
int zCVertexBuffer::IsLocked() {
    return 0;
}
int zCVertexBuffer::Optimize() {
    return 0;
}
int zCVertexBuffer::SetPrimitiveType(zTVBufferPrimitiveType) {
    return 0;
}
zTVBufferPrimitiveType zCVertexBuffer::GetPrimitiveType() {
    return zVBUFFER_PT_TRIANGLELIST;
}
uint32_t zCVertexBuffer::GetVertexFormat() {
    return 0;
}
zTVBufferVertexType zCVertexBuffer::GetVertexType() {
    return zVBUFFER_VERTTYPE_UNLIT;
}
int zCVertexBuffer::SetIndexList(const zCArray<uint16_t>&) {
    return 0;
}
int zCVertexBuffer::SetIndexListSize(uint32_t) {
    return 0;
}
uint32_t zCVertexBuffer::GetIndexListSize() {
    return 0;
}
uint16_t* zCVertexBuffer::GetIndexListPtr() {
    return nullptr;
}

void zCVertexBuffer::ClearLockPointers() {
    basePtr = XYZPtr = XYZRHWPtr = normalPtr = colorPtr = nullptr;
    texUV0Ptr = texUV1Ptr = texUV2Ptr = texUV3Ptr = nullptr;
}

// An entry already in the list is not added again, so registering twice does not make the callback
// run twice.
void zCVertexBuffer::AddRecreateLostVBCallback(zTVBufferRecreateCallback callback, void* userData) {
    const zTCallbackEntry e{callback, userData};
    if (!recreateCallbackList.IsInList(e)) recreateCallbackList.InsertEnd(e);
}

void zCVertexBuffer::RemoveRecreateLostVBCallback(zTVBufferRecreateCallback callback, void* userData) {
    recreateCallbackList.Remove(zTCallbackEntry{callback, userData});
}

// Rebuilds the buffer, then lets the registered callbacks refill it. Returns 1 only if no callback
// reported 0; a failing one does not stop those after it.
int zCVertexBuffer::CallRecreateLostVBCallbacks() {
    // A buffer that was never created has nothing to re-create (the device set-up reports it).
    if (GetNumVert() == 0) {
        zerr.Warning(zSTRING("X: CallRecreateLostVBCallbacks: assertion failed: this->GetNumVert()>0"));
        return 0;
    }
    Unlock();
    Destroy();
    // Format, vertex count and flags are read after Destroy, so an overriding Destroy must leave
    // them intact.
    Create(GetVertexFormat(), numVertex, createFlags);
    int ok = 1;
    // A callback may drop its own entry; walk a copy.
    const zCArray<zTCallbackEntry> list = recreateCallbackList;
    for (int i = 0; i < list.GetNum(); i++) {
        if (!list[i].callback) continue;
        if (!list[i].callback(this, list[i].userData)) ok = 0;
    }
    return ok;
}

// ---- zCVertexBufferDyn ----

namespace {
// Restart goes with writing from index 0 again, where old vertices may be dropped. Append promises
// to leave earlier vertices alone, which holds because writing begins at writePos.
constexpr uint32_t kLockRestart =
    zVBUFFER_LOCK_DISCARDCONTENTS | zVBUFFER_LOCK_WRITEONLY | zVBUFFER_LOCK_NOSYSLOCK; // 0x58
constexpr uint32_t kLockAppend =
    zVBUFFER_LOCK_NOOVERWRITE | zVBUFFER_LOCK_WRITEONLY | zVBUFFER_LOCK_NOSYSLOCK; // 0x68

zCVertexBuffer* MakeRingBuffer(uint32_t vertexFormat, uint32_t numVertex) {
    zCVertexBuffer* vb = zrenderer ? zrenderer->CreateVertexBuffer() : nullptr;
    if (vb) vb->Create(vertexFormat, numVertex, zVBUFFER_CREATE_WRITEONLY);
    return vb;
}
} // namespace

zCVertexBufferDyn::zCVertexBufferDyn(uint32_t vertexFormat_, uint32_t numVertex_)
    : vertexBuffer(MakeRingBuffer(vertexFormat_, numVertex_)), vertexFormat(vertexFormat_),
      numVertex(numVertex_) {}

zCVertexBufferDyn::~zCVertexBufferDyn() {
    if (locked) Unlock();
    if (vertexBuffer) vertexBuffer->Release();
}

// Reserves n vertices and returns the address of the first, or null without a buffer, when n
// exceeds the capacity or when the lock fails. The position moves on here, so the caller should
// fill all n.
void* zCVertexBufferDyn::Lock(uint32_t n, uint32_t& startIndex) {
    startIndex = 0;
    if (!vertexBuffer || n > numVertex) return nullptr;
    uint32_t flags;
    // An exact fit restarts too: with 1000 vertices, writePos 900 and n 100, 1000 >= 1000 goes
    // back to 0.
    if (discardNext || writePos + n >= numVertex) {
        discardNext = 0;
        writePos = 0;
        flags = kLockRestart;
    } else {
        flags = kLockAppend;
    }
    if (!vertexBuffer->Lock(flags)) return nullptr;
    locked = 1;
    startIndex = writePos;
    writePos += n;
    vertexSize = vertexBuffer->arrayStride;
    return vertexBuffer->basePtr + vertexSize * startIndex;
}

void zCVertexBufferDyn::Unlock() {
    if (!locked) return;
    vertexBuffer->Unlock();
    locked = 0;
}

// ---- zCVertexBufferDyn2 ----

zCVertexBufferDyn2::zCVertexBufferDyn2(uint32_t vertexFormat_, uint32_t numVertex_)
    : vertexBuffer(MakeRingBuffer(vertexFormat_, numVertex_)), vertexFormat(vertexFormat_),
      numVertex(numVertex_) {}

zCVertexBufferDyn2::~zCVertexBufferDyn2() {
    if (locked) {
        vertexBuffer->Unlock();
        locked = 0;
        if (writePos >= numVertex) discardNext = 1;
    }
    if (vertexBuffer) vertexBuffer->Release();
}

// Call before Lock, which takes no count and does not check the room itself. An exact fit still
// appends here: 900 + 100 > 1000 is false.
void zCVertexBufferDyn2::ReserveVerts(uint32_t n) {
    if (writePos + n > numVertex) discardNext = 1;
}

void* zCVertexBufferDyn2::Lock(uint32_t& startIndex) {
    startIndex = 0;
    if (!vertexBuffer) return nullptr;
    uint32_t flags = kLockAppend;
    if (discardNext) {
        discardNext = 0;
        writePos = 0;
        flags = kLockRestart;
    }
    if (!vertexBuffer->Lock(flags)) return nullptr;
    locked = 1;
    startIndex = writePos;
    vertexSize = vertexBuffer->arrayStride;
    return vertexBuffer->basePtr + vertexSize * startIndex;
}

// The position advances by what was really written, so a caller may reserve generously and use
// less. A full buffer makes the next Lock restart.
void zCVertexBufferDyn2::Unlock(uint32_t numWritten) {
    if (!locked) return;
    vertexBuffer->Unlock();
    writePos += numWritten;
    locked = 0;
    if (writePos >= numVertex) discardNext = 1;
}

// ---- zCVertexBufferManager ----

zCVertexBuffer* zCVertexBufferManager::AcquireVertexBuffer(uint32_t vertexFormat, uint32_t n,
                                                           uint32_t createFlags, uint32_t lockFlags,
                                                           uint32_t& firstIndex) {
    // firstIndex is where the caller's n vertices begin in the returned buffer, which may be
    // shared with other callers.
    firstIndex = 0;
    for (int i = 0; i < openVBList.GetNum(); i++) {
        zCVertexBuffer* vb = openVBList[i];
        if (!vb->IsLocked()) {
            // An open buffer that lost its lock cannot take more vertices: skip it.
            zerr.Warning(zSTRING("C: zCVertexBufferManager: assertion failed: openVBList[i]->IsLocked()"));
            continue;
        }
        // With 2048 vertices and 1000 filled, 1048 remain: a request for 1000 gets firstIndex 1000
        // and raises the fill to 2000.
        if (vb->GetVertexFormat() == vertexFormat && vb->numVertex - vb->numVertsFilled >= n) {
            firstIndex = vb->numVertsFilled;
            vb->numVertsFilled += n;
            // Each sharer holds one reference and gives it back through ReleaseVertexBuffer; the
            // list itself adds none.
            vb->AddRef();
            return vb;
        }
    }
    zCVertexBuffer* vb = zrenderer ? zrenderer->CreateVertexBuffer() : nullptr;
    if (!vb) return nullptr;
    // During a world change small requests get a buffer of 2048 so that later ones can share it.
    // Otherwise the size is exactly n and the buffer is full at once.
    const uint32_t size = (changeWorldHint && n <= 2048) ? 2048 : n;
    vb->Create(vertexFormat, size, createFlags);
    if (!vb->Lock(lockFlags))
        zerr.Warning(zSTRING("C: zCVertexBufferManager::AcquireVertexBuffer(): VB Lock failed!"));
    vb->numVertsFilled = n;
    openVBList.InsertEnd(vb);
    return vb;
}

int zCVertexBufferManager::ReleaseVertexBuffer(zCVertexBuffer* vb) {
    zCArray<zCVertexBuffer*>* list = nullptr;
    if (closedVBList.IsInList(vb))
        list = &closedVBList;
    else if (openVBList.IsInList(vb))
        list = &openVBList;
    if (!list) return 1;
    // The last reference is about to go, so the entry leaves its list first; otherwise the list
    // would keep a dangling pointer.
    if (vb->GetRefCtr() == 1) list->Remove(vb);
    vb->Release();
    return 1;
}

void zCVertexBufferManager::UnlockOpenVertexBuffers() {
    for (int i = 0; i < closedVBList.GetNum(); i++) {
        zCVertexBuffer* vb = closedVBList[i];
        // A closed buffer may have been locked again since; it gets the same finish.
        if (vb->IsLocked()) {
            vb->Unlock();
            vb->Optimize();
        }
    }
    while (!openVBList.IsEmpty()) {
        zCVertexBuffer* vb = openVBList[0];
        if (!vb->IsLocked())
            zerr.Warning(zSTRING("C: zCVertexBufferManager: assertion failed: openVBList[0]->IsLocked()"));
        vb->Unlock();
        vb->Optimize();
        closedVBList.InsertEnd(vb);
        openVBList.RemoveIndex(0);
    }
}

// The hint is cleared first, so buffers acquired from now on are sized exactly.
void zCVertexBufferManager::EndChangeWorld() {
    changeWorldHint = 0;
    UnlockOpenVertexBuffers();
}
