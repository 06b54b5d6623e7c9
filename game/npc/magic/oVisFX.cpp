// The visual effect's class, its values and its script: the registration, construction with the
// script defaults, the parser and the two script classes laid over effects and keys, loading an
// instance with its keys, light and sound, the word tables of the string members, the collision
// switches, the shared-assess-magic switch over the children, and the effect's AI.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

zCLASS_DEFINITION(oCVisualFX, zCEffect, zCLASS_FLAG_SHARED, 1);
zCLASS_DEFINITION(oCVisualFXAI, zCAIBase, 0, 0);

// One parser serves all effects and emitter keys. The first InitValues creates it through
// InitParser, and ExitParser deletes it.
zCParser* oCVisualFX::fxParser = nullptr;
oCVisualFX* oCVisualFX::actFX = nullptr;
int oCVisualFX::showTarget = 0;
int oCVisualFX::drawBBox = 0;
int oCVisualFX::drawTrj = 0;
float oCVisualFX::playTime = 5.0f;

// The script blocks keep the offsets the scripts compile for them.
zPAR_BLOCK_OFFSET(oTVisualFXScript, VISOPACITY, 40) zPAR_BLOCK_OFFSET(oTVisualFXScript, EMTRJMODE_S, 72)
    zPAR_BLOCK_OFFSET(oTVisualFXScript, EMTRJAIMDIST, 132)
        zPAR_BLOCK_OFFSET(oTVisualFXScript, EMTRJREPEAT_S, 164)
            zPAR_BLOCK_OFFSET(oTVisualFXScript, EMFXSPAWN_S, 216)
                zPAR_BLOCK_OFFSET(oTVisualFXScript, EMCOLLDYNACTION_S, 284)
                    zPAR_BLOCK_OFFSET(oTVisualFXScript, EMFXLIFETIME, 424)
                        zPAR_BLOCK_OFFSET(oTVisualFXScript, EMSPIN_S, 444)
                            zPAR_BLOCK_OFFSET(oTVisualFXScript, USERTEXT, 464)
                                zPAR_BLOCK_OFFSET(oTVisualFXScript, LIGHTPRESETNAME, 564)
                                    zPAR_BLOCK_OFFSET(oTVisualFXScript, DAMAGEINTERVAL,
                                                      612) static_assert(sizeof(oTVisualFXScript) ==
                                                                             oCVisualFX::kScriptClassSize,
                                                                         "CFX_BASE size");
zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYVISSIZESCALE, 20)
    zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYGRAVITY_S, 44)
        zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYTOGGLE144, 84)
            zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYDIRMODE_S, 136)
                zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYEMITFLOAT320, 216)
                    zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYLIGHTPRESET, 228)
                        zPAR_BLOCK_OFFSET(oTEmitterKeyScript, SFXID, 252)
                            zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYCASTFX, 276)
                                zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYTRJMODE_S, 320)
                                    zPAR_BLOCK_OFFSET(oTEmitterKeyScript, KEYLIFETIME,
                                                      348) static_assert(sizeof(oTEmitterKeyScript) ==
                                                                             oCVisualFX::kEmitterKeyClassSize,
                                                                         "C_PARTICLEFXEMITKEY size");

using namespace oVisFXInternal;

