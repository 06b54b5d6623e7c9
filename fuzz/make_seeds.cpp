// Writes the first corpus of every fuzz target into OUT/<target>/: the fixture files of the
// tests and the demo as they are, and, for formats the tests build in code, files made by the
// engine's own writers (compiled scripts, meshes, textures, morph meshes, 3D Studio) or by the
// tests' fixture builders (zip volumes).   fuzz_seeds OUT
#include "fuzz/fuzz_model.h"
#include "fuzz/fuzz_morph_link.h"
#include "fuzz/fuzz_support.h"

#include "game/shell/oPlayerInfo.h"
#include "engine/net/zNetHost.h"
#include "engine/base/zChecksum.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"
#include "game/shell/oPlayerStats.h"
#include "engine/base/zBuffer.h"
#include "engine/effects/zLensflare.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"
#include "engine/script/zParser.h"
#include "engine/effects/zSky.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zVobMisc.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zVobScreenFX.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZone.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNpc.h"
#include "game/session/oWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/story/oCSProps.h"
#include "game/story/oLogManager.h"
#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCSBlock.h"
#include "tests/engine/world/spatial/level_support.h"
#include "tests/engine/base/zipfixture.h"
#include "tests/engine/mesh/progmesh_support.h"
#include "tests/platform/soundlib/wave_images.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set once in main from the command line, before the first Seed call; Seed joins the target and
// file name to it.
fs::path g_out;
// A path fixed at build time, so the fixtures come from the source tree the tool was built from,
// whatever the working directory is.
const fs::path g_src = KORVAD_SOURCE_DIR;

// Binary mode keeps CR LF pairs and zero bytes as they are. A file that can't be opened gives an
// empty string, not an error, and the caller passes that on to Seed, which reports it.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The one place where corpus files are written. Empty bytes give a message on stderr and no file,
// so callers can hand over the result of a failed read or save unchecked. The run goes on and main
// still returns 0. The stream truncates, so a second seed of the same name under one target
// replaces the first.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "fuzz_seeds: %s/%s came out empty\n", target.c_str(), name.c_str());
        return;
    }
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary) << bytes;
}

// Every file below the source directory whose extension is one of exts (any case).
void SeedFiles(const std::string& target, const fs::path& dir, std::vector<std::string> exts) {
    // With the error code passed in, a missing directory makes the iterator equal to the end and
    // the loop runs zero times: no seeds and no message. An error while stepping ends the walk the
    // same way.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(g_src / dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // an empty file ships as such (the effect editor's appended instances): nothing to seed
        std::error_code sizeError;
        // When the size can't be read, file_size returns the largest value rather than 0, so such
        // a file is not skipped here and still reaches Seed.
        if (!it->is_regular_file() || it->file_size(sizeError) == 0) continue;
        std::string ext = it->path().extension().string();
        for (char& c : ext)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Only the file's extension was put in upper case, so the entries of exts must be given in
        // upper case with their dot: ".D" finds both "a.d" and "A.D", while ".d" would find
        // neither.
        for (const std::string& e : exts)
            if (ext == e) {
                // The name is the path below the source directory with underscores for slashes, so
                // files of one name in different directories stay apart:
                // demo/data/meshes/DEMO_CRATE.3DS becomes demo_data_meshes_DEMO_CRATE.3DS.
                std::string name = fs::relative(it->path(), g_src).string();
                for (char& c : name)
                    if (c == '/') c = '_';
                Seed(target, name, ReadBytes(it->path()));
            }
    }
}

// Reads back what the engine wrote below the scratch root. The engine's path
// "\\COMPILED\\CUBE.MRM" is asked for here as "COMPILED/CUBE.MRM". If the engine wrote nothing,
// the result is empty and Seed says so.
std::string Host(const std::string& rel) {
    return ReadBytes(fs::path(fuzzsupport::Root()) / rel);
}

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12. Bits above the lowest
// 16 are dropped.
void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so with Put16 the whole word is little-endian: 0x12345678 is stored as
// 78 56 34 12.
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Copies the float's bits into an integer, without converting the value, so that Put32 can fix the
// byte order: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void PutF(std::string& s, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(s, u);
}

// A compiled script of the help instance and one entry symbol F (type, flags, code position)
// over the code.
std::string SmallDat(const std::string& code, int entry, int type, int flags) {
    std::string out(1, char(50));
    // Two symbols, matching the two record calls below. The two words after the count are symbol
    // indexes in name order: 1 for F, then 0 for the help symbol. A third symbol would need a new
    // count and a new index here.
    Put32(out, 2);
    Put32(out, 1); // "F" sorts before the help symbol's 0xFF
    Put32(out, 0);
    // Writes one symbol; the two symbols differ in name, type word and content alone. The name
    // ends with a line feed, not a zero byte. The content is signed and keeps its bits through the
    // cast.
    auto record = [&](const std::string& name, std::uint32_t typeWord, std::int32_t content) {
        Put32(out, 1);
        out += name + "\n";
        Put32(out, 0);
        Put32(out, typeWord);
        for (int k = 0; k < 5; ++k)
            Put32(out, 0);
        Put32(out, static_cast<std::uint32_t>(content));
        Put32(out, 0xFFFFFFFFu);
    };
    // The hex escape ends before the I, which is no hex digit, so the name starts with the single
    // byte 0xFF.
    record("\xFFINSTANCE_HELP", (7u << 12) | 1u, 0);
    // The type sits from bit 12 up and the flags from bit 16 up. Type 5 with flags 1 gives
    // 0x15000, type 7 with flags 0 gives 0x7000. The type must stay below 16, or it would run into
    // the flags.
    record("F", (static_cast<std::uint32_t>(type) << 12) | (static_cast<std::uint32_t>(flags) << 16), entry);
    // The code's length in bytes stands directly before the code, which ends the file.
    Put32(out, static_cast<std::uint32_t>(code.size()));
    return out + code;
}

