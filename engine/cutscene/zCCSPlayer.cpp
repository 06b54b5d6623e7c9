/*
 * Keeps the list of contexts that run in one world, starts and stops them, and moves them on. A
 * start gets a context from the manager or builds one, and InsertCutscene puts it in the play
 * list; from then on the list holds the context and the context holds the player, until
 * RemoveCutscene undoes both. Process lets a pass through at intervals, ProcessList visits the
 * contexts, and ProcessCutscene plays one and reports its start or stop to the manager's history
 * pool. The member processIterator is shared by the pass and the removing methods, so that
 * contexts may leave the list while it is walked. The rest passes debugger events on and saves the
 * list.
 */
#include "engine/cutscene/zCCSPlayer.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <climits>

zCLASS_DEFINITION(zCCSPlayer, zCObject, 0, 1);

namespace {

// The leading decimal digits of a name (0 without any): an output unit is named by its index.
int LeadingNumber(const zSTRING& name) {
    // Wider than int, so that the step past INT_MAX is still exact when it is tested. "120" gives
    // 120, "INTRO.CS" gives 0 and "99999999999" stops at INT_MAX.
    long long n = 0;
    for (const char* p = name.ToChar(); *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

zSTRING RefText(zCCSCutsceneContext* ctx) {
    return "\"" + ctx->GetCSName() + "\" (refCtr:" + zSTRING(ctx->GetRefCtr()) + ")";
}

} // namespace

zCCSDebugger::~zCCSDebugger() {
    // The debugger that events are forwarded to is not owned, so it is let go, not deleted.
    forwardDebugger = nullptr;
    atomBlocks.DeleteList();
}

zCCSPlayer::~zCCSPlayer() {
    delete debugView; // leaves the screen view by itself
    debugView = nullptr;
    // contexts hold their player, so none is left here unless the player was deleted by force:
    // they are let go without being told
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
        if (zCCSCutsceneContext* ctx = c->GetData()) {
            // Written directly, not through SetOwnerPlayer, which would act on the reference to a
            // player that is already being destroyed.
            ctx->ownerPlayer = nullptr;
            ctx->Release();
        }
    playList.DeleteList();
    processIterator = nullptr;
}

zSTRING zCCSPlayer::Named(const zSTRING& name, const zSTRING& text) {
    return "B: CS \"" + name + "\"" + text;
}

zCCSCutsceneContext* zCCSPlayer::FindByName(const zSTRING& name) const {
    // The list object itself is a head without data, so this and the other walks start at its next
    // node. The first match in list order wins. StartCutscene and GetStartedCutscene upper-case
    // the name before they come here.
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData() && c->GetData()->AreU(name)) return c->GetData();
    return nullptr;
}

// ---- output units ---------------------------------------------------------------------------

zCCSCutsceneContext* zCCSPlayer::CreateNewOutputUnit(int index, zCVob*) {
    const zSTRING name(index);
    if (!ownerManager || !ownerManager->LibValidateOU(index)) {
        zERR_WARNING(Named(name, ": Get output-unit: reference not found"));
        return nullptr;
    }
    zERR_MESSAGE(7, 0, Named(name, ": Get new output-unit"));
    zCCSCutsceneContext* ctx = ownerManager->CreateNewOutputUnit(index);
    // The index as text becomes the unit's name. FindByName and LeadingNumber depend on it to find
    // the unit again. The context is neither listed nor started here: that is left to the caller,
    // who also gets the reference.
    if (ctx && ctx->properties) ctx->properties->name = zSTRING(name).Upper();
    zERR_MESSAGE(8, 0, "B: CS: New Outputunit created from player");
    return ctx;
}

zCCSCutsceneContext* zCCSPlayer::StartOutputUnit(int index, zCVob* speaker) {
    const zSTRING name(index);
    if (!ownerManager || !ownerManager->LibValidateOU(index)) {
        zERR_WARNING(Named(name, ": Start new output-unit: reference not found"));
        return nullptr;
    }
    // Another unit of the same voice module is enough to refuse the start. The request is dropped,
    // not queued.
    if (ownerManager->LibIsSvmModuleRunning(index)) {
        zERR_MESSAGE(4, 0, Named(name, ": *** SVM-Module ignored ***"));
        return nullptr;
    }
    if (FindByName(name)) {
        zERR_MESSAGE(7, 0, Named(name, ": Start new output-unit: is already running."));
        return nullptr;
    }
    zERR_MESSAGE(7, 0, Named(name, ": Starting new output-unit now"));
    zCCSCutsceneContext* ctx = ownerManager->CreateNewOutputUnit(index);
    if (ctx) {
        if (ctx->properties) ctx->properties->name = zSTRING(name).Upper();
        // Listed before it is started, so that the context has its player and the voice module is
        // marked as running when playing begins.
        InsertCutscene(ctx);
        ctx->AddRoleOU(speaker);
        ctx->StartPlaying();
        // Gives back the reference from the creation. The pointer returned carries none of its
        // own: the play list's reference keeps the context alive, so a caller who wants to keep it
        // must add one.
        ctx->Release();
    }
    zERR_MESSAGE(8, 0, "B: CS: New Outputunit created and started");
    return ctx;
}

// ---- cutscenes ------------------------------------------------------------------------------

zCCSCutsceneContext* zCCSPlayer::StartCutscene(zSTRING& name, zCVob* vob) {
    if (zCCSCutsceneContext::playDisabled) return nullptr;
    name.Upper();
    // Unlike the overload for a ready-made cutscene, a cutscene that runs already gives null here,
    // not the running context.
    if (FindByName(name)) return nullptr;
    zCCSCutsceneContext* result = nullptr;
    zCCSCutsceneContext* ctx = ownerManager ? ownerManager->CreateNewCutscene(name) : nullptr;
    if (ctx) {
        if (ctx->IsLoaded() && ctx->AddMainRole(vob)) {
            zERR_MESSAGE(4, 0, Named(ctx->GetCSName(), ": Start new cutscene"));
            ctx->SetStage(vob);
            InsertCutscene(ctx);
            result = ctx;
        } else if (ctx->IsLoaded()) {
            // what the refused main role bound is let go; the context tells this player
            ctx->SetOwnerPlayer(this);
            ctx->Stop();
        }
        // An inserted context lives on through the play list's reference; one that was not loaded
        // or was refused its main role loses its creator's reference here.
        ctx->Release();
    }
    // also when nothing was started
    zERR_MESSAGE(8, 0, "B: CS: New Cutscene created and started");
    return result;
}

zCCSCutsceneContext* zCCSPlayer::StartCutscene(zCCutscene* cutscene, zCVob* vob, zSTRING name) {
    name.Upper();
    if (zCCSCutsceneContext* running = FindByName(name)) {
        zERR_MESSAGE(7, 0, Named(name, ": Start new cutscene: This Cutscene is still running"));
        return running;
    }
    if (!cutscene) return nullptr;
    zERR_MESSAGE(7, zERR_BEGIN, Named(name, ": Start new cutscene: Creating new Cutscene-Instance ..."));
    // The -1 says that no library unit stands behind this context, so InitiateOUwithContext would
    // leave it alone.
    auto* ctx = new zCCSCutsceneContext(cutscene, -1, 0);
    ctx->SetRoleListForDebugging(cutscene->roleList);
    if (ctx->properties) ctx->properties->Release();
    // The context gets its own copy, so the name and playToEnd set below do not reach the
    // properties of the cutscene passed in. The copy may be null, which is why each later use
    // tests it.
    ctx->properties = cutscene->properties ? dynamic_cast<zCCSProps*>(cutscene->properties->CreateCopy()) : nullptr;
    if (ctx->properties) ctx->properties->name = name;
    zCCSCutsceneContext* result = nullptr;
    if (ctx->AddMainRole(vob)) {
        ctx->SetStage(vob);
        if (!name.IsEmpty()) {
            // The name and properties must be in place by now: the manager looks up the history
            // entry by the context's name and takes a new entry's run behaviour from the
            // properties.
            if (ownerManager) ownerManager->InitiateCSwithContext(ctx);
            if (ctx->properties) ctx->properties->playToEnd = 0;
        } else if (ctx->properties) {
            // no history: the distance and trigger checks are passed over
            ctx->properties->playToEnd = 1;
        }
        InsertCutscene(ctx);
        result = ctx;
    } else {
        ctx->SetOwnerPlayer(this);
        // Same clean-up as in the overload by name: the context was never listed, so
        // RemoveCutscene would only take its player from it.
        ctx->Stop();
    }
    ctx->Release();
    zERR_MESSAGE(7, zERR_END, "");
    return result;
}

// ---- the play list --------------------------------------------------------------------------

void zCCSPlayer::InsertCutscene(zCCSCutsceneContext* ctx) {
    if (!ctx) return;
    zERR_MESSAGE(8, 0, "B: CS: Adding cutscene to playlist: " + RefText(ctx));
    const int unit = LeadingNumber(ctx->GetCSName());
    // Marks the unit's voice module as running. A name without leading digits gives 0, so
    // cutscenes such as "INTRO.CS" do not reach the library.
    if (unit > 0 && ownerManager) ownerManager->LibSvmModuleStart(unit);
    ctx->AddRef();
    playList.Insert(ctx);
    // From here player and context hold each other. RemoveCutscene must break this ring, or
    // neither would ever be freed.
    ctx->SetOwnerPlayer(this);
}

void zCCSPlayer::RemoveCutscene(zCCSCutsceneContext* ctx) {
    if (!ctx) return;
    const bool listed = playList.IsInList(ctx);
    if (listed) {
        zERR_MESSAGE(8, 0, "B: CS: Removing cutscene from playlist: " + RefText(ctx));
        const int unit = LeadingNumber(ctx->GetCSName());
        // The counterpart of LibSvmModuleStart in InsertCutscene. It is done for listed contexts
        // only, so a context that never got in cannot stop a module that another one started.
        if (unit > 0 && ownerManager) ownerManager->LibSvmModuleStop(unit);
    }
    // the context's reference on this player goes first: the list's keeps the context alive
    if (ctx->ownerPlayer == this) ctx->SetOwnerPlayer(nullptr);
    // A context whose main role was refused ends here: it had this player but no place in the
    // list, so there is no list reference to release.
    if (!listed) return;
    // The iterator already stands on the node to visit next. If the pass is at A with B next and
    // playing A removes B, the iterator moves on to C and does not stay on a deleted node.
    if (processIterator && processIterator->GetData() == ctx) processIterator = processIterator->GetNextInList();
    playList.Remove(ctx);
    ctx->Release();
}

void zCCSPlayer::ForgetCutscene(zCCutscene* cutscene) {
    // Ends a running ProcessList pass after the current context; the contexts behind it wait for
    // the next pass.
    processIterator = nullptr;
    if (auto* ctx = dynamic_cast<zCCSCutsceneContext*>(cutscene)) RemoveCutscene(ctx);
    zERR_MESSAGE(8, 0, "B: CS: Cutsceneplayer forgot cutscene.");
}

int zCCSPlayer::StopContexts(zCVob* vob, bool outputUnitsOnly) {
    int stopped = 0;
    // from the end, so that the contexts still to visit keep their positions
    for (int i = playList.GetNumInList() - 1; i >= 0; --i) {
        zCCSCutsceneContext* ctx = playList.Get(i);
        if (!ctx) continue;
        // A null vob matches every context, which is how ResetCutscenePlayer clears the whole
        // list.
        if (vob && ctx->mainRoleVob != vob) continue;
        if (outputUnitsOnly && !ctx->IsOutputUnit()) continue;
        zERR_MESSAGE(8, 0,
                     zSTRING(outputUnitsOnly ? "B: CS: Stopping OutputUnit: \"" : "B: CS: Stopping Cutscene: \"") +
                         ctx->GetCSName() + "\"");
        const bool listed = playList.IsInList(ctx);
        // The context may be gone after this, so below only its address is looked up in the list
        // until it is known to be still there.
        ctx->Stop();
        // a context whose stop left it in the list (it has another player) leaves it here
        if (listed && playList.IsInList(ctx)) RemoveCutscene(ctx);
        ++stopped;
        // One stop can take several contexts out. If i was 5 and two are left, i becomes 2 and the
        // loop's step goes on at 1, the last one.
        if (i > playList.GetNumInList()) i = playList.GetNumInList();
    }
    return stopped;
}

int zCCSPlayer::StopAllCutscenes(zCVob* vob) {
    zERR_MESSAGE(8, zERR_BEGIN,
                 "B: CS: Stopping all Cutscene " + (vob ? "of " + vob->GetObjectName() : zSTRING()) + " ... ");
    const int stopped = StopContexts(vob, false);
    zERR_MESSAGE(8, zERR_END, "");
    return stopped;
}

int zCCSPlayer::StopAllOutputUnits(zCVob* vob) {
    zERR_MESSAGE(8, zERR_BEGIN,
                 "B: CS: Stopping all OutputUnits ..." + (vob ? "of " + vob->GetObjectName() : zSTRING()) + " ... ");
    const int stopped = StopContexts(vob, true);
    zERR_MESSAGE(8, zERR_END, "");
    return stopped;
}

void zCCSPlayer::ResetCutscenePlayer() {
    // Stopped while the manager is still set, because RemoveCutscene needs it to free the voice
    // modules.
    StopAllCutscenes(nullptr);
    // Must stay the last call: the manager releases its list's reference, which may be the last
    // one on this player.
    if (ownerManager) ownerManager->RemoveCutscenePlayer(this);
}

// ---- questions ------------------------------------------------------------------------------

zCCSCutsceneContext* zCCSPlayer::GetStartedCutscene(zCVob* vob) {
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData() && c->GetData()->mainRoleVob == vob) return c->GetData();
    return nullptr;
}

