/*
 * Runs one cutscene or spoken line through its life: load or borrow the steps, start, advance,
 * interrupt, resume, stop, save and restore. Control enters at Play, which checks whether the run
 * may go on, starts or resumes it if needed, and hands the span since the last call to PlaySub.
 * The state lives in timeStamp: a value from 0 up is the time base of the running step, and three
 * negative constants mean not started, interrupted and forcibly interrupted. properties->playToEnd
 * decides whether distance and trigger still count once a run is under way. Stop needs an owning
 * player and makes it forget the context, so code that can reach Stop has to hold a reference of
 * its own.
 */
#include "engine/cutscene/zCCSContext.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cmath>
#include <cstdio>
#include <memory>

zCLASS_DEFINITION(zCCSCutsceneContext, zCCutscene, 0, 1);

int zCCSCutsceneContext::playDisabled = 0;

namespace {

// Indexed by the value of zTCSPlayResult, so the order has to follow the enum: CS_PLAY_TOOFAR is 8
// and entry 8 is "TooFar". A result added to the enum without a text here reads "N/A" in
// GetLastPlayResult.
const char* const kPlayResultTexts[] = {"startplay", "stop", "interpt",  "resumed", "cont.",    "xxx",
                                        "startfail", "res.fail", "TooFar", "Max",     "NoTrigger", "CheckFail"};

// What the processing step's log line says of a result.
zSTRING PlayLogText(int result, int ok) {
    switch (result) {
    case zCCSCutsceneContext::CS_PLAY_STOP:
        return "stop";
    case zCCSCutsceneContext::CS_PLAY_INTERRUPT:
        return "interruptiion";
    case zCCSCutsceneContext::CS_PLAY_TOOFAR:
        return "distance-check failed";
    case zCCSCutsceneContext::CS_PLAY_MAX:
        return "maximum number of runs in specified period";
    case zCCSCutsceneContext::CS_PLAY_NOTRIGGER:
        return "missing trigger-event";
    case zCCSCutsceneContext::CS_PLAY_CHECKFAIL:
        return "failed cutscene-check";
    default:
        // The start, resume and continue results share this text. The number is Play's ok, which
        // stays 1 when a start or resume fails; lastPlayResult tells those apart.
        return "playing cutscene: " + zSTRING(ok);
    }
}

} // namespace

// ---- construction --------------------------------------------------------------------------

zCCSCutsceneContext::zCCSCutsceneContext() = default;

zCCSCutsceneContext::zCCSCutsceneContext(const zSTRING& name) {
    // The member's default is 1, so it is cleared first; each early way out then leaves the
    // context marked as not loaded.
    loaded = 0;
    if (name.IsEmpty()) {
        zERR_FAULT("B: CS \"\": Cutscene without name not allowed");
        return;
    }
    // Without options the bare name serves as the path, and without a file factory the file is
    // created directly as a zFILE_VDFS.
    const zSTRING path = (zoptions ? zoptions->GetDirString(DIR_CUTSCENES) : zSTRING()) + name;
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(path) : new zFILE_VDFS(path));
    const zSTRING fullPath = file ? file->GetFullPath() : path;
    if (file && file->Exists()) {
        zERR_MESSAGE(6, 0, Named(": Loading " + fullPath));
        if (file->Open(false) == zFILE_OK) {
            if (zCArchiver* arc = zarcFactory.CreateArchiverRead(file.get(), 0)) {
                // ReadObject must hand back this very object; any other result means the archive
                // did not fill this context. A failing Close also counts as damage, even when the
                // object was read.
                const bool filled = arc->ReadObject(this) == this;
                loaded = arc->Close() == 1 && filled ? 1 : 0;
                arc->Release();
            }
            file->Close();
            if (loaded) {
                zERR_MESSAGE(6, 0, Named(": " + zSTRING(roleList.GetNum()) + " roles in cutscene"));
            } else {
                // nothing of a damaged file plays: the context is empty, with plain properties
                for (zCCSBlockPosition& p : children)
                    if (p.block) p.block->Release();
                // The blocks were released just above, so the list is emptied before ClearCutscene
                // runs and no released pointer is left in it.
                children.EmptyList();
                ClearCutscene();
                properties = new zCCSProps;
                zERR_FAULT(Named(": the cutscene file " + fullPath + " is damaged"));
            }
        }
    }
    // The properties carry the name in upper case while the object name keeps the caller's
    // spelling. AreU compares exactly, so after loading "intro.cs" it matches "INTRO.CS" and not
    // "intro.cs".
    if (properties) {
        zSTRING upper = name;
        properties->name = upper.Upper();
        properties->PrintDebugInfo();
    }
    if (!loaded) zERR_FAULT(Named(": Cutscene not found (" + fullPath + ")"));
    SetObjectName(name);
    zERR_MESSAGE(8, 0, "B: CS: Cutscene-Context constructed: " + name);
}