void SeedScripts() {
    SeedFiles("script_source", "tests/engine/script/data/compiler", {".D"});
    SeedFiles("script_source", "demo/data/scripts", {".D"});
    SeedFiles("fightai", "demo/data/scripts/content/fight", {".D"});
    SeedFiles("script_srclist", "tests/engine/script/data/compiler", {".SRC"});
    SeedFiles("dat", "tests/engine/script/data", {".DAT"});
    // the fixture set compiled by the compiler itself
    fs::copy(g_src / "tests/engine/script/data/compiler", fs::path(fuzzsupport::Root()) / "SCRIPTS",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The scripts were copied with the standard library and not through zFILE, so the cached
    // directories are dropped before the parser looks for ALL.SRC.
    zFILE::FlushDirectoryCache();
    // A static switch, so it holds for both parsers of this function; it goes back to 0 once the
    // second script is compiled, and the later steps run with it off.
    zCParser::enableParsing = 1;
    zCParser parser;
    parser.SetStopOnError(0);
    // No compiled file is wanted on disk: the result is taken below with SaveDatToMemory, after
    // Parse and CreatePCode have run in that order.
    parser.EnableDatSave(0);
    parser.Parse("ALL.SRC");
    parser.CreatePCode();
    zCParByteWriter out;
    parser.SaveDatToMemory(out);
    const std::string set(out.Bytes().begin(), out.Bytes().end());
    Seed("dat", "compiled_fixture_set.dat", set);
    // the demo's visual-effect script (classes and instances in one file) and its compiled form
    const std::string effects = ReadBytes(g_src / "demo/data/scripts/system/visualfx/vfxclass.d") +
                                ReadBytes(g_src / "demo/data/scripts/system/visualfx/visualfxinst.d");
    // The class file stands first in the joined text, ahead of the instances built on it. The same
    // text serves two targets as source and is then compiled for two more.
    Seed("script_source", "visualfx_demo.d", effects);
    Seed("visualfx", "visualfx_demo.d", effects);
    fuzzsupport::WriteHost("SCRIPTS/VISUALFX_DEMO.D", effects);
    zCParser effectParser;
    effectParser.SetStopOnError(0);
    effectParser.EnableDatSave(0);
    // Parse gets a bare file name, so the script directory, where WriteHost has just put the text,
    // is made the current one first.
    zoptions->ChangeDir(DIR_SCRIPTS);
    effectParser.Parse("VISUALFX_DEMO.D");
    effectParser.CreatePCode();
    zCParByteWriter effectDat;
    effectParser.SaveDatToMemory(effectDat);
    const std::string effectBytes(effectDat.Bytes().begin(), effectDat.Bytes().end());
    Seed("dat", "visualfx_demo.dat", effectBytes);
    Seed("dat_run", "visualfx_demo.dat", effectBytes);
    zCParser::enableParsing = 0;
    // the same files run on the machine, and the damaged forms the loader refuses: a fused
    // opcode of the machine's own in the code, an entry point inside an instruction
    SeedFiles("dat_run", "tests/engine/script/data", {".DAT"});
    Seed("dat_run", "compiled_fixture_set.dat", set);
    const std::string ret = "\x3c";
    // The length 5 given to the string constructor is needed because the literals hold zero bytes,
    // at the first of which a plain constructor would stop. With the closing 3c each code is six
    // bytes long. The second case has 40 4b 00 00 00 3c and entry 1, which is the byte 4b and not
    // the start of the code.
    for (const auto& [name, code, entry, type, flags] :
         {std::tuple{"fused_opcode.dat", std::string("\x80\0\0\0\0", 5) + ret, 0, 5, 1},
          std::tuple{"entry_inside.dat", std::string("\x40\x4b\0\0\0", 5) + ret, 1, 7, 0}}) {
        const std::string bytes = SmallDat(code, entry, type, flags);
        Seed("dat", name, bytes);
        Seed("dat_run", name, bytes);
    }
}

void SeedMeshes() {
    SeedFiles("msh", "tests/engine/mesh/data", {".MSH"});
    SeedFiles("3ds", "demo/data/meshes", {".3DS"});
    zCMesh* crate = new zCMesh;
    // The importer reads through the engine's file system, so the demo's crate is first copied
    // below the scratch root under the name that Load3DS is given.
    fuzzsupport::WriteHost("MESHES/CRATE.3DS", ReadBytes(g_src / "demo/data/meshes/DEMO_CRATE.3DS"));
    zCFile3DS importer;
    if (importer.Load3DS("\\MESHES\\CRATE.3DS", crate)) {
        // Given a bare name, SaveMSH writes into the COMPILED directory, which is why Host looks
        // there.
        crate->SaveMSH("CRATE.MSH");
        Seed("msh", "crate.msh", Host("COMPILED/CRATE.MSH"));
    }
    crate->Release();
    zCMesh* quad = zCMesh::CreateQuadMesh(1);
    // The importer also writes: the quad, built in code, goes out as a 3D Studio file first and as
    // a compiled mesh after that, so one mesh seeds both targets.
    importer.Save3DS("\\MESHES\\QUAD.3DS", quad);
    Seed("3ds", "quad.3ds", Host("MESHES/QUAD.3DS"));
    quad->SaveMSH("QUAD.MSH");
    Seed("msh", "quad.msh", Host("COMPILED/QUAD.MSH"));
    quad->Release();
}

// A Quake level of two squares and a light entity (lumps: 0 entities, 1 planes, 3 vertices,
// 7 faces, 12 edges, 13 surface edges, 14 models).
void SeedQuake() {
    // One string per lump, by lump number. The lumps not filled below stay empty but still get an
    // entry in the directory, which must have all 15.
    std::string lump[15];
    for (int k = 0; k < 2; ++k) {
        const float h = 10.0f * k;
        // A vertex is three floats, 12 bytes, so this is the number of vertices written so far: 0
        // for the first square and 4 for the second.
        const int base = static_cast<int>(lump[3].size() / 12);
        const float xy[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        for (const auto& p : xy) {
            PutF(lump[3], p[0]);
            PutF(lump[3], p[1]);
            PutF(lump[3], h);
        }
        // A plane takes 20 bytes: the normal (0, 0, 1), the distance h and a type word. The
        // squares lie flat at heights 0 and 10, so the distance equals the height.
        PutF(lump[1], 0);
        PutF(lump[1], 0);
        PutF(lump[1], 1);
        PutF(lump[1], h);
        Put32(lump[1], 0);
        // An edge is two 16-bit vertex numbers, 4 bytes, so the second square's edges start at 4.
        const int firstEdge = static_cast<int>(lump[12].size() / 4);
        for (int e = 0; e < 4; ++e) {
            Put16(lump[12], static_cast<unsigned>(base + e));
            // The remainder closes the ring: the last edge of the second square runs from vertex 7
            // back to vertex 4, not on to 8.
            Put16(lump[12], static_cast<unsigned>(base + (e + 1) % 4));
        }
        // Surface edges are 32-bit edge numbers, and a face names its edges as a run in this list.
        // They are signed in the Quake format, where a negative number walks the edge backwards;
        // here they are zero or above.
        const int firstSurf = static_cast<int>(lump[13].size() / 4);
        for (int e = 0; e < 4; ++e)
            Put32(lump[13], static_cast<std::uint32_t>(firstEdge + e));
        // The face record starts with the plane number and the side, both k, so the second square
        // is stored with side 1 and the two values of that field are both covered. First surface
        // edge, edge count and three zero fields follow, 20 bytes in all.
        Put16(lump[7], static_cast<unsigned>(k));
        Put16(lump[7], static_cast<unsigned>(k));
        Put32(lump[7], static_cast<std::uint32_t>(firstSurf));
        Put16(lump[7], 4);
        Put16(lump[7], 0);
        Put32(lump[7], 0);
        Put32(lump[7], 0);
    }
    // The entity text ends with a zero byte that belongs to the lump and is counted in its length.
    lump[0] = std::string("{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"light\"\n"
                          "\"origin\" \"5 5 5\"\n\"light\" \"200\"\n}\n") +
              '\0';
    // The model record is 64 bytes: 56 left zero for bounds, origin, tree nodes and leaf count,
    // then the first face 0 and the face count 2. The count must follow the number of squares
    // built above.
    lump[14] = std::string(56, '\0');
    Put32(lump[14], 0);
    Put32(lump[14], 2);
    std::string out, body;
    Put32(out, 29);
    for (const std::string& l : lump) {
        // 124 is the size of the header before the body: the version word and 15 pairs of offset
        // and length, 4 + 15 * 8. The body's size before the lump is added is the lump's place in
        // it, so lump 0 starts at 124 and lump 1 right behind it.
        Put32(out, static_cast<std::uint32_t>(124 + body.size()));
        Put32(out, static_cast<std::uint32_t>(l.size()));
        body += l;
    }
    Seed("qbsp", "two_squares.bsp", out + body);
}

void SeedTextures() {
    SeedFiles("tga", "demo/data/textures", {".TGA"});
    SeedFiles("tga", "tests/engine/base/data", {".TGA"});
    // uncompressed and run-length 2x2 true colour, bottom-up and top-down
    for (int type : {2, 10}) {
        // A TGA header is 18 bytes. The fields set below are the image type, the low bytes of
        // width and height, the bits per pixel and the descriptor; the rest stays zero, which
        // means no name, no colour map and origin 0.
        std::string t(18, '\0');
        t[2] = static_cast<char>(type);
        t[12] = 2;
        t[14] = 2;
        t[16] = 24;
        // Bit 0x20 of the descriptor marks the top row as stored first, so the run-length file is
        // top-down and the plain one bottom-up. The plain file has 4 * 3 = 12 bytes of pixels. The
        // other has one packet: 0x83 is a run of (0x83 & 0x7F) + 1 = 4 pixels, which fills the 2x2
        // picture with one colour.
        t[17] = type == 10 ? 0x20 : 0;
        if (type == 2)
            for (int i = 0; i < 4; ++i)
                t += std::string{static_cast<char>(i * 60), static_cast<char>(i), static_cast<char>(255 - i)};
        else
            t += std::string{static_cast<char>(0x83), 10, 20, 30};
        Seed("tga", "small_type" + std::to_string(type) + ".tga", t);
    }
    // the compiled file of a palette and a true-colour texture
    const struct {
        zTRnd_TextureFormat format;
        int w, h, levels;
        const char* name;
    } kinds[] = {{zRND_TEX_FORMAT_PAL_8, 4, 2, 2, "PAL-C.TEX"},
                 {zRND_TEX_FORMAT_RGB_565, 8, 8, 4, "RGB-C.TEX"}};
    for (const auto& k : kinds) {
        zCTexConGeneric c;
        zCTextureInfo info;
        info.texFormat = k.format;
        info.sizeX = info.refSizeX = k.w;
        info.sizeY = info.refSizeY = k.h;
        // The level counts fit the sizes: 8x8 goes 8, 4, 2, 1, which is four levels, and 4x2 stops
        // at its second level, 2x1.
        info.numMipMap = k.levels;
        // Lock comes first, then the texture info, and the palette and level buffers are asked for
        // after that, since their sizes depend on format, width, height and level count.
        c.Lock(zTEX_LOCK_WRITE);
        c.SetTextureInfo(info);
        // Only a format with a palette gives a buffer here, so the true-colour texture passes over
        // this step. The palette is 256 entries of 3 bytes, 768 in all. The values wrap at 256:
        // entry byte 37 is 259, stored as 3.
        if (auto* pal = static_cast<unsigned char*>(c.GetPaletteBuffer()))
            for (int i = 0; i < 768; ++i)
                pal[i] = static_cast<unsigned char>(i * 7);
        for (int l = 0; l < k.levels; ++l) {
            void* buf = nullptr;
            int pitch = 0;
            if (!c.GetTextureBuffer(l, buf, pitch)) continue;
            // Each side is halved once per level and kept at 1 or more, so a flat texture would
            // not reach a size of 0 before its other side does: 4x2 at level 2 would be 1x1, not
            // 1x0.
            const auto n = zTexLevelBytes(k.format, std::max(1, k.w >> l), std::max(1, k.h >> l));
            // Adding the level number makes the levels start with different bytes, 0, 1, 2 and so
            // on, so they can be told apart in the file.
            for (long long i = 0; i < n; ++i)
                static_cast<unsigned char*>(buf)[i] = static_cast<unsigned char>(i * 13 + l);
        }
        // Writing ends here, before the container is handed to SaveTexture to be read.
        c.Unlock();
        zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
        f->SaveTexture(zSTRING(k.name), &c);
        f->Release();
        Seed("tex", k.name, Host(std::string("TEXTURES/_COMPILED/") + k.name));
    }
}

void SeedMorph() {
    // Install keeps a pointer to this object, so it is static and does not end with the function.
    static fuzzsupport::tMorphLink link;
    fuzzsupport::tMorphLink::Install(&link);
    // With automatic conversion off, the compiled file read below is the one the explicit SaveMMB
    // call writes.
    zCMorphMeshProto::autoConvertBinaryFile = 0;
    // The script is varied on purpose: a keyword inside a comment, keywords and names in mixed
    // case, one line ending in CR LF, different flag letters, an option at the end of a line, a
    // speed of -1, and an animation made from the reference mesh itself.
    const std::string script = "// a comment with MORPHANI (\"NOPE\" 1 0 0 0 \"\" \"FACE.ASC\" 0 0)\n"
                               "morphMesh (\"FACE\")\n"
                               "{\n"
                               "\tmorphRef (\"face.asc\")\n"
                               "\tmorphAni (\"t_Blink\" 1 0.1 -1 0.2 \"\" \"BLINK.ASC\" 0 2)\n"
                               "\tmorphAni (\"T_TALK\" 2 0 0 0 \"L\" \"TALK.ASC\" 0 1 SPD:25)\r\n"
                               "\tmorphAni (\"T_SHAPE\" 3 0 0 0 \"SR\" \"BLINK.ASC\" 0 1)\n"
                               "\tmorphAni (\"T_SAME\" 1 0 0 0 \"D\" \"FACE.ASC\" 0 0)\n"
                               "\tmorphAni (\"T_STILL\" 1 0 0 0 \"\" \"STILL.ASC\" 0 2)\n"
                               "}\n";
    Seed("mms", "face.mms", script);
    fuzzsupport::WriteHost("ANIMS/FACE.MMS", script);
    zCMorphMeshProto* p = new zCMorphMeshProto;
    if (p->LoadMorphScript("FACE.MMS")) {
        p->SaveMMB("FACE.MMB");
        Seed("mmb", "face.mmb", Host("ANIMS/_COMPILED/FACE.MMB"));
    }
    p->Release();
    // Takes the link out again, so the later steps run without it.
    zCMorphMeshLink::S_SetActive(nullptr);
}

void SeedOptions() {
    SeedFiles("options", "tests/engine/base/data", {".INI"});
    Seed("options", "sections.ini",
         "; comment\r\n[INTERNAL]\r\ngameScript=korvad.dat\r\ngameStart=1\r\n\r\n[VIDEO]\r\n"
         "zVidBrightness=0.5\r\n[KEYS]\r\nkeyAction=1c00\r\n");
    Seed("pathsd", "demo_paths.d", ReadBytes(g_src / "demo/paths.d"));
    for (const char* wave : {"DEFAULT.WAV", "THUNDER.WAV", "MENU_SELECT.WAV", "snow_01.wav"})
        Seed("wav", wave, ReadBytes(g_src / "demo/data/sound" / wave));
    for (const char* segment : {"FARM_DAY.SGT", "DEFAULT.SGT", "JINGLE_TALENT.OGG"})
        Seed("sgt", segment, ReadBytes(g_src / "demo/data/music" / segment));
    Seed("video", "LOGO1.BIK", ReadBytes(g_src / "demo/data/video/LOGO1.BIK"));
    Seed("video", "CLIP.BIK", ReadBytes(g_src / "tests/app/data/CLIP.BIK"));
    // a video cut short: its last counted frame does not decode
    const std::string clip = ReadBytes(g_src / "tests/app/data/CLIP.BIK");
    // Integer division keeps the first half. If the clip can't be read, the half of nothing is
    // empty as well, and Seed reports both files.
    Seed("video", "clip_cut.bik", clip.substr(0, clip.size() / 2));
    // waves the sound library does not play, and ones it decodes from MS ADPCM and float
    Seed("wav", "gsm610.wav", wavetest::Gsm610());
    Seed("wav", "mpeg_in_wave.wav", wavetest::MpegInWave());
    Seed("wav", "six_channels.wav", wavetest::SixChannels());
    Seed("wav", "msadpcm_mono.wav", wavetest::MsAdpcmSilence(8000, 373, 16));
    Seed("wav", "msadpcm_stereo.wav", wavetest::MsAdpcmSilence(8000, 746, 4, 2));
    Seed("wav", "float_mono.wav", wavetest::MonoCoded(3, 32, 22050, 2205));
    Seed("pathsd", "tree_paths.d", ReadBytes(g_src / "tests/engine/base/data/tree/Paths.D"));
}

void SeedVolumes() {
    // An entry whose name ends in a slash stands for a directory and has no data, so this volume
    // holds three entries for its two files.
    Seed("volume", "two_files.zip",
         zipfixture::Zip(
             {{"TEXTURES/", ""}, {"TEXTURES/A.TGA", "texture"}, {"SYSTEM/KORVAD.INI", "[X]\r\na=1\r\n"}}));
    // The archive itself has bytes even though its one member has none, so Seed accepts it.
    Seed("volume", "empty_file.zip", zipfixture::Zip({{"EMPTY.TXT", ""}}));
}

// The first file of that extension (any case) in a directory below the root.
std::string HostByExt(const std::string& dir, const std::string& ext) {
    std::error_code ec;
    // The directory iterator has no fixed order, so the result is certain only while one file of
    // that extension is there. That is why the ".MSB" files, of which several are written, are
    // read by their full names instead.
    for (const auto& e : fs::directory_iterator(fs::path(fuzzsupport::Root()) / dir, ec)) {
        std::string x = e.path().extension().string();
        for (char& c : x)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (x == ext) return ReadBytes(e.path());
    }
    // No match, or a directory that can't be opened, gives an empty string, and Seed reports the
    // missing file.
    return {};
}

// A cube progressive mesh (".MRM"), and the skeleton's hierarchy, an animation with samples on
// every node and a mesh library holding the cube (".MDH", ".MAN", ".MDM").
void SeedModels() {
    zCMaterial* mat = new zCMaterial("SEED_MAT");
    zCProgMeshProto* cube = new zCProgMeshProto;
    pmtest::Fill(*cube, pmtest::CubePositions(), pmtest::CubePositions(), pmtest::CubeSubMeshes({mat}));
    cube->bbox3D.mins = zVEC3(-1, -1, -1), cube->bbox3D.maxs = zVEC3(1, 1, 1);
    {
        zCFileBIN f;
        // BinClose stands in the condition, ahead of Host, because the file is read back by other
        // means and must be complete on disk by then.
        if (f.BinCreate("\\COMPILED\\CUBE.MRM") && cube->Save(f) && f.BinClose())
            Seed("mrm", "cube.mrm", Host("COMPILED/CUBE.MRM"));
    }

    zCModelPrototype* p = fuzzsupport::Skeleton("SEED");
    if (p->SaveMDH()) Seed("mdh", "seed.mdh", HostByExt("ANIMS/_COMPILED", ".MDH"));

    auto* ani = new zCModelAni;
    ani->aniName = "S_WALK";
    const int frames = 4, nodes = p->nodeList.GetNum();
    ani->numFrames = std::int16_t(frames), ani->numNodes = std::int16_t(nodes);
    // Indexed by node, then frame. Both sizes are fixed here and do not change, because rows will
    // hold pointers into the inner vectors, which a later resize could leave dangling.
    std::vector<std::vector<zMAT4>> m(static_cast<std::size_t>(nodes),
                                      std::vector<zMAT4>(static_cast<std::size_t>(frames)));
    std::vector<zMAT4*> rows;
    std::vector<zCTree<zCModelNode>*> trees;
    for (int n = 0; n < nodes; ++n) {
        for (int f = 0; f < frames; ++f) {
            zMAT4 t = Alg_Identity3D();
            // Each sample gets a position of its own: x is the frame and y the node, so node 1 in
            // frame 3 stands at (3, 1, 0).
            t.SetTranslation(zVEC3(float(f), float(n), 0));
            m[std::size_t(n)][std::size_t(f)] = t;
        }
        rows.push_back(m[std::size_t(n)].data());
        // rows, trees and nodeIndexList are filled in the same step, so entry n means the same
        // node in all three.
        trees.push_back(p->FindMeshTreeNode(p->nodeList[n]->nodeName));
        ani->nodeIndexList.InsertEnd(n);
    }
    ani->fpsRate = 25;
    // Takes bare pointers without any lengths, so numNodes and numFrames have to be set on the
    // animation before this call.
    ani->AddTrafoMatrix(rows.data());
    ani->AddNodeList(trees.data());
    ani->rootNodeIndex = 0;
    ani->numAniEvents = 1;
    // The array's length must agree with numAniEvents above. The event's frame, 2, lies within the
    // four frames 0 to 3.
    ani->aniEvents = new zCModelAniEvent[1];
    ani->aniEvents[0].aniEventType = zMDL_EVENT_SOUND;
    ani->aniEvents[0].frameNr = 2;
    ani->aniEvents[0].tagString = "DEF_HIT";
    if (ani->SaveMAN(p, "ani (\"S_WALK\" 1 \"S_WALK\" 0.1 0.1 M. \"SEED_WALK.ASC\" F 0 3)"))
        Seed("man", "seed_walk.man", HostByExt("ANIMS/_COMPILED", ".MAN"));
    ani->Release();

    // The cube is hung on the second node before BuildFromModel runs, because the library is put
    // together from what the model's nodes carry.
    p->nodeList[1]->SetNodeVisualS(cube);
    auto* lib = new zCModelMeshLib;
    lib->BuildFromModel(p);
    if (lib->SaveMDM(p)) Seed("mdm", "seed.mdm", HostByExt("ANIMS/_COMPILED", ".MDM"));
    // the demo walker imported once writes its compiled model
    fuzzsupport::WriteHost("ANIMS/WLK_BODY.ASC", ReadBytes(g_src / "demo/data/anims/WLK_BODY.ASC"));
    // The loaders must be installed before the import below. LoadModelASC is called for its side
    // effect: the compiled ".MDL" file is what becomes the seed, and the model itself is dropped.
    zCModelImportASC::S_InstallLoaders();
    auto* walker = new zCModelPrototype;
    if (zCModelImportASC::LoadModelASC(walker, "WLK_BODY.ASC"))
        Seed("mdl", "wlk_body.mdl", HostByExt("ANIMS/_COMPILED", ".MDL"));
    walker->Release();
    // model scripts: the demo walker's and the fixture with every line kind, and the compiled
    // scripts their loads write
    for (const char* f : {"WLK_WALK.ASC", "WLK_IDLE.ASC"})
        fuzzsupport::WriteHost(std::string("ANIMS/") + f, ReadBytes(g_src / "demo/data/anims" / f));
    SeedFiles("mds", "demo/data/anims", {".MDS"});
    SeedFiles("mds", "tests/engine/model/data", {".MDS"});
    for (const char* f : {"WALKER", "FIXTURE", "ODD"}) {
        const std::string mds = std::string(f) + ".MDS";
        fuzzsupport::WriteHost(
            "ANIMS/" + mds,
            ReadBytes(g_src / (f == std::string("WALKER") ? "demo/data/anims" : "tests/engine/model/data") /
                      mds));
        // Loading the script by its bare name also writes the compiled ".MSB" file, which is then
        // read back. A script that doesn't load gives no seed and no message.
        if (zCModelPrototype* script = zCModelPrototype::Load(mds.c_str())) {
            script->Release();
            const std::string msb =
                ReadBytes(fs::path(fuzzsupport::Root()) / "ANIMS/_COMPILED" / (std::string(f) + ".MSB"));
            Seed("msb", std::string(f) + ".msb", msb);
            // the first animation's frame rate made 1e25: no animation can have it
            const std::size_t at = msb.find(std::string("\x20\xF5", 2));
            // The two marker bytes are taken as a chunk's id, with a 4-byte length and the data
            // behind them. The test makes sure that the id and the length, 6 bytes, are inside the
            // file before the length is read.
            if (at != std::string::npos && at + 6 <= msb.size()) {
                std::uint32_t len = 0;
                std::memcpy(&len, msb.data() + at + 2, 4);
                // At least 12 bytes of data must be there, because the rate is written 12 bytes
                // before the chunk's end, and the whole chunk must lie within the file. With the
                // id at 100 and a length of 40 the data runs from 106 to 145, and the rate takes
                // bytes 134 to 137.
                if (len >= 12 && at + 6 + len <= msb.size()) {
                    // Works on a copy and replaces four bytes in place, so the file keeps its
                    // length and its chunk sizes still fit.
                    std::string huge = msb;
                    const float rate = 1e25f;
                    std::memcpy(huge.data() + at + 6 + len - 12, &rate, 4);
                    Seed("msb", std::string(f) + "_huge_rate.msb", huge);
                }
            }
        }
    }
    lib->Release();
    p->Release();
    cube->Release();
    mat->Release();
}

// Font data files and pictures from the demo and a vob archive in each encoding.
void SeedUiAndVobs() {
    SeedFiles("fnt", "demo/data/textures", {".FNT"});
    // The layout is a version line, a line with the texture's name, two 32-bit words for height
    // and character count, one width byte per character and the coordinates: 11 + 8 + 256 + 4096 =
    // 4371 bytes.
    std::string fnt = "1\nFUZZ.TGA\n";
    Put32(fnt, 12);
    Put32(fnt, 256);
    for (int c = 0; c < 256; ++c)
        fnt += static_cast<char>(c % 9);
    // 1024 floats in steps of 1/16 from 0 to 15/16, over and over, so the texture coordinates all
    // stay within 0 and 1.
    for (int k = 0; k < 2 * 256 * 2; ++k)
        PutF(fnt, float(k % 16) / 16.0f);
    Seed("fnt", "generated.fnt", fnt);
    // refused (count 255) with a name line naming another texture
    std::string other = "1\nOTHER.TGA\n";
    Put32(other, 12);
    Put32(other, 255);
    // Skips the first font's two text lines, 11 bytes, and its two words, 8 bytes, so that its
    // widths and coordinates follow the new header unchanged.
    Seed("fnt", "other_name_wrong_count.fnt", other + fnt.substr(std::strlen("1\nFUZZ.TGA\n") + 8));
    SeedFiles("gfx", "demo/data/textures", {".TGA", ".PCX"});

    SeedFiles("vobs", "demo/data/presets", {".YRV"});
    // camera paths with key frames in both frames of reference
    SeedFiles("vobs", "tests/engine/camera/data", {".ZEN"});
    // modes and names go together by index; a change of order in one must be made in the other.
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE};
    const char* names[] = {"vobs_ascii.zen", "vobs_binary.zen", "vobs_binsafe.zen"};
    for (int k = 0; k < 3; ++k) {
        zCVob* vob = new zCVob;
        vob->SetVobName("SEED_VOB");
        vob->SetPositionWorld(zVEC3(1, 2, 3));
        zCVobLight* light = new zCVobLight;
        light->SetVobName("SEED_LIGHT");
        auto* mover = new zCMover;
        // Two key frames are inserted so that the ASCII text says "numKeyframes=word:2", the
        // string searched for below. With another number the search finds nothing and that seed is
        // left out in silence.
        mover->keyframeList.InsertEnd(zCMover::zTMov_Keyframe{zVEC3(0, 0, 0), zCQuat()});
        mover->keyframeList.InsertEnd(zCMover::zTMov_Keyframe{zVEC3(100, 0, 0), zCQuat()});
        zCObject* logic[] = {new zCTrigger, mover, new zCZoneZFog};
        zCArchiveStreamMemory stream;
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, modes[k], 0);
        if (arc) {
            arc->WriteObject(vob);
            arc->WriteObject(light);
            for (zCObject* o : logic)
                arc->WriteObject(o);
            // The archive is closed before the stream's data is taken, so that whatever Close
            // still writes is in the seed.
            arc->Close();
            arc->Release();
            Seed("vobs", names[k], stream.GetData());
            if (modes[k] == zARC_MODE_ASCII) {
                // the key-frame count above what the key-frame block holds
                std::string more = stream.GetData();
                const std::size_t at = more.find("numKeyframes=word:2");
                if (at != std::string::npos) {
                    // Both strings have the same length, so nothing behind the count moves; the
                    // text then announces nine key frames and holds two.
                    more.replace(at, std::strlen("numKeyframes=word:2"), "numKeyframes=word:9");
                    Seed("vobs", "mover_more_keyframes.zen", more);
                }
            }
        }
        // Outside the test for the writer, so the objects are released even when no writer could
        // be made.
        for (zCObject* o : logic)
            o->Release();
        light->Release();
        vob->Release();
    }
    // a screen effect in a save game whose fields of view no camera can take
    auto* fx = new zCVobScreenFX;
    fx->fovMorph.fovDeg = std::numeric_limits<float>::quiet_NaN();
    fx->fovMorph.visible = 1;
    // Not a number in the current field and infinity in a saved one, so the seed has both kinds of
    // float that are not finite.
    fx->fovSaved[0] = std::numeric_limits<float>::infinity();
    zCArchiveStreamMemory stream;
    if (zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, zARC_MODE_BINARY, 1)) {
        arc->WriteObject(fx);
        arc->Close();
        arc->Release();
        Seed("vobs", "screenfx_bad_fov_savegame.zen", stream.GetData());
    }
    fx->Release();
}

