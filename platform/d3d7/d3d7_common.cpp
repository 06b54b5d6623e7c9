// Shared pieces of the Direct3D 7 layer: recording, injected failures, result texts, names of
// states and flags, GUIDs, vertex formats and pixel-format conversion (with DXT decoding).
#include "platform/d3d7/d3d7_internal.h"

#include <cstdio>
#include <cstring>

// Two groups of helpers serve the layer here. The first follows a traced call: InjectedFor may
// force a result on it before FinishTraced stores the failure and adds the call to the record. The
// recording switch, the records and the pending injections are shared between threads under one
// mutex, while the last failure and its detail belong to each thread. The second group keeps no
// state: PfFromDD and DDFromPf translate between pixel format descriptions and Pf, LevelBytes
// gives the memory layout of a level, and DecodeLevel and EncodeLevel convert texels through
// 0xAARRGGBB. The public functions at the end are thin, locked entries to the first group.
bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The comparison above looks at every byte, so no two of these may hold the same value; the first
// field already sets each apart.
const GUID IID_IDirectDraw7 = {0x6B6F7201, 0x7264, 0x0007, {0x4B, 0x56, 0x44, 0x44, 0x52, 0x41, 0x57, 0x37}};
const GUID IID_IDirect3D7 = {0x6B6F7202, 0x3364, 0x0007, {0x4B, 0x56, 0x44, 0x33, 0x44, 0x37, 0x00, 0x01}};
const GUID IID_IDirectDrawGammaControl = {
    0x6B6F7203, 0x6761, 0x0007, {0x4B, 0x56, 0x47, 0x41, 0x4D, 0x4D, 0x41, 0x00}};
const GUID IID_IDirect3DRGBDevice = {
    0x6B6F7204, 0x7267, 0x0007, {0x4B, 0x56, 0x52, 0x47, 0x42, 0x00, 0x00, 0x00}};
const GUID IID_IDirect3DHALDevice = {
    0x6B6F7205, 0x6861, 0x0007, {0x4B, 0x56, 0x48, 0x41, 0x4C, 0x00, 0x00, 0x00}};
const GUID IID_IDirect3DTnLHalDevice = {
    0x6B6F7206, 0x746C, 0x0007, {0x4B, 0x56, 0x54, 0x4E, 0x4C, 0x48, 0x41, 0x4C}};

