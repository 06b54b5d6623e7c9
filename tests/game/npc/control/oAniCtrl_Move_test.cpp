// The head look and the combined animations, the action mode, the three basic movements on
// land, swimming and diving, the spell transitions and the controller's save-game entries.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/world/zWorld.h"

#include <cmath>

namespace {

using namespace ctltest;
using C = oCAniCtrl_Human;
using Names = std::vector<std::string>;

// Tests here share one pattern: Only puts the model into one known animation, a controller method
// is called, and the test reads what then plays on layer 1 together with the character's body
// state.
struct Moves : ControlTest {
    // The animations are declared before MakeCharacter builds the character, so they exist when
    // the controller is made. One left out has the id -1, and some tests rely on such a gap:
    // FIBCAST has no transition back to the stand, and FIR has no cast start.
    void MakeMover() {
        Loops({"S_RUN", "S_RUNL", "S_RUNR", "S_RUNBL", "S_1HSAIM", "S_SWIM", "S_SWIMF", "S_SWIMB", "S_DIVE",
               "S_DIVEF", "S_1H", "S_FIBCAST", "S_FIBSHOOT", "S_JUMPUP"});
        Loops({"T_LOOK", "T_AIM", "T_QLOOK"}, 30);
        Loops({"T_RUNTURNL"}, 20);
        // Each pair is a transition and the loop it runs into. A test sees that second name as
        // nextAni, or on layer 1 once enough frames have passed.
        for (const auto& [t, next] :
             std::vector<std::pair<const char*, const char*>>{{"T_RUN_2_RUNL", "S_RUNL"},
                                                              {"T_RUNL_2_RUN", "S_RUN"},
                                                              {"T_RUNR_2_RUN", "S_RUN"},
                                                              {"T_RUN_2_RUNBL", "S_RUNBL"},
                                                              {"T_RUNBL_2_RUN", "S_RUN"},
                                                              {"T_RUNBR_2_RUN", "S_RUN"},
                                                              {"T_1HSAIM_2_1HWALK", "S_RUN"},
                                                              {"T_JUMPB", "S_RUN"},
                                                              {"T_SWIMF_2_SWIM", "S_SWIM"},
                                                              {"T_SWIMB_2_SWIM", "S_SWIM"},
                                                              {"T_SWIM_2_SWIMF", "S_SWIMF"},
                                                              {"T_SWIM_2_SWIMB", "S_SWIMB"},
                                                              {"T_DIVE_2_DIVEF", "S_DIVEF"},
                                                              {"T_DIVEF_2_DIVE", "S_DIVE"},
                                                              {"T_MAGRUN_2_FIBCAST", "S_FIBCAST"},
                                                              {"T_FIBCAST_2_FIBSHOOT", "S_FIBSHOOT"},
                                                              {"T_FIBSHOOT_2_STAND", "S_RUN"},
                                                              {"T_MAGRUN_2_FIRSHOOT", "S_RUN"}})
            Transition(t, next);
        MakeCharacter();
    }
    // Empties every layer first, so that Layer1() afterwards shows just this animation and what
    // the tested call made of it. The default progress of -1 leaves the frame alone; otherwise 0.9
    // of a 10-frame animation puts it on frame 9. The animation must be playing by then, because
    // its active entry is written to.
    void Only(const char* name, float progress = -1) {
        model->StopAnisLayerRange(0, 1000);
        ai->StartAni(Id(name));
        // the progress the model reports: the frame over the number of frames
        if (progress >= 0) Active(name)->actFrame = progress * Active(name)->protoAni->numFrames;
    }
    // Frames of 100 ms until the call reports its goal (at most 20); the number of calls that
    // reported false.
    int Until(const std::function<int()>& call) {
        // The controller's time step and the step passed to Frame must agree, or the counted calls
        // would not match the time the model has moved on. The 100 ms stay set after the return.
        SetFrameTime(100);
        int calls = 0;
        // The call is tried before the first frame, so a goal met at once gives 0. A goal that
        // never comes gives 20, so the spell test also checks which animation plays in the end.
        while (!call() && calls < 20) {
            ++calls;
            Frame(100);
        }
        return calls;
    }
    // Reads the coordinates the model really blends with, as opposed to lookAtX and lookAtY, which
    // are the goal they move towards.
    void Blend(float& x, float& y) const { model->GetCombineAniXY(Id("T_LOOK"), x, y); }
};

// ---- combined animations -----------------------------------------------------------------------

TEST_F(Moves, ACombinedAnimationSwingsACoordinateFromZeroToOneInHalfASecond) {
    MakeMover();
    // With a full swing of 500 ms, one call at 125 ms moves a coordinate by 0.25, which gives the
    // call counts below.
    SetFrameTime(125);
    // The step is the elapsed time over the duration: 0.2 + 100/500 = 0.4. In the next two lines
    // the raw results would be 1.1 and -0.1, and both are held at the target.
    EXPECT_EQ(C::CombineAniLerp(0.2f, 1, 100, 500), 0.4f);
    EXPECT_EQ(C::CombineAniLerp(0.9f, 1, 100, 500), 1.0f) << "never past the target";
    EXPECT_EQ(C::CombineAniLerp(0.5f, 0, 300, 500), 0.0f);

    EXPECT_EQ(ai->InterpolateCombineAni(0.5f, 0.5f, Id("T_LOOK")), 1)
        << "not playing: it stands in the middle";
    EXPECT_FALSE(Plays("T_LOOK"));
    const int id = Id("T_LOOK");
    int calls = 0;
    // The call that arrives still reports 0, and the one after it finds the target reached. From
    // 0.5 the two steps go to 0.75 and 1, so two calls report 0 and the third ends the loop.
    while (!ai->InterpolateCombineAni(1, 0.5f, id))
        ++calls;
    EXPECT_EQ(calls, 2) << "0.5 to 1 in a quarter of a second";
    calls = 0;
    // Four steps of 0.25 lead from 1 down to 0, each reporting 0, and the fifth call reports the
    // goal.
    while (!ai->InterpolateCombineAni(0, 0.5f, id))
        ++calls;
    EXPECT_EQ(calls, 4) << "1 to 0 takes 500 ms";
    float x = 0, y = 0;
    Blend(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0.5f);
    // back in the middle the animation fades out
    ai->InterpolateCombineAni(0.5f, 0.5f, id);
    // The first call only brings x from 0 to 0.25, so the animation is still needed. The second
    // reaches 0.5, and with both coordinates in the middle the fade begins.
    EXPECT_FALSE(Active("T_LOOK")->isFadingOut);
    ai->InterpolateCombineAni(0.5f, 0.5f, id);
    EXPECT_TRUE(Active("T_LOOK")->isFadingOut);
    // an animation the model lacks has nothing to wait for
    EXPECT_EQ(ai->InterpolateCombineAni(1, 1, -1), 1);
    // a pause moves nothing
    SetFrameTime(0);
    // A frame time of 0 gives a step of 0, so the target (1, 1) is not reached however often the
    // call is made, and it keeps reporting 0.
    EXPECT_EQ(ai->InterpolateCombineAni(1, 1, Id("T_AIM")), 0);
    EXPECT_EQ(ai->InterpolateCombineAni(1, 1, Id("T_AIM")), 0);
}

TEST_F(Moves, StartCombineAniMapsTheAnglesOntoItsRanges) {
    MakeMover();
    // A step of 1000/500 = 2 is longer than the whole range, so a single call lands on the target
    // and the cases can be checked without running frames.
    SetFrameTime(1000);
    struct Case {
        float azimuth, elevation; // degrees of the point
        float x, y;
    };
    // The last two arguments of the call are the elevation range, 40, and the azimuth range, 60. x
    // is 0.5 + azimuth/60, so -15 degrees gives 0.25, and y is 0.5 - elevation/40, so 20 degrees
    // up gives 0. At 45 degrees x would be 1.25 and is held at 1, while angles beyond the range
    // itself, 61 and 42, fall back to the middle.
    const Case cases[] = {
        {0, 0, 0.5f, 0.5f},  {30, 0, 1, 0.5f}, {-15, 0, 0.25f, 0.5f}, {45, 0, 1, 0.5f},
        {61, 0, 0.5f, 0.5f}, {0, 20, 0.5f, 0}, {0, -10, 0.5f, 0.75f}, {0, 42, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // The factor is pi/180. The point lies 500 units from the origin: azimuth turns from +z
        // towards +x, and elevation lifts it along y.
        const float a = c.azimuth * 0.017453292f, e = c.elevation * 0.017453292f;
        const zVEC3 p = zVEC3(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)) * 500;
        // Without this, T_AIM from the previous case could still play, and Plays would not tell
        // whether this case started it.
        model->StopAnisLayerRange(0, 1000);
        ai->StartCombineAni(p, Id("T_AIM"), 40, 60);
        // not started: it stands in the middle
        float x = 0.5f, y = 0.5f;
        if (Plays("T_AIM")) model->GetCombineAniXY(Id("T_AIM"), x, y);
        EXPECT_NEAR(x, c.x, 2e-3) << c.azimuth << "/" << c.elevation;
        EXPECT_NEAR(y, c.y, 2e-3) << c.azimuth << "/" << c.elevation;
    }
    // The last case points outside the range and need not leave T_AIM playing, so it is started by
    // hand to give the stop something to fade.
    ai->StartAni(Id("T_AIM"));
    ai->StopCombineAni(Id("T_AIM"));
    EXPECT_TRUE(Active("T_AIM")->isFadingOut);
}

TEST_F(Moves, TheHeadLooksAtPointsAndVobsAndBackAhead) {
    MakeMover();
    struct Case {
        float azimuth, elevation;
        float x, y;
    };
    // The head's ranges are wider than those of the aim. x is 0.5 + azimuth/180, so 45 degrees
    // gives 0.75 and -30 gives 1/3, but from 90 degrees to either side the head looks ahead again.
    // y is 0.5 - elevation/120: 30 degrees up gives 0.25, and 80 down would give 1.17 and is held
    // at 1.
    const Case cases[] = {{45, 0, 0.75f, 0.5f},     {-90, 0, 0.5f, 0.5f}, {100, 0, 0.5f, 0.5f},
                          {-30, 0, 1.0f / 3, 0.5f}, {0, 30, 0.5f, 0.25f}, {0, -80, 0.5f, 1}};
    for (const Case& c : cases) {
        const float a = c.azimuth * 0.017453292f, e = c.elevation * 0.017453292f;
        ai->SetLookAtTarget(zVEC3(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)) * 300);
        EXPECT_NEAR(ai->lookAtX, c.x, 2e-3) << c.azimuth << "/" << c.elevation;
        EXPECT_NEAR(ai->lookAtY, c.y, 2e-3) << c.azimuth << "/" << c.elevation;
    }