// A game world's save-game state with two switched-off characters and one in the tree, in
// each encoding, and its level file.
void SeedGameWorlds() {
    SeedFiles("gameworld", "demo/data/worlds", {".YRV"});
    // SaveWorld is given bare file names, which this setting sends to WORLDS; the directory is
    // created on the next line so that it exists before the first save.
    zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
    fs::create_directories(fs::path(fuzzsupport::Root()) / "WORLDS");
    auto* world = new oCWorld;
    for (const char* name : {"SEED_ACTIVE", "SEED_OFF_A", "SEED_OFF_B"}) {
        auto* npc = new oCNpc;
        npc->SetVobName(name);
        world->AddVob(npc);
        // "SEED_" is five characters long, so index 5 is the first letter after it: 'A' for the
        // active character, 'O' for the two switched off. DisableVob comes after AddVob, since the
        // character must be in the world first.
        if (name[5] == 'O') world->DisableVob(npc);
        // Gives up the reference from new; the world holds its own and keeps the character until
        // it is released.
        npc->Release();
    }
    // one object of every interactive kind, a locked chest holding an item among them
    {
        oCMobInter* mobs[] = {new oCMobInter, new oCMobContainer, new oCMobDoor, new oCMobBed,
                              new oCMobSwitch, new oCMobWheel,    new oCMobLadder, new oCMobFire,
                              new oCMobItemSlot};
        for (oCMobInter* mob : mobs) {
            mob->focusName = "SEED";
            mob->triggerTarget = "SEED_ACTIVE";
            mob->stateNum = 2;
            // The list mixes kinds with and without a lock. The cast gives null for those without,
            // and they are added as they are.
            if (auto* lock = dynamic_cast<oCMobLockable*>(mob)) {
                lock->SetLocked(1);
                lock->SetKeyInstance("ITKE_SEED");
                lock->SetPickLockStr("LRL");
            }
            if (auto* chest = dynamic_cast<oCMobContainer*>(mob)) {
                // The chest gets its contents in two ways: as a text of instance names with
                // amounts, and below as a real item object.
                chest->contains = "ITMI_SEED:3,ITFO_SEED";
                auto* item = new oCItem;
                item->SetVobName("SEED_CHEST_ITEM");
                chest->Insert(item);
                item->Release();
            }
            world->AddVob(mob);
            mob->Release();
        }
    }
    const struct {
        const char* name;
        zCWorld::zTWorldSaveMode mode;
        int binary;
    } saves[] = {{"state_ascii.yrv", zCWorld::zWLD_SAVE_GAME_STATE, 0},
                 {"state_binary.yrv", zCWorld::zWLD_SAVE_GAME_STATE, 1},
                 {"level_ascii.yrv", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0}};
    // SeedWorlds uses some of the same file names in WORLDS. Each file is read back right after it
    // is saved, so the overwriting does no harm to the seeds.
    for (const auto& sv : saves)
        if (world->SaveWorld(sv.name, sv.mode, sv.binary, 0))
            Seed("gameworld", sv.name, Host(std::string("WORLDS/") + sv.name));
    world->Release();
}

