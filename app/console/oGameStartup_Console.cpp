// The game start-up modules' console groups: oPelso_EvalFunc (clipping factor, cutscene
// listings and switches, videos, hero export and import) and oVardel_EvalFunc (first person,
// beaming the hero, spawning monsters, the damage trace, reparsing, playing an effect).
#include "app/console/oGameStartup_Console.h"

#include "game/shell/oGameManager.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>


namespace {

// The effect "PLAY FX" made last, with the reference it came with.
oCVisualFX* s_playedFX = nullptr;

// One console entry: the text to type and its help line. The two tables only feed zcon.Register;
// oPelso_EvalFunc and oVardel_EvalFunc compare the words themselves, so a new command needs a row
// in its table and a branch in its evaluation function.
struct tCommand {
    const char* name;
    const char* help;
};

const tCommand kPelsoCommands[] = {
    {"SET CLIPPINGFACTOR", "Setting the clipping-factor. Default is 1. Usually check 0.1 ... 2.0"},
    {"LIST CS", "List running cutscenes."},
    {"LIST CS STATES", "List running cutscenes including their current status."},
    {"LIST CS PROPS", "List running cutscenes including status and properties."},
    {"LIST CS HISTORY", "List all cutscenes in the history-pool."},
    {"SHOW CS", "Show information of a cutscene (add cutscene-name including extension)"},
    {"PLAY CS", "Play a cutscene (add cutscene-name including extension)"},
    {"PLAY VIDEO", "Playing a videofile"},
    {"TOGGLE CS LIST", "Toggle list of running cutscenes on screen"},
    {"TOGGLE CUTSCENES ENABLED", "Enable or disable cutscene-system"},
    {"HERO EXPORT", "Exports your hero to the given file."},
    {"HERO IMPORT", "Imports your hero from the given file."},
};

const tCommand kVardelCommands[] = {
    {"FIRSTPERSON", "EXPERIMENTAL FIRST PERSON CAMERA"},
    {"GOTO CAMERA", "SETS THE PLAYER POSITION TO THE CAMERA POSITION"},
    {"GOTO POS", "SETS THE PLAYER POSITION TO THE GIVEN POSITION (X,Y,Z)"},
    {"SPAWNMASS", "spawns max [num] random monsters around the player"},
    {"SPAWNMASS GIGA", "spawns max [num] random giga monsters around the player"},
    {"DEBUG DAMAGE", "enables/disabled (0/1) damage debug output"},
    {"REPARSE", "reparses game scripts, warning: you have to know what you are doing (you are probably not)"},
    {"PLAY FX", "plays a special fx"},
    {"STOP FX", "stops the previously played fx"},
};

// Words count from 1 and are separated by blanks: in "HERO EXPORT ME" word 3 is "ME". The
// evaluation functions rely on a word beyond the end of the line being empty, as when HERO EXPORT
// falls back on its default file name.
zSTRING Word(const zSTRING& line, int n) {
    return line.PickWord(n, " ", zSTR_SKIP);
}

zSTRING Quoted(const zSTRING& s) {
    return "\"" + s + "\"";
}

// Nine significant digits tell any two float values apart, so the printed coordinate identifies
// the exact float: 0.1f comes out as 0.100000001. The longest result, with sign, point and
// exponent, stays well below 40 characters.
zSTRING G9(float v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

zCWorld* GameWorld() {
    return ogame ? ogame->GetWorld() : nullptr;
}

// ---- the cutscene commands: the game world's player and the session's pool ----

zCCSPlayer* CutscenePlayer() {
    // Null without a session, without a game world, or when the world's cutscene player is of
    // another class, so callers test the result before they use it.
    zCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    return world ? dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer()) : nullptr;
}

// How often the pool has played the cutscene; negative when it has no entry (never played).
int PoolNumPlayed(const zSTRING& name) {
    auto* man = ogame ? dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager()) : nullptr;
    // Two copies go in, so that neither pool call can alter the name the other one looks up. The
    // first call only asks whether the pool has an entry; the count is read after that.
    zSTRING csName = name, probe = name;
    if (!man || man->PoolAllowedToStart(probe) < 0) return -1;
    return man->PoolNumPlayed(csName);
}

// -1: the player has no such cutscene started; 0 it sleeps; 1 it plays.
int StartedCutsceneState(const zSTRING& name) {
    zCCSPlayer* player = CutscenePlayer();
    zCCSCutsceneContext* ctx = player ? player->GetStartedCutscene(name) : nullptr;
    return ctx ? (ctx->IsPlaying() ? 1 : 0) : -1;
}