    // a vob: the top centre of its box, held while looked at
    auto* box = new zCVob;
    box->SetPositionWorld(zVEC3(300, 0, 300));
    // The top centre is (300, 0, 300), 45 degrees to the right and at height 0, so the expected
    // coordinates equal those of the first case above.
    box->bbox3D.mins = zVEC3(250, -50, 250), box->bbox3D.maxs = zVEC3(350, 0, 350);
    ai->SetLookAtTarget(box);
    EXPECT_EQ(ai->GetLookTarget(), box);
    // One reference belongs to this test from the new, the other to the controller while the box
    // is its target.
    EXPECT_EQ(box->GetRefCtr(), 2);
    EXPECT_NEAR(ai->lookAtX, 0.75f, 2e-3);
    EXPECT_NEAR(ai->lookAtY, 0.5f, 2e-3) << "the box's top is level with the eye";
    // SetLookAtTarget sets just the goal; the model moves when LookAtTarget is called frame after
    // frame. The exact comparison of floats works because the interpolation ends on the target
    // value itself. A result above 0 shows that the head swings instead of jumping.
    EXPECT_GT(Until([&] {
                  ai->LookAtTarget();
                  float x = 0, y = 0;
                  Blend(x, y);
                  return x == ai->lookAtX ? 1 : 0;
              }),
              0);
    // Plain coordinates replace the vob as the target, so the controller has to give back its
    // reference.
    ai->SetLookAtTarget(0.2f, 0.3f);
    EXPECT_EQ(ai->GetLookTarget(), nullptr);
    EXPECT_EQ(box->GetRefCtr(), 1);
    ai->SetLookAtTarget(box);
    // T_QLOOK is started by hand because StopLookAtTarget has to fade it too, besides resetting
    // the coordinates and dropping the vob.
    ai->StartAni(Id("T_QLOOK"));
    ai->StopLookAtTarget();
    EXPECT_EQ(ai->lookAtX, 0.5f);
    EXPECT_EQ(ai->lookAtY, 0.5f);
    EXPECT_EQ(box->GetRefCtr(), 1);
    EXPECT_TRUE(Active("T_QLOOK")->isFadingOut);
    // the controller's end lets go of its target
    ai->SetLookAtTarget(box);
    npc->DeleteHumanAI();
    // The pointer would dangle after DeleteHumanAI. The box can still be read below, because the
    // test keeps its own reference until the Release at the end.
    ai = nullptr;
    EXPECT_EQ(box->GetRefCtr(), 1);
    box->Release();
}