// Level states of a slot for the game's load road: a hero with an item in his inventory and in
// a slot, and a second character, in the binary and the binary-safe encoding.
void SeedGameLoads() {
    zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
    fs::create_directories(fs::path(fuzzsupport::Root()) / "WORLDS");
    auto* world = new oCWorld;
    auto* hero = new oCNpc;
    hero->SetVobName("SEED_HERO");
    world->AddVob(hero);
    auto* item = new oCItem;
    item->SetVobName("SEED_ITEM");
    hero->PutInInv(item);
    item->Release();
    hero->CreateInvSlot(zSTRING("ZS_RIGHTHAND"));
    auto* other = new oCNpc;
    other->SetVobName("SEED_OTHER");
    world->AddVob(other);
    other->Release();
    // The hero is made the player for the saves below. He keeps his reference from new until the
    // end, unlike the second character, because he is moved between saves.
    oCNpc::player = hero;
    for (const int fast : {1, 0}) {
        // With the same save call, this option picks the encoding: 1 gives the binary file and 0
        // the binary-safe one.
        zoptions->WriteBool(zOPT_SEC_INTERNAL, "zFastSaveGames", fast);
        const std::string name = fast ? "state_binary.sav" : "state_binsafe.sav";
        if (world->SaveWorld(name.c_str(), zCWorld::zWLD_SAVE_GAME_STATE, 1, 0))
            Seed("gameload", name, Host("WORLDS/" + name));
    }
    // Back to the binary encoding for the saves that follow.
    zoptions->WriteBool(zOPT_SEC_INTERNAL, "zFastSaveGames", 1);
    // Saves the world and returns the file's bytes, or an empty string when the save fails. The
    // callers then leave the seed out without a message.
    const auto save = [&](const std::string& name) {
        return world->SaveWorld(name.c_str(), zCWorld::zWLD_SAVE_GAME_STATE, 1, 0) ? Host("WORLDS/" + name)
                                                                                   : std::string();
    };
    // the hero's rotation scaled, and with no direction left
    const zMAT4 placed = hero->GetTrafoObjToWorld();
    for (const float scale : {2.0f, 0.0f}) {
        zMAT4 m = placed;
        // Covers the upper 3x3 part alone, so the position in the fourth column stays. Factor 2
        // makes the axes twice as long; factor 0 makes them all zero, a matrix that can't be
        // inverted.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] *= scale;
        hero->SetTrafoObjToWorld(m);
        const std::string name =
            scale > 0 ? "state_hero_rotation_scaled.sav" : "state_hero_rotation_singular.sav";
        if (const std::string bytes = save(name); !bytes.empty()) Seed("gameload", name, bytes);
    }
    hero->SetTrafoObjToWorld(placed);
    // an outdoor level's sky with its save-game entries, and the sky's object made longer than the
    // chunk that holds it (its size's top byte lies before its first entry, the sky's time)
    world->GetBspTree().bspTreeMode = zBSP_MODE_OUTDOOR;
    if (auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(world->GetActiveSkyControler())) {
        // An odd value, so that its four bytes are not likely to occur elsewhere in the file. The
        // search below finds the place by them.
        sky->masterTime = 0.3456789f;
        std::string bytes = save("state_outdoor_sky.sav");
        const std::string time(reinterpret_cast<const char*>(&sky->masterTime), 4);
        const std::size_t at = bytes.find(time);
        // The second test is for bytes[at - 1], which needs a byte in front of the time.
        if (at != std::string::npos && at > 0) {
            Seed("gameload", "state_outdoor_sky.sav", bytes);
            // In a little-endian size the last byte is the highest, so 0x40 there makes the size
            // at least 0x40000000, about a thousand million bytes and far above the chunk around
            // it.
            bytes[at - 1] = '\x40';
            Seed("gameload", "state_sky_chunk_damaged.sav", bytes);
        }
    }
    // The static pointer is cleared before the hero is released, so it does not outlive him.
    oCNpc::player = nullptr;
    world->RemoveVob(hero);
    hero->Release();
    world->Release();
}