zCCSCutsceneContext* zCCSPlayer::GetStartedCutscene(const zSTRING& name) {
    // Works on a copy, so the caller's name keeps its case.
    zSTRING upper = name;
    return FindByName(upper.Upper());
}

zCCSCutsceneContext* zCCSPlayer::GetPlayingGlobalCutscene() {
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList()) {
        zCCSCutsceneContext* ctx = c->GetData();
        // Being listed is not enough: a global cutscene that still waits for its start is not
        // reported.
        if (ctx && ctx->properties && ctx->properties->globalCutscene && ctx->IsPlaying()) return ctx;
    }
    return nullptr;
}

int zCCSPlayer::IsAssigned(const zSTRING& name, const zSTRING&) {
    return FindByName(name) ? 1 : 0;
}

// ---- triggers, interruption -----------------------------------------------------------------

void zCCSPlayer::OnCSTrigger(zSTRING& name, zCVob*) {
    zERR_MESSAGE(8, 0, "B: CS: Player::OnCSTrigger");
    if (zCCSCutsceneContext* ctx = FindByName(name)) {
        zERR_MESSAGE(8, 0, "B: CS: Player::OnCSTrigger found the cutscenes and calls HandleTrigger");
        ctx->HandleTrigger();
    }
}

void zCCSPlayer::OnCSUntrigger(zSTRING& name, zCVob*) {
    if (zCCSCutsceneContext* ctx = FindByName(name)) ctx->HandleUntrigger();
}

