// Characters' looks on the demo's human model: the visual parts, an armour's body, the head with
// its texture variants, face animations; and the active-info store.
#include "tests/game/npc/npc_fixture.h"

#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/world/zWorld.h"

namespace {

using namespace npctest;

// The models are copied after the scripts are compiled and before a test makes a character. The
// two helpers read the built model itself, so a test can set the stored names against what is
// really on the body.
struct NpcVisual : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts();
        CopyModels();
    }
    // Null can mean no model, no head node, or a node whose visual is missing or is no morph mesh.
    // Tests that expect null therefore have to know that the model is there.
    static zCMorphMesh* Head(oCNpc* npc) {
        zCModel* m = npc->GetModel();
        zCModelNodeInst* node = m ? m->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD)) : nullptr;
        return node ? dynamic_cast<zCMorphMesh*>(node->nodeVisual) : nullptr;
    }
    // Gives a name only if exactly one mesh library is attached. A comparison with a body name
    // thus also proves that the previous body was taken off, as two libraries would give "?".
    static std::string MeshLib(oCNpc* npc) {
        zCModel* m = npc->GetModel();
        return m && m->meshLibList.GetNum() == 1 ? m->meshLibList[0]->meshLib->GetObjectName().ToStdString()
                                                 : std::string("?");
    }
};

TEST_F(NpcVisual, TheLookIsStoredAndBuiltOntoTheModel) {
    oCNpc* npc = New("NPC_PLAIN");
    // Called before SetVisual, so only the fields are filled. InitModel later builds body and head
    // from them, without the names being passed again.
    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_COAT0"), 1, 1, zSTRING("hum_head_bald"), 1, 1, -1);
    EXPECT_EQ(npc->GetVisualBody(), "HUM_BODY_COAT0");
    EXPECT_EQ(npc->GetVisualHead(), "HUM_HEAD_BALD") << "stored upper case";
    EXPECT_EQ(npc->bodyTexVarNr, 1);
    EXPECT_EQ(npc->bodyTexColor, 1);
    EXPECT_EQ(npc->headTexNr, 1);
    EXPECT_EQ(npc->teethTexNr, 1);
    EXPECT_EQ(npc->GetVisual(), nullptr) << "no visual: nothing is built";

    npc->SetVisual(zSTRING("HUMANS.MDS"));
    npc->InitModel();
    EXPECT_EQ(MeshLib(npc), "HUM_BODY_COAT0");
    ASSERT_NE(Head(npc), nullptr);
    EXPECT_EQ(Head(npc)->GetVisualName(), "HUM_HEAD_BALD.MMS");
    EXPECT_EQ(npc->GetShowVisual(), 1);
    // a new body replaces the old one
    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_NAKED0"), 0, 0, zSTRING("HUM_HEAD_BALD"), 0, 0, -1);
    // The model exists by now, so the call rebuilds it at once and no second InitModel is needed.
    EXPECT_EQ(MeshLib(npc), "HUM_BODY_NAKED0");

    // a head that does not load leaves the node bare
    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_NAKED0"), 0, 0, zSTRING("HUM_HEAD_NONE"), 0, 0, -1);
    // The model and its head node are still there, so null means that the old head was removed and
    // not kept in place of the missing one.
    EXPECT_EQ(Head(npc), nullptr);
    EXPECT_EQ(fatals, 0);
}