// ---- the hero's export and import ----

// The file's path for the typed name; false with the refusal in the reply for a name that would
// leave the save-game directory.
bool ExportPath(const zSTRING& name, zSTRING& path, zSTRING& reply) {
    // An empty path can serve as the sign of refusal because oHeroExportPath has already turned an
    // empty typed name into the default one. The reply is written only on refusal.
    path = oHeroExportPath(name);
    if (!path.IsEmpty()) return true;
    reply = Quoted(name) + " is no file name of the save-game directory.";
    return false;
}

// The hero is archived into memory first and written to disk in one step afterwards, so a failure
// while archiving never touches an existing export. Without a hero nothing happens and the reply
// stays as the caller set it.
int HeroExport(const zSTRING& name, zSTRING& reply) {
    oCNpc* hero = oCNpc::player;
    zSTRING path;
    if (!hero || !ExportPath(name, path, reply)) return 1;
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, 0);
    zSTRING text;
    if (arc) {
        arc->WriteObject(hero);
        // The text has to be fetched while the archiver is still open. If closing then fails, the
        // text is cleared again, so a half-written archive takes the same way out as an archiver
        // that could not be made: the check below finds it empty.
        arc->GetBufferString(text);
        const int ok = arc->Close();
        arc->Release();
        if (!ok) text.Clear();
    }
    // the old export stays until the new one is complete
    if (text.IsEmpty() || !zFILE::WriteReplacing(path, text.ToChar(), static_cast<std::size_t>(text.Length()))) {
        reply = Quoted(path) + " could not be created.";
        return 0;
    }
    reply = "Exported your hero to file " + Quoted(path) + ".";
    return 1;
}

// Everything that can fail comes before the old hero is taken out of his world, so each refusal
// below leaves him in play. Only then does the imported character take over his position and
// heading.
int HeroImport(const zSTRING& name, zSTRING& reply) {
    oCNpc* hero = oCNpc::player;
    zSTRING path;
    if (!hero || !ExportPath(name, path, reply)) return 1;
    // This check comes first so that a missing file gets its own reply and is not reported as
    // damaged.
    zFILE_FILE probe(path);
    if (!probe.Exists()) {
        reply = Quoted(path) + " does not exist.";
        return 1;
    }
    zCArchiver* arc = zarcFactory.CreateArchiverRead(path);
    if (!arc) {
        reply = Quoted(path) + " is damaged: no hero imported.";
        return 1;
    }
    // anything but a character is never made: it has no place here
    auto* npc = arc->ReadObjectNextAs<oCNpc>();
    // Read before the archiver is released, since it cannot be asked afterwards. It tells a file
    // that holds an object of another class from one that holds nothing readable; only the second
    // counts as damaged below.
    const bool other = arc->RefusedClass() != nullptr;
    const int ok = arc->Close();
    arc->Release();
    if (!ok || (!npc && !other)) {
        // A character may have been read although closing failed; the reference from reading is
        // given back on this path and on the one without a world.
        if (npc) npc->Release();
        reply = Quoted(path) + " is damaged: no hero imported.";
        return 1;
    }
    zCWorld* world = GameWorld();
    if (!npc || !world) {
        if (npc) npc->Release();
        return 1;
    }
    // Position and heading are noted while the old hero still stands in his world, because the new
    // one is put exactly there.
    const zVEC3 pos = hero->GetPositionWorld();
    const zVEC3 at = hero->GetAtVectorWorld();
    if (zCWorld* home = hero->GetHomeWorld()) home->RemoveVob(hero);
    npc->SetPositionWorld(pos);
    npc->SetHeadingAtWorld(at);
    // The new character enters the world and becomes the player before the reference from reading
    // is released; from then on this function holds nothing of him.
    world->AddVob(npc);
    npc->SetAsPlayer();
    npc->Release();
    reply = "Imported your hero from file " + Quoted(path) + ".";
    return 1;
}

// ---- spawning ----

float Fraction() {
    return static_cast<float>(std::rand()) / 32767.0f;
}

