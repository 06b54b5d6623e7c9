// Starting effects: by name at a vob or a position, the level's variant, unknown and empty ids,
// the effects an effect casts (at a vob or a pose) with its spell data, the hierarchy of children
// and its tear-down, the order of an effect's destruction, and removing every effect of a class.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/world/zVobEffects.h"
#include "engine/world/zVobScreenFX.h"

namespace {

using vfxtest::VfxTest;

// FX_X_L2 is FX_X with a level suffix, so a start at level 2 can find it. FX_PARENT, FX_SHARED,
// FX_OWN and FX_OWN_CHILD each spawn the next; only the step from FX_SHARED to FX_OWN sets
// emFXSpawnOwnTrj, which changes the list FX_OWN ends up in.
const char* const kEffects = R"(
instance FX_X (CFX_BASE) { visName = "x"; };
instance FX_X_L2 (CFX_BASE) { visName = "x level 2"; };
instance FX_PARENT (CFX_BASE) { emFXSpawn_S = "FX_SHARED"; };
instance FX_SHARED (CFX_BASE) { emFXSpawn_S = "FX_OWN"; emFXSpawnOwnTrj = 1; };
instance FX_OWN (CFX_BASE) { emFXSpawn_S = "FX_OWN_CHILD"; };
instance FX_OWN_CHILD (CFX_BASE) {};
instance FX_LIT (CFX_BASE) { lightPresetName = "TEST_LIGHT"; sfxId = "LIT_SOUND"; };
instance FX_LIT_KEY_OPEN (C_PARTICLEFXEMITKEY) {};
)";

struct CreateTest : VfxTest {
    std::string Effects() const override { return kEffects; }
};

TEST_F(CreateTest, CreateAndPlayStartsTheInstanceOrItsLevelsVariant) {
    const struct {
        int level;
        // Level 2 finds FX_X_L2. Level 3 has no instance of its own and falls back to FX_X, as
        // does level 0.
        const char* visName;
    } cases[] = {{2, "x level 2"}, {3, "x"}, {0, "x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The id is given in lower case and still finds FX_X.
        oCVisualFX* fx = oCVisualFX::CreateAndPlay("fx_x", caster, victim, c.level, 12.5f, 8, 1);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->VISNAME, c.visName);
        // A top-level effect is its own root and parent, so neither pointer is null while it
        // lives.
        EXPECT_EQ(fx->root, fx);
        EXPECT_EQ(fx->parent, fx);
        EXPECT_EQ(fx->GetIsProjectile(), 1);
        EXPECT_FLOAT_EQ(fx->GetDamage(), 12.5f);
        EXPECT_EQ(fx->GetDamageType(), 8);
        EXPECT_EQ(fx->GetOrigin(), caster);
        EXPECT_EQ(fx->GetTarget(), victim);
        EXPECT_EQ(fx->GetInflictor(), caster) << "no inflictor: the origin";
        EXPECT_EQ(fx->GetState(), 4) << "cast";
        EXPECT_EQ(fx->GetHomeWorld(), world) << "placed in the origin's world";
        EXPECT_EQ(fx->GetRefCtr(), 2) << "the caller's reference and the world's";
        // Kill is the whole clean-up: no Release follows it, and fx must not be touched
        // afterwards.
        fx->Kill();
    }
}

