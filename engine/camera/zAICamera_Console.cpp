// The camera's console commands ("EDIT CAMERA" with its edit console, "TOGGLE NOCLIP",
// "TOGGLE CAMDEBUG", "TOGGLE INERTIATARGET") and the debug display they switch: the player-pose
// marker, the dots and the state lines on the screen.
#include "engine/camera/zAICamera.h"

#include "engine/base/zError.h"
#include "engine/camera/zPathSearch.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cstdio>
#include <vector>

// Splits a typed line into two upper-case words and acts on them, changing camera, path search or
// movement tracker state directly. Switching the debug display on builds the helper vobs,
// switching it off takes them out of the world. While they exist, ShowDebug moves them to the
// tracker's current points and prints the lines GetDebugLines assembles. The edit console is a
// single file-level pointer, so opening a new one first deletes the old one.
int zCAICamera::showDebug = 0;

namespace {

// The console "EDIT CAMERA" opened last; deleted when the command runs again.
zCConsole* camEditConsole = nullptr;

// An edit of the record takes effect at once on the current camera.
void CamEditChanged(const zSTRING&) {
    // The camera is looked up at the moment of the change, so the update goes to whichever one is
    // current then; with none, nothing happens.
    if (zCAICamera* ai = zCAICamera::GetCurrent()) ai->ParameterChanged();
}

// Nine significant digits are enough to tell any two different floats apart, so a tiny drift shows
// up in the debug text.
zSTRING G9(float v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// A helper vob: awake, without physics or collision, unseen by rays.
void MakeHelper(zCVob* vob, const char* visual) {
    vob->SetSleeping(0);
    vob->SetVisual(zSTRING(visual));
    vob->SetPhysicsEnabled(0);
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    // The dots stand right on the tracked head and shoulder points, where a ray aimed at the
    // character would otherwise hit them.
    vob->traceRayIgnored = 1;
}

// Standing still hides all other flags. Otherwise one word per axis is joined: left plus forward
// gives "TARGET_MOVED_LEFT | TARGET_MOVED_FORWARD". If both flags of an axis are set, left,
// forward and up win; with no flag set the text is empty.
zSTRING MovementText(int m) {
    if (m & zCAMMSG_STILL) return "TARGET_STAND";
    zSTRING text;
    const auto add = [&](const char* part) {
        if (!text.IsEmpty()) text += " | ";
        text += part;
    };
    if (m & zCAMMSG_MOVE_LEFT)
        add("TARGET_MOVED_LEFT");
    else if (m & zCAMMSG_MOVE_RIGHT)
        add("TARGET_MOVED_RIGHT");
    if (m & zCAMMSG_MOVE_FORWARD)
        add("TARGET_MOVED_FORWARD");
    else if (m & zCAMMSG_MOVE_BACKWARD)
        add("TARGET_MOVED_BACKWARD");
    if (m & zCAMMSG_MOVE_UP)
        add("TARGET_MOVED_UP");
    else if (m & zCAMMSG_MOVE_DOWN)
        add("TARGET_MOVED_DOWN");
    return text;
}

const char* TurnText(int m) {
    if (m & zCAMMSG_NOT_TURNING) return "TARGET_ROT_NONE";
    if (m & zCAMMSG_TURN_LEFT) return "TARGET_ROTATED_LEFT";
    if (m & zCAMMSG_TURN_RIGHT) return "TARGET_ROTATED_RIGHT";
    return "";
}

} // namespace

// Calling this with no console open does nothing, because deleting a null pointer has no effect.
// Clearing the pointer keeps a second call from deleting the same console twice.
void zCAICamera::DeleteEditConsole() {
    delete camEditConsole;
    camEditConsole = nullptr;
}

// Returns 1 when the line was handled and 0 when it belongs to someone else; on 0 the reply is
// left untouched. The comparison uses an upper-case copy, so "toggle noclip" works as well.
int zCAICamera::Console_EvalFunc(const zSTRING& line, zSTRING& reply) {
    zSTRING upper = line;
    upper.Upper();
    const zSTRING sep(" "), skip(zSTR_SKIP);
    const zSTRING w1 = upper.PickWord(1, sep, skip);
    const zSTRING w2 = upper.PickWord(2, sep, skip);
    if (w1 == "EDIT") {
        if (w2 != "CAMERA") return 0;
        zcon.Hide();
        DeleteEditConsole();
        camEditConsole = new zCConsole;
        camEditConsole->SetPos(0, 0);
        camEditConsole->SetParser(camParser);
        camEditConsole->SetChangedFunc(&CamEditChanged);
        camEditConsole->EditInstance(curMode, this);
        camEditConsole->SetFocus();
        return 1;
    }
    if (w1 != "TOGGLE") return 0;
    if (w2 == "NOCLIP") {
        // A camera without its own path search switches the flag on the one GetSearch returns.
        zCPathSearch* search = pathSearch ? pathSearch : zCPathSearch::GetSearch();
        search->collisionEnabled = search->collisionEnabled ? 0 : 1;
        reply = search->collisionEnabled ? "Camera collision enabled" : "Camera collision disabled";
    } else if (w2 == "CAMDEBUG") {
        camDebug = !camDebug;
        showDebug = !showDebug;
        if (camDebug) {
            InitHelperVobs();
            if (target) {
                // The character is made nearly transparent so that his body does not hide the dots
                // at head and shoulders. Switching off sets the opacity back to full.
                target->useVisualAlpha = 1;
                target->visualAlpha = 0.1f;
            }
            reply = "visualizing camera control dots enabled";
        } else {
            D_ClrWin();
            DeleteHelperVobs();
            if (target) {
                target->useVisualAlpha = 0;
                target->visualAlpha = 1.0f;
            }
            reply = "visualizing camera control dots disabled";
        }
    } else if (w2 == "INERTIATARGET") {
        // Any count other than 1 goes back to 1, so the command moves between one sample and ten.
        if (moveTracker->sampleCountTarget == 1) {
            moveTracker->sampleCountTarget = 10;
            // The umlaut is written as a single-byte escape, which keeps the text independent of
            // the encoding of the source. The escape ends before the "g", as that is no
            // hexadecimal digit.
            reply = "target tr\xE4gheit an";
        } else {
            moveTracker->sampleCountTarget = 1;
            reply = "target tr\xE4gheit aus";
        }
        // the averaging starts again from where the player stands
        const zVEC3 pos = moveTracker->playerPos;
        moveTracker->SetPlayerPos(pos);
    } else {
        return 0;
    }
    return 1;
}

void zCAICamera::InitHelperVobs() {
    zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
    // The marker is made once and used again on later switch-ons, unlike the dots, which are made
    // anew.
    if (!targetHelperVob) targetHelperVob = new zCVob;
    MakeHelper(targetHelperVob, "itfo_booze_01.3ds");
    targetHelperVob->SetTrafoObjToWorld(moveTracker->playerPose);
    if (world && !targetHelperVob->GetHomeWorld()) world->AddVob(targetHelperVob);
    for (zCVob*& dot : debugDots) {
        // a dot still standing from an earlier switch-on is left to its world
        if (dot) dot->Release();
        dot = new zCVob;
        MakeHelper(dot, "itfo_apple_01.3ds");
        // Keeps the dots out of a world saved while the display is on.
        dot->dontWriteIntoArchive = 1;
        dot->SetDrawBBox3D(0);
        dot->SetShowVisual(1);
        dot->SetTrafoObjToWorld(moveTracker->playerPose);
        if (world) world->AddVob(dot);
    }
}

void zCAICamera::DeleteHelperVobs() {
    // The marker only leaves its world; the object and its pointer stay for the next
    // InitHelperVobs, which adds it again because it then has no home world.
    if (targetHelperVob)
        if (zCWorld* world = targetHelperVob->GetHomeWorld()) world->RemoveVob(targetHelperVob);
    for (zCVob*& dot : debugDots) {
        if (!dot) continue;
        if (zCWorld* world = dot->GetHomeWorld()) world->RemoveVob(dot);
        dot->Release();
        dot = nullptr;
    }
}

void zCAICamera::ShowDebug() {
    zCMovementTracker& t = *moveTracker;
    if (targetHelperVob) targetHelperVob->SetTrafoObjToWorld(t.playerPose);
    // The order fixes which dot shows which point: 0 left shoulder, 1 right shoulder, 2 head, 3
    // the last valid way point of the target.
    const zVEC3 dotPos[4] = {t.leftShoulderPos, t.rightShoulderPos, t.headPos,
                             t.GetLastValidWayPoint(zWAYPOINT_TARGET)};
    for (int i = 0; i < 4; ++i)
        if (debugDots[i]) debugDots[i]->SetPositionWorld(dotPos[i]);
    // Without a screen the vobs have still been moved; only the text is dropped.
    if (!screen) return;
    for (const zTCamDebugLine& l : GetDebugLines())
        screen->Print(0, l.y, l.text);
}

std::vector<zTCamDebugLine> zCAICamera::GetDebugLines() {
    zCMovementTracker& t = *moveTracker;
    const int rays = raysCast; // before the validity test casts its own
    const int m = t.messages;
    const float range = t.GetRange();
    // The range limits are scaled by 100 to match the tracker's range: a maximum of 3 becomes 300,
    // so a range of 350 reads as out of maxRange.
    const char* inRange = GetMaxRange() * 100 < range   ? "Player out of maxRange\n"
                          : GetMinRange() * 100 > range ? "Player out of minRange\n"
                                                        : "Player in Range\n";
    // Stays false, and prints as not valid, when there is no camera vob or no path search to ask.
    bool valid = false;
    if (camVob && pathSearch) {
        zTPoseFailReason reason{};
        valid = pathSearch->IsPointValid(camVob->GetPositionWorld(), zPATHTEST_PLAYER_VISIBLE, reason) != 0;
    }
    return {
        {2700, "Rays casted:" + zSTRING(rays)},
        {3000, "PlayerPos : " + G9(t.playerPos.x) + " " + G9(t.playerPos.y) + " " + G9(t.playerPos.z) + "\n"},
        {3300, "target velo     : " + G9(t.rangeSpeed) + "\n"},
        {4200, "Range To Player : " + G9(range) + "\n"},
        {4500, MovementText(m)},
        {4800, zSTRING(TurnText(m))},
        {5100, zSTRING()},
        {5400, " Azimuth   : " + G9(t.GetAzimuth())},
        {5700, " Elevation : " + G9(t.GetElevation())},
        {6000, zSTRING(inRange)},
        {6300, zSTRING(valid ? "CamPos valid\n" : "CamPos not valid\n")},
        {6600, "NPC/focus count:\n" + zSTRING(targetList.GetNum())},
        {6900, "ModeName:" + curMode},
    };
}
