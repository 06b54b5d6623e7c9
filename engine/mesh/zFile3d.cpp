/*
 * Frames data as little-endian chunks over a zFILE and reads them back. A writer calls BinCreate
 * or BinSetFile, then BinStartChunk and the value writers, and ends with BinClose, which patches
 * the last length. A reader calls BinOpen, then repeats BinOpenChunk, the value readers and
 * BinSkipChunk until BinEof holds. Writing keeps its place in chunkStartPos and reading in
 * nextChunkPos. A failed write is only remembered in writeFailed, and BinClose decides by it what
 * becomes of a created file.
 */
#include "engine/mesh/zFile3d.h"

#include "engine/base/zError.h"
#include "engine/base/zObject.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Values are split into bytes by shifting, so the file has the same layout whatever the byte order
// of the machine: 0x1234 is stored as 34 12.
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to 32 unsigned bits before the shift. As a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The caller owns the new object. Without zfactory, a zFILE_VDFS is made directly, so names can be
// used without the factory too.
zFILE* NewFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

} // namespace

// ---- files ---------------------------------------------------------------------------------

zCFileBIN::zCFileBIN() = default;

zCFileBIN::zCFileBIN(const zSTRING& name) {
    file = NewFile(name);
}

zCFileBIN::~zCFileBIN() {
    if (file) BinClose();
}

void zCFileBIN::ReleaseFile() {
    if (!file) return;
    if (!externalFile) {
        file->Close();
        delete file;
    }
    file = nullptr;
    externalFile = 0;
    replaceName.Clear();
}

int zCFileBIN::BinCreate(const zSTRING& name) {
    // This has to come first: closing clears replaceName through ReleaseFile, so the name set
    // below would be lost if the old file were closed later.
    if (file) BinClose();
    std::unique_ptr<zFILE> target(NewFile(name));
    if (target && !target->GetFile().IsEmpty()) replaceName = target->GetSpelledPath();
    target.reset();
    chunkStartPos = -1;
    nextChunkPos = -1;
    externalFile = 0;
    writeFailed = false;
    discarded = false;
    cachedSize = -1;
    if (replaceName.IsEmpty()) {
        zerr.Warning("D: BIN: cannot create the file " + name);
        writeFailed = true;
        return 0;
    }
    file = NewFile(replaceName + ".tmp~");
    file->ParentDirCreate(); // a fresh installation has no compiled-files directories yet
    if (file->Create() != zFILE_OK) {
        zerr.Warning("D: BIN: cannot create the file " + name);
        // The file object stays attached after this failure. With writeFailed set, the next
        // BinClose takes its failure path and moves nothing over the target.
        writeFailed = true;
        return 0;
    }
    return 1;
}

int zCFileBIN::BinOpen(const zSTRING& name) {
    if (!name.IsEmpty()) {
        if (file) BinClose();
        file = NewFile(name);
    }
    chunkStartPos = -1;
    nextChunkPos = -1;
    cachedSize = -1;
    if (!file) return 0;
    return file->Open(false) == zFILE_OK ? 1 : 0;
}

bool zCFileBIN::BinExists() {
    return file && file->Exists();
}

void zCFileBIN::BinSetFile(zFILE* f) {
    // Handing in the file already held does not close it; only the framing and the error state
    // start afresh.
    if (file && file != f) BinClose();
    file = f;
    chunkStartPos = -1;
    nextChunkPos = -1;
    externalFile = 1;
    replaceName.Clear();
    writeFailed = false;
    discarded = false;
    cachedSize = -1;
}

int zCFileBIN::BinClose() {
    if (!file) return 0;
    // The length is patched while the file is still open, since the patch seeks and writes through
    // it.
    if (chunkStartPos != -1) PatchOpenChunk();
    int ok = 1;
    if (!externalFile && !replaceName.IsEmpty()) {
        // a compiled file is put in place only when it is complete
        const bool closed = file->Close() == zFILE_OK;
        if (writeFailed || !closed) {
            // A discarded file whose close worked is dropped without a message here, but a failing
            // close is logged in both cases.
            if (!discarded || !closed)
                zerr.Fault("D: BIN: the file could not be written completely: " + replaceName);
            ok = 0;
        } else if (!file->FileMove(replaceName)) {
            zerr.Fault("D: BIN: the file could not be put in place: " + replaceName);
            ok = 0;
        }
        // The temporary file is removed before ReleaseFile, which deletes the object needed for
        // that.
        if (!ok) file->FileDelete();
    }
    ReleaseFile();
    chunkStartPos = -1;
    nextChunkPos = -1;
    cachedSize = -1;
    return ok;
}

