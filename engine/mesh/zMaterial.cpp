/*
 * Holds the look and surface behaviour of polygons: counted references to a base and a detail
 * texture, plus colour, lighting, wave and blend settings that can be copied and archived.
 * Constructors start from InitValues, while a copy or assignment runs through InitThisByMaterial,
 * which first lets go of what the material held. Setting a new base texture leads on to
 * AutoAssignDetailTexture, where a preset callback takes precedence over the stored detail name.
 * For drawing, GetAniTexture moves the animation on through zCTexAniCtrl, which compares its own
 * counter with a shared master counter. The polygon code reaches materials through a link object
 * that is installed during static initialisation.
 */
#include "engine/mesh/zMaterial.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

#include <cmath>

zCLASS_DEFINITION(zCMaterial, zCObject, zCLASS_FLAG_SHARED, 9);

// Shared by all controllers. One whose own counter equals it does not advance, so animations stand
// still for as long as this value stays the same.
std::uint32_t zCTexAniCtrl::masterFrameCtr = 0;
// Read whenever InitValues runs, so a change affects materials created afterwards and not those
// that exist.
std::uint8_t zCMaterial::s_matUsageDefault = 1;

namespace {

constexpr std::uint8_t kAlphaNone = zRND_ALPHA_FUNC_NONE;
constexpr std::uint8_t kAlphaBlend = zRND_ALPHA_FUNC_BLEND;
constexpr std::uint8_t kAlphaSub = zRND_ALPHA_FUNC_SUB;
constexpr int kAlphaFuncMax = zRND_ALPHA_FUNC_BLEND_TEST; // the last blend function of the renderer

zTDetailTexturePresetFunc g_detailPresets = nullptr;

// The order must agree with the names in GroupName, because both are indexed by the same group
// numbers.
const char* const kMatGroupChoices = "UNDEF;METAL;STONE;WOOD;EARTH;WATER;SNOW";
const char* const kWaveModeChoices = "NONE;AMBIENT_GROUND;GROUND;AMBIENT_WALL;WALL;ENV;AMBIENT_WIND;WIND";
const char* const kWaveSpeedChoices = "NONE;SLOW;NORMAL;FAST";
const char* const kAlphaFuncChoices = "MAT_DEFAULT;NONE;BLEND;ADD;SUB;MUL;MUL2";

const zSTRING& GroupName(int i) {
    // Built on the first call, so it does not depend on the order in which files are initialised.
    // The index is not checked; callers keep it from 0 to 6.
    static const zSTRING names[zMAT_NUM_MAT_GROUP] = {"UNDEF", "METAL", "STONE", "WOOD",
                                                      "EARTH", "WATER", "SNOW"};
    return names[i];
}

zSTRING TexName(const zCTexture* t) {
    return t ? t->GetObjectName() : zSTRING();
}

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
void ReleaseTex(zCTexture*& t) {
    if (t) t->Release();
    t = nullptr;
}

void AddRefTex(zCTexture* t) {
    if (t) t->AddRef();
}

// Materials as the polygon code sees them.
class zCMaterialPolyLink : public zCPolyMaterialLink {
public:
    void AddRef(zCMaterial* m) override { m->AddRef(); }
    void Release(zCMaterial* m) override { m->Release(); }
    zTMaterialLightInfo GetLightInfo(const zCMaterial* m) override {
        zTMaterialLightInfo info;
        info.smooth = m->smooth;
        info.diffuse = m->diffuseFactor;
        info.lightOffset = m->lightOffset;
        return info;
    }
    zCVertex* AddVertex(zCMesh* mesh, const zVEC3& position) override { return mesh->AddVertex(position); }
};

// Must stay above the flag that hands out its address, as objects within one file are constructed
// in order of definition.
zCMaterialPolyLink g_polyLink;
// The polygon module's link is a constant-initialised pointer, so this may run at any point
// of static initialisation.
const bool g_polyLinkInstalled = (zCPolygon::S_SetMaterialLink(&g_polyLink), true);

} // namespace

// ---- zCTexAniCtrl ------------------------------------------------------------------------------

