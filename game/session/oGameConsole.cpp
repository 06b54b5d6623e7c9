// The game console: registration of the game's commands, the dispatch by the first words of a
// line, the switch and debug-state commands and the commands on the hero, its focus and the
// game world.
#include "game/session/oGameConsole.h"

#include "game/shell/oSavegame.h"
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/effects/zParticle.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModelInstance.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/items/oTrigger.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_States.h"
#include "game/services/oRoutineService.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Stays 0 until Game_InitConsole has run. Game_OpenConsole tests it, so the commands are
// registered on the first opening and not again on later ones.
int game_con = 0;
// Flipped by "toggle spy", which picks its answer from the value before the flip.
int game_showerror = 1;
// The single place shared by "save position" and "load position"; a second save overwrites the
// first. It holds the world origin until a position is saved.
zVEC3 game_pos{0, 0, 0};

namespace {

int s_musicControl = 1;
// Counts the "version" lines of this run; each 13th one gets a number instead of the version text.
int s_versionCalls = 0;
// 64 bits and a ceiling: the doubling never overflows however often "version" is typed
std::int64_t s_versionHidden = 122877;

// One console entry as handed to zcon.Register. The dispatch does not read this table: a new
// command needs an entry here and a branch in ConsoleEvalFunc or its helpers. Words such as
// "torch" or "toggle holdtime" have a branch without an entry.
struct tCommand {
    const char* name;
    const char* help;
};

// Registration order of the game's commands.
constexpr tCommand kCommands[] = {
    {"insert", "insert a script-instance [name]"},
    {"goto waypoint", "beam player to waypoint [name]"},
    {"toggle desktop", "desktop on/off"},
    {"toggle debug", "debug-Messages on/off"},
    {"toggle spy", "spy-Messages on/off"},
    {"toggle text", "text window on/off"},
    {"toggle waynet", "waynet on/off"},
    {"toggle frame", "frame-info on/off"},
    {"toggle screen", "fullscreen / window"},
    {"toggle aniinfo", "animation-info on/off"},
    {"toggle camera", "change camera mode on/off"},
    {"toggle turns", "turn player on/off"},
    {"toggle time", "show worldtime on/off"},
    {"toggle wayboxes", "wayboxes on/off"},
    {"toggle freepoints", "freepoints on/off"},
    {"toggle musiccontrol", "game music logic on/off"},
    {"edit combat", "fight console on/off"},
    {"edit abilities", "edit player-instance"},
    {"edit species", "edit species values"},
    {"edit focus", "edit focus object"},
    {"edit ai", "edit ai parameters"},
    {"set throw", "set throw range"},
    {"camera mode", "set camera mode [name]"},
    {"camera autoswitch", "toggle camera autoswitch"},
    {"cheat full", "heal player"},
    {"cheat god", "godmode on/off"},
    {"save position", "save player position"},
    {"save yrv", "save level [name.YRV]"},
    {"load position", "restore player position"},
    {"lc1", "Include LevelChanger to net/netlevel1.yrv."},
    {"lc2", "Include LevelChanger to net/netlevel2.yrv."},
    {"play ani", "play animation [name]"},
    {"play sound", "player sound instance [name]"},
    {"kill", "kill focus npc"},
    {"set time", "set worldtime [hh mm]"},
    {"aigoto", "player goes to waypoint [name]"},
    {"autocomplement", "autocomplement on/off"},
    {"witness attack", "call reaction attack"},
    {"witness aim", "call reaction aim"},
    {"witness steal", "call reaction steal"},
    {"parserd on", "show parser debug info"},
    {"parserd off", "hide parser debug info"},
    {"parserd merge", "merge 'SRC' oder 'D'-File"},
    {"parserd pcode", "print pcode to spy."},
    {"set fbbox", "show boundingbox of focus object"},
    {"apply overlaymds", "enable overlay-MDS [mds-name]"},
    {"remove overlaymds", "remove overlay-MDS [mds-name]"},
    {"apply randomani", "apply a random-ani [ani-name, random-ani-name]"},
    {"apply anifreq", "set random-ani frequency [ani-name, frequency]"},
    {"edit particlefx", "edit particle-effect-instance [name]"},
    {"start particlefx", "start particle-effect-instance [name]"},
    {"create particlefx", "create new particle-effect-instance [name]"},
    {"delete particlefx", "delete last used particle-effect-instance"},
    {"play faceani", "play a face-ani [name]"},
    {"save game", "save game in slot 0"},
    {"load game", "load game from Slot 0"},
    {"set modelfatness", "set model fatness [value]"},
    {"set debugfocus", "set debug focus object"},
    {"clear debugfocus", "clear debug focus object"},
    {"toggle debugfocus", "toggle debug focus object"},
    {"set alldebuginstances", "set all debug instances"},
    {"clear alldebuginstances", "clear all debug instances"},
    {"set debugchannel", "set debug channel [ch]"},
    {"clear debugchannel", "clear debug channel [ch]"},
    {"toggle debugchannel", "toggle debug channel [ch]"},
    {"set alldebugchannels", "set all debug channels"},
    {"clear alldebugchannels", "clear all debug channels"},
    {"toggle alldebugchannels", "toggle all debug channels"},
    {"set permattitude", "set permanent attitude [attitude]"},
    {"set tempattitude", "set temporary attitude [attitude]"},
    {"set trueguild", "set true guild [guild]"},
    {"set guild", "set guild [guild]"},
    {"goto vob", "beam player to vob [name] ([num])"},
    {"print vob", "print info for vob(s) [name]"},
    {"version", "print version info"},
};
// Adding or removing an entry above stops the build until this count is changed with it.
static_assert(std::size(kCommands) == 75);

// The words of a command line as the dispatch reads them.
struct tWords {
    // ConsoleEvalFunc fills w1 to w3 in upper case, so the handlers compare them with upper-case
    // literals only. A missing word is empty.
    zSTRING line, w1, w2, w3, w4; // w4 as typed
};

// Words count from 1, so the command itself is word 1 and its first argument word 2.
zSTRING Word(const zSTRING& line, unsigned n) {
    return line.PickWord(n, " ", zSTR_SKIP);
}

// Takes its argument by value: the caller's string keeps its case, and the result of Word can be
// passed in directly.
zSTRING Upper(zSTRING s) {
    return s.Upper();
}

// atol of the word: 0 for an empty or non-numeric word.
long Number(const zSTRING& word) {
    // Reading stops at the first character that is no digit: "12abc" gives 12, "abc" gives 0.
    // Callers that must refuse such a word do so by a range that leaves out 0.
    return std::strtol(word.ToChar(), nullptr, 10);
}

// As with Number, text without a leading number gives 0 and is not reported.
float Real(const zSTRING& word) {
    return static_cast<float>(std::atof(word.ToChar()));
}

zSTRING G9(float v) {
    return zSTRING(v);
}

// Null while there is no hero, so the callers test the result before they use it.
oCNpc* Hero() {
    return oCNpc::player;
}

// Null without a session and also when the session's world is not a game world; the commands on
// the world then end without effect.
oCWorld* GameWorld() {
    return ogame ? ogame->GetGameWorld() : nullptr;
}

// In front of the hero by distance along its at-vector.
zVEC3 InFront(oCNpc* hero, float distance) {
    // Only adds the scaled direction to the position. Floor and walls are not looked at, so the
    // point can lie inside geometry or above the ground.
    return hero->GetPositionWorld() + hero->GetAtVectorWorld() * distance;
}

// Places the vob with its collision off; the flags are restored as given.
void Beam(zCVob* vob, const zVEC3& pos, int stat, int dyn) {
    // Collision goes off before the move, so that geometry between the old and the new place
    // cannot hold the vob back. stat and dyn are the values set afterwards, not a saved copy made
    // here: GotoVob passes the vob's own flags, Game_LoadSCPos passes 1 and 1.
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetPositionWorld(pos);
    vob->SetCollDetDyn(dyn);
    vob->SetCollDetStat(stat);
}

// The 0 tells the console that the line was not handled. Callers mostly pass word 1, so "save abc"
// answers "Unknown command : SAVE".
int Unknown(const zSTRING& word, zSTRING& reply) {
    reply = "Unknown command : " + word;
    return 0;
}

// ---- switches and debug state ----

int Toggle(int& flag) {
    // Returns the new value, so a caller can flip and choose its answer in one expression. A flag
    // with any value other than 0 becomes 0.
    flag = flag ? 0 : 1;
    return flag;
}

// Shared by "toggle camera" and "camera autoswitch". "camera mode" clears the same flag, and
// either of these two commands sets it again.
int ToggleCamChanges(zSTRING& reply) {
    reply = Toggle(zCAICamera::bCamChanges) ? "CamChanges on." : "CamChanges off.";
    return 1;
}

// The channel of word 3, or 0 with the answer for a number outside 1 to 32.
int Channel(const tWords& w, zSTRING& reply) {
    // The range is tested on the long, before the cast to int. Since channel numbers start at 1, 0
    // is free to mean failure; an empty or non-numeric word reads as 0 and is refused with the
    // same answer.
    const long ch = Number(w.w3);
    if (ch < 1 || ch > 32) {
        reply = "Channel must be an integral value between 1 and 32.";
        return 0;
    }
    return static_cast<int>(ch);
}

// Channel 1 gives 1, channel 3 gives 4, channel 32 gives 0x80000000, hence the unsigned 1. The
// argument must come from a successful Channel call: 0 would shift by a negative amount.
unsigned Bit(int channel) {
    return 1u << (channel - 1);
}

// Writes reply only when there is no focus, so a caller that gets null can return at once with the
// answer already in place.
zCVob* FocusVob(zSTRING& reply) {
    zCVob* focus = Hero() ? Hero()->GetFocusVob() : nullptr;
    if (!focus) reply = "No focus Vob.";
    return focus;
}

// Serves SET, CLEAR and TOGGLE, given as verb. The result has three meanings: 1 is handled, and -1
// says that word 2 is no debug word, so the caller goes on with its own words. Without a session
// it returns 1 before word 2 is read.
int DebugState(const zSTRING& verb, const tWords& w, zSTRING& reply) {
    oCGame* g = ogame;
    if (!g) return 1;
    if (w.w2 == "DEBUGFOCUS") {
        if (verb == "SET") {
            zCVob* focus = FocusVob(reply);
            if (!focus) return 1;
            // Picking out one vob ends the mode for all instances. The list test keeps a vob in
            // the list once, so a single Remove is enough to take it out later.
            g->debugAllInstances = 0;
            if (!g->debugInstances.IsInList(focus)) g->debugInstances.InsertEnd(focus);
            reply = "Started debugging focus Object";
        } else if (g->debugAllInstances) {
            // While all instances are debugged the list does not decide anything, so CLEAR and
            // TOGGLE are refused. TOGGLE looks for a focus first, and a missing one is then the
            // answer given.
            if (verb == "TOGGLE" && !FocusVob(reply)) return 1;
            reply = "Not possible while debugging all instances.";
        } else {
            zCVob* focus = FocusVob(reply);
            if (!focus) return 1;
            // Remembered before the removal, because TOGGLE needs the old state: a vob that was in
            // the list is now out and stays out, another one is added below. CLEAR gives the same
            // answer in both cases.
            const bool had = g->debugInstances.IsInList(focus);
            if (had) g->debugInstances.Remove(focus);
            if (verb == "CLEAR") {
                reply = "Stopped debugging focus object";
            } else if (had) {
                reply = "Stopped debugging Focus object";
            } else {
                g->debugInstances.InsertEnd(focus);
                reply = "Started debugging Focus object";
            }
        }
        return 1;
    }
    if (w.w2 == "ALLDEBUGINSTANCES") {
        // SET empties the list as well: the flag now covers every vob, and a later CLEAR leaves no
        // single vob behind. ToggleCommand does not send this word here, so verb is SET or CLEAR.
        g->debugInstances.EmptyList();
        g->debugAllInstances = verb == "SET" ? 1 : 0;
        reply = verb == "SET" ? "All instances activated" : "Stopped debugging instances";
        return 1;
    }
    if (w.w2 == "DEBUGCHANNEL") {
        const int ch = Channel(w, reply);
        if (!ch) return 1;
        if (verb == "SET")
            g->debugChannels |= Bit(ch);
        else if (verb == "CLEAR")
            g->debugChannels &= ~Bit(ch);
        else
            g->debugChannels ^= Bit(ch);
        // The answer is read from the mask after the change, so one line fits all three verbs.
        // Example: mask 5 with "toggle debugchannel 3" becomes 5 ^ 4 = 1, bit 4 is clear, and the
        // answer is "Channel deactivated".
        reply = g->debugChannels & Bit(ch) ? "Channel activated" : "Channel deactivated";
        return 1;
    }
    if (w.w2 == "ALLDEBUGCHANNELS") {
        if (verb == "SET") {
            g->debugChannels = 0xFFFFFFFFu;
            reply = "All channels activated";
        } else if (verb == "CLEAR") {
            g->debugChannels = 0;
            reply = "All channels deactivated";
        } else {
            // Flips each channel by itself and does not switch them all to one state: channels 1
            // and 3 on (mask 5) become all on except 1 and 3 (0xFFFFFFFA).
            g->debugChannels = ~g->debugChannels;
            reply = "All channels toggled";
        }
        return 1;
    }
    // Word 2 was none of the debug words; reply is untouched.
    return -1;
}

// Works in three stages: debug words go to DebugState, words with a state outside the session are
// handled one by one, and the session's plain switches are gathered into one pointer that is
// flipped at the end.
int ToggleCommand(const tWords& w, zSTRING& reply) {
    oCGame* g = ogame;
    const zSTRING& s = w.w2;
    if (s == "DEBUGFOCUS" || s == "DEBUGCHANNEL" || s == "ALLDEBUGCHANNELS")
        return DebugState("TOGGLE", w, reply);
    if (s == "DEBUG") {
        zCView::SetShowDebug(zCView::GetShowDebug() ? 0 : 1);
        reply = zCView::GetShowDebug() ? "Debug Infos an." : "Debug Infos aus.";
        return 1;
    }
    if (s == "SPY") {
        // The answer is chosen before the flip, so the test is the other way round than in the
        // branches that use Toggle's result: the old value 1 means the messages are going off.
        reply = game_showerror ? "Logwyn-Messages off." : "Logwyn-Messages on.";
        Toggle(game_showerror);
        return 1;
    }
    if (s == "SCREEN") {
        Game_ToggleScreenMode();
        return 1;
    }
    if (s == "CAMERA") return ToggleCamChanges(reply);
    if (s == "TURNS") {
        reply = Toggle(ANI_ENABLE_TURN) ? "Turns on." : "Turns off.";
        return 1;
    }
    if (s == "MUSICCONTROL") {
        reply = zSTRING("Music Control ") + (Toggle(s_musicControl) ? "on." : "off.");
        return 1;
    }
    if (s == "HOLDTIME") {
        Game_ToggleHoldTime();
        return 1;
    }
    // Null after the chain means a known word without a session, which counts as handled. An
    // unknown word does not get that far; it returns 0 in the last branch.
    int* flag = nullptr;
    if (s == "DESKTOP")
        flag = g ? &g->showDesktop : nullptr;
    else if (s == "WAYNET")
        flag = g ? &g->drawWaynet : nullptr;
    else if (s == "FRAME")
        flag = g ? &g->showFrameInfo : nullptr;
    else if (s == "ANIINFO")
        flag = g ? &g->showAniInfo : nullptr;
    else if (s == "TIME")
        flag = g ? &g->showTime : nullptr;
    else if (s == "WAYBOXES")
        flag = g ? &g->showWayBoxes : nullptr;
    else if (s == "FREEPOINTS")
        flag = g ? &g->showFreePoints : nullptr;
    else if (s == "RANGES")
        flag = g ? &g->showRanges : nullptr;
    else if (s == "TEXT") {
        // The text view has no switch of its own: whether it is on the desktop is the state, and
        // the item is taken out or put in accordingly.
        if (g && g->textView && screen) {
            if (g->textView->onDesk)
                screen->RemoveItem(g->textView);
            else
                screen->InsertItem(g->textView);
        }
        return 1;
    } else {
        // Names the second word, unlike Unknown's usual answer, since "toggle" itself was
        // understood.
        reply = "Unknown Command : " + s;
        return 0;
    }
    if (!flag) return 1;
    Toggle(*flag);
    // Of the switches flipped through the pointer only this one answers; the others leave reply as
    // it came in.
    if (s == "TIME") reply = *flag ? "Time on." : "Time off.";
    return 1;
}

int Version(zSTRING& reply) {
    ++s_versionCalls;
    if (s_versionCalls % 13) {
        reply = zSTRING("Version number is: ") + APP_VERSION;
    } else {
        // Call 13 answers 122877 / 13 = 9452 and doubles the value to 245754; call 26 answers
        // 245754 / 26 = 9452, call 39 answers 491508 / 39 = 12602. Once another doubling would
        // pass INT64_MAX the value stays as it is.
        reply = zSTRING(std::to_string(s_versionHidden / s_versionCalls).c_str());
        if (s_versionHidden <= INT64_MAX / 2) s_versionHidden *= 2;
    }
    return 1;
}

// A second word other than these four counts as handled and leaves reply untouched. Symbol and
// file names arrive in upper case.
int Parserd(const tWords& w, zSTRING& reply) {
    if (w.w2 == "ON") {
        // the symbol is the line's third word (the second is "ON" itself)
        Game_ParserDebug(w.w3);
        reply = "Parser Debug Windows on";
    } else if (w.w2 == "OFF") {
        Game_ParserDebugOff();
        reply = "Parser Debug Windows off";
    } else if (w.w2 == "MERGE") {
        parser.MergeFile(w.w3);
        reply = "File " + w.w3 + " merged.";
    } else if (w.w2 == "PCODE") {
        parser.ShowPCodeSpy(w.w3);
        reply = "PCode written to Logwyn.";
    }
    return 1;
}

// ---- world and character commands ----

void ListVobs(const zSTRING& name, zCArray<zCVob*>& out) {
    // Without a game world the list stays as the caller gave it, so an empty one reads as nothing
    // found.
    if (oCWorld* world = GameWorld()) world->SearchVobListByName(name, out);
}

int GotoVob(const tWords& w, zSTRING& reply) {
    oCNpc* hero = Hero();
    if (!hero || !GameWorld()) return 1;
    zCArray<zCVob*> vobs;
    ListVobs(w.w3, vobs);
    if (vobs.IsEmpty()) {
        reply = "No vobs found.";
        return 1;
    }
    // Vobs are numbered from 1 in the order of the search, and without word 4 the first is taken.
    // With three vobs found, 3 leads to index 2 while 4 is refused; a non-numeric word reads as 0
    // and is refused too.
    const int number = w.w4.IsEmpty() ? 1 : static_cast<std::int16_t>(Number(w.w4));
    if (number < 1 || number > vobs.GetNum()) {
        reply = "Not a valid vob number.";
        return 1;
    }
    // The hero's collision flags are read as arguments, before Beam clears them, so he ends with
    // the flags he had.
    Beam(hero, vobs[number - 1]->GetPositionWorld(), hero->GetCollDetStat(), hero->GetCollDetDyn());
    return 1;
}

// Precision 0 counts as one significant digit in this format: 7.6 prints as "8", 0.5 as "0.5" and
// 1234 as "1e+03". The printed positions are rough magnitudes, not coordinates to type in again.
zSTRING G0(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0g", static_cast<double>(v));
    return zSTRING(buf);
}

// Has no reply parameter: the whole list goes out through zERR_MESSAGE, with the same numbers from
// 1 that "goto vob" accepts.
int PrintVob(const tWords& w) {
    if (!GameWorld()) return 1;
    zCArray<zCVob*> vobs;
    ListVobs(w.w3, vobs);
    zERR_MESSAGE(1, 0, "S: SC: Print vob: Found " + zSTRING(vobs.GetNum()) + " vobs.");
    for (int i = 0; i < vobs.GetNum(); ++i) {
        zCVob* vob = vobs[i];
        zERR_MESSAGE(1, 0,
                     "S: " + zSTRING(i + 1) + ": " + vob->_GetClassDef()->GetClassName() + ": " +
                         vob->GetObjectName());
        if (auto* npc = dynamic_cast<oCNpc*>(vob))
            zERR_MESSAGE(1, 0, "S: Name: " + npc->GetName(0) + "/" + npc->GetName(1));
        else if (auto* item = dynamic_cast<oCItem*>(vob))
            zERR_MESSAGE(1, 0, "S: Name: " + item->GetName(0));
        const zVEC3 p = vob->GetPositionWorld();
        zERR_MESSAGE(1, 0,
                     "S: Position: X:" + G0(p.x) + " Y:" + G0(p.y) + " Z:" + G0(p.z) + " " +
                         (vob->GetHomeWorld() ? "(enabled)" : "(disabled)"));
        zERR_MESSAGE(1, 0, "");
    }
    zERR_MESSAGE(1, 0, "");
    return 1;
}

int SaveCommand(const tWords& w, zSTRING& reply) {
    oCGame* g = ogame;
    if (w.w2 == "POSITION") {
        // Counts as handled without a hero, but reply stays untouched, so "Position saved."
        // appears only when a position was stored.
        if (!Hero()) return 1;
        Game_SaveSCPos();
        reply = "Position saved.";
    } else if (w.w2 == "YRV" || w.w2 == "PWF" || w.w2 == "DYNPWF") {
        // The three words differ only in the save mode passed on: 2 for DYNPWF, 1 for YRV and PWF.
        // All write with binary 0 and with the mesh.
        if (!g) return 1;
        // the file name is the command's own word: only the person at the console types it
        g->SaveWorld(w.w3, w.w2 == "DYNPWF" ? 2 : 1, 0, 1);
        reply = w.w3 + " saved.";
    } else if (w.w2 == "GAME") {
        // slot 1 although the help text says 0: the quick-save slot stays untouched
        if (g) g->WriteSavegame(SAVEGAME_SLOT_MIN, 1);
    } else {
        return Unknown(w.w1, reply);
    }
    return 1;
}

int LoadCommand(const tWords& w, zSTRING& reply) {
    if (w.w2 == "POSITION") {
        if (!Hero()) return 1;
        Game_LoadSCPos();
        reply = "Position loaded.";
    } else if (w.w2 == "GAME") {
        // Reads the slot that "save game" writes, but asks for no global data, while the save
        // writes it. A load can replace or remove the hero, so a hero pointer fetched before this
        // call must not be used after it.
        if (ogame) ogame->LoadSavegame(SAVEGAME_SLOT_MIN, 0);
    } else {
        return Unknown(w.w1, reply);
    }
    return 1;
}

int PlayCommand(const tWords& w, zSTRING& reply) {
    oCNpc* hero = Hero();
    if (w.w2 == "ANI") {
        zCModel* model = hero ? hero->GetModel() : nullptr;
        if (!model) return 1;
        // The name is looked up in upper case as word 3 arrives; -1 means the hero's model has no
        // such animation, and it must not reach StartAni.
        const int id = model->GetAniIDFromAniName(w.w3);
        if (id != -1) model->StartAni(id, 0);
        reply = "Ani " + w.w3 + (id != -1 ? " started." : " not found.");
    } else if (w.w2 == "SOUND") {
        // The loaded sound comes with a reference that is given back at the end of the branch,
        // after the play call. The answer depends on whether the sound was found.
        zCSoundFX* sfx = zsound ? zsound->LoadSoundFXScript(w.w3) : nullptr;
        if (sfx && hero) zsound->PlaySound3D(sfx, hero, 0, nullptr);
        reply = "Sound " + w.w3 + (sfx ? " started." : " not found.");
        if (sfx) sfx->Release();
    } else if (w.w2 == "FACEANI") {
        if (!hero) return 1;
        hero->StartFaceAni(w.w3, 1.0f, -2.0f);
        reply = "FaceAni " + w.w3 + " started.";
    } else {
        return Unknown(w.w1, reply);
    }
    return 1;
}

int Attitude(const tWords& w, zSTRING& reply) {
    oCNpc* hero = Hero();
    oCNpc* npc = hero ? hero->GetFocusNpc() : nullptr;
    if (!npc) {
        reply = "No focus Npc.";
        return 1;
    }
    // Stays -1 when no word matches, so the test below relies on the attitude constants being 0 or
    // higher.
    int att = -1;
    if (w.w3 == "FRIENDLY")
        att = NPC_ATT_FRIENDLY;
    else if (w.w3 == "NEUTRAL")
        att = NPC_ATT_NEUTRAL;
    else if (w.w3 == "ANGRY")
        att = NPC_ATT_ANGRY;
    else if (w.w3 == "HOSTILE")
        att = NPC_ATT_HOSTILE;
    if (att < 0) {
        reply = "Unknown attitude.";
        return 1;
    }
    if (w.w2 == "PERMATTITUDE") {
        npc->SetAttitude(att);
        // The attitude is read back after it was set, and the temporary one becomes the smaller of
        // that and the requested value. Example: 2 requested and 1 read back gives 1; 2 requested
        // and 3 read back gives 2.
        const int now = npc->GetAttitude(hero);
        npc->SetTmpAttitude(now < att ? now : att);
    } else {
        npc->SetTmpAttitude(att);
    }
    return 1;
}

int Guild(const tWords& w, zSTRING& reply) {
    oCNpc* hero = Hero();
    // With a character in focus the command changes that one; with none it changes the hero
    // himself.
    oCNpc* target = hero ? hero->GetFocusNpc() : nullptr;
    if (!target) target = hero;
    if (!target) return 1;
    // the parser running script code, else the game's
    zCParser* p = zCParser::GetParser() ? zCParser::GetParser() : &parser;
    // Word 3 is the name of a script symbol, and its integer value is the guild number. The type
    // is tested before the value is read, so an unknown name or a function leaves the character
    // unchanged.
    zCPar_Symbol* sym = p ? p->GetSymbol(w.w3) : nullptr;
    if (!sym || sym->GetType() != zPAR_TYPE_INT) {
        reply = "Not a valid guild name.";
        return 1;
    }
    int value = 0;
    sym->GetValue(value, 0);
    if (w.w2 == "TRUEGUILD")
        target->SetTrueGuild(value);
    else
        target->SetGuild(value);
    return 1;
}

int SetCommand(const tWords& w, zSTRING& reply) {
    const zSTRING& s = w.w2;
    // Debug words come first. Only -1 lets the chain below run; 0 or higher is a finished result.
    const int debug = DebugState("SET", w, reply);
    if (debug >= 0) return debug;
    oCNpc* hero = Hero();
    if (s == "THROW") {
        const float range = static_cast<float>(Number(w.w3));
        oCNpcFocus::SetFocusMode(3);
        reply = "Wurfweite : " + G9(range);
    } else if (s == "FTHROW") {
        auto* item = dynamic_cast<oCItem*>(hero ? hero->GetFocusVob() : nullptr);
        if (item) item->SetFlag(0x20000000);
        reply = item ? "Throwflag enabled." : "Failed.";
    } else if (s == "FBBOX") {
        zCVob* focus = hero ? hero->GetFocusVob() : nullptr;
        if (focus) focus->SetDrawBBox3D(1);
        reply = focus ? "BBox enabled." : "Failed.";
    } else if (s == "ANISCALE") {
        reply = "Aniscale set to " + G9(Real(w.w3));
    } else if (s == "MODELFATNESS") {
        if (!hero || !hero->GetModel()) {
            reply = "failed.";
            return 1;
        }
        hero->SetFatness(Real(w.w3));
        reply = "Modelfatness :" + G9(Real(w.w3));
    } else if (s == "PERMATTITUDE" || s == "TEMPATTITUDE") {
        return Attitude(w, reply);
    } else if (s == "TRUEGUILD" || s == "GUILD") {
        return Guild(w, reply);
    } else if (s == "TIME") {
        oCWorldTimer* clock = ogame ? ogame->GetWorldTimer() : nullptr;
        if (!clock) return 1;
        // The day is kept, so an earlier hour turns the clock back within the same day. "set time
        // 22 30" gives 22:30, and a missing minute reads as 0. The answer is built after the
        // change and shows the clock's new time.
        ogame->SetTime(clock->GetDay(), static_cast<int>(Number(w.w3)), static_cast<int>(Number(w.w4)));
        reply = "Weltzeit : " + clock->GetTimeString();
    } else {
        return Unknown(w.w1, reply);
    }
    return 1;
}

// Handles both "apply overlaymds" (apply true) and "remove overlaymds" (apply false) on the hero's
// model; without a model it ends without an answer.
int Overlay(const tWords& w, bool apply, zSTRING& reply) {
    zCModel* model = Hero() ? Hero()->GetModel() : nullptr;
    if (!model) return 1;
    zSTRING name = w.w3;
    // A name without a dot gets the extension: "ABC" becomes "ABC.MDS", while "ABC.MDS" stays.
    // This has to come before the test for an applied overlay, which uses the full name.
    if (name.Search(".") < 0) name += ".MDS";
    // Asked once for both directions: an overlay already present is not applied a second time, and
    // one that is absent is not removed.
    const int applied = model->HasAppliedModelProtoOverlay(name);
    if (apply) {
        if (applied) {
            reply = name + " already applied.";
        } else if (model->ApplyModelProtoOverlay(name)) {
            if (oCAniCtrl_Human* ani = Hero()->GetAnictrl()) ani->InitAnimations();
            reply = name + " applied.";
        } else {
            reply = "failure - mds not found.";
        }
    } else if (applied) {
        model->RemoveModelProtoOverlay(name);
        reply = name + " removed.";
    } else {
        reply = name + " is not applied.";
    }
    return 1;
}

// Shared by "apply randomani" (insert true, word 4 is a second animation) and "apply anifreq"
// (insert false, word 4 is a number). In both, word 3 must name an animation of the hero's model.
int RandomAni(const tWords& w, bool insert, zSTRING& reply) {
    zCModel* model = Hero() ? Hero()->GetModel() : nullptr;
    if (!model) return 1;
    // Word 4 is kept as typed by the dispatch, so it is raised here for the name lookup; the
    // frequency branch reads the original word.
    const zSTRING w4 = Upper(w.w4);
    const int ani = model->GetAniIDFromAniName(w.w3);
    if (ani == -1) {
        reply = "Ani" + w.w3 + " not found.";
        return 1;
    }
    if (insert) {
        const int rand = model->GetAniIDFromAniName(w4);
        if (rand == -1) {
            reply = "Ani" + w4 + " not found.";
            return 1;
        }
        model->InsertRandAni(ani, rand, 1);
        model->SetRandAniFreq(ani, 1.0f);
        reply = "Randomani applied.";
    } else {
        model->SetRandAniFreq(ani, Real(w.w4));
        reply = "Random-Ani-Freq " + w.w4;
    }
    return 1;
}

void LevelChanger(const char* level) {
    oCNpc* hero = Hero();
    oCWorld* world = GameWorld();
    if (!hero || !world) return;
    // The trigger is set up completely before it enters the world. The reference from new is given
    // back at the end; from then on the world keeps it alive.
    auto* trigger = new oCTriggerChangeLevel();
    trigger->SetStaticVob(1);
    trigger->SetDrawBBox3D(1);
    trigger->SetLevelName(level, "A");
    trigger->SetPositionWorld(InFront(hero, 150));
    world->AddVob(trigger);
    trigger->Release();
}

// Creates the occluder material; which polygons it would mark is left open.
void MarkOccluders(zCBspTree& /*tree*/) {
    if (zCMaterial::SearchName("Occluder_Poly_Mat")) return;
    auto* mat = new zCMaterial("Occluder_Poly_Mat");
    mat->color = zCOLOR(255, 50, 50, 255);
}

void Torch() {
    oCNpc* hero = Hero();
    oCWorld* world = GameWorld();
    if (!hero || !world) return;
    // The torch file is named without a path, so the options' current directory must be the world
    // directory before the merge.
    if (zoptions) zoptions->ChangeDir(DIR_WORLD);
    zCVob* root = world->MergeVobSubtree("TORCH_BURNED.YRV", hero, zCWorld::zWLD_MERGE_AS_CHILD);
    if (!root) return;
    // The merge hangs the subtree below the hero, where it would move along with him. It is taken
    // out and added again as a vob of its own; this reference keeps it alive in between and is
    // released at the end.
    root->AddRef();
    world->RemoveVobSubtree(root);
    world->AddVob(root);
    root->SetCollDet(0);
    root->SetPositionWorld(InFront(hero, 200));
    // The tree node is read only now, after AddVob has given the torch its new place in the
    // world's tree.
    Game_StartParticleEffects(root->vobTreeNode);
    root->Release();
}

} // namespace