// ---- action mode and movement ------------------------------------------------------------------

TEST_F(Moves, TheActionModeSetsTheBodyAndTheMovementControllersAlignment) {
    MakeMover();
    ai->surfaceAlignMode = 5;
    // The tilt gives the at vector a y part of about 0.34 in size, so the check after SWIM proves
    // that the mode change levels the character.
    npc->RotateWorld(zVEC3(1, 0, 0), 20);
    ai->SetActionMode(C::ANI_ACTION_SWIM);
    EXPECT_EQ(npc->GetBodyState(), 5);
    EXPECT_EQ(ai->surfaceAlign, 0);
    EXPECT_NEAR(npc->GetAtVectorWorld().y, 0, 1e-5) << "no tilt in the water";
    ai->SetActionMode(C::ANI_ACTION_DIVE);
    EXPECT_EQ(npc->GetBodyState(), 7);
    // Diving turns wall sliding on and the normal mode has to turn it off again, so the two checks
    // depend on this order of mode changes.
    EXPECT_EQ(ai->wallSliding, 1);
    ai->SetActionMode(C::ANI_ACTION_NORMAL);
    EXPECT_EQ(ai->GetActionMode(), C::ANI_ACTION_NORMAL);
    EXPECT_EQ(ai->wallSliding, 0);
    EXPECT_EQ(ai->surfaceAlign, 1) << "the guild's alignment again";
}

