// The Direct3D 7 device over fixed-function OpenGL. States are kept as Direct3D values and turned into
// OpenGL state at the next draw (only when something changed since the previous draw).
#include "platform/d3d7/d3d7_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifndef GL_DEPTH_CLAMP
// Headers that stop at an early OpenGL lack these tokens. Each guard tests one name and then
// defines its whole group, so a header that already has the tested name keeps its own values.
#define GL_DEPTH_CLAMP 0x864F
#endif
#ifndef GL_MODULATE_ADD_ATI
#define GL_MODULATE_ADD_ATI 0x8744
#endif
#ifndef GL_FOG_DISTANCE_MODE_NV
#define GL_FOG_DISTANCE_MODE_NV 0x855A
#define GL_EYE_RADIAL_NV 0x855B
#define GL_EYE_PLANE_ABSOLUTE_NV 0x855C
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_ARRAY_BUFFER
#define GL_ARRAY_BUFFER 0x8892
#define GL_DYNAMIC_DRAW 0x88E8
#endif
#ifndef GL_FIRST_VERTEX_CONVENTION
#define GL_FIRST_VERTEX_CONVENTION 0x8E4D
#endif

namespace d3d7impl {
namespace {

// Float settings such as fog distances and the mipmap bias travel through the uint32_t state
// arrays as raw bits. Copying the bits gives the float back without a numeric conversion:
// 0x3F800000 becomes 1.0, not 1065353216.
float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A D3DCOLOR is 0xAARRGGBB, while OpenGL wants red first and alpha last. For example 0x80FF0000
// gives {1, 0, 0, 0.502}.
void ColorToFloats(D3DCOLOR c, float out[4]) {
    out[0] = float((c >> 16) & 255) / 255.0f;
    out[1] = float((c >> 8) & 255) / 255.0f;
    out[2] = float(c & 255) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    return m;
}

// Values outside the Direct3D range, zero among them, fall to GL_ALWAYS, so an odd setting lets
// fragments through instead of raising an OpenGL error.
GLenum CompareFunc(uint32_t f) {
    switch (f) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// The two BOTH... blend values set source and destination together and have no single factor here.
// ApplyState splits them before it calls this; an unknown value becomes GL_ONE.
GLenum BlendFactor(uint32_t b) {
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum PrimitiveMode(uint32_t t) {
    switch (t) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

// Counts the whole primitives that n vertices or indices make; leftovers are dropped. Seven
// entries of a triangle list make 2, seven of a strip or fan make 5, and two of either make 0,
// which Draw takes as nothing to do.
uint32_t PrimitiveCount(uint32_t t, uint32_t n) {
    switch (t) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n / 2;
    case D3DPT_LINESTRIP:
        return n >= 2 ? n - 1 : 0;
    case D3DPT_TRIANGLELIST:
        return n / 3;
    default:
        return n >= 3 ? n - 2 : 0;
    }
}

GLint AddressMode(uint32_t a) {
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// One GL texture-environment set-up of a stage (ARB_texture_env_combine).
struct Combine {
    // The third source is read by the three-argument functions, interpolate and modulate-add; the
    // other functions ignore it, so its default does no harm there.
    GLint func = GL_MODULATE;
    GLint src[3] = {GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT};
    GLint op[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
    GLfloat scale = 1;
};

// What a texture unit's environment was last given. ApplyStages builds a wanted EnvState for each
// active unit and sends the parts that differ; valid is false until the first set-up, which makes
// it send everything.
struct EnvState {
    Combine rgb, alpha;
    D3DCOLOR factor = 0;
    float lodBias = 0;
    bool valid = false;
};

// Comparing the scales exactly is fine, because MapOp assigns nothing but 1, 2 and 4.
bool SameCombine(const Combine& a, const Combine& b) {
    return a.func == b.func && a.scale == b.scale && std::equal(a.src, a.src + 3, b.src) &&
           std::equal(a.op, a.op + 3, b.op);
}

struct Arg {
    GLint src, op;
};

// Turns a stage argument into an OpenGL source and operand. The current colour maps to
// GL_PREVIOUS, which on unit 0 is the primary colour, just as Direct3D's current colour at stage 0
// is the diffuse one. The alpha combiner accepts alpha operands alone, so alpha forces them even
// without D3DTA_ALPHAREPLICATE. A complemented, alpha-replicated texture in the colour combiner
// gives GL_TEXTURE with GL_ONE_MINUS_SRC_ALPHA.
Arg MapArg(uint32_t arg, bool alpha) {
    Arg a{GL_PREVIOUS, GL_SRC_COLOR};
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR:
        a.src = GL_PRIMARY_COLOR;
        break;
    case D3DTA_TEXTURE:
        a.src = GL_TEXTURE;
        break;
    case D3DTA_TFACTOR:
        a.src = GL_CONSTANT;
        break;
    default:
        a.src = GL_PREVIOUS;
        break;
    }
    bool inv = (arg & D3DTA_COMPLEMENT) != 0;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        a.op = inv ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        a.op = inv ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    return a;
}

// Translates one Direct3D stage operation into one combiner set-up, for colour or for alpha.
// combine3 says that GL_MODULATE_ADD_ATI can be used, which computes source0 * source2 + source1;
// note that the addend is the middle argument. Without it the three-term operations fall back to a
// near two-term one. With a1 = a2 = 0.5, ADDSMOOTH gives 0.5 * 0.5 + 0.5 = 0.75 with combine3 and
// 0.5 + 0.5 = 1 without.
Combine MapOp(uint32_t op, uint32_t arg1, uint32_t arg2, bool alpha, bool combine3) {
    Combine c;
    Arg a1 = MapArg(arg1, alpha), a2 = MapArg(arg2, alpha);
    GLint srcAlpha = GL_SRC_ALPHA, invAlpha = GL_ONE_MINUS_SRC_ALPHA;
    // Fills the function and the three source and operand pairs but leaves the scale alone, so a
    // doubling or quadrupling case sets c.scale after calling it.
    auto set = [&](GLint func, Arg s0, Arg s1, Arg s2 = Arg{GL_CONSTANT, GL_SRC_ALPHA}) {
        c.func = func;
        c.src[0] = s0.src;
        c.op[0] = s0.op;
        c.src[1] = s1.src;
        c.op[1] = s1.op;
        c.src[2] = s2.src;
        c.op[2] = s2.op;
    };
    auto alphaOf = [&](Arg a, bool inverse) { return Arg{a.src, inverse ? invAlpha : srcAlpha}; };
    // Gives one minus the argument by swapping the operand for its counterpart. An argument that
    // was already complemented turns back into the plain one.
    auto inverseOf = [&](Arg a) {
        Arg r = a;
        if (r.op == GL_SRC_COLOR)
            r.op = GL_ONE_MINUS_SRC_COLOR;
        else if (r.op == GL_ONE_MINUS_SRC_COLOR)
            r.op = GL_SRC_COLOR;
        else if (r.op == GL_SRC_ALPHA)
            r.op = GL_ONE_MINUS_SRC_ALPHA;
        else
            r.op = GL_SRC_ALPHA;
        return r;
    };
    switch (op) {
    // ApplyStages calls this for active stages, and a disabled colour operation ends those, so in
    // practice this is the alpha half of a stage whose colour still runs. Replacing with
    // GL_PREVIOUS hands the earlier alpha on unchanged.
    case D3DTOP_DISABLE:
        set(GL_REPLACE, Arg{GL_PREVIOUS, alpha ? srcAlpha : GL_SRC_COLOR}, a2);
        break;
    case D3DTOP_SELECTARG1:
        set(GL_REPLACE, a1, a2);
        break;
    case D3DTOP_SELECTARG2:
        set(GL_REPLACE, a2, a1);
        break;
    case D3DTOP_MODULATE2X:
        set(GL_MODULATE, a1, a2);
        c.scale = 2;
        break;
    case D3DTOP_MODULATE4X:
        set(GL_MODULATE, a1, a2);
        c.scale = 4;
        break;
    case D3DTOP_ADD:
        set(GL_ADD, a1, a2);
        break;
    case D3DTOP_ADDSIGNED:
        set(GL_ADD_SIGNED, a1, a2);
        break;
    case D3DTOP_ADDSIGNED2X:
        set(GL_ADD_SIGNED, a1, a2);
        c.scale = 2;
        break;
    case D3DTOP_SUBTRACT:
        set(GL_SUBTRACT, a1, a2);
        break;
    // GL_INTERPOLATE computes source0 * source2 + source1 * (1 - source2), so the first argument
    // is the one shown where the blending alpha is 1. The four blend cases differ just in where
    // that alpha comes from.
    case D3DTOP_BLENDDIFFUSEALPHA:
        set(GL_INTERPOLATE, a1, a2, Arg{GL_PRIMARY_COLOR, srcAlpha});
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
        set(GL_INTERPOLATE, a1, a2, Arg{GL_TEXTURE, srcAlpha});
        break;
    case D3DTOP_BLENDFACTORALPHA:
        set(GL_INTERPOLATE, a1, a2, Arg{GL_CONSTANT, srcAlpha});
        break;
    case D3DTOP_BLENDCURRENTALPHA:
        set(GL_INTERPOLATE, a1, a2, Arg{GL_PREVIOUS, srcAlpha});
        break;
    case D3DTOP_DOTPRODUCT3:
        // GL_DOT3_RGBA is a function of the colour combiner alone and writes the dot product to
        // alpha as well. The alpha combiner would reject the token, so it gets a plain modulate,
        // whose result the colour side then overrides.
        if (!alpha) {
            set(GL_DOT3_RGBA, a1, a2);
            break;
        }
        set(GL_MODULATE, a1, a2);
        break;
    case D3DTOP_ADDSMOOTH: // a1 + a2 (1 - a1)
        if (combine3)
            set(GL_MODULATE_ADD_ATI, a2, a1, inverseOf(a1));
        else
            set(GL_ADD, a1, a2);
        break;
    case D3DTOP_BLENDTEXTUREALPHAPM: // a1 + a2 (1 - texture alpha)
        if (combine3)
            set(GL_MODULATE_ADD_ATI, a2, a1, Arg{GL_TEXTURE, invAlpha});
        else
            set(GL_INTERPOLATE, a1, a2, Arg{GL_TEXTURE, srcAlpha});
        break;
    case D3DTOP_MODULATEALPHA_ADDCOLOR: // a1 + a1.alpha a2
        if (combine3 && !alpha)
            set(GL_MODULATE_ADD_ATI, alphaOf(a1, false), a1, a2);
        else
            set(GL_ADD, a1, a2);
        break;
    case D3DTOP_MODULATECOLOR_ADDALPHA: // a1 a2 + a1.alpha
        if (combine3 && !alpha)
            set(GL_MODULATE_ADD_ATI, a1, alphaOf(a1, false), a2);
        else
            set(GL_MODULATE, a1, a2);
        break;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: // a1 + (1 - a1.alpha) a2
        if (combine3 && !alpha)
            set(GL_MODULATE_ADD_ATI, alphaOf(a1, true), a1, a2);
        else
            set(GL_ADD, a1, a2);
        break;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: // (1 - a1) a2 + a1.alpha
        if (combine3 && !alpha)
            set(GL_MODULATE_ADD_ATI, inverseOf(a1), alphaOf(a1, false), a2);
        else
            set(GL_MODULATE, a1, a2);
        break;
    default:
        set(GL_MODULATE, a1, a2);
        break; // MODULATE and the operations OpenGL lacks
    }
    return c;
}

// Sends one combiner set-up to whichever texture unit is active, so the caller must select the
// unit first. The unit must also be in GL_COMBINE mode, which InitGL sets, or these values have no
// effect.
void ApplyCombine(const Combine& c, bool alpha) {
    static const GLenum rgbSrc[3] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
    static const GLenum rgbOp[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum aSrc[3] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
    static const GLenum aOp[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, c.func);
    for (int i = 0; i < 3; ++i) {
        glTexEnvi(GL_TEXTURE_ENV, alpha ? aSrc[i] : rgbSrc[i], c.src[i]);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? aOp[i] : rgbOp[i], c.op[i]);
    }
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, c.scale);
}

// An entry of lights_, whose position is the Direct3D light index. Growing the list leaves gaps
// with set false, and the getters refuse those. An enabled entry is also a set one, since
// LightEnable fills in a default light first.
struct Light {
    D3DLIGHT7 light{};
    bool set = false;
    bool enabled = false;
};

// Bounds the size of lights_, which is resized to index + 1: without a limit, one huge index would
// ask for a huge allocation.
constexpr uint32_t kMaxLightIndex = 4096;
// Screen offset from Direct3D's pixel centres to OpenGL's, in pixels (63/128, not 1/2, so that no centre
// lies exactly on an edge at integer coordinates).
constexpr float kCentre = 63.0f / 128.0f;

} // namespace

// Setters check their input, draw whatever is held back, store the Direct3D value and raise a
// dirty flag. Draw checks the call, has ApplyState turn the stored values into OpenGL state, and
// then either holds the triangles in pending_ or points the arrays and draws. Held triangles rely
// on the state that was applied when the first of them came, so code that alters device values or
// OpenGL bindings must call Changing or FlushPending beforehand.
class Device : public ComObject<IDirect3DDevice7> {
public:
    explicit Device(std::shared_ptr<Core> core);
    ~Device() override;
    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT7* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL7* material) override;
    HRESULT GetMaterial(D3DMATERIAL7* material) override;
    HRESULT SetLight(uint32_t index, const D3DLIGHT7* light) override;
    HRESULT GetLight(uint32_t index, D3DLIGHT7* light) override;
    HRESULT LightEnable(uint32_t index, bool enable) override;
    HRESULT GetLightEnable(uint32_t index, bool* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) override;
    HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) override;
    HRESULT GetTexture(uint32_t stage, IDirectDrawSurface7** texture) override;
    HRESULT PreLoad(IDirectDrawSurface7* texture) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t flags) override;
    HRESULT DrawPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                            uint32_t count, uint32_t flags) override;
    HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                                   uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                   uint32_t flags) override;

    // Draws the triangles held back for one draw call (below), if any. Main thread.
    void FlushPending();