namespace {

const char* const kSource = "system\\visualfx.src";

constexpr int S = zPAR_TYPE_STRING, F = zPAR_TYPE_FLOAT, I = zPAR_TYPE_INT;
// An array member is one entry whose ele is its element count, so {S, 5} stands for five strings
// in a row and still counts once towards the 46.
struct Member {
    int type, ele;
};
// The members as the native blocks lay them out, in order.
const Member kEffectMembers[] = {
    {S, 1}, {S, 1}, {F, 1}, {S, 1}, {F, 1}, {I, 1}, {S, 1}, {S, 1}, {S, 1}, {F, 1}, {F, 1}, {F, 1},
    {I, 1}, {I, 1}, {F, 1}, {F, 1}, {F, 1}, {S, 1}, {S, 1}, {F, 1}, {F, 1}, {I, 1}, {S, 1}, {S, 1},
    {S, 1}, {F, 1}, {I, 1}, {S, 1}, {S, 1}, {S, 1}, {S, 1}, {S, 1}, {S, 1}, {S, 1}, {F, 1}, {I, 1},
    {I, 1}, {F, 1}, {F, 1}, {S, 1}, {S, 5}, {S, 1}, {S, 1}, {I, 1}, {I, 1}, {F, 1}};
const Member kKeyMembers[] = {{S, 1}, {F, 1}, {F, 1}, {F, 1}, {I, 1}, {I, 1}, {F, 1}, {S, 1},
                              {S, 1}, {I, 1}, {F, 1}, {F, 1}, {S, 1}, {S, 1}, {S, 1}, {S, 1},
                              {S, 1}, {S, 1}, {F, 1}, {F, 1}, {F, 1}, {S, 1}, {F, 1}, {S, 1},
                              {I, 1}, {S, 1}, {F, 1}, {S, 1}, {S, 1}, {F, 1}, {I, 1}, {F, 1}};
static_assert(sizeof(kEffectMembers) / sizeof(Member) == 46);
static_assert(sizeof(kKeyMembers) / sizeof(Member) == 32);

// The classes whose instances may be laid over the native blocks (set by InitParser; null when
// the script's class does not fit).
zCPar_Symbol* g_effectClass = nullptr;
// While either of these is null, InstanceOf answers -1 for every name of that class, which keeps
// the parser from writing into a block of another shape.
zCPar_Symbol* g_keyClass = nullptr;

// The class's data must be the native block member by member (type and count), or an
// initialiser would write one kind of value into another kind of member.
template <std::size_t N> bool LayoutFits(zCParser& par, const char* className, const Member (&members)[N]) {
    // The members of a class follow its own symbol directly in the symbol table, so member k is
    // found at index + 1 + k.
    const int index = par.GetIndex(zSTRING(className));
    zCPar_Symbol* cls = par.GetSymbol(index);
    // A class that is absent is turned down without a message. The fault below is kept for a class
    // that exists but has a different layout.
    if (!cls || cls->GetType() != zPAR_TYPE_CLASS) return false;
    bool fits = cls->GetEle() == static_cast<int>(N);
    int offset = 0;
    for (std::size_t k = 0; fits && k < N; ++k) {
        zCPar_Symbol* m = par.GetSymbol(index + 1 + static_cast<int>(k));
        // A symbol's offset includes the offset of its class, which is taken off so that it can be
        // compared with a count starting at 0.
        fits = m && m->HasFlag(zPAR_FLAG_CLASSVAR) && m->GetType() == members[k].type &&
               m->GetEle() == members[k].ele && m->GetOffset() - cls->GetClassOffset() == offset;
        // A script string takes 20 bytes, a float or an int 4. In the key class one string and six
        // numbers come before KEYGRAVITY_S, which puts it at 20 + 6 * 4 = 44.
        offset += members[k].ele * (members[k].type == S ? 20 : 4);
    }
    if (!fits)
        zERR_FAULT(zSTRING("C: VIS: the members of script class ") + className +
                   " do not match the engine's: its instances are not used");
    return fits;
}

// The pointer is taken by reference and cleared, so a second call on the same member does nothing.
void ReleaseSound(zCSoundFX*& sfx) {
    if (sfx) sfx->Release();
    sfx = nullptr;
}

// A decimal number at the start of the word [p, end) ("12abc" reads 12, "abc" 0).
float LeadingNumber(const char* p, const char* end) {
    auto digit = [end](const char* q) { return q < end && *q >= '0' && *q <= '9'; };
    const char* q = p;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    const char* digits = q;
    while (digit(q))
        ++q;
    const bool whole = q > digits;
    bool fraction = false;
    if (q < end && *q == '.') {
        ++q;
        fraction = digit(q);
        while (digit(q))
            ++q;
    }
    // A digit on either side of the point is enough: ".5" reads 0.5 and "5." reads 5, while a lone
    // "-" or "." reads 0.
    if (!whole && !fraction) return 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        // The exponent counts only if digits follow it. "2e3" reads 2000, but "2em" stops after
        // the 2.
        if (digit(e)) {
            while (digit(e))
                ++e;
            q = e;
        }
    }
    // the number's text alone, so that the library reads no further (a longer one is cut)
    char text[64];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(q - p), sizeof text - 1);
    std::memcpy(text, p, n);
    text[n] = 0;
    const float v = std::strtof(text, nullptr);
    // A number too large for a float, such as "1e99", comes back from strtof as infinity and is
    // turned into 0, so no infinite value gets into the effect's vectors.
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