// ---- registration and the switch functions ----

void Game_InitConsole() {
    // Hands the console the dispatch function, then the names and help texts. There is no test for
    // an earlier call here; Game_OpenConsole makes it through game_con.
    zcon.AddEvalFunc(oCGame::ConsoleEvalFunc);
    for (const tCommand& c : kCommands)
        zcon.Register(c.name, c.help, zSTRING(c.name) == "insert" ? 2 : 0);
    game_con = 1;
}

void Game_OpenConsole() {
    if (!game_con) Game_InitConsole();
    zcon.Toggle();
}

void Game_ToggleTestMode(int on) {
    // The global and the session's copy are set together, so code reading either sees the same
    // mode. Without a session only the global changes.
    game_testmode = on;
    if (ogame) ogame->testMode = on;
}

int Game_ToggleHoldTime() {
    game_holdtime = game_holdtime ? 0 : 1;
    return game_holdtime;
}

void Game_ParserDebug(const zSTRING& symbolName) {
    parser.ShowCode(parser.GetIndex(symbolName));
}

void Game_ParserDebugOff() {
    // the code windows are the parser's single-step display
    parser.SetStepping(0);
}

void Game_ToggleScreenMode() {
    if (!zrenderer) return;
    // Any mode other than windowed switches to windowed, so two calls always lead through the
    // window.
    zrenderer->Vid_SetScreenMode(zrenderer->Vid_GetScreenMode() == zRND_SCRMODE_WINDOWED
                                     ? zRND_SCRMODE_FULLSCREEN
                                     : zRND_SCRMODE_WINDOWED);
}