// Both forms keep loaded at its default of 1, since there is no file to read. An output unit
// becomes a single child holding the whole block; a cutscene object has its child positions copied
// one by one, and a null block simply gives no steps.
zCCSCutsceneContext::zCCSCutsceneContext(zCCSBlock* block, int ref, int outputUnit) {
    if (outputUnit) {
        isCutscene = 0;
        reference = ref;
        children.InsertEnd(zCCSBlockPosition(block));
    } else {
        reference = 0;
        for (int i = 0; block && i < block->GetNumOfChilds(); ++i)
            children.InsertEnd(*block->GetChildPos(i));
        // With no properties, Play(position) returns 0 at once for such a context, and GetCSName
        // gives an empty name.
        if (properties) properties->Release();
        properties = nullptr;
    }
    // No reference was added to the blocks, so this flag keeps the destructor and UseThisSubBlock
    // from giving up references the context never had.
    borrowedBlocks = true;
    SetObjectName(zSTRING(reference));
    zERR_MESSAGE(8, 0, "B: CS: Cutscene-Context constructed (*).");
}

zCCSCutsceneContext::~zCCSCutsceneContext() {
    // the steps of the library or of a cutscene object stay with their owner
    if (borrowedBlocks)
        for (zCCSBlockPosition& p : children)
            p.block = nullptr;
    if (!IsFinished()) Stop();
    // Role vobs living in the same world as the alternative stage are taken out of it. This has to
    // come before altStage is released, because the world is found through it.
    if (altStage)
        if (zCWorld* world = altStage->GetHomeWorld())
            for (zCCSRole* role : roleList)
                if (zCVob* own = role ? role->GetRoleVob() : nullptr; own && own->GetHomeWorld() == world)
                    world->RemoveVob(own);
    if (altStage) altStage->Release();
    altStage = nullptr;
    if (poolItem) poolItem->Release();
    poolItem = nullptr;
    // Only cleared, not released: this pointer holds no reference of its own.
    stage = nullptr;
    zERR_MESSAGE(8, 0, "B: CS: Cutscene-Context destructed.");
}

// Full cutscenes ignore the call. Blocks the context owns are released before the list is emptied,
// borrowed ones are just dropped, and from then on the single child counts as borrowed.
void zCCSCutsceneContext::UseThisSubBlock(zCCSBlock* block) {
    if (isCutscene || !block) return;
    if (!borrowedBlocks)
        for (zCCSBlockPosition& p : children)
            if (p.block) p.block->Release();
    children.EmptyList();
    children.InsertEnd(zCCSBlockPosition(block));
    borrowedBlocks = true;
}

// ---- queries -------------------------------------------------------------------------------

float zCCSCutsceneContext::Now() {
    return ztimer.GetTotalTimeF() * 0.001f;
}

zSTRING zCCSCutsceneContext::Named(const zSTRING& text) const {
    return LogPrefix() + text;
}

zSTRING zCCSCutsceneContext::GetCSName() const {
    return properties ? properties->name : zSTRING();
}

int zCCSCutsceneContext::AreU(const zSTRING& name) const {
    return properties && properties->name == name ? 1 : 0;
}

// A context that failed to load reports itself unfinished, unless its properties mark it as a
// global cutscene; then the base class decides as it does for loaded ones.
int zCCSCutsceneContext::IsFinished() {
    if (!loaded && (!properties || !properties->globalCutscene)) return 0;
    return zCCutscene::IsFinished();
}