private:
    // vertices are the vertex buffer's from first on, when it is given
    HRESULT Draw(uint32_t type, uint32_t fvf, const uint8_t* vertices, uint32_t vertexCount,
                 const uint16_t* indices, uint32_t indexCount, uint32_t flags, VertexBuffer* vb = nullptr,
                 uint32_t first = 0);
    void InitGL();
    void ApplyState(bool tl, bool hasNormal, bool hasDiffuse, bool noLight);
    void ApplyStages(bool tl);
    void ApplySampler(Surface& root, uint32_t stage);
    void LoadMatrices(bool tl);
    void LoadLights();
    // Where a draw's vertices are: in memory, or also in a buffer object at offset (its copy of cpu).
    struct Vertices {
        const uint8_t* cpu;
        GLuint buffer = 0;
        size_t offset = 0;
    };
    // Vertex buffers drawn from their buffer objects (not while the benchmarks capture the draws:
    // they read the arrays from memory).
    bool Buffered() const { return core_->fn.Buffers() && !g_capturing.load(std::memory_order_relaxed); }
    // Brings the vertex buffer's buffer object up to date for the vertices from first on (copied
    // once per unlock), bound to GL_ARRAY_BUFFER.
    void UploadVB(VertexBuffer& vb, uint32_t first, uint32_t count);
    // Points OpenGL's arrays at the vertices.
    void SetupArrays(uint32_t fvf, const Vertices& in, uint32_t count, uint32_t stride, bool tl);
    void EndArrays(); // no buffer object bound, for whatever draws from memory next
    uint32_t ActiveStages() const;
    // Whether a draw of the primitive joins the held-back triangles or may start them.
    bool Batchable(uint32_t type, uint32_t vertexCount, const uint16_t* indices) const;
    // Whether the bound textures draw as they are (nothing to upload, none being filled).
    bool TexturesAsBound() const;
    void Hold(uint32_t type, uint32_t fvf, const uint8_t* v, uint32_t count, uint32_t stride, uint32_t flags);
    // The corners Hold adds for a draw of the primitive.
    static uint32_t HeldCount(uint32_t type, uint32_t count) {
        // Must agree with what Hold appends, since Draw uses it for the size limit. A list of 7
        // vertices adds 6, a fan or strip of 5 adds 9, and one of 2 adds none; the test for fewer
        // than 3 also keeps count - 2 from wrapping round.
        return type == D3DPT_TRIANGLELIST ? count / 3 * 3 : (count < 3 ? 0 : (count - 2) * 3);
    }
    // Before a state change: what is held back draws with the state it was given under.
    void Changing() {
        // The order matters: at the flush, SetupArrays still reads vp_, rs_ and tss_, so a setter
        // must call this before it writes the new value, not after.
        if (pending_.count) FlushPending();
    }

    std::shared_ptr<Core> core_;
    bool inScene_ = false;
    // Render states by number, as raw 32-bit values; float states hold their bits. GetRenderState
    // returns them just as they were given.
    uint32_t rs_[D3DRENDERSTATE_COUNT] = {};
    uint32_t tss_[D3DMAXTEXTURESTAGES][D3DTSS_COUNT] = {};
    D3DMATRIX world_ = Identity(), view_ = Identity(), proj_ = Identity(), tex_[D3DMAXTEXTURESTAGES];
    D3DVIEWPORT7 vp_{};
    D3DMATERIAL7 material_{};
    std::vector<Light> lights_;
    // Each pointer that is not null owns a reference, taken in SetTexture and given back when it
    // is replaced or when the device is destroyed.
    Surface* textures_[D3DMAXTEXTURESTAGES] = {};

    // What the GL state was last built from.
    bool stateDirty_ = true;
    bool matricesDirty_ = true;
    bool lightsDirty_ = true;
    // Compared with the coming draw's kind in ApplyState. The start value of -1 matches no real
    // kind, so the first draw sets everything up.
    int lastKind_ = -1; // bits: 1 pre-transformed, 2 normal, 4 diffuse, 8 no light
    EnvState env_[D3DMAXTEXTURESTAGES];
    // Each unit's enables, coordinate generation and texture matrix as last set: loading a
    // matrix, even the same one, marks OpenGL's transform state changed, and the next draw pays
    // for taking it up again.
    struct UnitGL {
        bool valid = false;       // enabled and genMode are what OpenGL has
        bool matrixKnown = false; // matrix is what OpenGL has
        bool enabled = false;
        GLint genMode = 0;
        float matrix[16] = {};
    };
    UnitGL unit_[D3DMAXTEXTURESTAGES];
    // Scratch arrays for converted vertex data. OpenGL reads them at the draw call, so they have
    // to stay untouched between SetupArrays and that call; as members they also keep their
    // capacity from draw to draw.
    std::vector<float> pos_, fog_;
    std::vector<uint8_t> color_, specular_;

    // Small triangle draws in a row with one state, vertex format and flags, held back as one
    // triangle list (fans and strips unrolled in their own order) and drawn as one call: at the
    // next state change, clear, read-back, present or other draw, or when it has grown large.
    // The state was applied when the first of them came; nothing changes it while they wait.
    // Lists of a vertex buffer that follow one another in it are held as its range (vb, which is
    // held referenced, from first on), the rest as copies in bytes.
    struct Pending {
        // A count of zero means nothing is held, and then the other fields mean nothing.
        uint32_t fvf = 0, flags = 0, stride = 0, count = 0;
        bool tl = false;
        std::vector<uint8_t> bytes;
        VertexBuffer* vb = nullptr;
        uint32_t first = 0;
    };
    Pending pending_;
    // The largest draw that may join, a fan or strip of 2048 vertices, unrolls to (2048 - 2) * 3 =
    // 6138 corners. That fits in kBatchMax, so the first draw of a batch needs no size check, and
    // two such draws make 12276 and still fit.
    static constexpr uint32_t kBatchMaxDraw = 2048; // vertices of a draw that may join (the render
                                                    // manager's batches of world polygons among them)
    static constexpr uint32_t kBatchMax = 12288;    // vertices held back at most
};

