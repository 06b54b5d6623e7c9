#pragma once
// Files and the virtual file system.
//
// Names are virtual paths: "\" or "/" as separator, any case. A name that starts with a
// separator (or a drive "C:") is taken from the file system's root; any other name from the file
// layer's current directory. The layer maps a virtual path to the host once: each component is
// matched without regard to case against the real directory (cached, read again on a miss);
// components that do not exist yet keep the spelling the program gave, so files the program
// creates are named as it spells them. A path never leaves the root ("..", at the root, stays).
//
// The current directory is the file layer's own, never the process's. It is shared by all
// threads and guarded by the file-system lock: a relative name is resolved once, when a file
// object takes its path, so a file object made on the loader thread from a relative name uses
// the current directory of that moment and is not affected by later changes. Code on other
// threads than the main thread should therefore pass full names (GetDirString + name).
//
// Reading through zFILE_VDFS (the files the factory makes) looks for a plain file first, then
// in the zip volumes (docs/formats/volumes.md); writing always goes to plain files. While
// DirectFileAccess is on, only plain files are seen.
//
// Operations return 0 (zFILE_OK) on success and an error code otherwise, unless said otherwise.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

enum zTFileError : int {
    zFILE_OK = 0,
    zFILE_ERR_GENERAL = 5000,
    zFILE_ERR_OPEN = 5001,      // cannot be opened or created
    zFILE_ERR_NOT_OPEN = 5002,  // the file is not open (or not for this direction)
    zFILE_ERR_NOT_FOUND = 5003, // no such file
    zFILE_ERR_READ = 5004,
    zFILE_ERR_WRITE = 5005,
    zFILE_ERR_EOF = 5006, // a read found no more data
    zFILE_ERR_SEEK = 5007
};

// 16 bytes, local time.
struct zDATE {
    std::uint32_t year = 0;  // full year
    std::uint16_t month = 0; // 1..12
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t unused = 0;

    // Local date of seconds since 1970 (0 gives all fields 0).
    static zDATE FromTime(std::int64_t secondsSince1970);
};
static_assert(sizeof(zDATE) == 16, "zDATE is a 16-byte record");

// All six fields equal.
bool operator==(const zDATE& a, const zDATE& b);
// Year and month first; only when both are equal day, hour, minute and second.
bool operator<(const zDATE& a, const zDATE& b);

struct zFILE_STATS {
    zDATE accessDate;
    zDATE createDate; // birth time where the file system keeps it, else the modification time
    zDATE modifyDate;
    std::int32_t size = 0;
};

// One file found by a directory search or scan.
struct zTFileFindData {
    zSTRING name; // as spelled on disk or in the volume
    bool isDir = false;
    std::int64_t size = 0;       // bytes
    std::int64_t time_write = 0; // last modification, seconds since 1970
};

class zFILE {
public:
    zFILE();
    // Takes the path as SetPath does.
    explicit zFILE(const zSTRING& path);
    virtual ~zFILE();
    zFILE(const zFILE&) = delete;
    zFILE& operator=(const zFILE&) = delete;

    // ---- path ---------------------------------------------------------------------------
    // Sets the full path (a relative one against the current directory now). A path ending in
    // a separator names a directory and leaves the file part empty. Closes an open file.
    virtual bool SetPath(const zSTRING& path);
    // The parts come back upper case: "\DIR\SUB\NAME.EXT".
    zSTRING GetFullPath() const;
    zSTRING GetPath() const { return GetFullPath(); }
    // Drive (without colon, "" when none) and directory: "C:" + "\DIR\SUB\".
    zSTRING GetDirectoryPath() const;
    zSTRING GetDir() const;      // "\DIR\SUB\"
    zSTRING GetDrive() const;    // "C" or ""
    zSTRING GetFile() const;     // "NAME.EXT"
    zSTRING GetFilename() const; // "NAME"
    zSTRING GetExt() const;      // "EXT" (without the dot; "" when none)
    // Replace one part; the others stay.
    bool SetDir(const zSTRING& dir);
    bool SetFile(const zSTRING& file);
    bool SetFilename(const zSTRING& name);
    bool SetExt(const zSTRING& ext);
    // The path as the program spelled it, with "\" separators (used when files are created).
    zSTRING GetSpelledPath() const;

