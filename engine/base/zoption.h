#pragma once
// zCOption: the options file, the command line and the directory table; one global instance
// `zoptions`. Main thread (the loader thread reads no options).
//
// The options file is kept as it was read: order, spelling, comments (lines starting with
// ";") and unknown lines survive a save; an entry whose saved value did not change is written
// back as its original line. New entries go behind the last entry of their section, new
// sections at the end. Lines end with CRLF when written; CRLF and LF are read. Section names
// are matched without regard to case, keys with regard to case; of duplicate keys the last wins.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

#include <initializer_list>

#include <cstdint>

class zCOptionEntry;
class zCOptionSection;

// Runs when an entry's text changes; returning 1 ends the entry's chain.
typedef int (*zTOptionChangeHandler)(zCOptionEntry& entry);

// Entry flags.
enum : int {
    ENTRY_DONT_SAVE = 1 // never written to the options file
};

// Directory table indices; names without a fixed index are kept by name.
enum zTOptionPaths : int {
    DIR_SYSTEM = 0,
    DIR_EXECUTABLE = 1,
    DIR_CONFIG = 2,
    DIR_DATA = 3,
    DIR_ANIMS = 4,
    DIR_CUTSCENES = 5,
    DIR_OUTPUTUNITS = 6,
    DIR_MESHES = 7,
    DIR_SCRIPTS = 8,
    DIR_SOUND = 9,
    DIR_VIDEO = 10,
    DIR_MUSIC = 11,
    DIR_TEX = 12,
    DIR_TEX_DESKTOP = 13,
    DIR_WORLD = 14,
    DIR_PRESETS = 15,
    DIR_SAVEGAMES = 16,
    DIR_COMPILED_ANIMS = 17,
    DIR_COMPILED_MESHES = 18,
    DIR_COMPILED_SCRIPTS = 19,
    DIR_COMPILED_TEXTURES = 20,
    DIR_MAX = 21
};

extern const char* const zOPT_SEC_INTERNAL;  // "INTERNAL"
extern const char* const zOPT_SEC_VIDEO;     // "VIDEO"
extern const char* const zOPT_SEC_SOUND;     // "SOUND"
extern const char* const zOPT_SEC_KEYS;      // "KEYS"
extern const char* const zOPT_SEC_ENGINE;    // "ENGINE"
extern const char* const ZOPT_VID_RES;       // "vidResIndex"
extern const char* const ZOPT_SND_SFX_VOL;   // "soundVolume"
extern const char* const ZOPT_SND_MUSIC_VOL; // "musicVolume"

class zCOptionEntry {
public:
    const zSTRING& GetName() const { return varName; }
    // The live value (what the program uses now).
    const zSTRING& GetValue() const { return varValueTemp; }
    // The value the options file gets.
    const zSTRING& GetSavedValue() const { return varValue; }
    int GetFlags() const { return varFlag; }

private:
    friend class zCOption;
    zSTRING varName;
    zSTRING varValue;     // saved
    zSTRING varValueTemp; // live
    int varFlag = 0;
    bool hasSaved = false; // a temporary write alone gives nothing to save
    zSTRING line;          // the line as read, written back while the saved value is unchanged
    zSTRING lineValue;     // the saved value that line holds
    zCArray<zTOptionChangeHandler> ccbList;
};

class zCOption {
public:
    zCOption();
    virtual ~zCOption();
    zCOption(const zCOption&) = delete;
    zCOption& operator=(const zCOption&) = delete;

    // Keeps an upper-cased copy of the command line (without the window layer's switches) and
    // reads the directory table "paths.d" from the file system's root. The log and the crash
    // report then live in the system directory, and the volumes are looked for in DIR_DATA.
    virtual bool Init(const zSTRING& cmdLine, bool readDirectoryTable = true);

    // ---- options file ---------------------------------------------------------------------
    // Reads name in the current directory; replaces what was read before. False when the file
    // is missing (the options are then empty) or refused (logged; a refused file is never
    // overwritten by Save).
    virtual bool Load(const zSTRING& name);
    // Writes to a temporary file beside it, then replaces name: a failed save keeps the old
    // file. False on failure (logged).
    virtual bool Save(const zSTRING& name);

    // ---- typed reads: a missing or empty entry is created with the default as both values ----
    int ReadBool(const zSTRING& sec, const zSTRING& key, int def);
    int ReadInt(const zSTRING& sec, const zSTRING& key, int def);
    std::uint32_t ReadDWord(const zSTRING& sec, const zSTRING& key, std::uint32_t def);
    float ReadReal(const zSTRING& sec, const zSTRING& key, float def);
    zSTRING ReadString(const zSTRING& sec, const zSTRING& key, const zSTRING& def = zSTRING());
    // Returns the byte count and a new buffer (caller: delete[] static_cast<unsigned char*>(buf);
    // null for 0 bytes). A missing entry with a default is first written with WriteRaw.
    int ReadRaw(const zSTRING& sec, const zSTRING& key, void*& buffer, const void* def = nullptr,
                int defSize = 0);