int zCCSCutsceneContext::IsPlaying() {
    // The three special states are all negative, so one comparison rules them out.
    return timeStamp >= 0 && !IsFinished() ? 1 : 0;
}

int zCCSCutsceneContext::ReplayCutscene() const {
    return properties ? properties->csLoop : 0;
}

zCCSCutsceneContext::zTCSPlayResult zCCSCutsceneContext::GetLastPlayResult(zSTRING& text) const {
    const int r = lastPlayResult;
    text = r >= 0 && r < static_cast<int>(std::size(kPlayResultTexts)) ? kPlayResultTexts[r] : "N/A";
    return lastPlayResult;
}

// Returning the former value lets a caller put the switch back afterwards, which keeps nested uses
// from undoing each other.
int zCCSCutsceneContext::DisablePlayCutscenes(int disabled) {
    const int before = playDisabled;
    playDisabled = disabled;
    return before;
}

// ---- binding and the stage -----------------------------------------------------------------

void zCCSCutsceneContext::SetPoolItem(zCCSPoolItem* item) {
    // The new reference is taken before the old one is given up, so setting the same item again
    // cannot drop its last reference in between. SetStage uses the same order.
    if (item) item->AddRef();
    if (poolItem) poolItem->Release();
    poolItem = item;
    // a cutscene whose file is missing is never made again
    if (!loaded && poolItem) poolItem->deactivated = 1;
}

int zCCSCutsceneContext::AddMainRole(zCVob* vob) {
    const int added = zCCutscene::AddMainRole(vob);
    if (!added && poolItem) poolItem->deactivated = 1;
    return added;
}

void zCCSCutsceneContext::SetStage(zCVob* vob) {
    if (vob) vob->AddRef();
    if (altStage) altStage->Release();
    altStage = vob;
    // altStage has to be in place before this call, because the stage is worked out for it. The
    // result is stored without adding a reference.
    stage = LoadStage();
}

zCVob* zCCSCutsceneContext::CatchPlayer(zCVob*) {
    // The argument is ignored; the search starts from the alternative stage whatever vob the
    // caller names.
    return zCCutscene::CatchPlayer(altStage);
}

// Restarts the clock for a step: timePoint is measured from timeStamp, so both are set together.
// If only one changed, the next Play would compute a wrong span. Without looping, the run is also
// freed from further distance and trigger checks.
void zCCSCutsceneContext::PrepareBlock() {
    zCCutscene::PrepareBlock();
    timePoint = 0.0f;
    timeStamp = Now();
    if (properties && !properties->csLoop) properties->playToEnd = 1;
}

// ---- the processing step -------------------------------------------------------------------