// ---- script look-ups ------------------------------------------------------------------------------

int oVisFXInternal::CreationScope::s_depth = 0;

// The counter is shared by all scopes, so it measures how deeply effects being loaded are nested
// in each other. The destructor takes the step back on every way out of the function holding the
// scope.
oVisFXInternal::CreationScope::CreationScope() {
    ++s_depth;
}

oVisFXInternal::CreationScope::~CreationScope() {
    --s_depth;
}

bool oVisFXInternal::CreationScope::Allowed(const zSTRING& name) const {
    constexpr int kMaxDepth = 12;
    // The scope has already counted itself: the outermost load sees 1, the twelfth level is still
    // allowed and the thirteenth is refused. This ends a script whose effects name each other in a
    // circle.
    if (s_depth <= kMaxDepth) return true;
    zERR_WARNING("C: VIS: " + name + " is created inside itself too deeply: it is left out");
    return false;
}

// This accepts a symbol of any kind. SetByScript uses it to probe for optional keys without
// raising a fault, and the key's own loading checks the class.
bool oVisFXInternal::HasSymbol(const zSTRING& upperName) {
    return oCVisualFX::fxParser && oCVisualFX::fxParser->GetIndex(upperName) >= 0;
}

int oVisFXInternal::InstanceOf(const zSTRING& upperName, const char* className) {
    if (!oCVisualFX::fxParser) return -1;
    zCPar_Symbol* cls = std::strcmp(className, kEffectClass) == 0 ? g_effectClass
                        : std::strcmp(className, kKeyClass) == 0  ? g_keyClass
                                                                  : nullptr;
    const int index = oCVisualFX::fxParser->GetIndex(upperName);
    zCPar_Symbol* sym = oCVisualFX::fxParser->GetSymbol(index);
    // The instance must belong directly to the class that passed LayoutFits, because its
    // initialiser will write straight into the native block.
    if (!cls || !sym || sym->GetType() != zPAR_TYPE_INSTANCE || sym->GetClass() != cls) return -1;
    return index;
}

// ---- word tables ----------------------------------------------------------------------------------

int oVisFX_ParseTrajectoryWords(const zSTRING& s) {
    // Words are found anywhere in the text, which must be in upper case already, and their bits
    // add up. "SPLINE" contains "LINE" and so sets both bits.
    int mode = 0;
    if (s.Contains("FIXED")) mode |= zTRJ_FIXED;
    if (s.Contains("TARGET")) mode |= zTRJ_TARGET;
    if (s.Contains("LINE")) mode |= zTRJ_LINE;
    if (s.Contains("SPLINE")) mode |= zTRJ_SPLINE;
    if (s.Contains("RANDOM")) mode |= zTRJ_RANDOM;
    if (s.Contains("FOLLOW")) mode |= zTRJ_FOLLOW;
    if (s.Contains("MISSILE")) {
        // The draw is made at each parse, so two effects of the same instance can fly differently.
        // About seven in ten get the target path, the rest the missile path.
        const float r = static_cast<float>(zRand()) / static_cast<float>(zRAND_MAX);
        mode |= r <= 0.7f ? zTRJ_TARGET : zTRJ_MISSILE;
    }
    return mode;
}

