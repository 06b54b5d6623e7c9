#pragma once
// Writes triangle-list vertices into the render manager's dynamic buffer, drawing whenever the
// buffer is full and once more at the end. Main thread only.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/base/zError.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zVertexBuffer.h"

class zCDynTriangleWriter {
public:
    // expected: the vertices the caller will probably write (reserved at once); failMessage: the
    // warning a failed lock reports (it names the caller).
    zCDynTriangleWriter(zCShader* shader, uint32_t expected, const char* failMessage)
        : shader(shader), expected(expected), failMessage(failMessage) {}
    ~zCDynTriangleWriter() { Draw(); }
    zCDynTriangleWriter(const zCDynTriangleWriter&) = delete;
    zCDynTriangleWriter& operator=(const zCDynTriangleWriter&) = delete;

    // Room for one more primitive of n vertices; false after a failed lock.
    bool Need(uint32_t n) {
        if (failed) return false;
        if (open && start + count + n <= dyn->numVertex) return true;
        Draw();
        dyn = zrenderMan.GetFreeDynVertexBuffer(shader);
        vb = dyn ? dyn->GetVertexBuffer() : nullptr;
        if (!dyn || !vb) return Fail();
        dyn->ReserveVerts(std::min<uint32_t>(dyn->numVertex, std::max(expected, n)));
        vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
        void* data = dyn->Lock(start);
        if (!data || !dyn->locked || !vb->XYZPtr) {
            if (dyn->locked) dyn->Unlock(0);
            return Fail();
        }
        count = 0;
        open = true;
        if (start + n > dyn->numVertex) return Fail();
        return true;
    }
    void Put(const zVEC3& p, float u, float v, zCOLOR col) {
        const uint32_t at = start + count, stride = vb->arrayStride;
        std::memcpy(vb->XYZPtr + size_t(at) * stride, &p, sizeof(float) * 3);
        if (vb->colorPtr) std::memcpy(vb->colorPtr + size_t(at) * stride, &col, sizeof col);
        if (vb->texUV0Ptr) {
            const float uv[2] = {u, v};
            std::memcpy(vb->texUV0Ptr + size_t(at) * stride, uv, sizeof uv);
        }
        count++;
    }
    void Draw() {
        if (!open) return;
        dyn->Unlock(count);
        if (count > 0) zrenderMan.DrawVertexBuffer(vb, int(start), int(count), nullptr, 0, shader);
        open = false;
        count = 0;
    }
    bool failed = false;

private:
    bool Fail() {
        failed = true;
        open = false;
        zerr.Report(zERR_TYPE_WARN, 0, failMessage);
        return false;
    }
    zCShader* shader;
    uint32_t expected;
    const char* failMessage;
    zCVertexBufferDyn2* dyn = nullptr;
    zCVertexBuffer* vb = nullptr;
    uint32_t start = 0, count = 0;
    bool open = false;
};