void zCTexAniCtrl::AdvanceAni(zCTexture* texture) {
    // Written as a negated comparison so that a rate that is no number is turned away along with
    // zero and negative ones.
    if (!(aniFPS > 0) || !texture) return;
    if (frameCtr == masterFrameCtr) return; // once per rendered frame
    frameCtr = masterFrameCtr;
    // Without data there are no frames to step through, so this call just requests them and starts
    // again at frame 0.
    if (texture->GetCacheState() == zRES_CACHED_OUT) {
        texture->PrecacheTexAniFrames(0.5f);
        actFrame = 0;
    } else {
        const int n = texture->GetNumAniFrames(aniChannel);
        if (n < 1) return;
        // The rate is in frames per millisecond, as the factor 1000 in Archive shows. Ten frames
        // per second is stored as 0.01, and a frame time of 50 ms adds 0.5.
        actFrame += aniFPS * ztimer.GetFrameTimeF();
        const float last = static_cast<float>(n - 1);
        // A value that is no number, or a negative one, must not reach the conversion to a frame
        // index below.
        if (!std::isfinite(actFrame) || actFrame < 0) actFrame = 0;
        if (oneShotAni) {
            // Playback stops on the last frame. With four frames, 3.7 is left alone because it
            // still shows frame 3, and 4.1 is set back to 3.
            if (std::trunc(actFrame) > last) actFrame = last;
        } else {
            // a huge step (a large rate from a file) must not cost one subtraction per lap
            if (actFrame >= 2.0f * n) actFrame = std::fmod(actFrame, static_cast<float>(n));
            // Keeps the fraction across the wrap so that the speed stays even: with four frames,
            // 4.5 becomes 0.5.
            while (std::trunc(actFrame) > last)
                actFrame -= static_cast<float>(n);
        }
    }
    texture->SetActAniFrame(aniChannel, static_cast<int>(std::floor(actFrame)));
}

void zCMaterial::S_SetDetailTexturePresets(zTDetailTexturePresetFunc presets) {
    g_detailPresets = presets;
}

// ---- construction ------------------------------------------------------------------------------

zCMaterial::zCMaterial() {
    (void)g_polyLinkInstalled;
    InitValues();
}

zCMaterial::zCMaterial(const zSTRING& name) {
    InitValues();
    SetObjectName(name);
}

// The base class is default-constructed on purpose of the initialiser list, so the copy begins as
// an object of its own and does not take over the other's name.
zCMaterial::zCMaterial(const zCMaterial& other) : zCObject() {
    InitValues();
    InitThisByMaterial(other);
}

// Assigning a material to itself has to be caught, since InitThisByMaterial releases and resets
// the members before it reads the other's.
zCMaterial& zCMaterial::operator=(const zCMaterial& other) {
    if (this != &other) InitThisByMaterial(other);
    return *this;
}

zCMaterial::~zCMaterial() {
    ReleaseTex(texture);
    ReleaseTex(detailTexture);
    delete detailObjectVisualName;
    detailObjectVisualName = nullptr;
    // Sectors are not owned here, so the pointers are just cleared, unlike the textures above,
    // which give back a reference.
    bspSectorFront = nullptr;
    bspSectorBack = nullptr;
    polyList.DeleteList();
}

// Overwrites the pointers without releasing them. Call it on a new object, or after the textures
// and the detail name have been let go as InitThisByMaterial does; otherwise their references
// leak.
void zCMaterial::InitValues() {
    polyList.EmptyList();
    polyListTimeStamp = -1;
    lightmapSortMark = 0;
    polyCornersComplete = 0;
    polyCornersRemade = 0;
    polyCorners.clear();
    polyCornerRuns.clear();
    polyCornerCounts.clear();
    texture = nullptr;
    color = zCOLOR(150, 150, 150, 255);
    smoothAngle = 60.0f;
    matGroup = zMAT_GROUP_UNDEF;
    bspSectorFront = bspSectorBack = nullptr;
    texAniCtrl = zCTexAniCtrl();
    detailObjectVisualName = nullptr;
    environmentalMappingStrength = 1.0f;
    smooth = 1;
    noLightmap = 0;
    texAniMapMode = 0;
    lodDontCollapse = 0;
    noCollDet = 0;
    forceOccluder = 0;
    environmentalMapping = 0;
    matUsage = s_matUsageDefault;
    alphaFunc = kAlphaNone;
    ignoreSunLight = 0;
    waveMode = 0;
    waveSpeed = 2;
    waveMaxAmplitude = 30.0f;
    waveGridSize = 100.0f;
    detailTexture = nullptr;
    detailObjectScale = 1.0f;
    texAniMapDir = zVEC2(0, 0);
    defaultMapping = zVEC2(2.34375f, 2.34375f);
    // A width of 1 stands for "not known yet" and makes GetTexScale ask the texture.
    texScale = zVEC2(1, 1);
    lightOffset = 0.0f;
    diffuseFactor = 0.9f;
}