// Fills in the state a new Direct3D device starts with, then sets up the OpenGL side. The dirty
// flags start out true, so the first draw sends these values even if the program sets none of
// them.
Device::Device(std::shared_ptr<Core> core) : core_(std::move(core)) {
    // Stores a float's bits in a state slot, the reverse of AsFloat.
    auto f = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    uint32_t* r = rs_;
    r[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    r[D3DRENDERSTATE_ZENABLE] = D3DZB_TRUE;
    r[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    r[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    r[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    r[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    r[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    r[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    r[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    r[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    r[D3DRENDERSTATE_FOGEND] = f(1.0f);
    r[D3DRENDERSTATE_FOGDENSITY] = f(1.0f);
    r[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
    r[D3DRENDERSTATE_CLIPPING] = 1;
    r[D3DRENDERSTATE_LIGHTING] = 1;
    r[D3DRENDERSTATE_COLORVERTEX] = 1;
    r[D3DRENDERSTATE_LOCALVIEWER] = 1;
    r[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    r[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    for (uint32_t s = 0; s < D3DMAXTEXTURESTAGES; ++s) {
        uint32_t* t = tss_[s];
        // Stage 0 starts as texture times current colour and the later ones as disabled, so
        // ActiveStages reports one stage until the program turns on more.
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_ADDRESS] = t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        t[D3DTSS_MINFILTER] = D3DTFN_POINT;
        t[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        tex_[s] = Identity();
    }
    // The viewport starts as the whole target with the full depth range. The material starts with
    // white diffuse and ambient, and its other fields stay zero.
    vp_ = D3DVIEWPORT7{0, 0, core_->width, core_->height, 0.0f, 1.0f};
    material_.dcvDiffuse = {1, 1, 1, 1};
    material_.dcvAmbient = {1, 1, 1, 1};
    InitGL();
}

Device::~Device() {
    // The count is cleared before the references are let go, so should a Release lead to
    // Core::FlushDraws, FlushPending finds nothing to draw with half-destroyed state.
    pending_.count = 0; // a device let go mid-frame draws nothing more
    if (pending_.vb) pending_.vb->Release();
    pending_.vb = nullptr;
    for (Surface*& t : textures_)
        if (t) {
            t->Release();
            t = nullptr;
        }
    // The core may already point at another device, since CreateDevice overwrites the pointer.
    // Only this device's own entry is cleared.
    if (core_->device == this) core_->device = nullptr;
}

// Sets the OpenGL values that ApplyState takes for granted and does not send again. It runs at
// construction and once more when ApplyState finds that something else has used the context.
void Device::InitGL() {
    core_->MakeCurrent();
    if (core_->fn.ProvokingVertex)
        core_->fn.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // Direct3D flat shading
    glFrontFace(GL_CCW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Puts the units in combine mode, without which the sources and operands from MapOp would be
    // ignored. Unit 0 is made active again at the end, as the rest of the device expects.
    for (int u = 0; u < core_->info.textureUnits; ++u) {
        core_->fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    core_->fn.ActiveTexture(GL_TEXTURE0);
}

// Counts stages up to the first disabled colour operation, at most one per texture unit. Colour
// operations of MODULATE, ADD, DISABLE, MODULATE give 2, because a disabled stage cuts off the
// ones after it. The loop relies on textureUnits being no larger than D3DMAXTEXTURESTAGES, the
// size of tss_.
uint32_t Device::ActiveStages() const {
    uint32_t n = 0;
    while (n < uint32_t(core_->info.textureUnits) && tss_[n][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++n;
    return n;
}

// ---- State setters ----

HRESULT Device::GetCaps(D3DDEVICEDESC7* desc) {
    return Traced(
        "GetCaps", [] { return std::string("GetCaps Device"); },
        [&]() -> HRESULT {
            if (!desc) return DDERR_INVALIDPARAMS;
            if (core_->dead) return D3DERR_DEVICEGONE;
            *desc = DeviceCaps(core_->info, core_->hardwareTnL);
            return D3D_OK;
        });
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
    return Traced(
        "EnumTextureFormats", [] { return std::string("EnumTextureFormats"); },
        [&]() -> HRESULT {
            if (!callback) return DDERR_INVALIDPARAMS;
            if (core_->dead) return D3DERR_DEVICEGONE;
            std::vector<Pf> list = {Pf::ARGB1555, Pf::ARGB4444, Pf::RGB565, Pf::XRGB1555,
                                    Pf::ARGB8888, Pf::XRGB8888, Pf::PAL8};
            // Compressed formats are offered just where the driver can take them, after the plain
            // ones. The callback can end the listing early by returning D3DENUMRET_CANCEL, which
            // still counts as success.
            if (core_->info.s3tc) list.insert(list.end(), {Pf::DXT1, Pf::DXT3, Pf::DXT5});
            for (Pf pf : list) {
                DDPIXELFORMAT f = DDFromPf(pf);
                if (callback(&f, context) == D3DENUMRET_CANCEL) break;
            }
            return D3D_OK;
        });
}

HRESULT Device::BeginScene() {
    return Traced(
        "BeginScene", [] { return std::string("BeginScene"); },
        [&]() -> HRESULT {
            if (HRESULT hr = core_->Usable()) return hr;
            if (inScene_) return D3DERR_SCENE_IN_SCENE;
            // FlushPending makes the context current too, but just when it has something to draw,
            // so MakeCurrent is still needed before the queued textures are deleted.
            Changing();
            inScene_ = true;
            core_->MakeCurrent();
            core_->DeletePendingTextures();
            return D3D_OK;
        });
}

HRESULT Device::EndScene() {
    return Traced(
        "EndScene", [] { return std::string("EndScene"); },
        [&]() -> HRESULT {
            if (HRESULT hr = core_->Usable()) return hr;
            if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
            // The batch ends with the scene, while the state it was given under is still in place.
            Changing();
            inScene_ = false;
            return D3D_OK;
        });
}

namespace {
std::string ClearFlagsText(uint32_t f) {
    std::string s;
    if (f & D3DCLEAR_TARGET) s += "TARGET";
    if (f & D3DCLEAR_ZBUFFER) s += s.empty() ? "ZBUFFER" : "|ZBUFFER";
    if (f & D3DCLEAR_STENCIL) s += s.empty() ? "STENCIL" : "|STENCIL";
    return s.empty() ? "0" : s;
}
} // namespace

HRESULT Device::Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                      uint32_t stencil) {
    return Traced(
        "Clear",
        [&] {
            return Fmt("Clear count=%u flags=%s color=0x%08X z=%g stencil=%u", count,
                       ClearFlagsText(flags).c_str(), color, z, stencil);
        },
        [&]() -> HRESULT {
            if (HRESULT hr = core_->Usable()) return hr;
            // Unknown flag bits are refused, as is a rectangle count without rectangles;
            // rectangles with a count of zero are ignored and the whole viewport is cleared.
            if ((count && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
                return DDERR_INVALIDPARAMS;
            RECT view{int32_t(vp_.dwX), int32_t(vp_.dwY), int32_t(vp_.dwX + vp_.dwWidth),
                      int32_t(vp_.dwY + vp_.dwHeight)};
            if (count == 0) {
                core_->ClearRect(&view, flags, color, z, stencil);
                return D3D_OK;
            }
            for (uint32_t i = 0; i < count; ++i) {
                // A clear stays inside the viewport, so each rectangle is cut to it. With a
                // viewport from 100 to 300 across, a rectangle from 50 to 200 is cleared from 100
                // to 200.
                RECT r{std::max(rects[i].left, view.left), std::max(rects[i].top, view.top),
                       std::min(rects[i].right, view.right), std::min(rects[i].bottom, view.bottom)};
                core_->ClearRect(&r, flags, color, z, stencil);
            }
            return D3D_OK;
        });
}

HRESULT Device::SetViewport(const D3DVIEWPORT7* v) {
    return Traced(
        "SetViewport",
        [&] {
            return v ? Fmt("SetViewport %u %u %u %u %g %g", v->dwX, v->dwY, v->dwWidth, v->dwHeight,
                           v->dvMinZ, v->dvMaxZ)
                     : std::string("SetViewport null");
        },
        [&]() -> HRESULT {
            if (!v) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            // The sums are made in 64 bits because an offset of 0xFFFFFFFF plus a width of 1 would
            // wrap to 0 and pass. The depth test asks for the good case and negates it, so a NaN,
            // which fails each comparison, is refused too.
            if (v->dwWidth == 0 || v->dwHeight == 0 || uint64_t(v->dwX) + v->dwWidth > core_->width ||
                uint64_t(v->dwY) + v->dwHeight > core_->height ||
                !(v->dvMinZ >= 0 && v->dvMaxZ <= 1 && v->dvMinZ <= v->dvMaxZ))
                return DDERR_INVALIDPARAMS;
            if (std::memcmp(&vp_, v, sizeof vp_) == 0) return D3D_OK;
            // Pre-transformed vertices are held in screen coordinates and converted with vp_ at
            // the flush. Storing the new viewport first would put them in the wrong place.
            Changing();
            vp_ = *v;
            // The projection holds a pixel shift that depends on the viewport's size, so the
            // matrices have to be rebuilt along with the state.
            matricesDirty_ = stateDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetViewport(D3DVIEWPORT7* v) {
    if (!v) return DDERR_INVALIDPARAMS;
    *v = vp_;
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m) {
    return Traced(
        "SetTransform",
        [&] {
            if (!m) return Fmt("SetTransform %s null", TransformName(type));
            std::string s = Fmt("SetTransform %s [", TransformName(type));
            for (int r = 0; r < 4; ++r)
                s += Fmt("%s%g %g %g %g", r ? " | " : "", m->m[r][0], m->m[r][1], m->m[r][2], m->m[r][3]);
            return s + "]";
        },
        [&]() -> HRESULT {
            if (!m) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            // The type is checked before Changing, so a call that is going to fail does not break
            // up the batch.
            if (type != D3DTRANSFORMSTATE_WORLD && type != D3DTRANSFORMSTATE_VIEW &&
                type != D3DTRANSFORMSTATE_PROJECTION &&
                (type < D3DTRANSFORMSTATE_TEXTURE0 || type > D3DTRANSFORMSTATE_TEXTURE7))
                return DDERR_INVALIDPARAMS;
            Changing();
            switch (type) {
            case D3DTRANSFORMSTATE_WORLD:
                world_ = *m;
                break;
            case D3DTRANSFORMSTATE_VIEW:
                view_ = *m;
                break;
            case D3DTRANSFORMSTATE_PROJECTION:
                proj_ = *m;
                break;
            default:
                if (type < D3DTRANSFORMSTATE_TEXTURE0 || type > D3DTRANSFORMSTATE_TEXTURE7)
                    return DDERR_INVALIDPARAMS;
                tex_[type - D3DTRANSFORMSTATE_TEXTURE0] = *m;
                break;
            }
            // Unlike SetRenderState, this does not look for an unchanged matrix: setting the same
            // one again still ends the batch and reloads. Texture matrices are compared later, in
            // ApplyStages.
            matricesDirty_ = stateDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* m) {
    if (!m) return DDERR_INVALIDPARAMS;
    switch (type) {
    case D3DTRANSFORMSTATE_WORLD:
        *m = world_;
        return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW:
        *m = view_;
        return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION:
        *m = proj_;
        return D3D_OK;
    default:
        if (type < D3DTRANSFORMSTATE_TEXTURE0 || type > D3DTRANSFORMSTATE_TEXTURE7)
            return DDERR_INVALIDPARAMS;
        *m = tex_[type - D3DTRANSFORMSTATE_TEXTURE0];
        return D3D_OK;
    }
}

HRESULT Device::SetMaterial(const D3DMATERIAL7* mat) {
    return Traced(
        "SetMaterial",
        [&] {
            if (!mat) return std::string("SetMaterial null");
            auto c = [](const D3DCOLORVALUE& v) { return Fmt("(%g %g %g %g)", v.r, v.g, v.b, v.a); };
            return "SetMaterial diffuse=" + c(mat->dcvDiffuse) + " ambient=" + c(mat->dcvAmbient) +
                   " specular=" + c(mat->dcvSpecular) + " emissive=" + c(mat->dcvEmissive) +
                   Fmt(" power=%g", mat->dvPower);
        },
        [&]() -> HRESULT {
            if (!mat) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            Changing();
            material_ = *mat;
            stateDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetMaterial(D3DMATERIAL7* mat) {
    if (!mat) return DDERR_INVALIDPARAMS;
    *mat = material_;
    return D3D_OK;
}

HRESULT Device::SetLight(uint32_t index, const D3DLIGHT7* l) {
    return Traced(
        "SetLight",
        [&] {
            if (!l) return Fmt("SetLight %u null", index);
            static const char* types[] = {"?", "POINT", "SPOT", "DIRECTIONAL"};
            return Fmt(
                "SetLight %u %s diffuse=(%g %g %g) pos=(%g %g %g) dir=(%g %g %g) range=%g att=(%g %g %g)",
                index, l->dltType <= 3 ? types[l->dltType] : "?", l->dcvDiffuse.r, l->dcvDiffuse.g,
                l->dcvDiffuse.b, l->dvPosition.x, l->dvPosition.y, l->dvPosition.z, l->dvDirection.x,
                l->dvDirection.y, l->dvDirection.z, l->dvRange, l->dvAttenuation0, l->dvAttenuation1,
                l->dvAttenuation2);
        },
        [&]() -> HRESULT {
            if (!l || index >= kMaxLightIndex) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            if (l->dltType < D3DLIGHT_POINT || l->dltType > D3DLIGHT_DIRECTIONAL) return DDERR_INVALIDPARAMS;
            Changing();
            // Light numbers may have gaps. Setting light 5 on an empty list makes six entries, of
            // which 0 to 4 stay unset and disabled.
            if (lights_.size() <= index) lights_.resize(index + 1);
            lights_[index].light = *l;
            lights_[index].set = true;
            lightsDirty_ = stateDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetLight(uint32_t index, D3DLIGHT7* l) {
    if (!l || index >= lights_.size() || !lights_[index].set) return DDERR_INVALIDPARAMS;
    *l = lights_[index].light;
    return D3D_OK;
}

HRESULT Device::LightEnable(uint32_t index, bool enable) {
    return Traced(
        "LightEnable", [&] { return Fmt("LightEnable %u %d", index, enable ? 1 : 0); },
        [&]() -> HRESULT {
            if (index >= kMaxLightIndex) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            Changing();
            if (lights_.size() <= index) lights_.resize(index + 1);
            Light& l = lights_[index];
            // This happens even when the call turns the light off, so afterwards GetLight and
            // GetLightEnable succeed for that index.
            if (!l.set) { // enabling an unset light makes a white directional light along +z
                l.light = D3DLIGHT7{};
                l.light.dltType = D3DLIGHT_DIRECTIONAL;
                l.light.dcvDiffuse = {1, 1, 1, 0};
                l.light.dvDirection = {0, 0, 1};
                l.set = true;
            }
            l.enabled = enable;
            lightsDirty_ = stateDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetLightEnable(uint32_t index, bool* enable) {
    if (!enable || index >= lights_.size() || !lights_[index].set) return DDERR_INVALIDPARAMS;
    *enable = lights_[index].enabled;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    return Traced(
        "SetRenderState",
        [&] {
            const char* name = RenderStateName(state);
            std::string n = name ? name : Fmt("%u", uint32_t(state));
            switch (state) {
            case D3DRENDERSTATE_FOGSTART:
            case D3DRENDERSTATE_FOGEND:
            case D3DRENDERSTATE_FOGDENSITY:
                return Fmt("SetRenderState %s %g", n.c_str(), AsFloat(value));
            case D3DRENDERSTATE_FOGCOLOR:
            case D3DRENDERSTATE_AMBIENT:
            case D3DRENDERSTATE_TEXTUREFACTOR:
                return Fmt("SetRenderState %s 0x%08X", n.c_str(), value);
            default:
                return Fmt("SetRenderState %s %u", n.c_str(), value);
            }
        },
        [&]() -> HRESULT {
            if (state >= D3DRENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            // Compares raw bits, so repeating a value costs nothing and leaves the held-back
            // triangles waiting.
            if (rs_[state] == value) return D3D_OK; // nothing of the GL state changes
            Changing();
            rs_[state] = value;
            stateDirty_ = true;
            // LoadMatrices skips the lights while lighting is off, and changes made in that time
            // never reach OpenGL. Marking them dirty here makes the next lit draw load them.
            if (state == D3DRENDERSTATE_LIGHTING || state == D3DRENDERSTATE_AMBIENT) lightsDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
    if (!value || state >= D3DRENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
    *value = rs_[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
    return Traced(
        "SetTextureStageState",
        [&] {
            const char* name = StageStateName(state);
            std::string n = name ? name : Fmt("%u", uint32_t(state));
            if (state == D3DTSS_MIPMAPLODBIAS)
                return Fmt("SetTextureStageState %u %s %g", stage, n.c_str(), AsFloat(value));
            if (state == D3DTSS_TEXCOORDINDEX || state == D3DTSS_BORDERCOLOR)
                return Fmt("SetTextureStageState %u %s 0x%X", stage, n.c_str(), value);
            return Fmt("SetTextureStageState %u %s %u", stage, n.c_str(), value);
        },
        [&]() -> HRESULT {
            if (stage >= D3DMAXTEXTURESTAGES || state == 0 || state >= D3DTSS_COUNT)
                return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            uint32_t* t = tss_[stage];
            // D3DTSS_ADDRESS also writes the U and V modes, so its own value being unchanged is
            // not enough to stop here. After ADDRESS = WRAP and ADDRESSU = CLAMP, setting ADDRESS
            // = WRAP again must put U back to WRAP.
            if (t[state] == value &&
                (state != D3DTSS_ADDRESS || (t[D3DTSS_ADDRESSU] == value && t[D3DTSS_ADDRESSV] == value)))
                return D3D_OK;
            Changing();
            tss_[stage][state] = value;
            if (state == D3DTSS_ADDRESS) tss_[stage][D3DTSS_ADDRESSU] = tss_[stage][D3DTSS_ADDRESSV] = value;
            stateDirty_ = true;
            return D3D_OK;
        });
}

HRESULT Device::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) {
    if (!value || stage >= D3DMAXTEXTURESTAGES || state == 0 || state >= D3DTSS_COUNT)
        return DDERR_INVALIDPARAMS;
    *value = tss_[stage][state];
    return D3D_OK;
}

HRESULT Device::SetTexture(uint32_t stage, IDirectDrawSurface7* texture) {
    Surface* s = texture ? dynamic_cast<Surface*>(texture) : nullptr;
    return Traced(
        "SetTexture", [&] { return Fmt("SetTexture %u %s", stage, s ? s->Label().c_str() : "null"); },
        [&]() -> HRESULT {
            if (stage >= D3DMAXTEXTURESTAGES) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            // The cast gives null for a surface that is not this library's own, and that is told
            // apart from a null texture, which is allowed and empties the stage.
            if (texture && (!s || s->kind != SurfKind::Memory)) return DDERR_INVALIDOBJECT;
            if (s && !(s->caps.dwCaps & DDSCAPS_TEXTURE)) return DDERR_INVALIDCAPS;
            if (textures_[stage] == s) return D3D_OK;
            Changing();
            // The new reference is taken before the old one is let go. The held-back draws have
            // already gone out by then, so they used the texture that was bound when they came.
            if (s) s->AddRef();
            if (textures_[stage]) textures_[stage]->Release();
            textures_[stage] = s;
            stateDirty_ = true;
            return D3D_OK;
        });
}

// The caller gets a reference of its own and must release it. An empty stage gives null and still
// returns D3D_OK.
HRESULT Device::GetTexture(uint32_t stage, IDirectDrawSurface7** texture) {
    if (!texture || stage >= D3DMAXTEXTURESTAGES) return DDERR_INVALIDPARAMS;
    *texture = textures_[stage];
    if (textures_[stage]) textures_[stage]->AddRef();
    return D3D_OK;
}

HRESULT Device::PreLoad(IDirectDrawSurface7* texture) {
    Surface* s = texture ? dynamic_cast<Surface*>(texture) : nullptr;
    return Traced(
        "PreLoad", [&] { return Fmt("PreLoad %s", s ? s->Label().c_str() : "null"); },
        [&]() -> HRESULT {
            if (!s || s->kind != SurfKind::Memory) return DDERR_INVALIDPARAMS;
            if (HRESULT hr = core_->Usable()) return hr;
            // Binding here replaces what unit 0 has bound, and held-back triangles would otherwise
            // be drawn with this texture.
            Changing();
            core_->MakeCurrent();
            core_->fn.ActiveTexture(GL_TEXTURE0);
            s->Bind(*core_);
            stateDirty_ = true; // unit 0's binding changed behind the state
            return D3D_OK;
        });
}

// ---- Drawing ----

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                              uint32_t flags) {
    return Traced(
        "DrawPrimitive",
        [&] {
            return Fmt("DrawPrimitive %s fvf=%s verts=%u", PrimitiveName(type), FvfText(fvf).c_str(), count);
        },
        [&]() -> HRESULT {
            return Draw(type, fvf, static_cast<const uint8_t*>(vertices), count, nullptr, 0, flags);
        });
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices,
                                     uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                     uint32_t flags) {
    return Traced(
        "DrawIndexedPrimitive",
        [&] {
            return Fmt("DrawIndexedPrimitive %s fvf=%s verts=%u indices=%u", PrimitiveName(type),
                       FvfText(fvf).c_str(), vertexCount, indexCount);
        },
        [&]() -> HRESULT {
            if (!indices && indexCount) return DDERR_INVALIDPARAMS;
            return Draw(type, fvf, static_cast<const uint8_t*>(vertices), vertexCount,
                        indices ? indices : nullptr, indexCount, flags);
        });
}

HRESULT Device::DrawPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                                uint32_t count, uint32_t flags) {
    VertexBuffer* vb = buffer ? dynamic_cast<VertexBuffer*>(buffer) : nullptr;
    return Traced(
        "DrawPrimitiveVB",
        [&] {
            return Fmt("DrawPrimitiveVB %s VB %u start=%u count=%u", PrimitiveName(type), vb ? vb->id : 0,
                       start, count);
        },
        [&]() -> HRESULT {
            if (!vb) return DDERR_INVALIDPARAMS;
            if (vb->locked) return D3DERR_VERTEXBUFFERLOCKED;
            // Added in 64 bits, so a start near the top of the 32-bit range cannot wrap round and
            // pass.
            if (uint64_t(start) + count > vb->count) return DDERR_INVALIDPARAMS;
            // The pointer already stands at vertex start, while vb and start are passed along so
            // that Draw can use the buffer object instead of this memory.
            return Draw(type, vb->fvf, vb->data.data() + size_t(start) * vb->stride, count, nullptr, 0, flags,
                        vb, start);
        });
}

HRESULT Device::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       uint32_t flags) {
    VertexBuffer* vb = buffer ? dynamic_cast<VertexBuffer*>(buffer) : nullptr;
    return Traced(
        "DrawIndexedPrimitiveVB",
        [&] {
            return Fmt("DrawIndexedPrimitiveVB %s VB %u start=%u verts=%u indices=%u", PrimitiveName(type),
                       vb ? vb->id : 0, start, vertexCount, indexCount);
        },
        [&]() -> HRESULT {
            if (!vb || (!indices && indexCount)) return DDERR_INVALIDPARAMS;
            if (vb->locked) return D3DERR_VERTEXBUFFERLOCKED;
            // The range checked here is the one the indices count from: index 0 means vertex
            // start, and Draw checks the indices against vertexCount.
            if (uint64_t(start) + vertexCount > vb->count) return DDERR_INVALIDPARAMS;
            return Draw(type, vb->fvf, vb->data.data() + size_t(start) * vb->stride, vertexCount, indices,
                        indexCount, flags, vb, start);
        });
}

// The one path behind the four draw calls. It checks the call, then tries to add it to the
// held-back triangles; failing that, it draws those, applies the state, and either starts a new
// batch or draws at once. A held draw returns D3D_OK before OpenGL has seen its triangles.
HRESULT Device::Draw(uint32_t type, uint32_t fvf, const uint8_t* v, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount, uint32_t flags, VertexBuffer* vb,
                     uint32_t first) {
    if (HRESULT hr = core_->Usable()) return hr;
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
    uint32_t stride = D3DFVFVertexSize(fvf);
    if (stride == 0) return D3DERR_INVALIDVERTEXFORMAT;
    if (vertexCount && !v) return DDERR_INVALIDPARAMS;
    // OpenGL would read beyond the vertex array for an index that is too large. The check stops at
    // the first such index and records which one it was.
    if (indices) {
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) {
                SetDetail(Fmt("index %u is %u, beyond the %u vertices", i, indices[i], vertexCount));
                return DDERR_INVALIDPARAMS;
            }
    }
    uint32_t n = indices ? indexCount : vertexCount;
    // Too few vertices for one primitive is a success that draws nothing. It also means that a
    // held draw adds at least three corners, so pending_.count really does tell whether a batch is
    // open.
    if (PrimitiveCount(type, n) == 0) return D3D_OK;
    bool tl = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    const bool batchable = Batchable(type, vertexCount, indices);
    const bool buffered = Buffered();
    // a list of a vertex buffer is held as its range of the buffer object (its colours as they
    // are there: OpenGL takes them in Direct3D's order)
    const bool asRange = batchable && vb && buffered && !tl && core_->info.bgra && type == D3DPT_TRIANGLELIST;
    // To join, a draw must need no OpenGL change whatever: same format and flags, no dirty state,
    // room left, and textures that need no upload. A batch is either a range of one vertex buffer
    // or a set of copies, and the two do not mix. A range has to go on exactly where it ended: one
    // held from vertex 300 with 600 vertices is joined by a draw that starts at 900.
    if (pending_.count) {
        if (batchable && fvf == pending_.fvf && flags == pending_.flags && !stateDirty_ && !matricesDirty_ &&
            pending_.count + HeldCount(type, vertexCount) <= kBatchMax && TexturesAsBound() &&
            (pending_.vb ? asRange && vb == pending_.vb && first == pending_.first + pending_.count
                         : !asRange)) {
            if (asRange) {
                // after the held range: uploading it leaves what is held as it was
                UploadVB(*vb, first, HeldCount(type, vertexCount));
                pending_.count += HeldCount(type, vertexCount);
            } else {
                Hold(type, fvf, v, vertexCount, stride, flags);
            }
            return D3D_OK;
        }
        FlushPending();
    }
    core_->MakeCurrent();
    // The state is applied now even if the triangles are going to be held, because FlushPending
    // does not apply it.
    ApplyState(tl, (fvf & D3DFVF_NORMAL) != 0, (fvf & D3DFVF_DIFFUSE) != 0, (flags & D3DDP_DONOTLIGHT) != 0);
    if (asRange) {
        UploadVB(*vb, first, HeldCount(type, vertexCount));
        // Keeps the vertex buffer alive until FlushPending has drawn from it, in case the program
        // releases it in the meantime.
        vb->AddRef();
        Pending& p = pending_;
        p.fvf = fvf;
        p.flags = flags;
        p.stride = stride;
        p.tl = false;
        p.vb = vb;
        p.first = first;
        p.count = HeldCount(type, vertexCount);
        return D3D_OK;
    }
    if (batchable) {
        Hold(type, fvf, v, vertexCount, stride, flags);
        return D3D_OK;
    }
    // From here the draw goes out at once, from memory unless a buffer object is filled in below.
    Vertices in{v};
    // (pre-transformed vertices are converted at every draw: from their buffer object besides,
    // the software rasteriser drew them slower)
    if (vb && buffered && !tl) {
        UploadVB(*vb, first, vertexCount);
        in.buffer = vb->glBuffer;
        in.offset = size_t(first) * stride;
    }
    SetupArrays(fvf, in, vertexCount, stride, tl);
    // Capturing reads the arrays just set up, so it comes after SetupArrays and before the scratch
    // arrays can be reused.
    if (g_capturing.load(std::memory_order_relaxed)) CaptureDraw(PrimitiveMode(type), GLsizei(n), indices);
    if (indices)
        glDrawElements(PrimitiveMode(type), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    else
        glDrawArrays(PrimitiveMode(type), 0, GLsizei(vertexCount));
    EndArrays();
    return D3D_OK;
}

// Leaves the buffer object bound whichever way it returns. vb.valid lists the vertex ranges, as
// first and one past the last, whose copies in the buffer object match memory; a range inside one
// of them is not copied again.
void Device::UploadVB(VertexBuffer& vb, uint32_t first, uint32_t count) {
    const GLFuncs& fn = core_->fn;
    // Read before the data is copied and stored as glVersion. Should the version move on after
    // this point, the next call sees a difference and copies again.
    const uint32_t version = vb.version.load(std::memory_order_acquire);
    // A buffer name belongs to the context it was made in. After a new context the generation
    // differs, so the old name is queued for deletion under its own generation and a new object is
    // made.
    if (!vb.glBuffer || vb.glGeneration != core_->generation) {
        QueueBufferDelete(vb.glBuffer, vb.glGeneration); // an older context's
        fn.GenBuffers(1, &vb.glBuffer);
        vb.glGeneration = core_->generation;
        fn.BindBuffer(GL_ARRAY_BUFFER, vb.glBuffer);
        // Reserves room for the whole vertex buffer without filling it. Parts are copied as draws
        // ask for them, so no range is valid yet.
        fn.BufferData(GL_ARRAY_BUFFER, std::ptrdiff_t(vb.data.size()), nullptr, GL_DYNAMIC_DRAW);
        vb.valid.clear();
    } else {
        fn.BindBuffer(GL_ARRAY_BUFFER, vb.glBuffer);
    }
    // The contents have changed since the last copy, so no earlier range can be relied on.
    if (version != vb.glVersion) vb.valid.clear();
    vb.glVersion = version;
    std::pair<uint32_t, uint32_t> range{first, first + count};
    for (const auto& r : vb.valid)
        if (r.first <= range.first && range.second <= r.second) return;
    fn.BufferSubData(GL_ARRAY_BUFFER, std::intptr_t(size_t(first) * vb.stride),
                     std::ptrdiff_t(size_t(count) * vb.stride), vb.data.data() + size_t(first) * vb.stride);
    // the ranges it touches or overlaps become one
    std::vector<std::pair<uint32_t, uint32_t>> kept;
    // Ranges that merely touch are merged as well, which keeps the list short. With 0-30 and 60-90
    // valid, uploading 30-60 first grows to 0-60 and then to 0-90, leaving one range. The list is
    // sorted, so one pass finds each neighbour.
    for (const auto& r : vb.valid) {
        if (r.second < range.first || r.first > range.second) {
            kept.push_back(r);
        } else {
            range.first = std::min(range.first, r.first);
            range.second = std::max(range.second, r.second);
        }
    }
    // Put in at its sorted place, as the merging pass relies on the order.
    kept.insert(std::lower_bound(kept.begin(), kept.end(), range), range);
    vb.valid.swap(kept);
}

void Device::EndArrays() {
    // The function pointer is null where buffer objects are missing, and then nothing can be
    // bound.
    if (core_->fn.BindBuffer) core_->fn.BindBuffer(GL_ARRAY_BUFFER, 0);
}

bool Device::Batchable(uint32_t type, uint32_t vertexCount, const uint16_t* indices) const {
    // Flat shading colours a triangle by a corner that unrolling could move; lines and points,
    // outlines and indexed draws go as they come.
    return !indices && vertexCount <= kBatchMaxDraw &&
           (type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLEFAN || type == D3DPT_TRIANGLESTRIP) &&
           rs_[D3DRENDERSTATE_SHADEMODE] != D3DSHADE_FLAT && rs_[D3DRENDERSTATE_FILLMODE] == D3DFILL_SOLID;
}

// A texture whose contents have changed must be uploaded before the new draw, but the triangles
// already held were meant to show the old contents. Returning false makes Draw flush them first.
// An empty stage needs no check, as it samples the white texture.
bool Device::TexturesAsBound() const {
    const uint32_t active = ActiveStages();
    for (int u = 0; u < core_->info.textureUnits && uint32_t(u) < active; ++u)
        if (textures_[u] && !textures_[u]->BoundAsIs(*core_)) return false;
    return true;
}

// Appends the draw's triangles to pending_.bytes in their own vertex format; conversion waits for
// the flush. The first draw of a batch sets the format and empties the bytes of the last one, and
// Draw has made sure that later ones match.
void Device::Hold(uint32_t type, uint32_t fvf, const uint8_t* v, uint32_t count, uint32_t stride,
                  uint32_t flags) {
    Pending& p = pending_;
    if (!p.count) {
        p.fvf = fvf;
        p.flags = flags;
        p.stride = stride;
        p.tl = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        p.bytes.clear();
    }
    auto put = [&](uint32_t i) {
        const uint8_t* src = v + size_t(i) * stride;
        p.bytes.insert(p.bytes.end(), src, src + stride);
    };
    uint32_t added = 0;
    if (type == D3DPT_TRIANGLELIST) {
        // Leftover vertices are cut off, since otherwise the next draw's first corner would
        // complete a triangle with them: 7 vertices add 6.
        added = count / 3 * 3;
        p.bytes.insert(p.bytes.end(), v, v + size_t(added) * stride);
    } else {
        // the triangles OpenGL makes of a fan and of a strip (even: i, i + 1, i + 2; odd: i + 1,
        // i, i + 2), corner by corner in the order the rasteriser gets them: a fan's triangle
        // starts at its provoking corner (i + 1, i + 2, 0 with the first-corner convention the
        // device sets, else 0, i + 1, i + 2)
        const bool firstProvokes = core_->fn.ProvokingVertex != nullptr;
        // A strip of 4 vertices becomes 0, 1, 2 and 2, 1, 3; swapping the first two corners of odd
        // triangles keeps their winding, on which culling depends. A fan of 4 becomes 1, 2, 0 and
        // 2, 3, 0 under the first-corner convention. Writing the test as i + 2 < count avoids a
        // subtraction that would wrap for small counts.
        for (uint32_t i = 0; i + 2 < count; ++i) {
            if (type == D3DPT_TRIANGLEFAN && firstProvokes) {
                put(i + 1);
                put(i + 2);
                put(0);
            } else if (type == D3DPT_TRIANGLEFAN) {
                put(0);
                put(i + 1);
                put(i + 2);
            } else if (i % 2 == 0) {
                put(i);
                put(i + 1);
                put(i + 2);
            } else {
                put(i + 1);
                put(i);
                put(i + 2);
            }
            added += 3;
        }
    }
    p.count += added;
}

void Device::FlushPending() {
    Pending& p = pending_;
    if (!p.count) return;
    const uint32_t count = p.count;
    // Count and buffer are taken out of pending_ before the drawing starts, so a nested call to
    // this method returns at once and does not draw or release twice.
    p.count = 0;
    VertexBuffer* vb = p.vb;
    p.vb = nullptr;
    core_->MakeCurrent();
    // By default the vertices are the copied bytes. A held range replaces this with its place in
    // the buffer object and the same place in memory; for first 300 and a stride of 32 both lie
    // 9600 bytes in.
    Vertices in{p.bytes.data()};
    if (vb)
        in = Vertices{vb->data.data() + size_t(p.first) * p.stride, vb->glBuffer, size_t(p.first) * p.stride};
    SetupArrays(p.fvf, in, count, p.stride, p.tl);
    if (g_capturing.load(std::memory_order_relaxed)) CaptureDraw(GL_TRIANGLES, GLsizei(count), nullptr);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
    EndArrays();
    // Gives back the reference Draw took when it started the range, once the draw call has been
    // made.
    if (vb) vb->Release();
}

// The way in for code that knows the core but not the device, to be called before it reads or
// changes the picture. Without a device there is nothing to draw.
void Core::FlushDraws() {
    if (device) device->FlushPending();
}

// Walks the vertex format in its fixed order: position, normal, diffuse, specular, texture sets.
// Arrays the format lacks are switched off and given a constant, because OpenGL would otherwise go
// on using those of the draw before. The caller must follow with the draw call and then EndArrays.
void Device::SetupArrays(uint32_t fvf, const Vertices& in, uint32_t count, uint32_t stride, bool tl) {
    const GLFuncs& fn = core_->fn;
    const uint8_t* const v = in.cpu;
    // The vertices' own arrays: at offsets into their buffer object, or in memory. What is made
    // here for one draw stays in memory: the software rasteriser reads such arrays where they
    // are, and a copy into a buffer object first cost it more than it saved.
    const bool buffered = in.buffer && Buffered();
    if (fn.BindBuffer) fn.BindBuffer(GL_ARRAY_BUFFER, buffered ? in.buffer : 0);
    // While a buffer object is bound, OpenGL takes the pointer argument as a byte offset into it;
    // with none bound it is a real address. Call this just when the matching binding is in force.
    auto vertex = [&](size_t at) -> const void* {
        return buffered ? reinterpret_cast<const void*>(in.offset + at) : static_cast<const void*>(v + at);
    };
    // The gl...Pointer calls remember the buffer bound at that moment. Scratch arrays therefore
    // need the binding removed before their call and put back after it, or their addresses would
    // be read as offsets.
    auto memory = [&] {
        if (buffered) fn.BindBuffer(GL_ARRAY_BUFFER, 0);
    };
    auto own = [&] {
        if (buffered) fn.BindBuffer(GL_ARRAY_BUFFER, in.buffer);
    };
    // The running byte offset of the next field, starting after the position: four floats with
    // rhw, three without. For position, normal, diffuse and two texture sets, the normal lies at
    // 12, the diffuse colour at 24 and the sets at 28 and 36.
    uint32_t off = tl ? 16 : 12;
    if (tl) {
        // Screen x, y, z with w = 1/rhw: clip = (ndc * w, w), so the divide gives back the screen point and
        // interpolation stays perspective-correct. Direct3D's pixel centres sit on integer coordinates;
        // moving them by a little less than half a pixel also keeps its top-left fill rule on exact edges.
        pos_.resize(size_t(count) * 4);
        fog_.resize(count);
        float sx = 2.0f / float(vp_.dwWidth), sy = 2.0f / float(vp_.dwHeight);
        for (uint32_t i = 0; i < count; ++i) {
            float p[4];
            std::memcpy(p, v + size_t(i) * stride, 16);
            // An rhw that is zero, negative or not finite has no usable w, so the vertex is taken
            // at w = 1. The next line catches a tiny rhw whose inverse overflows.
            float w = (p[3] > 0 && std::isfinite(p[3])) ? 1.0f / p[3] : 1.0f;
            if (!std::isfinite(w)) w = 1.0f;
            // In a 640 by 480 viewport at the origin, screen point (320, 240) with rhw 0.5 gives w
            // = 2 and nx = 320.4921875 / 320 - 1 = 0.001538, so x is sent as 0.003076. After the
            // divide the point lands at 320.492, just short of OpenGL's pixel centre at 320.5. The
            // y line is turned over because screen y runs down and OpenGL's runs up.
            float nx = (p[0] + kCentre - float(vp_.dwX)) * sx - 1.0f;
            float ny = 1.0f - (p[1] + kCentre - float(vp_.dwY)) * sy;
            float nz = 2.0f * p[2] - 1.0f;
            float* o = &pos_[size_t(i) * 4];
            o[0] = nx * w;
            o[1] = ny * w;
            o[2] = nz * w;
            o[3] = w;
            // The w value doubles as the fog coordinate, which ApplyState selects for
            // pre-transformed vertices.
            fog_[i] = w;
        }
        memory();
        glVertexPointer(4, GL_FLOAT, 0, pos_.data());
        fn.FogCoordPointer(GL_FLOAT, 0, fog_.data());
        glEnableClientState(GL_FOG_COORD_ARRAY);
        own();
    } else {
        glVertexPointer(3, GL_FLOAT, GLsizei(stride), vertex(0));
        glDisableClientState(GL_FOG_COORD_ARRAY);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    if (fvf & D3DFVF_NORMAL) {
        glNormalPointer(GL_FLOAT, GLsizei(stride), vertex(off));
        glEnableClientState(GL_NORMAL_ARRAY);
        off += 12;
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        // With a zero normal the dot product with a light's direction is zero, so lights add no
        // diffuse part to vertices without normals.
        glNormal3f(0, 0, 0);
    }
    // Sets up one colour field. In memory a D3DCOLOR runs blue, green, red, alpha, which OpenGL
    // can read directly where GL_BGRA arrays are supported. Otherwise the bytes are reordered into
    // scratch: 0xFF336699 is stored as 99 66 33 FF and becomes 33 66 99 FF. Diffuse and specular
    // need separate scratch arrays, since both are in use at the draw.
    auto colorArray = [&](uint32_t at, std::vector<uint8_t>& scratch, bool secondary) {
        if (core_->info.bgra) {
            if (secondary)
                fn.SecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), vertex(at));
            else
                glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), vertex(at));
            return;
        }
        scratch.resize(size_t(count) * 4);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* c = v + size_t(i) * stride + at;
            uint8_t* o = &scratch[size_t(i) * 4];
            o[0] = c[2];
            o[1] = c[1];
            o[2] = c[0];
            o[3] = c[3];
        }
        memory();
        // The secondary colour takes three components, so a stride of 4 steps over the alpha byte.
        if (secondary)
            fn.SecondaryColorPointer(3, GL_UNSIGNED_BYTE, 4, scratch.data());
        else
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratch.data());
        own();
    };
    if (fvf & D3DFVF_DIFFUSE) {
        colorArray(off, color_, false);
        glEnableClientState(GL_COLOR_ARRAY);
        off += 4;
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // Vertices without a colour count as white, so modulating by them changes nothing.
        glColor4f(1, 1, 1, 1);
    }
    // The array is used just when specular is also enabled, but the offset below moves past the
    // field whenever the format has it; otherwise the texture coordinates would be read four bytes
    // too early.
    bool specular = (fvf & D3DFVF_SPECULAR) && rs_[D3DRENDERSTATE_SPECULARENABLE];
    if (fvf & D3DFVF_SPECULAR) {
        if (specular) {
            colorArray(off, specular_, true);
            glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        }
        off += 4;
    }
    if (!specular) glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    uint32_t active = ActiveStages();
    for (int u = 0; u < core_->info.textureUnits; ++u) {
        fn.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        // The low half picks the coordinate set, so two stages can share one; the high half asks
        // for generated coordinates, which need no array. A stage that names a set the format
        // lacks gets the constant (0, 0, 0, 1).
        uint32_t tci = tss_[u][D3DTSS_TEXCOORDINDEX];
        uint32_t set = tci & 0xFFFF;
        if (uint32_t(u) < active && (tci & 0xFFFF0000u) == 0 && set < sets) {
            glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), vertex(off + set * 8));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            fn.MultiTexCoord4f(GLenum(GL_TEXTURE0 + u), 0, 0, 0, 1);
        }
    }
    fn.ClientActiveTexture(GL_TEXTURE0);
}

// Turns the stored Direct3D values into OpenGL state for the coming draw. The arguments describe
// the draw's vertices and flags, which are no part of the stored state but decide on lighting, fog
// and matrices. It must run before SetupArrays, and nothing may be held back at that point.
void Device::ApplyState(bool tl, bool hasNormal, bool hasDiffuse, bool noLight) {
    // A nonzero value means the context no longer holds what this device left in it. The basic
    // set-up is repeated and each cached idea of the OpenGL state is forgotten; otherwise matching
    // caches would skip calls that are needed.
    if (core_->plainLoopState) {
        core_->plainLoopState = 0;
        InitGL();
        for (EnvState& e : env_)
            e.valid = false;
        for (UnitGL& u : unit_)
            u = UnitGL{};
        stateDirty_ = matricesDirty_ = lightsDirty_ = true;
    }
    int kind = (tl ? 1 : 0) | (hasNormal ? 2 : 0) | (hasDiffuse ? 4 : 0) | (noLight ? 8 : 0);
    // A change between pre-transformed and ordinary vertices swaps both matrices, and one in
    // normals, colours or lighting changes the material set-up, so the same stored values have to
    // be applied anew.
    if (kind != lastKind_) stateDirty_ = matricesDirty_ = true;
    lastKind_ = kind;
    if (!stateDirty_) {
        ApplyStages(tl); // textures may have been refilled
        return;
    }
    stateDirty_ = false;
    const uint32_t* r = rs_;
    auto toggle = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };

    // Frame buffer and rasterisation.
    int drawH = core_->DrawableHeight();
    // OpenGL measures from the bottom edge. In a drawable 480 high, a viewport at y = 100 with
    // height 200 starts at 480 - 300 = 180.
    glViewport(GLint(vp_.dwX), drawH - GLint(vp_.dwY + vp_.dwHeight), GLsizei(vp_.dwWidth),
               GLsizei(vp_.dwHeight));
    glDepthRange(vp_.dvMinZ, vp_.dvMaxZ);
    toggle(GL_DEPTH_TEST, r[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE);
    glDepthFunc(CompareFunc(r[D3DRENDERSTATE_ZFUNC]));
    glDepthMask(r[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    toggle(GL_ALPHA_TEST, r[D3DRENDERSTATE_ALPHATESTENABLE] != 0);
    // The low byte of the reference is scaled to OpenGL's 0 to 1: 128 becomes 0.502.
    glAlphaFunc(CompareFunc(r[D3DRENDERSTATE_ALPHAFUNC]), float(r[D3DRENDERSTATE_ALPHAREF] & 255) / 255.0f);
    toggle(GL_BLEND, r[D3DRENDERSTATE_ALPHABLENDENABLE] != 0);
    uint32_t src = r[D3DRENDERSTATE_SRCBLEND], dst = r[D3DRENDERSTATE_DESTBLEND];
    // These two source values fix the destination factor as well, whatever
    // D3DRENDERSTATE_DESTBLEND says.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        src = D3DBLEND_INVSRCALPHA;
        dst = D3DBLEND_SRCALPHA;
    }
    glBlendFunc(BlendFactor(src), BlendFactor(dst));
    uint32_t cull = r[D3DRENDERSTATE_CULLMODE];
    toggle(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    glCullFace(cull == D3DCULL_CW ? GL_BACK
                                  : GL_FRONT); // on screen, OpenGL's front faces run counter-clockwise
    uint32_t fill = r[D3DRENDERSTATE_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                     : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                 : GL_FILL);
    glShadeModel(r[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    toggle(GL_DITHER, r[D3DRENDERSTATE_DITHERENABLE] != 0);
    // A higher Direct3D bias brings a surface nearer to the viewer, while a positive OpenGL offset
    // pushes it away, hence the minus signs. The offset is switched on for fills, lines and
    // points, so it holds in each fill mode.
    float bias = float(int32_t(r[D3DRENDERSTATE_ZBIAS]));
    toggle(GL_POLYGON_OFFSET_FILL, bias != 0);
    toggle(GL_POLYGON_OFFSET_LINE, bias != 0);
    toggle(GL_POLYGON_OFFSET_POINT, bias != 0);
    glPolygonOffset(-bias, -bias);
    // With clipping off, pre-transformed vertices may lie outside the depth range and should still
    // be drawn; clamping keeps OpenGL from cutting them at the near and far planes.
    if (core_->info.depthClamp) toggle(GL_DEPTH_CLAMP, tl && !r[D3DRENDERSTATE_CLIPPING]);

    // Fog: table fog wins over vertex fog; pre-transformed vertices fog by w.
    uint32_t table = r[D3DRENDERSTATE_FOGTABLEMODE], vertex = r[D3DRENDERSTATE_FOGVERTEXMODE];
    uint32_t mode = table != D3DFOG_NONE ? table : vertex;
    bool fog = r[D3DRENDERSTATE_FOGENABLE] && mode != D3DFOG_NONE;
    toggle(GL_FOG, fog);
    if (fog) {
        glFogi(GL_FOG_MODE, mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
        glFogf(GL_FOG_START, AsFloat(r[D3DRENDERSTATE_FOGSTART]));
        glFogf(GL_FOG_END, AsFloat(r[D3DRENDERSTATE_FOGEND]));
        glFogf(GL_FOG_DENSITY, AsFloat(r[D3DRENDERSTATE_FOGDENSITY]));
        float c[4];
        // Setting the top byte makes the alpha 1 whatever the program stored there.
        ColorToFloats(r[D3DRENDERSTATE_FOGCOLOR] | 0xFF000000u, c);
        glFogfv(GL_FOG_COLOR, c);
        // Pre-transformed vertices have no eye space to measure a distance in, so their fog comes
        // from the array SetupArrays fills with w. Other vertices use the distance OpenGL works
        // out itself, and that is radial just for vertex fog with the range setting on.
        glFogi(GL_FOG_COORD_SRC, tl ? GL_FOG_COORD : GL_FRAGMENT_DEPTH);
        if (core_->info.fogDistance)
            glFogi(GL_FOG_DISTANCE_MODE_NV, !tl && table == D3DFOG_NONE && r[D3DRENDERSTATE_RANGEFOGENABLE]
                                                ? GL_EYE_RADIAL_NV
                                                : GL_EYE_PLANE_ABSOLUTE_NV);
    }
    bool specular = r[D3DRENDERSTATE_SPECULARENABLE] != 0;
    toggle(GL_COLOR_SUM, specular);

    // Lighting (untransformed vertices only).
    bool lighting = !tl && r[D3DRENDERSTATE_LIGHTING] && !noLight;
    toggle(GL_LIGHTING, lighting);
    if (lighting) {
        const D3DMATERIAL7& m = material_;
        float zero[4] = {0, 0, 0, 0};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.dcvDiffuse.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.dcvAmbient.r);
        // Direct3D leaves out highlights when specular is off, and a black specular material does
        // the same in OpenGL.
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &m.dcvSpecular.r : zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.dcvEmissive.r);
        // OpenGL rejects a shininess outside 0 to 128 and would keep the old one, so the power is
        // clamped.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.dvPower, 0.0f, 128.0f));
        bool vertexColor = hasDiffuse && r[D3DRENDERSTATE_COLORVERTEX];
        bool diffuse = vertexColor && r[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        bool ambient = vertexColor && r[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        bool emissive = vertexColor && r[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
        toggle(GL_COLOR_MATERIAL, diffuse || ambient || emissive);
        // OpenGL lets the vertex colour drive one choice of material parameters at a time. Diffuse
        // and ambient can go together; otherwise the first that applies is taken, in the order
        // diffuse, ambient, emissive.
        if (diffuse || ambient || emissive)
            glColorMaterial(GL_FRONT_AND_BACK, diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE
                                               : diffuse          ? GL_DIFFUSE
                                               : ambient          ? GL_AMBIENT
                                                                  : GL_EMISSION);
        float amb[4];
        ColorToFloats(r[D3DRENDERSTATE_AMBIENT], amb);
        amb[3] = 1;
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, r[D3DRENDERSTATE_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
        // Keeps the highlights apart so that they are added after texturing, which goes with
        // GL_COLOR_SUM above.
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        toggle(GL_NORMALIZE, r[D3DRENDERSTATE_NORMALIZENORMALS] != 0);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    // Changed lights also go through LoadMatrices, because OpenGL transforms a light's position by
    // the modelview matrix in force when it is set, and the view matrix stands there alone just
    // during that method.
    if (matricesDirty_ || (lighting && lightsDirty_)) LoadMatrices(tl);
    ApplyStages(tl);
}

// Loads projection and modelview and, when lighting is on, the lights in between. It leaves the
// matrix mode at GL_MODELVIEW, which ApplyStages counts on for its push and pop.
void Device::LoadMatrices(bool tl) {
    matricesDirty_ = false;
    glMatrixMode(GL_PROJECTION);
    if (tl) {
        // SetupArrays has already made clip coordinates of these vertices, so both matrices must
        // leave them alone.
        glLoadIdentity();
    } else {
        // Direct3D clip z runs 0..w, OpenGL's -w..w; the pixel-centre shift is that of pre-transformed
        // vertices.
        float dx = 2 * kCentre / float(vp_.dwWidth), dy = -2 * kCentre / float(vp_.dwHeight);
        // Written column by column, this gives z' = 2z - w, so z = 0 becomes -w and z = w stays w.
        // It also gives x' = x + dx * w and y' = y + dy * w, which after the divide is a constant
        // shift of kCentre pixels; dy is negative because OpenGL's y runs up. It is loaded first,
        // so it acts after the projection.
        float fix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, dx, dy, -1, 1};
        glLoadMatrixf(fix);
        glMultMatrixf(&proj_.m[0][0]); // row-vector storage read column-major is the column-vector matrix
    }
    glMatrixMode(GL_MODELVIEW);
    if (tl) {
        glLoadIdentity();
        return;
    }
    // The order is view, lights, world. Lights set after the world matrix would move with each
    // object.
    glLoadMatrixf(&view_.m[0][0]);
    if (rs_[D3DRENDERSTATE_LIGHTING]) LoadLights(); // lights are given in world space
    glMultMatrixf(&world_.m[0][0]);
}

// Packs the enabled lights into OpenGL's slots in index order; once maxLights slots are full,
// later ones are left out. With lights 2 and 7 enabled, they take slots 0 and 1. The modelview
// matrix must hold the view alone when this is called.
void Device::LoadLights() {
    lightsDirty_ = false;
    int slot = 0;
    for (const Light& l : lights_) {
        if (!l.enabled || slot >= core_->info.maxLights) continue;
        GLenum gl = GLenum(GL_LIGHT0 + slot++);
        const D3DLIGHT7& d = l.light;
        glEnable(gl);
        glLightfv(gl, GL_DIFFUSE, &d.dcvDiffuse.r);
        glLightfv(gl, GL_SPECULAR, &d.dcvSpecular.r);
        glLightfv(gl, GL_AMBIENT, &d.dcvAmbient.r);
        if (d.dltType == D3DLIGHT_DIRECTIONAL) {
            // Direct3D gives the direction the light travels in, OpenGL wants the one towards the
            // light, hence the signs. A last component of 0 marks the light as infinitely far
            // away.
            float p[4] = {-d.dvDirection.x, -d.dvDirection.y, -d.dvDirection.z, 0};
            glLightfv(gl, GL_POSITION, p);
            // A slot keeps what an earlier light left in it, so the cone and the attenuation are
            // reset here; 180 means no cone.
            glLightf(gl, GL_SPOT_CUTOFF, 180);
            glLightf(gl, GL_CONSTANT_ATTENUATION, 1);
            glLightf(gl, GL_LINEAR_ATTENUATION, 0);
            glLightf(gl, GL_QUADRATIC_ATTENUATION, 0);
            continue;
        }
        float p[4] = {d.dvPosition.x, d.dvPosition.y, d.dvPosition.z, 1};
        glLightfv(gl, GL_POSITION, p);
        glLightf(gl, GL_CONSTANT_ATTENUATION, d.dvAttenuation0);
        glLightf(gl, GL_LINEAR_ATTENUATION, d.dvAttenuation1);
        glLightf(gl, GL_QUADRATIC_ATTENUATION, d.dvAttenuation2);
        if (d.dltType == D3DLIGHT_SPOT) {
            float dir[3] = {d.dvDirection.x, d.dvDirection.y, d.dvDirection.z};
            glLightfv(gl, GL_SPOT_DIRECTION, dir);
            // dvPhi is the full cone angle in radians, while OpenGL takes half of it in degrees:
            // 1.5708 gives 45. OpenGL accepts 0 to 90 besides the special 180, so the result is
            // clamped.
            glLightf(gl, GL_SPOT_CUTOFF, std::clamp(d.dvPhi * 0.5f * 57.2957795f, 0.0f, 90.0f));
            glLightf(gl, GL_SPOT_EXPONENT, std::clamp(d.dvFalloff, 0.0f, 128.0f));
        } else {
            glLightf(gl, GL_SPOT_CUTOFF, 180);
        }
    }
    // Slots filled at an earlier load but not this time would otherwise go on shining.
    for (; slot < core_->info.maxLights; ++slot)
        glDisable(GLenum(GL_LIGHT0 + slot));
}

// Sets filtering and wrapping on the texture now bound to the active unit. OpenGL keeps these
// values with the texture and not with the unit, so the last ones sent are remembered in the
// surface t, and a texture used by two stages with different settings is updated at each.
void Device::ApplySampler(Surface& t, uint32_t stage) {
    const uint32_t* s = tss_[stage];
    GLint wrapS = AddressMode(s[D3DTSS_ADDRESSU]), wrapT = AddressMode(s[D3DTSS_ADDRESSV]);
    GLint mag = s[D3DTSS_MAGFILTER] == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR;
    bool linear = s[D3DTSS_MINFILTER] != D3DTFN_POINT;
    // With a mipmap filter but a single level OpenGL would treat the texture as incomplete and not
    // sample it, so one level forces a plain filter.
    uint32_t mip = t.Levels() > 1 ? s[D3DTSS_MIPFILTER] : D3DTFP_NONE;
    GLint min = mip == D3DTFP_POINT    ? (linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                : mip == D3DTFP_LINEAR ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                       : (linear ? GL_LINEAR : GL_NEAREST);
    // Keeps the first level used within the chain: asking for level 5 of a texture with 4 levels
    // gives level 3.
    GLint base = GLint(std::min(s[D3DTSS_MAXMIPLEVEL], t.Levels() - 1));
    // The assignment inside the call sends the value and remembers it in one step, here and in the
    // lines below.
    if (wrapS != t.glWrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.glWrapS = wrapS);
    if (wrapT != t.glWrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.glWrapT = wrapT);
    if (mag != t.glMag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.glMag = mag);
    if (min != t.glMin) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.glMin = min);
    if (base != t.glBase) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, t.glBase = base);
    if (core_->info.anisotropic) {
        bool aniso = s[D3DTSS_MAGFILTER] == D3DTFG_ANISOTROPIC || s[D3DTSS_MINFILTER] == D3DTFN_ANISOTROPIC;
        // When neither filter asks for anisotropy, 1 is sent, which switches off what an earlier
        // use of the texture may have set.
        float a = aniso ? std::clamp(float(s[D3DTSS_MAXANISOTROPY]), 1.0f, core_->info.maxAnisotropy) : 1.0f;
        if (a != t.glAniso) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, t.glAniso = a);
    }
    // The border colour matters just when a direction uses it, so it is left alone otherwise.
    // glBorderSet tells a colour that was sent from the field's starting value.
    if (wrapS == GL_CLAMP_TO_BORDER || wrapT == GL_CLAMP_TO_BORDER) {
        if (!t.glBorderSet || t.glBorder != s[D3DTSS_BORDERCOLOR]) {
            float c[4];
            ColorToFloats(s[D3DTSS_BORDERCOLOR], c);
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
            t.glBorder = s[D3DTSS_BORDERCOLOR];
            t.glBorderSet = true;
        }
    }
}

// Brings the texture units in line with the stage states and leaves unit 0 active. It runs before
// each draw that is not simply joining a batch, even when no state has changed, because binding a
// texture is also what uploads new contents. The caches in env_ and unit_ keep the repeated runs
// cheap.
void Device::ApplyStages(bool tl) {
    const GLFuncs& fn = core_->fn;
    uint32_t active = ActiveStages();
    bool positionGen = false;
    for (int u = 0; u < core_->info.textureUnits; ++u) {
        UnitGL& have = unit_[u];
        if (uint32_t(u) >= active) {
            // A unit known to be off, with no coordinate generation, needs no call at all.
            if (have.valid && !have.enabled && !have.genMode) continue;
            fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            // the matrix stays as it was: a disabled unit does not use it
            have.valid = true;
            have.enabled = false;
            have.genMode = 0;
            continue;
        }
        fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        if (!have.valid || !have.enabled) glEnable(GL_TEXTURE_2D);
        Surface* t = textures_[u];
        // Bind brings the texture up to date and can fail, in which case the stage samples white
        // just as an empty one does. The sampler values belong to the surface's root.
        if (t && t->Bind(*core_))
            ApplySampler(*t->root, uint32_t(u));
        else
            glBindTexture(GL_TEXTURE_2D, core_->whiteTexture); // a stage without a texture samples white
        const uint32_t* s = tss_[u];
        // The environment the stage asks for, compared piece by piece with what the unit has. It
        // replaces the cached one afterwards, with valid set, so the next run sends the
        // differences alone.
        EnvState want;
        want.rgb =
            MapOp(s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], false, core_->info.combine3);
        want.alpha =
            MapOp(s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], true, core_->info.combine3);
        want.factor = rs_[D3DRENDERSTATE_TEXTUREFACTOR];
        want.lodBias = AsFloat(s[D3DTSS_MIPMAPLODBIAS]);
        EnvState& env = env_[u];
        if (!env.valid || !SameCombine(env.rgb, want.rgb)) ApplyCombine(want.rgb, false);
        if (!env.valid || !SameCombine(env.alpha, want.alpha)) ApplyCombine(want.alpha, true);
        if (!env.valid || env.factor != want.factor) {
            float c[4];
            ColorToFloats(want.factor, c);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
        }
        if (!env.valid || env.lodBias != want.lodBias)
            glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, want.lodBias);
        want.valid = true;
        env = want;

        // Generated coordinates and the texture transform.
        uint32_t gen = s[D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u;
        GLint genMode = gen == D3DTSS_TCI_CAMERASPACENORMAL             ? GL_NORMAL_MAP
                        : gen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR ? GL_REFLECTION_MAP
                        : gen == D3DTSS_TCI_CAMERASPACEPOSITION         ? GL_EYE_LINEAR
                                                                        : 0;
        // Pre-transformed vertices have no camera-space position or normal to generate coordinates
        // from.
        if (tl) genMode = 0;
        if (!have.valid || have.genMode != genMode) {
            for (GLenum coord : {GL_S, GL_T, GL_R}) {
                GLenum cap = coord == GL_S   ? GL_TEXTURE_GEN_S
                             : coord == GL_T ? GL_TEXTURE_GEN_T
                                             : GL_TEXTURE_GEN_R;
                if (!genMode) {
                    glDisable(cap);
                    continue;
                }
                glTexGeni(coord, GL_TEXTURE_GEN_MODE, genMode);
                glEnable(cap);
            }
        }
        // Remembered so that the eye planes are set once, after the loop, where the modelview
        // matrix is changed for them.
        positionGen |= genMode == GL_EYE_LINEAR;
        float matrix[16];
        uint32_t flags = s[D3DTSS_TEXTURETRANSFORMFLAGS];
        uint32_t count = flags & 0xFF;
        if (count == D3DTTFF_DISABLE) {
            static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(matrix, identity, sizeof matrix);
        } else {
            // Works on a copy, since GetTransform must return the matrix as the program gave it.
            D3DMATRIX m = tex_[u];
            // The swap moves the row that Direct3D multiplies by 1 to where OpenGL has its 1. A
            // shift of 0.25 in m[2][0] goes to m[3][0], and OpenGL then computes s + 0.25.
            // Generated coordinates already have their 1 in fourth place and need no swap.
            if (!genMode)
                std::swap(m.m[2], m.m[3]); // Direct3D pads (u, v) as (u, v, 1, 0), OpenGL as (s, t, 0, 1)
            // OpenGL divides by the fourth coordinate, so that column is written afresh. For
            // projected textures it becomes a copy of the last one counted: with a count of 3, s
            // and t are divided by the third. Otherwise it is 0, 0, 0, 1, which makes the divisor
            // 1 for ordinary coordinates.
            for (int row = 0; row < 4; ++row)
                m.m[row][3] = (flags & D3DTTFF_PROJECTED) && count >= 2 ? m.m[row][count - 1]
                                                                        : (row == 3 ? 1.0f : 0.0f);
            std::memcpy(matrix, &m.m[0][0], sizeof matrix);
        }
        // The comparison is made on the finished matrix, so a change to a part that has no effect
        // here loads nothing. The mode goes back to GL_MODELVIEW for the push below and for the
        // code that follows.
        if (!have.matrixKnown || std::memcmp(have.matrix, matrix, sizeof matrix) != 0) {
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(matrix);
            glMatrixMode(GL_MODELVIEW);
            std::memcpy(have.matrix, matrix, sizeof matrix);
            have.matrixKnown = true;
        }
        have.valid = true;
        have.enabled = true;
        have.genMode = genMode;
    }
    if (positionGen) {
        // Eye planes are taken through the modelview at the time they are set: set them as identity.
        static const float planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        // The view and world matrices are put back by the pop. With identity planes, s, t and r
        // are simply the camera-space x, y and z, as Direct3D defines them, and the texture matrix
        // then works on those.
        glPushMatrix();
        glLoadIdentity();
        for (int u = 0; u < int(active); ++u) {
            if ((tss_[u][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u) != D3DTSS_TCI_CAMERASPACEPOSITION) continue;
            fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
            glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
            glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
            glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
        }
        glPopMatrix();
    }
    fn.ActiveTexture(GL_TEXTURE0);
}

// The core keeps a plain pointer without a reference, through which FlushDraws finds the device;
// the destructor clears it again.
Device* CreateDevice(const std::shared_ptr<Core>& core) {
    Device* d = new Device(core);
    core->device = d;
    return d;
}

// The class is defined in this source alone, so elsewhere the compiler cannot know that a Device
// is an IDirect3DDevice7. This does the conversion for such callers and takes no reference.
IDirect3DDevice7* AsInterface(Device* device) {
    return device;
}

} // namespace d3d7impl