// ---- world and character operations ----

void Game_CreateInstance(const zSTRING& instanceName, zSTRING& reply) {
    // Accepts a name only when it is a script instance whose base class is C_NPC or C_ITEM; an
    // unknown name, a function or another class all give this one answer. The item or character is
    // then placed 200 units in front of the hero.
    const zSTRING notFound = "'" + instanceName + "' not found.";
    const int index = parser.GetIndex(instanceName);
    zCPar_Symbol* sym = index >= 0 ? parser.GetSymbol(index) : nullptr;
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE) {
        reply = notFound;
        return;
    }
    const int base = parser.GetBaseClass(index);
    // The test for base >= 0 is needed because a missing base class and an unknown class name are
    // both negative and could otherwise count as equal.
    const bool npcClass = base >= 0 && base == parser.GetIndex("C_NPC");
    const bool itemClass = base >= 0 && base == parser.GetIndex("C_ITEM");
    if (!npcClass && !itemClass) {
        reply = notFound;
        return;
    }
    oCNpc* hero = Hero();
    oCWorld* world = GameWorld();
    // A valid name without a hero or a game world ends here with reply untouched; "inserted" is
    // answered only when something was created.
    if (!hero || !world) return;
    zVEC3 place = InFront(hero, 200);
    if (npcClass) {
        auto* npc = dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, index));
        if (!npc) return;
        npc->Enable(place);
        // The guild's attitude towards the hero's true guild is stored as both the temporary and
        // the permanent one, so the new character starts with the two in agreement.
        const int att = npc->GetGuildAttitude(hero->GetTrueGuild());
        npc->SetTmpAttitude(att);
        npc->SetAttitude(att);
        // Gives back the reference from CreateVob. The lines below still use npc, so they rely on
        // the world holding the character since Enable.
        npc->Release();
        if (npc->state.HasRoutine()) {
            oCRtnEntry* now = nullptr;
            oCRtnEntry* before = nullptr;
            // A character with a daily routine is put into the entry that applies at present, with
            // the one before it as the previous state. When no entry is found, its state is left
            // alone.
            oServices::Routines().FindRoutine(npc, now, before);
            if (now) {
                npc->state.SetRoutine(now, before);
                npc->state.StartRtnState(0);
            }
        } else if (zCWayNet* net = world->GetWayNet()) {
            // Without a routine the character is tied to the waypoint nearest to the place of
            // insertion, by name.
            if (zCWaypoint* wp = net->GetNearestWaypoint(place)) npc->scriptWp = wp->GetName();
        }
        if (zCModel* model = npc->GetModel()) model->StartAni("S_FALLDN", 0);
    } else {
        oCVob* item = world->CreateVob(zVOB_TYPE_ITEM, index);
        if (!item) return;
        item->SetPositionWorld(place);
        world->AddVob(item);
        item->Release();
    }
    reply = "'" + instanceName + "' inserted";
}

