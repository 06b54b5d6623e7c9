#include "engine/base/zArchiver.h"

#include "engine/base/zError.h"

#include "platform/win32/user.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

zCArchiverFactory zarcFactory;

zCLASS_DEFINITION_ABSTRACT(zCArchiver, zCObject, 0, 0);
zCLASS_DEFINITION_ABSTRACT(zCArchiverGeneric, zCArchiver, 0, 0);
zCLASS_DEFINITION_ABSTRACT(zCArchiverBinSafe, zCArchiver, 0, 0);

// ---- streams --------------------------------------------------------------------------

zCArchiveStreamMemory::zCArchiveStreamMemory(const void* data, std::size_t size)
    : m_data(static_cast<const char*>(data), size) {}

zCArchiveStreamMemory zCArchiveStreamMemory::View(const void* data, std::size_t size) {
    zCArchiveStreamMemory s;
    s.m_view = size ? static_cast<const char*>(data) : nullptr;
    s.m_viewSize = size;
    return s;
}

void zCArchiveStreamMemory::Own() const {
    if (!m_view) return;
    m_data.assign(m_view, m_viewSize);
    m_view = nullptr;
}

const std::string& zCArchiveStreamMemory::GetData() const {
    Own();
    return m_data;
}

std::int64_t zCArchiveStreamMemory::Read(void* buffer, std::int64_t bytes) {
    if (bytes <= 0 || m_pos >= Size()) return 0;
    std::int64_t n = std::min(bytes, Size() - m_pos);
    std::memcpy(buffer, Bytes() + m_pos, static_cast<std::size_t>(n));
    m_pos += n;
    return n;
}

std::int64_t zCArchiveStreamMemory::Write(const void* buffer, std::int64_t bytes) {
    if (bytes <= 0) return 0;
    Own();
    const std::size_t pos = static_cast<std::size_t>(m_pos);
    const std::size_t n = static_cast<std::size_t>(bytes);
    if (pos == m_data.size())
        m_data.append(static_cast<const char*>(buffer), n);
    else {
        if (pos + n > m_data.size()) m_data.resize(pos + n);
        std::memcpy(&m_data[pos], buffer, n);
    }
    m_pos += bytes;
    return bytes;
}

int zCArchiveStreamMemory::Seek(std::int64_t pos) {
    if (pos < 0) return 1;
    if (pos > Size()) {
        Own();
        m_data.resize(static_cast<std::size_t>(pos));
    }
    m_pos = pos;
    return 0;
}

namespace {

// A file of the file layer as an archive stream, at the file's own position, so the caller's
// raw reads and writes through the file and the archive's stay in step. Deletes an owned file.
class zCArchiveStreamZFile : public zCArchiveStream {
public:
    zCArchiveStreamZFile(zFILE* file, bool owned) : m_file(file), m_owned(owned) {}
    ~zCArchiveStreamZFile() override {
        if (m_owned) delete m_file;
    }
    std::int64_t Read(void* buffer, std::int64_t bytes) override {
        if (bytes <= 0) return 0;
        return m_file->Read(buffer, static_cast<long>(bytes));
    }
    std::int64_t Write(const void* buffer, std::int64_t bytes) override {
        if (bytes <= 0) return 0;
        return m_file->Write(buffer, static_cast<long>(bytes));
    }
    std::int64_t Pos() override { return m_file->Pos(); }
    int Seek(std::int64_t pos) override {
        if (pos < 0) return 1;
        return m_file->Seek(static_cast<long>(pos)) == zFILE_OK ? 0 : 1;
    }
    std::int64_t Size() override {
        const long n = m_file->Size();
        return n < 0 ? 0 : n;
    }
    zFILE* GetFile() override { return m_file; }

private:
    zFILE* m_file;
    bool m_owned;
};

zFILE* NewZFile(const zSTRING& name) {
    return zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name);
}

// A zCBuffer as an archive stream (not a file).
class zCArchiveStreamBuffer : public zCArchiveStream {
public:
    explicit zCArchiveStreamBuffer(zCBuffer* buffer) : m_buffer(buffer) {}
    std::int64_t Read(void* data, std::int64_t bytes) override {
        const std::int64_t left = Size() - Pos();
        const std::int64_t n = std::min(bytes, left);
        if (n <= 0) return 0;
        return m_buffer->Read(data, static_cast<std::uint32_t>(n));
    }
    std::int64_t Write(const void* data, std::int64_t bytes) override {
        if (bytes <= 0 || bytes > 0x7FFFFFFF) return 0;
        return m_buffer->Write(data, static_cast<std::uint32_t>(bytes));
    }
    std::int64_t Pos() override { return m_buffer->GetPos(); }
    int Seek(std::int64_t pos) override {
        if (pos < 0 || pos > 0x7FFFFFFF) return 1;
        m_buffer->SetPos(static_cast<std::uint32_t>(pos));
        return 0;
    }
    std::int64_t Size() override { return m_buffer->GetSize(); }
    zCBuffer* GetZBuffer() { return m_buffer; }

private:
    zCBuffer* m_buffer;
};

} // namespace

// ---- format constants and helpers -------------------------------------------------------

namespace {

// Kinds of entries. The values are the BIN_SAFE type bytes and the BINARY chunk tags.
enum Kind : std::uint8_t {
    kNone = 0,
    kString = 1,
    kInt = 2,
    kFloat = 3,
    kByte = 4,
    kWord = 5,
    kBool = 6,
    kVec3 = 7,
    kColor = 8,
    kRaw = 9,
    kRawFloat = 10,
    kEnum = 11,
    kObject = 0x20,
    kRef = 0x21,
    kNull = 0x22,
    kChunk = 0x23,
    kRawBlock = 0x24,
};

constexpr std::uint32_t kMaxString = 16u << 20;  // longest string entry
constexpr std::int64_t kMaxArchive = 0x7FFFFFFF; // offsets in the binary bodies are u32
constexpr std::size_t kMaxDepth = 512;           // nesting of chunks
constexpr std::size_t kMaxNames = 0xFFFF;        // name table entries (u16 index)
constexpr std::size_t kMaxHeaderLine = 256;
constexpr int kMaxReadWarnings = 32;
constexpr std::size_t kFlushAt = 4u << 20;

const char* const kHeaderMagic = "Yorvan Archive";
const char* const kClassGeneric = "zCArchiverGeneric";
const char* const kClassBinSafe = "zCArchiverBinSafe";

bool IsValueKind(std::uint8_t k) {
    return k >= kString && k <= kEnum;
}
bool IsChunkKind(std::uint8_t k) {
    return k >= kObject && k <= kChunk;
}
bool IsIntFamily(std::uint8_t k) {
    return k == kInt || k == kByte || k == kWord || k == kBool || k == kEnum;
}

const char* TextTypeName(std::uint8_t k) {
    switch (k) {
    case kString:
        return "string";
    case kInt:
        return "int";
    case kFloat:
        return "float";
    case kByte:
        return "byte";
    case kWord:
        return "word";
    case kBool:
        return "bool";
    case kVec3:
        return "vec3";
    case kColor:
        return "color";
    case kRaw:
        return "raw";
    case kRawFloat:
        return "rawFloat";
    case kEnum:
        return "enum";
    default:
        return "?";
    }
}

std::uint8_t TextTypeKind(std::string_view t) {
    if (t == "string") return kString;
    if (t == "int") return kInt;
    if (t == "float") return kFloat;
    if (t == "byte") return kByte;
    if (t == "word") return kWord;
    if (t == "bool") return kBool;
    if (t == "vec3") return kVec3;
    if (t == "color") return kColor;
    if (t == "raw") return kRaw;
    if (t == "rawFloat") return kRawFloat;
    if (t == "enum" || t.substr(0, 5) == "enum;") return kEnum;
    return kNone;
}

void Put8(std::string& o, std::uint8_t v) {
    o.push_back(static_cast<char>(v));
}
void Put16(std::string& o, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    o.append(b, 2);
}
void Put32(std::string& o, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    o.append(b, 4);
}
void PutF(std::string& o, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(o, u);
}
std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
float GetF(const unsigned char* p) {
    std::uint32_t u = Get32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void AppendInt(std::string& o, long long v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof(b), v);
    o.append(b, r.ptr);
}
void AppendFloat(std::string& o, float v) {
    char b[48];
    auto r = std::to_chars(b, b + sizeof(b), v, std::chars_format::general, 9);
    o.append(b, r.ptr);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ParseInt64(std::string_view s, long long& v) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseFloat(std::string_view s, float& v) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseHex16(std::string_view s, std::uint16_t& v) {
    unsigned int u = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), u, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.size() > 4) return false;
    v = static_cast<std::uint16_t>(u);
    return true;
}

// Splits at blanks (runs of blanks and tabs count once).
std::vector<std::string_view> SplitBlanks(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
const char kHex[] = "0123456789abcdef";

void AppendPercent(std::string& o, unsigned char c) {
    o.push_back('%');
    o.push_back(static_cast<char>(std::toupper(kHex[c >> 4])));
    o.push_back(static_cast<char>(std::toupper(kHex[c & 15])));
}

// String values: "%XX" for '%', control characters and a trailing blank, so that a value is
// always one line and survives editors that strip trailing blanks.
void AppendEscapedValue(std::string& o, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool last = i + 1 == s.size();
        if (c == '%' || c < 0x20 || c == 0x7F || (last && c == ' ')) {
            if (c == '\t' && !last)
                o.push_back('\t');
            else
                AppendPercent(o, c);
        } else
            o.push_back(static_cast<char>(c));
    }
}

// Names also escape the characters that delimit them; the empty name is written "%".
void AppendEscapedName(std::string& o, std::string_view s) {
    if (s.empty()) {
        o.push_back('%');
        return;
    }
    for (unsigned char c : s) {
        if (c == '%' || c <= 0x20 || c == 0x7F || c == '=' || c == '[' || c == ']' || c == '{' || c == '}' ||
            c == ';')
            AppendPercent(o, c);
        else
            o.push_back(static_cast<char>(c));
    }
}

// "%XX" with two hex digits decodes; any other '%' stays as it is (hand-written "100%").
bool NeedsUnescape(std::string_view s) {
    return s.find('%') != std::string_view::npos;
}
std::string Unescape(std::string_view s) {
    std::string o;
    o.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
            if (h >= 0 && l >= 0) {
                o.push_back(static_cast<char>((h << 4) | l));
                i += 2;
                continue;
            }
        }
        o.push_back(s[i]);
    }
    return o;
}

zSTRING ToZ(std::string_view s) {
    return zSTRING(s.data(), s.size());
}

// The class of the name, looked up through one text per thread that keeps its memory (no
// allocation of its own for each read).
zCClassDef* LookUpClass(const std::string& name) {
    if (name.find('\0') != std::string::npos) return zCClassDef::GetClassDef(ToZ(name));
    static thread_local zSTRING key;
    key = name.c_str();
    return zCClassDef::GetClassDef(key);
}

std::string QuoteName(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// An array of plain values whose pushes and pops stay inline and whose new elements are left
// unset (the chunk levels and the object table of a BINARY read); its block only grows.
template <class T> class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    bool empty() const { return n == 0; }
    std::size_t size() const { return n; }
    T& operator[](std::size_t i) { return d[i]; }
    T& back() { return d[n - 1]; }
    const T& back() const { return d[n - 1]; }
    const T* begin() const { return d.get(); }
    const T* end() const { return d.get() + n; }
    [[gnu::always_inline]] void push_back(const T& v) {
        if (n == cap) [[unlikely]]
            Grow();
        d[n++] = v;
    }
    // Only below the capacity reserved.
    [[gnu::always_inline]] void push_reserved(const T& v) { d[n++] = v; }
    void pop_back() { --n; }
    // Only ever shrinks.
    void resize(std::size_t k) { n = k < n ? k : n; }
    void clear() { n = 0; }
    // k elements, the new ones unset.
    void resize_unset(std::size_t k) {
        reserve(k);
        n = k;
    }
    void reserve(std::size_t k) {
        if (k <= cap) return;
        std::unique_ptr<T[]> b(new T[k]);
        if (n) std::memcpy(static_cast<void*>(b.get()), d.get(), n * sizeof(T));
        d = std::move(b);
        cap = k;
    }
    std::size_t capacity() const { return cap; }
    [[gnu::noinline]] void Grow() { reserve(cap ? cap * 2 : 16); }
    void swap(PlainArray& o) noexcept {
        d.swap(o.d);
        std::swap(n, o.n);
        std::swap(cap, o.cap);
    }

private:
    std::unique_ptr<T[]> d;
    std::size_t n = 0, cap = 0;
};

constexpr std::size_t kMaxSpareObjects = std::size_t{1} << 20;

} // namespace

// ---- the archiver's machinery -----------------------------------------------------------

class zCArchiverImpl {
public:
    explicit zCArchiverImpl(zCArchiver* owner) : self(owner), bpos(owner->m_bin.pos) {}
    ~zCArchiverImpl() = default;

    zCArchiver* self;
    zTArchiveMode mode = zARC_MODE_BINARY;
    bool writing = false;
    bool text = false;    // ASCII, ASCII_PROPS
    bool binSafe = false; // BIN_SAFE
    int saveGame = 0;
    zCArchiveStream* stream = nullptr;
    std::unique_ptr<zCArchiveStream> ownedStream;
    zFILE* nameFile = nullptr;              // opened by name (owned by ownedStream)
    zSTRING replaceName;                    // writers by name: the file that nameFile replaces at Close
    std::unique_ptr<zCBuffer> memoryBuffer; // writers into memory
    std::unique_ptr<zCArchiveStreamBuffer> memory; // over memoryBuffer
    bool failed = false;
    zSTRING failure; // the first failure's reason
    bool closed = false;
    int noSearchCycles = 0;
    // the class the next object made must be of (ReadObjectAs); taken by its check
    zCClassDef* requiredBase = nullptr;
    zCClassDef* otherClass = nullptr; // met by the last read of a class in place of its own
    int warnings = 0;
    std::vector<zCObject*> objectStack; // objects being archived or unarchived