    // ---- state and data -------------------------------------------------------------------
    virtual bool Exists();
    virtual bool IsOpened() const = 0;
    // Opens for reading, or with write set for reading and writing (a missing file is
    // created). An open file is closed first.
    virtual int Open(bool writeMode = false) = 0;
    int Open(const zSTRING& path, bool writeMode = false);
    // Creates or truncates the file and opens it for writing (binary).
    virtual int Create() = 0;
    int Create(const zSTRING& path);
    virtual int Close() = 0;
    // To the end (for writing) / back to the start.
    virtual int Append() = 0;
    virtual int Reset() = 0;
    // True once a read has reached the end of the file.
    virtual bool Eof() = 0;
    virtual long Size() = 0;
    virtual long Pos() = 0;
    virtual int Seek(long pos) = 0;
    // Bytes read (0 at the end or on error).
    virtual long Read(void* buffer, long bytes) = 0;
    // One line: up to and including the line feed, then all trailing line feeds and carriage
    // returns are removed. zFILE_ERR_EOF when no character was left.
    virtual int Read(zSTRING& line);
    // Bytes written.
    virtual long Write(const void* buffer, long bytes) = 0;
    // The characters only, no terminator or line break.
    long Write(const zSTRING& text);
    // Reads on past the next line that contains text; 0 when one was found, else the file is
    // at its end and zFILE_ERR_NOT_FOUND.
    virtual int SeekText(const zSTRING& text);
    // 0 and the record filled, or an error with the record unchanged.
    virtual int GetStats(zFILE_STATS& stats) = 0;

    // ---- search, copy, directories ---------------------------------------------------------
    // Looks for name (its file part, and its directory parts as the tail of the found path) in
    // dir ("" = the current directory) and, when recursive, below it. 0 when found: this
    // object then names the file found; else zFILE_ERR_NOT_FOUND and the path stays.
    virtual int SearchFile(const zSTRING& name, const zSTRING& dir, bool recursive = true);
    // Copies this file to dest (a path); false on failure or when dest exists and overwrite is
    // off.
    virtual bool FileCopy(const zSTRING& dest, bool overwrite = true);
    // Deletes the plain file (making it writable first); true when it is gone.
    virtual bool FileDelete();
    // Renames the plain file (closed) to dest, replacing a file there in one step: dest always
    // holds either its old or its new content. The file's data reaches the disk before the
    // rename (nothing is renamed when it cannot), the directory entry after it. True on success.
    bool FileMove(const zSTRING& dest);
    // Creates the directory the whole path names (with its parents); true when it exists after.
    virtual bool DirCreate();
    // Creates the directory the file lies in (with its parents), spelled as the path spells it;
    // true when it exists after.
    bool ParentDirCreate();

