// The evasion rules: which sphere sweeps the sequence tries, in which order, for each way the
// player moved. The order of the options, their loop letters and signs is the preference: the
// sphere search takes the first valid sample it visits.

#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

namespace {

using Options = zSEvasionSearchDesc::zSEvasionSearchOptions;

// Turns the tracker's movement messages and the camera mode's best placement into an ordered list
// of search descriptors. FindEvasionSequence chooses the rules, each rule appends descriptors
// whose options describe sphere sweeps, and FindBestEvasion later calls them in list order until
// one accepts. A descriptor holds a plain function pointer, so the Run functions forward to the
// matching method of the one search object. Some rules also add test bits to the running options,
// which then apply to every search in the list, including those appended earlier.
int RunSphere(const zSEvasionSearchDesc& d) {
    return zCPathSearch::GetSearch()->SphereSearch(d);
}
int RunShoulder(const zSEvasionSearchDesc& d) {
    return zCPathSearch::GetSearch()->ShoulderSearch(d);
}
int RunPanic(const zSEvasionSearchDesc& d) {
    return zCPathSearch::GetSearch()->PanicSearch(d);
}

float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}

// sign and end work as a pair: end supplies the length of the sweep and sign its direction. An end
// on the opposite side of start is therefore valid input, and several rules rely on it.
Options Opt(const char* loop, const zVEC3& sign, const zVEC3& density, const zVEC3& start, const zVEC3& end,
            const char* name) {
    Options o;
    o.loopOrder = loop;
    o.dirSign = sign;
    o.density = density;
    o.sweepStart = start;
    o.sweepEnd = end;
    o.optionName = name;
    return o;
}

zSEvasionSearchDesc Desc(zSEvasionSearchDesc::SearchFunc f, const char* name) {
    zSEvasionSearchDesc d;
    d.searchFunc = f;
    d.name = name;
    return d;
}

// The mode's preferred placement: best azimuth and elevation, best and minimum range (cm).
struct Best {
    float a = 0, e = 0, r = 0, minR = 0;
};

// Without a camera AI everything stays 0. Ranges are multiplied by 100 to reach world units, so a
// best range of 3 becomes 300.
Best BestOf(const zCAICamera* ai) {
    Best b;
    if (!ai) return b;
    b.a = ai->camSys.bestAzimuth;
    b.e = ai->camSys.bestElevation;
    b.r = ai->GetBestRange() * 100;
    b.minR = ai->GetMinRange() * 100;
    return b;
}

// Way-point kinds of the body rings.
constexpr int kWayHead = 2, kWayLeft = 3, kWayRight = 4;

} // namespace

// The order of the list is the priority. A player running forward gets the ideal cone, its mirror
// if there is one, the sweeps for the movement, the shoulder camera and last the panic camera.
int zCPathSearch::FindEvasionSequence(zCArray<zSEvasionSearchDesc>& list) {
    // First person gets a single search; its name tells the panic search to skip the panic
    // placement.
    if (options.searchMode == zPATHSEARCH_MODE_FIRST_PERSON) {
        list.InsertEnd(Desc(&RunPanic, "__FP__"));
        return 1;
    }
    const int msg = tracker->messages;
    const bool backward = (msg & zCAMMSG_MOVE_BACKWARD) != 0;
    // While the player backs up, the cone around the best placement is tried after the movement
    // sweeps instead of before them.
    if (!backward) FES_IdealCone(list);
    if (options.searchMode == zPATHSEARCH_MODE_TARGET_INVISIBLE) {
        // The bit lasts for this evasion only, since FindBestEvasion copies the caller's options
        // anew each time.
        options.testFlags |= zPATHTEST_TARGET_ON_SCREEN;
        FES_PlayerInvisible_Rotated(list);
    } else if (msg & zCAMMSG_MOVING) {
        FES_PlayerInvisible_Moved(list);
    } else if (msg & zCAMMSG_TURNING) {
        FES_PlayerInvisible_Rotated(list);
    } else {
        FES_PlayerInvisible_Standing(list);
    }
    if (backward) FES_IdealCone(list);
    list.InsertEnd(Desc(&RunShoulder, "Shoulder Cam"));
    list.InsertEnd(Desc(&RunPanic, "Panic Cam"));
    return list.GetNum() > 0 ? 1 : 0;
}