// Words are split at blanks and tabs only, and missing ones count as 0: "1 2" gives (1, 2, 0) and
// "1,2,3" gives (1, 0, 0). Empty text gives the zero vector.
zVEC3 oVisFX_ParseVector(const zSTRING& text) {
    float v[3] = {0, 0, 0};
    const char* p = text.ToChar();
    for (int k = 0; k < 3; ++k) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        v[k] = LeadingNumber(start, p);
    }
    return {v[0], v[1], v[2]};
}

// ---- construction -------------------------------------------------------------------------------

oCVisualFX::oCVisualFX() {
    // This has to come before SetAI, since it creates fxAI when there is none yet.
    InitValues();
    zERR_MESSAGE(10, 0, "C: VIS: construct new oCVisualFX");
    SetAI(fxAI);
}

// Pointers are set to null without releasing what they held, so this is meant for a newly made
// effect and not for clearing one in use.
void oCVisualFX::InitValues() {
    static_cast<oTVisualFXScript&>(*this) = oTVisualFXScript();
    visScale = visScaleFrom = visScaleTo = visScaleCastTo = zVEC3();
    trjMode = zTRJ_FIXED;
    collDynFlags = collStatFlags = 0;
    spinVelocity = zVEC3();
    easeFunc = zTRJ_EASE_LINEAR;
    loopMode = zTRJ_LOOP_NONE;
    fxState = 0;
    // An effect that has not been attached to another is its own root. The assess-magic switch
    // compares root with this to decide how far down it goes.
    root = parent = this;
    chargeFXOrigin = chargeFXTarget = nullptr;
    actKey = lastSetKey = nullptr;
    earthquakeVob = nullptr;
    screenFXVob = nullptr;
    screenFXReverse = 0;
    originNode = targetNode = nullptr;
    lastVisual = nullptr;
    origin = inflictor = target = nullptr;
    light = nullptr;
    lightRange = 0;
    sound = nullptr;
    soundHandle = 0;
    age = savedFOVX = savedFOVY = 0;
    // level 0, nothing pending
    fxFlags = kPendingMask;
    damage = 0;
    damageType = 1;
    spellType = 0;
    spellTargetTypes = 1;
    isProjectile = 0;
    emitterRate = emitterSizeX = emitterSizeY = 0;
    frameTime = keyTime = lifeAge = fadeTime = damageTimer = startTime = screenFXTimer = 0;
    targetPos = moveDir = zVEC3();
    trjDistance = easeFraction = reaimTimer = 0;
    speedFactor = 1.0f;
    followSampleIndex = -1;
    followSampleHit = 0;
    collisionCounter = 0;
    if (!fxAI) fxAI = new oCVisualFXAI;
    // InitParser itself constructs an effect and so comes back here. That ends at once, because it
    // sets fxParser before doing so.
    if (!fxParser) InitParser();
    dontWriteIntoArchive = 1;
}

void oCVisualFX::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
}

void oCVisualFX::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
}

// Levels outside 0 to 31 are limited, not wrapped: -1 is stored as 0 and 40 as 31. The other bits
// of fxFlags are kept.
void oCVisualFX::SetLevelBits(int level) {
    if (level < 0) level = 0;
    if (level > 31) level = 31;
    fxFlags = (fxFlags & ~kLevelMask) | (static_cast<std::uint32_t>(level) << kLevelShift);
}

// Unlike the level, the request is cut to its low five bits: -1 is stored as 31 and 33 as 1.
void oCVisualFX::SetPendingRequest(int request) {
    fxFlags = (fxFlags & ~kPendingMask) | ((static_cast<std::uint32_t>(request) & 31u) << kPendingShift);
}

// ---- the parser ---------------------------------------------------------------------------------

