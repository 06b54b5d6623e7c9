// Readying and putting away a spell, the cast-spell message, and the hero's magic keys, on a
// fake spell book whose spell casts after a number of invest steps.
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "game/npc/control/oAIHuman.h"
#include "tests/support/logcapture.h"
#include "tests/game/npc/combat/ranged_fixture.h"
#include "tests/game/npc/combat/spell_fakes.h"

namespace {

using namespace rangedtest;
using spelltest::tstBook;
using spelltest::tstSpell;

// A keyboard holding some logical keys and toggling raw keys once.
struct tKeys : zCInput {
    // Keys that are not listed count as up. Magic::Keys replaces the whole list, so a new call
    // also lets go of the old keys.
    std::vector<unsigned short> held;
    // The raw key waiting to be reported, or -1 for none.
    int toggledRaw = -1;
    float GetState(unsigned short key) override {
        for (unsigned short k : held)
            if (k == key) return 1.0f;
        return 0.0f;
    }
    // Reports the waiting key once and then forgets it. With Return waiting, the first question
    // for Return gives 1 and the next gives 0; a question about another key leaves it waiting.
    int KeyToggled(int raw) override {
        if (raw != toggledRaw) return 0;
        toggledRaw = -1;
        return 1;
    }
    void ProcessInputEvents() override {}
};

// Swaps the global input and control scheme for the length of a test. The caster is not built in
// SetUp: a test calls MakeCaster itself, since some want a stackable rune, and until then the
// pointers are null.
struct Magic : RangedTest {
    tstBook* book = nullptr;
    tstSpell* spell = nullptr;
    oCItem* rune = nullptr;
    oCAIHuman* human = nullptr;
    tKeys* keys = nullptr;
    zCInput* savedInput = nullptr;
    int savedControls = 0;

