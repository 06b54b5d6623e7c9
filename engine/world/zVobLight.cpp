/*
 * Keeps a light's properties in one record that vobs and presets share, converts it to and from
 * archive entries, and applies it at run time. DoAnimation samples the range and colour lists at
 * their current frames, writes the results into the live range and colour, then advances the
 * frames. rangeBackup holds the full range: triggers and the range animation start from it and
 * leave it unchanged. The local box has to follow the live range, so the triggers, SetRange and
 * the animation update both together.
 */
#include "engine/world/zVobLight.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/world/zWorld.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

zCLASS_DEFINITION(zCVobLight, zCVob, 0, 5);
zCLASS_DEFINITION(zCVobLightPreset, zCObject, 0, 0);

int zCVobLight::renderLightVisuals = 0;

zCArray<zCVobLightPreset*> zCVobLight::lightPresetList;
const char* const zCVobLight::s_presetFileName = "lightPresets.yrv";

namespace {

// The words are views into text, not copies, so they hold just as long as the caller's string.
// Runs of blanks give no empty words, which lets callers read a word's first character unchecked.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The decimal integer of the leading digits (0 without any), as a colour channel.
std::uint8_t LeadingChannel(std::string_view word) {
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stopping here caps the channel and keeps a long run of digits from overflowing the int:
        // "300" reaches 300 at its third digit and gives 255, while "128)" ends at the bracket
        // with 128.
        if (value > 255) return 255;
    }
    return static_cast<std::uint8_t>(value);
}

float ParseFloatWord(std::string_view word) {
    float value = 0;
    // std::from_chars takes no leading plus sign, so it is removed first. Text after the number is
    // ignored, and a word that is no number or is out of float range gives 0.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    if (r.ec != std::errc()) return 0;
    return value;
}

// Frames per second in the archive, per millisecond in memory; through doubles so that a
// stored speed comes back exactly.
float PerSecond(float perMs) {
    return static_cast<float>(static_cast<double>(perMs) * 1000.0);
}
float PerMs(float perSecond) {
    return static_cast<float>(static_cast<double>(perSecond) / 1000.0);
}

zCClassDef* LensFlareClass() {
    return zCClassDef::GetClassDef("zCLensFlareFX");
}

// The additive approximation of the vector's length used by light and vob code.
float LengthApprox(const zVEC3& d) {
    float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
    if (b > a) std::swap(a, b);
    if (c > a) std::swap(a, c);
    // With a the largest component, the result is 15/16 of a plus 3/8 of the other two, without a
    // square root: (3, 4, 0) gives 3.75 + 1.125 = 4.875, where the true length is 5.
    const float s = b + c;
    return a - a / 16.0f + s / 4.0f + s / 8.0f;
}

} // namespace

// ---- light data -------------------------------------------------------------------------

void zCVobLightData::SetRange(float r, int setBackup) {
    // The negated comparison also turns a NaN into 0, which a test for r <= 0 would let through.
    if (!(r > 0)) r = 0;
    range = r;
    rangeInv = r > 0 ? 1.0f / r : FLT_MAX;
    if (setBackup) rangeBackup = r;
}

int zCVobLightData::SetLensFlareFXByName(const zSTRING& name) {
    if (name.IsEmpty()) return 1;
    zSTRING upper(name);
    upper.Upper();
    // Cleared before the search, so a failed lookup leaves neither the pointer nor the number of
    // the former flare.
    lensflareFX = nullptr;
    lensFlareFXNo = -1;
    zCClassDef* cls = LensFlareClass();
    if (!cls) return 0;
    lensflareFX = cls->SearchHashTable(upper);
    if (!lensflareFX) return 0;
    lensFlareFXNo = cls->SearchObject(lensflareFX);
    return 1;
}

const zSTRING& zCVobLightData::GetLensFlareFXName() const {
    static const zSTRING empty;
    return lensflareFX ? lensflareFX->GetObjectName() : empty;
}

zSTRING zCVobLightData::RangeAniScaleToString(const zCArray<float>& list) {
    std::string out;
    char buf[32];
    for (int i = 0; i < list.GetNum(); ++i) {
        // Two significant digits as the files carry them, more only where two would lose the
        // value.
        for (int digits = 2; digits <= 9; ++digits) {
            // Each text is parsed back with the reader's own function and kept once it gives the
            // same float: 0.25 passes with two digits, while 0.125 first prints as 0.12 and needs
            // three. Nine digits are enough to identify any finite float.
            std::snprintf(buf, sizeof(buf), "%.*g", digits, static_cast<double>(list[i]));
            if (ParseFloatWord(buf) == list[i]) break;
        }
        out += buf;
        out += ' ';
    }
    return zSTRING(out.c_str());
}