    // ---- the file system (all thread-safe) ----------------------------------------------------
    // The virtual path of the root: "\".
    static zSTRING s_virtPathString;
    // The host directory that holds the virtual root (default: the process's working directory
    // when first used). Resets the current directory to the root.
    static bool SetRootDirectory(const zSTRING& hostDir);
    static zSTRING GetRootDirectory();
    // The file layer's current directory, "\DIR\" as spelled.
    static bool SetCurrentDirectory(const zSTRING& dir);
    static zSTRING GetCurrentDirectory();
    // Full virtual path of name (spelling kept, "\" separators, "." and ".." resolved).
    static zSTRING MakeFullPath(const zSTRING& name);
    // Host path of a virtual name: existing components in their real case, others as spelled.
    static zSTRING ToHostPath(const zSTRING& name);
    // Writes size bytes to name + ".tmp~" (a stale one from a crash is replaced), checks every
    // write, the flush to the disk and the close, and only then renames that over name, so name
    // holds either its old or its new content whatever fails. True on success.
    static bool WriteReplacing(const zSTRING& name, const void* data, std::size_t size);
    // The same for content streamed by write into the aside file, created with its parent
    // directories: name is replaced only when write returns true and the aside closes;
    // otherwise the aside is removed and name keeps its old content.
    static bool WriteReplacing(const zSTRING& name, const std::function<bool(zFILE& aside)>& write);
    // Direct access to plain files, counted: on, the path (when given) becomes its host path;
    // off, the current directory of the first switch-on comes back when the count reaches 0.
    // Returns the previous state.
    static bool DirectFileAccess(bool on);
    static bool DirectFileAccess(bool on, zSTRING& path);
    static bool IsDirectFileAccess();
    // Plain files and directories of one directory matching the pattern's last part ("*", "?",
    // without regard to case; "*.*" matches every name), in name order. Returns the count.
    static int FindFiles(const zSTRING& pattern, zCArray<zTFileFindData>& found);
    // Forget cached directory listings (after changes made behind the file layer's back).
    static void FlushDirectoryCache();

protected:
    void ClearPath();
    bool IsDirectoryPath() const { return m_file.IsEmpty(); }
    zSTRING m_drive; // "C" or ""
    zSTRING m_dir;   // "\DIR\SUB\" as spelled
    zSTRING m_file;  // "Name.ext" as spelled
};

// A plain file on disk.
class zFILE_FILE : public zFILE {
public:
    zFILE_FILE();
    explicit zFILE_FILE(const zSTRING& path);
    ~zFILE_FILE() override;

    bool SetPath(const zSTRING& path) override;
    bool IsOpened() const override { return m_fp != nullptr; }
    int Open(bool writeMode = false) override;
    using zFILE::Open;
    int Create() override;
    using zFILE::Create;
    int Close() override;
    int Append() override;
    int Reset() override;
    bool Eof() override;
    long Size() override;
    long Pos() override;
    int Seek(long pos) override;
    long Read(void* buffer, long bytes) override;
    int Read(zSTRING& line) override;
    long Write(const void* buffer, long bytes) override;
    using zFILE::Write;
    int GetStats(zFILE_STATS& stats) override;

    // Sets this object's path to the current directory and returns it.
    zSTRING SetCurrentDir();
    // Replaces len characters from start with text: the old file is first copied to the same
    // name with the extension "bak"; the new content replaces the file only once it is written
    // completely. The file must be closed. 0 on success.
    int UpdateBlock(const zSTRING& text, int start, int len);

protected:
    std::FILE* m_fp = nullptr;
    bool m_eof = false;
    bool m_write = false;
};

// A file through the virtual file system: a plain file if there is one, else an entry of a
// volume (read only).
class zFILE_VDFS : public zFILE_FILE {
public:
    zFILE_VDFS();
    explicit zFILE_VDFS(const zSTRING& path);
    ~zFILE_VDFS() override;

    bool Exists() override;
    bool IsOpened() const override { return m_fp != nullptr || m_vol != nullptr; }
    int Open(bool writeMode = false) override;
    using zFILE::Open;
    int Create() override;
    using zFILE::Create;
    int Close() override;
    int Append() override;
    int Reset() override;
    bool Eof() override;
    long Size() override;
    long Pos() override;
    int Seek(long pos) override;
    long Read(void* buffer, long bytes) override;
    int Read(zSTRING& line) override;
    long Write(const void* buffer, long bytes) override;
    using zFILE::Write;
    int GetStats(zFILE_STATS& stats) override;
    int SearchFile(const zSTRING& name, const zSTRING& dir, bool recursive = true) override;
    // Whether the open file is a volume entry.
    bool IsInVolume() const { return m_vol != nullptr; }

    // Opens the zip volumes of the volume directory. Without any, all files come from the
    // directories. Refused volumes are logged. Returns true (the file system always starts).
    static bool InitFileSystem();
    static void DeinitFileSystem();
    // Virtual directory searched for volumes (default "\DATA\"; the directory table sets it to
    // DIR_DATA).
    static zSTRING s_volumeDirString;
    static int GetNumVolumes();

private:
    struct VolumeData; // the entry's bytes, read once when opened
    VolumeData* m_vol = nullptr;
};