void oCVisualFX::InitParser() {
    // A later call reads the scripts again into the same parser object, so fxParser stays valid
    // for whoever holds it.
    if (!fxParser) {
        zERR_MESSAGE(5, 0, zSTRING("C: *** Visual FX Implementation ") + "v0.5");
        fxParser = new zCParser(100);
    } else {
        fxParser->Reset();
    }
    // The old class symbols do not outlast the reset. They stay null until the new script's layout
    // has been checked.
    g_effectClass = g_keyClass = nullptr;
    // a broken effect script costs the effects, not the game
    fxParser->SetStopOnError(0);
    fxParser->EnableTreeLoad(0);
    fxParser->EnableTreeSave(0);
    if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);

    const zSTRING source(kSource);
    // The switch is static and applies to other parsers too, so its value is kept here and put
    // back right after this parse.
    const int parsing = zCParser::enableParsing;
    if (zoptions && zoptions->Parm("REPARSEVIS")) zCParser::enableParsing = 1;
    // without the switch the compiled twin is read; a missing twin is compiled from its source
    if (!zCParser::enableParsing && zoptions &&
        !zFILE_VDFS(zoptions->GetDirString(DIR_COMPILED_SCRIPTS) + "VISUALFX.DAT").Exists() &&
        zFILE_VDFS(zoptions->GetDirString(DIR_SCRIPTS) + source).Exists())
        zCParser::enableParsing = 1;
    const int parsed = fxParser->Parse(source);
    // Code is generated only after a parse that returned 0 and left no error.
    if (parsed == 0 && !fxParser->Error()) fxParser->CreatePCode();
    zCParser::enableParsing = parsing;

    auto* key = new oCEmitterKey;
    // This effect serves to measure where the script block lies inside an oCVisualFX, and is
    // released again below.
    auto* fx = new oCVisualFX;
    fxParser->CheckClassSize(zSTRING(kKeyClass), kEmitterKeyClassSize);
    fxParser->CheckClassSize(zSTRING(kEffectClass), kScriptClassSize);
    g_keyClass =
        LayoutFits(*fxParser, kKeyClass, kKeyMembers) ? fxParser->GetSymbol(zSTRING(kKeyClass)) : nullptr;
    g_effectClass = LayoutFits(*fxParser, kEffectClass, kEffectMembers)
                        ? fxParser->GetSymbol(zSTRING(kEffectClass))
                        : nullptr;
    // CreateInstance is given the whole object, so the parser has to know how many bytes into it
    // the script block begins. For keys that is the position of KEYVISUAL, the first member.
    if (g_keyClass) fxParser->AddClassOffset(zSTRING(kKeyClass), 0, zPAR_BLOCK_POS(oCEmitterKey, KEYVISUAL));
    // The cast to the script base moves the pointer to that part of the object, so the difference
    // of the two addresses is the block's offset.
    if (g_effectClass)
        fxParser->AddClassOffset(
            zSTRING(kEffectClass), 0,
            static_cast<int>(reinterpret_cast<char*>(static_cast<oTVisualFXScript*>(fx)) -
                             reinterpret_cast<char*>(fx)));
    fx->Release();
    delete key;
}

void oCVisualFX::ExitParser() {
    delete fxParser;
    fxParser = nullptr;
    // The symbols belong to the deleted parser. Clearing them with it leaves a clean start for the
    // next effect, whose InitValues creates a new parser.
    g_effectClass = g_keyClass = nullptr;
}

// ---- loading an instance ------------------------------------------------------------------------