int zCCSCutsceneContext::Play(const zVEC3& position) {
    lastPlayResult = CS_PLAY_CONT;
    if (!properties) {
        zERR_MESSAGE(8, 0, "B: CS \"??\": Cutscene has no properties-object");
        return 0;
    }
    if (!loaded) {
        zERR_MESSAGE(8, 0, Named(": Cutscene was not correctly loaded"));
        return 1;
    }
    // A forced interrupt outranks every check below; until ForcedResume changes the stamp, nothing
    // is started, resumed or stopped here.
    if (timeStamp == kForcedInterrupt) return 0;
    // The checks below can end in Stop, where the player lets the context go, and members are
    // still read after that.
    zTKeepAlive keep(this);

    // For an output unit allowedToPlay is the only condition; main role, distance, trigger and
    // CSCheck apply to full cutscenes.
    int ok = allowedToPlay ? 1 : 0;
    if (ok && isCutscene) ok = mainRoleVob ? 1 : 0;
    if (ok && isCutscene && !properties->playToEnd) {
        // 15/16 of the largest coordinate difference plus 3/8 of the other two
        const zVEC3 d = position - mainRoleVob->GetPositionWorld();
        float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
        float m = a, s = b + c;
        if (b > m) m = b, s = a + c;
        if (c > m) m = c, s = a + b;
        const float dist = m - m * 0.0625f + s * 0.25f + s * 0.125f;
        if (!properties->CheckDistance(dist)) {
            ok = 0;
            if (lastPlayResult == CS_PLAY_CONT) lastPlayResult = CS_PLAY_TOOFAR;
        } else if (!wasTriggered && properties->hasToBeTriggerd) {
            ok = 0;
            if (lastPlayResult == CS_PLAY_CONT) lastPlayResult = CS_PLAY_NOTRIGGER;
        } else {
            ok = 1;
        }
    }

    int reason = 0;
    if (ok) {
        bool go = true;
        if (isCutscene && !CSCheck(reason)) {
            ok = 0;
            go = false;
            if (lastPlayResult == CS_PLAY_CONT) lastPlayResult = CS_PLAY_CHECKFAIL;
        }
        // A failed start or resume clears go but not ok, so Play still returns 1. A global
        // cutscene held back by another one keeps its kNotStarted stamp and tries again at the
        // next call.
        if (go && timeStamp == kNotStarted) {
            if (StartPlaying()) {
                zERR_MESSAGE(7, 0, Named(": Start playing ..."));
                lastPlayResult = CS_PLAY_STARTPLAY;
                if (poolItem) poolItem->SetFlags(zCCSPoolItem::zCS_POOL_STARTED);
            } else {
                zERR_MESSAGE(7, 0, Named(": Start playing ... failed"));
                lastPlayResult = CS_PLAY_STARTFAIL;
                go = false;
            }
        } else if (go && timeStamp == kInterrupted) {
            if (ResumeActBlock()) {
                zERR_MESSAGE(7, 0, Named(": Resume playing ..."));
                lastPlayResult = CS_PLAY_RESUMED;
            } else {
                lastPlayResult = CS_PLAY_RESUMEFAIL;
                go = false;
            }
        }
        if (go) {
            if (poolItem) poolItem->SetFlags(zCCSPoolItem::zCS_POOL_RUNNING);
            // With timeStamp 20.0, timePoint 0.3 and the clock at 20.5, PlaySub gets the span 0.3
            // to 0.5, and timePoint becomes 0.5 if it returns 0. The strict comparison skips an
            // empty span when the clock has not moved on.
            const float elapsed = Now() - timeStamp;
            // a step that changed has its new time base from PrepareBlock
            if (timePoint < elapsed && PlaySub(timePoint, elapsed) == 0) timePoint = elapsed;
        }
    }
    // Only a running cutscene is ended; one that is waiting or interrupted keeps its stamp and its
    // result. Unless CSCheck has set a reason it is 0, so leaving the range stops a running
    // cutscene and its result changes from CS_PLAY_TOOFAR to CS_PLAY_STOP.
    if (!ok && timeStamp >= 0) EndAfterFailedCheck(reason);
    if (zerr.GetFilterLevel() >= 9)
        zERR_MESSAGE(zerr.GetFilterLevel(), 0, Named(": " + PlayLogText(lastPlayResult, ok)));
    return ok;
}

int zCCSCutsceneContext::StartPlaying() {
    if (properties && properties->globalCutscene && ownerPlayer) {
        zCCSCutsceneContext* playing = ownerPlayer->GetPlayingGlobalCutscene();
        // The context itself may already be the player's global cutscene, and that must not block
        // its own start.
        if (playing && playing != this) {
            zERR_MESSAGE(7, 0, Named(": Global Cutscene delayed: Another is running!"));
            return 0;
        }
    }
    if (zCCutscene::StartPlaying()) {
        zERR_MESSAGE(5, 0, Named(": Start playing ..."));
        // Once started, a cutscene that does not loop runs on without distance or trigger checks,
        // while a looping one is checked at each step.
        if (properties) properties->playToEnd = properties->csLoop ? 0 : 1;
        return 1;
    }
    zERR_MESSAGE(7, 0, Named(": Start failed (in zCCSCutscene)"));
    return 0;
}

