/*
 * Picks the music zone that rules at the moment and starts its theme. ProcessZoneList takes day
 * and hero status from s_hooks, lets SwitchInAndOutZones swap twin zones, ranks the enabled ones
 * with BuildTempZoneList and makes the first s_musiczone. GetNewTheme forms a theme name from that
 * zone, the time and the status, and PlayThemeVariation passes it to zmusic. The current and
 * previous zone are static pointers shared by all zones and not owned. The music controller
 * suspends this automatic change while a special theme plays.
 */
#include "engine/sound/oMusicZone.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zMusic.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZoneWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

zCLASS_DEFINITION(oCZoneMusic, zCZoneMusic, 0, 0);
zCLASS_DEFINITION(oCZoneMusicDefault, oCZoneMusic, 0, 0);
zCLASS_DEFINITION(zCEventMusicControler, zCEventMessage, 0, 0);
zCLASS_DEFINITION(zCMusicControler, zCEffect, 0, 0);

oCZoneMusic* oCZoneMusic::s_musiczone = nullptr;
oCZoneMusic* oCZoneMusic::s_oldmusiczone = nullptr;
int oCZoneMusic::s_daytime = 1;
int oCZoneMusic::s_herostatus = 0;
float oCZoneMusic::s_zonetime = 0;
oTMusicZoneHooks oCZoneMusic::s_hooks;

namespace {

// Indexed by the hero status, which ProcessZoneList first forces into 0..2.
const char* const kStatusNames[] = {"oHERO_STATUS_STD", "oHERO_STATUS_THR", "oHERO_STATUS_FGT"};

// The part name of an "_I_"/"_O_" zone: its position (searched from the end, after the first
// character), or -1.
int TwinMark(const zSTRING& name, const char* mark) {
    int last = -1;
    for (int at = name.Search(1, mark); at > 0; at = name.Search(at + 1, mark))
        last = at;
    return last;
}

// Finds the partner zone by name: both marks have three characters, so with at = 4 "CAVE_I_01"
// becomes "CAVE_O_01" and the rest stays in place. Null without a home world, without a vob of
// that name or when that vob is no music zone.
oCZoneMusic* Twin(oCZoneMusic* zone, int at, const char* other) {
    zCWorld* w = zone->GetHomeWorld();
    if (!w) return nullptr;
    zSTRING name = zone->GetObjectName();
    name.Overwrite(static_cast<unsigned>(at), zSTRING(other));
    return dynamic_cast<oCZoneMusic*>(w->SearchVobByName(name));
}

// Everything up to and including the first "_" removed (the whole name stays without one).
zSTRING DropPrefix(const zSTRING& s) {
    const int at = s.Search("_");
    return at < 0 ? s : s.Copied(static_cast<unsigned>(at + 1));
}

// Replaces the first occurrence only. A string without it comes back unchanged, so a fallback in
// ProcessZoneList may try the same name again.
zSTRING Replaced(const zSTRING& s, const char* what, const char* with) {
    const int at = s.Search(what);
    if (at < 0) return s;
    zSTRING out = s.Copied(0, static_cast<unsigned long>(at)) + with;
    return out + s.Copied(static_cast<unsigned>(at + static_cast<int>(std::strlen(what))));
}

// Derives the weather from the theme name: one with "NCI_" or "NCO_" anywhere in it means snow,
// every other one rain.
void SetWeather(const zSTRING& theme) {
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (!sky) return;
    sky->SetWeatherType(theme.Contains("NCI_") || theme.Contains("NCO_") ? zTWEATHER_SNOW : zTWEATHER_RAIN);
}

} // namespace

// The static pointers do not keep a zone alive, so a dying zone must take itself out, or
// GetNewTheme would read a deleted object.
oCZoneMusic::~oCZoneMusic() {
    if (s_musiczone == this) s_musiczone = nullptr;
    if (s_oldmusiczone == this) s_oldmusiczone = nullptr;
}

// For a fresh start: with no current zone, the next candidate counts as a zone change and starts
// its theme. The hooks stay installed.
void oCZoneMusic::ResetStatics() {
    s_musiczone = s_oldmusiczone = nullptr;
    s_daytime = 1;
    s_herostatus = 0;
}