// k characters of the instance around c within radius r; stops at the first that cannot be made.
void SpawnAround(const char* instance, oCNpc* c, float r, int k) {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    // The script index is looked up once for all k characters. A negative index means an unknown
    // instance, so the first pass makes nothing, warns and ends this kind; the callers still go on
    // to their next kind.
    const int index = parser.GetIndex(zSTRING(instance));
    for (int i = 0; i < k; ++i) {
        oCVob* made = world && index >= 0 ? world->CreateVob(zVOB_TYPE_NSC, index) : nullptr;
        auto* npc = dynamic_cast<oCNpc*>(made);
        // This also catches an object that was made but is no character; it is released here
        // because it never entered a world.
        if (!npc) {
            if (made) made->Release();
            zERR_WARNING("C: Wld_SpawnNpcRange(): Monster Instance not found");
            return;
        }
        const zVEC3 centre = c->GetPositionWorld();
        // The first place is provisional: 150 units from the centre in a random direction, taken
        // from a copy of c's own matrix, so c itself does not turn.
        zMAT4 m = c->GetTrafoObjToWorld();
        m.PostRotateY(Fraction() * 360.0f);
        npc->SetPositionWorld(centre + m.GetAtVector() * 150.0f);
        world->AddVob(npc);
        // The code goes on using npc after this release, so it relies on the world's hold from
        // AddVob. For that reason the release must not move in front of AddVob.
        npc->Release();
        npc->BeginMovement();
        bool placed = false;
        for (int t = 0; t < 9 && !placed; ++t) {
            zMAT4 turn = c->GetTrafoObjToWorld();
            turn.PostRotateY(Fraction() * 360.0f);
            // A new direction and distance for each of at most nine tries. With r = 2000 and a
            // fraction of 0.5 the spot lies 0.5 * 2000 + 100 = 1100 units away; the 100 keeps
            // characters from appearing right on the centre.
            zVEC3 pos = centre + turn.GetAtVector() * (Fraction() * r + 100.0f);
            if (!npc->SearchNpcPosition(pos)) continue;
            npc->SetPositionWorld(pos);
            // A spot counts only if the position search accepts it and c has a free line of sight
            // to the character standing there, which is why the character is moved before the
            // test.
            placed = c->FreeLineOfSight(npc) != 0;
        }
        npc->EndMovement();
        // After nine failed tries the character is taken out again, so fewer than k may remain.
        // The movement is ended first in both cases, to match BeginMovement.
        if (!placed) world->RemoveVob(npc);
    }
}

// Anything that is not a number reads as 0 and becomes 1, which also keeps the remainder below
// from dividing by zero. With 5, each listed kind gets 1 to 5 characters.
void SpawnMass(oCNpc* hero, const zSTRING& count) {
    int n = static_cast<int>(std::atol(count.ToChar()));
    if (n == 0) n = 1;
    for (const char* kind : {"SKELETON", "WOLF", "GOBLIN", "RAPTOR", "STINGFLY"})
        SpawnAround(kind, hero, 2000.0f, std::rand() % n + 1);
    // Always one more than the same draw would give the other kinds: 2 to 6 for a count of 5, and
    // exactly 2 for a count of 1.
    SpawnAround("CRAWLBUG", hero, 2000.0f, std::rand() % n + 2);
}

// ---- beaming ----

void BeamHero(const zVEC3* to) {
    // A null target means one unit ahead of the camera. The camera's object is required even when
    // a target is given, so without an active camera GOTO POS moves nothing.
    zCCamera* cam = zCCamera::activeCam;
    zCVob* camVob = cam ? cam->connectedVob : nullptr;
    oCNpc* hero = ogame ? ogame->GetSelfPlayerVob() : nullptr;
    if (!camVob || !hero) return;
    const zVEC3 target = to ? *to : camVob->GetPositionWorld() + camVob->GetAtVectorWorld();
    // Both collision settings are switched off just for the jump and then put back to their
    // earlier values, not simply to on, so a hero who had them off keeps them off.
    const int stat = hero->GetCollDetStat();
    const int dyn = hero->GetCollDetDyn();
    hero->SetCollDetStat(0);
    hero->SetCollDetDyn(0);
    hero->SetPositionWorld(target);
    hero->SetCollDetStat(stat);
    hero->SetCollDetDyn(dyn);
    // The camera is reset last, when the hero already stands at the target.
    if (zCAICamera* ai = zCAICamera::GetCurrent()) ai->ReceiveMsg(zCAMMSG_RESET);
}

} // namespace

