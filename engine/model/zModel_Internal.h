#pragma once
// Helpers shared by the model files' readers and writers.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/base/zstring.h"
#include "engine/mesh/zFile3d.h"

#include <memory>

namespace zmodel_detail {

// Name and extension without directories.
inline zSTRING FilePart(const zSTRING& name) {
    const std::string s = name.ToStdString();
    const std::size_t cut = s.find_last_of("\\/");
    return zSTRING(cut == std::string::npos ? s.c_str() : s.c_str() + cut + 1);
}
// Without directories and extension.
inline zSTRING BaseName(const zSTRING& name) {
    std::string s = FilePart(name).ToStdString();
    const std::size_t dot = s.find_last_of('.');
    if (dot != std::string::npos) s.resize(dot);
    return zSTRING(s.c_str());
}
inline zSTRING Upper(zSTRING s) {
    s.Upper();
    return s;
}
inline bool ChangeDir(int dir) {
    return zoptions && zoptions->ChangeDir(dir);
}
inline zSTRING DirString(int dir) {
    return zoptions ? zoptions->GetDirString(dir) : zSTRING();
}

// Whether compiled data stamped with date may be used: 1 for an empty name, a source that is
// not found below the file system's root, or one not newer than the stamp.
inline int SourceIsNotNewer(const zDATE& date, const zSTRING& sourceName) {
    if (sourceName.IsEmpty()) return 1;
    zPATH path;
    if (path.SearchFile(sourceName, zSTRING("\\"), true) != 0) return 1;
    std::unique_ptr<zFILE> src(zfactory ? zfactory->CreateZFile(path.GetPath())
                                        : new zFILE_VDFS(path.GetPath()));
    zFILE_STATS stats;
    if (!src || src->GetStats(stats) != zFILE_OK) return 1;
    return date < stats.modifyDate ? 0 : 1;
}

// Writes a source stamp as SourceIsNotNewer reads it back: the date of the source found below
// the file system's root (zero when it is not found), then the name. Compiled model files are
// written with the compiled directory current, below which no source lies.
inline void WriteSourceStamp(zCFileBIN& f, const zSTRING& sourceName) {
    zDATE date;
    if (!sourceName.IsEmpty()) {
        zPATH path;
        if (path.SearchFile(sourceName, zSTRING("\\"), true) == 0) {
            std::unique_ptr<zFILE> src(zfactory ? zfactory->CreateZFile(path.GetPath())
                                                : new zFILE_VDFS(path.GetPath()));
            zFILE_STATS stats;
            if (src && src->GetStats(stats) == zFILE_OK) date = stats.modifyDate;
        }
    }
    f.BinWriteInt(static_cast<std::int32_t>(date.year));
    f.BinWriteWord(date.month), f.BinWriteWord(date.day), f.BinWriteWord(date.hour);
    f.BinWriteWord(date.minute), f.BinWriteWord(date.second), f.BinWriteWord(0);
    f.BinWriteString(sourceName);
}

// Reads a box (minimum then maximum).
inline bool ReadBox(zCFileBIN& f, zTBBox3D& b) {
    float v[6];
    for (float& x : v)
        if (!f.BinReadFloat(x)) return false;
    b.mins = zVEC3(v[0], v[1], v[2]);
    b.maxs = zVEC3(v[3], v[4], v[5]);
    return true;
}
inline void WriteBox(zCFileBIN& f, const zTBBox3D& b) {
    f.BinWriteFloat(b.mins.x), f.BinWriteFloat(b.mins.y), f.BinWriteFloat(b.mins.z);
    f.BinWriteFloat(b.maxs.x), f.BinWriteFloat(b.maxs.y), f.BinWriteFloat(b.maxs.z);
}
inline bool ReadVec(zCFileBIN& f, zVEC3& v) {
    return f.BinReadFloat(v.x) && f.BinReadFloat(v.y) && f.BinReadFloat(v.z);
}
inline bool ReadMat(zCFileBIN& f, zMAT4& m) {
    for (int r = 0; r < 4; ++r)
        if (!f.BinReadFloat(m[r].x) || !f.BinReadFloat(m[r].y) || !f.BinReadFloat(m[r].z) ||
            !f.BinReadFloat(m[r].w))
            return false;
    return true;
}
inline void WriteMat(zCFileBIN& f, const zMAT4& m) {
    for (int r = 0; r < 4; ++r)
        f.BinWriteFloat(m[r].x), f.BinWriteFloat(m[r].y), f.BinWriteFloat(m[r].z), f.BinWriteFloat(m[r].w);
}

} // namespace zmodel_detail