zCClassDef* oCZoneMusic::GetZoneMotherClass() const {
    return &oCZoneMusic::classDef;
}

zCClassDef* oCZoneMusic::GetDefaultZoneClass() const {
    return &oCZoneMusicDefault::classDef;
}

void oCZoneMusic::OnTrigger(zCVob*, zCVob*) {
    SetEnabled(1);
}

void oCZoneMusic::OnUntrigger(zCVob*, zCVob*) {
    SetEnabled(0);
}

// Approximates the distance of the camera's vob from the box centre, measured in half box sizes: 0
// at the centre, about 1 on the inscribed ellipsoid. The middle of a face gives 0.9375 (inside), a
// corner 0.9375 + 0.375 * 2 = 1.6875 (outside). Without a camera vob or with a flat box the answer
// is 0, which callers take as inside.
float oCZoneMusic::GetCamPosWeightElps() const {
    const zCCamera* cam = zCCamera::activeCam;
    if (!cam || !cam->connectedVob) return 0;
    const zTBBox3D& box = GetBBox3DWorld();
    const zVEC3 h = (box.maxs - box.mins) * 0.5f;
    if (h.x <= 0 || h.y <= 0 || h.z <= 0) return 0;
    const zVEC3 d = cam->connectedVob->GetPositionWorld() - box.GetCenter();
    float c[3] = {std::fabs(d.x / h.x), std::fabs(d.y / h.y), std::fabs(d.z / h.z)};
    // The formula weights the largest part differently from the other two, so it must stand in
    // c[2].
    std::sort(c, c + 3);
    return 0.9375f * c[2] + 0.375f * (c[0] + c[1]);
}

// ---- archive ----------------------------------------------------------------------------------

void oCZoneMusic::Archive(zCArchiver& arc) {
    zCZoneMusic::Archive(arc);
    arc.WriteGroupBegin("DynaMusic");
    arc.WriteBool("enabled", enabled);
    arc.WriteInt("priority", priority);
    arc.WriteBool("ellipsoid", ellipsoid);
    arc.WriteFloat("reverbLevel", reverbLevel);
    arc.WriteFloat("volumeLevel", volumeLevel);
    arc.WriteBool("loop", loop);
    arc.WriteGroupEnd("DynaMusic");
    // Play state, written to save games only. Unarchive must test the same condition and keep the
    // same order.
    if (arc.InSaveGame()) {
        arc.WriteBool("local_enabled", localEnabled);
        arc.WriteBool("dayEntranceDone", dayEntranceDone);
        arc.WriteBool("nightEntranceDone", nightEntranceDone);
    }
}

void oCZoneMusic::Unarchive(zCArchiver& arc) {
    zCZoneMusic::Unarchive(arc);
    arc.ReadBool("enabled", enabled);
    arc.ReadInt("priority", priority);
    arc.ReadBool("ellipsoid", ellipsoid);
    arc.ReadFloat("reverbLevel", reverbLevel);
    arc.ReadFloat("volumeLevel", volumeLevel);
    arc.ReadBool("loop", loop);
    if (arc.InSaveGame()) {
        arc.ReadBool("local_enabled", localEnabled);
        arc.ReadBool("dayEntranceDone", dayEntranceDone);
        arc.ReadBool("nightEntranceDone", nightEntranceDone);
    } else {
        // Outside a save game the archive has no local_enabled, so it starts from the enabled
        // value just read.
        localEnabled = enabled;
    }
}

// ---- choosing the zone ------------------------------------------------------------------------

