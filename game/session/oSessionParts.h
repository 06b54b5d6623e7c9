#pragma once
// The narrow forms of the world simulation's managers that the game world and the clock call:
// the routine manager (global rtnMan) and the spawn manager the session holds. Each carries
// only what is called of it; the world simulation replaces them. Main thread only.

class zCArchiver;

// The daily routines of the characters.
class oCRtnManager {
public:
    // Starts and ends the characters' daily routines for the clock's time; nothing until the
    // routines are built beyond the hook.
    void CheckRoutines() {
        if (s_checkRoutines) s_checkRoutines();
    }
    // What the world simulation installs (null: no routines).
    static inline void (*s_checkRoutines)() = nullptr;
};

extern oCRtnManager rtnMan;

// Spawning and despawning of characters near the hero, with the level's spawn list.
class oCSpawnManager {
public:
    virtual ~oCSpawnManager() = default;
    // The spawn list of the level in a save game, after the switched-off characters; the
    // narrow manager keeps no list and writes nothing.
    virtual void Archive(zCArchiver&) {}
    virtual void Unarchive(zCArchiver&) {}
    // Spawn delay (ms) and the distances (cm) within which characters are inserted and beyond
    // which they are removed; the narrow manager spawns nothing and keeps none of them.
    virtual float GetSpawnTime() { return 0; }
    virtual void SetSpawnTime(float) {}
    virtual float GetInsertRange() { return 0; }
    virtual void SetInsertRange(float) {}
    virtual float GetRemoveRange() { return 0; }
    virtual void SetRemoveRange(float) {}
};
