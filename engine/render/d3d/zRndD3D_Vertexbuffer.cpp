// The Direct3D form of a vertex buffer.
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"

// Lists the living vertex buffers without owning them: the constructor adds each object and the
// destructor removes it.
zCArray<zCVertexBuffer_D3D*> zCVertexBuffer_D3D::xvb_vertexbufferList(512);

D3DPRIMITIVETYPE zD3D_PrimitiveOf(zTVBufferPrimitiveType type) {
    switch (type) {
    case zVBUFFER_PT_TRIANGLESTRIP:
        return D3DPT_TRIANGLESTRIP;
    case zVBUFFER_PT_TRIANGLEFAN:
        return D3DPT_TRIANGLEFAN;
    case zVBUFFER_PT_POINTLIST:
        return D3DPT_POINTLIST;
    case zVBUFFER_PT_LINELIST:
        return D3DPT_LINELIST;
    case zVBUFFER_PT_LINESTRIP:
        return D3DPT_LINESTRIP;
    // Triangle lists and any value without a case of its own end up here.
    default:
        return D3DPT_TRIANGLELIST;
    }
}

// The texture flags are meant to be exclusive: D3DFVF_TEX1 to D3DFVF_TEX4 are counts in a shared
// bit field, so TEX1 and TEX2 together would read as TEX3.
uint32_t zCVertexBuffer_D3D::GetD3DFVF(uint32_t f) {
    uint32_t fvf = 0;
    if (f & zVBUFFER_VERTFORMAT_XYZ) fvf |= D3DFVF_XYZ;
    if (f & zVBUFFER_VERTFORMAT_XYZRHW) fvf |= D3DFVF_XYZRHW;
    if (f & zVBUFFER_VERTFORMAT_NORMAL) fvf |= D3DFVF_NORMAL;
    if (f & zVBUFFER_VERTFORMAT_COLOR) fvf |= D3DFVF_DIFFUSE;
    if (f & zVBUFFER_VERTFORMAT_TEXUV1) fvf |= D3DFVF_TEX1;
    if (f & zVBUFFER_VERTFORMAT_TEXUV2) fvf |= D3DFVF_TEX2;
    if (f & zVBUFFER_VERTFORMAT_TEXUV3) fvf |= D3DFVF_TEX3;
    if (f & zVBUFFER_VERTFORMAT_TEXUV4) fvf |= D3DFVF_TEX4;
    return fvf;
}

zCVertexBuffer_D3D::zCVertexBuffer_D3D()
    : xvb_optimized(0), xvb_locked(0), xvb_vertexType(0), xvb_primitiveType(0) {
    xvb_vertexbufferList.InsertEnd(this);
}

zCVertexBuffer_D3D::~zCVertexBuffer_D3D() {
    if (xvb_vertexBuffer) xvb_vertexBuffer->Release();
    xvb_vertexBuffer = nullptr;
    xvb_vertexbufferList.Remove(this);
}

int zCVertexBuffer_D3D::Create(uint32_t vertexFormat, uint32_t num, uint32_t flags) {
    // An existing buffer is never replaced; Destroy has to come first.
    if (xvb_vertexBuffer) return 0;
    D3DVERTEXBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    if (flags & zVBUFFER_CREATE_DONOTCLIP) desc.dwCaps |= D3DVBCAPS_DONOTCLIP;
    if (flags & zVBUFFER_CREATE_SYSTEMMEMORY) desc.dwCaps |= D3DVBCAPS_SYSTEMMEMORY;
    if (flags & zVBUFFER_CREATE_WRITEONLY) desc.dwCaps |= D3DVBCAPS_WRITEONLY;
    // Without hardware transformation the processor reads the vertices, so the buffer goes to
    // system memory whatever the caller asked for.
    if (!zrenderer || !zrenderer->HasCapability(zRND_CAP_TNL)) desc.dwCaps |= D3DVBCAPS_SYSTEMMEMORY;
    desc.dwFVF = GetD3DFVF(vertexFormat);
    desc.dwNumVertices = num;
    IDirect3D7* d3d = zCRnd_D3D::xd3d_pd3d7;
    // Without a Direct3D object the error is supplied here, so both cases share one failure path.
    // The description fields below are set only on success.
    const HRESULT hr = d3d ? d3d->CreateVertexBuffer(&desc, &xvb_vertexBuffer, 0) : D3DERR_DEVICEGONE;
    if (!DXTryWarning(hr, "X: [VBD3D]Create: Create VB failed!")) {
        xvb_vertexBuffer = nullptr;
        return 0;
    }
    xvb_vertexFormat = vertexFormat;
    numVertex = num;
    numVertsFilled = 0;
    createFlags = flags;
    xvb_vertexType = uint32_t(zVBuffer_VertexTypeOf(vertexFormat));
    return 1;
}

int zCVertexBuffer_D3D::Destroy() {
    // Release returns the remaining references; anything but zero means someone else still holds
    // the buffer. The object itself stays in the list and can be given a new buffer with Create.
    if (xvb_vertexBuffer && xvb_vertexBuffer->Release() != 0)
        zD3D_Warn("X: Ref-Counter != 0 after vertexbuffer release!");
    xvb_vertexBuffer = nullptr;
    xvb_optimized = 0;
    xvb_locked = 0;
    ClearLockPointers();
    return 1;
}