// Sweeps a small box around the mode's best placement, one option for each combination of the
// three signs. The four that move closer to the player come before the four that move away.
int zCPathSearch::FES_IdealCone(zCArray<zSEvasionSearchDesc>& list) {
    const Best b = BestOf(camAI);
    static const struct {
        float a, e, r;
        const char* name;
    } rows[8] = {{+1, +1, -1, "IC A(+)E(+)R(-)"}, {+1, -1, -1, "IC A(+)E(-)R(-)"},
                 {-1, -1, -1, "IC A(-)E(-)R(-)"}, {-1, +1, -1, "IC A(-)E(+)R(-)"},
                 {-1, +1, +1, "IC A(-)E(+)R(+)"}, {-1, -1, +1, "IC A(-)E(-)R(+)"},
                 {+1, -1, +1, "IC A(+)E(-)R(+)"}, {+1, +1, +1, "IC A(+)E(+)R(+)"}};
    const zVEC3 density(0.3f, 0.3f, 0.3f);
    // The range varies by 10 either way: a best range of 300 is swept to 290 or 310. The floor of
    // 0.01 keeps the end positive when the best range is 10 or less.
    const float rangeDown = std::max(0.01f, b.r - 10), rangeUp = b.r + 10;
    zSEvasionSearchDesc cone = Desc(&RunSphere, "Ideal Cone");
    for (const auto& row : rows) {
        // The box is not symmetric: 10 degrees to either side, 30 up and 20 down. From best
        // elevation 30 it reaches 60 and 10. The limits shorten it, so best azimuth 175 leaves 5
        // degrees on the positive side.
        const zVEC3 end(row.a > 0 ? std::min(180.0f, b.a + 10) : std::max(-180.0f, b.a - 10),
                        row.e > 0 ? std::min(89.0f, b.e + 30) : std::max(-89.0f, b.e - 20),
                        row.r < 0 ? rangeDown : rangeUp);
        // Range is the innermost loop, then azimuth, then elevation, so distances and sides are
        // tried before the height changes.
        cone.searchOptions.InsertEnd(
            Opt("RAE", zVEC3(row.a, row.e, row.r), density, zVEC3(b.a, b.e, b.r), end, row.name));
    }
    list.InsertEnd(cone);
    // With best azimuth 30 the first cone covers 20 to 40 and the mirror -40 to -20. Below 20
    // degrees no mirror is added. Upward the mirror reaches 20 degrees, not 30.
    if (std::fabs(b.a) >= 20) {
        // the same cone on the other side of the player
        zSEvasionSearchDesc mirror = Desc(&RunSphere, "");
        for (const auto& row : rows) {
            const zVEC3 end(row.a > 0 ? std::min(180.0f, 10 - b.a) : std::max(-180.0f, -b.a - 10),
                            row.e > 0 ? std::min(89.0f, b.e + 20) : std::max(-89.0f, b.e - 20),
                            row.r < 0 ? rangeDown : rangeUp);
            mirror.searchOptions.InsertEnd(
                Opt("RAE", zVEC3(row.a, row.e, row.r), density, zVEC3(-b.a, b.e, b.r), end, row.name));
        }
        list.InsertEnd(mirror);
    }
    return 1;
}