// A compiled level with vobs and a waypoint network: the world file in each encoding, its
// compiled tree block alone, and the network's archive.
void SeedWorlds() {
    SeedFiles("world", "demo/data/worlds", {".YRV"});
    zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
    fs::create_directories(fs::path(fuzzsupport::Root()) / "WORLDS");
    zCWorld world;
    zCMesh* mesh = leveltest::MakeFloorMesh(3);
    leveltest::BuildLevel(world.GetBspTree(), mesh);
    // The tree built from the mesh holds on to it, so the reference from MakeFloorMesh can go at
    // once.
    mesh->Release();
    // The tree was built by direct calls, not by the world itself, so the world is marked as
    // compiled by hand before it is saved.
    world.compiled = 1;
    zCVob* parent = new zCVob;
    parent->SetVobName("SEED_PARENT");
    world.AddVob(parent);
    zCVob* child = new zCVobLight;
    child->SetVobName("SEED_LIGHT");
    // The parent is already in the world at this point, as it must be for a child to be hung under
    // it.
    world.AddVobAsChild(child, parent);
    child->Release();
    parent->Release();
    zCWayNet* net = world.GetWayNet();
    zCWaypoint* a = net->InsertWaypoint(0.f, 50.f, 0.f);
    a->SetName("WP_A");
    zCWaypoint* b = net->InsertWaypoint(100.f, 50.f, 0.f);
    b->SetName("WP_B");
    net->CreateWay(a, b);
    // The third waypoint gets no way, so the network has two joined points and one that stands
    // alone.
    net->InsertWaypoint(0.f, 50.f, 100.f)->SetName("WP_C");
    const struct {
        const char* name;
        zCWorld::zTWorldSaveMode mode;
        int binary;
    } saves[] = {{"level_ascii.yrv", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 0},
                 {"level_binsafe.yrv", zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1},
                 {"state_binary.yrv", zCWorld::zWLD_SAVE_GAME_STATE, 1}};
    for (const auto& sv : saves)
        if (world.SaveWorld(sv.name, sv.mode, sv.binary, 0)) {
            std::string bytes = Host(std::string("WORLDS/") + sv.name);
            Seed("world", sv.name, bytes);
            // a world object the archive refuses: one flipped byte in its class name
            const std::size_t at = bytes.find("zCWorld");
            if (at != std::string::npos) {
                // Index 6 is the 'd' of the class name, so the first "zCWorld" becomes "zCWorle".
                // The length stays the same, and nothing else in the file moves.
                bytes[at + 6] = 'e';
                Seed("world", std::string("flipped_") + sv.name, bytes);
            }
        }
    {
        zCFileBIN f;
        if (f.BinCreate("\\SEED.BSP") && world.GetBspTree().SaveBIN(f) && f.BinClose())
            Seed("bsp", "level.bsp", Host("SEED.BSP"));
        // A tree with nothing in it, saved the same way, as the smallest file the tree's own
        // writer makes.
        zCBspTree empty;
        zCFileBIN g;
        if (g.BinCreate("\\EMPTY.BSP") && empty.SaveBIN(g) && g.BinClose())
            Seed("bsp", "empty.bsp", Host("EMPTY.BSP"));
    }
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE};
    const char* names[] = {"waynet_ascii.zen", "waynet_binary.zen", "waynet_binsafe.zen"};
    for (int k = 0; k < 3; ++k) {
        zCArchiveStreamMemory stream;
        if (zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, modes[k], 0)) {
            // The network is written on its own, without the world around it. It still belongs to
            // the world and is not released here.
            arc->WriteObject(net);
            arc->Close();
            arc->Release();
            Seed("waynet", names[k], stream.GetData());
        }
    }
    // Written by hand in a form with waypoints and ways as strings. The one waypoint has a note in
    // brackets, the way is listed once in each direction, which makes two, and WP_B appears in the
    // ways alone.
    Seed("waynet", "waynet_old.zen",
         "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n[% zCWayNet 0 0]\n"
         "numWaypoints=int:1\nwaypoint0=string:WP_A[note]\nnumWays=int:2\nway0=string:WP_A/WP_B\n"
         "way1=string:WP_B/WP_A\n[]\n");
}

} // namespace