void oCVisualFX::SetByScript(const zSTRING& id) {
    const zSTRING name = Upper(id);
    const int index = InstanceOf(name, kEffectClass);
    // An unknown name leaves the effect as it was, its keys, light and sound included.
    if (index < 0) {
        zERR_FAULT("C:oSpellVis(oCVisualFX::SetByScript):Unknown ID: " + name);
        return;
    }
    // The scope stays open to the end of the function, so the child and charge effects made by the
    // last two calls count as nested in this one.
    const CreationScope scope;
    if (!scope.Allowed(name)) return;
    // The script's initialiser fills the string members here. ParseStrings must follow, as it
    // turns them into the flags and vectors the effect works with.
    fxParser->CreateInstance(index, this, kEffectClass);
    ParseStrings();
    fxName = name;
    if (zerr.GetFilterLevel() >= 10) zERR_MESSAGE(10, 0, "C: VIS: Loading Visual FX Instance: " + name);

    for (oCEmitterKey* key : emitterKeys)
        delete key;
    emitterKeys.DeleteList();
    // Both pointers may refer to keys that have just been deleted.
    actKey = lastSetKey = nullptr;
    // A missing key is normal and only answers false, which also ends the loop over the invest
    // levels.
    auto loadKey = [this](const zSTRING& keyName) {
        if (!HasSymbol(keyName)) return false;
        auto* key = new oCEmitterKey;
        key->SetByScript(keyName);
        emitterKeys.InsertEnd(key);
        return true;
    };
    for (const char* phase : {"_KEY_OPEN", "_KEY_INIT", "_KEY_CAST", "_KEY_STOP"})
        loadKey(name + phase);
    // Levels must be numbered from 1 without a gap: with keys 1, 2 and 4, the search ends at 3 and
    // key 4 is not loaded.
    for (int level = 1; loadKey(name + "_KEY_INVEST_" + zSTRING(level)); ++level) {
    }
    loadKey(fxName + "_KEY_COLLIDE");

    if (!LIGHTPRESETNAME.IsEmpty()) {
        LIGHTPRESETNAME.Upper();
        if (light) {
            // An earlier light leaves the world before its reference is given up, or the world
            // would go on showing it.
            light->RemoveVobFromWorld();
            light->Release();
        }
        light = new zCVobLight;
        light->dontWriteIntoArchive = 1;
        // An unknown preset is reported, but the light is kept with the values it has.
        if (!light->SetByPreset(LIGHTPRESETNAME))
            zERR_FAULT("C: oCVisualFX::SetByScript(): lightpresetName " + LIGHTPRESETNAME + " unknown");
        light->SetIsStatic(0);
        lightRange = light->GetRange();
    }
    if (!SFXID.IsEmpty()) {
        ReleaseSound(sound);
        if (zsound) sound = zsound->LoadSoundFXScript(SFXID);
    }
    // These two come last because they read the names and values loaded above, and the charge
    // effects run through SetByScript again.
    CreateHierachy();
    CreateInvestFX();
}

