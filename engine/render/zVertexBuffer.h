#pragma once
// Renderer vertex buffers: the abstract buffer, the two per-frame ring buffers and the manager
// `zvertexBufferMan` that packs static vertices of many meshes into shared buffers by format.
// Main thread only (buffers are device objects); no locks.
#include <cstdint>

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/math/zAlgebra.h"

// Vertex format bits; components are interleaved in this order.
enum : uint32_t {
    zVBUFFER_VERTFORMAT_XYZ = 0x01,    // x, y, z
    zVBUFFER_VERTFORMAT_XYZRHW = 0x02, // screen x, y, z, 1/w
    zVBUFFER_VERTFORMAT_NORMAL = 0x04,
    zVBUFFER_VERTFORMAT_COLOR = 0x08, // 32-bit, zCOLOR byte order
    zVBUFFER_VERTFORMAT_TEXUV1 = 0x10,
    zVBUFFER_VERTFORMAT_TEXUV2 = 0x20,
    zVBUFFER_VERTFORMAT_TEXUV3 = 0x40,
    zVBUFFER_VERTFORMAT_TEXUV4 = 0x80,
};

enum zTVBufferVertexType : int {
    zVBUFFER_VERTTYPE_UNLIT = 0,
    zVBUFFER_VERTTYPE_LIT = 1,
    zVBUFFER_VERTTYPE_TRANSFORMED = 2,
};

enum zTVBufferPrimitiveType : int {
    zVBUFFER_PT_TRIANGLELIST = 0,
    zVBUFFER_PT_TRIANGLESTRIP = 1,
    zVBUFFER_PT_TRIANGLEFAN = 2,
    zVBUFFER_PT_POINTLIST = 3,
    zVBUFFER_PT_LINELIST = 4,
    zVBUFFER_PT_LINESTRIP = 5,
};

// Create flags (0x02 has no meaning).
enum : uint32_t {
    zVBUFFER_CREATE_DONOTCLIP = 0x01,
    zVBUFFER_CREATE_SYSTEMMEMORY = 0x04,
    zVBUFFER_CREATE_WRITEONLY = 0x08,
};

// Lock flags (0x02 has no meaning).
enum : uint32_t {
    zVBUFFER_LOCK_READONLY = 0x01,
    zVBUFFER_LOCK_WAIT = 0x04,
    zVBUFFER_LOCK_WRITEONLY = 0x08,
    zVBUFFER_LOCK_DISCARDCONTENTS = 0x10,
    zVBUFFER_LOCK_NOOVERWRITE = 0x20,
    zVBUFFER_LOCK_NOSYSLOCK = 0x40,
};

// The vertex type a format gives.
zTVBufferVertexType zVBuffer_VertexTypeOf(uint32_t vertexFormat);
// Number of texture pairs: from the lowest set texture bit (0 without one).
int zVBuffer_NumTexPairs(uint32_t vertexFormat);
// Bytes per vertex of a format.
uint32_t zVBuffer_VertexSize(uint32_t vertexFormat);

class zCVertexBuffer;
// Refills a re-created buffer; nonzero on success.
typedef int (*zTVBufferRecreateCallback)(zCVertexBuffer* vb, void* userData);

// The abstract buffer: every virtual operation does nothing and returns 0.
class zCVertexBuffer : public zCObject {
    zCLASS_DECLARATION(zCVertexBuffer)
public:
    zCVertexBuffer();
    ~zCVertexBuffer() override;

    virtual int Create(uint32_t vertexFormat, uint32_t numVertex, uint32_t createFlags);
    virtual int Destroy();
    virtual int Lock(uint32_t lockFlags);
    virtual int Unlock();
    virtual int IsLocked();
    virtual int Optimize();
    virtual int SetPrimitiveType(zTVBufferPrimitiveType type);
    virtual zTVBufferPrimitiveType GetPrimitiveType();
    virtual uint32_t GetVertexFormat();
    virtual zTVBufferVertexType GetVertexType();
    virtual int SetIndexList(const zCArray<uint16_t>& indices);
    virtual int SetIndexListSize(uint32_t n);
    virtual uint32_t GetIndexListSize();
    virtual uint16_t* GetIndexListPtr();

    uint32_t GetNumVert() const { return numVertex; }
    // Writes a position into the locked buffer.
    void SetXYZ(uint32_t index, const zVEC3& pos) {
        float* p = reinterpret_cast<float*>(XYZPtr + index * arrayStride);
        p[0] = pos.x;
        p[1] = pos.y;
        p[2] = pos.z;
    }

