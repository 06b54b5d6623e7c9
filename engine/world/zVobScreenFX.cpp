/*
 * Runs three timed effects on the active camera: a colour blend, a cinema scope and a
 * field-of-view morph. A message or StartEffect gives a set its starting weight and its velocity,
 * marks it visible and wakes the vob, which ticks at once. Each tick with a camera moves the
 * weights by the frame time and hands the results to that camera. The vob sleeps again when no set
 * is visible, which happens after fading in; a finished fade-out or morph holds its end state and
 * keeps it awake. Savegames store the sets as fixed-size byte blocks, so a running effect can
 * continue after loading.
 */
#include "engine/world/zVobScreenFX.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/render/zCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

zCLASS_DEFINITION(zCEventScreenFX, zCEventMessage, 0, 0);
zCLASS_DEFINITION(zCVobScreenFX, zCEffect, 0, 1);

namespace {

// A morph's target in degrees as the camera can take it: 0 or less returns to the first field
// of view, and so does a value no camera can take (not a number, 180 or more).
float MorphTarget(float deg) {
    // The comparison must stay this way round: it is false for a value that is not a number, which
    // therefore becomes 0.
    return deg < 180.0f ? deg : 0.0f;
}

// Writes the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
// GetU32 reverses it.
void PutU32(std::uint8_t* p, std::uint32_t u) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return u;
}
// Copies the bits of the float; a cast would store its rounded value instead.
void PutF(std::uint8_t* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(p, u);
}
float GetF(const std::uint8_t* p) {
    const std::uint32_t u = GetU32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// Weight change per millisecond: 2 seconds give 0.0005, so a 20 ms frame moves the weight by 0.01.
// A duration of 0 or less gives a rate so high that the first step of normal length reaches the
// end.
float Velocity(float durationSec) {
    return durationSec > 0 ? 1.0f / (durationSec * 1000.0f) : 999999.0f;
}

} // namespace

// ---- zCEventScreenFX --------------------------------------------------------------------

zCEventScreenFX::zCEventScreenFX(std::uint16_t sub, float durationSec, zCOLOR c, float fov)
    : zCEventMessage(sub), duration(durationSec), color(c), fovDeg(fov) {}

void zCEventScreenFX::Clear() {
    subType = zEVENT_BLEND_FADEIN;
    duration = 2.0f;
    color = zCOLOR(0, 0, 0, 255);
    fovDeg = 0;
}

zSTRING zCEventScreenFX::MD_GetSubTypeString(int index) {
    static const char* const names[] = {"BLEND_FADE_IN", "BLEND_FADE_OUT", "CINEMA_FADE_IN",
                                        "CINEMA_FADE_OUT", "FOV_MORPH"};
    // The names must stay in the order of the subtype numbers; an index outside them gives an
    // empty string.
    return index >= 0 && index < zEVENT_SCREENFX_COUNT ? zSTRING(names[index]) : zSTRING();
}

void zCEventScreenFX::Archive(zCArchiver& arc) {
    zCEventMessage::Archive(arc);
    arc.WriteFloat("duration", duration);
    arc.WriteColor("color", color);
    arc.WriteFloat("fovDeg", fovDeg);
}

void zCEventScreenFX::Unarchive(zCArchiver& arc) {
    zCEventMessage::Unarchive(arc);
    arc.ReadFloat("duration", duration);
    arc.ReadColor("color", color);
    arc.ReadFloat("fovDeg", fovDeg);
}

void zCEventScreenFX::Pack(zCBuffer& buffer, zCEventManager* em) {
    zCEventMessage::Pack(buffer, em);
    buffer.WriteFloat(duration);
    // The subtype decides whether an angle or a colour follows, so Unpack must branch the same way
    // or it misreads the buffer. It relies on the base call having restored subType first.
    if (subType == zEVENT_FOV_MORPH) {
        buffer.WriteFloat(fovDeg);
    } else {
        const std::uint8_t b[4] = {color.blue, color.green, color.red, color.alpha};
        buffer.Write(b, 4);
    }
}

void zCEventScreenFX::Unpack(zCBuffer& buffer, zCEventManager* em) {
    zCEventMessage::Unpack(buffer, em);
    duration = buffer.ReadFloat();
    if (subType == zEVENT_FOV_MORPH) {
        fovDeg = buffer.ReadFloat();
    } else {
        std::uint8_t b[4] = {};
        buffer.Read(b, 4);
        color = zCOLOR(b[2], b[1], b[0], b[3]);
    }
}

// ---- zCVobScreenFX ----------------------------------------------------------------------