// Slot headers of this program and of an older version, and a statistics table.
void SeedSavegames() {
    SeedFiles("saveinfo", "tests/app/data", {".SAV"});
    // a slot's global data in BIN_SAFE, which lists a slot that has no header
    Seed("saveinfo", "slot_globals.binsafe.sav",
         ReadBytes(g_src / "tests/engine/base/data/slot_globals.binsafe.sav"));
    Seed("saveinfo", "version_1_29.sav",
         "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n[% oCSavegameInfo 0 0]\n"
         "\tTitle=string:Old\n\tTimeDay=int:1\n\tVersionMajor=int:1\n\tVersionMinor=int:29\n[]\n");
    // Starts from an empty table, before the header is asked for.
    ClearLogStatistics();
    const std::string row = "60\t0\t9\t0\t3\t120\t5\tNone\t10\t10\t40\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\n";
    // The header comes from the engine's own function, so the seeds follow its columns when these
    // change.
    Seed("logsav", "header_only.sav", LogStatisticsHeader().ToStdString());
    // The first row already ends its line, so the CR LF between the rows makes an empty line in
    // the middle of the table.
    Seed("logsav", "two_rows.sav", LogStatisticsHeader().ToStdString() + row + "\r\n" + row);
}

// Player records as the engine packs them, one with a host, and a host record on its own.
void SeedPlayerInfo() {
    zCBuffer buf;
    oCPlayerInfo player;
    player.SetName("Hero");
    player.SetReady(1);
    player.SetInstance(PLAYER_INSTANCE_MAGE);
    player.Pack(buf);
    Seed("playerinfo", "player.bin", std::string(reinterpret_cast<const char*>(buf.GetBuffer()), buf.GetSize()));
    zCNetSession session(zNET_ADDR_IP);
    // The global points at a local object. It is set before the first Init that names a host and
    // must be cleared before the function returns.
    znetSession = &session;
    zCBuffer hosted;
    oCPlayerInfo remote;
    remote.Init("Remote", zSTRING("10.0.0.5"));
    remote.Pack(hosted);
    Seed("playerinfo", "hosted_player.bin",
         std::string(reinterpret_cast<const char*>(hosted.GetBuffer()), hosted.GetSize()));
    zCBuffer host;
    zCNetHost(zSTRING("10.0.0.5")).PackToBuffer(host);
    Seed("playerinfo", "host.bin", std::string(reinterpret_cast<const char*>(host.GetBuffer()), host.GetSize()));

    // a game record with its name and two players, one reached through a host
    oCGameInfo game;
    game.Init();
    game.SetName("Valley");
    auto* local = new oCPlayerInfo;
    local->SetName("Hero");
    local->CreateDistinctPlayer();
    auto* far = new oCPlayerInfo;
    far->Init("Remote", zSTRING("10.0.0.5"));
    far->CreateDistinctPlayer();
    game.AddPlayer(local);
    game.AddPlayer(far);
    zCBuffer record;
    // The flags choose the parts that go into the record; here the name and the players.
    game.PackToBuffer(record, zGAMEINFO_NAME | zGAMEINFO_PLAYERS);
    Seed("gameinfo", "name_and_players.bin",
         std::string(reinterpret_cast<const char*>(record.GetBuffer()), record.GetSize()));
    // Run while znetSession still points at the session, which is cleared on the next line.
    game.Init();
    znetSession = nullptr;
}

// A datagram as a peer sends it: header, a number and a string.
void SeedNetMessage() {
    const std::uint32_t id = 0x50003;
    zCNetMessage m(id, 64);
    const std::uint32_t value = 42;
    m.Add(&value, 4);
    m.Add(zSTRING("hello"));
    // The data size sits at byte 5 of the header and is written there by hand after both Add
    // calls, when the final amount is known, low byte first: 10 would be 0a 00 00 00.
    std::uint8_t* size = m.GetPtr() + 5;
    const std::uint32_t dataSize = m.GetDataSize();
    for (int i = 0; i < 4; ++i) size[i] = static_cast<std::uint8_t>(dataSize >> (8 * i));
    Seed("netmessage", "number_and_string.bin", std::string(reinterpret_cast<const char*>(m.GetPtr()), m.GetSize()));
}