// Maps the buffer and sets one pointer per vertex component plus the common stride. An optimized
// buffer is refused, since Direct3D does not let its contents be accessed again.
int zCVertexBuffer_D3D::Lock(uint32_t lockFlags) {
    if (!xvb_vertexBuffer || xvb_optimized) return 0;
    // Locks are not counted: a second call keeps the first one's pointers and flags, and a single
    // Unlock ends both.
    if (xvb_locked) return 1;
    ClearLockPointers();
    uint32_t flags = 0;
    if (lockFlags & zVBUFFER_LOCK_READONLY) flags |= DDLOCK_READONLY;
    if (lockFlags & zVBUFFER_LOCK_WAIT) flags |= DDLOCK_WAIT;
    if (lockFlags & zVBUFFER_LOCK_WRITEONLY) flags |= DDLOCK_WRITEONLY;
    if (lockFlags & zVBUFFER_LOCK_DISCARDCONTENTS) flags |= DDLOCK_DISCARDCONTENTS;
    if (lockFlags & zVBUFFER_LOCK_NOOVERWRITE) flags |= DDLOCK_NOOVERWRITE;
    if (lockFlags & zVBUFFER_LOCK_NOSYSLOCK) flags |= DDLOCK_NOSYSLOCK;
    void* data = nullptr;
    uint32_t size = 0;
    HRESULT hr = xvb_vertexBuffer->Lock(flags, &data, &size);
    if (FAILED(hr)) {
        DXTryWarning(hr, "X: [VBD3D]Lock: Lock VB failed!");
        // A busy buffer is waited for; a bounded number of tries keeps a stuck device from hanging.
        for (int tries = 0; hr == DDERR_SURFACEBUSY && tries < 1000; tries++)
            hr = xvb_vertexBuffer->Lock(flags, &data, &size);
        if (hr == DDERR_SURFACELOST) {
            // The renderer is told about the loss, because trying again here cannot bring the
            // memory back.
            if (zrenderer) zrenderer->SetSurfaceLost(1);
            return 0;
        }
        if (FAILED(hr)) return 0;
        // Reached only when a retry succeeded, after the failure above was already reported.
        zD3D_Info(10, "X: [VBD3D]Lock: Locked VB !");
    }
    uint8_t* p = static_cast<uint8_t*>(data);
    basePtr = p;
    const uint32_t f = xvb_vertexFormat;
    // The components are interleaved in the order that Direct3D's vertex format prescribes, so
    // these blocks must not be reordered. Position, normal, colour and one texture pair lie at 0,
    // 12, 24 and 28, which makes a stride of 36 bytes.
    uint32_t off = 0;
    if (f & zVBUFFER_VERTFORMAT_XYZ) {
        XYZPtr = p + off;
        off += 12;
    }
    if (f & zVBUFFER_VERTFORMAT_XYZRHW) {
        XYZRHWPtr = p + off;
        off += 16;
    }
    if (f & zVBUFFER_VERTFORMAT_NORMAL) {
        normalPtr = p + off;
        off += 12;
    }
    if (f & zVBUFFER_VERTFORMAT_COLOR) {
        colorPtr = p + off;
        off += 4;
    }
    uint8_t** uv[4] = {&texUV0Ptr, &texUV1Ptr, &texUV2Ptr, &texUV3Ptr};
    // There are four pointers to fill, so the number of pairs must not exceed 4. Each pair is two
    // floats, 8 bytes.
    const int pairs = zVBuffer_NumTexPairs(f);
    for (int i = 0; i < pairs; i++) {
        *uv[i] = p + off;
        off += 8;
    }
    arrayStride = off;
    xvb_locked = 1;
    return 1;
}

int zCVertexBuffer_D3D::Unlock() {
    if (!xvb_vertexBuffer) return 0;
    // Unlocking a buffer that is not locked is no error.
    if (!xvb_locked) return 1;
    ClearLockPointers();
    if (!DXTryWarning(xvb_vertexBuffer->Unlock(), "X: [VBD3D]Unlock: Unlock VB failed!")) return 0;
    xvb_locked = 0;
    return 1;
}

// Lets Direct3D rearrange the vertices into its own layout. There is no way back short of Destroy
// and Create, so the vertices must be written and unlocked before.
int zCVertexBuffer_D3D::Optimize() {
    if (!xvb_vertexBuffer) return 0;
    if (xvb_optimized) return 1;
    if (!DXTryWarning(xvb_vertexBuffer->Optimize(zCRnd_D3D::xd3d_pd3dDevice7, 0),
                      "X: [VBD3D]Optimize: Optimize VB failed!"))
        return 0;
    xvb_optimized = 1;
    // Nothing can be added any more, so the whole buffer counts as filled.
    numVertsFilled = numVertex;
    return 1;
}

int zCVertexBuffer_D3D::SetIndexList(const zCArray<uint16_t>& indices) {
    xvb_indexList = indices;
    return 1;
}

int zCVertexBuffer_D3D::SetIndexListSize(uint32_t n) {
    if (int(n) > xvb_indexList.GetNumAlloc()) {
        // The indices already present are copied into the larger array before it replaces the old
        // one, so growing does not lose them.
        zCArray<uint16_t> grown{int(n)};
        for (int i = 0; i < xvb_indexList.GetNum(); i++)
            grown.InsertEnd(xvb_indexList[i]);
        xvb_indexList = std::move(grown);
    }
    xvb_indexList.MarkNumAllocUsed();
    return 1;
}

zCVertexBuffer* zCRnd_D3D::CreateVertexBuffer() {
    return new zCVertexBuffer_D3D();
}