    // ---- writer state
    std::string out;               // bytes not yet in the stream
    std::int64_t flushed = 0;      // stream position of out[0]
    std::int64_t subHeaderPos = 0; // binary modes: object count and table offset
    std::int64_t bodyStart = 0;
    struct WChunk {
        std::int64_t sizePos; // -1 in text mode
        bool object;
    };
    std::vector<WChunk> wchunks;
    int groupDepth = 0;
    std::unordered_map<const zCObject*, std::uint32_t> writeIndex;
    std::vector<zCObject*> written;
    std::vector<std::uint8_t> writeOpen;
    std::unordered_map<std::string, std::uint16_t> nameIndex;
    std::vector<std::string> names;
    bool rawOpen = false;
    std::int64_t rawLenPos = 0; // text: position of the ten length digits
    std::int64_t rawStart = 0;

    // ---- reader state
    // the body (text) or the bytes up to the name table (binary): in the stream's own bytes
    // when it has them in memory, else in bodyStore
    std::string_view body;
    std::string bodyStore;
    std::int64_t archiveEnd = 0;
    std::uint32_t objectCount = 0;
    std::vector<std::string> table;
    std::size_t tableSize = 0; // table.size(), for the inline path
    std::vector<zCClassDef*> tableClass;
    std::vector<std::uint8_t> tableClassDone;
    // per table class: 1 + the checksum last accepted for a new object (0: none yet); the
    // check of a class against a checksum gives the same answer for the whole read
    std::vector<std::uint32_t> tableClassAccepted;
    std::unordered_map<std::string, zCClassDef*> classCache;
    std::uint64_t unreadBytes = 0; // BINARY: bytes of object chunks their Unarchive left unread

    struct Rec {
        std::uint8_t kind = kNone;
        std::uint8_t state = 0; // objects: 0 unseen, 1 open, 2 done, 3 refused or skipped
        bool hasVersion = false;
        bool hasCrc = false;
        std::uint16_t version = 0;
        std::uint16_t crc = 0;
        std::int32_t classIdx = -1;
        std::uint32_t end = 0;    // chunks: the record after the last one inside
        std::uint32_t target = 0; // references: the record of the object
        std::uint32_t line = 0;
        std::string_view name;
        std::string_view value; // objects: the class name
        std::string_view ClassName() const { return value; }
        zCObject* obj = nullptr;
    };
    std::vector<Rec> recs;
    std::list<std::string> nameStore; // (a list: an empty one holds no memory)
    struct Level {
        std::uint32_t begin, end, cursor;
        bool object;    // an object being read (not skippable)
        bool fromStart; // opened by ReadChunkStart
        bool plain;
        std::uint16_t version;
    };
    std::vector<Level> levels;

    // BINARY
    std::size_t& bpos; // in the owner, for its inline reads
    struct BLevel {
        std::size_t end;
        bool object, fromStart, plain;
        std::uint16_t version;
        zCObject* obj; // an object being read: the object (its level stands in for objectStack)
    };
    PlainArray<BLevel> blevels;
    // the objects by index; the read's hold keeps those it made, bHeld the ones it read into.
    // Below the frontier an entry is the object read there, tagged with kBOpen while its
    // Unarchive runs, or null (skipped, refused, left unread or passed over); the entries from
    // the frontier on are unset (the table is never cleared).
    PlainArray<zCObject*> bObjects;
    static constexpr std::uintptr_t kBOpen = 1; // objects are aligned: the low bit is free
    std::vector<zCObject*> bHeld;
    std::uint64_t readHold = 0;
    std::uint32_t frontier = 0;

    // The tables of the last binary read on this thread, kept for the next one: a read then
    // makes no allocation of its own beside the objects' (sizing tables anew right after the
    // previous read's objects were released would carve the new objects out of merged free
    // memory; small ones of the objects' sizes would reorder the allocator's free lists, and
    // with them where the new objects land).
    struct SpareTables {
        std::vector<std::string> table; // strings keep their capacity
        std::vector<zCClassDef*> tableClass;
        std::vector<std::uint8_t> tableClassDone;
        std::vector<std::uint32_t> tableClassAccepted;
        std::vector<zCObject*> objectStack;
        PlainArray<BLevel> blevels;
        PlainArray<zCObject*> bObjects;
    };
    static SpareTables& Spare() {
        static thread_local SpareTables spare;
        return spare;
    }
    void SwapTables(SpareTables& t) {
        table.swap(t.table);
        tableClass.swap(t.tableClass);
        tableClassDone.swap(t.tableClassDone);
        tableClassAccepted.swap(t.tableClassAccepted);
        objectStack.swap(t.objectStack);
        blevels.swap(t.blevels);
        bObjects.swap(t.bObjects);
    }
    bool tablesFromSpare = false;

    // =====================================================================================
    // common

    void Fail(const zSTRING& why) {
        if (!failed) {
            zerr.Fault("D: ARC: " + why);
            failure = why;
        }
        failed = true;
        BSync();
    }
    void Warn(const zSTRING& why) {
        if (warnings < kMaxReadWarnings)
            zerr.Warning("D: ARC: " + why);
        else if (warnings == kMaxReadWarnings)
            zerr.Warning("D: ARC: further warnings of this archive suppressed");
        ++warnings;
    }
    const char* ModeWord() const {
        switch (mode) {
        case zARC_MODE_BINARY:
            return "BINARY";
        case zARC_MODE_ASCII:
            return "ASCII";
        case zARC_MODE_ASCII_PROPS:
            return "ASCII_PROPS";
        default:
            return "BIN_SAFE";
        }
    }
    zSTRING Where() const {
        if (text && !levels.empty()) {
            std::uint32_t c = levels.back().cursor;
            if (c < recs.size()) return " (line " + zSTRING(static_cast<int>(recs[c].line)) + ")";
        }
        return zSTRING();
    }

    // =====================================================================================
    // writing

    bool BeginWrite() {
        if (closed || !writing) {
            if (!writing && !closed) Warn("write on an archive opened for reading");
            return false;
        }
        EndRaw();
        return !failed;
    }

    std::int64_t WritePos() const { return flushed + static_cast<std::int64_t>(out.size()); }

    void Flush() {
        if (out.empty() || failed) {
            out.clear();
            return;
        }
        std::int64_t n = stream->Write(out.data(), static_cast<std::int64_t>(out.size()));
        if (n != static_cast<std::int64_t>(out.size())) {
            const zSTRING cause = stream->GetFile() ? zDiskLastWriteError() : zSTRING();
            Fail(cause.IsEmpty() ? zSTRING("write error") : "write error: " + cause);
        }
        flushed += static_cast<std::int64_t>(out.size());
        out.clear();
    }

    void Patch32(std::int64_t pos, std::uint32_t v) {
        if (pos >= flushed) {
            const std::size_t at = static_cast<std::size_t>(pos - flushed);
            for (int i = 0; i < 4; ++i)
                out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
            return;
        }
        std::string b;
        Put32(b, v);
        PatchBytes(pos, b);
    }
    void PatchBytes(std::int64_t pos, const std::string& bytes) {
        if (failed) return;
        if (stream->Seek(pos) != 0 ||
            stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
                static_cast<std::int64_t>(bytes.size()) ||
            stream->Seek(flushed) != 0) {
            // a file's seek writes out what was buffered: it fails as the write does
            if (stream->GetFile()) {
                const zSTRING cause = zDiskLastWriteError();
                Fail(cause.IsEmpty() ? zSTRING("write error") : "write error: " + cause);
            } else {
                Fail("cannot patch a length in the stream (not seekable?)");
            }
        }
    }

    std::uint16_t NameIdx(std::string_view name) {
        auto it = nameIndex.find(std::string(name));
        if (it != nameIndex.end()) return it->second;
        if (names.size() >= kMaxNames) {
            Fail("more than 65535 distinct names in one archive");
            return 0;
        }
        std::uint16_t i = static_cast<std::uint16_t>(names.size());
        names.emplace_back(name);
        nameIndex.emplace(std::string(name), i);
        return i;
    }

    void Indent() { out.append(wchunks.size() + static_cast<std::size_t>(groupDepth), '\t'); }

    void TextEntry(std::string_view name, const char* type, std::string_view choices, bool props) {
        Indent();
        AppendEscapedName(out, name);
        out.push_back('=');
        out += type;
        if (props && !choices.empty()) {
            out.push_back(';');
            out.append(choices);
        }
        out.push_back(':');
    }
    void EndLine() {
        out += "\r\n";
        if (out.size() >= kFlushAt) Flush();
    }

    // Head of a binary entry (BIN_SAFE: type and name; BINARY: nothing).
    void BinEntry(std::uint8_t kind, std::string_view name) {
        if (binSafe) {
            Put8(out, kind);
            Put16(out, NameIdx(name));
        }
    }
    void MaybeFlush() {
        if (out.size() >= kFlushAt) Flush();
    }

    // One field after BeginWrite: "name=type:" with the text value and the line end in the text
    // modes, else the binary head and the binary value.
    template <class TextValue, class BinValue>
    void WriteField(std::uint8_t kind, std::string_view name, const char* type, TextValue textValue,
                    BinValue binValue, std::string_view choices = {}, bool props = false) {
        if (text) {
            TextEntry(name, type, choices, props);
            textValue();
            EndLine();
            return;
        }
        BinEntry(kind, name);
        binValue();
        MaybeFlush();
    }

    void WriteIntLike(std::uint8_t kind, std::string_view name, long long v) {
        if (!BeginWrite()) return;
        WriteField(
            kind, name, TextTypeName(kind), [&] { AppendInt(out, v); },
            [&] {
                switch (kind) {
                case kByte:
                    Put8(out, static_cast<std::uint8_t>(v));
                    break;
                case kWord:
                    Put16(out, static_cast<std::uint16_t>(v));
                    break;
                default:
                    Put32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
                    break;
                }
            });
    }

    void WriteEnum(std::string_view name, std::string_view choices, int v) {
        if (!BeginWrite()) return;
        WriteField(
            kEnum, name, "enum", [&] { AppendInt(out, v); },
            [&] { Put32(out, static_cast<std::uint32_t>(v)); }, choices, mode == zARC_MODE_ASCII_PROPS);
    }

    void WriteFloat(std::string_view name, float v) {
        if (!BeginWrite()) return;
        WriteField(
            kFloat, name, "float", [&] { AppendFloat(out, v); }, [&] { PutF(out, v); });
    }

    void WriteString(std::string_view name, std::string_view v) {
        if (!BeginWrite()) return;
        if (v.size() > kMaxString) {
            Fail("string entry " + ToZ(QuoteName(name)) + " longer than " +
                 zSTRING(static_cast<int>(kMaxString)) + " bytes");
            return;
        }
        WriteField(
            kString, name, "string", [&] { AppendEscapedValue(out, v); },
            [&] {
                Put32(out, static_cast<std::uint32_t>(v.size()));
                out.append(v);
            });
    }

    void WriteVec3(std::string_view name, const float v[3]) {
        if (!BeginWrite()) return;
        WriteField(
            kVec3, name, "vec3",
            [&] {
                for (int i = 0; i < 3; ++i) {
                    if (i) out.push_back(' ');
                    AppendFloat(out, v[i]);
                }
            },
            [&] {
                for (int i = 0; i < 3; ++i)
                    PutF(out, v[i]);
            });
    }

    void WriteColor(std::string_view name, const std::uint8_t bgra[4]) {
        if (!BeginWrite()) return;
        WriteField(
            kColor, name, "color",
            [&] {
                // red, green, blue, alpha
                const int order[4] = {2, 1, 0, 3};
                for (int i = 0; i < 4; ++i) {
                    if (i) out.push_back(' ');
                    AppendInt(out, bgra[order[i]]);
                }
            },
            [&] { out.append(reinterpret_cast<const char*>(bgra), 4); });
    }

