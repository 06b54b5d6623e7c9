#pragma once
// Archives: the persistence of every zCObject. Typed entries are written and read by name,
// objects as chunks with class, version and object index (an object written a second time
// becomes a reference to the first). Three encodings (docs/formats/archive.md): ASCII (and
// ASCII_PROPS for property editors), BINARY and BIN_SAFE. An archiver is used by one thread.

#include "engine/base/zBuffer.h"
#include "engine/base/zDisk.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

enum zTArchiveMode {
    zARC_MODE_BINARY = 0,
    zARC_MODE_ASCII = 1,
    zARC_MODE_ASCII_PROPS = 2,
    zARC_MODE_BINARY_SAFE = 3
};

// Writer flags.
enum : int {
    zARC_FLAG_WRITE_BRIEF_HEADER = 1 // no date and user lines in the header
};

// Byte stream under an archive: a file of the file layer or a memory block. Positions and
// sizes in bytes.
class zCArchiveStream {
public:
    virtual ~zCArchiveStream() = default;
    // Bytes read (fewer at the end).
    virtual std::int64_t Read(void* buffer, std::int64_t bytes) = 0;
    // Bytes written (fewer on failure).
    virtual std::int64_t Write(const void* buffer, std::int64_t bytes) = 0;
    virtual std::int64_t Pos() = 0;
    // 0 on success.
    virtual int Seek(std::int64_t pos) = 0;
    virtual std::int64_t Size() = 0;
    // The file the stream reads and writes at its own position, null for memory (archives in
    // memory have no file: GetFile gives null).
    virtual zFILE* GetFile() { return nullptr; }
    // All Size() bytes of the stream when they lie in memory, else null. A reader opened on
    // the stream refers to them instead of copying: they must stay unchanged and in place
    // while it reads.
    virtual const char* Bytes() { return nullptr; }
};

// A growable memory block.
class zCArchiveStreamMemory : public zCArchiveStream {
public:
    zCArchiveStreamMemory() = default;
    // Starts with a copy of the bytes, positioned at 0.
    zCArchiveStreamMemory(const void* data, std::size_t size);
    // Reads the caller's bytes in place (no copy; they must outlive the stream and stay
    // unchanged); the first write or growing seek copies them into the stream's own block.
    static zCArchiveStreamMemory View(const void* data, std::size_t size);

    std::int64_t Read(void* buffer, std::int64_t bytes) override;
    std::int64_t Write(const void* buffer, std::int64_t bytes) override;
    std::int64_t Pos() override { return m_pos; }
    int Seek(std::int64_t pos) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(m_view ? m_viewSize : m_data.size()); }
    const char* Bytes() override { return m_view ? m_view : m_data.data(); }

    // The bytes (a viewed block is copied in first).
    const std::string& GetData() const;

private:
    void Own() const;

    mutable std::string m_data;
    mutable const char* m_view = nullptr; // the caller's bytes while only read
    std::size_t m_viewSize = 0;
    std::int64_t m_pos = 0;
};

// An entry name: a C text or a zSTRING, referred to (not copied) for the call.
class zTArcName {
public:
    zTArcName(const char* name) : m_view(name ? name : "") {}
    zTArcName(const zSTRING& name) : m_view(name.View()) {}
    std::string_view View() const { return m_view; }

private:
    std::string_view m_view;
};

// Results of the returning reads of vectors and colours; they convert to any type of the
// same layout (zVEC3: three floats x, y, z; zCOLOR: the bytes blue, green, red, alpha).
struct zTArcVec3 {
    float v[3] = {0, 0, 0};
    template <class V>
    requires(sizeof(V) == sizeof(float[3]) && std::is_standard_layout_v<V>) operator V() const {
        V out;
        std::memcpy(static_cast<void*>(&out), v, sizeof(v));
        return out;
    }
};
struct zTArcColor {
    std::uint8_t bgra[4] = {0, 0, 0, 0};
    template <class C>
    requires(sizeof(C) == 4 && std::is_standard_layout_v<C>) operator C() const {
        C out;
        std::memcpy(static_cast<void*>(&out), bgra, sizeof(bgra));
        return out;
    }
};

class zCArchiverImpl;