void zCMaterial::InitThisByMaterial(const zCMaterial& other) {
    // the defaults replace what this material held
    ReleaseTex(texture);
    // The detail texture is not taken from the other material. With the stored name gone as well,
    // AutoAssignDetailTexture can supply one from the presets alone. Further settings that are not
    // copied below, such as the animation rate and texture scale, return to their defaults.
    ReleaseTex(detailTexture);
    delete detailObjectVisualName;
    InitValues();
    texture = other.texture;
    if (texture) {
        AddRefTex(texture);
        AutoAssignDetailTexture();
    }
    color = other.color;
    smooth = other.smooth;
    smoothAngle = other.smoothAngle;
    matGroup = other.matGroup;
    alphaFunc = other.alphaFunc;
    noLightmap = other.noLightmap;
    lodDontCollapse = other.lodDontCollapse;
    noCollDet = other.noCollDet;
    forceOccluder = other.forceOccluder;
    texAniMapMode = other.texAniMapMode;
    texAniMapDir = other.texAniMapDir;
    matUsage = other.matUsage;
    environmentalMapping = other.environmentalMapping;
    environmentalMappingStrength = other.environmentalMappingStrength;
    waveMode = other.waveMode;
    waveSpeed = other.waveSpeed;
    waveMaxAmplitude = other.waveMaxAmplitude;
    waveGridSize = other.waveGridSize;
    ignoreSunLight = other.ignoreSunLight;
}

zCMaterial* zCMaterial::SearchName(const zSTRING& name) {
    zSTRING key(name);
    key.Upper();
    return static_cast<zCMaterial*>(classDef.SearchHashTable(key));
}

// ---- textures ----------------------------------------------------------------------------------

void zCMaterial::SetTexture(const zSTRING& name) {
    zSTRING key(name);
    key.Upper();
    // The same name keeps the loaded texture and leaves the detail texture as it is.
    if (texture && TexName(texture) == key) return;
    ReleaseTex(texture);
    // The reference that comes with the loaded texture becomes the material's own, so no AddRef
    // follows.
    texture = zCTexture::Load(key, 0);
    AutoAssignDetailTexture();
}

// Adds a reference of its own, so the caller keeps his and still has to release it. Null removes
// the texture but leaves the detail texture in place.
void zCMaterial::SetTexture(zCTexture* tex) {
    if (tex == texture) return;
    ReleaseTex(texture);
    texture = tex;
    if (texture) {
        AddRefTex(texture);
        AutoAssignDetailTexture();
    }
}

void zCMaterial::RemoveTexture() {
    ReleaseTex(texture);
}

void zCMaterial::SetDetailTexture(const zSTRING& name) {
    zSTRING key(name);
    key.Upper();
    if (detailTexture && TexName(detailTexture) == key) return;
    ReleaseTex(detailTexture);
    if (!key.IsEmpty()) detailTexture = zCTexture::Load(key, 0);
}

void zCMaterial::SetDetailTexture(zCTexture* tex) {
    if (tex == detailTexture) return;
    ReleaseTex(detailTexture);
    detailTexture = tex;
    AddRefTex(detailTexture);
}

// A preset that answers wins over the stored detail name, and its scale is taken even if its
// texture name is empty, in which case the detail texture is removed. With neither a preset nor a
// stored name, the current detail texture stays.
void zCMaterial::AutoAssignDetailTexture() {
    const zSTRING name = TexName(texture);
    if (name.IsEmpty()) return;
    zSTRING presetName;
    float presetScale = 1.0f;
    if (g_detailPresets && g_detailPresets(name, presetName, presetScale)) {
        presetName.Upper();
        if (!(detailTexture && TexName(detailTexture) == presetName)) {
            ReleaseTex(detailTexture);
            if (!presetName.IsEmpty()) detailTexture = zCTexture::Load(presetName, 0);
        }
        detailObjectScale = presetScale;
    } else if (detailObjectVisualName) {
        SetDetailTexture(*detailObjectVisualName);
    }
}

// A name is just stored here; the texture follows when AutoAssignDetailTexture or Unarchive
// applies it. An empty name drops both the stored name and the detail texture.
void zCMaterial::SetDetailObjectVisual(const zSTRING& name) {
    if (!name.IsEmpty()) {
        if (detailObjectVisualName)
            *detailObjectVisualName = name;
        else
            detailObjectVisualName = new zSTRING(name);
        return;
    }
    delete detailObjectVisualName;
    detailObjectVisualName = nullptr;
    ReleaseTex(detailTexture);
}