// The name is checked before the directory is put in front, as the directory itself may contain
// the refused characters. Without options the directory is empty and the bare name is returned.
zSTRING oHeroExportPath(const zSTRING& typed) {
    zSTRING name = typed.IsEmpty() ? zSTRING("hero_export.yrv") : typed;
    // the name stays inside the save-game directory
    if (name.Contains("/") || name.Contains("\\") || name.Contains("..") || name.Contains(":")) return zSTRING();
    // the console types in upper case: "X.YRV" already has its extension
    zSTRING upper = name;
    // Only the copy is raised to upper case, so the typed spelling survives: "Hero" becomes
    // "Hero.yrv", while "Hero.Yrv" stays as it is.
    upper.Upper();
    if (!upper.Contains(".YRV")) name += ".yrv";
    zSTRING dir = zoptions ? zoptions->GetDirString(DIR_SAVEGAMES) : zSTRING();
    return dir + name;
}

void oPelso_RegisterCommands() {
    // The guard keeps a second call from adding the evaluation function again, which could run
    // each command twice.
    static bool done = false;
    if (done) return;
    done = true;
    for (const tCommand& c : kPelsoCommands)
        zcon.Register(c.name, c.help);
    zcon.AddEvalFunc(&oPelso_EvalFunc);
}

void oVardel_RegisterCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const tCommand& c : kVardelCommands)
        zcon.Register(c.name, c.help);
    zcon.AddEvalFunc(&oVardel_EvalFunc);
}

// A result of 1 ends the search for a handler, while 0 lets later evaluation functions see the
// line. The words are compared as they come, without raising them to upper case first.
int oPelso_EvalFunc(const zSTRING& line, zSTRING& reply) {
    reply = "ok";
    const zSTRING w1 = Word(line, 1), w2 = Word(line, 2), w3 = Word(line, 3);
    if (w1 == "SET" && w2 == "CLIPPINGFACTOR") {
        // A missing or unreadable number reads as 0 and is lifted to 0.05; a value such as 20 is
        // cut to 10.
        const float f = std::clamp(static_cast<float>(std::atof(w3.ToChar())), 0.05f, 10.0f);
        if (zCWorld* world = GameWorld())
            if (zCSkyControler* sky = world->GetActiveSkyControler()) sky->SetFarZScalability(f);
        // later evaluation functions see the line too
        return 0;
    }
    if (w1 == "LIST" && w2 == "CS") {
        // One branch serves all four LIST CS rows of the table: word 3 (empty, STATES, PROPS or
        // HISTORY) goes to the player, which picks the listing.
        if (zCCSPlayer* player = CutscenePlayer()) player->PrintListOfCutscenes(w3);
        reply = "toggled cutscene-debuginfos";
        return 1;
    }
    if (w1 == "HERO" && w2 == "EXPORT") return HeroExport(w3, reply);
    if (w1 == "HERO" && w2 == "IMPORT") return HeroImport(w3, reply);
    if (w1 == "TOGGLE" && w2 == "CS" && w3 == "LIST") {
        if (zCCSPlayer* player = CutscenePlayer()) player->ToggleDebugInfo();
        reply = "toggled cutscene-debuginfos";
        return 1;
    }
    if (w1 == "TOGGLE" && w2 == "CUTSCENES" && w3 == "ENABLED") {
        zCCSCutsceneContext::DisablePlayCutscenes(!zCCSCutsceneContext::playDisabled);
        // The flag is read again after the switch, so the reply reports the state now in force.
        // Running cutscenes are stopped only on disabling; enabling does not start them again.
        if (zCCSCutsceneContext::playDisabled) {
            reply = "Cutscene-System disabled ";
            if (zCCSPlayer* player = CutscenePlayer()) player->StopAllCutscenes(nullptr);
        } else {
            reply = "Cutscene-System enabled";
        }
        return 1;
    }
    if (w1 == "SHOW" && w2 == "CS") {
        zerr.Message("B: CS: Informations about cutscene " + Quoted(w3));
        const int played = PoolNumPlayed(w3);
        if (played < 0) {
            zerr.Message("B: CS: CSPool: It wasn't played yet.");
        } else {
            zerr.Message("B: CS: CSPool: Has been started.");
            zerr.Message("B: CS: CSPool: Has been played " + zSTRING(played) + " times");
        }
        // The pool knows whether the cutscene was ever played, the player whether it is started
        // now. With -1 this second part is left out.
        const int state = StartedCutsceneState(w3);
        if (state >= 0)
            zerr.Message(state ? "B: CS: CSPlayer: Cutscenes is playing right now."
                               : "B: CS: CSPlayer: Cutscenes is sleeping.");
        zerr.Message(zSTRING());
        return 1;
    }
    if (w1 == "PLAY" && w2 == "CS") {
        oCNpc* hero = oCNpc::player;
        if (!hero) return 0;
        // Without a character in focus the hero plays the cutscene himself. The same character
        // receives the message, gives his name to it and is named in the reply.
        oCNpc* target = hero->GetFocusNpc();
        if (!target) target = hero;
        auto* msg = new oCMsgConversation(oCMsgConversation::EV_CUTSCENE, w3, target->GetObjectName());
        target->GetEM()->OnMessage(msg, target);
        reply = "Started playing cutscene for npc " + Quoted(target->GetObjectName());
        return 1;
    }
    if (w1 == "PLAY" && w2 == "VIDEO") {
        if (gameMan) gameMan->PlayVideo(w3);
        return 0;
    }
    return 0;
}