void oCZoneMusic::SwitchInAndOutZones(const zCZoneList& zoneList, const zCZoneList& leaveList) {
    // Twin zones share a name except for the mark. Being inside an "_I_" zone disables it and
    // enables its "_O_" twin; being outside again swaps them back. A swap starts from an enabled
    // zone only, so a disabled pair stays off.
    for (zCZone* z : zoneList) {
        auto* zone = dynamic_cast<oCZoneMusic*>(z);
        if (!zone || !zone->IsEnabled()) continue;
        const zSTRING& name = zone->GetObjectName();
        if (!zone->IsEllipsoid() || zone->GetCamPosWeightElps() <= 1.0f) {
            const int at = TwinMark(name, "_I_");
            if (at < 0) continue;
            zone->SetEnabled(0);
            if (oCZoneMusic* twin = Twin(zone, at, "_O_")) twin->SetEnabled(1);
        } else {
            // The list can hold an ellipsoid zone whose box is reached but whose ellipsoid is not;
            // that counts as outside.
            const int at = TwinMark(name, "_O_");
            if (at < 0) continue;
            zone->SetEnabled(0);
            if (oCZoneMusic* twin = Twin(zone, at, "_I_")) twin->SetEnabled(1);
        }
    }
    // These zones were left altogether, so no shape test is needed before swapping back.
    for (zCZone* z : leaveList) {
        auto* zone = dynamic_cast<oCZoneMusic*>(z);
        if (!zone || !zone->IsEnabled()) continue;
        const int at = TwinMark(zone->GetObjectName(), "_O_");
        if (at < 0) continue;
        zone->SetEnabled(0);
        if (oCZoneMusic* twin = Twin(zone, at, "_I_")) twin->SetEnabled(1);
    }
}

void oCZoneMusic::BuildTempZoneList(const zCZoneList& zoneList, zCWorld* world, zCArray<oCZoneMusic*>& out) {
    out.EmptyList();
    // Runs parallel to out: both get their insertion at the same index, or the comparison below
    // would use the weight of another zone.
    zCArray<float> weights;
    for (zCZone* z : zoneList) {
        auto* zone = dynamic_cast<oCZoneMusic*>(z);
        // The default zone is held back here, because it is added after the sorting.
        if (!zone || zone->IsDefaultZone() || !zone->IsEnabled()) continue;
        const float w = zone->GetCamPosWeightElps();
        if (zone->IsEllipsoid() && w > 1.0f) continue;
        int at = 0;
        // Sorts by falling priority, then by rising weight, so that of equal priorities the zone
        // whose centre is nearer wins. With (priority 2, weight 0.8) and (1, 0.3) in the list, a
        // new (1, 0.1) goes to index 1.
        while (at < out.GetNum() && (out[at]->GetPriority() > zone->GetPriority() ||
                                     (out[at]->GetPriority() == zone->GetPriority() && weights[at] < w)))
            ++at;
        out.InsertAtPos(zone, at);
        weights.InsertAtPos(w, at);
    }
    // The default zone goes last whatever its priority, so it becomes the first candidate only
    // when no other zone qualifies.
    if (world)
        if (auto* def = dynamic_cast<oCZoneMusic*>(
                zCWorldZones::SearchZoneDefaultByClass(world, &oCZoneMusicDefault::classDef)))
            out.InsertEnd(def);
}

// Has a side effect: the first calm call by day or by night marks that entrance as done, so a
// second call can return another name. Call it once per theme start.
zSTRING oCZoneMusic::GetNewTheme() {
    if (!s_musiczone) return "NO_MUSIC_ZONE_ACTIVE";
    // Drops two name parts: "AREA_TEST_CAVE" gives "CAVE", which by day in calm becomes
    // "CAVE_DAY_STD".
    zSTRING name = DropPrefix(DropPrefix(s_musiczone->GetObjectName()));
    name += s_daytime ? "_DAY" : "_NGT";
    // Threat and fight return before the entrance flags are touched, so the entrance theme is kept
    // for the next calm start.
    if (s_herostatus == 1) return name + "_THR";
    if (s_herostatus == 2) return name + "_FGT";
    const bool known = zmusic && zmusic->IsAvailable(name + "_ENT");
    if (s_daytime) {
        if (!s_musiczone->IsDayEntranceDone()) {
            // Set even when no "_ENT" theme exists; the standard theme is then used from the first
            // time on.
            s_musiczone->SetDayEntranceDone(1);
            if (known) return name + "_ENT";
        }
    } else if (!s_musiczone->IsNightEntranceDone()) {
        s_musiczone->SetNightEntranceDone(1);
        if (known) return name + "_ENT";
    }
    return name + "_STD";
}