// Also serves a standing player and an invisible target. Starts at the best placement and moves
// inward to the minimum range. Azimuth is the outermost loop, so ranges and elevations are tried
// at one angle before the camera goes further around.
int zCPathSearch::FES_PlayerInvisible_Rotated(zCArray<zSEvasionSearchDesc>& list) {
    const Best b = BestOf(camAI);
    // A left turn sweeps toward positive azimuth first, which is the player's right side; without
    // that message the negative side comes first.
    const float s = (tracker->messages & zCAMMSG_TURN_LEFT) ? 1.0f : -1.0f;
    const bool left = s > 0;
    // only the span counts: every row ends at the same azimuth
    const float aziEnd = Clamp(b.a + 30 * s, -180, 180);
    const zVEC3 start(b.a, b.e, b.r), density(0.5f, 0.5f, 0.5f);
    const auto elev = [](float e) { return Clamp(e, -89.9f, 89.9f); };
    zSEvasionSearchDesc d = Desc(&RunSphere, "Player invisible, rotated");
    d.searchOptions.InsertEnd(Opt("REA", zVEC3(s, +1, -1), density, start,
                                  zVEC3(aziEnd, elev(b.e + 40), b.minR),
                                  left ? "PIR A(+)E(+)R(-)" : "PIR A(-)E(+)R(-)"));
    d.searchOptions.InsertEnd(Opt("REA", zVEC3(s, -1, -1), density, start,
                                  zVEC3(aziEnd, elev(b.e - 30), b.minR),
                                  left ? "PIR A(+)E(-)R(-)" : "PIR A(-)E(-)R(-)"));
    d.searchOptions.InsertEnd(Opt("REA", zVEC3(-s, -1, -1), density, start,
                                  zVEC3(aziEnd, elev(b.e - 30), b.minR),
                                  left ? "PIR A(-)E(-)R(-)" : "PIR A(+)E(-)R(-)"));
    // The end lies below the start, but only its distance of 40 counts; the sign of +1 makes the
    // sweep go up.
    d.searchOptions.InsertEnd(Opt("REA", zVEC3(-s, +1, -1), density, start,
                                  zVEC3(aziEnd, elev(b.e - 40), b.minR),
                                  left ? "PIR A(-)E(+)R(-)" : "PIR A(+)E(+)R(-)"));
    list.InsertEnd(d);
    return 1;
}

int zCPathSearch::FES_PlayerInvisible_Moved_BW(zCArray<zSEvasionSearchDesc>& list) {
    const Best b = BestOf(camAI);
    // In the player's space a positive x means the camera is on the right side. That side is swept
    // first, so the camera need not cross behind the player unless both sweeps there fail.
    const float sx = (tracker->playerPoseInv * tracker->camPos).x > 0 ? 1.0f : -1.0f;
    const bool right = sx > 0;
    const zVEC3 start(b.a, b.e, b.r), density(0.5f, 0.2f, 0.5f);
    // The end is held within 100 degrees: from best azimuth 30 the right side gets a span of 70,
    // the left side, ending at -70, the full 100.
    const auto azi = [](float a) { return Clamp(a, -100, 100); };
    const auto elev = [](float e) { return Clamp(e, -60, 89.9f); };
    zSEvasionSearchDesc d = Desc(&RunSphere, "Player moved backward");
    // Azimuth is the innermost loop here, so the camera goes around the player before it comes
    // closer, and changes height last.
    d.searchOptions.InsertEnd(Opt("ARE", zVEC3(sx, +1, -1), density, start,
                                  zVEC3(azi(b.a + 100 * sx), elev(b.e + 30), b.minR),
                                  right ? "PIMBR A(+)E(+)R(-)" : "PIMBL A(-)E(+)R(-)"));
    d.searchOptions.InsertEnd(Opt("ARE", zVEC3(sx, -1, -1), density, start,
                                  zVEC3(azi(b.a + 100 * sx), elev(b.e - 30), b.minR),
                                  right ? "PIMBR A(+)E(-)R(-)" : "PIMBL A(-)E(-)R(-)"));
    d.searchOptions.InsertEnd(Opt("ARE", zVEC3(-sx, +1, -1), density, start,
                                  zVEC3(azi(b.a - 100 * sx), elev(b.e + 30), b.minR),
                                  right ? "PIMBR A(-)E(+)R(-)" : "PIMBL A(+)E(+)R(-)"));
    d.searchOptions.InsertEnd(Opt("ARE", zVEC3(-sx, -1, -1), density, start,
                                  zVEC3(azi(b.a - 100 * sx), Clamp(b.e - 30, -60, 89), b.minR),
                                  right ? "PIMBR A(-)E(+)R(-)" : "PIMBL A(+)E(+)R(-)"));
    list.InsertEnd(d);
    return 1;
}