void zCCSPlayer::Interrupt() {
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData()) c->GetData()->ForcedInterrupt();
}

void zCCSPlayer::Resume() {
    // Finished contexts that are still listed are left out, so that they are not set going again.
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData() && !c->GetData()->IsFinished()) c->GetData()->ResumeActBlock();
}

// ---- the per-frame step ---------------------------------------------------------------------

int zCCSPlayer::UpdateCutscenesNow() {
    if (playList.GetNumInList() == 0) return 0;
    // Tested before the frame time is added. With an interval of 100 and frames of 40, three calls
    // bring the sum to 40, 80 and 120, and the fourth answers 1 and starts again at 0; the surplus
    // is not carried over. An empty list does not count time at all.
    if (timeSinceProcess >= kProcessInterval) {
        timeSinceProcess = 0.0f;
        return 1;
    }
    timeSinceProcess += ztimer.GetFrameTimeF();
    return 0;
}

void zCCSPlayer::Process() {
    if (!UpdateCutscenesNow()) return;
    // a world without session or camera has no clock and no point of view: no pass
    zCSession* session = ownerWorld ? ownerWorld->GetOwnerSession() : nullptr;
    zCVob* camera = session ? session->GetCameraVob() : nullptr;
    // The interval has been used up by now, so the next try comes a whole interval later.
    if (!camera) return;
    int day = 0, hour = 0, minute = 0;
    session->GetTime(day, hour, minute);
    ProcessList(camera->GetPositionWorld(), day, hour, minute);
}