TEST_F(CreateTest, EmptyAndUnknownIdsCreateNothing) {
    const std::size_t before = lines.size();
    EXPECT_EQ(oCVisualFX::CreateAndPlay("", caster, victim, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(lines.size(), before) << "an empty id says nothing";
    EXPECT_EQ(oCVisualFX::CreateAndPlay("fx_nothing", caster, victim, 0, 0, 0, 0), nullptr);
    // The message shows the id in upper case although it was passed in lower case.
    EXPECT_TRUE(Logged("C: oCVisualFX::CreateAndPlay(): VisualFX ID FX_NOTHING not found in visualfxinst.d"));
    EXPECT_EQ(oCVisualFX::CreateAndPlay("fx_nothing", zVEC3(1, 2, 3), nullptr, 0, 0, 0, 0), nullptr);
    // CreateAndCastFX is called on an existing effect, so one has to be in the world first.
    auto* fx = InWorld("FX_X");
    EXPECT_EQ(fx->CreateAndCastFX("FX_NOTHING", caster, nullptr), nullptr);
    EXPECT_TRUE(
        Logged("C: oCVisualFX::CreateAndCastFX(): VisualFX ID FX_NOTHING not found in visualfxinst.d"));
    EXPECT_EQ(fx->CreateAndCastFX("", GetPoseOfHeading({0, 0, 0}, {0, 0, 1})), nullptr);
    fx->RemoveVobFromWorld();
    fx->Release();
}

TEST_F(CreateTest, APositionGetsAPlaceVobInTheCamerasWorldWhenThereIsOne) {
    // without a camera vob in a world the place vob stays outside any world
    oCVisualFX* alone = oCVisualFX::CreateAndPlay("FX_X", zVEC3(5, 6, 7), nullptr, 0, 0, 0, 0);
    ASSERT_NE(alone, nullptr);
    // The position overload has no vob to start from, so a new vob at that point serves as the
    // origin.
    zCVob* place = alone->GetOrigin();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetObjectName(), "_VFX");
    EXPECT_EQ(place->GetHomeWorld(), nullptr);
    EXPECT_EQ(place->GetPositionWorld(), zVEC3(5, 6, 7));
    EXPECT_TRUE(place->GetSleeping());
    EXPECT_TRUE(place->dontWriteIntoArchive);
    EXPECT_EQ(alone->GetHomeWorld(), nullptr) << "no world to play in";
    EXPECT_TRUE(alone->IsFinished());
    // This effect entered no world, so the test drops its own reference with Release and needs no
    // Kill.
    alone->Release();

    world->AddVob(camVob);
    oCVisualFX* fx = oCVisualFX::CreateAndPlay("FX_X", zVEC3(5, 6, 7), victim, 0, 0, 0, 0);
    place = fx->GetOrigin();
    EXPECT_EQ(place->GetHomeWorld(), world);
    EXPECT_EQ(fx->GetTarget(), victim);
    // The extra reference keeps the place vob readable after Kill. A count of 1 then shows that
    // the effect and the world have both let go of it.
    place->AddRef();
    fx->Kill();
    EXPECT_EQ(place->GetHomeWorld(), nullptr) << "the effect takes its place vob out of the world";
    EXPECT_EQ(place->GetRefCtr(), 1);
    place->Release();
    world->RemoveVob(camVob);
}

TEST_F(CreateTest, CastEffectsInheritTheSpellData) {
    auto* fx = InWorld("FX_X");
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    fx->SetInflictor(victim);
    fx->SetSpellType(5);
    fx->SetDamage(3);
    fx->SetDamageType(16);
    fx->SetLevelBits(2);
    // The call passes no level: the 2 set through SetLevelBits turns fx_x into FX_X_L2.
    oCVisualFX* cast = fx->CreateAndCastFX("fx_x", caster, nullptr);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->VISNAME, "x level 2") << "the caster's level picks the variant";
    EXPECT_EQ(cast->GetSpellType(), 5);
    EXPECT_FLOAT_EQ(cast->GetDamage(), 3);
    EXPECT_EQ(cast->GetDamageType(), 16);
    EXPECT_EQ(cast->GetOrigin(), caster);
    EXPECT_EQ(cast->GetTarget(), victim);
    EXPECT_EQ(cast->GetState(), 4);
    cast->Kill();

    // The pose is turned to face +x, so comparing whole matrices checks the rotation as well as
    // the position.
    const zMAT4 pose = GetPoseOfHeading({0, 10, 20}, {1, 0, 0});
    oCVisualFX* atPose = fx->CreateAndCastFX("FX_X", pose);
    ASSERT_NE(atPose, nullptr);
    zCVob* place = atPose->GetOrigin();
    EXPECT_EQ(place->GetObjectName(), "_VFX");
    EXPECT_EQ(place->GetHomeWorld(), world);
    EXPECT_EQ(place->GetTrafoObjToWorld(), pose);
    EXPECT_TRUE(place->dontWriteIntoArchive) << "never written into a save game";
    // The pose overload takes no target and does not pass on fx's own, which is victim; the
    // inflictor is still inherited.
    EXPECT_EQ(atPose->GetTarget(), nullptr);
    EXPECT_EQ(atPose->GetInflictor(), victim);
    atPose->Kill();
    fx->RemoveVobFromWorld();
    fx->Release();
}

TEST_F(CreateTest, TheHierarchyListsSharedChildrenAtTheParentAndOwnOnesAtTheRoot) {
    auto* root = new oCVisualFX;
    // The spell values are set before SetByScript because that call already creates the children,
    // which are expected to carry them.
    root->SetSpellType(7);
    root->SetInflictor(victim);
    root->SetByScript("FX_PARENT");
    ASSERT_EQ(root->sharedTrjChildren.GetNum(), 1);
    oCVisualFX* shared = root->sharedTrjChildren[0];
    EXPECT_EQ(shared->GetSpellType(), 7);
    EXPECT_EQ(shared->GetInflictor(), victim);
    // FX_SHARED spawns FX_OWN, yet with its own trajectory it is listed at the root and has the
    // root as parent, not FX_SHARED.
    ASSERT_EQ(root->ownTrjChildren.GetNum(), 1);
    oCVisualFX* own = root->ownTrjChildren[0];
    EXPECT_EQ(own->fxName, "FX_OWN");
    EXPECT_EQ(own->parent, root);
    // the own child's own spawn shares its trajectory, listed at the own child
    ASSERT_EQ(own->sharedTrjChildren.GetNum(), 1);
    oCVisualFX* grandchild = own->sharedTrjChildren[0];
    EXPECT_EQ(grandchild->parent, own);
    EXPECT_EQ(grandchild->root, root);

    // a child whose list reference goes is destroyed first and leaves its parent's list
    shared->Release();
    EXPECT_EQ(root->sharedTrjChildren.GetNum(), 0);

    // a child that outlives its root's release is cut off from it
    own->AddRef();
    grandchild->AddRef();
    // Three effects of this tree are alive here: root, own and grandchild. The last two are held
    // by the test, so releasing the root lowers the count by exactly one.
    const int living = oCVisualFX::classDef.GetNumLivingObjects();
    root->Release();
    EXPECT_EQ(oCVisualFX::classDef.GetNumLivingObjects(), living - 1);
    EXPECT_EQ(own->root, nullptr);
    EXPECT_EQ(own->parent, nullptr);
    EXPECT_EQ(grandchild->root, nullptr);
    EXPECT_EQ(own->sharedTrjChildren.GetNum(), 0);
    grandchild->Release();
    own->Release();
}