int zCPathSearch::FES_PlayerInvisible_Moved_FW(zCArray<zSEvasionSearchDesc>& list) {
    const Best b = BestOf(camAI);
    const float sx = (tracker->playerPoseInv * tracker->camPos).x > 0 ? 1.0f : -1.0f;
    const bool right = sx > 0;
    const float a = tracker->GetAzimuth(), e = tracker->GetElevation();
    // Starts from the camera's current angles rather than the best ones, so the first samples lie
    // near where the camera already is; only the range starts at the mode's best value.
    const zVEC3 start(a, e, b.r), density(0.5f, 0.5f, 0.5f);
    const auto azi = [](float v) { return Clamp(v, -100, 100); };
    const auto elev = [](float v) { return Clamp(v, -89.9f, 89.9f); };
    const char* same = right ? "PIMBR A(+)E(+)R(-)" : "PIMBL A(-)E(+)R(-)";
    const char* other = right ? "PIMBR A(-)E(+)R(-)" : "PIMBL A(+)E(+)R(-)";
    zSEvasionSearchDesc d = Desc(&RunSphere, "Player moved forward");
    // A narrow sweep: from a current azimuth of 50 on the right side it ends at 70.
    d.searchOptions.InsertEnd(
        Opt("REA", zVEC3(sx, +1, -1), density, start, zVEC3(azi(a + 20 * sx), elev(e + 40), b.minR), same));
    d.searchOptions.InsertEnd(
        Opt("REA", zVEC3(sx, -1, -1), density, start, zVEC3(azi(a + 20 * sx), elev(e - 40), b.minR), same));
    d.searchOptions.InsertEnd(
        Opt("REA", zVEC3(-sx, +1, -1), density, start, zVEC3(azi(a - 20 * sx), elev(e + 40), b.minR), other));
    d.searchOptions.InsertEnd(
        Opt("REA", zVEC3(-sx, -1, -1), density, start, zVEC3(azi(a - 20 * sx), elev(e - 40), b.minR), other));
    list.InsertEnd(d);
    return 1;
}