zSTRING zCMaterial::GetDetailObjectVisual() const {
    return detailObjectVisualName ? *detailObjectVisualName : zSTRING();
}

zCTexture* zCMaterial::GetAniTexture() {
    if (!texture) return nullptr;
    if (!texture->IsAnimated()) return texture;
    texAniCtrl.AdvanceAni(texture);
    return texture->GetAniTexture();
}

void zCMaterial::RefreshAvgColorFromTexture() {
    RefreshFromTexture(false);
}

void zCMaterial::RefreshFromTexture(bool scaleToo) {
    if (!texture) return;
    // the description is read from the data; a texture not loaded before is let go again
    const bool wasOut = texture->GetCacheState() == zRES_CACHED_OUT;
    if (texture->GetCacheState() != zRES_CACHED_IN) texture->CacheIn(-1.0f);
    zCOLOR avg = texture->GetTextureInfo().averageColor;
    // The material's own alpha is kept, because it holds the translucency and the texture's
    // average must not replace it.
    avg.alpha = color.alpha;
    color = avg;
    // Has to come before the texture is cached out again, while its pixel size is still at hand.
    if (scaleToo) GetTexScale();
    if (wasOut) texture->CacheOut();
}

zVEC2 zCMaterial::GetTexScale() {
    // Asked for once and then kept: a texture of 256 by 128 pixels turns (1, 1) into (256, 128),
    // and the next call returns that directly.
    if (texture && texScale.x == 1.0f) {
        int x = 0, y = 0;
        texture->GetPixelSize(x, y);
        texScale = zVEC2(static_cast<float>(x), static_cast<float>(y));
    }
    return texScale;
}

// ---- texture scrolling ---------------------------------------------------------------------------

void zCMaterial::ApplyTexAniMapping(zCPolygon* poly) const {
    if (!texAniMapMode || !poly || !poly->feature) return;
    const float t = ztimer.GetTotalTimeF();
    const float su = t * texAniMapDir.x, sv = t * texAniMapDir.y;
    // Whole repeats are dropped, as they do not change a tiled texture and would cost float
    // precision as time grows. An offset of 12.25 becomes 0.25, and -0.25 becomes 0.75.
    const float du = su - std::floor(su);
    const float dv = sv - std::floor(sv);
    for (int i = 0; i < poly->GetNumPolyVert(); ++i) {
        // Adds to the coordinates in place. Repeated calls on the same features pile up, so the
        // caller must start from the unscrolled values each time.
        poly->feature[i]->texu += du;
        poly->feature[i]->texv += dv;
    }
}

zVEC3 zCMaterial::GetTexAniVector(const zCPolygon* poly) const {
    // Finds how positions change with u and v from three corners, and from that the movement in
    // space that matches the scrolling. A zero vector means no scrolling or no usable corners.
    if (!texAniMapMode || !poly || poly->GetNumPolyVert() < 3 || !poly->feature) return zVEC3();
    const int n = poly->GetNumPolyVert();
    const zVEC3& p0 = poly->vertex[0]->position;
    const zVEC3& p1 = poly->vertex[1]->position;
    int i = 2;
    if (n > 3) {
        // Looks for a corner that is not in line with the first two, since three corners on one
        // line do not define the plane. A triangle has no other choice and uses its third corner
        // directly.
        for (; i < n; ++i) {
            zVEC3 e1 = p1 - p0, e2 = poly->vertex[i]->position - p1;
            if (e1.Length2() == 0 || e2.Length2() == 0) continue;
            e1.Normalize();
            e2.Normalize();
            if (e1.IsEqualEps(e2) || e1.IsEqualEps(-e2)) continue;
            break;
        }
        if (i == n) return zVEC3();
    }
    const zCVertFeature* f0 = poly->feature[0];
    const zCVertFeature* f1 = poly->feature[1];
    const zCVertFeature* fi = poly->feature[i];
    // Each row is (1, u, v) of a corner, so the inverse applied to one position axis gives its
    // base value and its change per u and per v. The determinant is zero when the three texture
    // points lie on one line.
    const zMAT3 m(zVEC3(1, f0->texu, f0->texv), zVEC3(1, f1->texu, f1->texv), zVEC3(1, fi->texu, fi->texv));
    float det = 0;
    const zMAT3 inv = m.Inverse(&det);
    if (det == 0) return zVEC3();
    const zVEC3& pi = poly->vertex[i]->position;
    zVEC3 dPdu, dPdv;
    for (int c = 0; c < 3; ++c) {
        const zVEC3 abd = inv * zVEC3(p0[c], p1[c], pi[c]);
        dPdu[c] = abd.y;
        dPdv[c] = abd.z;
    }
    // Raising the coordinates shifts the picture the other way, hence the minus. If u grows by 1
    // over 100 units along x, a direction of (0.001, 0) gives (-0.1, 0, 0).
    return -(dPdu * texAniMapDir.x + dPdv * texAniMapDir.y);
}