int oVardel_EvalFunc(const zSTRING& command, zSTRING&) {
    // The argument is constant, so a copy is raised to upper case. Effect names therefore reach
    // CreateAndPlay in upper case too.
    zSTRING line = command;
    line.Upper();
    const zSTRING w1 = Word(line, 1), w2 = Word(line, 2), w3 = Word(line, 3);
    oCNpc* hero = oCNpc::player;
    if (w1 == "PLAY" && w2 == "FX") {
        if (!hero) return 1;
        // The new effect is made before the old reference is dropped. If none could be made, null
        // is stored and a later STOP FX does nothing.
        oCVisualFX* fx = oCVisualFX::CreateAndPlay(w3, hero, hero->GetFocusVob(), 1, 0, 0, 0);
        // the effect played before plays on; only the hold on it goes
        if (s_playedFX) s_playedFX->Release();
        s_playedFX = fx;
        return 1;
    }
    if (w1 == "STOP" && w2 == "FX") {
        if (s_playedFX) {
            s_playedFX->Stop(1);
            s_playedFX->Release();
            s_playedFX = nullptr;
        }
        return 1;
    }
    if (w1 == "FIRSTPERSON") {
        // The flag doubles as the switch. The first call sets the mode while camera changes are
        // still allowed and then forbids them; the second only allows them again and sets no mode
        // itself.
        if (zCAICamera::bCamChanges) {
            if (zCAICamera* ai = zCAICamera::GetCurrent()) ai->SetMode(CamModFirstPerson, zCArray<zCVob*>());
            zCAICamera::bCamChanges = 0;
        } else {
            zCAICamera::bCamChanges = 1;
        }
        return 1;
    }
    if (w1 == "GOTO") {
        if (w2 == "CAMERA") {
            BeamHero(nullptr);
            return 1;
        }
        if (w2 == "POS") {
            // The coordinates are separate words, and missing ones read as 0: "GOTO POS 100 50"
            // goes to X 100, Y 50, Z 0.
            const zVEC3 to(static_cast<float>(std::atof(w3.ToChar())),
                           static_cast<float>(std::atof(Word(line, 4).ToChar())),
                           static_cast<float>(std::atof(Word(line, 5).ToChar())));
            if (zerr.GetFilterLevel() >= 5)
                zERR_MESSAGE(5, 0, "C: beaming player to position X: " + G9(to.x) + " Y: " + G9(to.y) +
                                       " Z: " + G9(to.z));
            BeamHero(&to);
            return 1;
        }
        return 0;
    }
    if (w1 == "REPARSE") {
        if (ogame && zoptions) ogame->LoadParserFile(zoptions->ReadString(zOPT_SEC_INTERNAL, "gameScript", ""));
        return 1;
    }
    if (w1 == "SPAWNMASS") {
        if (!hero) return 1;
        if (w2 == "GIGA") {
            int n = static_cast<int>(std::atol(w3.ToChar()));
            if (n == 0) n = 1;
            for (const char* kind : {"DEMON", "TROLL", "ZOMBIE", "CAVECRAWLER", "GOLEM", "ORC_WARRIOR"})
                SpawnAround(kind, hero, 2000.0f, std::rand() % n + 1);
        }
        // after the giants the ordinary set, counted from word 2 ("GIGA" counts as 1)
        SpawnMass(hero, w2);
        return 1;
    }
    if (w1 == "DEBUG" && w2 == "DAMAGE") {
        // A missing number reads as 0 and turns the output off. Other numbers, such as 2, change
        // nothing and leave the line to later evaluation functions.
        const int v = static_cast<int>(std::atol(w3.ToChar()));
        if (v != 0 && v != 1) return 0;
        oCNpc::EnableDamageDebugOutput(v);
        return 1;
    }
    return 0;
}