    // The pair is kept once; a null callback is listed but never called.
    void AddRecreateLostVBCallback(zTVBufferRecreateCallback callback, void* userData);
    void RemoveRecreateLostVBCallback(zTVBufferRecreateCallback callback, void* userData);
    // Re-creates the buffer with its format, size and flags, then runs every callback in list order.
    // 1 when all callbacks succeeded.
    int CallRecreateLostVBCallbacks();

    uint32_t numVertex = 0;
    uint32_t arrayStride = 0; // bytes per vertex, valid after a successful Lock
    // Locked data: the start and each component of vertex 0 (null when unlocked or absent).
    uint8_t* basePtr = nullptr;
    uint8_t* XYZPtr = nullptr;
    uint8_t* XYZRHWPtr = nullptr;
    uint8_t* normalPtr = nullptr;
    uint8_t* colorPtr = nullptr;
    uint8_t* texUV0Ptr = nullptr;
    uint8_t* texUV1Ptr = nullptr;
    uint8_t* texUV2Ptr = nullptr;
    uint8_t* texUV3Ptr = nullptr;
    uint32_t numVertsFilled = 0; // vertices handed out by the manager
    uint32_t createFlags = 0;

    struct zTCallbackEntry {
        zTVBufferRecreateCallback callback;
        void* userData;
        bool operator==(const zTCallbackEntry& o) const {
            return callback == o.callback && userData == o.userData;
        }
    };
    zCArray<zTCallbackEntry> recreateCallbackList;
    uint32_t vbID;

    static uint32_t s_classCtorCtr;

protected:
    void ClearLockPointers();
};

// A ring over one vertex buffer for vertices written every frame: each Lock appends or, when the
// rest of the buffer is too small, discards the whole buffer and starts at vertex 0.
class zCVertexBufferDyn {
public:
    zCVertexBufferDyn(uint32_t vertexFormat, uint32_t numVertex);
    ~zCVertexBufferDyn();
    zCVertexBufferDyn(const zCVertexBufferDyn&) = delete;
    zCVertexBufferDyn& operator=(const zCVertexBufferDyn&) = delete;

    // Room for n vertices; startIndex gets their first index. Null when n exceeds the buffer or the
    // lock failed.
    void* Lock(uint32_t n, uint32_t& startIndex);
    void Unlock();
    zCVertexBuffer* GetVertexBuffer() const { return vertexBuffer; }

    zCVertexBuffer* vertexBuffer = nullptr; // one reference
    uint32_t vertexFormat;
    uint32_t numVertex;
    uint32_t vertexSize = 0;
    uint32_t writePos = 0;
    int locked = 0;
    int discardNext = 1;
};

// A ring for batches whose final count is known only after writing:
// ReserveVerts(n), Lock, write at most n vertices, Unlock(written), draw from startIndex.
class zCVertexBufferDyn2 {
public:
    zCVertexBufferDyn2(uint32_t vertexFormat, uint32_t numVertex);
    ~zCVertexBufferDyn2();
    zCVertexBufferDyn2(const zCVertexBufferDyn2&) = delete;
    zCVertexBufferDyn2& operator=(const zCVertexBufferDyn2&) = delete;

    void ReserveVerts(uint32_t n);
    // Null when the lock failed.
    void* Lock(uint32_t& startIndex);
    void Unlock(uint32_t numWritten);
    zCVertexBuffer* GetVertexBuffer() const { return vertexBuffer; }

    zCVertexBuffer* vertexBuffer = nullptr; // one reference
    uint32_t vertexFormat;
    uint32_t numVertex;
    uint32_t vertexSize = 0;
    uint32_t writePos = 0;
    int locked = 0;
    int discardNext = 1;
};

// Shares static vertex buffers between meshes by vertex format. Each user of a buffer holds one
// reference.
class zCVertexBufferManager {
public:
    zCVertexBufferManager() = default;
    // Frees the lists without releasing the buffers.
    ~zCVertexBufferManager() = default;

    // Room for n vertices of that format in an open (locked) buffer, firstIndex their first index;
    // the caller gets one reference. Null only when the renderer cannot make a buffer.
    zCVertexBuffer* AcquireVertexBuffer(uint32_t vertexFormat, uint32_t n, uint32_t createFlags,
                                        uint32_t lockFlags, uint32_t& firstIndex);
    // Drops the caller's reference; the last user takes the buffer off the lists. Always 1.
    int ReleaseVertexBuffer(zCVertexBuffer* vb);
    // Unlocks and optimises every open buffer and closes it.
    void UnlockOpenVertexBuffers();
    // Bracket a world load: new buffers get at least 2048 vertices meanwhile.
    void StartChangeWorld() { changeWorldHint = 1; }
    void EndChangeWorld();

    zCArray<zCVertexBuffer*> openVBList;
    zCArray<zCVertexBuffer*> closedVBList;
    int changeWorldHint = 0;
};

extern zCVertexBufferManager zvertexBufferMan;