void zCCSCutsceneContext::Stop() {
    if (!ownerPlayer) {
        zERR_WARNING("B: CS: Cutscene \"" + GetCSName() + "\" has no player");
        return;
    }
    zTKeepAlive keep(this); // the player lets the context go when it forgets it
    zERR_MESSAGE(7, zERR_BEGIN, Named(": Stopping cutscene-context ..."));
    // Everything the script call needs is gathered before the base class stops the run and the
    // player forgets it. The extra reference keeps the main role vob alive until the call is over.
    const zSTRING onStop = properties ? properties->GetScriptFuncOnStop() : zSTRING();
    const zSTRING csName = properties ? properties->GetName() : zSTRING();
    const bool cutscene = IsCutscene() != 0;
    zCVob* main = mainRoleVob;
    if (main) main->AddRef();
    zCEventManager* mainEM = main ? main->GetEM(1) : nullptr;
    // The script function runs only if the main role's event manager had this context as its
    // cutscene, which is asked while the run is still intact.
    const bool ranThis = mainEM && mainEM->GetCutscene() == this;

    zCCutscene::Stop();

    stage = nullptr;
    wasTriggered = 0;
    lastPlayResult = CS_PLAY_STOP;
    if (properties) properties->playToEnd = 0;
    if (poolItem) poolItem->ClrFlags(zCCSPoolItem::zCS_POOL_RUNNING);
    ownerPlayer->ForgetCutscene(this);

    // Called last, so the script finds the run already stopped and forgotten by the player. It
    // sees the main role as SELF, no OTHER or VICTIM, and gets the cutscene's name as argument.
    if (cutscene && ranThis && !onStop.IsEmpty()) {
        const int func = parser.GetIndex(onStop);
        if (func < 0) {
            zERR_WARNING("B: CS: onStop-ScriptFunction not found: \"" + onStop + "\"");
        } else {
            zERR_MESSAGE(8, 0, "B: CS: Calling onStop-ScriptFunction " + onStop);
            parser.SetInstance(zSTRING("SELF"), main);
            parser.SetInstance(zSTRING("OTHER"), nullptr);
            parser.SetInstance(zSTRING("VICTIM"), nullptr);
            parser.CallFunc(func, csName);
        }
    }
    if (main) main->Release();
    zERR_MESSAGE(7, zERR_END, "B: CS: Cutscene-Context stopped.");
}

// The next Play resumes the step through ResumeActBlock if its checks pass. Clearing playToEnd
// makes distance and trigger count again before that.
void zCCSCutsceneContext::Interrupt() {
    zERR_MESSAGE(7, 0, Named(": Interrupt"));
    timeStamp = kInterrupted;
    lastPlayResult = CS_PLAY_INTERRUPT;
    zCCutscene::Interrupt();
    if (properties) properties->playToEnd = 0;
}

void zCCSCutsceneContext::ForcedInterrupt() {
    zERR_MESSAGE(7, 0, Named(": Forced Interrupt"));
    timeStamp = kForcedInterrupt;
    lastPlayResult = CS_PLAY_INTERRUPT;
    // The base version is called directly, because this class's Interrupt would overwrite the
    // stamp with kInterrupted and clear playToEnd.
    zCCutscene::Interrupt();
}

// Resumes nothing by itself: the context becomes an ordinary interrupted one, which a later Play
// picks up. In other states the call has no effect.
void zCCSCutsceneContext::ForcedResume() {
    if (timeStamp == kForcedInterrupt) timeStamp = kInterrupted;
}

void zCCSCutsceneContext::HandleTrigger() {
    zERR_MESSAGE(7, 0, Named(": HandleTrigger"));
    // The flag stays set through interruptions until Stop clears it, so a trigger that arrives
    // while the cutscene is out of range still counts later.
    wasTriggered = 1;
}

int zCCSCutsceneContext::CheckRoleReactions() {
    int reason = 0;
    const int result = CSCheck(reason);
    if (!result && timeStamp >= 0) EndAfterFailedCheck(reason);
    return result;
}

// Reason 2 leaves a run that can be resumed; any other reason ends it and makes the player forget
// it.
void zCCSCutsceneContext::EndAfterFailedCheck(int reason) {
    if (reason == 2) {
        Interrupt();
        lastPlayResult = CS_PLAY_INTERRUPT;
    } else {
        Stop();
        lastPlayResult = CS_PLAY_STOP;
    }
}

// ---- debugging -----------------------------------------------------------------------------

