#pragma once
// The game's own triggers and object generators: a trigger that changes the level, one that
// calls a script function, and two vobs that create an object when triggered. The triggers keep
// every activation rule of the engine's trigger. Main thread only.

#include "engine/base/zstring.h"
#include "engine/world/zVobMisc.h"

class oCTriggerChangeLevel : public zCTrigger {
    zCLASS_DECLARATION(oCTriggerChangeLevel)
public:
    oCTriggerChangeLevel() = default;
    void SetLevelName(const zSTRING& level, const zSTRING& startVob) {
        levelName = level, startVobName = startVob;
    }
    const zSTRING& GetLevelName() const { return levelName; }
    const zSTRING& GetStartVobName() const { return startVobName; }
    // The base firing; then, for the hero only, the level change (or the end of a transformation).
    void TriggerTarget(zCVob* other) override;
    void UntriggerTarget(zCVob* other) override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;


    zSTRING levelName;
    zSTRING startVobName;

private:
};

class oCTriggerScript : public zCTrigger {
    zCLASS_DECLARATION(oCTriggerScript)
public:
    oCTriggerScript() = default;
    // The function and both activation counts.
    void SetScriptFunc(const zSTRING& func, int count);
    // The base firing, then the function with SELF the character that fired it (else none).
    void TriggerTarget(zCVob* other) override;
    void UntriggerTarget(zCVob* other) override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    zSTRING scriptFunc;
};

// Makes an item of objectName's instance, or a vob with that visual, at its place when triggered.
class oCObjectGenerator : public zCVob {
    zCLASS_DECLARATION(oCObjectGenerator)
public:
    oCObjectGenerator() = default;
    void SetObjectName(const zSTRING& name) { objectName = name; }
    void SetObjectSpeed(float speed) { objectSpeed = speed; }
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    float objectSpeed = 0; // archived; the generation does not use it
    zSTRING objectName;
};

// A test object that shoots an arrow along its side when triggered; invisible, no collision.
class oCDummyVobGenerator : public zCVob {
    zCLASS_DECLARATION(oCDummyVobGenerator)
public:
    oCDummyVobGenerator();
    void OnTrigger(zCVob* other, zCVob* instigator) override;
};
