#pragma once
// The chunked binary file in which every compiled mesh, morph-mesh and model file is stored
// (and the compiled spatial tree and level mesh inside world files). A file is a flat run of
// chunks: u16 id, u32 length of the data after the 6-byte header, then the data. Chunks do
// not nest: starting a chunk ends the open one, whose length is patched then.
//
// Chunk-id ranges of the compiled formats (a new format takes a free range):
//   0xA000-0xA090 model animations          0xB000-0xB060 compiled meshes
//   0xB100-0xB1FF progressive meshes        0xC000-0xC0FF compiled spatial tree
//   0xD000-0xD040 model mesh libraries      0xD100-0xD120 model hierarchies
//   0xE000-0xE030 morph meshes              0xE100-0xE110 soft skins
//   0xF000-0xF5FF and 0xFFFF compiled model scripts
//
// One thread at a time per instance; the attached file is not shared meanwhile.

#include "engine/base/zDisk.h"
#include "engine/base/zstring.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>

class zCFileBIN {
public:
    // No file; both positions -1.
    zCFileBIN();
    // Creates the (unopened) file object for the name; readers ask BinExists, then BinOpen.
    explicit zCFileBIN(const zSTRING& name);
    // BinClose when a file is held.
    ~zCFileBIN();
    zCFileBIN(const zCFileBIN&) = delete;
    zCFileBIN& operator=(const zCFileBIN&) = delete;

    // ---- files ----------------------------------------------------------------------------
    // Creates the file for writing. The data go to name + ".tmp~", which BinClose puts in the
    // place of name only when every write succeeded, so a half-written file never replaces a
    // good one. Returns 1 when the file could be created; a failure is logged.
    int BinCreate(const zSTRING& name);
    // Opens for reading (the file object of the constructor when name is empty). 1 on success.
    int BinOpen(const zSTRING& name = zSTRING());
    // Whether the file object's file exists.
    bool BinExists();
    // Attaches an open file that stays the caller's (never closed or deleted here).
    void BinSetFile(zFILE* file);
    // Patches the open chunk's length; closes and deletes an own file. For a file made by
    // BinCreate, returns 1 only when it was completely written and put in place (otherwise the
    // temporary file is removed, an older file of the name stays, and the failure is logged).
    // Returns 1 for every other file, 0 without a file.
    int BinClose();
    // The file in use (null without one); stays owned by this object or the caller.
    zFILE* BinGetFile() const { return file; }
    // Whether a write to a file of BinCreate or BinSetFile failed since it was attached.
    bool BinWriteFailed() const { return writeFailed; }
    // A writer that finds its data unusable: the file of BinCreate is not put in place (and its
    // close reports no failed write: the writer reports why).
    void BinDiscard() { writeFailed = discarded = true; }

    // ---- writing --------------------------------------------------------------------------
    // Ends the open chunk, then writes the id and a zero length placeholder.
    void BinStartChunk(std::uint16_t id);
    // Patches the open chunk's length with the current position; the chunk stays open, so
    // bytes written before the next chunk still count to it.
    void BinEndChunk();
    void BinWrite(const void* data, long size);
    void BinWriteInt(std::int32_t v);
    void BinWriteFloat(float v);
    void BinWriteWord(std::uint16_t v);
    void BinWriteByte(std::uint8_t v);
    // The characters and one line feed (the text must not contain a line feed).
    void BinWriteString(const zSTRING& s);
    // The source stamp: the modification date (16 bytes, zDATE layout, zero when the file is
    // not found below the current directory) and the name as passed. Returns 1.
    int BinWriteSrcFileStats(const zSTRING& sourceName);

    // ---- reading --------------------------------------------------------------------------
    // Reads a chunk header. At the end of the file (or inside a cut header) id becomes 0, the
    // next-chunk position moves to the end (so BinEof holds) and false is returned.
    bool BinOpenChunk(std::uint16_t& id, std::int32_t& length);
    // True once the next chunk would start at or beyond the end of the file (also for a
    // length that points past it).
    bool BinEof();
    // To the start of the next chunk (nothing when that lies at or beyond the end).
    void BinSkipChunk();
    // Bytes of the open chunk not yet read (0 past its end, or before the first chunk), never
    // more than the file still holds.
    long BinChunkRemaining();
    // Size of the file being read (measured once per file).
    long BinSize() { return FileSize(); }
    // Whole values only: false (destination unchanged, no bytes consumed past the file's end)
    // when fewer bytes are left in the file.
    bool BinRead(void* data, long size);
    bool BinReadInt(std::int32_t& v);
    bool BinReadFloat(float& v);
    bool BinReadWord(std::uint16_t& v);
    bool BinReadByte(std::uint8_t& v);
    // One line, trailing carriage returns and line feeds removed. False at the end of the file.
    bool BinReadString(zSTRING& s);
    // Reads a source stamp. False when it is cut off.
    bool BinReadSrcFileStats(zDATE& date, zSTRING& sourceName);
    // Reads a source stamp: 1 when the compiled data may be used, 0 when the source (searched
    // by the stored name below the current directory) is newer than the stamp.
    int BinReadCompareSrcFileStats();
    // The check itself: 1 for an empty name, a source that is not found or whose date cannot be
    // read, or a source not newer than date.
    static int S_SourceIsNotNewer(const zDATE& date, const zSTRING& sourceName);

    // Positions of the framing (file offsets; -1 when not set).
    long GetChunkStartPos() const { return chunkStartPos; }
    long GetNextChunkPos() const { return nextChunkPos; }

private:
    void PatchOpenChunk();
    void ReleaseFile();
    long FileSize();
    void Wrote(long expected, long written);

    long chunkStartPos = -1; // id of the chunk open for writing
    long nextChunkPos = -1;  // just past the data of the chunk opened last for reading
    int externalFile = 0;    // the file is the caller's
    zFILE* file = nullptr;
    // Files of BinCreate: the name the temporary file replaces at BinClose.
    zSTRING replaceName;
    bool writeFailed = false;
    bool discarded = false;
    long cachedSize = -1; // size for the read checks, measured once per file (-1: unknown)
};

// The chunked file as the byte stream of the binary box forms.
class zCFileBINSink : public zCByteSink {
public:
    explicit zCFileBINSink(zCFileBIN& f) : m_file(f) {}
    void Write(const void* data, std::size_t size) override {
        m_file.BinWrite(data, static_cast<long>(size));
    }

private:
    zCFileBIN& m_file;
};

// Reads inside the open chunk only.
class zCFileBINSource : public zCByteSource {
public:
    explicit zCFileBINSource(zCFileBIN& f) : m_file(f) {}
    bool Read(void* data, std::size_t size) override;
    std::size_t GetRemaining() const override;

private:
    zCFileBIN& m_file;
};
