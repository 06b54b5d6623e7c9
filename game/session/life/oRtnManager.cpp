// The routine manager's list, its per-frame walk, the routine finds and positions, the overlay
// saves, the overlap check and the debug display.

#include "game/session/life/oRtnManager.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oSpawnManager.h"

#include <algorithm>
#include <vector>

// The one manager of the program; its slots cache window, character and overlay flag of each
// entry, so the walk need not touch the entries themselves until one is due.
oCRtnManager rtnMan;

namespace {

oCWorldTimer* Clock() {
    return ogame ? ogame->GetWorldTimer() : nullptr;
}

// Start and end of the window in ms of the day, the end being the start of its last minute
// (or the start itself for a window of no length), as the clock's own tests work them out.
void WindowOf(const oCRtnEntry* e, float& start, float& end) {
    start = static_cast<float>(e->hour1) * oCWorldTimer::TICKS_PER_HOUR +
            static_cast<float>(e->min1) * oCWorldTimer::TICKS_PER_MIN;
    end = static_cast<float>(e->hour2) * oCWorldTimer::TICKS_PER_HOUR +
          static_cast<float>(e->min2) * oCWorldTimer::TICKS_PER_MIN;
    // The last minute is left out so that neighbouring windows do not overlap: 8:00 to 12:00 ends
    // at 11:59 and 12:00 to 16:00 begins at 12:00, so at 12:00 just the second holds. Between
    // 11:59 and 12:00 neither does.
    if (end != start) end -= oCWorldTimer::TICKS_PER_MIN;
}

// The clock's window test (a window whose end lies before its start runs over midnight).
bool Holds(const oCRtnManager::TRtnSlot& s, float t) {
    // A window from 22:00 to 6:00 has its end at 5:59, before its start, so it takes the second
    // test: 23:00 passes by the start and 3:00 by the end.
    if (s.end >= s.start) return s.start <= t && t <= s.end;
    return t >= s.start || t <= s.end;
}

// The clock's test that the start minute is over.
bool StartPassed(const oCRtnManager::TRtnSlot& s, float t) {
    return t > s.start + (oCWorldTimer::TICKS_PER_MIN - 1);
}

} // namespace

oCRtnManager::oCRtnManager() {
    // the lists' cell pool is made first, so that it outlives the global manager at the
    // program's exit, when way boxes may still be listed
    zcontainer_detail::ListSortPool();
    wayBoxListX.SetCompare(&Sort_WayBoxX);
}

oCRtnManager::~oCRtnManager() {
    for (auto* c = wayBoxListX.GetFirstNode(); c; c = c->next) delete c->data;
    wayBoxListX.DeleteList();
}

int oCRtnManager::Sort_Routine(oCRtnEntry* a, oCRtnEntry* b) {
    if (a->hour1 != b->hour1) return a->hour1 < b->hour1 ? -1 : 1;
    if (a->min1 != b->min1) return a->min1 < b->min1 ? -1 : 1;
    // At equal start times an overlay goes ahead of everything already there and a normal entry
    // behind it. The answer is never 0, so the place depends on which entry is passed first;
    // Insert passes the new one.
    return a->overlay ? -1 : 1;
}

void oCRtnManager::Insert(oCNpc* npc, oCRtnEntry* entry) {
    if (!npc || !entry) return;
    entry->npc = npc;
    // before the first entry it sorts ahead of: the list is always in that order, so the search
    // finds the place a walk from the front would
    const auto at = std::partition_point(rtnList.begin(), rtnList.end(),
                                         [&](const TRtnSlot& s) { return Sort_Routine(entry, s.entry) >= 0; });
    const std::size_t i = std::size_t(at - rtnList.begin());
    // The window is worked out once here. Changing the hours of a listed entry later would leave
    // both slot and order stale, so an entry has to be complete before it is inserted.
    TRtnSlot slot{0, 0, entry, npc, entry->overlay};
    WindowOf(entry, slot.start, slot.end);
    // An insertion at or before the cursor pushes its entry one place back: with the cursor at 3
    // and the new slot at 3, the old entry is now at 4. In an empty list the cursor ends up at 1,
    // past the end, and CheckRoutines wraps it to 0.
    rtnList.insert(at, slot);
    // the cursor stays on its entry
    if (i <= rtnCursor) ++rtnCursor;
}