    // ---- writes: temporary = 1 changes only the live value -------------------------------------
    // When a text changes, the entry's handlers run in order after it is stored, until one
    // returns 1.
    void WriteBool(const zSTRING& sec, const zSTRING& key, int value, int temporary = 0);
    void WriteInt(const zSTRING& sec, const zSTRING& key, int value, int temporary = 0);
    void WriteDWord(const zSTRING& sec, const zSTRING& key, std::uint32_t value, int temporary = 0);
    // "%.9g".
    void WriteReal(const zSTRING& sec, const zSTRING& key, float value, int temporary = 0);
    void WriteString(const zSTRING& sec, const zSTRING& key, const zSTRING& value, int temporary = 0);
    // Lower-case hex pairs; size 0 stores an empty value.
    void WriteRaw(const zSTRING& sec, const zSTRING& key, const void* data, int size, int temporary = 0);

    // ---- entries ------------------------------------------------------------------------------
    int EntryExists(const zSTRING& sec, const zSTRING& key) const;
    int SectionExists(const zSTRING& sec) const;
    // Deletes the entry; no handler runs. 1 when there was one.
    int RemoveEntry(const zSTRING& sec, const zSTRING& key);
    // Creates the entry when missing and adds the flag.
    void SetFlag(const zSTRING& sec, const zSTRING& key, int flag);
    // Appends a handler; creates the entry when missing.
    void InsertChangeHandler(const zSTRING& sec, const zSTRING& key, zTOptionChangeHandler handler);
    // The entry or null (for handlers that want to look at another entry).
    zCOptionEntry* GetEntry(const zSTRING& sec, const zSTRING& key);
    // Reads return live values while on (the default), saved values while off. Whoever switches
    // it must restore it. Returns the previous setting.
    bool SetReadTemp(bool live);
    bool GetReadTemp() const { return m_readTemp; }

    // ---- command line (upper-cased at Init) -----------------------------------------------------
    // 1 when "-" + name stands in the command line as a whole switch (any case).
    int Parm(const zSTRING& name) const;
    // The text after "-NAME:" up to the next blank, upper case; "" when absent.
    zSTRING ParmValue(const zSTRING& name) const;
    int ParmValueInt(const zSTRING& name) const;
    const zSTRING& GetCommandLine() const { return m_cmdLine; }

    // ---- directory table ------------------------------------------------------------------------
    // Reads "const string DIR_X = "...";" constants from a script file; false on a missing file
    // or on errors (logged with their lines; the good constants are kept).
    bool ReadDirectoryTable(const zSTRING& fileName);
    // Logs a fault for every needed entry that the directory table lacks or could not read,
    // naming the entry (and the line of an unreadable one); false when there is any.
    bool CheckDirectories(std::initializer_list<int> needed);
    // What the reading and the checks of the directory table found wrong, one line each, for
    // the user (the log may not be open yet).
    const zSTRING& GetDirectoryProblems() const { return m_dirProblems; }
    // The directory's path ending in "\" ("" when the index is not defined).
    zSTRING GetDirString(int index) const;
    // The same for a name ("DIR_TOOLS"), also one without an index.
    zSTRING GetDirString(const zSTRING& name) const;
    void SetDirString(int index, const zSTRING& path);
    // Makes the directory the file layer's current one; an undefined index is logged and
    // nothing changes (false).
    bool ChangeDir(int index);

private:
    struct Line; // one line of the file
    zCOptionSection* FindSection(const zSTRING& sec) const;
    zCOptionSection* GetOrAddSection(const zSTRING& sec);
    zCOptionEntry* FindEntry(const zSTRING& sec, const zSTRING& key) const;
    zCOptionEntry* GetOrAddEntry(const zSTRING& sec, const zSTRING& key);
    // The value a read sees, creating the entry with def when missing or empty.
    zSTRING ReadValue(const zSTRING& sec, const zSTRING& key, const zSTRING& def);
    void Store(const zSTRING& sec, const zSTRING& key, const zSTRING& value, int temporary);
    void Clear();
    int FindSwitch(const zSTRING& name) const;

    zCArray<zCOptionSection*> m_sections;
    zCArray<Line*> m_lines; // the file in order
    bool m_readTemp = true;
    bool m_bom = false;
    zSTRING m_refusedFile; // host path of a file Load refused
    zSTRING m_cmdLine;
    zSTRING m_dirs[DIR_MAX];
    int m_dirBadLine[DIR_MAX] = {}; // line of an entry's statement that could not be read
    zSTRING m_dirTableName;
    zSTRING m_dirProblems;
    void DirectoryProblem(const zSTRING& text);
    zCArray<zSTRING> m_namedDirNames;
    zCArray<zSTRING> m_namedDirPaths;
};

extern zCOption* zoptions;