void zCVobLightData::RangeAniScaleFromString(const zSTRING& text, zCArray<float>& list) {
    const std::vector<std::string_view> words = SplitWords(text.View());
    list.DeleteList();
    list.AllocAbs(static_cast<int>(words.size()));
    for (std::string_view w : words)
        list.InsertEnd(ParseFloatWord(w));
}

zSTRING zCVobLightData::ColorAniListToString(const zCArray<zCOLOR>& list) {
    std::string out;
    for (int i = 0; i < list.GetNum(); ++i) {
        const zCOLOR& c = list[i];
        if (c.red == c.green && c.red == c.blue)
            out += std::to_string(c.red) + " ";
        else
            out += "(" + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                   std::to_string(c.blue) + ") ";
    }
    return zSTRING(out.c_str());
}

void zCVobLightData::ColorAniListFromString(const zSTRING& text, zCArray<zCOLOR>& list) {
    const std::vector<std::string_view> words = SplitWords(text.View());
    list.DeleteList();
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string_view w = words[i];
        const std::size_t open = w.find('(');
        if (open != std::string_view::npos) {
            // SplitWords has cut a bracketed colour at its blanks: "(255 0 128)" arrives as
            // "(255", "0" and "128)", so three words make one entry. Channels missing at the end
            // of the text count as 0.
            const std::uint8_t r = LeadingChannel(w.substr(open + 1));
            const std::uint8_t g = i + 1 < words.size() ? LeadingChannel(words[i + 1]) : 0;
            const std::uint8_t b = i + 2 < words.size() ? LeadingChannel(words[i + 2]) : 0;
            list.InsertEnd(zCOLOR(r, g, b, 255));
            i += 3;
        } else if ((w[0] >= '0' && w[0] <= '9') || w[0] == '.') {
            const std::uint8_t v = LeadingChannel(w);
            list.InsertEnd(zCOLOR(v, v, v, 255));
            ++i;
        } else {
            ++i;
        }
    }
}

void zCVobLightData::CopyFrom(const zCVobLightData& o) {
    // Without this check a self-copy would empty both lists before reading them.
    if (this == &o) return;
    rangeAniScale.DeleteList();
    for (int i = 0; i < o.rangeAniScale.GetNum(); ++i)
        rangeAniScale.InsertEnd(o.rangeAniScale[i]);
    colorAniList.DeleteList();
    for (int i = 0; i < o.colorAniList.GetNum(); ++i)
        colorAniList.InsertEnd(o.colorAniList[i]);
    lensFlareFXNo = o.lensFlareFXNo;
    lensflareFX = o.lensflareFX;
    color = o.color;
    range = o.range;
    rangeInv = o.rangeInv;
    rangeBackup = o.rangeBackup;
    rangeAniActFrame = o.rangeAniActFrame;
    rangeAniFPS = o.rangeAniFPS;
    colorAniActFrame = o.colorAniActFrame;
    colorAniFPS = o.colorAniFPS;
    spotConeAngle = o.spotConeAngle;
    lightStatic = o.lightStatic;
    rangeAniSmooth = o.rangeAniSmooth;
    colorAniSmooth = o.colorAniSmooth;
    turnedOn = o.turnedOn;
    lightQuality = o.lightQuality;
    lightType = o.lightType;
    canMove = o.canMove;
}

void zCVobLightData::Archive(zCArchiver& arc) {
    arc.WriteEnum("lightType", "POINT;SPOT;_RES_;_RES_", lightType);
    arc.WriteFloat("range", range);
    arc.WriteColor("color", color);
    arc.WriteFloat("spotConeAngle", spotConeAngle);
    arc.WriteBool("lightStatic", lightStatic);
    arc.WriteEnum("lightQuality", "HIGH;MEDIUM;LOW_FASTEST", lightQuality);
    arc.WriteString("lensflareFX", GetLensFlareFXName());
    // Outside the properties mode a static light's record ends here. lightStatic is written before
    // this point because Unarchive has to know it to stop at the same place.
    if (!arc.InProperties() && lightStatic) return;
    arc.WriteGroupBegin("Dynamic Light");
    arc.WriteBool("turnedOn", turnedOn);
    arc.WriteString("rangeAniScale", RangeAniScaleToString(rangeAniScale));
    arc.WriteFloat("rangeAniFPS", PerSecond(rangeAniFPS));
    arc.WriteBool("rangeAniSmooth", rangeAniSmooth);
    arc.WriteString("colorAniList", ColorAniListToString(colorAniList));
    arc.WriteFloat("colorAniFPS", PerSecond(colorAniFPS));
    arc.WriteBool("colorAniSmooth", colorAniSmooth);
    arc.WriteBool("canMove", canMove);
    arc.WriteGroupEnd("Dynamic Light");
}