template <class Doomed> void oCRtnManager::DeleteEntries(Doomed&& doomed) {
    std::vector<oCRtnEntry*> gone;
    std::size_t kept = 0, cursor = 0;
    for (std::size_t i = 0; i < rtnList.size(); ++i) {
        // The new cursor is the number of kept slots before the old one. With five slots, the
        // cursor at 3 and slots 1 and 3 doomed, two are kept before it, so it becomes 2, which is
        // the former slot 4.
        if (i == rtnCursor) cursor = kept;
        if (doomed(rtnList[i]))
            gone.push_back(rtnList[i].entry);
        else
            rtnList[kept++] = rtnList[i];
    }
    // A cursor past the end is not met in the loop; it stays past the end of the shortened list.
    if (rtnCursor >= rtnList.size()) cursor = kept;
    rtnList.resize(kept);
    rtnCursor = cursor;
    // out of the list before any is deleted
    for (oCRtnEntry* e : gone) delete e;
}

void oCRtnManager::RemoveEntry(oCRtnEntry* entry) {
    // The entry is deleted whether or not it was listed, so the caller must not use the pointer
    // afterwards. The flag limits the removal to one slot and also tells whether there was one.
    if (!entry) return;
    bool first = true;
    DeleteEntries([&](const TRtnSlot& s) {
        if (!first || s.entry != entry) return false;
        first = false;
        return true;
    });
    if (first) delete entry; // not listed: deleted all the same
}

void oCRtnManager::DeleteEntriesOf(oCNpc* npc, bool onlyOverlays) {
    DeleteEntries([&](const TRtnSlot& s) { return s.npc == npc && (!onlyOverlays || s.overlay); });
}

void oCRtnManager::RemoveRoutine(oCNpc* npc) {
    if (!npc) return;
    DeleteEntriesOf(npc, false);
    RemoveWayBoxes(npc);
    UpdateGlobalRoutineEntry();
}

// The way boxes are made again only after the overlay entries have left the list, and the cursor
// is placed last, from the list as it then stands.
void oCRtnManager::RemoveOverlay(oCNpc* npc) {
    if (!npc) return;
    DeleteEntriesOf(npc, true);
    RemoveWayBoxes(npc);
    CreateWayBoxes(npc);
    UpdateGlobalRoutineEntry();
}

// ---- the walk ----

bool oCRtnManager::PassedOver(float start, float now) const {
    // A negative time means there is no earlier check to compare with, and an equal one that no
    // time has passed.
    if (lastCheckTime < 0 || lastCheckTime == now) return false;
    // Catches windows the clock jumped across. Last check 7:58, now 8:40: an entry from 8:00 to
    // 8:30 no longer holds but its start was passed, so it still fires. After midnight, with 23:50
    // and 0:10, starts later than 23:50 or up to 0:10 count.
    if (lastCheckTime < now) return start > lastCheckTime && start <= now;
    // the clock went past midnight since the last check
    return start > lastCheckTime || start <= now;
}