void zCCSPlayer::ProcessList(const zVEC3& position, int day, int hour, int) {
    bool changed = false;
    // Any difference counts, also a clock set back. From day 3, hour 23 to day 4, hour 0 both
    // resets run, the daily one first.
    if (day != lastProcessDay) {
        if (ownerManager) ownerManager->PoolResetByDay();
        lastProcessDay = day;
        changed = true;
    }
    if (hour != lastProcessHour) {
        if (ownerManager) ownerManager->PoolResetByHour();
        lastProcessHour = hour;
        changed = true;
    }
    // The resets may have freed entries, so contexts still barred from playing are asked about
    // again. Contexts that are already allowed keep their permission.
    if (changed && ownerManager)
        for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList()) {
            zCCSCutsceneContext* ctx = c->GetData();
            if (!ctx || ctx->allowedToPlay) continue;
            // A copy, because the pool rewrites the name it is asked for.
            zSTRING name = ctx->GetCSName();
            // Compared with 1, because the answer for a name without an entry is -1, which would
            // also count as true.
            if (ownerManager->PoolAllowedToStart(name) == 1) ctx->allowedToPlay = 1;
        }
    processIterator = playList.GetNextInList();
    processCount = 0;
    while (processIterator) {
        ++processCount;
        zCCSCutsceneContext* ctx = processIterator->GetData();
        // Moved on before the context plays, since playing may delete the current node.
        processIterator = processIterator->GetNextInList();
        if (!ctx) continue;
        // Playing may remove the context from the list and release the list's reference; this one
        // keeps it alive for the reading of lastPlayResult and the debug output.
        ctx->AddRef();
        // A barred or finished context is passed over but stays in the list.
        if (ctx->allowedToPlay && !ctx->IsFinished()) ProcessCutscene(ctx, position);
        if (debugInfoOn) {
            DebugResetInfoscreen();
            for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
                DebugAddCutscene(c, position, c->GetData() == ctx);
        }
        ctx->Release();
    }
}