namespace d3d7impl {

// A gate that can be read without the mutex: true while recording is on or an injection is
// pending. It is only a hint, hence the relaxed order; whoever needs the exact state reads it
// under g_recMutex.
std::atomic<bool> g_traceOn{false};

namespace {

// A result to force on calls whose text contains pattern. times counts the uses left and stays
// above zero while the entry is queued, because InjectFailure refuses less and InjectedFor erases
// the entry with its last use.
struct Injection {
    std::string pattern;
    HRESULT hr;
    int times;
};

// Guards g_recording, g_records and g_injections. The two thread_local values below need no lock.
std::mutex g_recMutex;
bool g_recording = false;
std::vector<std::string> g_records;
std::vector<Injection> g_injections;
// The latest failure on this thread. Successful calls do not reset it, so it says nothing about
// whether the last call worked.
thread_local d3d7::Failure t_last;
// Extra words for the next failure on this thread. FinishTraced and NoteFailure move it into
// t_last and empty it, so it has to be set before they run.
thread_local std::string t_detail;

// Call with g_recMutex held and after every change to g_recording or g_injections, or the gate
// goes stale and Recording may answer false while recording is on. It does not lock by itself,
// since std::mutex cannot be taken twice by one thread.
void UpdateTraceFlag() {
    g_traceOn.store(g_recording || !g_injections.empty(), std::memory_order_relaxed);
}

struct CodeText {
    HRESULT hr;
    const char* name;
    const char* text;
};

// Searched from the top, so where two constants share a value the earlier row gives the name. Zero
// therefore reads as D3D_OK, although the row is written with DD_OK.
const CodeText kCodes[] = {
    {DD_OK, "D3D_OK", "No error."},
    {DDERR_GENERIC, "DDERR_GENERIC", "An undetermined error occurred."},
    {DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED", "The operation is not supported."},
    {DDERR_NOINTERFACE, "DDERR_NOINTERFACE", "The object does not offer the requested interface."},
    {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY", "Not enough memory for the operation."},
    {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS", "One or more parameters are invalid."},
    {DDERR_INVALIDCAPS, "DDERR_INVALIDCAPS", "The capabilities asked for cannot be provided."},
    {DDERR_INVALIDMODE, "DDERR_INVALIDMODE", "The display mode is not supported."},
    {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT", "The object passed is not valid for this call."},
    {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT", "The pixel format is not supported."},
    {DDERR_INVALIDRECT, "DDERR_INVALIDRECT", "The rectangle lies outside the surface or is empty."},
    {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE", "The call needs exclusive full-screen mode."},
    {DDERR_NOPALETTEATTACHED, "DDERR_NOPALETTEATTACHED", "No palette is attached to the surface."},
    {DDERR_NOTFOUND, "DDERR_NOTFOUND", "The requested item was not found."},
    {DDERR_NOTLOCKED, "DDERR_NOTLOCKED", "The surface is not locked."},
    {DDERR_NOTPALETTIZED, "DDERR_NOTPALETTIZED", "The surface is not palettised."},
    {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY", "Not enough display memory for the operation."},
    {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY", "The surface is locked by another call."},
    {DDERR_SURFACELOST, "DDERR_SURFACELOST", "The surface memory is gone and must be restored."},
    {DDERR_WRONGMODE, "DDERR_WRONGMODE", "The surface was made in another display mode."},
    {DDERR_NODIRECTDRAWHW, "DDERR_NODIRECTDRAWHW", "No usable display driver was found."},
    {D3DERR_INVALIDPRIMITIVETYPE, "D3DERR_INVALIDPRIMITIVETYPE", "The primitive type is not valid."},
    {D3DERR_INVALIDVERTEXTYPE, "D3DERR_INVALIDVERTEXTYPE", "The vertex type is not valid."},
    {D3DERR_INVALIDVERTEXFORMAT, "D3DERR_INVALIDVERTEXFORMAT", "The vertex format is not supported."},
    {D3DERR_VERTEXBUFFEROPTIMIZED, "D3DERR_VERTEXBUFFEROPTIMIZED",
     "The vertex buffer is optimised and cannot be locked."},
    {D3DERR_VERTEXBUFFERLOCKED, "D3DERR_VERTEXBUFFERLOCKED", "The vertex buffer is locked."},
    {D3DERR_SCENE_IN_SCENE, "D3DERR_SCENE_IN_SCENE", "A scene is already open."},
    {D3DERR_SCENE_NOT_IN_SCENE, "D3DERR_SCENE_NOT_IN_SCENE", "No scene is open."},
    {D3DERR_LIGHT_SET_FAILED, "D3DERR_LIGHT_SET_FAILED", "The light cannot be set."},
    {D3DERR_NOTMAINTHREAD, "D3DERR_NOTMAINTHREAD",
     "The device was called from a thread other than the one that made it."},
    {D3DERR_DEVICEGONE, "D3DERR_DEVICEGONE", "The device belongs to a context that was replaced."},
    {D3DXERR_NOMEMORY, "D3DXERR_NOMEMORY", "Out of memory."},
    {D3DXERR_NULLPOINTER, "D3DXERR_NULLPOINTER", "A null pointer was passed."},
    {D3DXERR_INVALIDD3DXDEVICEINDEX, "D3DXERR_INVALIDD3DXDEVICEINDEX", "The device index is not valid."},
    {D3DXERR_NOWINDOW, "D3DXERR_NOWINDOW", "The window handle is not valid."},
    {D3DXERR_INVALIDPARAMETER, "D3DXERR_INVALIDPARAMETER", "A parameter is not valid."},
    {D3DXERR_D3DXNOTSTARTEDYET, "D3DXERR_D3DXNOTSTARTEDYET", "D3DXInitialize has not been called."},
    {D3DXERR_CAPSNOTSUPPORTED, "D3DXERR_CAPSNOTSUPPORTED",
     "The colour or depth buffer format is not available."},
    {D3DXERR_INVALIDMODE, "D3DXERR_INVALIDMODE", "The display mode or window size cannot be set."},
    {D3DXERR_STARTUPFAILED, "D3DXERR_STARTUPFAILED", "No OpenGL 2.1 context could be made."},
    {D3DXERR_BADD3DXCONTEXT, "D3DXERR_BADD3DXCONTEXT", "The context is not valid."},
};

// Null for a code outside the table; both callers then print the number in hexadecimal instead.
const CodeText* FindCode(HRESULT hr) {
    for (const CodeText& c : kCodes)
        if (c.hr == hr) return &c;
    return nullptr;
}

} // namespace

// Formats into a stack buffer first and goes to the heap only when the text is too long. vsnprintf
// returns the length without the terminator, so 511 characters still fit and 512 take the second
// pass. A formatting error gives an empty string.
std::string Fmt(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
    // One character more than the text, because vsnprintf also writes a terminator; the resize
    // below cuts it off again.
    std::string big(size_t(n) + 1, '\0');
    // The first vsnprintf has used up the argument list, so it must be started afresh for the
    // second pass.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.resize(size_t(n));
    return big;
}

void SetDetail(const std::string& detail) {
    t_detail = detail;
}

// With tracing off this costs one atomic read and no lock. The gate can also be on merely because
// an injection is pending, so the real switch is still read under the mutex.
bool Recording() {
    if (!g_traceOn.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> lock(g_recMutex);
    return g_recording;
}

// Tests the switch under the same lock as the append, so nothing is added once SetRecording(false)
// has returned. When recording is off the text is dropped.
void RecordEvent(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_recMutex);
    if (g_recording) g_records.push_back(text);
}

// Finds the first queued injection whose pattern occurs in the text and spends one use of it. With
// the pattern "Lock" and times 2, the first two texts containing "Lock" get its result and the
// third passes. Zero means no injection, which cannot be confused with a forced result because
// InjectFailure takes negative codes only.
HRESULT InjectedFor(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_recMutex);
    for (size_t i = 0; i < g_injections.size(); ++i) {
        if (text.find(g_injections[i].pattern) == std::string::npos) continue;
        // Copied first, since the next line may erase the entry it comes from. The erase also
        // shifts the later entries, which does no harm because the loop is left at once.
        HRESULT hr = g_injections[i].hr;
        if (--g_injections[i].times <= 0) g_injections.erase(g_injections.begin() + long(i));
        UpdateTraceFlag();
        t_detail = "injected failure";
        return hr;
    }
    return 0;
}

// The end of a traced call: notes a failure for this thread, records the text, and hands hr back
// so that the caller can return it directly. Only negative codes are failures; a positive one is
// recorded like plain success.
HRESULT FinishTraced(const std::string& text, HRESULT hr) {
    if (hr < 0) {
        t_last = d3d7::Failure{text, hr, t_detail};
        t_detail.clear();
    }
    std::lock_guard<std::mutex> lock(g_recMutex);
    // A failed call is recorded with its result name after an arrow, a successful one as its text
    // alone. ResultName is called with the mutex held, so it must never take that mutex itself.
    if (g_recording) g_records.push_back(hr < 0 ? text + " -> " + d3d7::ResultName(hr) : text);
    return hr;
}

// Notes a failure by name alone, without touching the record or the mutex. It uses up the pending
// detail just as FinishTraced does.
void NoteFailure(const char* name, HRESULT hr) {
    t_last = d3d7::Failure{name, hr, t_detail};
    t_detail.clear();
}

// Null for a state not listed, so the caller has to choose its own text; PrimitiveName and
// TransformName answer "?" instead.
const char* RenderStateName(uint32_t s) {
    switch (s) {
    case D3DRENDERSTATE_ANTIALIAS:
        return "ANTIALIAS";
    case D3DRENDERSTATE_TEXTUREPERSPECTIVE:
        return "TEXTUREPERSPECTIVE";
    case D3DRENDERSTATE_ZENABLE:
        return "ZENABLE";
    case D3DRENDERSTATE_FILLMODE:
        return "FILLMODE";
    case D3DRENDERSTATE_SHADEMODE:
        return "SHADEMODE";
    case D3DRENDERSTATE_ZWRITEENABLE:
        return "ZWRITEENABLE";
    case D3DRENDERSTATE_ALPHATESTENABLE:
        return "ALPHATESTENABLE";
    case D3DRENDERSTATE_SRCBLEND:
        return "SRCBLEND";
    case D3DRENDERSTATE_DESTBLEND:
        return "DESTBLEND";
    case D3DRENDERSTATE_CULLMODE:
        return "CULLMODE";
    case D3DRENDERSTATE_ZFUNC:
        return "ZFUNC";
    case D3DRENDERSTATE_ALPHAREF:
        return "ALPHAREF";
    case D3DRENDERSTATE_ALPHAFUNC:
        return "ALPHAFUNC";
    case D3DRENDERSTATE_DITHERENABLE:
        return "DITHERENABLE";
    case D3DRENDERSTATE_ALPHABLENDENABLE:
        return "ALPHABLENDENABLE";
    case D3DRENDERSTATE_FOGENABLE:
        return "FOGENABLE";
    case D3DRENDERSTATE_SPECULARENABLE:
        return "SPECULARENABLE";
    case D3DRENDERSTATE_FOGCOLOR:
        return "FOGCOLOR";
    case D3DRENDERSTATE_FOGTABLEMODE:
        return "FOGTABLEMODE";
    case D3DRENDERSTATE_FOGSTART:
        return "FOGSTART";
    case D3DRENDERSTATE_FOGEND:
        return "FOGEND";
    case D3DRENDERSTATE_FOGDENSITY:
        return "FOGDENSITY";
    case D3DRENDERSTATE_ZBIAS:
        return "ZBIAS";
    case D3DRENDERSTATE_RANGEFOGENABLE:
        return "RANGEFOGENABLE";
    case D3DRENDERSTATE_TEXTUREFACTOR:
        return "TEXTUREFACTOR";
    case D3DRENDERSTATE_CLIPPING:
        return "CLIPPING";
    case D3DRENDERSTATE_LIGHTING:
        return "LIGHTING";
    case D3DRENDERSTATE_AMBIENT:
        return "AMBIENT";
    case D3DRENDERSTATE_FOGVERTEXMODE:
        return "FOGVERTEXMODE";
    case D3DRENDERSTATE_COLORVERTEX:
        return "COLORVERTEX";
    case D3DRENDERSTATE_LOCALVIEWER:
        return "LOCALVIEWER";
    case D3DRENDERSTATE_NORMALIZENORMALS:
        return "NORMALIZENORMALS";
    case D3DRENDERSTATE_DIFFUSEMATERIALSOURCE:
        return "DIFFUSEMATERIALSOURCE";
    case D3DRENDERSTATE_SPECULARMATERIALSOURCE:
        return "SPECULARMATERIALSOURCE";
    case D3DRENDERSTATE_AMBIENTMATERIALSOURCE:
        return "AMBIENTMATERIALSOURCE";
    case D3DRENDERSTATE_EMISSIVEMATERIALSOURCE:
        return "EMISSIVEMATERIALSOURCE";
    default:
        return nullptr;
    }
}

const char* StageStateName(uint32_t s) {
    // Indexed by the state's number, so the order is fixed and slot 0 holds null. The table has 25
    // entries; D3DTSS_COUNT must not exceed that, or the bounds check below would let a read run
    // past the end.
    static const char* const names[] = {
        nullptr,        "COLOROP",       "COLORARG1",     "COLORARG2",      "ALPHAOP",
        "ALPHAARG1",    "ALPHAARG2",     "BUMPENVMAT00",  "BUMPENVMAT01",   "BUMPENVMAT10",
        "BUMPENVMAT11", "TEXCOORDINDEX", "ADDRESS",       "ADDRESSU",       "ADDRESSV",
        "BORDERCOLOR",  "MAGFILTER",     "MINFILTER",     "MIPFILTER",      "MIPMAPLODBIAS",
        "MAXMIPLEVEL",  "MAXANISOTROPY", "BUMPENVLSCALE", "BUMPENVLOFFSET", "TEXTURETRANSFORMFLAGS"};
    return s < D3DTSS_COUNT ? names[s] : nullptr;
}

const char* PrimitiveName(uint32_t t) {
    // Indexed by the primitive type, 1 to 6. Type 0 falls on the first "?", and larger values are
    // caught by the test below.
    static const char* const names[] = {
        "?", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN"};
    return t <= 6 ? names[t] : "?";
}

const char* TransformName(uint32_t t) {
    switch (t) {
    case D3DTRANSFORMSTATE_WORLD:
        return "WORLD";
    case D3DTRANSFORMSTATE_VIEW:
        return "VIEW";
    case D3DTRANSFORMSTATE_PROJECTION:
        return "PROJECTION";
    case D3DTRANSFORMSTATE_TEXTURE0:
        return "TEXTURE0";
    case D3DTRANSFORMSTATE_TEXTURE1:
        return "TEXTURE1";
    case D3DTRANSFORMSTATE_TEXTURE2:
        return "TEXTURE2";
    case D3DTRANSFORMSTATE_TEXTURE3:
        return "TEXTURE3";
    case D3DTRANSFORMSTATE_TEXTURE4:
        return "TEXTURE4";
    case D3DTRANSFORMSTATE_TEXTURE5:
        return "TEXTURE5";
    case D3DTRANSFORMSTATE_TEXTURE6:
        return "TEXTURE6";
    case D3DTRANSFORMSTATE_TEXTURE7:
        return "TEXTURE7";
    default:
        return "?";
    }
}

// Joins the names of the set flags with '|'. WAIT together with READONLY gives "READONLY|WAIT",
// because the order table and not the bit table decides the sequence. No flags at all gives "0".
std::string LockFlagsText(uint32_t flags) {
    static const struct {
        uint32_t bit;
        const char* name;
    } bits[] = {{DDLOCK_WAIT, "WAIT"},
                {DDLOCK_READONLY, "READONLY"},
                {DDLOCK_WRITEONLY, "WRITEONLY"},
                {DDLOCK_NOSYSLOCK, "NOSYSLOCK"},
                {DDLOCK_NOOVERWRITE, "NOOVERWRITE"},
                {DDLOCK_DISCARDCONTENTS, "DISCARDCONTENTS"}};
    // Listed in the order a reader expects: what happens to the data first.
    static const int order[] = {5, 4, 1, 2, 0, 3};
    std::string out;
    uint32_t known = 0;
    for (int i : order) {
        // Gathered before the test, so that it ends up holding every nameable bit whether set or
        // not. A flag added to bits but not to order would never get here and would be printed as
        // a number.
        known |= bits[i].bit;
        if (!(flags & bits[i].bit)) continue;
        if (!out.empty()) out += '|';
        out += bits[i].name;
    }
    // Bits without a name are shown together as one hexadecimal number, so none disappears from
    // the text.
    if (flags & ~known) out += Fmt("%s0x%X", out.empty() ? "" : "|", flags & ~known);
    return out.empty() ? "0" : out;
}

std::string FvfText(uint32_t fvf) {
    return Fmt("0x%X", fvf);
}

// ---- Pixel formats ----

Pf PfFromDD(const DDPIXELFORMAT& f) {
    // A four-character code decides alone: the bit count and masks are not looked at, and an
    // unlisted code gives None.
    if (f.dwFlags & DDPF_FOURCC) {
        switch (f.dwFourCC) {
        case FOURCC_DXT1:
            return Pf::DXT1;
        case FOURCC_DXT2:
            return Pf::DXT2;
        case FOURCC_DXT3:
            return Pf::DXT3;
        case FOURCC_DXT4:
            return Pf::DXT4;
        case FOURCC_DXT5:
            return Pf::DXT5;
        default:
            return Pf::None;
        }
    }
    // Has to come before the RGB test, because DDFromPf describes PAL8 with both flags set. Taken
    // as RGB, its 8 bits would match no case below and give None. A bit count of 0 is accepted as
    // 8.
    if (f.dwFlags & DDPF_PALETTEINDEXED8)
        return f.dwRGBBitCount == 8 || f.dwRGBBitCount == 0 ? Pf::PAL8 : Pf::None;
    if (!(f.dwFlags & DDPF_RGB)) return Pf::None;
    // The alpha mask counts only when DDPF_ALPHAPIXELS is set; otherwise whatever the field holds
    // is ignored.
    uint32_t a = (f.dwFlags & DDPF_ALPHAPIXELS) ? f.dwRGBAlphaBitMask : 0;
    uint32_t r = f.dwRBitMask, g = f.dwGBitMask, b = f.dwBBitMask;
    switch (f.dwRGBBitCount) {
    case 16:
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0) return Pf::RGB565;
        // The colour masks are the same with and without alpha, so the alpha mask decides: 0x8000
        // gives ARGB1555, 0 gives XRGB1555, and anything else is refused.
        if (r == 0x7C00 && g == 0x03E0 && b == 0x001F)
            return a == 0x8000 ? Pf::ARGB1555 : a == 0 ? Pf::XRGB1555 : Pf::None;
        if (r == 0x0F00 && g == 0x00F0 && b == 0x000F && a == 0xF000) return Pf::ARGB4444;
        return Pf::None;
    case 24:
        return r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0 ? Pf::RGB888 : Pf::None;
    case 32:
        if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return a == 0xFF000000 ? Pf::ARGB8888 : a == 0 ? Pf::XRGB8888 : Pf::None;
        return Pf::None;
    default:
        return Pf::None;
    }
}

// The reverse of PfFromDD: each description built here is read back there as the same Pf. None
// leaves everything but the size at zero, which PfFromDD reads as None again.
DDPIXELFORMAT DDFromPf(Pf pf) {
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    auto rgb = [&](uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        // The alpha flag must go with the mask. Without it PfFromDD would ignore the mask and turn
        // ARGB8888 into XRGB8888.
        f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
        f.dwRGBBitCount = bits;
        f.dwRBitMask = r;
        f.dwGBitMask = g;
        f.dwBBitMask = b;
        f.dwRGBAlphaBitMask = a;
    };
    auto fourcc = [&](uint32_t code) {
        f.dwFlags = DDPF_FOURCC;
        f.dwFourCC = code;
    };
    switch (pf) {
    case Pf::RGB565:
        rgb(16, 0xF800, 0x07E0, 0x001F, 0);
        break;
    case Pf::XRGB1555:
        rgb(16, 0x7C00, 0x03E0, 0x001F, 0);
        break;
    case Pf::ARGB1555:
        rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        break;
    case Pf::ARGB4444:
        rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        break;
    case Pf::RGB888:
        rgb(24, 0xFF0000, 0xFF00, 0xFF, 0);
        break;
    case Pf::XRGB8888:
        rgb(32, 0xFF0000, 0xFF00, 0xFF, 0);
        break;
    case Pf::ARGB8888:
        rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        break;
    case Pf::PAL8:
        f.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
        f.dwRGBBitCount = 8;
        break;
    case Pf::DXT1:
        fourcc(FOURCC_DXT1);
        break;
    case Pf::DXT2:
        fourcc(FOURCC_DXT2);
        break;
    case Pf::DXT3:
        fourcc(FOURCC_DXT3);
        break;
    case Pf::DXT4:
        fourcc(FOURCC_DXT4);
        break;
    case Pf::DXT5:
        fourcc(FOURCC_DXT5);
        break;
    case Pf::None:
        break;
    }
    return f;
}

const char* PfName(Pf pf) {
    switch (pf) {
    case Pf::RGB565:
        return "RGB565";
    case Pf::XRGB1555:
        return "XRGB1555";
    case Pf::ARGB1555:
        return "ARGB1555";
    case Pf::ARGB4444:
        return "ARGB4444";
    case Pf::RGB888:
        return "RGB888";
    case Pf::XRGB8888:
        return "XRGB8888";
    case Pf::ARGB8888:
        return "ARGB8888";
    case Pf::PAL8:
        return "PAL8";
    case Pf::DXT1:
        return "DXT1";
    case Pf::DXT2:
        return "DXT2";
    case Pf::DXT3:
        return "DXT3";
    case Pf::DXT4:
        return "DXT4";
    case Pf::DXT5:
        return "DXT5";
    case Pf::None:
        break;
    }
    return "NONE";
}

// Relies on the order of the enum: the block formats stand at its end, from DXT1 on. An
// uncompressed format added after them would be sized and decoded as blocks.
bool PfCompressed(Pf pf) {
    return pf >= Pf::DXT1;
}

// Zero for the block formats, which have no whole number of bytes per pixel; LevelBytes counts
// their blocks instead.
uint32_t PfBytesPerPixel(Pf pf) {
    switch (pf) {
    case Pf::RGB565:
    case Pf::XRGB1555:
    case Pf::ARGB1555:
    case Pf::ARGB4444:
        return 2;
    case Pf::RGB888:
        return 3;
    case Pf::XRGB8888:
    case Pf::ARGB8888:
        return 4;
    case Pf::PAL8:
        return 1;
    default:
        return 0;
    }
}

// Returns the bytes of one level and, if pitch is not null, the bytes from one row to the next.
// For block formats a row is a row of 4x4 blocks and partial blocks count as whole: 10x6 in DXT1
// is 3 by 2 blocks of 8 bytes, so the pitch is 24 and the size 48. Even a 1x1 level takes a full
// block.
uint32_t LevelBytes(Pf pf, uint32_t width, uint32_t height, uint32_t* pitch) {
    if (PfCompressed(pf)) {
        uint32_t block = pf == Pf::DXT1 ? 8 : 16;
        uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
        if (pitch) *pitch = bw * block;
        return bw * bh * block;
    }
    // Rows are padded to a multiple of 4 bytes: 5 texels of RGB565 take 10 bytes and get a pitch
    // of 12.
    uint32_t p = (width * PfBytesPerPixel(pf) + 3) & ~3u;
    if (pitch) *pitch = p;
    return p * height;
}

namespace {

// v must fit in the given number of bits. For example 16 in 5 bits becomes 128 | 4 = 132, and 31
// becomes 248 | 7 = 255. The single copy fills the low bits only from 4 bits up; with 3 bits, 7
// would stop at 252.
inline uint32_t Expand(uint32_t v, int bits) {
    // Replicates the high bits into the low ones so full scale maps to 255.
    v <<= (8 - bits);
    return v | (v >> bits);
}

inline uint32_t Rgb565ToArgb(uint16_t p) {
    return 0xFF000000u | Expand((p >> 11) & 31, 5) << 16 | Expand((p >> 5) & 63, 6) << 8 | Expand(p & 31, 5);
}

// Decodes the 8 colour bytes of a block: two RGB565 end colours, low byte first, then sixteen
// 2-bit indices into a palette of four. out is filled row by row from the top left.
void DecodeDxtColorBlock(const uint8_t* b, uint32_t out[16], bool dxt1) {
    uint16_t c0 = uint16_t(b[0] | b[1] << 8), c1 = uint16_t(b[2] | b[3] << 8);
    uint32_t col[4];
    col[0] = Rgb565ToArgb(c0);
    col[1] = Rgb565ToArgb(c1);
    // A weighted mean per channel, rounded down and opaque. Between 255 and 0 the weights 2:1 over
    // 3 give 170, and 1:2 give 85.
    auto mix = [](uint32_t a, uint32_t bb, int wa, int wb, int d) {
        uint32_t r = (((a >> 16) & 255) * wa + ((bb >> 16) & 255) * wb) / d;
        uint32_t g = (((a >> 8) & 255) * wa + ((bb >> 8) & 255) * wb) / d;
        uint32_t bl = ((a & 255) * wa + (bb & 255) * wb) / d;
        return 0xFF000000u | r << 16 | g << 8 | bl;
    };
    // In DXT1 the order of the end colours selects the mode, so the raw 16-bit values are
    // compared: a larger first one gives two colours in between, otherwise (also when equal) there
    // is one midpoint and a transparent entry. The other formats carry alpha separately and use
    // the four-colour form in either order.
    if (!dxt1 || c0 > c1) {
        col[2] = mix(col[0], col[1], 2, 1, 3);
        col[3] = mix(col[0], col[1], 1, 2, 3);
    } else {
        col[2] = mix(col[0], col[1], 1, 1, 2);
        col[3] = 0; // transparent black
    }
    // Texel i has its index at bits 2i and 2i+1. Texel 5, the second of the second row, uses bits
    // 10 and 11, which lie in b[5].
    uint32_t bits = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = col[(bits >> (2 * i)) & 3];
}

// Reads 8 bytes for DXT1 and 16 for the others, where the alpha half comes first and the colours
// start at byte 8. Colours are decoded first and their opaque alpha is then replaced. DXT2 and
// DXT4 are treated as DXT3 and DXT5, so their premultiplied colours come out still multiplied.
void DecodeBlock(Pf pf, const uint8_t* b, uint32_t out[16]) {
    if (pf == Pf::DXT1) {
        DecodeDxtColorBlock(b, out, true);
        return;
    }
    DecodeDxtColorBlock(b + 8, out, false);
    if (pf == Pf::DXT2 || pf == Pf::DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Two texels share a byte, the even one in the low half: texel 5 is the high half of
            // byte 2. Multiplying by 17 spreads 0..15 evenly over 0..255, so 8 becomes 136.
            uint32_t a = (b[i / 2] >> ((i & 1) * 4)) & 15;
            out[i] = (out[i] & 0xFFFFFFu) | (a * 17) << 24;
        }
        return;
    }
    uint32_t a0 = b[0], a1 = b[1], alpha[8];
    alpha[0] = a0;
    alpha[1] = a1;
    // Again the order of the end values selects the mode. With a0 = 255 and a1 = 0 there are six
    // steps between them, from 218 down to 36. With a0 = 0 and a1 = 255 there are four, from 51 to
    // 204, and the last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // The sixteen 3-bit indices run across byte borders (texel 2 uses bits 6 to 8, from both b[2]
    // and b[3]), so all six bytes are first gathered into one number.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i] = (out[i] & 0xFFFFFFu) | alpha[(bits >> (3 * i)) & 7] << 24;
}

} // namespace

// Writes width x height texels to out without gaps between rows, whatever the source pitch. The
// pitch must be the one LevelBytes describes: bytes per row of blocks for the DXT formats, bytes
// per row of texels for the rest. palette is used for PAL8 only and may be null.
void DecodeLevel(Pf pf, const uint8_t* src, uint32_t pitch, uint32_t width, uint32_t height, uint32_t* out,
                 const PALETTEENTRY* palette) {
    if (PfCompressed(pf)) {
        uint32_t block = pf == Pf::DXT1 ? 8 : 16;
        for (uint32_t by = 0; by < (height + 3) / 4; ++by)
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                uint32_t px[16];
                DecodeBlock(pf, src + by * pitch + bx * block, px);
                // Blocks at the right and bottom edges may reach past the level, and their surplus
                // texels are dropped. At width 6 the second block gives only two columns; without
                // the limits its others would land in the next row or beyond out.
                for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        out[(by * 4 + y) * width + bx * 4 + x] = px[y * 4 + x];
            }
        return;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = src + size_t(y) * pitch;
        uint32_t* o = out + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            switch (pf) {
            case Pf::RGB565:
                // Put together from single bytes, low one first, so neither the alignment of the
                // row nor the byte order of the host matters.
                v = Rgb565ToArgb(uint16_t(row[2 * x] | row[2 * x + 1] << 8));
                break;
            case Pf::XRGB1555:
            case Pf::ARGB1555: {
                uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
                // XRGB1555 is opaque whatever its top bit holds; for ARGB1555 that bit switches
                // between 0 and 255.
                uint32_t a = pf == Pf::XRGB1555 || (p & 0x8000) ? 255 : 0;
                v = a << 24 | Expand((p >> 10) & 31, 5) << 16 | Expand((p >> 5) & 31, 5) << 8 |
                    Expand(p & 31, 5);
                break;
            }
            case Pf::ARGB4444: {
                uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
                v = ((p >> 12) & 15) * 17 << 24 | ((p >> 8) & 15) * 17 << 16 | ((p >> 4) & 15) * 17 << 8 |
                    (p & 15) * 17;
                break;
            }
            case Pf::RGB888:
                // Blue comes first in memory, then green, then red; the 32-bit formats below add
                // alpha or an unused byte after them.
                v = 0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
                break;
            case Pf::XRGB8888:
                v = 0xFF000000u | uint32_t(row[4 * x + 2]) << 16 | row[4 * x + 1] << 8 | row[4 * x];
                break;
            case Pf::ARGB8888:
                v = uint32_t(row[4 * x + 3]) << 24 | uint32_t(row[4 * x + 2]) << 16 | row[4 * x + 1] << 8 |
                    row[4 * x];
                break;
            case Pf::PAL8: {
                // Any byte value can be an index, so a palette needs 256 entries. Without one each
                // texel becomes opaque black. The fourth member of an entry is not used, so
                // paletted texels are always opaque.
                const PALETTEENTRY& e = palette ? palette[row[x]] : PALETTEENTRY{0, 0, 0, 0};
                v = 0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
                break;
            }
            default:
                break;
            }
            o[x] = v;
        }
    }
}

// The way back from 0xAARRGGBB for the uncompressed formats except PAL8; for the others dst stays
// untouched. Low bits are cut off without rounding or dithering, so a channel widened by Expand
// returns to its old value: 132 >> 3 is 16 again. Padding bytes at the end of a row are not
// written.
void EncodeLevel(Pf pf, const uint32_t* in, uint32_t width, uint32_t height, uint8_t* dst, uint32_t pitch) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = dst + size_t(y) * pitch;
        const uint32_t* i = in + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c = i[x], a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            uint32_t p = 0;
            switch (pf) {
            case Pf::RGB565:
                p = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
                break;
            case Pf::XRGB1555:
                // The unused top bit is stored as 1, so the texel also reads as opaque when taken
                // as ARGB1555.
                p = 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                break;
            case Pf::ARGB1555:
                // One bit of alpha, split in the middle: 127 becomes transparent and 128 opaque.
                p = (a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                break;
            case Pf::ARGB4444:
                p = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
                break;
            case Pf::RGB888:
                row[3 * x] = uint8_t(b);
                row[3 * x + 1] = uint8_t(g);
                row[3 * x + 2] = uint8_t(r);
                // Goes on to the next texel, since the two-byte store after the switch is meant
                // for the 16-bit formats and would overwrite what was just written.
                continue;
            case Pf::XRGB8888:
            case Pf::ARGB8888:
                row[4 * x] = uint8_t(b);
                row[4 * x + 1] = uint8_t(g);
                row[4 * x + 2] = uint8_t(r);
                row[4 * x + 3] = uint8_t(pf == Pf::ARGB8888 ? a : 255);
                continue;
            default:
                continue;
            }
            row[2 * x] = uint8_t(p);
            row[2 * x + 1] = uint8_t(p >> 8);
        }
    }
}

} // namespace d3d7impl

// The bytes from one vertex to the next, or 0 for a format the layer does not accept, so callers
// must test for 0 before they divide by it or step with it. Pre-transformed position, diffuse,
// specular and one texture set make 16 + 4 + 4 + 8 = 32.
uint32_t D3DFVFVertexSize(uint32_t fvf) {
    uint32_t pos = fvf & D3DFVF_POSITION_MASK;
    uint32_t known =
        D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    if (fvf & ~known) return 0; // point size, texture-coordinate sizes and blend weights are not drawn
    if (pos != D3DFVF_XYZ && pos != D3DFVF_XYZRHW) return 0;
    // Pre-transformed vertices are past lighting, so a normal together with them is refused.
    if (pos == D3DFVF_XYZRHW && (fvf & D3DFVF_NORMAL)) return 0;
    uint32_t tex = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (tex > D3DMAXTEXTURESTAGES) return 0;
    uint32_t size = pos == D3DFVF_XYZ ? 12 : 16;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    // Each texture set is two floats; the test of the known bits has already refused formats that
    // ask for other sizes.
    return size + tex * 8;
}

// Cuts the text to the buffer and always ends it with a zero: with 8 bytes, success reads
// "D3D_OK:". A code without a row still returns D3D_OK and gives its number as text. A size of 0
// is refused up front, as bufferSize - 1 would wrap round to a huge count.
HRESULT D3DXGetErrorString(HRESULT hr, uint32_t bufferSize, char* buffer) {
    if (!buffer || bufferSize == 0) return D3DXERR_INVALIDPARAMETER;
    std::string text;
    if (const d3d7impl::CodeText* c = d3d7impl::FindCode(hr))
        text = std::string(c->name) + ": " + c->text;
    else
        text = d3d7impl::Fmt("Unknown error 0x%08X", uint32_t(hr));
    size_t n = std::min<size_t>(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return D3D_OK;
}

namespace d3d7 {

// Switching off keeps the texts gathered so far, and switching on again adds to them; only
// ClearRecords empties the list.
void SetRecording(bool on) {
    std::lock_guard<std::mutex> lock(d3d7impl::g_recMutex);
    d3d7impl::g_recording = on;
    d3d7impl::UpdateTraceFlag();
}

bool IsRecording() {
    std::lock_guard<std::mutex> lock(d3d7impl::g_recMutex);
    return d3d7impl::g_recording;
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// recording.
std::vector<std::string> Records() {
    std::lock_guard<std::mutex> lock(d3d7impl::g_recMutex);
    return d3d7impl::g_records;
}

void ClearRecords() {
    std::lock_guard<std::mutex> lock(d3d7impl::g_recMutex);
    d3d7impl::g_records.clear();
}

// Ignored without notice when times is not positive or hr is no failure code; InjectedFor relies
// on both. New entries go to the end, so where two patterns match the same text the older one is
// used up first.
void InjectFailure(const std::string& pattern, HRESULT hr, int times) {
    if (times <= 0 || hr >= 0) return;
    std::lock_guard<std::mutex> lock(d3d7impl::g_recMutex);
    d3d7impl::g_injections.push_back({pattern, hr, times});
    d3d7impl::UpdateTraceFlag();
}

void ClearInjectedFailures() {
    std::lock_guard<std::mutex> lock(d3d7impl::g_recMutex);
    d3d7impl::g_injections.clear();
    // The gate stays on if recording still is, which is why it is worked out anew and not simply
    // cleared.
    d3d7impl::UpdateTraceFlag();
}

// Sees only failures of the calling thread; one that happened on another thread has to be asked
// for there.
Failure LastFailure() {
    return d3d7impl::t_last;
}

std::string ResultName(HRESULT hr) {
    if (const d3d7impl::CodeText* c = d3d7impl::FindCode(hr)) return c->name;
    return d3d7impl::Fmt("0x%08X", uint32_t(hr));
}

} // namespace d3d7