void zCCSCutsceneContext::PrintDebugInfo(const zSTRING& selector) {
    zERR_MESSAGE(1, zERR_BEGIN, "B: CS: Cutscene \"" + GetCSName() + "\"");
    if (selector == "PROPS" || selector == "STATES") {
        zSTRING state;
        if (timeStamp == kNotStarted)
            state = "B: CS: not playing";
        else if (timeStamp == kInterrupted)
            state = "B: CS: interrupted";
        else if (timeStamp == kForcedInterrupt)
            state = "B: CS: forced stop";
        else if (timeStamp > 0)
            state = "B: CS: running ...";
        else {
            char stamp[32];
            // Nine significant digits are enough to tell any two float values apart.
            std::snprintf(stamp, sizeof stamp, "%.9g", static_cast<double>(timeStamp));
            state = "B: CS: unknown state " + zSTRING(stamp) + "...";
        }
        zERR_MESSAGE(1, 0, state);
        if (selector == "PROPS" && properties) properties->PrintDebugInfo();
    }
    zERR_MESSAGE(1, zERR_END, "");
}

// ---- archive -------------------------------------------------------------------------------

void zCCSCutsceneContext::Archive(zCArchiver& arc) {
    zERR_MESSAGE(6, zERR_BEGIN, "B: CS: Archiving cutscene ...");
    zERR_MESSAGE(6, 0, "B: CS: -- Cutscenename: " + GetCSName());
    zCCutscene::Archive(arc);
    if (arc.InSaveGame()) {
        // Written first because it decides which entry follows: allowedToPlay for a full cutscene,
        // reference for an output unit. Unarchive reads in the same order, so the two functions
        // have to change together.
        arc.WriteBool("isCutscene", isCutscene);
        if (isCutscene) {
            arc.WriteBool("allowedToPlay", allowedToPlay);
            zERR_MESSAGE(6, 0, "B: CS: -- Is full featured cutscene");
        } else {
            arc.WriteInt("reference", reference);
            zERR_MESSAGE(6, 0, "B: CS: -- Is Outputunit cutscene");
        }
        arc.WriteInt("actualBlock", GetActualBlockNum());
        arc.WriteObject("alt_stage", altStage);
        arc.WriteObject("stage", stage);
        arc.WriteBool("wasTriggered", wasTriggered);
    }
    zERR_MESSAGE(6, zERR_END, "B: CS: -> Cutscene archived");
}

void zCCSCutsceneContext::Unarchive(zCArchiver& arc) {
    zERR_MESSAGE(6, zERR_BEGIN, "B: CS: Unarchiving cutscene ... ");
    zCCutscene::Unarchive(arc);
    zERR_MESSAGE(6, 0, "B: CS: -- Cutscenename: " + GetCSName());
    if (arc.InSaveGame()) {
        arc.ReadBool("isCutscene", isCutscene);
        if (isCutscene) {
            arc.ReadBool("allowedToPlay", allowedToPlay);
            reference = -1;
            zERR_MESSAGE(6, 0, "B: CS: -- Is full featured cutscene");
        } else {
            arc.ReadInt("reference", reference);
            zERR_MESSAGE(6, 0, "B: CS: -- Is outputunit cutscene");
        }
        int block = GetActualBlockNum();
        arc.ReadInt("actualBlock", block);
        ResumeAtBlock(block);
        // The former stage is let go before the archive supplies the new one. The reference that
        // comes with the object read for altStage is kept and given up in SetStage or the
        // destructor.
        if (altStage) altStage->Release();
        altStage = nullptr;
        stage = nullptr;
        altStage = arc.ReadObjectAs<zCVob>("alt_stage");
        stage = arc.ReadObjectAs<zCVob>("stage");
        if (stage) stage->Release(); // the role objects hold the stage
        arc.ReadBool("wasTriggered", wasTriggered);
        // The stamp is not saved, as it belongs to the clock of the saved session. Marking the run
        // interrupted sends the next permitted Play through ResumeActBlock instead of a fresh
        // start.
        timeStamp = kInterrupted;
    }
    zERR_MESSAGE(6, zERR_END, "B: CS: -> Cutscene unarchived.");
}