TEST_F(NpcVisual, ATorsoArmourGivesTheBodyAndItsSkin) {
    FakeSession& s = FakeSession::Get();
    s.game = true;
    // The two templates differ in where they are worn: 200 goes on the torso and names a body of
    // its own, 201 is the helmet. Both have the armour category, so the category alone cannot
    // decide what is equipped.
    s.itemTemplates[200].wear = 1;
    s.itemTemplates[200].visualChange = "HUM_BODY_COAT0";
    s.itemTemplates[200].visualSkin = 1;
    s.itemTemplates[200].flags = ITM_CAT_ARMOR;
    s.itemTemplates[201].wear = 2; // a helmet
    s.itemTemplates[201].flags = ITM_CAT_ARMOR;

    oCNpc* npc = NewHuman("NPC_PLAIN");
    // in a world: the armour put on rebuilds the look at once
    zCWorld* world = new zCWorld;
    world->AddVob(npc);
    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_NAKED0"), 0, 0, zSTRING("HUM_HEAD_BALD"), 0, 0, 201);
    EXPECT_EQ(npc->inventory.GetNumListed(), 0) << "a helmet is not equipped";
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_HELMET)), nullptr);
    EXPECT_EQ(MeshLib(npc), "HUM_BODY_NAKED0");
    // The helmet was created before it was turned down, so it counts here although neither
    // inventory nor slot holds it.
    EXPECT_EQ(s.itemsCreated, 1);

    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_NAKED0"), 0, 0, zSTRING("HUM_HEAD_BALD"), 0, 0, 200);
    EXPECT_EQ(npc->inventory.GetNumListed(), 1) << "put into the inventory and worn";
    EXPECT_EQ(MeshLib(npc), "HUM_BODY_COAT0") << "whatever bodyVisualName says";
    // The armour changes the mesh, not the stored body name.
    EXPECT_EQ(npc->GetVisualBody(), "HUM_BODY_NAKED0");
    oCItem* armor = npc->GetSlotItem(zSTRING(NPC_NODE_TORSO));
    ASSERT_NE(armor, nullptr);
    EXPECT_EQ(armor->GetRefCtr(), 2) << "inventory and slot; the creation reference is released";

    EXPECT_TRUE(armor->HasFlag(ITM_FLAG_ACTIVE));

    // loading a save game ignores the armour
    s.loading = true;
    npc->SetAdditionalVisuals(zSTRING("HUM_BODY_NAKED0"), 0, 0, zSTRING("HUM_HEAD_BALD"), 0, 0, 200);
    EXPECT_EQ(npc->inventory.GetNumListed(), 1);
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_TORSO)), armor);
    // One creation for the helmet and one for the armour. The call made while loading adds none,
    // and the slot still holds the same object as before.
    EXPECT_EQ(s.itemsCreated, 2);
    // The character leaves the world before the world is released.
    world->RemoveVob(npc);
    world->Release();
}

TEST_F(NpcVisual, FaceAnimationsRunOnTheHeadMesh) {
    oCNpc* npc = NewHuman("PC_HERO");
    zCMorphMesh* head = Head(npc);
    ASSERT_NE(head, nullptr);
    for (const char* name : {"S_HOSTILE", "S_ANGRY", "S_NEUTRAL", "S_FRIENDLY"})
        EXPECT_NE(head->SearchAni(zSTRING(name)), nullptr) << name;
    // the standard ones by attitude number, with the animation's own hold time
    EXPECT_EQ(npc->StartStdFaceAni(NPC_ATT_FRIENDLY), 1);
    EXPECT_TRUE(head->IsAniActive(head->SearchAni(zSTRING("S_FRIENDLY"))));
    EXPECT_EQ(npc->StartStdFaceAni(5), 1) << "an empty name on the head mesh";
    EXPECT_EQ(npc->StopFaceAni(zSTRING("S_FRIENDLY")), 1);
    EXPECT_FALSE(head->IsAniActive(head->SearchAni(zSTRING("S_FRIENDLY"))));
    EXPECT_EQ(npc->StartFaceAni(zSTRING("S_ANGRY"), 0.5f, 1.0f), 1);
    EXPECT_TRUE(head->IsAniActive(head->SearchAni(zSTRING("S_ANGRY"))));

    // without a head mesh: 0; without a visual at all StopFaceAni still answers 1
    npc->GetModel()->SetNodeVisual(npc->GetModel()->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD)), nullptr, 0);
    EXPECT_EQ(npc->StartStdFaceAni(0), 0);
    EXPECT_EQ(npc->StopFaceAni(zSTRING("S_ANGRY")), 0);
    oCNpc* bare = New("NPC_PLAIN");
    EXPECT_EQ(bare->StopFaceAni(zSTRING("S_ANGRY")), 1);
    EXPECT_EQ(bare->StartFaceAni(zSTRING("S_ANGRY"), 1, -2), 0);
}

