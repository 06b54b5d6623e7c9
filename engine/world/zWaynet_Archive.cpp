// The waypoint network's archive entries: the current format (waypoints as objects, each
// stored once, ways as pairs of object entries) and the old one (names only, positions from the
// world's waypoint vobs). Readers never make a way twice or a way from a waypoint to itself.

#include "engine/world/zWaynet.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/world/zWorld.h"

zCWay* NewFactoryWay();
zCWaypoint* NewFactoryWaypoint();

namespace {
zSTRING Key(const char* word, int i) {
    return zSTRING(word) + zSTRING(i);
}

// The way point stored under the key (one reference for the caller), or null. An object of another
// class is never made: the archive names its class and skips it.
zCWaypoint* ReadWaypoint(zCArchiver& arc, const zSTRING& key) {
    zCWaypoint* wp = arc.ReadObjectAs<zCWaypoint>(key);
    if (const zCClassDef* other = arc.RefusedClass())
        zERR_WARNING("U:WAY: not a waypoint: " + other->GetClassName());
    return wp;
}

const char* const kMissing = "\x01";
} // namespace

// ---- waypoint ---------------------------------------------------------------------------

void zCWaypoint::Archive(zCArchiver& arc) {
    arc.WriteString("wpName", name);
    arc.WriteInt("waterDepth", waterDepth);
    arc.WriteBool("underWater", underWater);
    arc.WriteVec3("position", position);
    arc.WriteVec3("direction", direction);
}

void zCWaypoint::Unarchive(zCArchiver& arc) {
    arc.ReadString("wpName", name);
    name.Upper();
    arc.ReadInt("waterDepth", waterDepth);
    arc.ReadBool("underWater", underWater);
    arc.ReadVec3("position", position);
    arc.ReadVec3("direction", direction);
}

// ---- current format ---------------------------------------------------------------------

void zCWayNet::Archive(zCArchiver& arc) {
    zERR_MESSAGE(5, 0, "U:WAY: Writing Waynet.");
    if (!arc.InSaveGame()) CheckConsistency(1);
    arc.WriteInt("waynetVersion", 1);
    int lonely = 0;
    for (zCWaypoint* wp : wplist)
        if (wp->GetNumberOfWays() == 0) ++lonely;
    arc.WriteInt("numWaypoints", lonely);
    int i = 0;
    for (zCWaypoint* wp : wplist)
        if (wp->GetNumberOfWays() == 0) arc.WriteObject(Key("waypoint", i++), wp);
    arc.WriteInt("numWays", GetNumWays());
    i = 0;
    for (zCList<zCWay>* c = waylist.GetNextInList(); c; c = c->GetNextInList(), ++i) {
        arc.WriteObject(Key("wayl", i), c->GetData()->left);
        arc.WriteObject(Key("wayr", i), c->GetData()->right);
    }
    zERR_MESSAGE(5, 0, "U:WAY: Writing ok.");
}

void zCWayNet::Unarchive(zCArchiver& arc) {
    zERR_MESSAGE(5, 0, "U:WAY: Reading Waynet.");
    int version = 0;
    arc.ReadInt("waynetVersion", version);
    if (version == 0) {
        UnarchiveOldFormat(arc);
        zERR_MESSAGE(5, 0, "U:WAY: Waynet ok.");
        return;
    }
    // Takes the reading reference of a waypoint: a new one joins the list, one read before
    // gives its extra reference back.
    auto take = [this](zCWaypoint* wp) {
        if (!wp) return;
        if (HasWaypoint(wp))
            wp->Release();
        else
            InsertWaypoint(wp);
    };
    const int n = arc.ReadInt("numWaypoints");
    for (int i = 0; i < n; ++i) {
        zCWaypoint* wp = ReadWaypoint(arc, Key("waypoint", i));
        if (!wp) {
            zERR_WARNING("U:WAY: the waypoint list is shorter than its count");
            break;
        }
        take(wp);
    }
    const int m = arc.ReadInt("numWays");
    for (int i = 0; i < m; ++i) {
        zCWaypoint* l = ReadWaypoint(arc, Key("wayl", i));
        zCWaypoint* r = ReadWaypoint(arc, Key("wayr", i));
        take(l);
        take(r);
        if (!l || !r) {
            zERR_WARNING("U:WAY: a way without both ends was dropped");
            if (!l && !r) break; // the entries ran out
            continue;
        }
        if (l == r || l->HasWay(r)) {
            zERR_WARNING("U:WAY: a repeated way or a way to itself was dropped at " + l->GetName());
            continue;
        }
        NewWay(l, r);
    }
    zERR_MESSAGE(5, 0, "U:WAY: Waynet ok.");
}