// Reads of an entry that the archive does not hold leave an out-parameter unchanged and make a
// returning read give 0 (text modes silently, BIN_SAFE with a warning). BINARY stores no names
// and is read in the order written. A malformed archive is refused with a fault in the log,
// never with a crash; after a structural error every read gives its default.
class zCArchiver : public zCObject {
    zCLASS_DECLARATION(zCArchiver)
public:
    ~zCArchiver() override;

    // ---- writing -------------------------------------------------------------------------
    virtual void WriteInt(zTArcName name, int value);
    virtual void WriteByte(zTArcName name, std::uint8_t value);
    virtual void WriteWord(zTArcName name, std::uint16_t value);
    virtual void WriteFloat(zTArcName name, float value);
    // Stored as an int, so any value (0, 1, -1 ...) reads back unchanged.
    virtual void WriteBool(zTArcName name, int value);
    virtual void WriteString(zTArcName name, const zSTRING& value);
    virtual void WriteVec3(zTArcName name, float x, float y, float z);
    template <class V>
    requires(sizeof(V) == sizeof(float[3]) && std::is_standard_layout_v<V>) void WriteVec3(zTArcName name,
                                                                                           const V& v) {
        float f[3];
        std::memcpy(f, static_cast<const void*>(&v), sizeof(f));
        WriteVec3(name, f[0], f[1], f[2]);
    }
    // bgra: the colour's bytes blue, green, red, alpha.
    virtual void WriteColorBytes(zTArcName name, const std::uint8_t bgra[4]);
    template <class C>
    requires(sizeof(C) == 4 && std::is_standard_layout_v<C>) void WriteColor(zTArcName name, const C& color) {
        std::uint8_t b[4];
        std::memcpy(b, static_cast<const void*>(&color), 4);
        WriteColorBytes(name, b);
    }
    virtual void WriteRaw(zTArcName name, const void* data, int bytes);
    // bytes: a multiple of 4 (floats); text modes show the numbers.
    virtual void WriteRawFloat(zTArcName name, const void* data, int bytes);
    // choices: the value names separated by ";" (shown by ASCII_PROPS only); stored by index.
    virtual void WriteEnum(zTArcName name, zTArcName choices, int value);
    // A chunk of the object's class (then its Archive), a reference to the same object written
    // before, or a null object (also for an object of a transient class).
    virtual void WriteObject(zTArcName name, zCObject* object);
    void WriteObject(zCObject* object) { WriteObject("", object); }
    // A plain chunk around further entries, closed by WriteChunkEnd.
    virtual void WriteChunkStart(zTArcName name, std::uint16_t version = 0);
    virtual void WriteChunkEnd();
    // A named group of entries, kept by the text modes only.
    virtual void WriteGroupBegin(zTArcName name);
    virtual void WriteGroupEnd(zTArcName name);

