/*
 * Lets camera tests run without a graphics device. The renderer keeps the current state in plain
 * fields and copies it into a record when something is drawn, so a test can check afterwards what
 * state a draw met. The fixture's set-up swaps the global renderer, options and camera link for
 * its own, and its tear-down puts the old ones back. In between, the camera asks the link for
 * object poses and view sizes, and the link casts the opaque pointers back to the test's own
 * records. Those records must therefore outlive the camera's use of them.
 */
#pragma once
// A renderer that records what reaches it (transforms, viewports, states, draws), vertex
// buffers in plain memory, and a camera link over plain test vobs and views.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "tests/engine/render/zRenderer_stub.h"
#include "tests/support/testsupport.h"

namespace camtest {

// A buffer in plain memory with the component pointers of its format.
class MemVB : public zCVertexBuffer {
public:
    std::vector<uint8_t> memory;
    uint32_t format = 0;
    zTVBufferPrimitiveType prim = zVBUFFER_PT_TRIANGLELIST;
    // Switches a test sets to steer Lock: failLock makes it return 0 before anything changes,
    // while noData makes it return 1 with the stride set but the component pointers left as they
    // were.
    bool locked = false, failLock = false, noData = false;

    // Sizes the memory as vertex count times the format's stride and zeroes it, so a vertex nobody
    // wrote reads back as zeros. A second call discards the earlier contents.
    int Create(uint32_t f, uint32_t n, uint32_t flags) override {
        format = f;
        numVertex = n;
        createFlags = flags;
        memory.assign(size_t(n) * zVBuffer_VertexSize(f), 0);
        return 1;
    }
    int Destroy() override { return 1; }
    int Lock(uint32_t) override {
        if (failLock) return 0;
        locked = true;
        arrayStride = zVBuffer_VertexSize(format);
        if (noData) return 1;
        uint8_t* p = memory.data();
        basePtr = p;
        uint32_t off = 0;
        // Places a component at the running offset only if the format has it; an absent one takes
        // no room and its pointer stays untouched. With position, normal and colour the offsets
        // are 0, 12 and 24, and the first texture pair starts at 28. The order of the calls below
        // is thus the memory layout.
        auto take = [&](uint32_t bit, uint8_t*& ptr, uint32_t size) {
            if (format & bit) {
                ptr = p + off;
                off += size;
            }
        };
        take(zVBUFFER_VERTFORMAT_XYZ, XYZPtr, 12);
        take(zVBUFFER_VERTFORMAT_XYZRHW, XYZRHWPtr, 16);
        take(zVBUFFER_VERTFORMAT_NORMAL, normalPtr, 12);
        take(zVBUFFER_VERTFORMAT_COLOR, colorPtr, 4);
        const int pairs = zVBuffer_NumTexPairs(format);
        // The four slots bound the loop below, so a format may carry at most four texture pairs.
        uint8_t** uv[4] = {&texUV0Ptr, &texUV1Ptr, &texUV2Ptr, &texUV3Ptr};
        for (int i = 0; i < pairs; i++) {
            *uv[i] = p + off;
            off += 8;
        }
        return 1;
    }
    int Unlock() override {
        locked = false;
        ClearLockPointers();
        return 1;
    }
    int IsLocked() override { return locked; }
    int SetPrimitiveType(zTVBufferPrimitiveType t) override {
        prim = t;
        return 1;
    }
    zTVBufferPrimitiveType GetPrimitiveType() override { return prim; }
    uint32_t GetVertexFormat() override { return format; }
    zTVBufferVertexType GetVertexType() override { return zVBuffer_VertexTypeOf(format); }