TEST_F(Moves, StandStopsOnTheFootInFrontOrCutsToTheStandWithAWeapon) {
    MakeMover();
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    struct Case {
        const char* what;
        const char* playing;
        float progress;
        int weaponMode;
        const char* plays; // on layer 1 afterwards
        bool intoStand;    // a transition that goes on into the stand
    };
    // For the forward loop the progress decides which foot is in front: 0.9 ends with the left
    // foot's transition, 0.5 with the right one's. At 0.25 neither foot fits and the loop goes on,
    // although the body state is already that of standing. With weapon mode 3 the foot does not
    // matter, and the stand replaces the step at once.
    const Case cases[] = {
        {"left foot in front", "S_RUNL", 0.9f, 0, "T_RUNL_2_RUN", true},
        {"right foot in front", "S_RUNL", 0.5f, 0, "T_RUNR_2_RUN", true},
        {"between the feet", "S_RUNL", 0.25f, 0, "S_RUNL", false},
        {"armed: straight to the stand", "S_RUNL", 0.3f, 3, "S_RUN", false},
        {"the start of a step, unarmed", "T_RUN_2_RUNL", 0.1f, 0, "T_RUN_2_RUNL", false},
        {"the start of a step, armed", "T_RUN_2_RUNL", 0.1f, 3, "S_RUN", false},
        {"backward, left foot", "S_RUNBL", 0.05f, 0, "T_RUNBL_2_RUN", true},
        {"backward, right foot", "S_RUNBL", 0.5f, 0, "T_RUNBR_2_RUN", true},
    };
    for (const Case& c : cases) {
        npc->fightMode = c.weaponMode;
        // Starts from the running state, so that the check below can tell a reset to 0 from a
        // state left untouched.
        npc->SetBodyState(3);
        Only(c.playing, c.progress);
        ai->_Stand();
        EXPECT_EQ(Layer1(), Names{c.plays}) << c.what;
        if (c.intoStand) {
            EXPECT_EQ(Active(c.plays)->nextAni, A("S_RUN")) << c.what << ": into the stand";
        }
        // The expected body state hangs on the text of the label: rewording the unarmed start of a
        // step changes what is checked. That case alone keeps state 3, since the step has only
        // begun and is not stopped.
        const bool standing = std::string(c.what).find("start of a step, unarmed") == std::string::npos;
        EXPECT_EQ(npc->GetBodyState(), standing ? 0 : 3) << c.what;
    }
    // aiming: the aim's end into the stand
    npc->fightMode = 3;
    // The character's weapon mode and the controller's set of fight animations are separate, so
    // both are put to 3 before the aim is recognised.
    ai->SetFightAnis(3);
    Only("S_1HSAIM");
    ai->_Stand();
    EXPECT_EQ(Layer1(), Names{"T_1HSAIM_2_1HWALK"});
    // standing: collision on, the fly damage over
    npc->fightMode = 0;
    Only("S_RUN");
    // Static collision, fly damage and wall sliding are put to the opposite of what standing must
    // leave behind, so each check below sees a real change.
    npc->SetCollDetStat(0);
    npc->flyDamage = 1;
    ai->wallSliding = 1;
    ai->_Stand();
    EXPECT_EQ(npc->GetCollDetStat(), 1);
    EXPECT_EQ(npc->GetCollDetDyn(), 1);
    EXPECT_EQ(npc->flyDamage, 0);
    EXPECT_EQ(ai->wallSliding, 0);
}