    // ---- reading -------------------------------------------------------------------------
    // BINARY reads take an inline path while the bytes are there and the archive is sound; any
    // other case (text modes, a short chunk, an error) goes through the checked read.
    int ReadInt(zTArcName name) {
        int v = 0;
        ReadInt(name, v);
        return v;
    }
    void ReadInt(zTArcName name, int& value) {
        if (BinHas(4)) [[likely]]
            value = static_cast<int>(BinGet32(BinNext(4)));
        else
            ReadIntChecked(name, value);
    }
    std::uint8_t ReadByte(zTArcName name) {
        std::uint8_t v = 0;
        ReadByte(name, v);
        return v;
    }
    void ReadByte(zTArcName name, std::uint8_t& value) {
        if (BinHas(1)) [[likely]]
            value = BinNext(1)[0];
        else
            ReadByteChecked(name, value);
    }
    std::uint16_t ReadWord(zTArcName name) {
        std::uint16_t v = 0;
        ReadWord(name, v);
        return v;
    }
    void ReadWord(zTArcName name, std::uint16_t& value) {
        if (BinHas(2)) [[likely]] {
            const unsigned char* p = BinNext(2);
            value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        } else {
            ReadWordChecked(name, value);
        }
    }
    float ReadFloat(zTArcName name) {
        float v = 0;
        ReadFloat(name, v);
        return v;
    }
    void ReadFloat(zTArcName name, float& value) {
        if (BinHas(4)) [[likely]] {
            const std::uint32_t u = BinGet32(BinNext(4));
            std::memcpy(&value, &u, 4);
        } else {
            ReadFloatChecked(name, value);
        }
    }
    int ReadBool(zTArcName name) {
        int v = 0;
        ReadBool(name, v);
        return v;
    }
    void ReadBool(zTArcName name, int& value) {
        if (BinHas(4)) [[likely]]
            value = static_cast<int>(BinGet32(BinNext(4)));
        else
            ReadBoolChecked(name, value);
    }
    zSTRING ReadString(zTArcName name) {
        zSTRING v;
        ReadString(name, v);
        return v;
    }
    void ReadString(zTArcName name, zSTRING& value) {
        // the length, then as many bytes, inside the chunk and no longer than a string may be
        if (m_bin.pos + 4 <= m_bin.limit) {
            const unsigned char* p = m_bin.body + m_bin.pos;
            const std::uint32_t len = BinGet32(p);
            if (len <= kBinMaxString && len <= m_bin.limit - m_bin.pos - 4) {
                m_bin.pos += 4 + static_cast<std::size_t>(len);
                value.Assign(reinterpret_cast<const char*>(p + 4), len);
                return;
            }
        }
        ReadStringChecked(name, value);
    }
    // Returns 1 when the entry was read into xyz.
    virtual int ReadVec3Floats(zTArcName name, float xyz[3]);
    zTArcVec3 ReadVec3(zTArcName name) {
        zTArcVec3 r;
        ReadVec3Floats(name, r.v);
        return r;
    }
    template <class V>
    requires(sizeof(V) == sizeof(float[3]) && std::is_standard_layout_v<V>) void ReadVec3(zTArcName name,
                                                                                          V& v) {
        float f[3];
        if (ReadVec3Floats(name, f)) std::memcpy(static_cast<void*>(&v), f, sizeof(f));
    }
    // Returns 1 when the entry was read into bgra.
    virtual int ReadColorBytes(zTArcName name, std::uint8_t bgra[4]);
    zTArcColor ReadColor(zTArcName name) {
        zTArcColor r;
        ReadColorBytes(name, r.bgra);
        return r;
    }
    template <class C>
    requires(sizeof(C) == 4 && std::is_standard_layout_v<C>) void ReadColor(zTArcName name, C& color) {
        std::uint8_t b[4];
        if (ReadColorBytes(name, b)) std::memcpy(static_cast<void*>(&color), b, 4);
    }
    // Fills at most bytes bytes and returns how many it filled (the rest stays as it was); a
    // stored block of another size is a fault.
    virtual int ReadRaw(zTArcName name, void* data, int bytes);
    virtual int ReadRawFloat(zTArcName name, void* data, int bytes);
    int ReadEnum(zTArcName name) {
        int v = 0;
        ReadEnum(name, v);
        return v;
    }
    void ReadEnum(zTArcName name, int& value) {
        if (BinHas(4)) [[likely]]
            value = static_cast<int>(BinGet32(BinNext(4)));
        else
            ReadEnumChecked(name, value);
    }
    // The object stored under the name. Into useThis when given (its class must be the stored
    // class, a base or a subclass of it; no reference is added for the caller, and a reference
    // stored there gives useThis itself or null); otherwise a new
    // object of the stored class with one reference for the caller (the archive holds a
    // second one until Close). A reference gives the object read before with one more
    // reference; a null object, a missing entry or a refused object gives null.
    virtual zCObject* ReadObject(zTArcName name, zCObject* useThis = nullptr);
    // A new object as ReadObject makes it, made only when the stored class is T or derives from
    // it (another class is refused as a class useThis cannot take).
    template <class T> T* ReadObjectAs(zTArcName name) {
        return static_cast<T*>(ReadObjectOfClass(name, &T::classDef));
    }
    // The same for the next object, whatever its name; null when none follows in this chunk.
    template <class T> T* ReadObjectNextAs() { return static_cast<T*>(ReadObjectNextOfClass(&T::classDef)); }
    // The class of the object that the last read of a class found in place of one of its own
    // (and made nothing of); null when it found none of another class.
    zCClassDef* RefusedClass() const;
    // The same for the next object, whatever its name; null when none follows in this chunk.
    zCObject* ReadObject(zCObject* useThis = nullptr) { return ReadObjectNext(useThis); }