// Returns 1 when a theme of that name or a variant of it exists, even if the start was reported as
// failed, and 0 when there is none, which tells ProcessZoneList to try its next fallback.
int oCZoneMusic::PlayThemeVariation(const zSTRING& name, int manipulate) {
    if (!zmusic) return 0;
    if (zmusic->IsAvailable(name)) {
        int done = 1;
        zmusic->PlayThemeByScript(name, manipulate, &done);
        if (!done) {
            // After a zone change this puts the earlier zone back, so the next ProcessZoneList
            // sees the change again and retries.
            s_musiczone = s_oldmusiczone;
            zERR_WARNING("X: PlayThemeVariation: Can't start new theme !!!!!");
        }
        zERR_MESSAGE(5, 0, "X: PlayThemeVariation: " + name);
        return 1;
    }
    if (!zmusic->IsAvailable(name + "_A0")) return 0;
    // Variants must be numbered without gaps from "_A0". With _A0, _A1 and _A2 the count ends at 3
    // and the remainder picks 0..2; a variant behind a gap is never chosen.
    int count = 1;
    while (zmusic->IsAvailable(name + "_A" + zSTRING(count)))
        ++count;
    const zSTRING variant = name + "_A" + zSTRING(std::rand() % count);
    int done = 1;
    zmusic->PlayThemeByScript(variant, manipulate, &done);
    if (!done) {
        // With no current zone, the next candidate counts as a zone change and the start is tried
        // again.
        s_musiczone = nullptr;
        zERR_WARNING("X: PlayThemeVariation: Can't start new theme !!!!!");
    }
    zERR_MESSAGE(5, 0, "X: PlayThemeVariation: " + variant);
    return 1;
}

void oCZoneMusic::ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& leaveList, zCWorld* world) {
    bool dayChange = false, statusChange = false, zoneChange = false;
    // Without the hooks it is day and the hero status is 0.
    const int day = s_hooks.isDay ? (s_hooks.isDay() ? 1 : 0) : 1;
    if (day != s_daytime) {
        s_daytime = day;
        dayChange = true;
    }
    int status = s_hooks.heroStatus ? s_hooks.heroStatus() : 0;
    // Unknown values count as 0, which also keeps the index into kStatusNames in range.
    if (status < 0 || status > 2) status = 0;
    if (status != s_herostatus) {
        zERR_MESSAGE(1, 0,
                     zSTRING("X: [oCZoneMusic::ProcessZoneList]: Change hero status to ") +
                         kStatusNames[status] + ".");
        s_herostatus = status;
        statusChange = true;
    }

    // Must come before the list is built, because it changes which zones are enabled.
    SwitchInAndOutZones(zoneList, leaveList);
    zCArray<oCZoneMusic*> candidates;
    BuildTempZoneList(zoneList, world, candidates);

    if (candidates.IsEmpty()) {
        // Tells zCMusicControler that no zone could take over the music if it gave up control now.
        s_canruleautochange = 0;
        // With the automatic change off, a special theme may be playing, so it is not stopped
        // here.
        if (s_autochange) {
            if (zmusic) zmusic->Stop();
            zERR_WARNING("X: oCZoneMusic stops music playback !");
        }
        // a zone entered again after the music stopped must start its theme again
        s_musiczone = s_oldmusiczone = nullptr;
        return;
    }
    if (candidates[0] != s_musiczone) {
        s_oldmusiczone = s_musiczone;
        s_musiczone = candidates[0];
        zoneChange = true;
    }
    s_canruleautochange = 1;
    if (!s_autochange) {
        // While the automatic change is off no zone counts as current. The first call after it is
        // switched on again therefore sees a zone change and starts the zone's theme.
        s_musiczone = s_oldmusiczone = nullptr;
        return;
    }

    if (!dayChange && !statusChange) {
        if (!zoneChange) return;
        const zSTRING name = GetNewTheme();
        zERR_MESSAGE(5, 0, "X: ProcessZoneList: musiczone changed - try to start new theme " + name);
        SetWeather(name);
        // Tries names from the exact one to ever more general ones. For "CAVE_NGT_FGT" the order
        // is that name, "CAVE_DAY_FGT", "CAVE_NGT_THR" and last "CAVE_NGT_STD".
        if (PlayThemeVariation(name, 1)) return;
        if (!s_daytime && PlayThemeVariation(Replaced(name, "_NGT", "_DAY"), 1)) return;
        if (s_herostatus == 2) {
            zCMusicTheme* active = zmusic ? zmusic->GetActiveTheme() : nullptr;
            // A fight theme that already plays is kept rather than replaced by the threat theme.
            if (active && active->name.Search(1, "_FGT") > 0) return;
            if (PlayThemeVariation(Replaced(name, "_FGT", "_THR"), 1)) return;
        }
        // last: the status part replaced by the calm one (not checked)
        int last = -1;
        // Finds the last underscore: in "CAVE_NGT_FGT" it is at 8, so "CAVE_NGT" is kept and
        // "_STD" added.
        for (int i = 0; i < name.Length(); ++i)
            if (name[static_cast<std::size_t>(i)] == '_') last = i;
        PlayThemeVariation(
            last >= 0 ? name.Copied(0, static_cast<unsigned long>(last)) + "_STD" : name + "_STD", 1);
        return;
    }

    // Also reached when the zone changed in the same call. The name then belongs to the new zone,
    // but the fallbacks above are not tried.
    const zSTRING name = GetNewTheme();
    zERR_MESSAGE(5, 0, "X: ProcessZoneList: Time or status changed - try to start new theme " + name);
    SetWeather(name);
    bool played = false;
    if (dayChange) played = PlayThemeVariation(name, 2) != 0;
    if (!played && statusChange) PlayThemeVariation(name, 0);
    // when both fail the music keeps what it played: lower candidates are not tried
}