    struct Vertex {
        zVEC3 pos, normal;
        zCOLOR color;
        float u0, v0, u1, v1;
    };
    // Vertex i as written (components the format lacks stay 0).
    Vertex Read(uint32_t i) const {
        // Starts from zeros and walks the vertex with a moving cursor, in the order in which Lock
        // lays the components out. The index must be below the vertex count given to Create. At
        // most two texture pairs are read.
        Vertex v{};
        const uint8_t* p = memory.data() + size_t(i) * zVBuffer_VertexSize(format);
        auto rd = [&](void* dst, size_t n) {
            std::copy(p, p + n, static_cast<uint8_t*>(dst));
            p += n;
        };
        if (format & zVBUFFER_VERTFORMAT_XYZ) rd(&v.pos, 12);
        if (format & zVBUFFER_VERTFORMAT_NORMAL) rd(&v.normal, 12);
        if (format & zVBUFFER_VERTFORMAT_COLOR) rd(&v.color, 4);
        const int pairs = zVBuffer_NumTexPairs(format);
        if (pairs >= 1) {
            rd(&v.u0, 4);
            rd(&v.v0, 4);
        }
        if (pairs >= 2) {
            rd(&v.u1, 4);
            rd(&v.v1, 4);
        }
        return v;
    }
};

class RecordingRenderer : public rndstub::StubRenderer {
public:
    // Answers of HasCapability, indexed by the enum value. A test can overwrite an entry, but must
    // do so before it constructs a camera that reads it.
    int caps[10] = {0, 1, 8, 2, 0, 1, 0, 8, 24, 1};
    struct Trafo {
        zTRnd_TrafoType type;
        zMAT4 m;
    };
    // The full history in call order, not just the latest matrix of a type. Comparing its size
    // before and after a call shows whether that call sent anything.
    std::vector<Trafo> trafos;
    struct Viewport {
        int x, y, w, h;
    };
    std::vector<Viewport> viewports;

    // Current device state.
    unsigned long tss[2][zRND_TSS_COUNT] = {};
    zCTexture* stageTex[2] = {};
    zTRnd_AlphaBlendFunc blendImmed = zRND_ALPHA_FUNC_NONE;
    zTRnd_ZBufferCmp zCmp = zRND_ZBUFFER_CMP_LESS;
    int zWrite = 1, fog = 0, zBias = 0, cacheAlpha = 1;
    zCOLOR fogColor{0, 0, 0, 255};
    unsigned long renderState[2] = {};
    zMAT4 texTrafo[2];
    zTMaterial material{{1, 1, 1, 1}, {1, 1, 1, 1}};
    zTRnd_AlphaBlendFunc blendFunc = zRND_ALPHA_FUNC_NONE;
    zTRnd_AlphaBlendSource blendSource = zRND_ALPHA_SOURCE_MATERIAL;

    // One vertex-buffer draw and the state it met.
    struct Draw {
        // The buffer is held by pointer, so its vertices are those present when the test looks,
        // while the state fields below are copies taken at the draw.
        zCVertexBuffer* vb;
        int first, count;
        unsigned long tss[2][zRND_TSS_COUNT];
        zCTexture* tex[2];
        zTRnd_AlphaBlendFunc blend;
        zTRnd_ZBufferCmp zCmp;
        int zWrite, fog;
        zCOLOR fogColor;
        unsigned long texFactor;
        zMAT4 texTrafo[2];
        zTMaterial material;
        int vbMode;
    };
    std::vector<Draw> draws;
    std::vector<zCPolygon*> polysDrawn;
    // Holds values rather than just the polygon pointer, because the camera draws its overlays
    // through one reused polygon whose corners and material change between draws.
    struct PolyDraw {
        zCPolygon* poly;
        zTRnd_AlphaBlendFunc func;
        zTRnd_AlphaBlendSource source;
        int cacheAlpha;
        zTRnd_PolySortMode sortMode;
        int zWrite;
        int numVert;
        zCMaterial* material;
        float scr[4][3]; // screen x, y and 1/z of the drawn corners' transform records
    };
    std::vector<PolyDraw> polyDrawStates;
    std::vector<zCRndAlphaSortObject*> alphaObjects;
    int flushes = 0;

    void FlushPolys() override { flushes++; }
    void DrawPoly(zCPolygon* p) override {
        polysDrawn.push_back(p);
        PolyDraw d{p,      blendFunc,      blendSource,      cacheAlpha, GetPolySortMode(),
                   zWrite, p->numClipVert, p->GetMaterial(), {}};
        // Stops at the four corners scr has room for. A corner without a transform record keeps
        // the zeros from the initialiser.
        for (int i = 0; i < p->numClipVert && i < 4; i++)
            if (const zCVertexTransform* t = zCVertexTransform::Of(*p->clipVert[i])) {
                d.scr[i][0] = t->vertScrX;
                d.scr[i][1] = t->vertScrY;
                d.scr[i][2] = t->vertCamSpaceZInv;
            }
        polyDrawStates.push_back(d);
    }
    void SetFog(int on) override { fog = on; }
    int GetFog() const override { return fog; }
    void SetFogColor(const zCOLOR& c) override { fogColor = c; }
    zCOLOR GetFogColor() const override { return fogColor; }
    int GetZBufferWriteEnabled() const override { return zWrite; }
    void SetZBufferWriteEnabled(int on) override { zWrite = on; }
    void SetZBias(int b) override { zBias = b; }
    int GetZBias() const override { return zBias; }
    zTRnd_ZBufferCmp GetZBufferCompare() override { return zCmp; }
    void SetZBufferCompare(const zTRnd_ZBufferCmp& c) override { zCmp = c; }
    void SetAlphaBlendSource(const zTRnd_AlphaBlendSource& s) override { blendSource = s; }
    zTRnd_AlphaBlendSource GetAlphaBlendSource() const override { return blendSource; }
    void SetAlphaBlendFunc(const zTRnd_AlphaBlendFunc& f) override { blendFunc = f; }
    zTRnd_AlphaBlendFunc GetAlphaBlendFunc() const override { return blendFunc; }
    int GetCacheAlphaPolys() const override { return cacheAlpha; }
    void SetCacheAlphaPolys(int on) override { cacheAlpha = on; }
    int HasCapability(const zTRnd_Capability cap) const override {
        return int(cap) >= 0 && int(cap) < 10 ? caps[cap] : 0;
    }