    void WriteRaw(std::uint8_t kind, std::string_view name, const void* data, int bytes) {
        if (!BeginWrite()) return;
        if (bytes < 0 || (bytes > 0 && !data)) {
            Warn("raw entry " + ToZ(QuoteName(name)) + " without data");
            return;
        }
        if (kind == kRawFloat && bytes % 4 != 0) {
            Warn("float block " + ToZ(QuoteName(name)) + " is not a whole number of floats");
            bytes -= bytes % 4;
        }
        const unsigned char* p = static_cast<const unsigned char*>(data);
        WriteField(
            kind, name, TextTypeName(kind),
            [&] {
                if (kind == kRaw) {
                    for (int i = 0; i < bytes; ++i) {
                        out.push_back(kHex[p[i] >> 4]);
                        out.push_back(kHex[p[i] & 15]);
                    }
                } else {
                    for (int i = 0; i < bytes; i += 4) {
                        if (i) out.push_back(' ');
                        float f;
                        std::memcpy(&f, p + i, 4);
                        AppendFloat(out, f);
                    }
                }
            },
            [&] {
                Put32(out, static_cast<std::uint32_t>(bytes));
                out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(bytes));
            });
    }

    void ChunkStartText(std::string_view name, std::string_view cls, std::string_view rest) {
        Indent();
        out.push_back('[');
        AppendEscapedName(out, name);
        out.push_back(' ');
        out.append(cls);
        if (!rest.empty()) {
            out.push_back(' ');
            out.append(rest);
        }
        out.push_back(']');
        EndLine();
    }

    void WriteNullOrRef(std::string_view name, bool ref, std::uint32_t index) {
        if (text) {
            std::string rest;
            if (ref) AppendInt(rest, index);
            ChunkStartText(name, ref ? "->" : "null", rest);
            return;
        }
        Put8(out, ref ? kRef : kNull);
        Put16(out, NameIdx(name));
        if (ref) Put32(out, index);
    }

    void WriteObject(std::string_view name, zCObject* obj) {
        if (!BeginWrite()) return;
        zCClassDef* cd = obj ? obj->_GetClassDef() : nullptr;
        if (!obj || !cd || cd->IsTransient()) {
            WriteNullOrRef(name, false, 0);
            return;
        }
        auto it = writeIndex.find(obj);
        if (it != writeIndex.end()) {
            if (writeOpen[it->second]) {
                // an object inside its own chunk: such a file could only be read as a cycle
                zerr.Fault("D: ARC: object of class '" + cd->GetClassName() +
                           "' refers to an object that contains it; written as null");
                WriteNullOrRef(name, false, 0);
            } else
                WriteNullOrRef(name, true, it->second);
            return;
        }
        if (wchunks.size() >= kMaxDepth) {
            Fail("objects nested deeper than " + zSTRING(static_cast<int>(kMaxDepth)));
            return;
        }
        const std::uint32_t index = static_cast<std::uint32_t>(written.size());
        writeIndex.emplace(obj, index);
        written.push_back(obj);
        writeOpen.push_back(1);
        obj->AddRef();
        const std::uint16_t version = cd->GetArchiveVersion();
        const std::uint16_t crc = cd->GetArchiveVersionSum();
        if (text) {
            std::string rest;
            AppendInt(rest, version);
            rest.push_back(' ');
            AppendInt(rest, index);
            rest.push_back(' ');
            for (int s = 12; s >= 0; s -= 4)
                rest.push_back(static_cast<char>(std::toupper(kHex[(crc >> s) & 15])));
            ChunkStartText(name, cd->GetClassName().View(), rest);
            wchunks.push_back({-1, true});
        } else {
            Put8(out, kObject);
            Put16(out, NameIdx(name));
            Put16(out, NameIdx(cd->GetClassName().View()));
            Put16(out, version);
            Put16(out, crc);
            Put32(out, index);
            const std::int64_t sizePos = WritePos();
            Put32(out, 0);
            wchunks.push_back({sizePos, true});
        }
        const std::size_t depth = wchunks.size();
        objectStack.push_back(obj);
        obj->Archive(*self);
        objectStack.pop_back();
        EndRaw();
        while (wchunks.size() > depth) {
            zerr.Fault("D: ARC: class '" + cd->GetClassName() + "' left a chunk open in its Archive");
            EndChunk();
        }
        EndChunk();
        writeOpen[index] = 0;
    }

    void WriteChunkStart(std::string_view name, std::uint16_t version) {
        if (!BeginWrite()) return;
        if (wchunks.size() >= kMaxDepth) {
            Fail("chunks nested deeper than " + zSTRING(static_cast<int>(kMaxDepth)));
            return;
        }
        if (text) {
            std::string rest;
            AppendInt(rest, version);
            ChunkStartText(name, "%", rest);
            wchunks.push_back({-1, false});
            return;
        }
        Put8(out, kChunk);
        Put16(out, NameIdx(name));
        Put16(out, version);
        const std::int64_t sizePos = WritePos();
        Put32(out, 0);
        wchunks.push_back({sizePos, false});
    }

    void WriteChunkEnd() {
        if (!BeginWrite()) return;
        if (wchunks.empty() || wchunks.back().object) {
            zerr.Fault("D: ARC: WriteChunkEnd without an open chunk");
            return;
        }
        EndChunk();
    }

    void EndChunk() {
        WChunk c = wchunks.back();
        wchunks.pop_back();
        if (text) {
            Indent();
            out += "[]";
            EndLine();
            return;
        }
        const std::int64_t size = WritePos() - (c.sizePos + 4);
        if (size > kMaxArchive) Fail("chunk larger than 2 GiB");
        Patch32(c.sizePos, static_cast<std::uint32_t>(size));
        MaybeFlush();
    }

    void WriteGroup(std::string_view name, bool begin) {
        if (!BeginWrite() || !text) return;
        if (!begin && groupDepth == 0) return;
        if (!begin) --groupDepth;
        Indent();
        out.push_back('{');
        if (begin) AppendEscapedName(out, name);
        out.push_back('}');
        EndLine();
        if (begin) ++groupDepth;
    }

    zFILE* BeginRawWrite() {
        if (!BeginWrite() || memory) return nullptr;
        if (text) {
            Indent();
            out += "#raw ";
            rawLenPos = WritePos();
            out += "0000000000\r\n";
        } else {
            Put8(out, kRawBlock);
            Put16(out, NameIdx(""));
            rawLenPos = WritePos();
            Put32(out, 0);
        }
        Flush();
        rawStart = flushed;
        rawOpen = !failed;
        return failed ? nullptr : stream->GetFile();
    }

    void EndRaw() {
        if (!rawOpen) return;
        rawOpen = false;
        const std::int64_t end = stream->Pos();
        if (end < rawStart || end - rawStart > kMaxArchive) {
            Fail("raw block: the file position moved before the block");
            return;
        }
        const std::uint32_t len = static_cast<std::uint32_t>(end - rawStart);
        flushed = end;
        if (text) {
            char digits[11];
            std::snprintf(digits, sizeof(digits), "%010u", len);
            PatchBytes(rawLenPos, std::string(digits, 10));
            out += "\r\n";
        } else
            Patch32(rawLenPos, len);
    }

    void WriteHeader(int flags) {
        std::string h;
        h += kHeaderMagic;
        h += "\r\nver 1\r\n";
        h += binSafe ? kClassBinSafe : kClassGeneric;
        h += "\r\n";
        h += ModeWord();
        h += "\r\nsaveGame ";
        h += saveGame ? "1" : "0";
        h += "\r\n";
        if (!(flags & zARC_FLAG_WRITE_BRIEF_HEADER)) {
            static std::mutex timeLock;
            std::time_t now = std::time(nullptr);
            char date[32] = "";
            {
                std::lock_guard<std::mutex> guard(timeLock);
                if (std::tm* t = std::localtime(&now))
                    std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", t);
            }
            if (date[0]) h += "date " + std::string(date) + "\r\n";
            const std::string user = win32::GetUserName();
            std::string u;
            for (const char* c = user.c_str(); *c && u.size() < 64; ++c)
                if (*c > 0x20 && *c < 0x7F) u.push_back(*c);
            if (!u.empty()) h += "user " + u + "\r\n";
        }
        h += "END\r\n";
        out += h;
        if (!text) {
            subHeaderPos = WritePos();
            Put32(out, 0); // object count
            Put32(out, 0); // table offset
        }
        bodyStart = WritePos();
    }

    int CloseWrite() {
        EndRaw();
        while (!wchunks.empty()) {
            zerr.Fault("D: ARC: chunk left open at Close");
            EndChunk();
        }
        if (!text && !failed) {
            const std::int64_t tableOffset = WritePos() - bodyStart;
            Put32(out, static_cast<std::uint32_t>(names.size()));
            for (const std::string& n : names) {
                Put16(out, static_cast<std::uint16_t>(std::min<std::size_t>(n.size(), 0xFFFF)));
                out.append(n, 0, std::min<std::size_t>(n.size(), 0xFFFF));
            }
            if (tableOffset > kMaxArchive) Fail("archive larger than 2 GiB");
            Patch32(subHeaderPos, static_cast<std::uint32_t>(written.size()));
            Patch32(subHeaderPos + 4, static_cast<std::uint32_t>(tableOffset));
        }
        Flush();
        if (!memory && !text && !failed) stream->Seek(flushed);
        return failed ? 0 : 1;
    }

    // =====================================================================================
    // reading: set-up

    bool ReadExact(void* dst, std::int64_t n) { return stream->Read(dst, n) == n; }

    // The next n bytes of the stream (which holds them) become the body.
    bool TakeBody(std::int64_t n) {
        if (const char* all = stream->Bytes()) {
            const std::int64_t at = stream->Pos();
            if (at < 0 || n > stream->Size() - at || stream->Seek(at + n) != 0) return false;
            body = std::string_view(all + at, static_cast<std::size_t>(n));
            return true;
        }
        bodyStore.resize(static_cast<std::size_t>(n));
        if (n && !ReadExact(bodyStore.data(), n)) return false;
        body = bodyStore;
        return true;
    }

    bool OpenRead(std::int64_t headerEnd) {
        bodyStart = headerEnd;
        const std::int64_t size = stream->Size();
        if (size < headerEnd) return FailOpen("truncated after the header");
        if (text) {
            const std::int64_t n = size - headerEnd;
            if (n > kMaxArchive) return FailOpen("archive larger than 2 GiB");
            if (!TakeBody(n)) return FailOpen("read error");
            archiveEnd = size;
            return TokenizeText();
        }
        unsigned char sub[8];
        if (size - headerEnd < 8 || !ReadExact(sub, 8))
            return FailOpen("truncated: the binary header is missing");
        objectCount = Get32(sub);
        const std::uint32_t tableOffset = Get32(sub + 4);
        bodyStart = headerEnd + 8;
        if (static_cast<std::int64_t>(tableOffset) + 4 > size - bodyStart)
            return FailOpen("truncated: the body ends before its name table");
        // every object takes at least 17 bytes of the body
        if (objectCount > tableOffset / 17 + 1) return FailOpen("object count larger than the body can hold");
        if (!TakeBody(tableOffset)) return FailOpen("read error");
        unsigned char cnt[4];
        if (!ReadExact(cnt, 4)) return FailOpen("truncated name table");
        const std::uint32_t numNames = Get32(cnt);
        if (numNames > kMaxNames) return FailOpen("name table with more than 65535 names");
        std::int64_t left = size - (bodyStart + tableOffset + 4);
        SwapTables(Spare());
        tablesFromSpare = true;
        // each name takes at least its two length bytes
        if (numNames > left / 2) return FailOpen("truncated name table");
        table.resize(numNames);
        for (std::uint32_t i = 0; i < numNames; ++i) {
            unsigned char l[2];
            if (left < 2 || !ReadExact(l, 2)) return FailOpen("truncated name table");
            const std::uint16_t len = Get16(l);
            left -= 2;
            if (left < len) return FailOpen("truncated name table");
            std::string& s = table[i];
            s.assign(len, '\0');
            if (len && !ReadExact(s.data(), len)) return FailOpen("truncated name table");
            left -= len;
        }
        archiveEnd = stream->Pos();
        tableSize = table.size();
        tableClass.assign(table.size(), nullptr);
        tableClassDone.assign(table.size(), 0);
        tableClassAccepted.assign(table.size(), 0);
        if (binSafe) return TokenizeBinSafe();
        bObjects.resize_unset(objectCount);
        // the deepest nesting allowed: the pushes never grow the level stack
        blevels.reserve(kMaxDepth + 2);
        readHold = zCObject::BeginReadHold();
        BSync();
        return true;
    }

    bool FailOpen(const zSTRING& why) {
        zerr.Fault("D: ARC: " + zSTRING(ModeWord()) + " archive refused: " + why);
        if (!failed) failure = zSTRING(ModeWord()) + " archive refused: " + why;
        failed = true;
        BSync();
        return false;
    }

    std::string_view StoreName(std::string_view raw) {
        if (raw == "%") return {};
        if (!NeedsUnescape(raw)) return raw;
        nameStore.push_back(Unescape(raw));
        return nameStore.back();
    }

    bool TokenizeText() {
        recs.reserve(body.size() / 24 + 16);
        std::vector<std::uint32_t> open;
        std::unordered_map<std::uint32_t, std::uint32_t> labels; // object label -> record
        std::size_t pos = 0;
        std::uint32_t line = 0;
        const std::size_t n = body.size();
        auto bad = [&](const char* what) {
            return FailOpen(zSTRING(what) + " in line " + zSTRING(static_cast<int>(line)));
        };
        while (pos < n) {
            std::size_t eol = body.find('\n', pos);
            std::size_t next = eol == std::string::npos ? n : eol + 1;
            std::string_view ln(body.data() + pos, (eol == std::string::npos ? n : eol) - pos);
            ++line;
            pos = next;
            ln = Trim(ln);
            if (ln.empty() || ln.front() == ';') continue;
            if (ln.front() == '{') continue; // groups are only shown
            if (ln.substr(0, 5) == "#raw ") {
                long long len;
                if (!ParseInt64(ln.substr(5), len) || len < 0 || static_cast<std::uint64_t>(len) > n - pos)
                    return bad("raw block with a bad length");
                Rec r;
                r.kind = kRawBlock;
                r.line = line;
                r.value = std::string_view(body.data() + pos, static_cast<std::size_t>(len));
                recs.push_back(r);
                pos += static_cast<std::size_t>(len);
                if (pos < n && body[pos] == '\r') ++pos;
                if (pos < n && body[pos] == '\n') ++pos;
                continue;
            }
            if (ln.front() == '[') {
                if (ln.back() != ']') return bad("chunk line without ']'");
                std::string_view inner = Trim(ln.substr(1, ln.size() - 2));
                if (inner.empty()) {
                    if (open.empty()) return bad("'[]' without an open chunk");
                    recs[open.back()].end = static_cast<std::uint32_t>(recs.size());
                    open.pop_back();
                    continue;
                }
                std::vector<std::string_view> f = SplitBlanks(inner);
                if (f.size() < 2) return bad("chunk line without a class");
                Rec r;
                r.line = line;
                r.name = StoreName(f[0]);
                long long num;
                if (f[1] == "%") {
                    r.kind = kChunk;
                    if (f.size() > 3) return bad("too many fields in a chunk line");
                    if (f.size() == 3) {
                        if (!ParseInt64(f[2], num) || num < 0 || num > 0xFFFF)
                            return bad("bad chunk version");
                        r.version = static_cast<std::uint16_t>(num);
                    }
                } else if (f[1] == "->") {
                    r.kind = kRef;
                    if (f.size() != 3 || !ParseInt64(f[2], num) || num < 0 || num > 0xFFFFFFFFll)
                        return bad("bad reference");
                    auto it = labels.find(static_cast<std::uint32_t>(num));
                    if (it == labels.end()) return bad("reference to an object not defined before it");
                    r.target = it->second;
                } else if (f[1] == "null") {
                    r.kind = kNull;
                    if (f.size() != 2) return bad("too many fields in a null line");
                } else {
                    r.kind = kObject;
                    r.value = f[1];
                    if (f.size() > 5) return bad("too many fields in an object line");
                    if (f.size() >= 3) {
                        if (!ParseInt64(f[2], num) || num < 0 || num > 0xFFFF)
                            return bad("bad class version");
                        r.version = static_cast<std::uint16_t>(num);
                        r.hasVersion = true;
                    }
                    if (f.size() >= 4) {
                        if (!ParseInt64(f[3], num) || num < 0 || num > 0xFFFFFFFFll)
                            return bad("bad object index");
                        if (!labels
                                 .emplace(static_cast<std::uint32_t>(num),
                                          static_cast<std::uint32_t>(recs.size()))
                                 .second)
                            return bad("object index used twice");
                    }
                    if (f.size() == 5) {
                        if (!ParseHex16(f[4], r.crc)) return bad("bad class checksum");
                        r.hasCrc = true;
                    }
                }
                const bool container = r.kind == kObject || r.kind == kChunk;
                recs.push_back(r);
                if (container) {
                    if (open.size() >= kMaxDepth) return bad("chunks nested too deep");
                    open.push_back(static_cast<std::uint32_t>(recs.size() - 1));
                } else
                    recs.back().end = static_cast<std::uint32_t>(recs.size());
                continue;
            }
            // name=type:value
            std::size_t eq = ln.find('=');
            if (eq == std::string_view::npos) return bad("line is neither an entry nor a chunk");
            std::string_view rest = ln.substr(eq + 1);
            std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos) return bad("entry without a type");
            Rec r;
            r.line = line;
            r.kind = TextTypeKind(rest.substr(0, colon));
            if (r.kind == kNone) return bad("unknown entry type");
            r.name = StoreName(Trim(ln.substr(0, eq)));
            // the value runs to the line end (a trailing CR is not part of it)
            std::string_view raw(rest.data() + colon + 1, rest.size() - colon - 1);
            r.value = raw;
            recs.push_back(r);
        }
        if (!open.empty()) {
            line = recs[open.back()].line;
            return bad("chunk not closed (archive truncated?) opened");
        }
        if (recs.size() >= 0xFFFFFFFFu) return FailOpen("too many entries");
        levels.push_back({0, static_cast<std::uint32_t>(recs.size()), 0, false, false, false, 0});
        return true;
    }

    bool TokenizeBinSafe() {
        struct Open {
            std::uint32_t rec;
            std::size_t end;
        };
        std::vector<Open> open;
        recs.reserve(body.size() / 12 + 16);
        std::unordered_map<std::uint32_t, std::uint32_t> indexRec;
        std::int64_t lastIndex = -1;
        // the writer counts its objects and names only what it writes: a body that does not
        // match was misread (a damaged length swallows entries, a damaged count claims more)
        std::uint32_t objectsFound = 0;
        std::vector<char> nameUsed(table.size(), 0);
        // names enter the table as they are first written: a first use out of that order is
        // an index or a length gone wrong
        std::size_t namesSeen = 0;
        auto use = [&](std::uint16_t i) {
            if (!nameUsed[i]) {
                if (i != namesSeen) return false;
                nameUsed[i] = 1;
                ++namesSeen;
            }
            return true;
        };
        const unsigned char* b = reinterpret_cast<const unsigned char*>(body.data());
        const std::size_t n = body.size();
        std::size_t pos = 0;
        auto bad = [&](const char* what) {
            return FailOpen(zSTRING(what) + " at byte " + zSTRING(static_cast<long long>(pos)));
        };
        while (true) {
            while (!open.empty() && pos == open.back().end) {
                recs[open.back().rec].end = static_cast<std::uint32_t>(recs.size());
                open.pop_back();
            }
            if (pos >= n) break;
            const std::size_t limit = open.empty() ? n : open.back().end;
            if (limit - pos < 3) return bad("truncated entry");
            Rec r;
            r.kind = b[pos];
            const std::uint16_t ni = Get16(b + pos + 1);
            if (ni >= table.size()) return bad("name index outside the name table");
            r.name = table[ni];
            if (!use(ni)) return bad("name used before the names listed ahead of it");
            pos += 3;
            const std::size_t left = limit - pos;
            std::size_t len = 0;
            switch (r.kind) {
            case kInt:
            case kFloat:
            case kBool:
            case kEnum:
                len = 4;
                break;
            case kByte:
                len = 1;
                break;
            case kWord:
                len = 2;
                break;
            case kVec3:
                len = 12;
                break;
            case kColor:
                len = 4;
                break;
            case kString:
            case kRaw:
            case kRawFloat:
            case kRawBlock: {
                if (left < 4) return bad("truncated entry");
                std::uint32_t l = Get32(b + pos);
                pos += 4;
                if (l > left - 4) return bad("entry longer than its chunk");
                if (r.kind == kString && l > kMaxString) return bad("string longer than 16 MiB");
                if (r.kind == kRawFloat && l % 4)
                    return bad("float block that is not a whole number of floats");
                len = l;
                break;
            }
            case kNull:
                len = 0;
                break;
            case kRef: {
                if (left < 4) return bad("truncated reference");
                const std::uint32_t idx = Get32(b + pos);
                auto it = indexRec.find(idx);
                if (idx >= objectCount) return bad("reference outside the object count");
                if (it == indexRec.end()) return bad("reference to an object not written before it");
                r.target = it->second;
                len = 4;
                break;
            }
            case kObject:
            case kChunk: {
                const std::size_t head = r.kind == kObject ? 14 : 6;
                if (left < head) return bad("truncated chunk header");
                const unsigned char* h = b + pos;
                std::uint32_t size;
                if (r.kind == kObject) {
                    const std::uint16_t ci = Get16(h);
                    if (ci >= table.size()) return bad("class index outside the name table");
                    if (!use(ci)) return bad("class name used before the names listed ahead of it");
                    r.classIdx = ci;
                    r.value = table[ci];
                    r.version = Get16(h + 2);
                    r.crc = Get16(h + 4);
                    r.hasVersion = r.hasCrc = true;
                    const std::uint32_t idx = Get32(h + 6);
                    if (idx >= objectCount) return bad("object index outside the object count");
                    if (static_cast<std::int64_t>(idx) <= lastIndex) return bad("object index out of order");
                    lastIndex = idx;
                    ++objectsFound;
                    indexRec.emplace(idx, static_cast<std::uint32_t>(recs.size()));
                    size = Get32(h + 10);
                } else {
                    r.version = Get16(h);
                    size = Get32(h + 2);
                }
                pos += head;
                if (size > limit - pos) return bad("chunk longer than what holds it (archive truncated?)");
                if (open.size() >= kMaxDepth) return bad("chunks nested too deep");
                recs.push_back(r);
                open.push_back({static_cast<std::uint32_t>(recs.size() - 1), pos + size});
                continue;
            }
            default:
                return bad("unknown entry type");
            }
            if (len > limit - pos) return bad("truncated entry");
            r.value = std::string_view(body.data() + pos, len);
            pos += len;
            recs.push_back(r);
            recs.back().end = static_cast<std::uint32_t>(recs.size());
        }
        if (objectsFound != objectCount)
            return FailOpen("the body holds " + zSTRING(static_cast<long long>(objectsFound)) +
                            " objects, its header counts " + zSTRING(static_cast<long long>(objectCount)));
        if (namesSeen != table.size())
            return FailOpen("name " + zSTRING(static_cast<long long>(namesSeen)) + " of the name table (" +
                            ToZ(QuoteName(table[namesSeen])) + ") is used by no entry");
        levels.push_back({0, static_cast<std::uint32_t>(recs.size()), 0, false, false, false, 0});
        return true;
    }

    // =====================================================================================
    // reading: records (text and BIN_SAFE)

    bool BeginRead() {
        if (closed || writing) {
            if (writing && !closed) Warn("read on an archive opened for writing");
            return false;
        }
        return !failed;
    }

    std::uint32_t NextSibling(std::uint32_t i) const {
        const Rec& r = recs[i];
        return (r.kind == kObject || r.kind == kChunk) ? r.end : i + 1;
    }

    // Record of the named value at the current level, or -1.
    std::int64_t FindValue(std::string_view name) {
        Level& L = levels.back();
        auto match = [&](std::uint32_t i) { return IsValueKind(recs[i].kind) && recs[i].name == name; };
        if (noSearchCycles)
            return (L.cursor < L.end && match(L.cursor)) ? static_cast<std::int64_t>(L.cursor) : -1;
        for (std::uint32_t i = L.cursor; i < L.end; i = NextSibling(i))
            if (match(i)) return i;
        for (std::uint32_t i = L.begin; i < L.cursor; i = NextSibling(i))
            if (match(i)) return i;
        return -1;
    }

    // The value record for a read, with the cursor moved past it; null when absent.
    const Rec* TakeValue(std::string_view name) {
        if (!BeginRead()) return nullptr;
        std::int64_t i = FindValue(name);
        if (i < 0) {
            if (binSafe) Warn("entry " + ToZ(QuoteName(name)) + " not found");
            return nullptr;
        }
        levels.back().cursor = NextSibling(static_cast<std::uint32_t>(i));
        return &recs[static_cast<std::size_t>(i)];
    }

    void Mismatch(const Rec& r, const char* wanted) {
        Warn("entry " + ToZ(QuoteName(r.name)) + " is a " + zSTRING(TextTypeName(r.kind)) + ", not a " +
             zSTRING(wanted) + (text ? " (line " + zSTRING(static_cast<int>(r.line)) + ")" : zSTRING()));
    }
    void BadValue(const Rec& r) {
        Warn("entry " + ToZ(QuoteName(r.name)) + ": bad " + zSTRING(TextTypeName(r.kind)) + " value" +
             (text ? " (line " + zSTRING(static_cast<int>(r.line)) + ")" : zSTRING()));
    }

    bool RecInteger(const Rec& r, long long& v) {
        if (!IsIntFamily(r.kind)) return false;
        if (text) return ParseInt64(r.value, v);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(r.value.data());
        switch (r.kind) {
        case kByte:
            v = p[0];
            return true;
        case kWord:
            v = Get16(p);
            return true;
        default:
            v = static_cast<std::int32_t>(Get32(p));
            return true;
        }
    }

    // Reads an integer of the int family within [lo, hi].
    bool ReadInteger(std::string_view name, long long lo, long long hi, const char* wanted, long long& v) {
        const Rec* r = TakeValue(name);
        if (!r) return false;
        if (!IsIntFamily(r->kind)) {
            Mismatch(*r, wanted);
            return false;
        }
        long long x;
        if (!RecInteger(*r, x)) {
            BadValue(*r);
            return false;
        }
        if (x < lo || x > hi) {
            Warn("entry " + ToZ(QuoteName(name)) + ": value " + zSTRING(x) + " does not fit a " +
                 zSTRING(wanted));
            return false;
        }
        v = x;
        return true;
    }

    bool ReadFloatRec(std::string_view name, float& v) {
        const Rec* r = TakeValue(name);
        if (!r) return false;
        if (r->kind == kFloat) {
            if (text) {
                if (!ParseFloat(r->value, v)) {
                    BadValue(*r);
                    return false;
                }
                return true;
            }
            v = GetF(reinterpret_cast<const unsigned char*>(r->value.data()));
            return true;
        }
        long long x;
        if (IsIntFamily(r->kind) && RecInteger(*r, x)) {
            v = static_cast<float>(x);
            return true;
        }
        Mismatch(*r, "float");
        return false;
    }

    bool ReadStringRec(std::string_view name, zSTRING& v) {
        const Rec* r = TakeValue(name);
        if (!r) return false;
        if (r->kind != kString) {
            Mismatch(*r, "string");
            return false;
        }
        if (text && NeedsUnescape(r->value)) {
            std::string s = Unescape(r->value);
            v = zSTRING(s.data(), s.size());
        } else
            v = ToZ(r->value);
        return true;
    }

    bool ReadFloatsText(std::string_view s, float* dst, std::size_t count) {
        std::vector<std::string_view> f = SplitBlanks(Trim(s));
        if (f.size() != count) return false;
        for (std::size_t i = 0; i < count; ++i)
            if (!ParseFloat(f[i], dst[i])) return false;
        return true;
    }

    bool ReadVec3Rec(std::string_view name, float v[3]) {
        const Rec* r = TakeValue(name);
        if (!r) return false;
        if (r->kind != kVec3) {
            Mismatch(*r, "vec3");
            return false;
        }
        float t[3];
        if (text) {
            if (!ReadFloatsText(r->value, t, 3)) {
                BadValue(*r);
                return false;
            }
        } else
            for (int i = 0; i < 3; ++i)
                t[i] = GetF(reinterpret_cast<const unsigned char*>(r->value.data()) + 4 * i);
        std::memcpy(v, t, sizeof(t));
        return true;
    }

    bool ReadColorRec(std::string_view name, std::uint8_t bgra[4]) {
        const Rec* r = TakeValue(name);
        if (!r) return false;
        if (r->kind != kColor) {
            Mismatch(*r, "color");
            return false;
        }
        if (!text) {
            std::memcpy(bgra, r->value.data(), 4);
            return true;
        }
        std::vector<std::string_view> f = SplitBlanks(Trim(r->value));
        long long c[4];
        if (f.size() != 4) {
            BadValue(*r);
            return false;
        }
        for (int i = 0; i < 4; ++i)
            if (!ParseInt64(f[static_cast<std::size_t>(i)], c[i]) || c[i] < 0 || c[i] > 255) {
                BadValue(*r);
                return false;
            }
        bgra[0] = static_cast<std::uint8_t>(c[2]);
        bgra[1] = static_cast<std::uint8_t>(c[1]);
        bgra[2] = static_cast<std::uint8_t>(c[0]);
        bgra[3] = static_cast<std::uint8_t>(c[3]);
        return true;
    }

    int ReadRawRec(std::uint8_t kind, std::string_view name, void* data, int bytes) {
        const Rec* r = TakeValue(name);
        if (!r || bytes < 0 || (bytes > 0 && !data)) return 0;
        if (r->kind != kind) {
            Mismatch(*r, TextTypeName(kind));
            return 0;
        }
        std::string decoded;
        std::string_view src = r->value;
        if (text) {
            if (kind == kRaw) {
                std::string_view s = Trim(r->value);
                if (s.size() % 2) {
                    BadValue(*r);
                    return 0;
                }
                decoded.resize(s.size() / 2);
                for (std::size_t i = 0; i < decoded.size(); ++i) {
                    int h = HexDigit(s[2 * i]), l = HexDigit(s[2 * i + 1]);
                    if (h < 0 || l < 0) {
                        BadValue(*r);
                        return 0;
                    }
                    decoded[i] = static_cast<char>((h << 4) | l);
                }
            } else {
                std::vector<std::string_view> f = SplitBlanks(Trim(r->value));
                decoded.resize(f.size() * 4);
                for (std::size_t i = 0; i < f.size(); ++i) {
                    float x;
                    if (!ParseFloat(f[i], x)) {
                        BadValue(*r);
                        return 0;
                    }
                    std::memcpy(&decoded[4 * i], &x, 4);
                }
            }
            src = decoded;
        }
        return CopyRaw(name, src, data, bytes);
    }

    int CopyRaw(std::string_view name, std::string_view src, void* data, int bytes) {
        const std::size_t want = static_cast<std::size_t>(bytes);
        if (src.size() != want)
            Warn("raw entry " + ToZ(QuoteName(name)) + " holds " +
                 zSTRING(static_cast<long long>(src.size())) + " bytes, " + zSTRING(bytes) + " asked for");
        const std::size_t n = std::min(want, src.size());
        if (n) std::memcpy(data, src.data(), n);
        return static_cast<int>(n);
    }

    zCClassDef* ResolveClass(const Rec& r) {
        if (r.classIdx >= 0) return ResolveTableClass(static_cast<std::size_t>(r.classIdx));
        std::string key(r.ClassName());
        auto it = classCache.find(key);
        if (it != classCache.end()) return it->second;
        zCClassDef* cd = zCClassDef::GetClassDef(ToZ(r.ClassName()));
        classCache.emplace(std::move(key), cd);
        return cd;
    }
    zCClassDef* ResolveTableClass(std::size_t i) {
        if (!tableClassDone[i]) {
            tableClass[i] = LookUpClass(table[i]);
            tableClassDone[i] = 1;
        }
        return tableClass[i];
    }

    // Checks a stored class against the object that will read it. Null when refused.
    zCClassDef* AcceptClass(zCClassDef* cd, std::string_view className, std::uint16_t crc, bool hasCrc,
                            zCObject* useThis, std::uint32_t line) {
        zSTRING where = text ? " (line " + zSTRING(static_cast<int>(line)) + ")" : zSTRING();
        if (!cd) {
            zerr.Fault("D: ARC: unknown class '" + ToZ(className) + "' in the archive; object skipped" +
                       where);
            return nullptr;
        }
        if (cd->IsTransient()) {
            Warn("object of the transient class '" + cd->GetClassName() + "' in the archive; skipped" +
                 where);
            return nullptr;
        }
        if (hasCrc && crc != cd->GetArchiveVersionSum()) {
            zSTRING msg = "class '" + cd->GetClassName() +
                          "' was written with other archive versions (checksum " +
                          zSTRING(static_cast<int>(crc)) + ", now " +
                          zSTRING(static_cast<int>(cd->GetArchiveVersionSum())) + ")" + where;
            if (mode == zARC_MODE_BINARY) {
                // BINARY entries have no names: a changed layout cannot be read
                zerr.Fault("D: ARC: " + msg + "; object skipped");
                return nullptr;
            }
            Warn(msg);
        }
        if (zCClassDef* base = std::exchange(requiredBase, nullptr);
            base && !useThis && !zCObject::CheckInheritance(base, cd)) {
            zerr.Fault("D: ARC: stored class '" + cd->GetClassName() + "' is no " + base->GetClassName() +
                       "; object skipped" + where);
            otherClass = cd;
            return nullptr;
        }
        if (useThis) {
            zCClassDef* have = useThis->_GetClassDef();
            if (!zCObject::CheckInheritance(have, cd) && !zCObject::CheckInheritance(cd, have)) {
                zerr.Fault("D: ARC: stored class '" + cd->GetClassName() +
                           "' cannot be read into an object of class '" + have->GetClassName() +
                           "'; object skipped" + where);
                return nullptr;
            }
        } else if (cd->IsAbstract()) {
            zerr.Fault("D: ARC: class '" + cd->GetClassName() + "' cannot be created; object skipped" +
                       where);
            return nullptr;
        }
        return cd;
    }

    // An object read before, given again for a read of an entry. A read into useThis adds no
    // reference: it gives useThis itself, and refuses any other object (its caller would hold a
    // reference it does not know of).
    zCObject* GiveRead(zCObject* obj, zCObject* useThis, const zSTRING& where) {
        if (!useThis) {
            obj->AddRef();
            return obj;
        }
        if (obj == useThis) return useThis;
        zerr.Fault("D: ARC: a reference to an object of class '" + obj->_GetClassDef()->GetClassName() +
                   "' where one is read into an object of class '" + useThis->_GetClassDef()->GetClassName() +
                   "'; read as null" + where);
        return nullptr;
    }

    // Reads the object, reference or null at record i (the cursor is already past it).
    zCObject* ReadObjectRec(std::uint32_t i, zCObject* useThis) {
        Rec& r = recs[i];
        if (r.kind == kNull) return nullptr;
        if (r.kind == kRef) {
            Rec& t = recs[r.target];
            if (t.state == 2 && t.obj) return GiveRead(t.obj, useThis, LineOf(r));
            if (t.state == 1)
                zerr.Fault("D: ARC: reference to an object from inside its own chunk (cycle); read as null" +
                           LineOf(r));
            else
                Warn("reference to an object that was not read (skipped or refused); read as null" +
                     LineOf(r));
            return nullptr;
        }
        if (r.kind != kObject) return nullptr;
        // a search that wraps meets a record read before: the object read then is the one
        if (r.state == 2 && r.obj && (!useThis || useThis == r.obj)) return GiveRead(r.obj, useThis, zSTRING());
        zCClassDef* cd = AcceptClass(ResolveClass(r), r.ClassName(), r.crc, r.hasCrc, useThis, r.line);
        zCObject* obj = cd ? useThis : nullptr;
        if (cd && !obj) {
            obj = cd->CreateNewInstance();
            if (!obj) zerr.Fault("D: ARC: class '" + cd->GetClassName() + "' made no object" + LineOf(r));
        }
        if (!obj) {
            r.state = 3;
            return nullptr;
        }
        // read again into another object: that one now stands for the record
        if (r.obj) r.obj->Release();
        r.obj = obj;
        r.state = 1;
        obj->AddRef(); // the archive's reference, dropped at Close
        const std::uint16_t version = r.hasVersion ? r.version : cd->GetArchiveVersion();
        levels.push_back({i + 1, r.end, i + 1, true, false, false, version});
        const std::size_t depth = levels.size();
        objectStack.push_back(obj);
        obj->Unarchive(*self);
        objectStack.pop_back();
        levels.resize(depth - 1);
        recs[i].state = 2;
        if (failed) {
            if (!useThis) obj->Release();
            return nullptr;
        }
        return obj;
    }

    zSTRING LineOf(const Rec& r) const {
        return text ? " (line " + zSTRING(static_cast<int>(r.line)) + ")" : zSTRING();
    }

    bool IsObjectRec(std::uint32_t i) const {
        const std::uint8_t k = recs[i].kind;
        return k == kObject || k == kRef || k == kNull;
    }

    zCObject* ReadNamedObjectRec(std::string_view name, zCObject* useThis) {
        if (!BeginRead()) return nullptr;
        Level& L = levels.back();
        auto match = [&](std::uint32_t i) { return IsObjectRec(i) && recs[i].name == name; };
        std::int64_t found = -1;
        if (noSearchCycles) {
            if (L.cursor < L.end && match(L.cursor)) found = L.cursor;
        } else {
            for (std::uint32_t i = L.cursor; i < L.end && found < 0; i = NextSibling(i))
                if (match(i)) found = i;
            for (std::uint32_t i = L.begin; i < L.cursor && found < 0; i = NextSibling(i))
                if (match(i)) found = i;
        }
        if (found < 0) {
            if (binSafe) Warn("object entry " + ToZ(QuoteName(name)) + " not found");
            return nullptr;
        }
        L.cursor = NextSibling(static_cast<std::uint32_t>(found));
        return ReadObjectRec(static_cast<std::uint32_t>(found), useThis);
    }

    zCObject* ReadNextObjectRec(zCObject* useThis) {
        if (!BeginRead()) return nullptr;
        Level& L = levels.back();
        for (std::uint32_t i = L.cursor; i < L.end; i = NextSibling(i))
            if (IsObjectRec(i)) {
                L.cursor = NextSibling(i);
                return ReadObjectRec(i, useThis);
            }
        return nullptr;
    }

    int ReadChunkStartRec(zSTRING& name, std::uint16_t& version) {
        if (!BeginRead()) return 0;
        while (true) {
            Level& L = levels.back();
            for (std::uint32_t i = L.cursor; i < L.end; i = NextSibling(i)) {
                const Rec& r = recs[i];
                if (!IsChunkKind(r.kind)) continue;
                L.cursor = NextSibling(i);
                if (r.kind == kObject) recs[i].state = 3; // left unread
                const std::uint32_t end = (r.kind == kObject || r.kind == kChunk) ? r.end : i + 1;
                std::uint16_t v = r.version;
                if (r.kind == kObject && !r.hasVersion) {
                    zCClassDef* cd = ResolveClass(r);
                    v = cd ? cd->GetArchiveVersion() : 0;
                }
                if (levels.size() >= kMaxDepth + 2) {
                    Fail("chunks nested too deep");
                    return 0;
                }
                levels.push_back({i + 1, end, i + 1, false, true, r.kind == kChunk, v});
                name = ToZ(r.name);
                version = v;
                return 1;
            }
            if (levels.size() > 1 && levels.back().plain && levels.back().fromStart) {
                levels.pop_back();
                continue;
            }
            return 0;
        }
    }

    void SkipOpenChunkRec() {
        if (!BeginRead()) return;
        if (levels.size() > 1 && levels.back().fromStart)
            levels.pop_back();
        else
            Warn("SkipOpenChunk without a chunk opened by ReadChunkStart");
    }

    zFILE* RawReadRec() {
        if (!BeginRead()) return nullptr;
        Level& L = levels.back();
        if (L.cursor < L.end && recs[L.cursor].kind == kRawBlock) {
            const Rec& r = recs[L.cursor];
            ++L.cursor;
            const std::int64_t at = bodyStart + (r.value.data() - body.data());
            if (!stream->GetFile() || stream->Seek(at) != 0) return nullptr;
            return stream->GetFile();
        }
        zerr.Fault("D: ARC: no raw block at this point of the archive" + Where());
        return nullptr;
    }

    // =====================================================================================
    // reading: BINARY

    std::size_t BLimit() const { return blevels.empty() ? body.size() : blevels.back().end; }
    // Tells the owner's inline reads the end of the current chunk, or 0 while every read must
    // take the checked path; called after each change of the chunk levels or of the state.
    [[gnu::always_inline]] void BSync() {
        static_assert(zCArchiver::kBinMaxString == kMaxString);
        zCArchiver::BinCursor& c = self->m_bin;
        c.body = reinterpret_cast<const unsigned char*>(body.data());
        c.limit = (mode == zARC_MODE_BINARY && !writing && !closed && !failed) ? BLimit() : 0;
    }

    // The next n bytes of the current chunk, or null (with a warning) when they are not there.
    // Kept small so that the field reads take it in: the refusals are out of line.
    const unsigned char* BTake(std::size_t n, std::string_view name) {
        if (closed || writing || failed || n > BLimit() - bpos) [[unlikely]]
            return BTakeRefused(name);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(body.data()) + bpos;
        bpos += n;
        return p;
    }
    [[gnu::noinline, gnu::cold]] const unsigned char* BTakeRefused(std::string_view name) {
        if (!BeginRead()) return nullptr;
        Warn("entry " + ToZ(QuoteName(name)) + " not found: read past the end of " +
             zSTRING(blevels.empty() ? "the archive" : "its chunk"));
        return nullptr;
    }

    // Length-prefixed block; null (and the position unchanged) when it does not fit.
    bool BBlock(std::string_view name, std::uint32_t cap, std::string_view& out) {
        if (!closed && !writing && !failed) [[likely]] {
            const std::size_t left = BLimit() - bpos;
            if (left >= 4) [[likely]] {
                const std::uint32_t len = Get32(reinterpret_cast<const unsigned char*>(body.data()) + bpos);
                if (len <= cap && len <= left - 4) [[likely]] {
                    out = std::string_view(body.data() + bpos + 4, len);
                    bpos += 4 + len;
                    return true;
                }
            }
        }
        return BBlockRefused(name, cap, out);
    }
    // BBlock's checks one by one, with their messages.
    [[gnu::noinline, gnu::cold]] bool BBlockRefused(std::string_view name, std::uint32_t cap,
                                                    std::string_view& out) {
        if (!BeginRead()) return false;
        const std::size_t limit = BLimit();
        if (limit - bpos < 4) {
            Warn("entry " + ToZ(QuoteName(name)) + " not found: read past the end of the chunk");
            return false;
        }
        const std::uint32_t len = Get32(reinterpret_cast<const unsigned char*>(body.data()) + bpos);
        if (len > cap) {
            Fail("entry " + ToZ(QuoteName(name)) + " longer than " + zSTRING(static_cast<long long>(cap)) +
                 " bytes");
            return false;
        }
        if (len > limit - bpos - 4) {
            Fail("entry " + ToZ(QuoteName(name)) + " runs past the end of its chunk");
            return false;
        }
        out = std::string_view(body.data() + bpos + 4, len);
        bpos += 4 + len;
        return true;
    }

    struct BChunk {
        std::uint8_t kind;
        std::string_view name;
        std::int32_t classIdx;
        std::uint16_t version, crc;
        std::uint32_t index;
        std::size_t end;
    };

    // Reads a chunk head at the position; false at the end of the level (nothing read) or on a
    // structural error.
    bool BChunkHead(BChunk& c) {
        const std::size_t limit = BLimit();
        if (bpos >= limit) return false;
        const unsigned char* b = reinterpret_cast<const unsigned char*>(body.data());
        auto bad = [&](const char* what) {
            Fail(zSTRING(what) + " at byte " + zSTRING(static_cast<long long>(bpos)));
            return false;
        };
        const std::size_t left = limit - bpos;
        if (left < 3) return bad("truncated chunk");
        c.kind = b[bpos];
        const std::uint16_t ni = Get16(b + bpos + 1);
        if (!IsChunkKind(c.kind)) return bad("no chunk where one was expected");
        if (ni >= table.size()) return bad("name index outside the name table");
        c.name = table[ni];
        c.classIdx = -1;
        c.version = c.crc = 0;
        c.index = 0;
        const unsigned char* h = b + bpos + 3;
        std::size_t head = 3;
        switch (c.kind) {
        case kNull:
            c.end = bpos + 3;
            break;
        case kRef:
            if (left < 7) return bad("truncated reference");
            c.index = Get32(h);
            if (c.index >= objectCount) return bad("reference outside the object count");
            head = 7;
            break;
        case kObject: {
            if (left < 17) return bad("truncated chunk header");
            const std::uint16_t ci = Get16(h);
            if (ci >= table.size()) return bad("class index outside the name table");
            c.classIdx = ci;
            c.version = Get16(h + 2);
            c.crc = Get16(h + 4);
            c.index = Get32(h + 6);
            const std::uint32_t size = Get32(h + 10);
            head = 17;
            if (c.index >= objectCount) return bad("object index outside the object count");
            if (c.index < frontier) return bad("object index out of order");
            if (size > left - head) return bad("chunk longer than what holds it (archive truncated?)");
            c.end = bpos + head + size;
            break;
        }
        default: { // plain chunk
            if (left < 9) return bad("truncated chunk header");
            c.version = Get16(h);
            const std::uint32_t size = Get32(h + 2);
            head = 9;
            if (size > left - head) return bad("chunk longer than what holds it (archive truncated?)");
            c.end = bpos + head + size;
            break;
        }
        }
        if (c.kind == kRef || c.kind == kNull) c.end = bpos + head;
        bpos += head;
        return true;
    }

    // The object chunk at index (from the frontier on, checked by its head) becomes the last one
    // met: its entry and those of the indices it passed over hold no object.
    void BTakeIndex(std::uint32_t index) {
        for (std::uint32_t i = frontier; i <= index; ++i)
            bObjects[i] = nullptr;
        frontier = index + 1;
    }

    zCObject* BReadObjectAt(const BChunk& c, zCObject* useThis) {
        if (c.kind == kNull) return nullptr;
        if (c.kind == kRef) {
            zCObject* const at = c.index < frontier ? bObjects[c.index] : nullptr;
            const bool open = reinterpret_cast<std::uintptr_t>(at) & kBOpen;
            if (zCObject* o = open ? nullptr : at) {
                if (useThis) [[unlikely]]
                    return GiveRead(o, useThis, zSTRING());
                // its caller may have let it go: the read's hold kept it, and gives it out again
                if (o->refCtr.fetch_add(1) <= 0 && o->readHold == readHold) zCObject::ReadHoldRevived(o);
                return o;
            }
            if (open)
                zerr.Fault("D: ARC: reference to an object from inside its own chunk (cycle); read as null");
            else
                Warn("reference to object " + zSTRING(static_cast<long long>(c.index)) +
                     " that was not read (skipped, refused or not yet written); read as null");
            return nullptr;
        }
        BTakeIndex(c.index);
        const std::size_t ci = static_cast<std::size_t>(c.classIdx);
        zCClassDef* cd;
        if (!useThis && tableClassAccepted[ci] == 1u + c.crc &&
            (!requiredBase || zCObject::CheckInheritance(requiredBase, tableClass[ci]))) {
            requiredBase = nullptr;
            cd = tableClass[ci];
        } else {
            cd = AcceptClass(ResolveTableClass(ci), table[ci], c.crc, true, useThis, 0);
            if (cd && !useThis) tableClassAccepted[ci] = 1u + c.crc;
        }
        return BUnarchiveAt(c, cd, useThis);
    }

    // The object of an object chunk whose class cd was accepted (null: refused), read by its
    // Unarchive inside the chunk.
    [[gnu::always_inline]] zCObject* BUnarchiveAt(const BChunk& c, zCClassDef* cd, zCObject* useThis) {
        zCObject* obj = cd ? useThis : nullptr;
        if (cd && !obj) {
            // counted in batches (in full at Close)
            obj = cd->CreateNewInstanceBulk();
            if (!obj) [[unlikely]]
                zerr.Fault("D: ARC: class '" + cd->GetClassName() + "' made no object");
        }
        if (!obj) [[unlikely]] {
            bpos = c.end; // its entry stays null
            return nullptr;
        }
        if (blevels.size() >= kMaxDepth) [[unlikely]] {
            if (!useThis) obj->Release();
            Fail("chunks nested too deep");
            return nullptr;
        }
        // a sound reader here (the head was read): the chunk's end is the limit
        return BUnarchiveIn(*self, c.index, c.end, c.version, obj, useThis == nullptr, BLimit());
    }

    // Reads obj (made just now, or given) as the object at index, its chunk ending at end, by
    // its Unarchive with a level of its own; outer is the limit to restore after it (a limit of
    // 0 stays: the read failed or closed meanwhile). Null when the read failed meanwhile.
    // arc: the owner (self), passed so that its cursor is reached without going through here
    [[gnu::always_inline]] zCObject* BUnarchiveIn(zCArchiver& arc, std::uint32_t index, std::size_t end,
                                                  std::uint16_t version, zCObject* obj, bool made,
                                                  std::size_t outer) {
        bObjects[index] = reinterpret_cast<zCObject*>(reinterpret_cast<std::uintptr_t>(obj) | kBOpen);
        // the archive's reference: the read's hold for an object made just now (before anyone
        // else sees it), a counted one for an object read into
        if (made) {
            obj->readHold = readHold;
        } else {
            obj->AddRef();
            bHeld.push_back(obj);
        }
        blevels.push_reserved({end, true, false, false, version, obj}); // reserved at the start
        const std::size_t depth = blevels.size();
        zCArchiver::BinCursor& cur = arc.m_bin;
        cur.limit = end;
        obj->Unarchive(arc);
        blevels.resize(depth - 1);
        bObjects[index] = obj;
        if (cur.pos < end) unreadBytes += end - cur.pos;
        cur.pos = end;
        if (cur.limit) [[likely]] {
            cur.limit = outer;
        } else if (failed) {
            if (made) obj->Release();
            return nullptr;
        }
        return obj;
    }

    // The common case in one pass: a new object of a class accepted before for the same
    // checksum, its chunk head sound and inside the current chunk, with room for one more
    // level. False, with nothing read, for any other case (BReadObject then takes it with every
    // check and message).
    // arc: the owner, base: the class the object must be of (null: any)
    [[gnu::always_inline]] bool BReadObjectFast(zCArchiver& arc, zCObject*& out, zCClassDef* base = nullptr) {
        // the owner's limit is 0 unless this is a sound BINARY reader; then it is the end of the
        // current chunk
        zCArchiver::BinCursor& cur = arc.m_bin;
        const std::size_t limit = cur.limit;
        const std::size_t at = cur.pos;
        if (at >= limit || limit - at < 17) return false;
        const unsigned char* h = cur.body + at;
        if (h[0] != kObject) return false;
        const std::uint16_t ni = Get16(h + 1), ci = Get16(h + 3);
        if (std::max(ni, ci) >= tableSize) return false;
        const std::uint32_t index = Get32(h + 9);
        const std::uint32_t size = Get32(h + 13);
        // the next index (one that passes over others takes the checked path)
        if (index != frontier || index >= objectCount || size > limit - at - 17) return false;
        if (tableClassAccepted[ci] != 1u + Get16(h + 7) || blevels.size() >= kMaxDepth) return false;
        if (base && !zCObject::CheckInheritance(base, tableClass[ci])) return false;
        zCObject* obj = tableClass[ci]->CreateNewInstanceBulk(); // counted in batches (in full at Close)
        if (!obj) [[unlikely]]
            return false;
        frontier = index + 1;
        cur.pos = at + 17;
        out = BUnarchiveIn(arc, index, at + 17 + size, Get16(h + 5), obj, true, limit);
        return true;
    }

    [[gnu::noinline]] zCObject* BReadObject(zCObject* useThis) {
        if (!BeginRead()) return nullptr;
        BChunk c;
        if (!BChunkHead(c)) return nullptr;
        if (c.kind == kChunk) {
            Fail("plain chunk where an object was expected");
            return nullptr;
        }
        return BReadObjectAt(c, useThis);
    }

    int BReadChunkStart(zSTRING& name, std::uint16_t& version) {
        if (!BeginRead()) return 0;
        while (bpos >= BLimit() && !blevels.empty() && blevels.back().plain && blevels.back().fromStart) {
            bpos = blevels.back().end;
            blevels.pop_back();
            BSync();
        }
        BChunk c;
        if (!BChunkHead(c)) return 0;
        if (c.kind == kObject) BTakeIndex(c.index); // left unread: its entry stays null
        if (blevels.size() >= kMaxDepth + 2) {
            Fail("chunks nested too deep");
            return 0;
        }
        blevels.push_back({c.end, false, true, c.kind == kChunk, c.version, nullptr});
        BSync();
        name = ToZ(c.name);
        version = c.version;
        return 1;
    }

    void BSkipOpenChunk() {
        if (!BeginRead()) return;
        if (blevels.empty() || !blevels.back().fromStart) {
            Warn("SkipOpenChunk without a chunk opened by ReadChunkStart");
            return;
        }
        bpos = blevels.back().end;
        blevels.pop_back();
        BSync();
    }

    zFILE* BRawRead() {
        if (!BeginRead()) return nullptr;
        const std::size_t limit = BLimit();
        const unsigned char* b = reinterpret_cast<const unsigned char*>(body.data());
        if (limit - bpos < 7 || b[bpos] != kRawBlock) {
            zerr.Fault("D: ARC: no raw block at this point of the archive");
            return nullptr;
        }
        const std::uint32_t len = Get32(b + bpos + 3);
        if (len > limit - bpos - 7) {
            Fail("raw block runs past the end of its chunk");
            return nullptr;
        }
        const std::int64_t at = bodyStart + static_cast<std::int64_t>(bpos) + 7;
        bpos += 7 + len;
        if (!stream->GetFile() || stream->Seek(at) != 0) return nullptr;
        return stream->GetFile();
    }

    int CloseRead() {
        // the objects made: ending the hold touches only those whose other references went
        if (readHold) zCObject::EndReadHold(readHold);
        readHold = 0;
        for (zCObject* o : bHeld)
            o->Release();
        bHeld.clear();
        bObjects.clear();
        if (tablesFromSpare) {
            // kept unless a reader opened meanwhile on this thread left larger ones
            SpareTables& spare = Spare();
            tablesFromSpare = false;
            if (bObjects.capacity() <= kMaxSpareObjects && bObjects.capacity() >= spare.bObjects.capacity()) {
                tableClass.clear();
                tableClassDone.clear();
                tableClassAccepted.clear();
                objectStack.clear();
                blevels.clear();
                SwapTables(spare);
            }
        }
        for (Rec& r : recs)
            if (r.obj) {
                zCObject* o = r.obj;
                r.obj = nullptr;
                o->Release();
            }
        if (stream) stream->Seek(archiveEnd);
        return failed ? 0 : 1;
    }
};