void oCRtnManager::CheckRoutines() {
    const oCWorldTimer* clock = Clock();
    const float now = clock ? clock->timeOfDay : 0;
    // After the last entry has fired the cursor stands past the end; the next call starts again at
    // the first. With a single entry this comes back to the same one each time while its window
    // holds, the case in which StartRtnState gets 0.
    if (rtnCursor >= rtnList.size()) rtnCursor = 0;
    const bool several = rtnList.size() > 1;
    while (rtnCursor < rtnList.size()) {
        // a copy: what a fired entry starts may change the list, and a script may set the clock
        const TRtnSlot s = rtnList[rtnCursor];
        if ((clock && Holds(s, clock->timeOfDay)) || PassedOver(s.start, now)) {
            // Everything after this works on the copied slot, since a reference into the list
            // could dangle once the list changes.
            oCRtnEntry* e = s.entry;
            if (e->stateFunc == -1) {
                // the end marker of an overlay: the state machine removes the whole overlay,
                // which recomputes the cursor
                s.npc->state.RemoveOverlay();
                break;
            }
            // the entries due next in this frame are far apart in memory: asked for while this one runs
            if (rtnCursor + 2 < rtnList.size()) {
                const TRtnSlot& ahead = rtnList[rtnCursor + 2];
                __builtin_prefetch(ahead.entry);
                __builtin_prefetch(&ahead.npc->state);
                __builtin_prefetch(&ahead.npc->state.rtnNow);
            }
            oCNpc_States& st = s.npc->state;
            // The character's present entry becomes its former one. The routine is recorded even
            // when the character is not in it; only the start of the state depends on that.
            st.SetRoutine(e, st.rtnNow);
            if (st.IsInRoutine()) st.StartRtnState(several ? 1 : 0);
            // Only the pointer is compared, because the entry may have been deleted by what it
            // started. If the cursor no longer stands on it, the list or the cursor was changed
            // meanwhile and the walk goes on from there.
            if (rtnCursor < rtnList.size() && rtnList[rtnCursor].entry == e) ++rtnCursor;
            continue;
        }
        // An overlay that is not due although its start minute is over has run out and is taken
        // from the list. The loop ends afterwards in either case, so a call removes at most one
        // this way.
        if (s.overlay && clock && StartPassed(s, clock->timeOfDay)) {
            ++rtnCursor;
            s.npc->state.RemoveOverlayEntry(s.entry);
        }
        break;
    }
    // The time from the beginning of the walk is stored, not the clock's present one. If a script
    // moves the clock from 8:00 to 12:00 during the walk, the next call still sees the starts in
    // between as passed.
    lastCheckTime = now;
}

void oCRtnManager::UpdateGlobalRoutineEntry() {
    const oCWorldTimer* clock = Clock();
    if (!clock) return;
    // The cursor goes to the first entry whose start minute is not over. With starts at 6:00, 8:00
    // and 12:00 it is 2 at 9:00, still 1 within the first minute after 8:00, and 0 at 23:00,
    // waiting for the next day.
    rtnCursor = 0;
    for (std::size_t i = 0; i < rtnList.size(); ++i)
        if (!StartPassed(rtnList[i], clock->timeOfDay)) {
            rtnCursor = i;
            break;
        }
    // Starts before this moment no longer count as passed over, so placing the cursor does not
    // make the next check fire old entries.
    lastCheckTime = clock->timeOfDay;
}

int oCRtnManager::FindRoutine(oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before) {
    // The values passed in serve only to notice a change: a cutscene is reset when its entry was
    // not the one in that role before. A caller that passes null pointers gets the reset for each
    // entry chosen.
    oCRtnEntry* const oldNow = now;
    oCRtnEntry* const oldBefore = before;
    now = before = nullptr;
    const oCWorldTimer* clock = Clock();
    for (std::size_t i = 0; i < rtnList.size(); ++i) {
        const TRtnSlot& s = rtnList[i];
        if (s.npc != npc) continue;
        oCRtnEntry* e = s.entry;
        // The first entry that holds becomes the present one; a second one that holds, or one that
        // does not, becomes the former. With 8:00 to 12:00 and 12:00 to 20:00 at 13:00, the first
        // is taken as former, the second as present, and the search ends.
        if (clock && Holds(s, clock->timeOfDay)) {
            if (now) {
                before = e;
                if (e->cutscene && e != oldBefore && ogame) e->cutscene->ResetPlayState();
                return 1;
            }
            now = e;
            if (e->cutscene && e != oldNow && ogame) e->cutscene->ResetPlayState();
        } else {
            before = e;
        }
        if (now && before) return 1;
    }
    if (now) {
        before = now;
        return 1;
    }
    // No window holds, as in the gap of a window's last minute or without a clock: the character's
    // last listed entry serves as both. So 0 is returned only for a character without entries.
    if (before) {
        now = before;
        return 1;
    }
    return 0;
}