void zCCSPlayer::ProcessCutscene(zCCSCutsceneContext* ctx, const zVEC3& position) {
    ctx->Play(position);
    if (!ownerManager) return;
    // the name only for a start or a stop: a pass over contexts that keep playing makes no string
    const int result = ctx->lastPlayResult;
    if (result != zCCSCutsceneContext::CS_PLAY_STARTPLAY && result != zCCSCutsceneContext::CS_PLAY_STOP) return;
    // An output unit comes through here too: "12" is looked up as "12.CS", and since output units
    // get no history entry, nothing is counted.
    zSTRING name = ctx->GetCSName();
    if (result == zCCSCutsceneContext::CS_PLAY_STARTPLAY)
        ownerManager->PoolCountStart(name);
    else
        ownerManager->PoolCountStop(name);
}

// ---- the cutscene tools -------------------------------------------------------------------

namespace {

// The sub-type name of the block's command, or "- " without a block (or without a command).
zSTRING SubTypeName(zCCSBlockBase* block) {
    zCEventMessage* msg = block ? block->GetCommand() : nullptr;
    return msg ? msg->MD_GetSubTypeString(msg->GetSubType()) : zSTRING("- ");
}

} // namespace

void zCCSPlayer::CSDB_BeginSyncBlock(zCCSSyncBlock* block) {
    // Positions in the messages start again at 0 with each sync block.
    atomBlocks.EmptyList();
    syncBlock = block;
    if (forwardDebugger)
        forwardDebugger->CSDB_BeginSyncBlock(block);
    else
        zERR_WARNING("A: CSBD: new syncblock");
}

