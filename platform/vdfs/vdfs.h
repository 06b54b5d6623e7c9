#pragma once
// Stand-in for the packed-volume library: the data volumes are zip files (docs/formats/volumes.md).
// Names inside the volumes are paths from the file system's root, matched without regard to
// case and with "\" or "/" as separator. Every function is thread-safe; reads of one handle
// are for one thread at a time.

#include <cstdint>

// One found entry of vdf_findnext.
struct vdf_finddata {
    char name[260]; // file or directory name, without directory, as spelled in the volume
    long long size; // bytes (0 for a directory)
    long long time; // last modification, seconds since 1970 (0 when unknown)
    int isDir;      // 1 for a directory
};

// Receives one text for each volume that is refused or entry that is skipped while opening.
using vdf_reportfn = void (*)(const char* message, void* user);

// Opens every "*.zip" (any case) in the host directory volumeDir, in name order; a file found
// in several volumes comes from the last. A malformed or truncated volume is refused with a
// report and the others still open. Returns the number of volumes opened, or -1 when the
// directory cannot be read. Closes volumes opened before.
long vdf_initall(const char* volumeDir, vdf_reportfn report, void* user);
// Closes all volumes and handles.
void vdf_exitall();

// Opens an entry for reading (decompressed and checked at once; entries over 1 GiB are
// refused). Returns a handle > 0, or -1 (reason through vdf_getlasterror).
long vdf_fopen(const char* name);
long vdf_fclose(long handle);
// Reads at most size bytes; returns the bytes read (0 at the end) or -1 for a bad handle.
long vdf_fread(long handle, void* buffer, long size);
// Absolute position, clamped to the entry; returns 0, or -1 for a bad handle.
long vdf_fseek(long handle, long pos);
long vdf_ftell(long handle);
long vdf_ffilesize(long handle);
// 1 for a file, 2 for a directory (also one only implied by the entries below it), else 0.
long vdf_fexists(const char* name);

// The host directory the volumes were opened from (empty when none); returns its length.
long vdf_getdir(char* buffer, long size);

// Entries of one directory whose names match the pattern's last part ("*" and "?", without
// regard to case; "*.*" matches every name): "TEXTURES\*.TGA", or an exact name. Returns a
// find handle > 0 (also when nothing matches) or -1; vdf_findnext gives 1 per entry, 0 at the end.
long vdf_findopen(const char* pattern);
long vdf_findnext(long find, vdf_finddata* data);
long vdf_findclose(long find);

// Looks for a file by the name's last part (and its directory parts as the tail of the found
// path) at or below startDir ("" or "\" for the root), only directly in it unless recursive.
// Writes the found full path ("\DIR\NAME.EXT", rooted, as spelled in the volume) and returns 1,
// else 0. The first match in name order wins.
long vdf_searchfile(const char* name, const char* startDir, long recursive, char* fullPath, long size);

// The last error's code (0 none) and text of the calling thread.
long vdf_getlasterror(char* text, long size);