// ---- zCArchiver -----------------------------------------------------------------------

zCArchiver::zCArchiver() : m(std::make_unique<zCArchiverImpl>(this)) {}

zCArchiver::~zCArchiver() {
    if (!m->closed) Close();
}

int zCArchiver::Close() {
    if (m->closed) return m->failed ? 0 : 1;
    int ok = m->writing ? m->CloseWrite() : m->CloseRead();
    if (!m->writing) zCClassDef::FlushBulkCount();
    m->closed = true;
    m->BSync();
    for (zCObject* o : m->written)
        o->Release();
    m->written.clear();
    m->writeIndex.clear();
    if (zFILE* f = m->nameFile) {
        const bool closedOk = f->Close() == zFILE_OK;
        if (m->writing) {
            // the old file is replaced only by a complete new one
            if (!closedOk) {
                zerr.Fault("D: ARC: the archive file could not be completed: " + m->replaceName);
                ok = 0;
            } else if (ok && !f->FileMove(m->replaceName)) {
                zerr.Fault("D: ARC: the archive file could not be put in place: " + m->replaceName);
                ok = 0;
            }
            if (!ok) {
                zerr.Warning("D: ARC: " + m->replaceName + " left as it was");
                f->FileDelete();
                m->failed = true; // a second Close tells the same
                m->BSync();
            }
        }
        m->nameFile = nullptr;
    }
    if (m->ownedStream) {
        m->ownedStream.reset();
        m->stream = nullptr;
    }
    return ok;
}

