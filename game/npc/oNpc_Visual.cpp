// Characters: the look assembled from body mesh library, textures and head mesh, and the head's
// face animations.

#include "game/npc/oNpc.h"

#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/model/zModelInstance.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/services/oSessionService.h"

namespace {

// The morph mesh hung at the model's head node, or null.
zCMorphMesh* HeadMesh(zCModel* model) {
    // The look is kept as names and texture numbers, which SetAdditionalVisuals stores before
    // InitModel builds them onto the model, body first and head last. InitModel and SetHead read
    // these fields, so they can be run again whenever the armour or the visual changes. Face
    // animations play on the morph mesh at the head node, looked up anew on each call, and report
    // 0 when a character with a visual has no such mesh.
    if (!model) return nullptr;
    zCModelNodeInst* head = model->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD));
    return head ? dynamic_cast<zCMorphMesh*>(head->nodeVisual) : nullptr;
}

// The order is the number taken by StartStdFaceAni, so entries must not be moved.
const char* const kStdFaceAnis[4] = {"S_HOSTILE", "S_ANGRY", "S_NEUTRAL", "S_FRIENDLY"};

} // namespace

void oCNpc::SetVisual(zCVisual* visual) {
    zCVob::SetVisual(visual);
    // Set with each new visual, so the character keeps its own collision class.
    SetCollisionClass(&oCCollObjectCharacter::s_oCollObjClass);
}

zTVobCharClass oCNpc::GetCharacterClass() {
    return IsAPlayer() ? zVOB_CHAR_CLASS_PC : zVOB_CHAR_CLASS_NPC;
}

void oCNpc::SetAdditionalVisuals(const zSTRING& body, int bodyTexVar, int bodyTexColorNr, const zSTRING& head,
                                 int headTexVar, int teethTexVar, int armorInstance) {
    bodyVisualName = body;
    bodyTexVarNr = static_cast<std::int16_t>(bodyTexVar);
    bodyTexColor = static_cast<std::int16_t>(bodyTexColorNr);
    headVisualName = head;
    headVisualName.Upper();
    headTexNr = static_cast<std::int16_t>(headTexVar);
    teethTexNr = static_cast<std::int16_t>(teethTexVar);

    oCSessionService& session = oServices::Session();
    const bool loading = session.InLoadSaveGame();
    // Armour is created in a running game but not while a savegame loads; in that case the plain
    // path below builds the look.
    if (session.GameExists() && !loading && armorInstance > 0) {
        if (oCItem* armor = session.CreateItem(armorInstance)) {
            // An item with another wear value is released again, and the look is built without it.
            if (armor->wear == 1) {
                // equipping the torso armour rebuilds the look through the slot
                PutInInv(armor);
                EquipArmor(armor);
                armor->Release();
                return;
            }
            armor->Release();
        }
    }
    // Without a visual the values are just stored, ready for a later InitModel.
    if (GetVisual()) InitModel();
}

void oCNpc::InitModel() {
    zCModel* model = GetModel();
    if (!model) return;
    zSTRING body = bodyVisualName;
    int armorTexVar = 0;
    // Armour in the torso slot replaces the body mesh, and its skin number goes to the ARMOR part;
    // the BODY part keeps the character's own texture and colour.
    if (oCItem* armor = GetSlotItem(zSTRING(NPC_NODE_TORSO))) {
        body = armor->GetVisualChange();
        armorTexVar = armor->visualSkin;
    }
    // With no mesh name the present meshes stay, and the head is still set.
    if (!body.IsEmpty()) {
        model->RemoveMeshLibAll();
        model->ApplyMeshLib(body);
        const zSTRING bodyPart("BODY"), armorPart("ARMOR");
        model->SetMeshLibTexture(body, 0, bodyTexVarNr, &bodyPart);
        model->SetMeshLibTexture(body, 1, bodyTexColor, &bodyPart);
        model->SetMeshLibTexture(body, 0, armorTexVar, &armorPart);
    }
    SetHead();
    SetShowVisual(1);
}

void oCNpc::SetHead() {
    zCModel* model = GetModel();
    if (!model || headVisualName.IsEmpty()) return;
    zCModelNodeInst* node = model->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD));
    if (!node) return;
    zCMorphMesh* head = zCMorphMesh::Load(headVisualName);
    // a head that does not load leaves the node bare
    model->SetNodeVisual(node, head, 0);
    if (!head) return;
    const zSTRING headPart("HEAD"), teethPart("TEETH");
    head->SetTextureVar(0, headTexNr, &headPart);
    // The head uses the body's colour number on the same channel as InitModel does, so face and
    // body match.
    head->SetTextureVar(1, bodyTexColor, &headPart);
    head->SetTextureVar(0, teethTexNr, &teethPart);
    // Gives up the reference from Load once the textures are set; the node keeps the mesh.
    head->Release();
}

int oCNpc::StartFaceAni(const zSTRING& aniName, float intensity, float holdTime) {
    zCMorphMesh* head = HeadMesh(GetModel());
    if (!head) return 0;
    head->StartAni(aniName, intensity, holdTime);
    return 1;
}

int oCNpc::StartStdFaceAni(int number) {
    // 0 to 3 pick a name, so 3 gives S_FRIENDLY; other numbers pass on an empty name.
    const zSTRING aniName = number >= 0 && number < 4 ? zSTRING(kStdFaceAnis[number]) : zSTRING();
    return StartFaceAni(aniName, 1.0f, -2.0f);
}

int oCNpc::StopFaceAni(const zSTRING& aniName) {
    // No visual counts as already stopped and gives 1, unlike a visual without a morph head, which
    // gives 0.
    if (!GetVisual()) return 1;
    zCMorphMesh* head = HeadMesh(GetModel());
    if (!head) return 0;
    head->StopAni(head->SearchAni(aniName));
    return 1;
}