TEST_F(Moves, ForwardAndBackwardStartTheStepsOnLand) {
    MakeMover();
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    Only("S_RUN");
    // The turn plays on its own layer beside S_RUN, and stepping off has to fade it without
    // stopping it hard.
    ai->StartAni(Id("T_RUNTURNL"));
    npc->SetCollDetDyn(0);
    ai->_Forward();
    EXPECT_EQ(Layer1(), Names{"T_RUN_2_RUNL"});
    EXPECT_EQ(npc->GetBodyState(), 3) << "BS_RUN";
    EXPECT_EQ(npc->GetCollDetDyn(), 1);
    EXPECT_TRUE(Active("T_RUNTURNL")->isFadingOut) << "the turn layer fades";
    // Going forward out of the backward loop first ends that loop. The forward step is not started
    // in the same call.
    Only("S_RUNBL");
    ai->_Forward();
    EXPECT_EQ(Layer1(), Names{"T_RUNBL_2_RUN"});

    Only("S_RUN");
    ai->_Backward();
    EXPECT_EQ(Layer1(), Names{"T_RUN_2_RUNBL"});
    // without the backward step: the jump back
    ai->_t_walk_2_walkbl = -1;
    Only("S_RUN");
    ai->_Backward();
    EXPECT_EQ(Layer1(), Names{"T_JUMPB"});
    // walking forward: backward stops
    Only("S_RUNL", 0.9f);
    // The stop follows the same foot rule as _Stand: at 0.9 the left foot is in front.
    ai->_Backward();
    EXPECT_EQ(Layer1(), Names{"T_RUNL_2_RUN"});
}

TEST_F(Moves, SwimmersAndDiversMoveThroughTheirOwnTransitions) {
    MakeMover();
    struct Case {
        int actionMode;
        const char* playing;
        // A plain function pointer keeps the table simple. The lambdas below capture nothing, so
        // the unary plus in the rows can turn them into one.
        void (*move)(C*);
        const char* plays;
        int movementState, bodyState;
    };
    const auto forward = [](C* a) { a->_Forward(); };
    const auto backward = [](C* a) { a->_Backward(); };
    const auto stand = [](C* a) { a->_Stand(); };
    // Moving against the current direction leads back to the resting loop first: forward out of
    // S_SWIMB gives T_SWIMB_2_SWIM, and not yet T_SWIM_2_SWIMF. Stand takes the same way out.
    const Case cases[] = {
        {C::ANI_ACTION_SWIM, "S_SWIM", +forward, "T_SWIM_2_SWIMF", zCAIPlayer::zMOVE_SWIM, 5},
        {C::ANI_ACTION_SWIM, "S_SWIMB", +forward, "T_SWIMB_2_SWIM", zCAIPlayer::zMOVE_SWIM, 5},
        {C::ANI_ACTION_SWIM, "S_SWIM", +backward, "T_SWIM_2_SWIMB", zCAIPlayer::zMOVE_SWIM, 5},
        {C::ANI_ACTION_SWIM, "S_SWIMF", +backward, "T_SWIMF_2_SWIM", zCAIPlayer::zMOVE_SWIM, 5},
        {C::ANI_ACTION_SWIM, "S_SWIMF", +stand, "T_SWIMF_2_SWIM", zCAIPlayer::zMOVE_SWIM, 5},
        {C::ANI_ACTION_SWIM, "S_SWIMB", +stand, "T_SWIMB_2_SWIM", zCAIPlayer::zMOVE_SWIM, 5},
        {C::ANI_ACTION_DIVE, "S_DIVE", +forward, "T_DIVE_2_DIVEF", zCAIPlayer::zMOVE_DIVE, 7},
        {C::ANI_ACTION_DIVE, "S_DIVEF", +backward, "T_DIVEF_2_DIVE", zCAIPlayer::zMOVE_DIVE, 7},
        {C::ANI_ACTION_DIVE, "S_DIVEF", +stand, "T_DIVEF_2_DIVE", zCAIPlayer::zMOVE_DIVE, 7},
    };
    // The surface is at 300 and the head at 100, so the head is well under water and the divers in
    // the table stay divers.
    Water(2, 300);
    ai->headY = 100;
    for (const Case& c : cases) {
        // The mode is written directly, without SetActionMode, so the movement state has to come
        // from the move itself. nextState starts as ground for the same reason.
        ai->actionMode = c.actionMode;
        ai->nextState = zCAIPlayer::zMOVE_GROUND;
        Only(c.playing);
        c.move(ai);
        EXPECT_EQ(Layer1(), Names{c.plays}) << c.playing;
        EXPECT_EQ(ai->nextState, c.movementState) << c.playing;
        EXPECT_EQ(npc->GetBodyState(), c.bodyState) << c.playing;
    }
    // a diver whose head comes out of the water swims
    ai->headY = 310;
    ai->actionMode = C::ANI_ACTION_DIVE;
    Only("S_DIVE");
    ai->_Forward();
    EXPECT_EQ(Layer1(), Names{"S_SWIM"});
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_SWIM);
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_SWIM);
}