void zCArchiver::WriteInt(zTArcName name, int value) {
    m->WriteIntLike(kInt, name.View(), value);
}
void zCArchiver::WriteByte(zTArcName name, std::uint8_t value) {
    m->WriteIntLike(kByte, name.View(), value);
}
void zCArchiver::WriteWord(zTArcName name, std::uint16_t value) {
    m->WriteIntLike(kWord, name.View(), value);
}
void zCArchiver::WriteFloat(zTArcName name, float value) {
    m->WriteFloat(name.View(), value);
}
void zCArchiver::WriteBool(zTArcName name, int value) {
    m->WriteIntLike(kBool, name.View(), value);
}
void zCArchiver::WriteString(zTArcName name, const zSTRING& value) {
    m->WriteString(name.View(), value.View());
}
void zCArchiver::WriteVec3(zTArcName name, float x, float y, float z) {
    const float v[3] = {x, y, z};
    m->WriteVec3(name.View(), v);
}
void zCArchiver::WriteColorBytes(zTArcName name, const std::uint8_t bgra[4]) {
    m->WriteColor(name.View(), bgra);
}
void zCArchiver::WriteRaw(zTArcName name, const void* data, int bytes) {
    m->WriteRaw(kRaw, name.View(), data, bytes);
}
void zCArchiver::WriteRawFloat(zTArcName name, const void* data, int bytes) {
    m->WriteRaw(kRawFloat, name.View(), data, bytes);
}
void zCArchiver::WriteEnum(zTArcName name, zTArcName choices, int value) {
    m->WriteEnum(name.View(), choices.View(), value);
}
void zCArchiver::WriteObject(zTArcName name, zCObject* object) {
    m->WriteObject(name.View(), object);
}
void zCArchiver::WriteChunkStart(zTArcName name, std::uint16_t version) {
    m->WriteChunkStart(name.View(), version);
}
void zCArchiver::WriteChunkEnd() {
    m->WriteChunkEnd();
}
void zCArchiver::WriteGroupBegin(zTArcName name) {
    m->WriteGroup(name.View(), true);
}
void zCArchiver::WriteGroupEnd(zTArcName name) {
    m->WriteGroup(name.View(), false);
}