    int SetTransform(zTRnd_TrafoType type, const zMAT4& m) override {
        // Each call is recorded, whatever its type; the two texture transforms are also kept as
        // current state, because DrawVertexBuffer copies them into its record.
        trafos.push_back({type, m});
        if (type == zRND_TRAFO_TEXTURE0) texTrafo[0] = m;
        if (type == zRND_TRAFO_TEXTURE1) texTrafo[1] = m;
        return 1;
    }
    int SetViewport(int x, int y, int w, int h) override {
        viewports.push_back({x, y, w, h});
        return 1;
    }
    int GetMaterial(zTMaterial& m) override {
        m = material;
        return 1;
    }
    int SetMaterial(const zTMaterial& m) override {
        material = m;
        return 1;
    }
    int SetTexture(unsigned long stage, zCTexture* t) override {
        // Stages from 2 upward are accepted with a return of 1 but not stored, which keeps the
        // index inside the two-element array.
        if (stage < 2) stageTex[stage] = t;
        return 1;
    }
    int SetTextureStageState(unsigned long stage, zTRnd_TextureStageState s, unsigned long v) override {
        if (stage < 2 && int(s) >= 0 && int(s) < zRND_TSS_COUNT) tss[stage][s] = v;
        return 1;
    }
    // Kept apart from blendFunc: vertex-buffer draws record this value, polygon draws record the
    // one set through SetAlphaBlendFunc.
    int SetAlphaBlendFuncImmed(zTRnd_AlphaBlendFunc f) override {
        blendImmed = f;
        return 1;
    }
    int SetRenderState(zTRnd_RenderStateType t, unsigned long v) override {
        if (int(t) >= 0 && int(t) < 2) renderState[t] = v;
        return 1;
    }
    unsigned long GetRenderState(zTRnd_RenderStateType t) override {
        return int(t) >= 0 && int(t) < 2 ? renderState[t] : 0;
    }
    void AddAlphaSortObject(zCRndAlphaSortObject* o) override { alphaObjects.push_back(o); }
    // Far to near, newest first among equal depths, indices counting from 0.
    void RenderAlphaSortList() override {
        // Copying in reverse and then sorting stably is what puts the newest first among equals.
        // Adding A at depth 5, B at 9 and C at 5 gives C, B, A after the copy and B, C, A after
        // the sort.
        std::vector<zCRndAlphaSortObject*> list(alphaObjects.rbegin(), alphaObjects.rend());
        std::stable_sort(list.begin(), list.end(),
                         [](const zCRndAlphaSortObject* a, const zCRndAlphaSortObject* b) {
                             return a->zvalue > b->zvalue;
                         });
        // Emptied before the loop, which runs over the local copy, so an object added during a
        // Draw waits for the next call instead of changing the list being walked.
        alphaObjects.clear();
        for (size_t i = 0; i < list.size(); i++)
            list[i]->Draw(int(i));
    }
    int DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short*, unsigned long) override {
        Draw d{};
        d.vb = vb;
        d.first = first;
        d.count = count;
        // Copies both stages as one flat run of values; the two arrays must keep the same
        // dimensions.
        std::copy(&tss[0][0], &tss[0][0] + 2 * zRND_TSS_COUNT, &d.tss[0][0]);
        d.tex[0] = stageTex[0];
        d.tex[1] = stageTex[1];
        d.blend = blendImmed;
        d.zCmp = zCmp;
        d.zWrite = zWrite;
        d.fog = fog;
        d.fogColor = fogColor;
        d.texFactor = renderState[zRND_RENDERSTATE_TEXTUREFACTOR];
        d.texTrafo[0] = texTrafo[0];
        d.texTrafo[1] = texTrafo[1];
        d.material = material;
        d.vbMode = int(renderState[zRND_RENDERSTATE_VB_MODE]);
        draws.push_back(d);
        return 1;
    }
    // The renderer keeps no pointer to the new buffer, so releasing it is up to the caller.
    zCVertexBuffer* CreateVertexBuffer() override { return new MemVB; }