void oCRtnManager::UpdateSingleRoutine(oCNpc* npc) {
    if (!npc) return;
    oCNpc_States& st = npc->state;
    if (!st.hasRoutine) {
        // A character without a routine restarts its state without an entry; the list is not
        // involved, so the cursor stays as it is.
        if (st.IsInRoutine()) {
            npc->ClearEM();
            npc->Interrupt(0, 1);
            st.rtnNow = nullptr;
            st.StartRtnState(0);
        }
        return;
    }
    oCRtnEntry* now = nullptr;
    oCRtnEntry* before = nullptr;
    if (FindRoutine(npc, now, before)) {
        if (st.IsInRoutine()) {
            zCEventManager* em = npc->GetEM();
            // A character whose event manager is not empty is not interrupted: its entries are
            // exchanged, but the state is not started here. The test is repeated after SetRoutine
            // because the queue may have changed by then.
            if (em && em->IsEmpty(1)) {
                npc->ClearEM();
                npc->Interrupt(0, 1);
            }
            st.rtnNow = nullptr;
            st.SetRoutine(now, before);
            if (em && em->IsEmpty(1)) st.StartRtnState(1);
        } else {
            st.rtnNow = nullptr;
            st.SetRoutine(now, before);
        }
    }
    UpdateGlobalRoutineEntry();
}

void oCRtnManager::RestartRoutines() {
    oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr;
    if (w) {
        // The characters are collected first, so the world's list is not being walked while states
        // are started, which may change it.
        std::vector<oCNpc*> npcs;
        w->GetNpcList().ForEach([&](oCNpc* n) { npcs.push_back(n); });
        for (oCNpc* npc : npcs) {
            if (npc->IsSelfPlayer()) continue;
            oCNpc_States& st = npc->state;
            st.curState.valid = 0;
            if (st.hasRoutine) {
                oCRtnEntry* now = nullptr;
                oCRtnEntry* before = nullptr;
                if (FindRoutine(npc, now, before)) {
                    npc->ClearEM();
                    npc->Interrupt(0, 1);
                    st.rtnNow = nullptr;
                    // Both the running and the waiting state are made invalid after the interrupt,
                    // so that the routine starts from nothing.
                    st.curState.valid = st.nextState.valid = 0;
                    st.SetRoutine(now, before);
                    // A failed start is reported and tried once more, but only for a character
                    // that is in a world; for others the failure passes silently.
                    if (!st.StartRtnState(1) && npc->GetHomeWorld()) {
                        zERR_WARNING("U:AI: Failed to start npc routine : " + npc->GetInstanceName() + " :" +
                                     oCNpc_States::GetLastError());
                        st.StartRtnState(1);
                    }
                } else {
                    zERR_WARNING("U:AI: Npc routine position calculation failed :" + npc->GetInstanceName());
                }
            } else if (st.IsAIStateDriven()) {
                npc->ClearEM();
                npc->Interrupt(0, 1);
                st.rtnNow = nullptr;
                st.StartRtnState(0);
            }
        }
    }
    UpdateGlobalRoutineEntry();
}

void oCRtnManager::SetDailyRoutinePos(int keepStateDriven) {
    if (oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr) {
        std::vector<oCNpc*> npcs;
        w->GetNpcList().ForEach([&](oCNpc* n) { npcs.push_back(n); });
        oCSpawnManager* spawn = ogame->GetSpawnManager();
        for (oCNpc* npc : npcs) {
            // The hero, and characters not in the world at present, are not moved; RestartRoutines
            // below still handles the latter.
            if (npc->IsAPlayer() || !npc->GetHomeWorld()) continue;
            const bool routine = npc->state.hasRoutine != 0;
            const bool stateDriven = npc->state.IsAIStateDriven() != 0;
            if (routine) {
                // back through its way box at its routine place
                npc->Disable();
            } else if (stateDriven && !keepStateDriven && spawn) {
                // back through the spawn list at its state's place
                npc->Disable();
                spawn->SpawnNpc(npc, npc->state.GetAIStatePosition(), 0);
            }
            // a character with neither has no other place to be: it stays
        }
    }
    // Runs after all characters are placed. Without a game world it comes down to placing the
    // cursor.
    RestartRoutines();
}