namespace {

template <class T> bool BinaryInt(zCArchiverImpl& a, std::string_view name, T& v) {
    const unsigned char* p = a.BTake(sizeof(T) == 1 ? 1 : sizeof(T) == 2 ? 2 : 4, name);
    if (!p) return false;
    if constexpr (sizeof(T) == 1)
        v = p[0];
    else if constexpr (sizeof(T) == 2)
        v = Get16(p);
    else
        v = static_cast<T>(static_cast<std::int32_t>(Get32(p)));
    return true;
}

// An integer field in any mode: the binary width of T, or a text value in [lo, hi] of the
// record type named (a value out of range leaves value unchanged).
template <class T>
void ReadIntegerField(zCArchiverImpl& a, std::string_view name, long long lo, long long hi, const char* type,
                      T& value) {
    if (a.mode == zARC_MODE_BINARY) {
        BinaryInt(a, name, value);
        return;
    }
    long long v;
    if (a.ReadInteger(name, lo, hi, type, v)) value = static_cast<T>(v);
}

// A raw block in any mode; kind tells the text modes' record type.
int ReadRawField(zCArchiverImpl& a, std::uint8_t kind, std::string_view name, void* data, int bytes) {
    if (bytes < 0 || (bytes > 0 && !data)) return 0;
    if (a.mode == zARC_MODE_BINARY) {
        std::string_view s;
        return a.BBlock(name, static_cast<std::uint32_t>(kMaxArchive), s) ? a.CopyRaw(name, s, data, bytes)
                                                                          : 0;
    }
    return a.ReadRawRec(kind, name, data, bytes);
}

} // namespace

