// The program's entry: the game manager starts the engine and the game layer (splash, start
// screen), the demo's scripts and mesh are loaded and reported, then the out-game menu runs
// until the player leaves.
#include "game/shell/oGameManager.h"
#include "engine/startup/zEngine.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "engine/base/zCmdLine.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zObject.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/base/zstring.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"
#include "engine/model/zModel.h"
#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"
#include "engine/sound/zSndMSS.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zview.h"
#include "game/externals/oExternals.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/story/oText.h"

#include <cstdio>

namespace {

// The options file: "korvad.ini" or the file the switch "ini" names, in the system directory.
zSTRING OptionsFileName() {
    return oOptionsFileName();
}

// The source list of a compiled script name: "korvad.dat" is compiled from "KORVAD.SRC" in the
// scripts directory (Parse maps the list back to its compiled twin when it loads).
zSTRING SourceListOf(zSTRING script) {
    script.Upper();
    int dat = script.Search(1, ".DAT");
    if (dat >= 0) script = script.Copied(0, static_cast<unsigned>(dat)) + ".SRC";
    return script;
}

// Loads the game scripts into the global parser as the game session will: compiled file, or
// the sources with the parse switch. Returns whether they are usable.
bool LoadGameScripts(const zSTRING& script) {
    zSTRING list = SourceListOf(script);
    zSTRING compiled =
        zoptions->GetDirString(DIR_COMPILED_SCRIPTS) + list.Deleted(".SRC", zSTR_FROM) + ".DAT";
    zSTRING source = zoptions->GetDirString(DIR_SCRIPTS) + list;
    // a missing compiled file is built from its sources
    if (!zCParser::enableParsing && !zFILE_VDFS(compiled).Exists() && zFILE_VDFS(source).Exists()) {
        zerr.Message("B: KORVAD: " + compiled + " missing, compiling " + list);
        zCParser::enableParsing = 1;
    }
    const bool compiling = zCParser::enableParsing != 0;
    parser.Reset();
    // the built-ins first: compiled code calls them, a loaded file binds them by name
    oDefineExternals_Moxi(&parser);
    parser.EnableTreeLoad(0);
    parser.EnableTreeSave(0);
    // a name that is neither a source list nor a compiled file loads nothing
    if (parser.Parse(list) != 0 || parser.Error()) {
        std::printf("korvad: scripts %s: not loaded (no script file of that name)\n", script.ToChar());
        return false;
    }
    // both script classes lie at byte 288 of their native objects, as the session registers
    // them: a compiled file keeps the offsets it was linked with
    oCNpc::AddScriptClassOffset(parser);
    oCItem::AddScriptClassOffset(parser);
    parser.CreatePCode();
    if (parser.Error()) return false;
    oCText::InitText();
    oCNpc::InitStatics();

    int functions = 0;
    zCPar_SymbolTable& table = parser.GetSymbolTable();
    for (int i = 0; i < table.GetNumInList(); ++i)
        if (table.GetSymbol(i)->GetType() == zPAR_TYPE_FUNC) ++functions;
    std::printf("korvad: scripts %s: %d symbols, %d functions (%s)\n", script.ToChar(), table.GetNumInList(),
                functions, compiling ? ("compiled from " + list).ToChar() : "loaded");
    std::printf("korvad: scripts %s: %d of %d built-ins bound\n", script.ToChar(),
                oCountBoundExternals(parser), oGetNumRegisteredExternals());
    return true;
}

// What the main menu's new game will enter: [INTERNAL] gamePath (the start-up module put "3D"
// there for this run) and how an uncompiled level is compiled. A world file that is not there is
// said at once, since a new game then has nothing to enter.
void ReportNewGameWorld() {
    const zSTRING path = CGameManager::NewGameWorldPath();
    zSTRING upper = path;
    upper.Upper();
    // a bare 3D Studio level is a mesh, found where meshes and their compiled twins are
    const bool mesh = upper.Search(".3DS") > 0;
    if (!mesh && !zFILE_VDFS(zoptions->GetDirString(DIR_WORLD) + path).Exists()) {
        std::printf("korvad: new game: world %s not found in %s (name one with -3D:<world file>)\n",
                    path.ToChar(), zoptions->GetDirString(DIR_WORLD).ToChar());
        return;
    }
    std::printf("korvad: new game: world %s (an uncompiled level is compiled %s)\n", path.ToChar(),
                oCGame::CompilesOutdoors() ? "outdoors" : "indoors; -OUTDOOR compiles it outdoors");
}

// The services the game manager's start-up brought up, reported; the game scripts and the demo
// mesh loaded. False when something the demo needs did not load.
bool ReportServices(const CGameManager& manager) {
    if (zoptions->Parm("ZCONVERTALL")) {
        const CGameManager::zTConvertCounts& n = manager.GetConvertCounts();
        std::printf("korvad: converted %d models, %d morph meshes, %d meshes\n", n.models, n.morphMeshes,
                    n.meshes);
    }
    std::printf("korvad: installation %s\n", zoptions->GetDirString(DIR_SYSTEM).ToChar());
    std::printf("korvad: options %s, start %d\n", OptionsFileName().ToChar(),
                zoptions->ReadInt("INTERNAL", "gameStarts", 0));
    std::printf("korvad: log %s (%s)\n", zerr.GetTargetDescription().ToChar(),
                zerr.GetFilterFlagDescription().ToChar());
    std::printf("korvad: %d persistent classes registered\n", zCClassDef::GetNum());
    if (screen)
        std::printf("korvad: screen %dx%d, console with %d commands\n", screen->pixelWidth,
                    screen->pixelHeight, zcon.GetEntries().GetNum());

    // The game scripts: [INTERNAL] gameScript (the start-up module put "PARSE" there for this
    // run), compiled on "ZREPARSE".
    zSTRING script = zoptions->ReadString(zOPT_SEC_INTERNAL, "gameScript", "korvad.dat");
    if (script.IsEmpty()) {
        script = "korvad.dat";
        zoptions->WriteString(zOPT_SEC_INTERNAL, "gameScript", script);
    }
    bool ok = LoadGameScripts(script);
    if (ok && !parser.GetSymbol("DEMO_MAIN")) {
        std::printf("korvad: scripts %s: no start function DEMO_MAIN\n", script.ToChar());
        ok = false;
    } else if (ok) {
        int result = *static_cast<int*>(parser.CallFunc(parser.GetIndex("DEMO_MAIN")));
        std::printf("korvad: script function DEMO_MAIN() = %d\n", result);
    }
    // The sound system the engine started.
    if (auto* mss = dynamic_cast<zCSndSys_MSS*>(zsound))
        std::printf("korvad: sound: 3D provider %s\n", mss->GetProviderMilesName().ToChar());
    else
        std::printf("korvad: sound: %s\n", zsound ? "silent" : "none");
    // The menus the game manager started.
    if (zCMenu::GetParser() && zCMenu::GetParser()->GetSymbol("MENU_MAIN")) {
        zCMenu* mainMenu = zCMenu::Create("MENU_MAIN");
        std::printf("korvad: menu MENU_MAIN: %d items\n", mainMenu->GetNumItems());
        mainMenu->Release();
    } else {
        std::printf("korvad: menus: the menu script did not load\n");
        ok = false;
    }
    // The demo's mesh: the first load imports the 3D Studio source and writes its compiled twin,
    // later loads read the twin.
    zCMesh::zTLoadSource from = zCMesh::zMESH_FROM_LIVING;
    if (zCMesh* mesh = zCMesh::Load("DEMO_CRATE.3DS", 0, &from)) {
        std::printf("korvad: mesh DEMO_CRATE.3DS: %d polygons, %d vertices (%s)\n", mesh->numPoly,
                    mesh->numVert,
                    from == zCMesh::zMESH_FROM_TWIN             ? "compiled twin"
                    : from == zCMesh::zMESH_FROM_SOURCE         ? "imported, twin written"
                    : from == zCMesh::zMESH_FROM_SOURCE_UNSAVED ? "imported, twin not written"
                                                                : "already loaded");
        mesh->Release();
    } else {
        std::printf("korvad: mesh DEMO_CRATE.3DS: not loaded\n");
        ok = false;
    }
    // The demo's walker through its model script (compiled script, hierarchy, meshes and
    // animations written on the first run, read on later ones).
    if (zCModelPrototype* walker = zCModelPrototype::Load("WALKER.MDS")) {
        std::printf("korvad: model WALKER.MDS: %d nodes, %d animations\n", walker->nodeList.GetNum(),
                    walker->protoAnis.GetNum());
        walker->Release();
    } else {
        std::printf("korvad: model WALKER.MDS: not loaded\n");
        ok = false;
    }
    ReportNewGameWorld();
    std::fflush(stdout);
    return ok;
}

} // namespace

// The game manager's run: Init (engine, game layer, menus), Run (the out-game menu over the
// start screen until the player leaves), Done (the fast exit, unless "ZNOFASTEXIT").
int MainProg() {
    sysEvent(); // what the window's creation left in the queue
    CGameManager* manager = zProgram_StartUp();
    if (!manager) return zEXIT_FATAL;
    if (!ReportServices(*manager)) {
        // what did not load is reported and makes the run fail
        zCFile3DS::S_ReleaseKeptMaterials();
        zCEngine::Shutdown();
        zerr.Shutdown();
        return zEXIT_FATAL;
    }
    manager->Run();
    zProgram_ShutDown(manager);
    zerr.Shutdown();
    return 0;
}

int main(int argc, char** argv) {
    zSTRING raw = zJoinCommandLine(argc, argv);
    return WinMain(nullptr, nullptr, raw.ToChar(), 1);
}