void zCCSPlayer::CSDB_BeginAtomBlock(zCCSBlockBase* block) {
    atomBlocks.InsertEnd(block);
    if (forwardDebugger)
        forwardDebugger->CSDB_BeginAtomBlock(block);
    else if (zerr.GetFilterLevel() >= 6)
        zERR_MESSAGE(6, 0, "A: CSBD: " + SubTypeName(block) + " " + zSTRING(atomBlocks.GetNum() - 1));
}

void zCCSPlayer::CSDB_EndAtomBlock(zCCSBlockBase* block) {
    int pos = -1;
    for (int i = 0; i < atomBlocks.GetNum() && pos < 0; ++i)
        if (atomBlocks[i] == block) pos = i;
    // An end without a matching begin is dropped and not forwarded either.
    if (pos < 0) return;
    // The slot is emptied, not removed, so the later blocks keep their numbers: with three blocks
    // begun, the third is still reported as 2 after the first has finished.
    atomBlocks[pos] = nullptr;
    if (forwardDebugger)
        forwardDebugger->CSDB_EndAtomBlock(block);
    else if (zerr.GetFilterLevel() >= 6)
        zERR_MESSAGE(6, 0, "A: CSBD: Finished " + zSTRING(pos));
}

void zCCSPlayer::CSDB_Error(zCCSBlockBase* block, zSTRING& text) {
    if (forwardDebugger)
        forwardDebugger->CSDB_Error(block, text);
    else if (zerr.GetFilterLevel() >= 6)
        zERR_MESSAGE(6, 0, "A: CSBD: ERROR  : " + SubTypeName(block) + ": " + text);
}

void zCCSPlayer::CSDB_Warning(zCCSBlockBase* block, zSTRING& text) {
    if (forwardDebugger)
        forwardDebugger->CSDB_Warning(block, text);
    else if (zerr.GetFilterLevel() >= 6)
        zERR_MESSAGE(6, 0, "A: CSBD: WARNING: " + SubTypeName(block) + ": " + text);
}

void zCCSPlayer::CSDB_StartPlaying(zCCutscene* cutscene) {
    // Without a forward debugger, starts and stops leave no message, unlike the block events
    // above.
    if (forwardDebugger) forwardDebugger->CSDB_StartPlaying(cutscene);
}

void zCCSPlayer::CSDB_Stop(zCCutscene* cutscene) {
    if (forwardDebugger) forwardDebugger->CSDB_Stop(cutscene);
}

void zCCSPlayer::ToggleDebugInfo() {
    debugInfoOn = !debugInfoOn;
    // Made at the first toggle and then kept; switching off only takes it from the screen, and the
    // destructor deletes it.
    if (!debugView) debugView = new zCView(0, 500, 8192, 8000, static_cast<zTviewID>(2));
    if (debugInfoOn) {
        if (screen) screen->InsertItem(debugView, 0);
        DebugResetInfoscreen();
    } else if (screen) {
        screen->RemoveItem(debugView);
    }
}