    // Searches from the newest entry back and returns null if that type was never sent. The
    // pointer leads into the vector, so a later SetTransform can invalidate it; read it before
    // making the camera send more.
    const Trafo* LastTrafo(zTRnd_TrafoType type) const {
        for (auto it = trafos.rbegin(); it != trafos.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
};

// A texture without pixels: it loads when loadable is set.
class TestTexture : public rndstub::StubTexture {
public:
    // The value LoadResourceData returns; with 0 a test gets a texture whose loading fails, and
    // loads still counts the attempt.
    int loadable = 1;
    int loads = 0;
    explicit TestTexture(int loadable_ = 1, bool alpha = false) : loadable(loadable_) { hasAlpha = alpha; }
    int LoadResourceData() override {
        loads++;
        return loadable;
    }
    int ReleaseResourceData() override { return 1; }
};

// Test vobs and views are plain records handed to the camera as opaque pointers.
struct TestVob {
    zMAT4 trafo = zMAT4::s_identity;
    int moves = 0;
};
struct TestView {
    int x = 0, y = 0, w = 0, h = 0;
};

class TestLink : public zCCameraLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return Vob(vob)->trafo; }
    // Counts as a move, unlike SetVobPositionWorld below, so a test can tell a shake's
    // displacement from the return to the saved position.
    void MoveVob(zCVob* vob, const zVEC3& d) override {
        Vob(vob)->trafo.Translate(d);
        Vob(vob)->moves++;
    }
    void SetVobPositionWorld(zCVob* vob, const zVEC3& p) override { Vob(vob)->trafo.SetTranslation(p); }
    void GetViewport(zCViewBase* view, int& x, int& y, int& w, int& h) override {
        // Reads the record afresh on each call, so a test resizes the view by changing its
        // TestView and then having the camera update its viewport.
        const TestView* v = reinterpret_cast<const TestView*>(view);
        x = v->x;
        y = v->y;
        w = v->w;
        h = v->h;
    }
    // Valid only for pointers made by AsVob. The const is cast away because the link's setters
    // write to the record.
    static TestVob* Vob(const zCVob* v) { return reinterpret_cast<TestVob*>(const_cast<zCVob*>(v)); }
};

inline zCVob* AsVob(TestVob& v) {
    return reinterpret_cast<zCVob*>(&v);
}
inline zCViewBase* AsView(TestView& v) {
    return reinterpret_cast<zCViewBase*>(&v);
}

// Installs a renderer, fresh options and a camera link for one test; Restore puts back what was
// there and leaves no active camera.
class CameraEnvironment {
public:
    // Must be paired with Restore: a second Install in between would overwrite the saved pointers
    // with the test's own.
    void Install(zCRenderer& renderer, zCCameraLink& link) {
        savedRenderer = zrenderer;
        zrenderer = &renderer;
        savedOptions = zoptions;
        zoptions = new zCOption();
        zCCameraLink::S_SetActive(&link);
    }
    void Restore() {
        zCCameraLink::S_SetActive(nullptr);
        // Frees the options made by Install, before the global pointer goes back to the saved
        // ones.
        delete zoptions;
        zoptions = savedOptions;
        zrenderer = savedRenderer;
        zCCamera::activeCam = nullptr;
        zCCamera::activeCamPos = zVEC3(0, 0, 0);
    }

private:
    zCRenderer* savedRenderer = nullptr;
    zCOption* savedOptions = nullptr;
};

// Renderer, options, link and log installed for one test.
class CameraTest : public ::testing::Test {
protected:
    RecordingRenderer renderer;
    TestLink link;
    std::vector<std::string> lines;
    CameraEnvironment environment;

    void SetUp() override {
        // Comes first, since a camera reads the renderer's capabilities and the options while it
        // is being constructed.
        environment.Install(renderer, link);
        zerr.SetFilterLevel(10);
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // The listener captures this fixture and appends to its lines, so TearDown has to detach
        // it before the fixture is destroyed.
        zerr.SetLineListener([this](const zSTRING& line) { lines.push_back(line.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        environment.Restore();
    }
    int CountLines(const std::string& text) const { return testsupport::CountContaining(lines, text); }
};

} // namespace camtest