// ---- names -------------------------------------------------------------------------------------

int zCMaterial::IsPortalMaterial() const {
    // Accepts the prefixes "P:", "PN:" and "PI:" in either case, so "pn:hall" is a portal and
    // "PX:hall" is not. The length is tested before the third character is read.
    zSTRING name(GetName());
    name.Upper();
    const int len = name.Length();
    if (len < 2 || name[0] != 'P') return 0;
    if (name[1] == ':') return 1;
    return len >= 3 && (name[1] == 'N' || name[1] == 'I') && name[2] == ':' ? 1 : 0;
}

const zSTRING& zCMaterial::GetMatGroupString(zTMat_Group group) {
    const int g = static_cast<int>(group);
    // Numbers outside the known groups give the name of group 0 instead of indexing past the
    // table.
    return GroupName(g >= 1 && g <= 6 ? g : 0);
}

void zCMaterial::SetMatGroupByString(const zSTRING& name) {
    // The comparison is exact, without any change of case here. An unknown name, like "UNDEF"
    // itself, ends up as the undefined group.
    for (int g = 1; g <= 6; ++g)
        if (name == GroupName(g)) {
            matGroup = static_cast<zTMat_Group>(g);
            return;
        }
    matGroup = zMAT_GROUP_UNDEF;
}

// ---- archive -----------------------------------------------------------------------------------

void zCMaterial::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    RefreshFromTexture(true); // the texture's colour, and its pixel size for an unset scale

    // Entry names and their order match those in Unarchive; change both together.
    arc.WriteString("name", GetName());
    arc.WriteEnum("matGroup", kMatGroupChoices, matGroup);
    arc.WriteColor("color", color);
    arc.WriteFloat("smoothAngle", smoothAngle);
    arc.WriteString("texture", TexName(texture));
    arc.WriteString("texScale", texScale.GetDescription());
    arc.WriteFloat("texAniFPS", texAniCtrl.aniFPS * 1000.0f);
    arc.WriteEnum("texAniMapMode", "NONE;LINEAR", texAniMapMode);
    arc.WriteString("texAniMapDir", texAniMapDir.GetDescription());
    arc.WriteBool("noCollDet", noCollDet);
    arc.WriteBool("noLightmap", noLightmap);
    arc.WriteBool("lodDontCollapse", lodDontCollapse);
    arc.WriteString("detailObject", GetDetailObjectVisual());
    arc.WriteFloat("detailObjectScale", detailObjectScale);
    arc.WriteBool("forceOccluder", forceOccluder);
    arc.WriteBool("environmentalMapping", environmentalMapping);
    arc.WriteFloat("environmentalMappingStrength", environmentalMappingStrength);
    arc.WriteEnum("waveMode", kWaveModeChoices, waveMode);
    arc.WriteEnum("waveSpeed", kWaveSpeedChoices, waveSpeed);
    arc.WriteFloat("waveMaxAmplitude", waveMaxAmplitude);
    arc.WriteFloat("waveGridSize", waveGridSize);
    arc.WriteBool("ignoreSunLight", ignoreSunLight);
    arc.WriteEnum("alphaFunc", kAlphaFuncChoices, alphaFunc);
    arc.WriteGroupBegin("Internals");
    float mapping[2] = {defaultMapping.x, defaultMapping.y};
    arc.WriteRaw("defaultMapping", mapping, sizeof(mapping));
    arc.WriteGroupEnd("Internals");
}