TEST_F(CreateTest, DestructionLetsGoOfEverythingInItsOrder) {
    auto* fx = InWorld("FX_LIT");
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    world->AddVobAsChild(fx->light, fx);
    zCVobLight* light = fx->light;
    // The references taken on the light, the quake and the blend let the test inspect them once
    // the effect is gone; each should end at 1, the test's own.
    light->AddRef();
    fx->USERTEXT[0] = "100";
    // The extension picks the kind of visual: EQK fills earthquakeVob and SCX fills screenFXVob,
    // and the second call leaves the first vob in place.
    fx->SetVisualByString("Q.EQK");
    fx->SetVisualByString("B.SCX");
    zCEarthquake* quake = fx->earthquakeVob;
    zCVobScreenFX* blend = fx->screenFXVob;
    quake->AddRef();
    blend->AddRef();
    fx->soundHandle = 42;
    for (zCVob* v : {caster, victim}) {
        // The list owns a reference to each vob in it, so one is added by hand before the insert;
        // the effect's destruction gives it back.
        v->AddRef();
        fx->collidedCandidates.InsertEnd(v);
    }
    fx->SetCollisionCandidates(zCArray<zCVob*>());
    oCVisualFX::actFX = fx;
    const int casterRefs = caster->GetRefCtr();
    // Leaving the world first makes the Release below the last one, so it destroys the effect. The
    // log position is taken in between, so tail holds only lines written from that Release on.
    fx->RemoveVobFromWorld();
    const std::size_t from = lines.size();
    fx->Release();
    const std::vector<std::string> tail(lines.begin() + static_cast<long>(from), lines.end());
    auto indexOf = [&tail](const std::string& part) {
        for (std::size_t i = 0; i < tail.size(); ++i)
            if (tail[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    const int deleted = indexOf("C: VIS: Spell delete: ");
    const int blendGone = indexOf("C: VIS: deleting blend effect");
    ASSERT_GE(deleted, 0);
    // This also proves that the blend line was logged: a missing line gives -1, which cannot
    // exceed an index of 0 or more.
    EXPECT_GT(blendGone, deleted);
    EXPECT_EQ(light->GetHomeWorld(), nullptr);
    EXPECT_EQ(light->GetRefCtr(), 1);
    EXPECT_EQ(quake->GetHomeWorld(), nullptr);
    EXPECT_EQ(quake->GetRefCtr(), 1);
    EXPECT_EQ(blend->GetHomeWorld(), nullptr);
    EXPECT_EQ(blend->GetRefCtr(), 1);
    EXPECT_EQ(caster->GetRefCtr(), casterRefs - 2) << "as origin and as a collided vob";
    // The static pointer named this effect and would dangle if the destruction did not clear it.
    EXPECT_EQ(oCVisualFX::actFX, nullptr);
    EXPECT_EQ(soundSys.stops, (std::vector<int>{42}));
    light->Release();
    quake->Release();
    blend->Release();
}

TEST_F(CreateTest, RemoveInstancesOfClassTakesEveryEffectOutOfItsWorld) {
    auto* a = InWorld("FX_X");
    auto* b = InWorld("FX_X");
    auto* outside = new oCVisualFX;
    // Effect a now has three references: the test's two and the world's. The removal takes only
    // the world's, leaving 2 for a and 1 for b.
    a->AddRef();
    oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
    EXPECT_EQ(a->GetHomeWorld(), nullptr);
    EXPECT_EQ(a->GetRefCtr(), 2);
    EXPECT_EQ(b->GetRefCtr(), 1);
    a->Release();
    a->Release();
    b->Release();
    // This effect was never in a world, so the removal leaves its single reference for the test to
    // drop.
    outside->Release();
    // no effect is left alive by the removal beyond those the test held
    oCVisualFX::PreSaveGameProcessing(1);
    oCVisualFX::PostSaveGameProcessing();
}

} // namespace