void Game_GotoWP(const zSTRING& name, zSTRING& reply) {
    oCNpc* hero = Hero();
    if (!hero) return;
    // The answer follows BeamTo's result, so a name it does not accept is reported. The second
    // text is wrapped in zSTRING because both sides of the choice need one type.
    reply = hero->BeamTo(name) ? "Player beamed to Waypoint " + name + "."
                               : zSTRING("Way- or Freepoint not found.");
}

void Game_SaveSCPos() {
    // Stores the position only; the direction the hero faces is not kept.
    if (oCNpc* hero = Hero()) game_pos = hero->GetPositionWorld();
}

void Game_LoadSCPos() {
    // Collision is switched on after the move whatever it was before, unlike "goto vob", which
    // restores the hero's own flags.
    if (oCNpc* hero = Hero()) Beam(hero, game_pos, 1, 1);
}

void Game_PlaySound(const zSTRING& name) {
    zCSoundFX* sfx = zsound ? zsound->LoadSoundFXScript(name) : nullptr;
    if (!sfx) return;
    zsound->PlaySound(sfx, 0);
    sfx->Release();
}

void Game_StartParticleEffects(zCTree<zCVob>* node) {
    if (!node) return;
    // Depth first: the node's own effect, then its children. A node without a vob or with another
    // kind of visual is passed over, but its children are still visited. Siblings of the starting
    // node are not touched.
    if (zCVob* vob = node->GetData())
        if (auto* pfx = dynamic_cast<zCParticleFX*>(vob->GetVisual())) pfx->CreateParticles();
    for (zCTree<zCVob>* child = node->GetFirstChild(); child; child = child->GetNextChild())
        Game_StartParticleEffects(child);
}