long zCFileBIN::FileSize() {
    if (cachedSize < 0) cachedSize = file ? file->Size() : 0;
    return cachedSize;
}

void zCFileBIN::Wrote(long expected, long written) {
    // The measured size no longer holds after a write, so the next FileSize asks the file again.
    // writeFailed is only set here, so a later good write cannot hide an earlier short one.
    cachedSize = -1;
    if (written != expected) writeFailed = true;
}

// ---- writing --------------------------------------------------------------------------------

void zCFileBIN::PatchOpenChunk() {
    const long end = file->Pos();
    std::uint8_t len[4];
    // The six header bytes do not count. A chunk that starts at 100 and ends at 130 gets the
    // length 24, written at offset 102 behind the id. The seek back to the end lets the following
    // writes append.
    PutU32(len, static_cast<std::uint32_t>(end - chunkStartPos - 6));
    if (file->Seek(chunkStartPos + 2) != zFILE_OK) writeFailed = true;
    Wrote(4, file->Write(len, 4));
    if (file->Seek(end) != zFILE_OK) writeFailed = true;
}

void zCFileBIN::BinStartChunk(std::uint16_t id) {
    if (!file) return;
    if (chunkStartPos != -1) PatchOpenChunk();
    chunkStartPos = file->Pos();
    std::uint8_t hdr[6] = {};
    PutU16(hdr, id);
    Wrote(6, file->Write(hdr, 6));
}

void zCFileBIN::BinEndChunk() {
    if (file && chunkStartPos != -1) PatchOpenChunk();
}

void zCFileBIN::BinWrite(const void* data, long size) {
    if (!file || size <= 0) return;
    Wrote(size, file->Write(data, size));
}

void zCFileBIN::BinWriteInt(std::int32_t v) {
    std::uint8_t b[4];
    PutU32(b, static_cast<std::uint32_t>(v));
    BinWrite(b, 4);
}

void zCFileBIN::BinWriteFloat(float v) {
    std::uint32_t u;
    // The bit pattern is copied rather than the value converted, so BinReadFloat gets back exactly
    // the same float.
    std::memcpy(&u, &v, 4);
    std::uint8_t b[4];
    PutU32(b, u);
    BinWrite(b, 4);
}

void zCFileBIN::BinWriteWord(std::uint16_t v) {
    std::uint8_t b[2];
    PutU16(b, v);
    BinWrite(b, 2);
}

void zCFileBIN::BinWriteByte(std::uint8_t v) {
    BinWrite(&v, 1);
}

void zCFileBIN::BinWriteString(const zSTRING& s) {
    BinWrite(s.ToChar(), s.Length());
    BinWriteByte('\n');
}

int zCFileBIN::BinWriteSrcFileStats(const zSTRING& sourceName) {
    zDATE date;
    if (!sourceName.IsEmpty()) {
        zPATH path;
        if (path.SearchFile(sourceName, zSTRING(), true) == 0) {
            std::unique_ptr<zFILE> src(NewFile(path.GetPath()));
            zFILE_STATS stats;
            if (src && src->GetStats(stats) == zFILE_OK) date = stats.modifyDate;
        }
    }
    // The fields fill the first 14 bytes and the last two stay zero. BinReadSrcFileStats reads the
    // same offsets, so both must change together.
    std::uint8_t b[16] = {};
    PutU32(b, date.year);
    PutU16(b + 4, date.month);
    PutU16(b + 6, date.day);
    PutU16(b + 8, date.hour);
    PutU16(b + 10, date.minute);
    PutU16(b + 12, date.second);
    BinWrite(b, 16);
    BinWriteString(sourceName);
    return 1;
}

// ---- reading --------------------------------------------------------------------------------

bool zCFileBIN::BinOpenChunk(std::uint16_t& id, std::int32_t& length) {
    if (!file) {
        id = 0;
        return false;
    }
    const long pos = file->Pos();
    const long size = FileSize();
    std::uint8_t hdr[6];
    if (size - pos < 6 || file->Read(hdr, 6) != 6) {
        // the end of the file, or a header cut off by it
        id = 0;
        nextChunkPos = std::max(size, pos);
        return false;
    }
    id = GetU16(hdr);
    const std::uint32_t len = GetU32(hdr + 2);
    // The caller's length is capped at the largest signed 32-bit value, while nextChunkPos is
    // computed from the full length read.
    length =
        static_cast<std::int32_t>(std::min<std::uint32_t>(len, std::numeric_limits<std::int32_t>::max()));
    nextChunkPos = pos + 6 + static_cast<long>(len); // 64-bit: a huge length cannot wrap
    return true;
}