TEST_F(NpcVisual, TheMadOverlayComesAndGoesWithTheMadState) {
    oCNpc* npc = NewHuman("NPC_PLAIN");
    npc->InitHumanAI();
    // The time is cut to a whole number, 12.7 to 12, and is stored even though no overlay could be
    // applied. The mad flag follows the overlay, not the time.
    npc->SetToMad(12.7f);
    EXPECT_EQ(npc->madTime, 12);
    EXPECT_EQ(npc->mad, 0u) << "the demo has no mad overlay";
    // one made here
    std::string mad = testsupport::ReadFileBytes(root + "/ANIMS/HUMANS_WOUNDED.MDS");
    // The file names its own model inside, so the copy needs the new name there as well as in its
    // path. 14 is the length of "HUMANS_WOUNDED"; only the first occurrence is replaced.
    mad.replace(mad.find("HUMANS_WOUNDED"), 14, "HUMANS_MAD");
    testsupport::WriteFileBytes(root + "/ANIMS/HUMANS_MAD.MDS", mad);
    // The file was made after the directory may have been listed, so the cached listing has to go
    // before the overlay is looked up.
    zFILE::FlushDirectoryCache();
    npc->SetToMad(5);
    EXPECT_EQ(npc->mad, 1u);
    EXPECT_EQ(npc->activeOverlays.GetNum(), 1);
    EXPECT_EQ(npc->activeOverlays[0], "HUMANS_MAD.MDS");
    EXPECT_EQ(npc->GetModel()->HasAppliedModelProtoOverlay(zSTRING("HUMANS_MAD.MDS")), 1);
    // Takes back all that SetToMad did: flag, time, the entry in the overlay list and the overlay
    // on the model.
    npc->HealFromMad();
    EXPECT_EQ(npc->mad, 0u);
    EXPECT_EQ(npc->madTime, 0);
    EXPECT_EQ(npc->activeOverlays.GetNum(), 0);
    EXPECT_EQ(npc->GetModel()->HasAppliedModelProtoOverlay(zSTRING("HUMANS_MAD.MDS")), 0);
}

} // namespace

namespace {

using namespace npctest;

struct NpcCaches : NpcTest {};

TEST_F(NpcCaches, ActiveInfoIsKeptWhileTakenForWritingAndKeyedByTheWholePointer) {
    auto& cache = oNpcCaches::ActiveInfoCache();
    // The cache is shared by all characters, so entries left by others would upset the counts
    // below.
    cache.ClearCache();
    auto* a = new oCNpc;
    auto* b = new oCNpc;
    EXPECT_EQ(a->GetActiveInfo()->flags, 0u);
    // Taking the info for writing sets CHANGED by itself; the test adds only PUTBACK_TORCH and
    // finds both bits.
    a->GetActiveInfoWritable()->flags |= oCNpc::TActiveInfo::PUTBACK_TORCH;
    EXPECT_EQ(a->GetActiveInfo()->flags, oCNpc::TActiveInfo::CHANGED | oCNpc::TActiveInfo::PUTBACK_TORCH);
    EXPECT_EQ(b->GetActiveInfo()->flags, 0u);
    // Reading b's info was enough to make an entry for it, with flags 0.
    EXPECT_EQ(cache.GetNumEntries(), 2u);
    // Moves the round counter by hand. An entry last used 100 rounds ago survives the purge and
    // one of 101 rounds goes. Both entries are equally old, so only the writing explains why a's
    // remains.
    zCCacheBase::s_currentFrame += 100;
    cache.PurgeCache();
    EXPECT_EQ(cache.GetNumEntries(), 2u) << "not older than 100 rounds";
    zCCacheBase::s_currentFrame += 1;
    cache.PurgeCache();
    EXPECT_EQ(cache.GetNumEntries(), 1u) << "the written one stays";
    EXPECT_NE(cache.Peek(a), nullptr);
    a->Release();
    b->Release();
    EXPECT_EQ(cache.GetNumEntries(), 0u) << "a character's end removes its entry";

    // two keys that differ only above 32 bits are two entries
    const auto* lo = reinterpret_cast<const oCNpc*>(std::uintptr_t{0x100000010});
    const auto* hi = reinterpret_cast<const oCNpc*>(std::uintptr_t{0x200000010});
    cache[lo].flags = 4;
    EXPECT_EQ(cache[hi].flags, 0u);
    EXPECT_EQ(cache.GetNumEntries(), 2u);
    // Removes the made-up keys, so that no later user of the cache meets pointers without a
    // character behind them.
    cache.ClearCache();
}

TEST_F(NpcCaches, OverlayKeysHashByTheirBytesAndCompareWhole) {
    std::hash<zTOverlayIndex> h;
    // Each step multiplies by 29 and adds the next byte: 65 * 29 + 66 = 1951 for "AB". The empty
    // name never enters the sum and gives 0.
    EXPECT_EQ(h(zTOverlayIndex(zSTRING("AB"))), std::size_t('A') * 29 + 'B');
    EXPECT_EQ(h(zTOverlayIndex(zSTRING(""))), 0u);
    // One name is the beginning of the other, so a comparison over the shorter length would
    // wrongly call them equal.
    EXPECT_FALSE(zTOverlayIndex(zSTRING("AB")) == zTOverlayIndex(zSTRING("ABC")));
}

} // namespace