// Tries the sources from the most exact to the least: a point along the route by the time spent,
// the waypoint of the present entry, that of the former one, and at last the position the
// character has now.
zVEC3 oCRtnManager::GetRoutinePos(oCNpc* npc) {
    zVEC3 pos = npc->GetPositionWorld();
    oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr;
    if (!w) {
        zERR_WARNING("U: RTN: GetRoutinePos failed !!!!!.");
        return pos;
    }
    oCNpc_States& st = npc->state;
    zCWayNet* net = w->GetWayNet();
    auto waypointAt = [&](oCRtnEntry* e, zVEC3& out) {
        zCWaypoint* wp = net ? net->GetWaypoint(e->GetWaypoint()) : nullptr;
        if (wp) out = wp->GetPositionWorld();
        return wp != nullptr;
    };
    if (st.rtnNow && st.rtnRoute) {
        int hour = 0, minute = 0;
        if (oCWorldTimer* clock = Clock()) clock->GetTime(hour, minute);
        // An hour before the entry's start belongs to the next day. For an entry from 22:30 at
        // 1:15 the hour becomes 25, and (25 - 22) * 60 + 15 - 30 gives 165 minutes since the
        // start.
        if (hour < st.rtnNow->hour1) hour += 24;
        const int minutes = (hour - st.rtnNow->hour1) * 60 + minute - st.rtnNow->min1;
        // Preset with the present position, which remains the answer if the route does not fill it
        // in.
        zVEC3 out = pos;
        st.rtnRoute->GetInterpolatedPosition(0.5f, minutes, out);
        return out;
    }
    zVEC3 out;
    if (st.rtnNow && waypointAt(st.rtnNow, out)) return out;
    if (st.rtnBefore) {
        if (waypointAt(st.rtnBefore, out)) return out;
        return pos;
    }
    zERR_WARNING("U:AI: No alternative routine position possible.");
    return pos;
}

// ---- save games ----

void oCRtnManager::WriteRoutine(zCArchiver& arc, oCNpc* npc, int onlyOverlays) {
    // The entries are gathered first because their number is written ahead of them. The fields
    // follow in the order in which ReadRoutine takes them back, so the two must be changed
    // together.
    std::vector<oCRtnEntry*> entries;
    for (const TRtnSlot& s : rtnList)
        if (s.npc == npc && (!onlyOverlays || s.overlay)) entries.push_back(s.entry);
    arc.WriteInt("rtnCount", static_cast<int>(entries.size()));
    for (oCRtnEntry* e : entries) {
        arc.WriteInt("rtnHour1", e->hour1);
        arc.WriteInt("rtnMin1", e->min1);
        arc.WriteInt("rtnHour2", e->hour2);
        arc.WriteInt("rtnMin2", e->min2);
        arc.WriteInt("rtnScript", e->stateFunc);
        arc.WriteInt("rtnInstance", e->instance);
        arc.WriteBool("rtnOverlay", e->overlay);
        arc.WriteString("rtnWp", e->waypoint);
    }
}