void zCVobLightData::Unarchive(zCArchiver& arc) {
    // Bit-fields cannot be bound to the archiver's reference parameters, so each goes through an
    // int that starts with the current value. The mask keeps what fits into the four bits.
    int value = lightType;
    arc.ReadEnum("lightType", value);
    lightType = value & 15;
    float r = range;
    arc.ReadFloat("range", r);
    SetRange(r, 1);
    arc.ReadColor("color", color);
    arc.ReadFloat("spotConeAngle", spotConeAngle);
    value = lightStatic;
    arc.ReadBool("lightStatic", value);
    lightStatic = value ? 1 : 0;
    value = lightQuality;
    arc.ReadEnum("lightQuality", value);
    lightQuality = value & 15;
    const zSTRING flare = arc.ReadString("lensflareFX");
    if (!flare.IsEmpty()) SetLensFlareFXByName(flare);
    if (!arc.InProperties() && lightStatic) return;

    value = turnedOn;
    arc.ReadBool("turnedOn", value);
    turnedOn = value ? 1 : 0;
    RangeAniScaleFromString(arc.ReadString("rangeAniScale"), rangeAniScale);
    float fps = PerSecond(rangeAniFPS);
    arc.ReadFloat("rangeAniFPS", fps);
    rangeAniFPS = PerMs(fps);
    rangeAniActFrame = 0;
    value = rangeAniSmooth;
    arc.ReadBool("rangeAniSmooth", value);
    rangeAniSmooth = value ? 1 : 0;
    ColorAniListFromString(arc.ReadString("colorAniList"), colorAniList);
    fps = PerSecond(colorAniFPS);
    arc.ReadFloat("colorAniFPS", fps);
    colorAniFPS = PerMs(fps);
    colorAniActFrame = 0;
    value = colorAniSmooth;
    arc.ReadBool("colorAniSmooth", value);
    colorAniSmooth = value ? 1 : 0;
    value = canMove;
    arc.ReadBool("canMove", value);
    canMove = value ? 1 : 0;
}

// ---- preset -----------------------------------------------------------------------------

void zCVobLightPreset::Archive(zCArchiver& arc) {
    arc.WriteString("presetName", presetName);
    lightData.Archive(arc);
}

void zCVobLightPreset::Unarchive(zCArchiver& arc) {
    arc.ReadString("presetName", presetName);
    lightData.Unarchive(arc);
}

// ---- light vob --------------------------------------------------------------------------

zCVobLight::zCVobLight() {
    type = zVOB_TYPE_LIGHT;
    SetCollDetStat(0);
    SetCollDetDyn(0);
    showVisual = 1;
}

void zCVobLight::SetBBoxToRange() {
    const float r = lightData.range;
    zTBBox3D box;
    box.mins = zVEC3(-r, -r, -r);
    box.maxs = zVEC3(r, r, r);
    SetBBox3DLocal(box);
}

void zCVobLight::SetRange(float r, int setBackup) {
    lightData.SetRange(r, setBackup);
    SetBBoxToRange();
    if (setBackup && homeWorld) homeWorld->GetBspTree().AdjustVob(this);
}

void zCVobLight::OnTrigger(zCVob*, zCVob*) {
    // A static light or one already on is left alone, so repeated triggers change nothing. The
    // range comes back from rangeBackup without writing the backup again, and the spatial tree is
    // not adjusted.
    if (lightData.lightStatic || lightData.turnedOn) return;
    lightData.SetRange(lightData.rangeBackup, 0);
    SetBBoxToRange();
    lightData.turnedOn = 1;
}

void zCVobLight::OnUntrigger(zCVob*, zCVob*) {
    if (lightData.lightStatic || !lightData.turnedOn) return;
    // Range and reciprocal are set directly and rangeBackup stays as it is, for OnTrigger to
    // restore. The box shrinks to a point at the vob's origin.
    lightData.range = 0;
    lightData.rangeInv = FLT_MAX;
    zTBBox3D empty;
    empty.mins = empty.maxs = zVEC3(0, 0, 0);
    SetBBox3DLocal(empty);
    lightData.turnedOn = 0;
}

void zCVobLight::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteGroupBegin("VobLight");
    arc.WriteString("lightPresetInUse", lightPresetInUse);
    lightData.Archive(arc);
    arc.WriteGroupEnd("VobLight");
}

void zCVobLight::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("lightPresetInUse", lightPresetInUse);
    lightData.Unarchive(arc);
}