void zCVobScreenFX::Wake() {
    // The tick follows immediately, so callers must have filled in the whole set before they wake
    // the vob.
    SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
    OnTick();
}

void zCVobScreenFX::OnMessage(zCEventMessage* msg, zCVob*) {
    if (!msg || !zCObject::CheckInheritance(&zCEventScreenFX::classDef, msg->_GetClassDef())) return;
    auto* fx = static_cast<zCEventScreenFX*>(msg);
    const float v = Velocity(fx->duration);
    zTScreenFXSet* set = nullptr;
    switch (fx->GetSubType()) {
    case zCEventScreenFX::zEVENT_BLEND_FADEIN:
        set = &blend;
        // Fading in reveals the picture: the overlay starts at full weight and runs down to 0.
        // Fading out builds it up from 0 to 1.
        set->weight = 1;
        set->velo = -v;
        break;
    case zCEventScreenFX::zEVENT_BLEND_FADEOUT:
        set = &blend;
        set->weight = 0;
        set->velo = v;
        break;
    case zCEventScreenFX::zEVENT_CINEMA_FADEIN:
        set = &cinema;
        set->weight = 1;
        set->velo = -v;
        break;
    case zCEventScreenFX::zEVENT_CINEMA_FADEOUT:
        set = &cinema;
        set->weight = 0;
        set->velo = v;
        break;
    case zCEventScreenFX::zEVENT_FOV_MORPH:
        set = &fovMorph;
        // A weight of exactly 0 also tells OnTick that the morph is starting and that the camera's
        // present angles must be saved.
        set->weight = 0;
        set->velo = v;
        break;
    default:
        return;
    }
    set->color = fx->color;
    set->visible = 1;
    // The target is in place before the first step, so a morph without duration lands on it.
    if (set == &fovMorph) fovMorph.fovDeg = MorphTarget(fx->fovDeg);
    Wake();
}

// Does for a set chosen by the caller what OnMessage does for the fades; it sets no target angle.
void zCVobScreenFX::StartEffect(float durationSec, zCOLOR color, int fadeIn, zTScreenFXSet& set) {
    const float v = Velocity(durationSec);
    set.weight = fadeIn ? 1.0f : 0.0f;
    set.velo = fadeIn ? -v : v;
    set.color = color;
    set.visible = 1;
    Wake();
}

// Advances the set as well as computing its colour, so it must run once per tick and set. Falling
// below 0 ends the effect, while passing 1 only clamps it and leaves it visible. The weight scales
// the alpha alone: 200 at weight 0.5 gives 100.
zCOLOR zCVobScreenFX::CalcEffectColor(zTScreenFXSet& set) {
    set.weight += std::min(ztimer.GetFrameTimeF(), zCTimer::kMaxFrameTime) * set.velo;
    if (set.weight < 0) {
        set.weight = 0;
        set.visible = 0;
    } else if (set.weight > 1) {
        set.weight = 1;
    }
    zCOLOR c = set.color;
    c.alpha = static_cast<std::uint8_t>(std::clamp(std::lround(set.color.alpha * set.weight), 0L, 255L));
    return c;
}

void zCVobScreenFX::OnTick() {
    // Without an active camera no weight moves, and visible effects wait, with the vob awake,
    // until there is one.
    if (zCCamera* cam = zCCamera::activeCam) {
        if (blend.visible) {
            const zCOLOR c = CalcEffectColor(blend);
            // The step that ends a fade still gets here, because visible was tested before it, so
            // the last colour sent has alpha 0.
            cam->SetRenderScreenFade(c);
            cam->SetRenderScreenFadeTex(blend.texName);
            cam->SetRenderScreenFadeTexAniFPS(blend.texAniFPS);
            cam->SetRenderScreenFadeTexBlendFunc(blend.texAlphaBlendFunc);
        }
        if (cinema.visible) cam->SetRenderCinemaScope(CalcEffectColor(cinema));
        if (fovMorph.visible) {
            if (fovMorph.weight == 0) {
                cam->GetFOV(fovSaved[0], fovSaved[1]);
                // Zero means not taken yet. The first angles are kept through later morphs as the
                // ones to return to.
                if (fovSaved1st[0] == 0) {
                    fovSaved1st[0] = fovSaved[0];
                    fovSaved1st[1] = fovSaved[1];
                }
            }
            if (fovMorph.fovDeg <= 0) fovMorph.fovDeg = fovSaved1st[0];
            // Called for the weight step; the colour is not used.
            CalcEffectColor(fovMorph);
            const float targetH = fovMorph.fovDeg;
            // Keeps the proportion of the first angles: with 90 by 60 at first, a target of 45
            // gives 45 * 60 / 90 = 30 vertically.
            const float targetV =
                fovSaved1st[0] != 0 ? fovMorph.fovDeg * fovSaved1st[1] / fovSaved1st[0] : fovSaved[1];
            cam->SetFOV(fovSaved[0] + (targetH - fovSaved[0]) * fovMorph.weight,
                        fovSaved[1] + (targetV - fovSaved[1]) * fovMorph.weight);
        }
    }
    if (!blend.visible && !cinema.visible && !fovMorph.visible) SetSleeping(1);
}