// A stream as a peer writes it: a message with payload, then a file message with its block,
// bytes and checksum; the file alone for the file target.
void SeedNetStream() {
    auto le = [](std::uint32_t v) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return b;
    };
    // The header is put into bytes by the engine's own ToBytes, so its layout is not repeated
    // here. dataSize is taken as given and has to match the payload the caller appends.
    auto header = [&](std::uint32_t dataSize, std::uint8_t flags) {
        zTNetMessageHeader h;
        h.id = 0x50003;
        h.dataSize = dataSize;
        h.flags = flags;
        std::uint8_t b[zNET_MSG_HEADER_SIZE];
        h.ToBytes(b);
        return std::string(reinterpret_cast<const char*>(b), sizeof b);
    };
    const std::string data = "file bytes";
    std::string file = le(static_cast<std::uint32_t>(data.size()));
    std::string name = "\\OUT\\SENT.BIN";
    // The name field has a fixed width of 260 bytes: the 13 characters of the path and 247 zero
    // bytes.
    name.resize(260, '\0');
    // The block is size 10, name, data and checksum: 4 + 260 + 10 + 4 = 278 bytes. The checksum
    // covers the data alone, not the name or the size.
    file += name + data + le(zCChecksum::GetBufferCRC32(data.data(), data.size()));
    // The first header's 5 is the length of "hello". The file message has a data size of 0,
    // because the file block follows the message and is not counted in it.
    Seed("netstream", "message_then_file.bin",
         header(5, zNET_MSGFLAG_LOG) + "hello" + header(0, zNET_MSGFLAG_LOG | zNET_MSGFLAG_FILE) + file);
    Seed("netfile", "file.bin", file);
}

// The demo's lens flare definitions as they ship (ASCII) and written again by the loader's own
// writer in BINARY.
void SeedLensFlares() {
    const std::string demo = ReadBytes(g_src / "demo/data/presets/lensflare.yrv");
    Seed("lensflare", "demo_ascii.yrv", demo);
    zoptions->SetDirString(DIR_PRESETS, "\\DATA\\PRESETS\\");
    fuzzsupport::WriteHost("DATA/PRESETS/lensflare.yrv", demo);
    zCLensFlareFX::LoadLensFlareScript();
    // Writes over the file the definitions were loaded from. The ASCII text was seeded before that
    // and is still held in demo.
    if (zCLensFlareFX::SaveLensFlareScript(1))
        Seed("lensflare", "demo_binary.yrv",
             ReadBytes(fs::path(fuzzsupport::Root()) / "DATA/PRESETS/lensflare.yrv"));
    zCLensFlareFX::ReleaseLensFlareScript();
}

// Character messages: a queue of every class in each encoding and as a save game, and each
// class packed.
void SeedNpcMessages() {
    std::vector<zCEventMessage*> msgs = {
        new oCMsgMovement(oCMsgMovement::EV_GOROUTE, zSTRING("WP_MARKET")),
        new oCMsgMovement(oCMsgMovement::EV_GOTOVOB, new zCVob),
        new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 3, 1),
        new oCMsgAttack(oCMsgAttack::EV_ATTACKLEFT, 2, 1),
        new oCMsgUseItem(oCMsgUseItem::EV_DRINK, nullptr),
        new oCMsgState(oCMsgState::EV_SETTIME, 12),
        new oCMsgManipulate(oCMsgManipulate::EV_USEMOB, zSTRING("BENCH"), 1),
        new oCMsgConversation(oCMsgConversation::EV_PLAYANISOUND, zSTRING("T_TALK"), zSTRING("Hello")),
        new oCMsgMagic(oCMsgMagic::EV_OPEN, 3, 1),
        new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE),
    };
    // The vob was made inside the message list, so its pointer is fetched back from the second
    // message to be released at the end. That message must stay at index 1, or the cast and the
    // pointer are wrong.
    zCVob* target = static_cast<oCMsgMovement*>(msgs[1])->targetVob;
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE};
    const char* names[] = {"messages_ascii", "messages_binary", "messages_binsafe"};
    for (int k = 0; k < 3; ++k)
        for (int saveGame = 0; saveGame < 2; ++saveGame) {
            zCArchiveStreamMemory stream;
            zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, modes[k], saveGame);
            if (!arc) continue;
            for (zCEventMessage* m : msgs)
                arc->WriteObject(m);
            arc->Close();
            arc->Release();
            Seed("npcmsg", std::string(names[k]) + (saveGame ? "_save.zen" : ".zen"), stream.GetData());
        }
    int n = 0;
    for (zCEventMessage* m : msgs) {
        // The buffer is made 256 bytes large, so the seed is cut at GetPos, the end of what was
        // packed, and not at the buffer's size.
        zCBuffer buffer(256);
        m->PackToBuffer(buffer, nullptr);
        Seed("npcmsg", "packed_" + std::to_string(n++) + ".bin",
             std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPos()));
        // Released only here, after the archives and the packed form, since both loops use the
        // same messages.
        m->Release();
    }
    target->Release();
}

// A character's AI state packed for the network and archived as a save game writes it; and the
// told infos of a save game, one name the fuzz target's parser knows and one it does not.
void SeedStatesAndInfos() {
    oCNpc* npc = new oCNpc;
    zCBuffer buffer(1024);
    npc->state.PackState(buffer);
    Seed("aistate", "packed.bin", std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPos()));
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_BINARY_SAFE};
    for (zTArchiveMode mode : modes) {
        const char* suffix = mode == zARC_MODE_ASCII ? "_ascii.zen" : "_binsafe.zen";
        {
            zCArchiveStreamMemory stream;
            zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, mode, 1);
            if (!arc) continue;
            // Calls Archive directly instead of WriteObject, so the entries stand in the file
            // without an object around them.
            npc->state.Archive(*arc);
            arc->Close();
            arc->Release();
            Seed("aistate", std::string("state") + suffix, stream.GetData());
        }
        zCArchiveStreamMemory stream;
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, mode, 1);
        if (!arc) continue;
        // Must be the number of Told and InstName pairs that follow.
        arc->WriteInt("NumOfEntries", 2);
        arc->WriteBool("Told", 1);
        arc->WriteString("InstName", "I_ONE");
        arc->WriteBool("Told", 0);
        arc->WriteString("InstName", "I_UNKNOWN");
        arc->Close();
        arc->Release();
        Seed("infos", std::string("told") + suffix, stream.GetData());
        // an entry naming a character's instance, which is no info
        zCArchiveStreamMemory wrong;
        zCArchiver* w = zarcFactory.CreateArchiverWrite(&wrong, mode, 1);
        if (!w) continue;
        w->WriteInt("NumOfEntries", 1);
        w->WriteBool("Told", 1);
        w->WriteString("InstName", "PC_HERO");
        w->Close();
        w->Release();
        Seed("infos", std::string("told_of_another_class") + suffix, wrong.GetData());
    }
    npc->Release();
}

// Pack strings as the inventory writes them, and an inventory's entries of a save game.
void SeedPackStrings() {
    Seed("packstring", "plain.txt", "ITMI_GOLD:150,ITLSTORCH:1E");
    // Covers an empty entry at the start and in the middle, an amount followed by a letter, a
    // colon with no amount, and a name with no colon.
    Seed("packstring", "damaged.txt", ",P:1,,Q:12E,R:,S");
    // a character's instance among the items
    Seed("packstring", "character_among_items.txt", "PC_HERO:1,ITMI_GOLD:10");
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY_SAFE}) {
        zCArchiveStreamMemory stream;
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, mode, 1);
        if (!arc) continue;
        arc->WriteString("packed", "ITMI_GOLD:5");
        arc->WriteGroupBegin("contents");
        arc->WriteInt("itemCount", 1);
        // A null object is written in the item's place, so the count says one while the entry
        // holds nothing.
        arc->WriteObject("item0", nullptr);
        arc->WriteGroupEnd("contents");
        arc->Close();
        arc->Release();
        Seed("packstring", mode == zARC_MODE_ASCII ? "inventory_ascii.zen" : "inventory_binsafe.zen",
             stream.GetData());
    }
}