// ---- spells ------------------------------------------------------------------------------------

TEST_F(Moves, ASpellGoesFromTheStandThroughInvestAndCastBackToTheStand) {
    MakeMover();
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    // The letters are put into the animation names, so FIB leads to T_MAGRUN_2_FIBCAST. The id for
    // the way from the cast to the stand stays -1, as the model has no such animation.
    ai->SetAnimations(7, "FIB");
    EXPECT_EQ(ai->_t_magrun_2_cast, Id("T_MAGRUN_2_FIBCAST"));
    EXPECT_EQ(ai->_t_cast_2_stand, -1);
    Only("S_RUN");
    EXPECT_EQ(ai->IsInCastAni(), 0);
    // Each of the three transition calls is meant to be repeated frame by frame: it starts what is
    // needed, reports 0 while that plays, and reports its goal when the loop behind it is reached.
    // The order is invest, cast, stand.
    EXPECT_GT(Until([&] { return ai->TransitionToInvest(); }), 0);
    EXPECT_EQ(Layer1(), Names{"S_FIBCAST"});
    EXPECT_EQ(ai->IsInCastAni(), 1);
    EXPECT_GT(Until([&] { return ai->TransitionToCast(); }), 0);
    EXPECT_EQ(Layer1(), Names{"S_FIBSHOOT"});
    EXPECT_EQ(Active("S_FIBSHOOT")->nextAni, A("T_FIBSHOOT_2_STAND")) << "the shoot loop ends itself";
    EXPECT_GT(Until([&] { return ai->TransitionToStand(); }), 0);
    EXPECT_EQ(Layer1(), Names{"S_RUN"});
    EXPECT_EQ(ai->IsInCastAni(), 0);

    // without the cast start, the shoot start; without an invest end, straight to the stand
    ai->SetAnimations(7, "FIR");
    EXPECT_EQ(ai->_t_magrun_2_cast, Id("T_MAGRUN_2_FIRSHOOT"));
    ai->SetAnimations(7, "FIB");
    // With no transition from the cast to the stand there is nothing to wait for, so the first
    // call both switches to S_RUN and reports the goal.
    Only("S_FIBCAST");
    EXPECT_EQ(ai->TransitionToStand(), 1);
    EXPECT_EQ(Layer1(), Names{"S_RUN"});

    Only("S_1H");
    EXPECT_EQ(ai->IsInWeaponChoose(), 1);
    Only("S_RUN");
    EXPECT_EQ(ai->IsInWeaponChoose(), 0);
}

// ---- save games --------------------------------------------------------------------------------