// Finds out which body point the camera lost and which part of that point's movement put an
// obstacle in between, then sweeps the camera to the opposite side. When no cause is found, the
// simpler rules chosen by the messages take over.
int zCPathSearch::FES_PlayerInvisible_Moved(zCArray<zSEvasionSearchDesc>& list) {
    zCMovementTracker& t = *tracker;
    const int msg = t.messages;
    // Which body point the camera lost: these rays run with collision off too, count nothing
    // and every hit blocks.
    const zVEC3* failed = nullptr;
    int kind = 0;
    if (world) {
        const struct {
            const zVEC3* point;
            int kind;
        } body[3] = {
            {&t.leftShoulderPos, kWayLeft}, {&t.rightShoulderPos, kWayRight}, {&t.headPos, kWayHead}};
        // The first blocked point decides, shoulders before head. Without a world nothing is
        // traced and failed stays null.
        for (const auto& b : body)
            if (world->TraceRayFirstHit(*b.point, t.camPos - *b.point, PassVobs(), followTraceFlags)) {
                failed = b.point, kind = b.kind;
                break;
            }
    }
    if (!failed) {
        // Forward wins when both directions are set, and a move with neither direction and no turn
        // also ends in the forward rule.
        if (!(msg & zCAMMSG_MOVE_FORWARD) && (msg & zCAMMSG_MOVE_BACKWARD))
            return FES_PlayerInvisible_Moved_BW(list);
        if (!(msg & zCAMMSG_MOVE_FORWARD) && (msg & zCAMMSG_TURNING))
            return FES_PlayerInvisible_Rotated(list);
        return FES_PlayerInvisible_Moved_FW(list);
    }

    // how the lost point moved in camera space since the camera last saw it
    const zVEC3 last = LastValidWayPoint(kind);
    const zVEC3 pc = t.camTrafoInv * *failed;
    const zVEC3 lc = t.camTrafoInv * last;
    const zVEC3 d = pc - lc;
    // The movement is split in camera space at the old depth: h has only its sideways part, v only
    // its vertical part and g both. Tracing to each in turn shows which part alone is enough to
    // hide the point.
    const zVEC3 h = t.camTrafo * zVEC3(lc.x + d.x, lc.y, lc.z);
    const zVEC3 v = t.camTrafo * zVEC3(lc.x, lc.y + d.y, lc.z);
    const zVEC3 g = t.camTrafo * zVEC3(lc.x + d.x, lc.y + d.y, lc.z);
    // With collision off nothing counts as blocked, so which stays 0 and the fallback rules run.
    const auto blocked = [&](const zVEC3& p) { return collisionEnabled && RayBlocked(t.camPos, p); };
    char which = 0;
    if (blocked(h))
        which = 'H';
    else if (blocked(v))
        which = 'V';
    else if (blocked(g))
        which = 'D';
    if (!which) {
        if (msg & zCAMMSG_TURNING) return FES_PlayerInvisible_Rotated(list);
        return FES_PlayerInvisible_Moved_FW(list);
    }

    const Best b = BestOf(camAI);
    const zVEC3 start(b.a, b.e, b.r);
    // A point that moved toward negative camera x sends the camera to positive azimuth, and one
    // that moved down sends it up, so that it looks around the edge the point went behind.
    const float ax = d.x < 0 ? 1.0f : -1.0f;
    const float ey = d.y < 0 ? 1.0f : -1.0f;
    const float eb = b.e > 0 ? 1.0f : -1.0f;
    const auto elev = [](float e) { return Clamp(e, -89.9f, 89.9f); };
    if (which == 'H') {
        zSEvasionSearchDesc desc = Desc(&RunSphere, "Player Invisible, moved left/right");
        // First around the player at unchanged elevation, coming closer; the two options after it
        // change the elevation alone.
        desc.searchOptions.InsertEnd(Opt("AER", zVEC3(ax, 0, -1), zVEC3(0.5f, 0.5f, 0.5f), start,
                                         zVEC3(Clamp(b.a + 100 * ax, -100, 100), b.e, b.minR),
                                         ax > 0 ? "PIML A(+)E(0)R(-)" : "PIMR A(-)E(0)R(-)"));
        // Moves further to the side of the horizon the best elevation is on: from 30 the end of 90
        // is held at 89, a span of 59. The next option goes 60 degrees the other way.
        desc.searchOptions.InsertEnd(Opt("EAR", zVEC3(0, eb, 0), zVEC3(0.2f, 0.2f, 0.2f), start,
                                         zVEC3(b.a, Clamp(b.e + 60 * eb, -89, 89), b.minR),
                                         eb > 0 ? "PIMLR A(0)E(+)R(0)" : "PIMLR A(0)E(-)R(0)"));
        desc.searchOptions.InsertEnd(Opt("ERA", zVEC3(0, -eb, 0), zVEC3(0.2f, 0.2f, 0.2f), start,
                                         zVEC3(b.a, Clamp(b.e - 60 * eb, -89, 89), b.minR),
                                         eb > 0 ? "PIMLR A(0)E(-)R(0)" : "PIMLR A(0)E(+)R(0)"));
        list.InsertEnd(desc);
    } else if (which == 'V') {
        const bool down = ey > 0;
        zSEvasionSearchDesc desc = Desc(&RunSphere, "Player Invisible, moved up/down");
        // From best elevation 30 with ey at 1 the end is held at 89.9, a span of 59.9; the
        // opposite option ends at -59.9 and spans the full 89.9.
        desc.searchOptions.InsertEnd(Opt("ERA", zVEC3(0, ey, -1), zVEC3(0, 0.3f, 0.2f), start,
                                         zVEC3(b.a, elev(b.e + 89.9f * ey), b.minR),
                                         down ? "PIMD A(0)E(+)R(-)" : "PIMU A(0)E(-)R(-)"));
        desc.searchOptions.InsertEnd(Opt("ERA", zVEC3(0, -ey, -1), zVEC3(0, 0.3f, 0.2f), start,
                                         zVEC3(b.a, elev(b.e - 89.9f * ey), b.minR),
                                         down ? "PIMD A(0)E(-)R(-)" : "PIMU A(0)E(+)R(-)"));
        // Going around is the last resort for a vertical movement and may reach 180 degrees: from
        // best azimuth 90 it spans 90, where a limit of 100 would leave 10.
        desc.searchOptions.InsertEnd(Opt("ARE", zVEC3(ax, 0, -1), zVEC3(0.5f, 0, 0.5f), start,
                                         zVEC3(Clamp(b.a + 100 * ax, -180, 180), b.e, b.minR),
                                         down ? "PIMD A(+)E(0)R(-)" : "PIMU A(-)E(0)R(-)"));
        list.InsertEnd(desc);
    } else {
        // The larger part of the movement picks the innermost loop, so that coordinate is varied
        // first; equal parts choose elevation.
        const char* loop = std::fabs(d.x) > std::fabs(d.y) ? "AER" : "EAR";
        const zVEC3 density(0.5f, 0.2f, 0.2f);
        const auto azi = [](float a) { return Clamp(a, -100, 100); };
        zSEvasionSearchDesc desc = Desc(&RunSphere, "Player Invisible, moved diagonally");
        // Both directions lead away from the movement here. The next options flip the azimuth,
        // then the elevation, then both.
        desc.searchOptions.InsertEnd(Opt(loop, zVEC3(ax, ey, -1), density, start,
                                         zVEC3(azi(b.a + 100 * ax), elev(b.e + 89.9f * ey), b.minR),
                                         "PIMLRUD1"));
        desc.searchOptions.InsertEnd(Opt(loop, zVEC3(-ax, ey, -1), density, start,
                                         zVEC3(azi(b.a - 100 * ax), elev(b.e + 89.9f * ey), b.minR),
                                         "PIMLRUD2"));
        desc.searchOptions.InsertEnd(Opt(loop, zVEC3(ax, -ey, -1), density, start,
                                         zVEC3(azi(b.a + 100 * ax), elev(b.e - 89.9f * ey), b.minR),
                                         "PIMLRUD3"));
        desc.searchOptions.InsertEnd(Opt(loop, zVEC3(-ax, -ey, -1), density, start,
                                         zVEC3(azi(b.a - 100 * ax), elev(b.e - 80 * ey), b.minR),
                                         "PIMLRUD4"));
        list.InsertEnd(desc);
    }
    return 1;
}

// Demands the most of a placement: the body-point test is added here and the on-screen test in the
// next call, before the sweeps of the rotated rule are used.
int zCPathSearch::FES_PlayerInvisible_Standing(zCArray<zSEvasionSearchDesc>& list) {
    options.testFlags |= zPATHTEST_BODY_POINTS;
    return FES_PlayerTargetInvisible(list);
}

int zCPathSearch::FES_PlayerTargetInvisible(zCArray<zSEvasionSearchDesc>& list) {
    options.testFlags |= zPATHTEST_TARGET_ON_SCREEN;
    return FES_PlayerInvisible_Rotated(list);
}

int zCPathSearch::FES_CamHitWall(zCArray<zSEvasionSearchDesc>&) {
    return 1;
}

int zCPathSearch::FES_NoEvasionFound(zCArray<zSEvasionSearchDesc>& list) {
    list.InsertEnd(Desc(&RunPanic, "__FP__"));
    return 1;
}