// A path with its parts, over an internal file object.
class zPATH {
public:
    zPATH();
    explicit zPATH(const zSTRING& path);
    ~zPATH();
    zPATH(const zPATH&) = delete;
    zPATH& operator=(const zPATH&) = delete;

    void SetPath(const zSTRING& path);
    // As zFILE::SearchFile, through plain directories and volumes.
    int SearchFile(const zSTRING& name, const zSTRING& dir, bool recursive = true);
    zSTRING GetPath() const;
    zSTRING GetDirectoryPath() const;
    zSTRING GetDir() const;
    zSTRING GetDrive() const;
    zSTRING GetFile() const;
    zSTRING GetFilename() const;
    zSTRING GetExt() const;

private:
    zFILE_VDFS* m_file;
};

// Creates dir when missing (a failure is logged with its cause, and false), then deletes every
// plain file in it matching mask (made writable first); subdirectories stay. True when nothing
// was left undeleted.
bool Dir_Clear(const zSTRING& dir, const zSTRING& mask);
// Makes target hold exactly the plain files of source: empties target as Dir_Clear with "*.*"
// does, then copies every plain file of source into it and puts each copy on the disk; the
// temporaries of an unfinished write ("*.tmp~") are not copied. When source is missing it is
// created and target is left as it was (false). True when every file was copied.
bool Dir_Copy(const zSTRING& source, const zSTRING& target);
// Renames the directory from to to (to must not exist); false with the cause kept.
bool Dir_Move(const zSTRING& from, const zSTRING& to);
// Deletes the directory with everything in it; true when it is gone (or was never there).
bool Dir_Remove(const zSTRING& dir);
// Puts the entries of the directory (the renames and files made in it) on the disk.
bool Dir_Sync(const zSTRING& dir);

// ---- writing under faults -------------------------------------------------------------------
// The operations a write is made of: a file created, written, closed, synced to the disk,
// renamed into place or copied, and a directory made, synced, renamed or removed.
enum class zTDiskOp { Create, Write, Close, Sync, Rename, Copy, DirCreate, DirSync, DirRename, DirRemove };
// Test seam of the write-aside routine and the directory helpers: when set, called before each
// operation with the host path it works on. A non-zero error number (ENOSPC, EIO, EROFS ...)
// makes the operation fail with that error as a full or broken disk would; zero lets it run.
extern std::function<int(zTDiskOp op, const std::string& hostPath)> zDiskTestFault;
// Why the last failed file operation of this thread failed, in words a player reads ("the disk
// is full"); empty when none failed since zDiskClearWriteError.
zSTRING zDiskLastWriteError();
void zDiskClearWriteError();

// Base of the file handlers of a directory scan. Main thread.
class zCScanDirFileHandler {
public:
    zCScanDirFileHandler();
    virtual ~zCScanDirFileHandler();
    // An extension without dot that this handler takes (kept upper case).
    void RegisterFileType(const zSTRING& ext);
    bool CanHandleFile(const zSTRING& fileName) const;
    // Called for each file of a registered type: upper-case name, its directory ("\DIR\").
    virtual int HandleFile(const zSTRING& fileName, const zSTRING& dir, const zTFileFindData& findData) = 0;
    // Messages shown after the scan.
    void AddMessage(const zSTRING& text);
    const zCArray<zSTRING>& GetMessages() const { return msgList; }
    const zSTRING& GetName() const { return name; }
    void SetName(const zSTRING& n) { name = n; }

protected:
    zCArray<zSTRING> extList;
    zCArray<zSTRING> msgList;
    zSTRING name;
};

// Walks a directory tree and hands each file to the handlers that take its type.
class zCScanDir {
public:
    zCScanDir();
    ~zCScanDir();
    // The handler stays the caller's.
    void RegisterFileHandler(zCScanDirFileHandler* handler, const zSTRING& name);
    // Walks dir and all its subdirectories, in name order. Returns the number of files handed on.
    int Scan(const zSTRING& dir);

private:
    int ScanDir(const zSTRING& dir, int depth);
    zCArray<zCScanDirFileHandler*> handlers;
};