    void SetUp() override {
        RangedTest::SetUp();
        savedInput = zinput;
        // the new control scheme unless a test asks for the old one
        savedControls = oCNpc::s_bUseOldControls;
        oCNpc::s_bUseOldControls = 0;
    }
    void TearDown() override {
        oCNpc::s_bUseOldControls = savedControls;
        // The global must point at the saved device again before the fake keyboard it may still
        // refer to is deleted.
        zinput = savedInput;
        delete keys;
        if (spell) spell->Release();
        RangedTest::TearDown();
    }
    // A caster in magic mode with a rune of spell 5 (stackable when asked) and the book.
    void MakeCaster(bool stackable = false) {
        // Six entries, so that index 5, the spell of the rune, exists and reads FIB.
        Compile("const string spellFXAniLetters[6] = {\"\", \"\", \"\", \"\", \"\", \"FIB\"};\n");
        MakeArcher(NPC_WEAPON_MAG);
        human = dynamic_cast<oCAIHuman*>(ai);
        ASSERT_NE(human, nullptr);
        npc->humanAI = human;
        rune = new oCItem;
        rune->instanceIndex = 1;       // an inventory takes only items of an instance
        rune->mainflag = ITM_CAT_RUNE; // and files it by its main category
        rune->flags = 0x200 | (stackable ? ITM_FLAG_MULTI : 0);
        rune->spell = 5;
        // Three pieces let a scroll lose one and still leave two in the inventory.
        rune->amount = stackable ? 3 : 1;
        npc->inventory.Insert(rune);
        // The inventory holds its own reference by now, so the one from new is dropped and rune
        // stays a borrowed pointer.
        rune->Release();
        spell = new tstSpell;
        spell->spellID = 5;
        book = new tstBook;
        book->spell = spell;
        book->rune = rune;
        npc->spellBook = book;
    }
    void Keys(std::vector<unsigned short> held) {
        // One keyboard serves the whole test; later calls change only the held keys, so a waiting
        // toggle is kept.
        if (!keys) keys = new tKeys;
        keys->held = std::move(held);
        zinput = keys;
    }
    // How many weapon messages of one subtype are queued. Comparing with 1 also catches a message
    // sent twice.
    int Weapon(int sub) const { return Queued(&oCMsgWeapon::classDef, sub); }
};

TEST_F(Magic, ReadyingASpellEquipsAndRegistersItsRuneOnceAndDrawsMagic) {
    MakeCaster();
    EXPECT_EQ(npc->ReadySpell(9, 10), 0) << "no rune of that spell";
    EXPECT_EQ(npc->ReadySpell(5, 10), 1);
    EXPECT_TRUE(rune->HasFlag(ITM_FLAG_ACTIVE));
    EXPECT_EQ(book->registers, 1);
    EXPECT_EQ(book->front, 4);
    EXPECT_EQ(npc->readySpellMana, 10);
    EXPECT_EQ(Weapon(oCMsgWeapon::EV_DRAWWEAPON), 1);
    // Readying the same spell again succeeds and replaces the told mana, 10 by 3.
    EXPECT_EQ(npc->ReadySpell(5, 3), 1);
    EXPECT_EQ(book->registers, 1) << "an equipped rune is not registered again";
    EXPECT_EQ(npc->readySpellMana, 3);

    // the book has no spell for it: refused, and the rune keeps only its own references
    const int refs = rune->GetRefCtr();
    book->spell = nullptr;
    EXPECT_EQ(npc->ReadySpell(5, 3), 0);
    EXPECT_EQ(rune->GetRefCtr(), refs);
    book->spell = spell;

    // without a book nothing can be readied
    npc->spellBook = nullptr;
    EXPECT_EQ(npc->ReadySpell(5, 3), 0);
    // The call passed 3, but a refusal for want of a book leaves the told mana at 0.
    EXPECT_EQ(npc->readySpellMana, 0);
    npc->spellBook = book;

    EXPECT_EQ(npc->UnreadySpell(), 1);
    EXPECT_EQ(Weapon(oCMsgWeapon::EV_REMOVEWEAPON), 1);
    auto* spellItem = npc->GetSpellItem(5);
    EXPECT_EQ(spellItem, rune);
    // GetSpellItem hands out a reference of its own, which the caller has to give back.
    spellItem->Release();
}

TEST_F(Magic, TheReadyAndUnreadyMessagesRunThroughTheDispatcher) {
    MakeCaster();
    auto* ready = new oCMsgMagic(oCMsgMagic::EV_READY);
    ready->activeSpell = 5;
    ready->manaInvested = 7;
    // The message takes effect inside this call: the mana and the book are checked with no frame
    // in between.
    npc->GetEM()->OnMessage(ready, npc);
    EXPECT_EQ(npc->readySpellMana, 7);
    EXPECT_EQ(book->front, 4);
    npc->GetEM()->OnMessage(new oCMsgMagic(oCMsgMagic::EV_UNREADY), npc);
    EXPECT_EQ(Weapon(oCMsgWeapon::EV_REMOVEWEAPON), 1);
}

TEST_F(Magic, ACastMessageInvestsUpToTheToldManaThenCasts) {
    MakeCaster();
    // With 3 told, investing runs through 1, 2 and 3 and takes one more step to 4 before the cast.
    npc->readySpellMana = 3;
    spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
    oCNpc* foe = Target(0);
    npc->SetEnemy(foe);
    auto* cast = new oCMsgMagic(oCMsgMagic::EV_CASTSPELL);
    npc->GetEM()->OnMessage(cast, npc);
    SetFrameTime(40);
    int done = 0;
    // The limit of 40 frames makes a cast that never finishes fail the check on done instead of
    // hanging the test.
    for (int i = 0; i < 40 && !done; ++i) {
        done = npc->EV_CastSpell(cast);
        Frame(40);
    }
    EXPECT_EQ(book->setupTarget, foe) << "aimed at the enemy without a message target";
    EXPECT_EQ(book->casts, 1);
    EXPECT_EQ(book->castMana, 4) << "the step past the told mana still ran";
    EXPECT_EQ(spell->releases, 1) << "the spell was let go once";
    EXPECT_TRUE(done) << "finished once in use and standing";
    EXPECT_TRUE(cast->IsInUse());

    // a walking caster finishes with the info
    testsupport::LogCapture log;
    // Raised so that the info line checked below reaches the capture.
    zerr.SetFilterLevel(10);
    ai->_s_walkl = Id("S_WALKL");
    ai->StartAni(ai->_s_walkl);
    auto* walking = new oCMsgMagic(oCMsgMagic::EV_CASTSPELL);
    npc->GetEM()->OnMessage(walking, npc);
    EXPECT_EQ(npc->EV_CastSpell(walking), 1);
    EXPECT_EQ(log.Count("N: EV_CastSpell - NPC is running or walking"), 1);

    // nothing selected: finished at once
    book->spell = nullptr;
    EXPECT_EQ(npc->EV_CastSpell(walking), 1);
    book->spell = spell;
}

TEST_F(Magic, ThePausedGameLeavesTheMovementPhaseAlone) {
    MakeCaster();
    Keys({GAME_ACTION});
    npc->BeginMovement();
    // A frame time of zero stands for the paused game. MagicMode then has to return before it ends
    // the movement phase or sets up the spell, even with the action key held.
    SetFrameTime(0);
    EXPECT_EQ(human->MagicMode(), 0);
    EXPECT_TRUE(npc->IsInMovement());
    EXPECT_EQ(book->setups, 0);
    npc->EndMovement();
}

TEST_F(Magic, HoldingActionOnASpellThatCannotInvestFailsOncePerPress) {
    MakeCaster();
    oCNpc::player = npc;
    spell->spellStatus = oCSpell::SPL_STATUS_DONTINVEST;
    Keys({GAME_ACTION});
    SetFrameTime(40);
    int fails = 0;
    for (int press = 0; press < 2; ++press) {
        Keys({GAME_ACTION});
        for (int i = 0; i < 5; ++i) {
            // Looking before and after the call counts only a cast fail that starts in this very
            // call.
            const bool before = Plays("T_CASTFAIL");
            human->MagicMode();
            if (!before && Plays("T_CASTFAIL")) ++fails;
            // Without this stop, a second start in the same press would hide behind the animation
            // still playing. It clears the base layer as well, so the next line starts _s_walk
            // again.
            model->StopAnisLayerRange(0, 1000);
            ai->StartAni(ai->_s_walk);
        }
        Keys({});
        // One pass with no key held lets the controller see the release; without it both presses
        // would look like one long hold.
        human->MagicMode();
    }
    EXPECT_EQ(fails, 2) << "one cast fail per press";
    oCNpc::player = nullptr;
}

TEST_F(Magic, InvestAndCastFollowTheActionKey) {
    MakeCaster();
    book->castAt = 3;
    spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
    SetFrameTime(40);
    Keys({GAME_ACTION});
    int invested = 0;
    for (int i = 0; i < 40; ++i) {
        // A nonzero result means the call invested, so the sum shows that investing took place at
        // all.
        invested += human->MagicMode();
        Frame(40);
    }
    EXPECT_EQ(book->casts, 1) << "cast once in the press";
    EXPECT_EQ(book->castMana, 3);
    EXPECT_EQ(human->spellCastDone, 1);
    EXPECT_GT(invested, 0);
    // The key is still down here, so one more call must not set the spell up again.
    const int setups = book->setups;
    human->MagicMode();
    EXPECT_EQ(book->setups, setups) << "no more investing until the key is let go";
    EXPECT_EQ(Weapon(oCMsgWeapon::EV_REMOVEWEAPON), 0) << "a rune stays";

    // letting go clears the press; the next press invests again
    Keys({});
    human->MagicMode();
    EXPECT_EQ(human->spellCastDone, 0);
    Keys({GAME_ACTION});
    human->MagicMode();
    EXPECT_EQ(book->setups, setups + 1);
}

TEST_F(Magic, LettingGoOfAnInvestedScrollUsesUpOnePieceAndPutsMagicAway) {
    MakeCaster(true);
    spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
    SetFrameTime(40);
    Keys({GAME_ACTION});
    human->MagicMode();
    human->MagicMode();
    // Two frames with the key held invest one mana each. The release below is meaningful only if
    // something was invested.
    ASSERT_EQ(spell->manaInvested, 2);
    EXPECT_EQ(human->spellReleased, 0);
    const int before = rune->amount;
    Keys({});
    human->MagicMode();
    // The second call after letting go shows that the release is not repeated: one release, one
    // piece, one removal message.
    human->MagicMode();
    EXPECT_EQ(spell->releases, 1) << "the spell is told once";
    EXPECT_EQ(spell->manaInvested, 0);
    EXPECT_EQ(spell->setups, 1);
    EXPECT_EQ(rune->amount, before - 1) << "one piece of the scroll";
    EXPECT_EQ(Weapon(oCMsgWeapon::EV_REMOVEWEAPON), 1) << "and the magic is put away";
}

TEST_F(Magic, OldControlsInvestOnlyWithForwardHeld) {
    MakeCaster();
    spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
    // No reset is needed at the end, since TearDown puts the saved scheme back.
    oCNpc::s_bUseOldControls = 1;
    SetFrameTime(40);
    Keys({GAME_ACTION});
    EXPECT_EQ(human->MagicMode(), 0) << "action alone counts as a release";
    EXPECT_EQ(spell->manaInvested, 0);
    Keys({GAME_ACTION, GAME_UP});
    EXPECT_EQ(human->MagicMode(), 1);
    EXPECT_EQ(spell->manaInvested, 1);
}

TEST_F(Magic, EnterEndsTheTransformationWithTheLowestId) {
    MakeCaster();
    auto* wolf = new tstSpell;
    wolf->spellID = 50;
    auto* bug = new tstSpell;
    bug->spellID = 48;
    auto* light = new tstSpell;
    light->spellID = 20;
    // The 50 goes in first and 20 is the lowest number of all, yet 48 must be chosen: neither the
    // order of insertion nor a plain minimum gives the right answer.
    for (tstSpell* s : {wolf, bug, light})
        npc->InsertActiveSpell(s);
    SetFrameTime(40);
    Keys({});
    EXPECT_EQ(human->CheckActiveSpells(), 0) << "no key";
    keys->toggledRaw = zVIEW_KEY_RETURN;
    EXPECT_EQ(human->CheckActiveSpells(), 1);
    EXPECT_EQ(bug->ended, 1);
    EXPECT_EQ(wolf->ended, 0);
    EXPECT_EQ(light->ended, 0);
    for (tstSpell* s : {wolf, bug, light}) {
        // Each spell leaves the caster's list before the test gives up its own reference.
        npc->RemoveActiveSpell(s);
        s->Release();
    }
}

} // namespace