// ---- the dispatch ----

int oCGame::ConsoleEvalFunc(const zSTRING& line, zSTRING& reply) {
    // Word 1 picks the command, and the branches return at once: 1 when the line was handled, 0
    // when not. A handled line may leave reply untouched, for example when a command needs a hero
    // and there is none.
    tWords w;
    w.line = line;
    w.w1 = Upper(Word(line, 1));
    w.w2 = Upper(Word(line, 2));
    w.w3 = Upper(Word(line, 3));
    w.w4 = Word(line, 4);
    const zSTRING& c = w.w1;
    // Fetched once for the branches below. The load command can invalidate it, which does no harm
    // as long as that branch returns directly.
    oCNpc* hero = Hero();

    if (c == "INSERT") {
        Game_CreateInstance(w.w2, reply);
        return 1;
    }
    if (c == "GOTO") {
        if (w.w2 == "WAYPOINT") {
            Game_GotoWP(w.w3, reply);
            return 1;
        }
        if (w.w2 == "VOB") return GotoVob(w, reply);
        return Unknown(c, reply);
    }
    if (c == "PRINT") return w.w2 == "VOB" ? PrintVob(w) : Unknown(c, reply);
    if (c == "TOGGLE") return ToggleCommand(w, reply);
    if (c == "DELETE" || c == "START" || c == "CREATE") {
        if (w.w2 != "PARTICLEFX") return Unknown(c, reply);
        // The verb is passed along, so one function serves these three and "edit particlefx"
        // below.
        return Game_ParticleCommand(c, w.w3, w.w4, reply);
    }
    if (c == "EDIT") {
        // The number picks what is edited: 0 for abilities, 1 for focus, 2 for throw.
        if (w.w2 == "ABILITIES") return Game_EditInstance(0, reply);
        if (w.w2 == "FOCUS") return Game_EditInstance(1, reply);
        if (w.w2 == "THROW") return Game_EditInstance(2, reply);
        if (w.w2 == "AI") {
            Game_ToggleAIConsole();
            return 1;
        }
        if (w.w2 == "SPECIES") {
            Game_OpenSpeciesConsole();
            return 1;
        }
        if (w.w2 == "COMBAT") {
            // This console is hidden before the fight console opens, so that the two are not on
            // the screen together.
            zcon.Hide();
            Game_OpenFightConsole();
            return 1;
        }
        if (w.w2 == "PARTICLEFX") return Game_ParticleCommand(c, w.w3, w.w4, reply);
        return Unknown(c, reply);
    }
    if (c == "CAMERA") {
        if (w.w2 == "MODE") {
            if (zCAICamera* cam = zCAICamera::GetCurrent()) cam->SetMode(w.w3, zCArray<zCVob*>());
            // Automatic mode changes go off so that the chosen mode stays; "camera autoswitch"
            // turns them on again. This also happens, with the same answer, when there is no
            // current camera.
            zCAICamera::bCamChanges = 0;
            reply = "Switched CamMode.";
            return 1;
        }
        if (w.w2 == "AUTOSWITCH") return ToggleCamChanges(reply);
        return Unknown(c, reply);
    }
    if (c == "CHEAT") {
        if (w.w2 == "FULL") {
            if (!hero) return 1;
            hero->CompleteHeal();
            reply = "Player healed.";
            return 1;
        }
        if (w.w2 == "GOD") {
            reply = Toggle(oCNpc::godmode) ? "Godmode on." : "Godmode off";
            return 1;
        }
        return Unknown(c, reply);
    }
    if (c == "SAVE") return SaveCommand(w, reply);
    if (c == "LOAD") return LoadCommand(w, reply);
    if (c == "AIGOTO") {
        if (!hero) return 1;
        // The walk is queued as a message for the hero's event manager and not carried out here,
        // so the answer only says that it was started.
        hero->GetEM()->OnMessage(new oCMsgMovement(oCMsgMovement::EV_GOROUTE, w.w2), hero);
        reply = "AI_Goto started (" + w.w2 + ").";
        return 1;
    }
    if (c == "PLAY") return PlayCommand(w, reply);
    if (c == "KILL") {
        oCNpc* npc = hero ? hero->GetFocusNpc() : nullptr;
        // npc is null both without a hero and without a focus. This test separates the two: no
        // hero ends silently, no focus is reported.
        if (!hero) return 1;
        if (npc)
            npc->ChangeAttribute(NPC_ATR_HITPOINTS, -999);
        else
            reply = "No focus npc.";
        return 1;
    }
    if (c == "SET") return SetCommand(w, reply);
    if (c == "VERSION") return Version(reply);
    if (c == "CLEAR") {
        const int debug = DebugState("CLEAR", w, reply);
        // CLEAR has only debug words, so the -1 that lets "set" go on becomes an unknown command
        // here.
        return debug >= 0 ? debug : Unknown(c, reply);
    }
    if (c == "AUTOCOMPLEMENT") {
        // Read before the switch: completion that is on now is about to go off.
        reply = zcon.HasAutoCompletion() ? "Autocomplement off." : "Autocomplement on.";
        zcon.SetAutoCompletion(!zcon.HasAutoCompletion());
        return 1;
    }
    if (c == "ZMARK") {
        if (oCWorld* world = GameWorld()) MarkOccluders(world->GetBspTree());
        reply = "Occluder Polys marked.";
        return 1;
    }
    if (c == "PARSERD") return Parserd(w, reply);
    // the level changers are found anywhere in the line
    if (line.Search("LC1") >= 0) {
        // The place in the chain matters: the command words tested above win over a level changer
        // named in the same line, while FORCE, APPLY, REMOVE and TORCH are tested after it.
        LevelChanger("NET/NETLEVEL1.YRV");
        return 1;
    }
    if (line.Search("LC2") >= 0) {
        LevelChanger("NET/NETLEVEL2.YRV");
        return 1;
    }
    if (c == "FORCE") {
        // Another second word, or no hero, still counts as handled and gives no answer; APPLY
        // below treats unknown second words the same way.
        if (w.w2 == "AIDETECTION" && hero) {
            hero->AI_ForceDetection();
            reply = "AI Detection started.";
        }
        return 1;
    }
    if (c == "APPLY") {
        if (w.w2 == "OVERLAYMDS") return Overlay(w, true, reply);
        if (w.w2 == "RANDOMANI") return RandomAni(w, true, reply);
        if (w.w2 == "ANIFREQ") return RandomAni(w, false, reply);
        return 1;
    }
    if (c == "REMOVE") return w.w2 == "OVERLAYMDS" ? Overlay(w, false, reply) : Unknown(c, reply);
    if (c == "TORCH") {
        Torch();
        return 1;
    }
    // Reached when no branch above knew word 1; an empty line ends here as well.
    return Unknown(c, reply);
}
