#pragma once
// Shared set-up of the loader fuzz targets: a quiet log whose fatal errors return, a scratch
// installation as the file system's root (one per process, under the system's temporary
// directory) with a directory table, and the write of one input into it.

#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <random>
#include <system_error>
#include <vector>

namespace fuzzsupport {

// The scratch root once made (a plain pointer: nothing to destroy at exit).
inline const std::filesystem::path*& MadeRoot() {
    static const std::filesystem::path* made = nullptr;
    return made;
}

// Removes the scratch root when one was made: at the end of a run that ends normally, and from a
// child that ends by _exit (a crash leaves it to look at).
inline void RemoveRoot() {
    if (const std::filesystem::path* p = MadeRoot()) {
        std::error_code ec;
        std::filesystem::remove_all(*p, ec);
    }
}

// Host path of the scratch root (created on the first call).
inline const std::string& Root() {
    static const std::string root = [] {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::temp_directory_path(ec) /
                                  ("korvad-fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(p, ec);
        std::filesystem::create_directories(p, ec);
        MadeRoot() = new std::filesystem::path(p);
        std::atexit(RemoveRoot);
        return p.string();
    }();
    return root;
}

// Writes bytes to a file below the root ("/" separators; directories made on the way).
inline void WriteHost(const std::string& rel, const void* data, std::size_t size) {
    std::filesystem::path p = std::filesystem::path(Root()) / rel;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    zFILE::FlushDirectoryCache();
}
inline void WriteHost(const std::string& rel, const std::string& bytes) {
    WriteHost(rel, bytes.data(), bytes.size());
}

inline void RemoveHost(const std::string& rel) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(Root()) / rel, ec);
    zFILE::FlushDirectoryCache();
}

// Once per process: the log says nothing and a fatal line returns to the loader (as in the
// tests), the root is the scratch directory and the options hold the usual directories.
inline void Init() {
    static bool done = false;
    if (done) return;
    done = true;
    zerr.SetTarget(0);
    zerr.SetFilterLevel(-1);
    zerr.SetExitHandler([] {});
    zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
    zFILE::SetRootDirectory(zSTRING(Root().c_str()));
    if (!zoptions) zoptions = new zCOption();
    zoptions->Init("", false);
    zoptions->SetDirString(DIR_SYSTEM, "\\SYSTEM\\");
    zoptions->SetDirString(DIR_DATA, "\\DATA\\");
    zoptions->SetDirString(DIR_ANIMS, "\\ANIMS\\");
    zoptions->SetDirString(DIR_COMPILED_ANIMS, "\\ANIMS\\_COMPILED\\");
    zoptions->SetDirString(DIR_MESHES, "\\MESHES\\");
    zoptions->SetDirString(DIR_COMPILED_MESHES, "\\COMPILED\\");
    zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
    zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
    zoptions->SetDirString(DIR_TEX, "\\TEXTURES\\");
    zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\TEXTURES\\_COMPILED\\");
    for (const char* d : {"SYSTEM", "DATA", "ANIMS/_COMPILED", "MESHES", "COMPILED", "SCRIPTS/_COMPILED",
                          "TEXTURES/_COMPILED"})
        std::filesystem::create_directories(std::filesystem::path(Root()) / d);
    zFILE::FlushDirectoryCache();
}

// The object written again into a memory archive of that mode (the writer's paths of a loaded
// object).
inline void WriteAgain(zCObject* obj, zTArchiveMode mode, int saveGame) {
    if (zCArchiver* out = zarcFactory.CreateArchiverWrite(mode, saveGame, 0)) {
        out->WriteObject(obj);
        out->Close();
        out->Release();
    }
}

// Every top-level object of the bytes read as an archive (at most 64), each with the reference
// the caller releases; none when the archive is refused.
inline std::vector<zCObject*> ReadArchiveObjects(const std::uint8_t* data, std::size_t size) {
    std::vector<zCObject*> objects;
    zCArchiveStreamMemory stream(data, size);
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0);
    if (!arc) return objects;
    for (int n = 0; n < 64 && !arc->EndOfArchive(); ++n) {
        zCObject* o = arc->ReadObject();
        if (!o) break;
        objects.push_back(o);
    }
    arc->Close();
    arc->Release();
    return objects;
}

} // namespace fuzzsupport
