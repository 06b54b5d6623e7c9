/*
 * Keeps a role's name, type and optional own object together, and saves and loads them. The role
 * holds one reference to that object from the moment it is set or loaded until it is replaced or
 * the role is destroyed. Setting an object also renames the role through its string base.
 */
#include "engine/cutscene/zCSRole.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/world/zVob.h"

zCLASS_DEFINITION(zCCSRole, zCObject, 0, 3);

const zSTRING CS_MAIN_ROLENAME("_MAINROLE");
const zSTRING CS_PLAYER_ROLENAME("_PLAYER");

namespace {

const char kRoleTypes[] = "CSRrequired;CSRdelayable;CSRnonrequired";

zSTRING RefText(zCVob* vob) {
    return vob->GetObjectName() + " (refCtr before is " + zSTRING(vob->GetRefCtr()) + ")";
}

} // namespace

zCCSRole::~zCCSRole() {
    if (!integratedVob) return;
    zERR_MESSAGE(8, 0, "B: CS: Destructing role: rolevob " + RefText(integratedVob));
    integratedVob->Release();
}

void zCCSRole::SetRoleVob(zCVob* vob) {
    if (vob) zERR_MESSAGE(8, 0, "B: CS: Setting rolevob " + RefText(vob));
    if (integratedVob) zERR_MESSAGE(8, 0, "B: CS: Disposing rolevob " + RefText(integratedVob));
    if (vob) {
        // Null skips this, so removing the object leaves the role with its last name.
        static_cast<zSTRING&>(*this) = vob->GetObjectName();
        vob->AddRef(); // before the old one goes: the same object survives
    }
    if (integratedVob) integratedVob->Release();
    integratedVob = vob;
}

void zCCSRole::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    arc.WriteBool("mustBeAlive", mustBeAlive);
    arc.WriteString("roleName", *this);
    arc.WriteEnum("roleType", kRoleTypes, roleType);
    // Unarchive leaves before this entry under the same condition, so reading and writing stay in
    // step.
    if (!arc.InProperties()) arc.WriteObject("integratedVob", integratedVob);
}

void zCCSRole::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    arc.ReadBool("mustBeAlive", mustBeAlive);
    zSTRING name = static_cast<const zSTRING&>(*this);
    arc.ReadString("roleName", name);
    name.Upper();
    static_cast<zSTRING&>(*this) = name;
    arc.ReadEnum("roleType", roleType);
    if (arc.InProperties()) return;
    // The former object's reference must go before the read overwrites the pointer, or it could
    // never be given back.
    if (integratedVob) {
        integratedVob->Release();
        integratedVob = nullptr;
    }
    integratedVob = arc.ReadObjectAs<zCVob>("integratedVob");
    if (const zCClassDef* other = arc.RefusedClass())
        arc.RefuseRead("B: CS: role \"" + name + "\": its integrated object is a " + other->GetClassName() +
                       ", no vob");
}