namespace {
// One step of a looping frame counter.
void AdvanceFrame(float& frame, float fps, int n) {
    // Milliseconds times frames per millisecond. Whole laps are dropped and the fraction is kept:
    // in a list of 4, position 3.75 plus 0.5 becomes 0.25. A negative, NaN or infinite position
    // starts over at 0. Callers pass n above 0.
    frame += ztimer.GetFrameTimeF() * fps;
    if (!(frame >= 0) || !std::isfinite(frame)) frame = 0;
    if (frame >= n) frame = std::fmod(frame, static_cast<float>(n));
    while (std::floor(frame) >= n)
        frame -= n;
}
// The clamp keeps the index valid if the list has become shorter since the frame was last
// advanced.
int FrameIndex(float frame, int n) {
    const int i = static_cast<int>(std::floor(frame));
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}
} // namespace

void zCVobLight::DoAnimation() {
    zCVobLightData& d = lightData;
    const int nRange = d.rangeAniScale.GetNum();
    if (d.rangeAniFPS > 0 && nRange > 0) {
        const float f = std::floor(d.rangeAniActFrame);
        const int i = FrameIndex(d.rangeAniActFrame, nRange);
        float s = d.rangeAniScale[i];
        if (d.rangeAniSmooth) {
            // The last entry blends into the first, so the loop closes without a jump. With
            // factors 1.0 and 0.5 at frame 0.5 the factor is 0.75, and a backup range of 1000
            // gives 750.
            const int j = i + 1 == nRange ? 0 : i + 1;
            s += (d.rangeAniScale[j] - s) * (d.rangeAniActFrame - f);
        }
        // The factor multiplies rangeBackup, not the live range, which would otherwise shrink or
        // grow further with each frame.
        d.SetRange(d.rangeBackup * s, 0);
        SetBBoxToRange();
        AdvanceFrame(d.rangeAniActFrame, d.rangeAniFPS, nRange);
    }
    const int nColor = d.colorAniList.GetNum();
    if (d.colorAniFPS > 0 && nColor > 0) {
        const float f = std::floor(d.colorAniActFrame);
        const int i = FrameIndex(d.colorAniActFrame, nColor);
        const zCOLOR c0 = d.colorAniList[i];
        if (!d.colorAniSmooth) {
            d.color = c0;
        } else {
            // The fraction becomes a weight from 0 to 255 for integer blending. Halfway from
            // channel 0 to channel 255, t is 128 and the shift by 8 gives 127. Alpha is not
            // blended but taken from the first colour.
            const int t = static_cast<int>(std::lround((d.colorAniActFrame - f) * 255.0f));
            const zCOLOR c1 = d.colorAniList[i + 1 == nColor ? 0 : i + 1];
            auto mix = [t](int a, int b) { return static_cast<std::uint8_t>(a + (((b - a) * t) >> 8)); };
            d.color = zCOLOR(mix(c0.red, c1.red), mix(c0.green, c1.green), mix(c0.blue, c1.blue), c0.alpha);
        }
        AdvanceFrame(d.colorAniActFrame, d.colorAniFPS, nColor);
    }
}

zCOLOR zCVobLight::SumLightsAtPositionWS(const zCArray<zCVobLight*>& lights, const zVEC3& posWS,
                                         int doVisibilityTests) {
    if (lights.GetNum() == 0) return zCOLOR(0, 0, 0, 255);
    zCWorld* world = doVisibilityTests && lights[0] ? lights[0]->GetHomeWorld() : nullptr;
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < lights.GetNum(); ++i) {
        zCVobLight* light = lights[i];
        if (!light) continue;
        const zVEC3 lightPos = light->GetPositionWorld();
        const zVEC3 d = posWS - lightPos;
        const float dist = LengthApprox(d);
        const zCVobLightData& data = light->lightData;
        if (!(data.range >= dist)) continue;
        // The ray covers 85 per cent of the way from the light, so geometry in the last stretch,
        // such as the surface the position lies on, does not count as hiding the light.
        if (world && world->TraceRayFirstHit(lightPos, d * 0.85f, nullptr, 2)) continue;
        // The light falls off linearly, from full at its centre to nothing at its range. With
        // range 512 and an approximate distance of 128 the weight is 0.75 * 255, rounded to 191,
        // and a red of 200 adds (200 * 191) >> 8 = 149.
        long t = std::lround((1.0f - data.rangeInv * dist) * 255.0f);
        t = t < 0 ? 0 : (t > 255 ? 255 : t);
        r += (data.color.red * static_cast<int>(t)) >> 8;
        g += (data.color.green * static_cast<int>(t)) >> 8;
        b += (data.color.blue * static_cast<int>(t)) >> 8;
    }
    auto cap = [](int v) { return static_cast<std::uint8_t>(v > 255 ? 255 : v); };
    return zCOLOR(cap(r), cap(g), cap(b), 255);
}