    // Opens the next chunk (a plain chunk, an object chunk left unread, a reference or a null)
    // and gives its name and version; passes over the end of a plain chunk. Returns 0 at the
    // end of the object being read or of the archive.
    virtual int ReadChunkStart(zSTRING& name, std::uint16_t& version);
    // Moves to the end of the chunk opened last by ReadChunkStart.
    virtual void SkipOpenChunk();
    // Version of the innermost open chunk (for an object: its class's archive version as
    // written); 0 outside chunks.
    virtual std::uint16_t GetCurrentChunkVersion();
    // Non-zero once nothing follows (or after a structural error).
    virtual int EndOfArchive();
    // A reader's place in its stream (the start of the entry that comes next) and the stream's
    // size, in bytes, for progress displays; -1 for a writer or a closed archive.
    std::int64_t GetReadPos();
    std::int64_t GetStreamSize();
    // Whether count entries of at least minBytes bytes each can still follow in the stream: a
    // count read from a file must not drive a loop or an allocation past what the file holds.
    // When they cannot, the read is refused with what (a text naming the count) and why.
    bool CheckCount(std::int64_t count, int minBytes, const zSTRING& what);
    // An entry that is not next is not searched for (text modes and BIN_SAFE).
    void SetNoReadSearchCycles(int on);
    // For an object whose Unarchive finds its entries inconsistent (a count the archive cannot
    // hold, an object of the wrong class): the reason goes to the log as a fault, and the reader
    // fails as on a structural fault (every later read gives its default, the objects being
    // read come back null, Close returns 0). Nothing on a writer or a closed archive.
    void RefuseRead(const zSTRING& why);
    // Non-zero once a reader failed (a structural fault or a refusal): the objects being read
    // then come back null and are dropped by the reader.
    int ReadFailed() const;
    // The reason of a reader's first failure as its fault told it (empty while it reads well).
    const zSTRING& GetReadFailure() const;

    // ---- context -------------------------------------------------------------------------
    virtual int InSaveGame() const;
    virtual int InProperties() const;
    virtual int InBinaryMode() const;
    zTArchiveMode GetMode() const;
    int IsWriting() const;
    // The object whose chunk holds the object being archived or unarchived; null at the top.
    zCObject* GetParentObject() const;
    // The archive's file for a raw block, null for an archive in memory. A writer then takes
    // the caller's bytes written at the file's position up to its position at the next archiver
    // call (the caller may seek back inside them to patch a length, and ends at their end); a
    // reader positions the file at the start of the raw block written there. The file stays
    // the archive's: never close or delete it.
    zFILE* GetFile();
    // Writers in memory: the buffer being written (null otherwise), and its bytes so far
    // (binary-safe).
    zCBuffer* GetBuffer();
    void GetBufferString(zSTRING& out);

    // Finishes the archive (a writer by name completes its file and only then puts it in the
    // place of the old one; a file or stream given by the caller stays open, at the end of the
    // archive) and drops the archive's object references. The objects a BINARY read made are
    // counted in batches while it runs (zCClassDef::CreateNewInstanceBulk); a reader's Close
    // completes the counts of its thread. Returns 1 when everything was written or read
    // without error.
    virtual int Close();

protected:
    zCArchiver();

private:
    friend class zCArchiverFactory;
    friend class zCArchiverGeneric;
    friend class zCArchiverImpl;
    zCObject* ReadObjectNext(zCObject* useThis);
    // ReadObjectAs and ReadObjectNextAs, untyped
    zCObject* ReadObjectOfClass(zTArcName name, zCClassDef* base);
    zCObject* ReadObjectNextOfClass(zCClassDef* base);

    // The checked reads of every mode, with their warnings and refusals.
    void ReadIntChecked(zTArcName name, int& value);
    void ReadByteChecked(zTArcName name, std::uint8_t& value);
    void ReadWordChecked(zTArcName name, std::uint16_t& value);
    void ReadFloatChecked(zTArcName name, float& value);
    void ReadBoolChecked(zTArcName name, int& value);
    void ReadEnumChecked(zTArcName name, int& value);
    void ReadStringChecked(zTArcName name, zSTRING& value);