void zCCSPlayer::PrintListOfCutscenes(const zSTRING& options) {
    zerr.Separator();
    zERR_MESSAGE(1, zERR_BEGIN, "B: CS: LIST OF CUTSCENES (" + options + ")");
    zerr.Separator();
    // The second nested level; the two closing messages at the end match the two opened here.
    zERR_MESSAGE(1, zERR_BEGIN, "B: CS: Number of running cutscenes: " + zSTRING(playList.GetNumInList()));
    for (zCList<zCCSCutsceneContext>* c = playList.GetNextInList(); c; c = c->GetNextInList())
        if (c->GetData()) c->GetData()->PrintDebugInfo(options);
    zERR_MESSAGE(1, zERR_END, "");
    zERR_MESSAGE(1, zERR_END, "");
    zerr.Separator();
}

// ---- save games -----------------------------------------------------------------------------

void zCCSPlayer::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    zERR_MESSAGE(5, zERR_BEGIN, "B: CS: Archiving cutsceneplayer ...");
    if (arc.InSaveGame()) {
        // Saved so that the first pass after loading resets the play counts only if the clock has
        // really moved on, not just because the player is new.
        arc.WriteInt("lastProcessDay", lastProcessDay);
        arc.WriteInt("lastProcessHour", lastProcessHour);
        const int count = playList.GetNumInList();
        arc.WriteInt("playListCount", count);
        for (int i = 0; i < count; ++i)
            arc.WriteObject(zSTRING("playContext") + zSTRING(i), playList.Get(i));
    }
    zERR_MESSAGE(5, zERR_END, "B: CS: Cutsceneplayer archived.");
}

void zCCSPlayer::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    zERR_MESSAGE(5, zERR_BEGIN, "B: CS: Unarchiving cutsceneplayer ...");
    // what runs now gives way to what the save game holds
    while (zCCSCutsceneContext* ctx = playList.Get(0)) {
        ctx->Stop();
        // Each turn must take the first context out of the list, or the loop would not end. A stop
        // usually does so by itself; this covers the one that does not.
        if (playList.IsInList(ctx)) RemoveCutscene(ctx);
    }
    if (arc.InSaveGame()) {
        arc.ReadInt("lastProcessDay", lastProcessDay);
        arc.ReadInt("lastProcessHour", lastProcessHour);
        int count = 0;
        arc.ReadInt("playListCount", count);
        // an object entry takes at least 3 bytes
        if (!arc.CheckCount(count, 3, "B: CS: cutscene player: playListCount")) count = 0;
        // A refused count has become 0, so loading goes on with an empty list and still closes the
        // message level.
        for (int i = 0; i < count; ++i) {
            auto* ctx = arc.ReadObjectAs<zCCSCutsceneContext>(zSTRING("playContext") + zSTRING(i));
            if (!ctx) {
                const zCClassDef* other = arc.RefusedClass();
                zERR_WARNING("B: CS: the saved cutscene player's playContext" + zSTRING(i) +
                             (other ? " is a " + other->GetClassName() : zSTRING(" is empty")) +
                             " and is passed over");
                continue;
            }
            // The manager's pool should be loaded before the player. Otherwise the lookup finds no
            // saved entry and makes a new one with no history.
            if (ownerManager) {
                if (ctx->IsCutscene())
                    ownerManager->InitiateCSwithContext(ctx);
                else
                    ownerManager->InitiateOUwithContext(ctx);
            }
            // This also marks the unit's voice module as running again, which the manager's own
            // save data does not hold.
            InsertCutscene(ctx);
            // The reference from reading is given back; the play list has its own.
            ctx->Release();
        }
    }
    zERR_MESSAGE(5, zERR_END, "B: CS: Cutsceneplayer unarchived.");
}
