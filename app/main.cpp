// The program's entry. The main loop does not exist yet: the entry starts the services that
// are built (log, crash handler, options and directory table, file system, resource manager,
// the game scripts), reports them and shuts them down in order.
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
#include "engine/mesh/zMorphMesh.h"
#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"

#include <cstdio>

namespace {

// The options file: "korvad.ini" or the file the switch "ini" names, in the system directory.
zSTRING OptionsFileName() {
    zSTRING name = zoptions->ParmValue("INI");
    return name.IsEmpty() ? zSTRING("korvad.ini") : name;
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
    parser.EnableTreeLoad(0);
    parser.EnableTreeSave(0);
    // a name that is neither a source list nor a compiled file loads nothing
    if (parser.Parse(list) != 0 || parser.Error()) {
        std::printf("korvad: scripts %s: not loaded (no script file of that name)\n", script.ToChar());
        return false;
    }
    parser.CreatePCode();
    if (parser.Error()) return false;

    int functions = 0;
    zCPar_SymbolTable& table = parser.GetSymbolTable();
    for (int i = 0; i < table.GetNumInList(); ++i)
        if (table.GetSymbol(i)->GetType() == zPAR_TYPE_FUNC) ++functions;
    std::printf("korvad: scripts %s: %d symbols, %d functions (%s)\n", script.ToChar(), table.GetNumInList(),
                functions, compiling ? ("compiled from " + list).ToChar() : "loaded");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The installation is the current directory: paths.d lives there.
    zSTRING raw = zJoinCommandLine(argc, argv);
    zerr.Init(raw);
    if (!zRawCommandLineHas(raw, "ZNOEXHND")) zCExceptionHandler::SetIsActive(1);

    zSTRING cmdLine = zRemoveWindowSwitches(raw);
    zoptions = new zCOption();
    // every directory the program reads or writes must be in the table: nothing goes elsewhere
    if (!zoptions->Init(cmdLine) ||
        !zoptions->CheckDirectories({DIR_DATA, DIR_SCRIPTS, DIR_COMPILED_SCRIPTS, DIR_MESHES,
                                     DIR_COMPILED_MESHES, DIR_TEX, DIR_COMPILED_TEXTURES, DIR_ANIMS,
                                     DIR_COMPILED_ANIMS})) {
        std::fprintf(stderr,
                     "korvad: the directory table paths.d in the current directory is missing or "
                     "unusable:\n%s",
                     zoptions->GetDirectoryProblems().ToChar());
        return 1;
    }
    zCClassDef::EndStartup();
    {
        // a fresh installation may lack the system directory that options and logs live in
        zFILE_FILE systemDir(zoptions->GetDirString(DIR_SYSTEM));
        systemDir.DirCreate();
    }
    zoptions->ChangeDir(DIR_SYSTEM);
    zSTRING ini = OptionsFileName();
    bool loaded = zoptions->Load(ini);
    zerr.Message("B: KORVAD: Options " + ini + (loaded ? " loaded" : " not found, using defaults"));
    int starts = zoptions->ReadInt("INTERNAL", "gameStarts", 0) + 1;
    zoptions->WriteInt("INTERNAL", "gameStarts", starts);

    zFILE_VDFS::InitFileSystem();
    zresMan = new zCResourceManager(); // reads "ZNORESTHREAD"

    // Textures ("ZNOTEX", "ZAUTOCONVERTDATA", "ZTEXCONVERT"); meshes and morph meshes check their
    // compiled twins against the sources with "ZAUTOCONVERTDATA" and import 3D Studio and Quake
    // level sources when a twin is missing.
    zCTexture::ApplyCommandLine();
    zCMesh::s_autoConvertMeshes = zoptions->Parm("ZAUTOCONVERTDATA") ? 1 : 0;
    zCMorphMeshProto::autoConvertBinaryFile = zCMesh::s_autoConvertMeshes;
    zCMesh::S_RegisterStandardImporters();

    std::printf("korvad: installation %s\n", zoptions->GetDirString(DIR_SYSTEM).ToChar());
    std::printf("korvad: options %s (%s), start %d\n", ini.ToChar(), loaded ? "loaded" : "new", starts);
    std::printf("korvad: log %s (%s)\n", zerr.GetTargetDescription().ToChar(),
                zerr.GetFilterFlagDescription().ToChar());
    std::printf("korvad: %d persistent classes registered\n", zCClassDef::GetNum());

    // The game scripts: [INTERNAL] gameScript ("PARSE" sets it for this run), compiled on
    // "ZREPARSE".
    zCParser::enableParsing = zoptions->Parm("ZREPARSE");
    if (zoptions->Parm("PARSE"))
        zoptions->WriteString(zOPT_SEC_INTERNAL, "gameScript", zoptions->ParmValue("PARSE"), 1);
    zSTRING script = zoptions->ReadString(zOPT_SEC_INTERNAL, "gameScript", "korvad.dat");
    if (script.IsEmpty()) {
        script = "korvad.dat";
        zoptions->WriteString(zOPT_SEC_INTERNAL, "gameScript", script);
    }
    // what did not load or run is reported and makes the run fail
    bool ok = LoadGameScripts(script);
    if (ok && !parser.GetSymbol("DEMO_MAIN")) {
        std::printf("korvad: scripts %s: no start function DEMO_MAIN\n", script.ToChar());
        ok = false;
    } else if (ok) {
        int result = *static_cast<int*>(parser.CallFunc(parser.GetIndex("DEMO_MAIN")));
        std::printf("korvad: script function DEMO_MAIN() = %d\n", result);
    }
    // The demo's mesh: the first load imports the 3D Studio source and writes its compiled twin,
    // later loads read the twin.
    zCMesh::zTLoadSource from = zCMesh::zMESH_FROM_LIVING;
    if (zCMesh* mesh = zCMesh::Load("DEMO_CRATE.3DS", 0, &from)) {
        std::printf("korvad: mesh DEMO_CRATE.3DS: %d polygons, %d vertices (%s)\n", mesh->numPoly,
                    mesh->numVert,
                    from == zCMesh::zMESH_FROM_TWIN     ? "compiled twin"
                    : from == zCMesh::zMESH_FROM_SOURCE ? "imported, twin written"
                                                        : "imported, twin not written");
        mesh->Release();
    } else {
        std::printf("korvad: mesh DEMO_CRATE.3DS: not loaded\n");
        ok = false;
    }
    std::printf("korvad: built so far: base runtime, math, script compiler and run time, textures, meshes and "
                "importers, the renderer (used by the tests); no main loop yet\n");

    // Shut-down in order: imported materials, resources, options, file system.
    zCFile3DS::S_ReleaseKeptMaterials();
    zresMan->EndThread();
    delete zresMan;
    zresMan = nullptr;
    zoptions->ChangeDir(DIR_SYSTEM);
    if (!zoptions->Save(ini)) std::fprintf(stderr, "korvad: could not save %s\n", ini.ToChar());
    delete zoptions;
    zoptions = nullptr;
    zFILE_VDFS::DeinitFileSystem();
    zerr.Shutdown();
    return ok ? 0 : 1;
}