// ---- old format -------------------------------------------------------------------------

void zCWayNet::ArchiveOldFormat(zCArchiver& arc) {
    CheckConsistency(1);
    int lonely = 0;
    for (zCWaypoint* wp : wplist)
        if (wp->GetNumberOfWays() == 0) ++lonely;
    arc.WriteInt("numWaypoints", lonely);
    int i = 0;
    for (zCWaypoint* wp : wplist)
        if (wp->GetNumberOfWays() == 0) arc.WriteString(Key("waypoint", i++), wp->GetName());
    arc.WriteInt("numWays", GetNumWays());
    i = 0;
    for (zCList<zCWay>* c = waylist.GetNextInList(); c; c = c->GetNextInList(), ++i)
        arc.WriteString(Key("way", i), c->GetData()->left->GetName() + "/" + c->GetData()->right->GetName());
}

zCWaypoint* zCWayNet::OldFormatWaypoint(const zSTRING& name) {
    if (zCWaypoint* wp = GetWaypoint(name)) return wp;
    zCVob* vob = world ? world->SearchVobByName(name) : nullptr;
    if (!vob || !zCObject::CheckInheritance(&zCVobWaypoint::classDef, vob->_GetClassDef())) return nullptr;
    zCWaypoint* wp = NewFactoryWaypoint();
    wp->Init(static_cast<zCVobWaypoint*>(vob));
    InsertWaypoint(wp);
    return wp;
}

void zCWayNet::UnarchiveOldFormat(zCArchiver& arc) {
    zERR_MESSAGE(5, 0, "U:WAY: Reading Waynet (old format).");
    auto readName = [&arc](const zSTRING& key, zSTRING& out) {
        out = kMissing;
        arc.ReadString(key, out);
        return !(out == kMissing);
    };
    const int n = arc.ReadInt("numWaypoints");
    zSTRING text;
    for (int i = 0; i < n; ++i) {
        if (!readName(Key("waypoint", i), text)) break;
        const int bracket = text.Search("[");
        if (bracket >= 0) text = text.Copied(0, static_cast<unsigned long>(bracket));
        if (!OldFormatWaypoint(text)) zERR_WARNING("U: WAY: Waypoint not found : " + text);
    }
    const int m = arc.ReadInt("numWays");
    for (int i = 0; i < m; ++i) {
        if (!readName(Key("way", i), text)) break;
        const int slash = text.Search("/");
        const zSTRING first = slash >= 0 ? text.Copied(0, static_cast<unsigned long>(slash)) : text;
        const zSTRING second = slash >= 0 ? text.Copied(static_cast<unsigned int>(slash + 1)) : zSTRING();
        zCWaypoint* a = OldFormatWaypoint(first);
        if (!a) {
            zERR_WARNING("U:WAY: Waypoint not found : " + first);
            continue;
        }
        zCWaypoint* b = OldFormatWaypoint(second);
        if (!b) {
            zERR_WARNING("U:WAY: Waypoint not found : " + second);
            continue;
        }
        // Old files name some ways twice and some ends twice; neither makes a second way.
        CreateWay(a, b);
    }
    ClearVobDependencies();
    zERR_MESSAGE(5, 0, "U:WAY: Waynet ok (old format).");
}