// Cutscene files: the example of the format document as it stands, and the cutscene it holds
// written again in the binary encodings and as a save game.
void SeedCutscenes() {
    const std::string doc = ReadBytes(g_src / "docs/formats/cutscene.md");
    const std::size_t start = doc.find("```\nYorvan Archive\n");
    // When the opening fence is missing, end takes the same "not found" value, so the one test
    // below covers a missing start and a missing end.
    const std::size_t end = start == std::string::npos ? start : doc.find("\n```", start + 4);
    if (end == std::string::npos) {
        std::fprintf(stderr, "fuzz_seeds: docs/formats/cutscene.md holds no example\n");
        return;
    }
    // the classes the example names, kept in this program by use
    for (const zCClassDef* cls : {&oCCSProps::classDef, &zCCSCamera_EventMsg::classDef})
        if (cls->GetClassName().IsEmpty()) return;
    // Skips the fence and its line feed, 4 characters, and keeps the line feed before the closing
    // fence. With start 100 and end 300 it takes 197 characters, from 104 to 300.
    const std::string example = doc.substr(start + 4, end - start - 3);
    Seed("cutscene", "example_ascii.cs", example);
    zCArchiveStreamMemory in(example.data(), example.size());
    zCArchiver* reader = zarcFactory.CreateArchiverRead(&in);
    zCObject* cutscene = reader ? reader->ReadObject(nullptr) : nullptr;
    if (reader) {
        reader->Close();
        reader->Release();
    }
    if (!cutscene) return;
    const zTArchiveMode modes[] = {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE, zARC_MODE_ASCII};
    const char* names[] = {"example_binary", "example_binsafe", "example_ascii"};
    // Five files come out: both binary encodings with and without the save-game flag, and ASCII
    // with it.
    for (int k = 0; k < 3; ++k)
        for (int saveGame = 0; saveGame < 2; ++saveGame) {
            if (k == 2 && !saveGame) continue; // the document's own text
            zCArchiveStreamMemory stream;
            zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, modes[k], saveGame);
            if (!arc) continue;
            arc->WriteObject(cutscene);
            arc->Close();
            arc->Release();
            Seed("cutscene", std::string(names[k]) + (saveGame ? "_save.cs" : ".cs"), stream.GetData());
        }
    cutscene->Release();
}

// The object written in the mode, with or without the save-game flag.
std::string ArchiveBytes(zCObject* obj, zTArchiveMode mode, int saveGame) {
    // Gives an empty string when no writer can be made, which Seed then reports. The object is not
    // released here and stays with the caller.
    zCArchiveStreamMemory stream;
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, mode, saveGame);
    if (!arc) return std::string();
    arc->WriteObject(obj);
    arc->Close();
    arc->Release();
    return stream.GetData();
}

// The demo's output-unit library as it is written by hand and as the engine writes it again;
// running cutscenes as save games hold them: the format document's cutscene as a context and
// one of the library's lines, in every encoding.
void SeedOutputUnitsAndContexts() {
    const std::string csl = ReadBytes(g_src / "demo/data/scripts/content/cutscene/ou.csl");
    Seed("oulib", "demo_ou.csl", csl);
    auto* lib = new zCCSLib;
    zCArchiveStreamMemory in(csl.data(), csl.size());
    zCArchiver* reader = zarcFactory.CreateArchiverRead(&in);
    // ReadObject is given an object to fill and returns it on success, so comparing the pointers
    // tells that the library was read into lib itself.
    const bool read = reader && reader->ReadObject(lib) == lib;
    if (reader) {
        reader->Close();
        reader->Release();
    }
    // An empty library is refused too, because unit 0 is used further down for the running line
    // and the manager.
    if (!read || lib->GetNum() == 0) {
        std::fprintf(stderr, "fuzz_seeds: the demo's ou.csl was not read\n");
        lib->Release();
        return;
    }
    Seed("oulib", "demo_ou_binsafe.bin", ArchiveBytes(lib, zARC_MODE_BINARY_SAFE, 0));
    Seed("oulib", "demo_ou_binary.bin", ArchiveBytes(lib, zARC_MODE_BINARY, 0));

    const std::string doc = ReadBytes(g_src / "docs/formats/cutscene.md");
    const std::size_t start = doc.find("```\nYorvan Archive\n");
    const std::size_t end = start == std::string::npos ? start : doc.find("\n```", start + 4);
    const std::string example = end == std::string::npos ? std::string() : doc.substr(start + 4, end - start - 3);
    Seed("cscontext", "example_ascii.cs", example);
    auto* ctx = new zCCSCutsceneContext;
    zCArchiveStreamMemory exampleIn(example.data(), example.size());
    reader = zarcFactory.CreateArchiverRead(&exampleIn);
    const bool readExample = reader && reader->ReadObject(ctx) == ctx;
    if (reader) {
        reader->Close();
        reader->Release();
    }
    auto* line = new zCCSCutsceneContext(lib->GetOU(0), 0, 1);
    const zTArchiveMode modes[] = {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE, zARC_MODE_ASCII};
    const char* names[] = {"binary", "binsafe", "ascii"};
    for (int k = 0; k < 3; ++k) {
        // Without a readable example these files are left out, while the line's files, which need
        // the library alone, are still written.
        if (readExample) Seed("cscontext", std::string("example_") + names[k] + "_save.cs", ArchiveBytes(ctx, modes[k], 1));
        Seed("cscontext", std::string("line_") + names[k] + "_save.cs", ArchiveBytes(line, modes[k], 1));
    }
    // a history pool of one entry and a player with the line running, as a save game holds them
    auto* man = new zCCSManager;
    // The manager gets the library's first unit, so that the player can start unit 0 below.
    man->LibAddOU(lib->GetOU(0));
    zSTRING once("ONCE");
    auto* onceCtx = man->CreateNewCutscene(once);
    zCCSPlayer* player = man->CreateCutscenePlayer(nullptr);
    zCCSCutsceneContext* running = player->StartOutputUnit(0, nullptr);
    for (int k = 0; k < 3; ++k) {
        Seed("csstate", std::string("pool_") + names[k] + ".sav", ArchiveBytes(man, modes[k], 1));
        if (running) Seed("csstate", std::string("player_") + names[k] + ".sav", ArchiveBytes(player, modes[k], 1));
    }
    // The running line is ended before the player is released. The library goes last, after
    // everything that was made from its unit.
    player->ResetCutscenePlayer();
    player->Release();
    if (onceCtx) onceCtx->Release();
    man->Release();
    line->Release();
    ctx->Release();
    lib->Release();
}

// The missions and the quest log as "savedat.sav" holds them: a mission of the fuzz target's
// script with two status records, one of a name the script lacks, and a log of two topics.
void SeedQuests() {
    auto* topic = new oCLogTopic("Aldo's Tools", zELogSection_Missions);
    topic->m_enuStatus = zELogTopicStatus_Running;
    topic->AddEntry("first");
    topic->AddEntry("second");
    oCLogManager log;
    log.Insert(topic);
    log.Insert(new oCLogTopic("A note", zELogSection_Notes));
    for (zTArchiveMode mode : {zARC_MODE_BINARY_SAFE, zARC_MODE_BINARY}) {
        zCArchiveStreamMemory stream;
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, mode, 1);
        if (!arc) continue;
        // Two entries, one for each name in the loop below. The mission the script lacks comes
        // first, so a reader has to get past its whole record to reach the known one.
        arc->WriteInt("NumOfEntries", 2);
        for (const char* name : {"MIS_GONE", "MIS_ONE"}) {
            arc->WriteString("name", name);
            arc->WriteInt("ID", 1);
            arc->WriteBool("Av", 1);
            // Matches the inner loop's two records, with start times 0 and 1000. The StatusIndex
            // of 1 written after them then points at the second record.
            arc->WriteInt("NumInList", 2);
            for (int i = 0; i < 2; ++i) {
                arc->WriteInt("VobIDL", i);
                arc->WriteInt("StatusL", 3);
                arc->WriteFloat("startTimeL", 1000.0f * i);
            }
            arc->WriteInt("StatusIndex", 1);
        }
        // The log writes itself straight behind the missions in the same archive, so a reader must
        // take the missions first.
        log.Archive(*arc);
        arc->Close();
        arc->Release();
        Seed("quest", mode == zARC_MODE_BINARY ? "quest_binary.sav" : "quest_binsafe.sav", stream.GetData());
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    g_out = argv[1];
    // Runs before the seed functions, which use the scratch root and zoptions that it sets up.
    fuzzsupport::Init();
    SeedFiles("archive", "tests/engine/base/data", {".YRV", ".SAV"});
    SeedScripts();
    SeedMeshes();
    SeedQuake();
    SeedTextures();
    SeedMorph();
    SeedFiles("asc", "demo/data/anims", {".ASC"});
    SeedOptions();
    SeedVolumes();
    SeedModels();
    SeedUiAndVobs();
    SeedSavegames();
    SeedPlayerInfo();
    SeedNetMessage();
    SeedNetStream();
    SeedWorlds();
    SeedGameWorlds();
    SeedGameLoads();
    SeedLensFlares();
    SeedNpcMessages();
    SeedPackStrings();
    SeedStatesAndInfos();
    SeedCutscenes();
    SeedOutputUnitsAndContexts();
    SeedQuests();
    std::error_code ec;
    // Comes last, since the seeds are read back from files below this directory. With the error
    // code passed in, a failure to delete neither throws nor changes the exit code.
    fs::remove_all(fuzzsupport::Root(), ec);
    return 0;
}