void oCVisualFX::ParseStrings() {
    trjMode = oVisFX_ParseTrajectoryWords(Upper(EMTRJMODE_S));

    const zSTRING repeat = Upper(EMTRJREPEAT_S);
    // The first word that fits wins, so "RESTART HALT" restarts. Text without a known word means
    // no loop, whereas an unknown easing word leaves easeFunc unchanged.
    loopMode = repeat.Contains("RESTART")    ? zTRJ_LOOP_RESTART
               : repeat.Contains("PINGPONG") ? zTRJ_LOOP_PINGPONG
               : repeat.Contains("HALT")     ? zTRJ_LOOP_HALT
                                             : zTRJ_LOOP_NONE;

    const zSTRING easing = Upper(EMTRJEASING_S);
    if (easing.Contains("LINEAR"))
        easeFunc = zTRJ_EASE_LINEAR;
    else if (easing.Contains("SINE"))
        easeFunc = zTRJ_EASE_SINE;
    else if (easing.Contains("EXP"))
        easeFunc = zTRJ_EASE_EXP;

    EMCOLLDYNACTION_S.Upper();
    if (EMCOLLDYNACTION_S.Contains("BOUNCE")) collDynFlags = zVFX_COLL_BOUNCE;
    // The longer word is tested first because "CREATEONCE" also contains "CREATE".
    if (EMCOLLDYNACTION_S.Contains("CREATEONCE"))
        collDynFlags |= zVFX_COLL_CREATEONCE;
    else if (EMCOLLDYNACTION_S.Contains("CREATE"))
        collDynFlags |= zVFX_COLL_CREATE;
    if (EMCOLLDYNACTION_S.Contains("COLLIDE")) collDynFlags |= zVFX_COLL_COLLIDE;
    if (EMCOLLDYNACTION_S.Contains("NORESP")) collDynFlags |= zVFX_COLL_NORESP;

    EMCOLLSTATACTION_S.Upper();
    if (EMCOLLSTATACTION_S.Contains("BOUNCE")) collStatFlags = zVFX_COLL_BOUNCE;
    if (EMCOLLSTATACTION_S.Contains("CREATE")) collStatFlags |= zVFX_COLL_CREATE;
    if (EMCOLLSTATACTION_S.Contains("COLLIDE")) collStatFlags |= zVFX_COLL_COLLIDE;
    if (EMCOLLSTATACTION_S.Contains("NORESP")) collStatFlags |= zVFX_COLL_NORESP;
    // "CREATEQUAD" also contains "CREATE", so it sets both bits. "COLLIDE CREATEQUAD" therefore
    // gives collide, create and createquad.
    if (EMCOLLSTATACTION_S.Contains("CREATEQUAD")) collStatFlags |= zVFX_COLL_CREATEQUAD;

    EMCOLLSTATFX.Upper();
    EMCOLLDYNFX.Upper();
    EMCOLLDYNTARGETFX.Upper();
    EMCOLLSTATALIGN_S.Upper();
    EMCOLLDYNALIGN_S.Upper();
    spinVelocity = oVisFX_ParseVector(EMSPIN_S);
    // Start and end scale begin equal, so the visual keeps its size until one of them is changed.
    visScale = visScaleFrom = visScaleTo = oVisFX_ParseVector(VISSCALE_S);
}

void oCVisualFX::CreateInvestFX() {
    auto make = [](const zSTRING& name, oCVisualFX*& slot) {
        // A slot already filled is kept, so loading the effect again does not replace its charge
        // effects.
        if (name.IsEmpty() || slot) return;
        const zSTRING upper = Upper(name);
        // Checking first skips an unknown name silently, where SetByScript would raise a fault and
        // leave an empty effect in the slot.
        if (InstanceOf(upper, kEffectClass) < 0) return;
        slot = new oCVisualFX;
        slot->SetByScript(upper);
    };
    make(EMFXCHARGEORIGIN_S, chargeFXOrigin);
    make(EMFXCHARGETARGET_S, chargeFXTarget);
}

// ---- collision switches -------------------------------------------------------------------------

void oCVisualFX::SetCollisionEnabled(int on) {
    if (GetCollDetStat() || GetCollDetDyn()) {
        // an instance's "no damage" stays
        if (EMCHECKCOLLISION != 2) EMCHECKCOLLISION = 1;
    } else {
        EMCHECKCOLLISION = on;
        // Each kind of detection needs both the request and at least one action word from the
        // script, so ParseStrings must have run before.
        SetCollDetStat(on && collStatFlags);
        SetCollDetDyn(on && collDynFlags);
    }
    // Without a visual, or with checking off, the collision class stays as it is.
    if (!GetVisual() || !EMCHECKCOLLISION) return;
    bool projectile = isProjectile != 0;
    if (!projectile) {
        switch (spellType) {
        case 2:
        case 4:
        case 6:
        case 19:
        case 20:
        case 23:
        case 24:
        case 26:
        case 29:
        case 30:
        case 33:
        case 34:
        case 36:
        case 43:
        case 60:
        case 61:
        case 62:
        case 63:
        case 64:
        case 65:
        case 66:
        case 67:
            projectile = true;
            break;
        case 37:
        case 38:
            // These two count as projectiles unless the visual's name contains "_SPREAD".
            projectile = !VISNAME.Contains("_SPREAD");
            break;
        default:
            break;
        }
    }
    SetCollisionClass(projectile ? &zCCollObjectProjectile::s_oCollObjClass
                                 : &zCCollObjectBoxPassThrough::s_oCollObjClass);
}