bool zCFileBIN::BinEof() {
    // Before the first BinOpenChunk the position is -1, which is below a size of 0. A loop over an
    // empty file therefore enters once, and BinOpenChunk then moves the position to the end.
    return !file || nextChunkPos >= FileSize();
}

void zCFileBIN::BinSkipChunk() {
    if (file && nextChunkPos >= 0 && nextChunkPos < FileSize()) file->Seek(nextChunkPos);
}

long zCFileBIN::BinChunkRemaining() {
    if (!file || nextChunkPos < 0) return 0;
    // a chunk whose length runs past the file has only the file's bytes
    return std::max(0L, std::min(nextChunkPos, FileSize()) - file->Pos());
}

bool zCFileBIN::BinRead(void* data, long size) {
    if (size <= 0) return true;
    if (!file) return false;
    if (FileSize() - file->Pos() < size) {
        // A value that is cut off leaves the file at its end, so the reads after it fail as well
        // instead of picking up the leftover bytes.
        file->Seek(FileSize());
        return false;
    }
    return file->Read(data, size) == size;
}

bool zCFileBIN::BinReadInt(std::int32_t& v) {
    std::uint8_t b[4];
    if (!BinRead(b, 4)) return false;
    v = static_cast<std::int32_t>(GetU32(b));
    return true;
}

bool zCFileBIN::BinReadFloat(float& v) {
    std::uint8_t b[4];
    if (!BinRead(b, 4)) return false;
    const std::uint32_t u = GetU32(b);
    std::memcpy(&v, &u, 4);
    return true;
}

bool zCFileBIN::BinReadWord(std::uint16_t& v) {
    std::uint8_t b[2];
    if (!BinRead(b, 2)) return false;
    v = GetU16(b);
    return true;
}

bool zCFileBIN::BinReadByte(std::uint8_t& v) {
    return BinRead(&v, 1);
}

bool zCFileBIN::BinReadString(zSTRING& s) {
    if (!file) return false;
    zSTRING line;
    if (file->Read(line) != zFILE_OK) return false; // no character was left
    int n = line.Length();
    // Strips a whole run of line ends, so a line ending in carriage return and line feed loses
    // both.
    while (n > 0 &&
           (line[static_cast<std::size_t>(n - 1)] == '\n' || line[static_cast<std::size_t>(n - 1)] == '\r'))
        --n;
    s = n == line.Length() ? line : line.Copied(0, static_cast<unsigned long>(n));
    return true;
}

bool zCFileBIN::BinReadSrcFileStats(zDATE& date, zSTRING& sourceName) {
    std::uint8_t b[16];
    if (!BinRead(b, 16)) return false;
    date.year = GetU32(b);
    date.month = GetU16(b + 4);
    date.day = GetU16(b + 6);
    date.hour = GetU16(b + 8);
    date.minute = GetU16(b + 10);
    date.second = GetU16(b + 12);
    date.unused = 0;
    return BinReadString(sourceName);
}

int zCFileBIN::S_SourceIsNotNewer(const zDATE& date, const zSTRING& sourceName) {
    if (sourceName.IsEmpty()) return 1;
    zPATH path;
    if (path.SearchFile(sourceName, zSTRING(), true) != 0) return 1;
    std::unique_ptr<zFILE> src(NewFile(path.GetPath()));
    zFILE_STATS stats;
    if (!src || src->GetStats(stats) != zFILE_OK) return 1;
    // Only a source with a strictly later date counts as newer; equal dates keep the compiled data
    // in use.
    if (stats.modifyDate == date || stats.modifyDate < date) return 1;
    return 0;
}

int zCFileBIN::BinReadCompareSrcFileStats() {
    zDATE date;
    zSTRING name;
    // A stamp that is cut off counts as usable, the same answer as for a source that cannot be
    // found.
    if (!BinReadSrcFileStats(date, name)) return 1;
    return S_SourceIsNotNewer(date, name);
}

// ---- byte source ----------------------------------------------------------------------------

bool zCFileBINSource::Read(void* data, std::size_t size) {
    // BinRead checks only against the end of the file, so the chunk's end is tested here. A read
    // that would cross into the next chunk fails and moves nothing.
    if (static_cast<std::size_t>(m_file.BinChunkRemaining()) < size) return false;
    return m_file.BinRead(data, static_cast<long>(size));
}

std::size_t zCFileBINSource::GetRemaining() const {
    return static_cast<std::size_t>(m_file.BinChunkRemaining());
}