TEST_F(Moves, ASaveGameRestoresTheWeaponChangeAndActionModeAndALevelFileNothing) {
    MakeMover();
    // The values are chosen to differ from one another where they are plain numbers, so a swapped
    // or skipped entry shows up when the controller is read back.
    ai->walkMode = C::ANI_WALKMODE_SNEAK;
    ai->weaponMode = 3;
    ai->wmodeLast = 1;
    ai->wmodeSelect = 4;
    ai->changeWeapon = 1;
    ai->actionMode = C::ANI_ACTION_CHOOSEWEAPON;
    // the fixture's model has no file to come back from
    npc->SetVisual(static_cast<zCVisual*>(nullptr));
    // a character is read back bound to its script instance (an unknown one loses its AI)
    {
        std::string text;
        for (const char* f : {"constants.d", "classes.d"})
            text += testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/") + f);
        text += "instance MOVER (C_NPC) {};\n";
        testsupport::WriteFileBytes(root + "/SCRIPTS/CONTROL.D", text);
        testsupport::WriteFileBytes(root + "/SCRIPTS/CONTROL.SRC", "CONTROL.D\r\n");
        // The two script files were just written, so a directory listing cached earlier might not
        // contain them.
        zFILE::FlushDirectoryCache();
        parser.Reset();
        zCParser::enableParsing = 1;
        // With the tree neither loaded nor saved, the parser works from the source text written
        // above.
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        ASSERT_EQ(parser.Parse("CONTROL.SRC"), 0);
        // The engine's class offsets are tied to the parsed classes before the code is created,
        // and the index of MOVER is looked up once the parse has succeeded.
        oCNpc::AddScriptClassOffset(parser);
        parser.CreatePCode();
        ASSERT_EQ(parser.Error(), 0);
        npc->instanceIndex = parser.GetIndex(zSTRING("MOVER"));
        ASSERT_GT(npc->instanceIndex, 0);
    }
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY}) {
        for (int saveGame : {1, 0}) {
            SCOPED_TRACE(std::to_string(mode) + (saveGame ? " save game" : " level"));
            zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
            ASSERT_NE(w, nullptr);
            w->WriteObject("npc", npc);
            ASSERT_EQ(w->Close(), 1);
            zSTRING data;
            w->GetBufferString(data);
            w->Release();
            // The stream reads from this string's memory. It is declared first and therefore
            // outlives the stream.
            const std::string bytes = data.ToStdString();
            if (mode == zARC_MODE_ASCII) {
                // The ASCII format spells out entry names, so the text itself shows whether the
                // controller's entries were written. For the binary format the values read back
                // have to do.
                EXPECT_EQ(bytes.find("wmodeSelect") != std::string::npos, saveGame == 1);
            }
            zCArchiveStreamMemory stream(bytes.data(), bytes.size());
            zCArchiver* r = zarcFactory.CreateArchiverRead(&stream);
            ASSERT_NE(r, nullptr);
            zCObject* o = r->ReadObject("npc", nullptr);
            r->Close();
            r->Release();
            auto* back = dynamic_cast<oCNpc*>(o);
            ASSERT_NE(back, nullptr);
            auto* backAi = dynamic_cast<C*>(back->GetAI());
            ASSERT_NE(backAi, nullptr);
            if (saveGame) {
                EXPECT_EQ(backAi->aiNpc, back) << "bound to the character read";
                EXPECT_EQ(backAi->walkMode, C::ANI_WALKMODE_SNEAK);
                EXPECT_EQ(backAi->weaponMode, 3);
                EXPECT_EQ(backAi->wmodeLast, 1);
                EXPECT_EQ(backAi->wmodeSelect, 4);
                EXPECT_EQ(backAi->changeWeapon, 1);
                EXPECT_EQ(backAi->actionMode, C::ANI_ACTION_CHOOSEWEAPON);
            } else {
                EXPECT_EQ(backAi->aiNpc, nullptr);
                EXPECT_EQ(backAi->wmodeSelect, 0);
            }
            // The controller is detached before the character is released, as in the save game
            // case it refers back to that character. backAi must not be used after this.
            back->SetAI(nullptr);
            EXPECT_EQ(back->Release(), 0) << "the read gave its reference back";
        }
    }
    // the character left out of the save game being written is written as none
    for (oCNpc* left : {static_cast<oCNpc*>(nullptr), npc}) {
        oCNpc::dontArchiveThisNpc = left;
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
        w->WriteObject("ai", ai);
        w->Close();
        zSTRING data;
        w->GetBufferString(data);
        w->Release();
        EXPECT_EQ(data.ToStdString().find("oCNpc") != std::string::npos, left == nullptr);
    }
    // The pointer is static and would otherwise keep this character out of archives written later.
    oCNpc::dontArchiveThisNpc = nullptr;
}

} // namespace