// ---- the music controller ---------------------------------------------------------------------

zSTRING zCEventMusicControler::MD_GetSubTypeString(int n) {
    switch (n) {
    case EVENT_START_SPECIAL_SGT:
        return "START_SPECIAL_SGT";
    case EVENT_STOP_SPECIAL_SGT:
        return "STOP_SPECIAL_SGT";
    default:
        return zSTRING();
    }
}

void zCEventMusicControler::Archive(zCArchiver& arc) {
    zCEventMessage::Archive(arc);
    arc.WriteString("SGT", themeName);
}

void zCEventMusicControler::Unarchive(zCArchiver& arc) {
    zCEventMessage::Unarchive(arc);
    arc.ReadString("SGT", themeName);
}

void zCMusicControler::OnMessage(zCEventMessage* msg, zCVob*) {
    auto* m = dynamic_cast<zCEventMusicControler*>(msg);
    if (!m) return;
    if (m->GetSubType() == zCEventMusicControler::EVENT_START_SPECIAL_SGT) {
        // Switched off before the theme starts, so that ProcessZoneList does not replace it with a
        // zone theme.
        zCZoneMusic::SetAutochange(0);
        if (zmusic) zmusic->PlayThemeByScript(m->themeName, 0, nullptr);
    } else if (m->GetSubType() == zCEventMusicControler::EVENT_STOP_SPECIAL_SGT) {
        // Does not stop the special theme itself; the next ProcessZoneList does so by starting a
        // zone's theme, or by stopping the music when there is no candidate.
        zCZoneMusic::SetAutochange(1);
    }
}

void zCMusicControler::ThisVobRemovedFromWorld(zCWorld* world) {
    zCEffect::ThisVobRemovedFromWorld(world);
    // A removed controller can receive no stop message, so control goes back to the zones here, or
    // they would stay silent for good.
    zCZoneMusic::SetAutochange(1);
    // The last ProcessZoneList found no candidate, so no zone theme is there to replace the
    // special one and it is stopped directly.
    if (!zCZoneMusic::s_canruleautochange) {
        if (zmusic) zmusic->Stop();
        zERR_WARNING("X: zCMusicControler stops music playback !");
    }
}