void zCArchiver::ReadIntChecked(zTArcName name, int& value) {
    ReadIntegerField(*m, name.View(), INT32_MIN, INT32_MAX, "int", value);
}
void zCArchiver::ReadByteChecked(zTArcName name, std::uint8_t& value) {
    ReadIntegerField(*m, name.View(), 0, 255, "byte", value);
}
void zCArchiver::ReadWordChecked(zTArcName name, std::uint16_t& value) {
    ReadIntegerField(*m, name.View(), 0, 65535, "word", value);
}
void zCArchiver::ReadBoolChecked(zTArcName name, int& value) {
    ReadIntegerField(*m, name.View(), INT32_MIN, INT32_MAX, "bool", value);
}
void zCArchiver::ReadEnumChecked(zTArcName name, int& value) {
    ReadIntegerField(*m, name.View(), INT32_MIN, INT32_MAX, "enum", value);
}
void zCArchiver::ReadFloatChecked(zTArcName name, float& value) {
    if (m->mode == zARC_MODE_BINARY) {
        if (const unsigned char* p = m->BTake(4, name.View())) value = GetF(p);
        return;
    }
    m->ReadFloatRec(name.View(), value);
}
void zCArchiver::ReadStringChecked(zTArcName name, zSTRING& value) {
    if (m->mode == zARC_MODE_BINARY) {
        std::string_view s;
        if (m->BBlock(name.View(), kMaxString, s)) value = ToZ(s);
        return;
    }
    m->ReadStringRec(name.View(), value);
}
int zCArchiver::ReadVec3Floats(zTArcName name, float xyz[3]) {
    if (m->mode == zARC_MODE_BINARY) {
        const unsigned char* p = m->BTake(12, name.View());
        if (!p) return 0;
        for (int i = 0; i < 3; ++i)
            xyz[i] = GetF(p + 4 * i);
        return 1;
    }
    return m->ReadVec3Rec(name.View(), xyz) ? 1 : 0;
}
int zCArchiver::ReadColorBytes(zTArcName name, std::uint8_t bgra[4]) {
    if (m->mode == zARC_MODE_BINARY) {
        const unsigned char* p = m->BTake(4, name.View());
        if (!p) return 0;
        std::memcpy(bgra, p, 4);
        return 1;
    }
    return m->ReadColorRec(name.View(), bgra) ? 1 : 0;
}
int zCArchiver::ReadRaw(zTArcName name, void* data, int bytes) {
    return ReadRawField(*m, kRaw, name.View(), data, bytes);
}
int zCArchiver::ReadRawFloat(zTArcName name, void* data, int bytes) {
    return ReadRawField(*m, kRawFloat, name.View(), data, bytes);
}

zCObject* zCArchiver::ReadObject(zTArcName name, zCObject* useThis) {
    // BINARY reads in order, whatever the name; the fast path sees a limit only in a sound one
    if (zCObject * o; !useThis && m->BReadObjectFast(*this, o)) return o;
    if (m->mode == zARC_MODE_BINARY) return m->BReadObject(useThis);
    return m->ReadNamedObjectRec(name.View(), useThis);
}

namespace {
// A reference gives an object read before, whatever its class: one of another class reads as null.
zCObject* RefuseOtherClass(zCObject* obj, zCClassDef* base, zCClassDef*& otherClass) {
    if (obj && base && !zCObject::CheckInheritance(base, obj->_GetClassDef())) {
        zerr.Fault("D: ARC: a reference to an object of class '" + obj->_GetClassDef()->GetClassName() +
                   "' where one of " + base->GetClassName() + " belongs; read as null");
        otherClass = obj->_GetClassDef();
        obj->Release();
        return nullptr;
    }
    return obj;
}
} // namespace

zCObject* zCArchiver::ReadObjectOfClass(zTArcName name, zCClassDef* base) {
    m->requiredBase = base;
    m->otherClass = nullptr;
    zCObject* obj =
        m->mode == zARC_MODE_BINARY ? m->BReadObject(nullptr) : m->ReadNamedObjectRec(name.View(), nullptr);
    m->requiredBase = nullptr;
    return RefuseOtherClass(obj, base, m->otherClass);
}

zCObject* zCArchiver::ReadObjectNextOfClass(zCClassDef* base) {
    m->otherClass = nullptr;
    if (zCObject * o; m->BReadObjectFast(*this, o, base)) return o; // only a sound BINARY reader
    m->requiredBase = base;
    zCObject* obj = m->mode == zARC_MODE_BINARY ? m->BReadObject(nullptr) : m->ReadNextObjectRec(nullptr);
    m->requiredBase = nullptr;
    return RefuseOtherClass(obj, base, m->otherClass);
}

zCClassDef* zCArchiver::RefusedClass() const { return m->otherClass; }

bool zCArchiver::CheckCount(std::int64_t count, int minBytes, const zSTRING& what) {
    const std::int64_t size = GetStreamSize(), pos = GetReadPos();
    const std::int64_t left = size > pos && pos >= 0 ? size - pos : 0;
    if (count >= 0 && count * minBytes <= left) return true;
    RefuseRead(what + " " + zSTRING(static_cast<long long>(count)) +
               (count < 0 ? " is negative" : " is more than the archive holds"));
    return false;
}

zCObject* zCArchiver::ReadObjectNext(zCObject* useThis) {
    // the fast path sees a limit only in a sound BINARY reader
    if (zCObject * o; !useThis && m->BReadObjectFast(*this, o)) return o;
    if (m->mode == zARC_MODE_BINARY) return m->BReadObject(useThis);
    return m->ReadNextObjectRec(useThis);
}

int zCArchiver::ReadChunkStart(zSTRING& name, std::uint16_t& version) {
    if (m->mode == zARC_MODE_BINARY) return m->BReadChunkStart(name, version);
    return m->ReadChunkStartRec(name, version);
}

void zCArchiver::SkipOpenChunk() {
    if (m->mode == zARC_MODE_BINARY)
        m->BSkipOpenChunk();
    else
        m->SkipOpenChunkRec();
}

std::uint16_t zCArchiver::GetCurrentChunkVersion() {
    if (m->writing) return 0;
    if (m->mode == zARC_MODE_BINARY) return m->blevels.empty() ? 0 : m->blevels.back().version;
    return m->levels.empty() ? 0 : m->levels.back().version;
}

int zCArchiver::EndOfArchive() {
    if (m->writing || m->closed || m->failed) return 1;
    if (m->mode == zARC_MODE_BINARY) return m->bpos >= m->body.size() ? 1 : 0;
    return m->levels.back().cursor >= m->recs.size() ? 1 : 0;
}

std::int64_t zCArchiver::GetReadPos() {
    if (m->writing || m->closed || !m->stream) return -1;
    if (m->mode == zARC_MODE_BINARY) return m->bodyStart + static_cast<std::int64_t>(m->bpos);
    // text and BIN_SAFE: the next record's bytes in the body
    if (m->levels.empty()) return m->bodyStart;
    const std::uint32_t next = m->levels.back().cursor;
    if (next >= m->recs.size()) return m->bodyStart + static_cast<std::int64_t>(m->body.size());
    const char* const begin = m->body.data();
    const char* const end = begin + m->body.size();
    // names of BIN_SAFE records live in the name table; a record without bytes in the body
    // counts from the one before it
    for (std::uint32_t i = next + 1; i-- > 0;) {
        const auto& r = m->recs[i];
        for (const char* at : {r.name.data(), r.value.data()})
            if (at && at >= begin && at <= end) return m->bodyStart + (at - begin);
        if (next - i > 64) break;
    }
    return m->bodyStart;
}

std::int64_t zCArchiver::GetStreamSize() {
    if (m->writing || m->closed || !m->stream) return -1;
    return m->stream->Size();
}

void zCArchiver::RefuseRead(const zSTRING& why) {
    if (m->writing || m->closed) return;
    if (!m->failed) {
        zerr.Fault(why);
        m->failure = why;
    }
    m->failed = true;
    m->BSync();
}

const zSTRING& zCArchiver::GetReadFailure() const {
    return m->failure;
}

int zCArchiver::ReadFailed() const {
    return !m->writing && m->failed ? 1 : 0;
}