void zCVobScreenFX::WriteSetRaw(const zTScreenFXSet& set, std::uint8_t out[kSetRawBytes]) {
    // Bytes 20 to 39 have no field written to them and stay zero. The texture name is not stored,
    // and ReadSetRaw clears it.
    std::memset(out, 0, kSetRawBytes);
    PutF(out + 0, set.weight);
    PutF(out + 4, set.velo);
    out[8] = set.color.blue;
    out[9] = set.color.green;
    out[10] = set.color.red;
    out[11] = set.color.alpha;
    PutF(out + 12, set.fovDeg);
    PutU32(out + 16, static_cast<std::uint32_t>(set.visible));
    PutF(out + 40, set.texAniFPS);
    PutU32(out + 44, static_cast<std::uint32_t>(set.texAlphaBlendFunc));
}

void zCVobScreenFX::ReadSetRaw(const std::uint8_t in[kSetRawBytes], zTScreenFXSet& set) {
    set.weight = std::clamp(GetF(in + 0), 0.0f, 1.0f);
    // Clamping lets a value that is not a number through, so it is caught separately here.
    if (std::isnan(set.weight)) set.weight = 0;
    set.velo = GetF(in + 4);
    if (!std::isfinite(set.velo)) set.velo = 0;
    set.color = zCOLOR(in[10], in[9], in[8], in[11]);
    set.fovDeg = MorphTarget(GetF(in + 12));
    set.visible = GetU32(in + 16) != 0;
    set.texName.Clear();
    set.texAniFPS = GetF(in + 40);
    const std::uint32_t func = GetU32(in + 44);
    // Checked before the cast, so a number above 8 from the file becomes plain blending.
    set.texAlphaBlendFunc = func <= 8 ? static_cast<zTRnd_AlphaBlendFunc>(func) : zRND_ALPHA_FUNC_BLEND;
}

void zCVobScreenFX::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    if (!arc.InSaveGame()) return;
    std::uint8_t raw[kSetRawBytes];
    WriteSetRaw(blend, raw);
    arc.WriteRaw("blend", raw, kSetRawBytes);
    WriteSetRaw(cinema, raw);
    arc.WriteRaw("cinema", raw, kSetRawBytes);
    WriteSetRaw(fovMorph, raw);
    arc.WriteRaw("fovMorph", raw, kSetRawBytes);
    arc.WriteRawFloat("fovSaved", fovSaved, sizeof(fovSaved));
    arc.WriteRawFloat("fovSaved1st", fovSaved1st, sizeof(fovSaved1st));
}

void zCVobScreenFX::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    if (!arc.InSaveGame()) return;
    std::uint8_t raw[kSetRawBytes];
    zTScreenFXSet* sets[3] = {&blend, &cinema, &fovMorph};
    const char* names[3] = {"blend", "cinema", "fovMorph"};
    for (int i = 0; i < 3; ++i) {
        // The block is filled with the present values first, so an entry that ReadRaw leaves
        // untouched decodes to what the set already held, apart from the texture name.
        WriteSetRaw(*sets[i], raw);
        arc.ReadRaw(names[i], raw, kSetRawBytes);
        ReadSetRaw(raw, *sets[i]);
    }
    arc.ReadRawFloat("fovSaved", fovSaved, sizeof(fovSaved));
    arc.ReadRawFloat("fovSaved1st", fovSaved1st, sizeof(fovSaved1st));
    // Saved fields of view reach the camera: one it could not take is dropped. The first one
    // is then taken again at the next morph; a morph under way starts again from the camera.
    auto usable = [](const float fov[2]) {
        // Both angles must lie strictly between 0 and 180; one that is not a number fails these
        // comparisons too.
        return fov[0] > 0 && fov[0] < 180.0f && fov[1] > 0 && fov[1] < 180.0f;
    };
    if (!usable(fovSaved1st)) fovSaved1st[0] = fovSaved1st[1] = 0;
    if (!usable(fovSaved)) {
        fovSaved[0] = fovSaved[1] = 0;
        fovMorph.weight = 0;
    }
}