// ---- the children's assess-magic switch ----------------------------------------------------------

void oCVisualFX::SetSendsAssessMagic(int on) {
    SENDSASSESSMAGIC = on;
    for (oCVisualFX* child : sharedTrjChildren)
        if (child) child->SENDSASSESSMAGIC = on;
    // Only the root goes on to the effects with their own paths and to the shared children of
    // those. A call on any other effect stops at itself and its shared children.
    if (root != this) return;
    for (oCVisualFX* own : ownTrjChildren) {
        if (!own) continue;
        own->SENDSASSESSMAGIC = on;
        for (oCVisualFX* child : own->sharedTrjChildren)
            if (child) child->SENDSASSESSMAGIC = on;
    }
}

// The search covers the same effects as SetSendsAssessMagic and stops at the first one with the
// switch on.
int oCVisualFX::GetSendsAssessMagic() {
    if (SENDSASSESSMAGIC) return 1;
    for (oCVisualFX* child : sharedTrjChildren)
        if (child && child->SENDSASSESSMAGIC) return 1;
    if (root != this) return 0;
    for (oCVisualFX* own : ownTrjChildren) {
        if (!own) continue;
        if (own->SENDSASSESSMAGIC) return 1;
        for (oCVisualFX* child : own->sharedTrjChildren)
            if (child && child->SENDSASSESSMAGIC) return 1;
    }
    return 0;
}

// ---- the emitter key's script -------------------------------------------------------------------

oCEmitterKey::~oCEmitterKey() {
    ReleaseSound(keySound);
}

void oCEmitterKey::SetByScript(const zSTRING& id) {
    const zSTRING name = Upper(id);
    const int index = InstanceOf(name, kKeyClass);
    // After an unknown name the key is still parsed and named, so the caller gets a key with its
    // default values but no sound.
    if (index >= 0) {
        oCVisualFX::fxParser->CreateInstance(index, this, kKeyClass);
    } else {
        zERR_FAULT("C:oVisFX(oCEmitterKey::SetByScript):Unknown ID: " + name);
    }
    ParseStrings();
    keyName = name;
    if (index >= 0 && !SFXID.IsEmpty()) {
        ReleaseSound(keySound);
        if (zsound) keySound = zsound->LoadSoundFXScript(SFXID);
    }
}

void oCEmitterKey::ParseStrings() {
    keyTrjMode = 0;
    gravityVec = oVisFX_ParseVector(KEYGRAVITY_S);
    shapeOffsetVec = oVisFX_ParseVector(KEYSHAPEOFFSET_S);
    dirTargetVec = oVisFX_ParseVector(KEYDIRTARGET_S);
    spinVec = oVisFX_ParseVector(KEYSPIN_S);
    const zSTRING dir = Upper(KEYDIRMODE_S);
    // The order decides between several words: "DIR TARGET" gives 1. Text with none of the three
    // gives 0.
    dirMode = dir.Contains("DIR") ? 1 : dir.Contains("TARGET") ? 2 : dir.Contains("MESH") ? 3 : 0;
    // Only the first letter counts, in either case: "OBJECT" gives 1 and "WORLD" gives 0. Empty
    // text is read as a blank and gives 0.
    const char first = KEYDIRFLAG_S.IsEmpty() ? ' ' : KEYDIRFLAG_S.ToChar()[0];
    dirFlag = first == 'o' || first == 'O' ? 1 : 0;
    // A key with the word "MISSILE" makes its own random draw here, independent of the one made
    // for its effect.
    keyTrjMode = oVisFX_ParseTrajectoryWords(Upper(KEYTRJMODE_S));
}