void oCRtnManager::ReadRoutine(zCArchiver& arc, oCNpc* npc) {
    const int count = arc.ReadInt("rtnCount");
    // A count of 0 or less leaves the present entries alone, and only the way boxes are made.
    // Otherwise the saved entries replace the character's list, overlays included.
    if (count > 0) {
        DeleteEntriesOf(npc, false);
        RemoveWayBoxes(npc);
        UpdateGlobalRoutineEntry();
        // every entry takes bytes of the archive: a count beyond what remains is bad
        const std::int64_t size = arc.GetStreamSize();
        // An archive that cannot tell its size gives -1, which skips the test. With 120 bytes
        // left, a count of 500 is refused before any entry is made.
        const std::int64_t left = size >= 0 ? size - arc.GetReadPos() : -1;
        if (left >= 0 && static_cast<std::int64_t>(count) > left) {
            arc.RefuseRead("U: RTN: routine count " + zSTRING(count) + " exceeds the archive");
        } else {
            for (int i = 0; i < count; ++i) {
                auto* e = new oCRtnEntry;
                e->hour1 = arc.ReadInt("rtnHour1");
                e->min1 = arc.ReadInt("rtnMin1");
                e->hour2 = arc.ReadInt("rtnHour2");
                e->min2 = arc.ReadInt("rtnMin2");
                e->stateFunc = arc.ReadInt("rtnScript");
                e->instance = arc.ReadInt("rtnInstance");
                e->overlay = arc.ReadBool("rtnOverlay") ? 1 : 0;
                e->waypoint = arc.ReadString("rtnWp");
                // Inserted once all fields are read, because Insert takes sorting place, window
                // and overlay flag from them; from then on the list owns the entry.
                Insert(npc, e);
            }
        }
    }
    CreateWayBoxes(npc);
}

// ---- checks and display ----

void oCRtnManager::CheckConsistency(oCNpc* npc) {
    std::vector<oCRtnEntry*> entries;
    for (const TRtnSlot& s : rtnList)
        if (s.npc == npc) entries.push_back(s.entry);
    if (entries.size() < 2) return;
    // Makes a time comparable as one number: 8:30 becomes 8.30 and 8:45 becomes 8.45. The order is
    // right, though differences are not real durations.
    auto at = [](int h, int m) { return static_cast<float>(h) + static_cast<float>(m) * 0.01f; };
    for (oCRtnEntry* s : entries)
        for (oCRtnEntry* o : entries) {
            // Overlays are meant to lie over the daily entries, so they are left out of the
            // comparison.
            if (s == o || s->overlay || o->overlay) continue;
            const float s1 = at(s->hour1, s->min1), s2 = at(s->hour2, s->min2);
            const float o1 = at(o->hour1, o->min1), o2 = at(o->hour2, o->min2);
            // Reports a start or an end lying strictly inside the other window: 11:00 to 14:00
            // against 8:00 to 12:00 is caught as 11 lies between 8 and 12. Touching windows, such
            // as 8:00 to 12:00 and 12:00 to 14:00, pass.
            if ((o1 > s1 && o1 < s2) || (s2 > o2 && s1 < o2))
                zERR_FAULT("C: TA Error for NPC " + npc->GetInstanceName() + " please check the daily routines !");
        }
}

zSTRING oCRtnManager::GetRoutineString(oCRtnEntry* e) {
    zSTRING s = zSTRING(e->hour1) + ":" + zSTRING(e->min1) + " - " + zSTRING(e->hour2) + ":" + zSTRING(e->min2) + "  ";
    zCPar_Symbol* sym = parser.GetSymbol(e->stateFunc);
    s += sym ? sym->name : zSTRING("???");
    s += "  WP:" + e->waypoint;
    if (e->cutscene) s += "  CS:" + e->cutscene->csName;
    if (e->overlay) s += "  (O)";
    return s;
}

void oCRtnManager::ShowRoutine(int x, int y, oCNpc* npc) {
    if (!screen || !npc) return;
    zCFont* const font = screen->GetFont();
    const int fy = screen->FontY();
    // A line is printed only if its lower edge stays within 8192; the first that does not fit ends
    // the list. The entry the character is following gets the "<<<" mark.
    if (y + fy <= 8192) {
        screen->Print(x, y, npc->GetName(0));
        for (const TRtnSlot& s : rtnList) {
            if (s.npc != npc) continue;
            oCRtnEntry* e = s.entry;
            y += fy;
            if (y + fy > 8192) break;
            zSTRING line = GetRoutineString(e);
            if (e == npc->state.rtnNow && npc->state.IsInRoutine()) line += "   <<<";
            screen->Print(x, y, line);
        }
    }
    screen->SetFont(font);
}