void zCArchiver::SetNoReadSearchCycles(int on) {
    m->noSearchCycles = on;
}
int zCArchiver::InSaveGame() const {
    return m->saveGame ? 1 : 0;
}
int zCArchiver::InProperties() const {
    return m->mode == zARC_MODE_ASCII_PROPS ? 1 : 0;
}
int zCArchiver::InBinaryMode() const {
    return (m->mode == zARC_MODE_BINARY || m->mode == zARC_MODE_BINARY_SAFE) ? 1 : 0;
}
zTArchiveMode zCArchiver::GetMode() const {
    return m->mode;
}
int zCArchiver::IsWriting() const {
    return m->writing ? 1 : 0;
}

zCObject* zCArchiver::GetParentObject() const {
    if (m->mode == zARC_MODE_BINARY && !m->writing) {
        // BINARY reads keep the objects in their chunk levels
        int seen = 0;
        for (const auto* l = m->blevels.end(); l != m->blevels.begin();)
            if ((--l)->object && ++seen == 2) return l->obj;
        return nullptr;
    }
    const auto& s = m->objectStack;
    return s.size() >= 2 ? s[s.size() - 2] : nullptr;
}

zFILE* zCArchiver::GetFile() {
    if (m->closed || !m->stream || !m->stream->GetFile()) return nullptr;
    if (m->writing) return m->BeginRawWrite();
    if (m->mode == zARC_MODE_BINARY) return m->BRawRead();
    return m->RawReadRec();
}

zCBuffer* zCArchiver::GetBuffer() {
    if (!m->memoryBuffer) return nullptr;
    if (!m->closed) m->Flush();
    return m->memoryBuffer.get();
}

void zCArchiver::GetBufferString(zSTRING& out) {
    zCBuffer* b = GetBuffer();
    if (!b || !b->GetBuffer()) {
        out.Clear();
        return;
    }
    out = zSTRING(reinterpret_cast<const char*>(b->GetBuffer()), b->GetSize());
}

int zCArchiverGeneric::InSaveGame() const {
    return zCArchiver::InSaveGame();
}
int zCArchiverBinSafe::InSaveGame() const {
    return zCArchiver::InSaveGame();
}

// ---- factory --------------------------------------------------------------------------

namespace {

struct Header {
    zTArchiveMode mode = zARC_MODE_BINARY;
    bool binSafe = false;
    int saveGame = 0;
};

// One header line without its line end; false past kMaxHeaderLine or at the end.
bool ReadHeaderLine(zCArchiveStream* s, std::string& line) {
    line.clear();
    char c;
    while (s->Read(&c, 1) == 1) {
        if (c == '\n') {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            return true;
        }
        if (line.size() >= kMaxHeaderLine) return false;
        line.push_back(c);
    }
    return false;
}

bool ReadHeader(zCArchiveStream* s, Header& h, zSTRING& why) {
    std::string line;
    const bool read = ReadHeaderLine(s, line);
    if (read && line.rfind("\xEF\xBB\xBF", 0) == 0)
        line.erase(0, 3); // saved by an editor with a byte-order mark
    if (!read || line != kHeaderMagic) {
        why = "no \"Yorvan Archive\" header";
        return false;
    }
    if (!ReadHeaderLine(s, line) || line != "ver 1") {
        why = "unsupported archive version (\"" + zSTRING(line.c_str()) + "\")";
        return false;
    }
    std::string cls;
    if (!ReadHeaderLine(s, cls) || (cls != kClassGeneric && cls != kClassBinSafe)) {
        why = "unknown archiver class";
        return false;
    }
    if (!ReadHeaderLine(s, line)) {
        why = "truncated header";
        return false;
    }
    if (line == "BINARY")
        h.mode = zARC_MODE_BINARY;
    else if (line == "ASCII")
        h.mode = zARC_MODE_ASCII;
    else if (line == "ASCII_PROPS")
        h.mode = zARC_MODE_ASCII_PROPS;
    else if (line == "BIN_SAFE")
        h.mode = zARC_MODE_BINARY_SAFE;
    else {
        why = "unknown archive mode";
        return false;
    }
    h.binSafe = h.mode == zARC_MODE_BINARY_SAFE;
    if (h.binSafe != (cls == kClassBinSafe)) {
        why = "archiver class does not match the mode";
        return false;
    }
    if (!ReadHeaderLine(s, line) || (line != "saveGame 0" && line != "saveGame 1")) {
        why = "bad saveGame line";
        return false;
    }
    h.saveGame = line == "saveGame 1";
    bool date = false, user = false;
    while (true) {
        if (!ReadHeaderLine(s, line)) {
            why = "truncated header";
            return false;
        }
        if (line == "END") return true;
        if (!date && !user && line.rfind("date ", 0) == 0)
            date = true;
        else if (!user && line.rfind("user ", 0) == 0)
            user = true;
        else {
            why = "unexpected header line";
            return false;
        }
    }
}

template <class A> A* NewArchiver() {
    return new A;
}

} // namespace

zCArchiver* zCArchiverFactory::CreateArchiverRead(zCArchiveStream* stream, int) {
    readRefusal.Clear();
    if (!stream) return nullptr;
    const std::int64_t start = stream->Pos();
    Header h;
    zSTRING why;
    if (!ReadHeader(stream, h, why)) {
        zerr.Warning("D: ARC: not an archive: " + why);
        // nothing at all to read is no damage: the caller tells an empty file as missing
        if (stream->Size() > start) readRefusal = "not an archive: " + why;
        stream->Seek(start);
        return nullptr;
    }
    zCArchiver* arc = h.binSafe ? static_cast<zCArchiver*>(NewArchiver<zCArchiverBinSafe>())
                                : static_cast<zCArchiver*>(NewArchiver<zCArchiverGeneric>());
    zCArchiverImpl& m = *arc->m;
    m.mode = h.mode;
    m.writing = false;
    m.text = h.mode == zARC_MODE_ASCII || h.mode == zARC_MODE_ASCII_PROPS;
    m.binSafe = h.binSafe;
    m.saveGame = h.saveGame;
    m.stream = stream;
    if (!m.OpenRead(stream->Pos())) {
        readRefusal = m.failure.IsEmpty() ? zSTRING("the archive's body cannot be read") : m.failure;
        m.closed = true;
        m.BSync();
        m.stream = nullptr;
        arc->Release();
        stream->Seek(start);
        return nullptr;
    }
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverRead(zFILE* file, int flags) {
    if (!file || !file->IsOpened()) return nullptr;
    auto stream = std::make_unique<zCArchiveStreamZFile>(file, false);
    zCArchiver* arc = CreateArchiverRead(stream.get(), flags);
    if (!arc) return nullptr;
    arc->m->ownedStream = std::move(stream);
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverRead(const zSTRING& fileName, int flags) {
    readRefusal.Clear();
    zFILE* file = NewZFile(fileName);
    if (!file) return nullptr;
    if (file->Open(false) != zFILE_OK) {
        delete file;
        return nullptr;
    }
    auto stream = std::make_unique<zCArchiveStreamZFile>(file, true);
    zCArchiver* arc = CreateArchiverRead(stream.get(), flags);
    if (!arc) return nullptr;
    arc->m->ownedStream = std::move(stream);
    arc->m->nameFile = file;
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverWrite(zCArchiveStream* stream, zTArchiveMode mode, int saveGame,
                                                   int flags) {
    if (!stream || mode < zARC_MODE_BINARY || mode > zARC_MODE_BINARY_SAFE) return nullptr;
    const bool binSafe = mode == zARC_MODE_BINARY_SAFE;
    zCArchiver* arc = binSafe ? static_cast<zCArchiver*>(NewArchiver<zCArchiverBinSafe>())
                              : static_cast<zCArchiver*>(NewArchiver<zCArchiverGeneric>());
    zCArchiverImpl& m = *arc->m;
    m.mode = mode;
    m.writing = true;
    m.text = mode == zARC_MODE_ASCII || mode == zARC_MODE_ASCII_PROPS;
    m.binSafe = binSafe;
    m.saveGame = saveGame ? 1 : 0;
    m.stream = stream;
    m.flushed = stream->Pos();
    m.WriteHeader(flags);
    m.Flush();
    if (m.failed) {
        m.closed = true;
        m.BSync();
        arc->Release();
        return nullptr;
    }
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverWrite(zFILE* file, zTArchiveMode mode, int saveGame, int flags) {
    if (!file || !file->IsOpened()) return nullptr;
    auto stream = std::make_unique<zCArchiveStreamZFile>(file, false);
    zCArchiver* arc = CreateArchiverWrite(stream.get(), mode, saveGame, flags);
    if (!arc) return nullptr;
    arc->m->ownedStream = std::move(stream);
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverWrite(const zSTRING& fileName, zTArchiveMode mode, int saveGame,
                                                   int flags) {
    // the name resolved now, so a later change of the current directory cannot move it
    zSTRING target;
    if (zFILE* t = NewZFile(fileName)) {
        if (!t->GetFile().IsEmpty()) target = t->GetSpelledPath(); // a directory is no archive
        delete t;
    }
    zFILE* file = target.IsEmpty() ? nullptr : NewZFile(target + ".tmp~");
    if (!file || file->Create() != zFILE_OK) {
        zerr.Warning("D: ARC: cannot create the archive file " + fileName);
        delete file;
        return nullptr;
    }
    auto stream = std::make_unique<zCArchiveStreamZFile>(file, true);
    zCArchiver* arc = CreateArchiverWrite(stream.get(), mode, saveGame, flags);
    if (!arc) {
        file->Close();
        file->FileDelete();
        return nullptr; // the stream goes with its file
    }
    arc->m->ownedStream = std::move(stream);
    arc->m->nameFile = file;
    arc->m->replaceName = target;
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverWrite(zTArchiveMode mode, int saveGame, int flags) {
    auto buffer = std::make_unique<zCBuffer>();
    auto memory = std::make_unique<zCArchiveStreamBuffer>(buffer.get());
    zCArchiver* arc = CreateArchiverWrite(memory.get(), mode, saveGame, flags);
    if (!arc) return nullptr;
    arc->m->memoryBuffer = std::move(buffer);
    arc->m->memory = std::move(memory);
    return arc;
}

zCArchiver* zCArchiverFactory::CreateArchiverRead(zCBuffer* buffer, int flags) {
    if (!buffer) return nullptr;
    auto stream = std::make_unique<zCArchiveStreamBuffer>(buffer);
    zCArchiver* arc = CreateArchiverRead(stream.get(), flags);
    if (!arc) return nullptr;
    arc->m->ownedStream = std::move(stream);
    return arc;
}

// ---- class test -----------------------------------------------------------------------

int zCArchiverGeneric::TestClassIntegrity(zTArcTestClassCallback callback) {
    zerr.Message("D: ARC: Testing the archive integrity of all classes ...");
    const zTArchiveMode modes[3] = {zARC_MODE_BINARY, zARC_MODE_ASCII, zARC_MODE_BINARY_SAFE};
    const char* modeNames[3] = {"BINARY", "ASCII", "BIN_SAFE"};
    int failedClasses = 0;
    const int num = zCClassDef::GetNum();
    for (int c = 0; c < num; ++c) {
        zCClassDef* cd = zCClassDef::classDefList.GetSafe(c);
        if (!cd || cd->IsAbstract() || cd->IsTransient()) continue;
        bool classFailed = false;
        int passes = 1;
        for (int pass = 0; pass < passes && pass < 4096; ++pass) {
            for (int mi = 0; mi < 3; ++mi) {
                zCObject* obj = cd->CreateNewInstance();
                if (!obj) continue;
                if (callback) callback(obj, pass, cd, passes);
                zSTRING first, second;
                zCArchiver* w = zarcFactory.CreateArchiverWrite(modes[mi], 1, zARC_FLAG_WRITE_BRIEF_HEADER);
                w->WriteObject(obj);
                w->Close();
                w->GetBufferString(first);
                w->Release();

                zCObject* copy = cd->CreateNewInstance();
                if (callback) {
                    int ignored = passes;
                    callback(copy, pass, cd, ignored);
                }
                zCArchiveStreamMemory mem(first.ToChar(), static_cast<std::size_t>(first.Length()));
                zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
                bool readOk = false;
                std::uint64_t unread = 0;
                if (r) {
                    readOk = r->ReadObject(copy) == copy;
                    unread = r->m->unreadBytes;
                    readOk = r->Close() && readOk;
                    r->Release();
                }
                zCArchiver* w2 = zarcFactory.CreateArchiverWrite(modes[mi], 1, zARC_FLAG_WRITE_BRIEF_HEADER);
                w2->WriteObject(copy);
                w2->Close();
                w2->GetBufferString(second);
                w2->Release();
                zSTRING what = "D: ARC: class '" + cd->GetClassName() + "' (" + modeNames[mi] + ", pass " +
                               zSTRING(pass) + "): ";
                if (!readOk) {
                    zerr.Warning(what + "could not be read back");
                    classFailed = true;
                } else if (unread) {
                    zerr.Warning(what + "Unarchive leaves " + zSTRING(static_cast<long long>(unread)) +
                                 " bytes of Archive unread");
                    classFailed = true;
                } else if (!(first == second)) {
                    zerr.Warning(what + "archive differs after reading it back (" + zSTRING(first.Length()) +
                                 " bytes written, " + zSTRING(second.Length()) + " rewritten)");
                    classFailed = true;
                }
                copy->Release();
                obj->Release();
            }
        }
        if (classFailed) ++failedClasses;
    }
    zerr.Message("D: ARC: class test done, " + zSTRING(failedClasses) + " classes with differences");
    return failedClasses;
}