    // BINARY readers: the body, the position in it and the end of the current chunk. The end is
    // 0 whenever a read must take the checked path (not a sound BINARY reader).
    struct BinCursor {
        const unsigned char* body = nullptr;
        std::size_t pos = 0;
        std::size_t limit = 0;
    };
    static constexpr std::uint32_t kBinMaxString = 16u << 20; // longest string entry
    static std::uint32_t BinGet32(const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    // The next n bytes lie in the current chunk of a sound BINARY reader (else the checked path).
    bool BinHas(std::size_t n) const { return m_bin.pos + n <= m_bin.limit; }
    // Takes them (after BinHas).
    const unsigned char* BinNext(std::size_t n) {
        const unsigned char* p = m_bin.body + m_bin.pos;
        m_bin.pos += n;
        return p;
    }

    BinCursor m_bin;
    std::unique_ptr<zCArchiverImpl> m;
};

// Callback of TestClassIntegrity: prepares the instance for the pass and may raise numPasses
// (event messages: one pass per sub-type).
using zTArcTestClassCallback = void (*)(zCObject* object, int pass, zCClassDef* classDef, int& numPasses);

// ASCII, ASCII_PROPS and BINARY.
class zCArchiverGeneric : public zCArchiver {
    zCLASS_DECLARATION(zCArchiverGeneric)
public:
    zCArchiverGeneric() = default;
    int InSaveGame() const override;

    // Writes one instance of every creatable class, reads it back, writes the copy again and
    // logs every class whose archive changed or that read past or short of its entries.
    // Returns the number of such classes.
    static int TestClassIntegrity(zTArcTestClassCallback callback = nullptr);
};

// BIN_SAFE: typed entries with a name table.
class zCArchiverBinSafe : public zCArchiver {
    zCLASS_DECLARATION(zCArchiverBinSafe)
public:
    zCArchiverBinSafe() = default;
    int InSaveGame() const override;
};

class zCArchiverFactory {
public:
    // Readers: the mode comes from the header at the position (restored when there is no
    // archive). Null when the file cannot be opened or holds no valid archive.
    // By name: the file comes from zfactory->CreateZFile (plain files, then the volumes).
    zCArchiver* CreateArchiverRead(const zSTRING& fileName, int flags = 0);
    // An open file at its position; it stays the caller's and open (Close leaves it at the end
    // of the archive). The same for a stream.
    zCArchiver* CreateArchiverRead(zFILE* file, int flags = 0);
    zCArchiver* CreateArchiverRead(zCArchiveStream* stream, int flags = 0);
    // From the buffer's cursor; Close leaves the cursor at the end of the archive.
    zCArchiver* CreateArchiverRead(zCBuffer* buffer, int flags = 0);
    // Why the last reader asked for could not be made from data it found: no archive header, or
    // a body the reader refused at its opening. Empty when it was made, or when there was nothing
    // to read (a file that cannot be opened, or no bytes at all).
    const zSTRING& GetReadRefusal() const { return readRefusal; }
    // Writers: the header, then the body. Null on failure.
    // By name: written to the name + ".tmp~", which a Close that returns 1 renames over the
    // name; a failed Close removes it, so an existing file is never left half-written.
    zCArchiver* CreateArchiverWrite(const zSTRING& fileName, zTArchiveMode mode, int saveGame, int flags = 0);
    // An open file (opened for writing) at its position; it stays the caller's and open (Close
    // leaves it at the end of the archive). The same for a stream.
    zCArchiver* CreateArchiverWrite(zFILE* file, zTArchiveMode mode, int saveGame, int flags = 0);
    zCArchiver* CreateArchiverWrite(zCArchiveStream* stream, zTArchiveMode mode, int saveGame, int flags = 0);
    // Into a new memory buffer (GetBuffer, GetBufferString).
    zCArchiver* CreateArchiverWrite(zTArchiveMode mode, int saveGame, int flags = 0);

private:
    zSTRING readRefusal;
};

extern zCArchiverFactory zarcFactory;