void zCMaterial::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);

    // Locals are filled with the current value before each read, so an entry that the archive does
    // not set leaves the material as it was.
    zSTRING s = GetName();
    arc.ReadString("name", s);
    if (s != GetName()) SetObjectName(s); // a name another material has is refused (logged)

    int v = matGroup;
    arc.ReadEnum("matGroup", v);
    matGroup = v >= 0 && v < zMAT_NUM_MAT_GROUP ? static_cast<zTMat_Group>(v) : zMAT_GROUP_UNDEF;
    arc.ReadColor("color", color);
    arc.ReadFloat("smoothAngle", smoothAngle);
    // Not an entry of its own in the archive, but derived from the angle.
    smooth = smoothAngle > 0 ? 1 : 0;

    s = TexName(texture);
    arc.ReadString("texture", s);
    s.Upper();
    if (s.IsEmpty()) {
        ReleaseTex(texture);
    } else if (!texture || TexName(texture) != s) {
        ReleaseTex(texture);
        zCTexture* tex = zCTexture::Load(s, 0);
        SetTexture(tex);
        ReleaseTex(tex); // SetTexture took its own reference
    }

    s = texScale.GetDescription();
    arc.ReadString("texScale", s);
    texScale.SetByDescription(s);
    float fps = texAniCtrl.aniFPS * 1000.0f;
    arc.ReadFloat("texAniFPS", fps);
    // Back to frames per millisecond. A rate that is not finite becomes 0, which AdvanceAni treats
    // as no animation.
    texAniCtrl.aniFPS = std::isfinite(fps) ? fps * 0.001f : 0.0f;
    v = texAniMapMode;
    arc.ReadEnum("texAniMapMode", v);
    texAniMapMode = v ? 1 : 0;
    s = texAniMapDir.GetDescription();
    arc.ReadString("texAniMapDir", s);
    texAniMapDir.SetByDescription(s);

    v = noCollDet;
    arc.ReadBool("noCollDet", v);
    noCollDet = v ? 1 : 0;
    v = noLightmap;
    arc.ReadBool("noLightmap", v);
    noLightmap = v ? 1 : 0;
    v = lodDontCollapse;
    arc.ReadBool("lodDontCollapse", v);
    lodDontCollapse = v ? 1 : 0;
    s = GetDetailObjectVisual();
    arc.ReadString("detailObject", s);
    SetDetailObjectVisual(s);

    // Read after the texture, because assigning that may already have set a preset's scale, which
    // the archived one replaces.
    arc.ReadFloat("detailObjectScale", detailObjectScale);
    v = forceOccluder;
    arc.ReadBool("forceOccluder", v);
    forceOccluder = v ? 1 : 0;
    v = environmentalMapping;
    arc.ReadBool("environmentalMapping", v);
    environmentalMapping = v ? 1 : 0;
    arc.ReadFloat("environmentalMappingStrength", environmentalMappingStrength);

    arc.ReadEnum("waveMode", waveMode);
    // The limits match the eight names in kWaveModeChoices, numbered 0 to 7.
    if (waveMode < 0 || waveMode > 7) waveMode = 0;
    arc.ReadEnum("waveSpeed", waveSpeed);
    arc.ReadFloat("waveMaxAmplitude", waveMaxAmplitude);
    arc.ReadFloat("waveGridSize", waveGridSize);
    v = ignoreSunLight;
    arc.ReadBool("ignoreSunLight", v);
    ignoreSunLight = v ? 1 : 0;

    v = alphaFunc;
    arc.ReadEnum("alphaFunc", v);
    if (v == kAlphaSub) {
        zerr.Warning("C: zCMaterial::Unarchive(): material with name" + GetName() +
                     "has subtractive alpha, which is not supported, setting to normal blend mode");
        v = kAlphaBlend;
    }
    // values beyond the blend functions would index past the renderer's tables
    alphaFunc = static_cast<std::uint8_t>(v >= 0 && v <= kAlphaFuncMax ? v : kAlphaNone);

    if (detailObjectScale < 0) detailObjectScale = 1.0f;
    // Applied last, so the archived detail name prevails over a texture that a preset chose during
    // loading.
    if (detailObjectVisualName) SetDetailTexture(*detailObjectVisualName);

    float mapping[2] = {defaultMapping.x, defaultMapping.y};
    arc.ReadRaw("defaultMapping", mapping, sizeof(mapping));
    defaultMapping = zVEC2(mapping[0], mapping[1]);

    // A translucent colour shows only with blending, so alpha 128 without a blend function
    // switches to normal blending. A function chosen in the archive is kept. This runs after the
    // range check, so a rejected value that became "none" is covered too.
    if (color.alpha != 255 && alphaFunc == kAlphaNone) alphaFunc = kAlphaBlend;
}
