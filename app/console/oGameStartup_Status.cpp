// The hidden modes of the text typed on the status screen, and the statistics window of a
// character. Only the numbers the phrases reduce to are kept here, never the phrases.
#include "app/console/oGameStartup_Console.h"

#include "game/shell/oGameManager.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/model/zModelInstance.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oWorld.h"

#include <cstdint>

namespace {

// The codes in kModes depend on this factor: with another value the phrases would reduce to other
// numbers and no longer find their entries.
constexpr std::uint32_t kMultiplier = 7919;

// The order carries no meaning: kModes names the constant for each code and Run switches on it. A
// new mode needs an entry in both places.
enum tMode {
    kReset,
    kStatistics,
    kHeal,
    kTakeControl,
    kTimeDisplay,
    kFrameInfo,
    kNextCharacter,
    kCoins,
    kSlowFocus,
    kFastFocus,
    kThin,
    kFat,
    kFlat,
    kGiants,
    kDwarfs,
    kSlowMotion,
    kFastMotion,
    kDrawMode3,
    kDrawMode2,
    kTestMode,
    kGodMode,
    kRain,
    kPlayTime,
    kVideo1,
    kVideo2,
    kVideo3,
    kVideo4,
    kStrike
};

// The access constants: 29 for 28 modes (the coins have two phrases).
const struct {
    // Signed, like the result of oReduceResultString it is compared with. The codes must differ
    // from each other, because the first match ends the search.
    int code;
    tMode mode;
} kModes[] = {
    {15964704, kReset},
    {22687935, kStatistics},
    {8568358, kHeal},
    {25024040, kTakeControl},
    {16550710, kTimeDisplay},
    {27740257, kFrameInfo},
    {15735053, kNextCharacter},
    {16408168, kCoins},
    {21302110, kCoins},
    {22592907, kSlowFocus},
    {22022739, kFastFocus},
    {16614062, kThin},
    {32483738, kFat},
    {21508004, kFlat},
    {16194355, kGiants},
    {17041688, kDwarfs},
    {21880197, kSlowMotion},
    {16519034, kFastMotion},
    {20708185, kDrawMode3},
    {16083489, kDrawMode2},
    {26861248, kTestMode},
    {20724023, kGodMode},
    {27082980, kRain},
    {12773347, kPlayTime},
    {12314045, kVideo1},
    {13303920, kVideo2},
    {21048702, kVideo3},
    {17374286, kVideo4},
    {32048193, kStrike},
};

zCView* TextView() {
    return ogame ? ogame->GetDialogView(oCGame::GAME_VIEW_SCREEN) : nullptr;
}

void Show(const zSTRING& text, int x = 100, int y = 300, float ms = 3000) {
    // Without a session there is no view and the text is dropped silently, so the modes may call
    // this at any time.
    if (zCView* view = TextView()) view->PrintTimed(x, y, text, ms);
}

// Lines one below the other, each staying longer than the one before.
void ShowVerse(std::initializer_list<const char*> lines) {
    zCView* view = TextView();
    if (!view) return;
    const int h = view->FontY();
    int k = 0;
    for (const char* line : lines) {
        // Line k stands k font heights below the first and stays 1500 longer than the one above:
        // four lines last 3000, 4500, 6000 and 7500, so the verse disappears from the top.
        view->PrintTimed(100, 300 + k * h, zSTRING(line), 3000.0f + 1500.0f * static_cast<float>(k));
        ++k;
    }
}

zCModel* ModelOf(oCNpc* npc) {
    return npc ? npc->GetModel() : nullptr;
}

// Every character of the game world's list, the hero among them unless left out.
template <class F> void ForEachNpc(bool withHero, F f) {
    // The callback gets the model, and characters without one are passed over. Only those in the
    // list at this moment are changed; one that joins later keeps its own look.
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    if (!world) return;
    world->GetNpcList().ForEach([&](oCNpc* npc) {
        if (npc && (withHero || npc != oCNpc::player))
            if (zCModel* model = ModelOf(npc)) f(model);
    });
}

void SetMotion(float factor) {
    ztimer.SetMotionFactor(factor);
}

void SetDrawMode(zTRnd_PolyDrawMode mode) {
    if (zrenderer) zrenderer->SetPolyDrawMode(mode);
}

void PlayVideo(const char* name) {
    if (gameMan) gameMan->PlayVideo(zSTRING(name));
}

// Both hero and focus may be null, so each mode that needs one tests it and otherwise does
// nothing. Modes that act on the whole world or the clock work without them.
void Run(tMode mode, oCNpc* hero, oCNpc* focus) {
    switch (mode) {
    case kReset:
        SetMotion(1.0f);
        if (zCModel* model = ModelOf(hero)) model->timeScale = 1.0f;
        if (hero) hero->SetAsPlayer();
        SetDrawMode(zRND_DRAW_MATERIAL);
        Game_ToggleTestMode(0);
        oCNpc::godmode = 0;
        // The hero is included here, unlike in the modes that change the figures: after
        // kTakeControl he may be a character who was altered earlier.
        ForEachNpc(true, [](zCModel* m) {
            m->fatness = 1.0f;
            m->SetModelScale(zVEC3(1, 1, 1));
        });
        Show("ALL AS IT WAS");
        if (ogame) ogame->showFrameInfo = ogame->showTime = 0;
        break;
    case kStatistics:
        // The order matters: the window shows the character in focus, and its attitude is the one
        // towards the hero.
        ShowMoreInfos(focus, hero);
        break;
    case kHeal:
        if (!hero) break;
        hero->attribute[NPC_ATR_HITPOINTS] = hero->attribute[NPC_ATR_HITPOINTSMAX];
        hero->attribute[NPC_ATR_MANA] = hero->attribute[NPC_ATR_MANAMAX];
        Show("MENDED");
        break;
    case kTakeControl:
        if (!focus) break;
        focus->SetAsPlayer();
        Show("YOU ARE NOW " + focus->GetName(0));
        break;
    case kTimeDisplay:
        if (!ogame) break;
        // The message is chosen from the old value, before the flip: a clock that is showing now
        // gives "CLOCK OFF".
        Show(ogame->showTime ? "CLOCK OFF" : "CLOCK TICK TOCK", 10, 300);
        ogame->showTime = ogame->showTime ? 0 : 1;
        break;
    case kFrameInfo:
        if (ogame) ogame->showFrameInfo = ogame->showFrameInfo ? 0 : 1;
        break;
    case kNextCharacter:
        if (!ogame) break;
        ogame->SwitchCamToNextNpc();
        Show("FROM EARTH TO NEXT NPC");
        break;
    case kCoins:
        if (!hero) break;
        // scripts without the coin give their own currency: the phrase never comes up empty
        if (hero->PutInInv(zSTRING("ITMI_COIN"), 1000) ||
            hero->PutInInv(oCItemContainer::GetCurrencyInstanceName(), 1000))
            Show("some more coins ...");
        break;
    case kSlowFocus:
        if (zCModel* model = ModelOf(focus)) {
            // This slows just the one model in focus, whereas kSlowMotion sets the motion factor
            // of the game timer.
            model->timeScale = 0.4f;
            ShowVerse({"Slow goes the river,", "slower the stone,", "slowest of all", "the one left alone."});
        }
        break;
    case kFastFocus:
        if (zCModel* model = ModelOf(focus)) {
            model->timeScale = 3.0f;
            Show("IN A HURRY");
        }
        break;
    case kThin:
        ForEachNpc(false, [](zCModel* m) { m->fatness = -6.0f; });
        ShowVerse({"Lean the harvest,", "lean the year,", "nothing left", "to keep them here."});
        break;
    case kFat:
        ForEachNpc(false, [](zCModel* m) { m->fatness = 6.0f; });
        Show("A GOOD FEAST");
        break;
    case kFlat:
        ForEachNpc(false, [](zCModel* m) { m->SetModelScale(zVEC3(0.2f, 1.3f, 1.3f)); });
        Show("PRESSED FLAT");
        break;
    case kGiants:
        // The scale is set, not multiplied: giants made dwarfs end at 0.4, not at 5 * 0.4 = 2, and
        // repeating the phrase changes nothing more.
        ForEachNpc(false, [](zCModel* m) { m->SetModelScale(zVEC3(5, 5, 5)); });
        Show("GIANTS WALK");
        // The second line goes one font height below the first. Without a view the height falls
        // back to 0, and Show then prints nothing anyway.
        Show("mind your head", 100, 300 + (TextView() ? TextView()->FontY() : 0));
        break;
    case kDwarfs:
        ForEachNpc(false, [](zCModel* m) { m->SetModelScale(zVEC3(0.4f, 0.4f, 0.4f)); });
        Show("SMALL FOLK");
        break;
    case kSlowMotion:
        SetMotion(0.4f);
        Show("SLOW TIME");
        break;
    case kFastMotion:
        SetMotion(3.0f);
        Show("FAST TIME");
        break;
    case kDrawMode3:
        SetDrawMode(zRND_DRAW_WIRE);
        Show("MAITAI-Mode");
        break;
    case kDrawMode2:
        SetDrawMode(zRND_DRAW_FLAT);
        Show("CAIPI-Mode");
        break;
    case kTestMode:
        Game_ToggleTestMode(1);
        Show("TEST MODE");
        break;
    case kGodMode:
        if (oCNpc::godmode) {
            Show("GUARDIAN-MODE off");
            oCNpc::godmode = 0;
        } else {
            ShowVerse({"GUARDIAN-MODE", "no blade shall bite,", "no fire shall burn."});
            oCNpc::godmode = 1;
        }
        break;
    case kRain: {
        zCWorld* world = ogame ? ogame->GetWorld() : nullptr;
        // Only an outdoor sky has the rain weight; with any other sky the cast gives null and just
        // the message appears. Despite the constant's name the weight asked for is 0.
        auto* sky = world ? dynamic_cast<zCSkyControler_Outdoor*>(world->GetActiveSkyControler()) : nullptr;
        if (sky) sky->SetRainFXWeight(0.0f, 0.1f);
        Show("CLEAR SKIES");
        break;
    }
    case kPlayTime:
        if (gameMan) gameMan->ShowRealPlayTime();
        break;
    case kVideo1:
        PlayVideo("treasure.bik");
        break;
    case kVideo2:
        PlayVideo("intro.bik");
        break;
    case kVideo3:
        PlayVideo("ceremony.bik");
        break;
    case kVideo4:
        PlayVideo("extro.bik");
        break;
    case kStrike: {
        zCWorld* world = ogame ? ogame->GetWorld() : nullptr;
        // A world without a character of this name ends the mode here, without a message.
        auto* dummy = world ? dynamic_cast<oCNpc*>(world->SearchVobByName(zSTRING("VLK_574_DUMMY"))) : nullptr;
        if (!dummy) break;
        dummy->GetEM()->OnDamage(nullptr, nullptr, 1000.0f, 2, dummy->GetPositionWorld());
        Show("STRUCK DOWN", 10, 300);
        break;
    }
    }
}

} // namespace

// Positions count from 0, so the first character adds nothing. "ab" becomes "AB" and gives 65 * 0
// * 7919 + 66 * 1 * 7919 = 522654. An empty text gives 0, which no mode uses.
int oReduceResultString(const zSTRING& text) {
    zSTRING upper = text;
    upper.Upper();
    // unsigned arithmetic: the sum wraps as a 32-bit integer would
    std::uint32_t sum = 0;
    const std::string_view s = upper.View();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The detour through signed char gives the same code whether plain char is signed or not:
        // the byte 196 counts as -60 everywhere. Its conversion to unsigned then wraps in a
        // defined way.
        const auto code = static_cast<std::int32_t>(static_cast<signed char>(s[i]));
        sum += static_cast<std::uint32_t>(code) * static_cast<std::uint32_t>(i) * kMultiplier;
    }
    return static_cast<std::int32_t>(sum);
}

void HandleResultString(zSTRING text) {
    // Upper and lower case make no difference, since the reduction raises the text first. Hero and
    // focus are looked up afresh for each text, so a mode acts on whoever is the player now.
    const int code = oReduceResultString(text);
    oCNpc* hero = oCNpc::player;
    oCNpc* focus = hero ? hero->GetFocusNpc() : nullptr;
    for (const auto& m : kModes)
        if (m.code == code) {
            Run(m.mode, hero, focus);
            return;
        }
}

// The window is built, drawn once and then held in a waiting loop of its own, so the call returns
// only after it has been closed. The view belongs to this function from its creation to its
// deletion.
void ShowMoreInfos(oCNpc* npc, oCNpc* other) {
    if (!npc) return;
    auto* view = new zCView(0, 0, 8192, 8192, VIEW_ITEM);
    if (screen) screen->InsertItem(view);
    view->InsertBack(zSTRING("menu_ingame.tga"));
    const int w = screen ? screen->anx(800) : 8192;
    const int h = screen ? screen->any(600) : 8192;
    view->SetSize(w, h);
    // Half of the remaining space goes to each side: a width of 4096 gives a left edge of (8192 -
    // 4096) / 2 = 2048. Without a screen object the size is 8192 and the edge 0.
    view->SetPos((8192 - w) / 2, (8192 - h) / 2);
    // The text area leaves the same margin on all sides: 1500 at the start and 8192 - 6692 = 1500
    // at the end.
    view->DefPrintwin(1500, 1500, 6692, 6692);
    view->ClrFlags(0x200);
    // Stays empty when there is no other character or none of the four tests holds; the first that
    // holds decides.
    const char* attitude = "";
    if (other) {
        if (npc->IsNeutral(other))
            attitude = "neutral";
        else if (npc->IsHostile(other))
            attitude = "hostile";
        else if (npc->IsAngry(other))
            attitude = "angry";
        else if (npc->IsFriendly(other))
            attitude = "friendly";
    }
    const int* a = npc->attribute;
    view->Printwin("Statistics for [" + npc->GetName(0) + "]\n\nGuild: " + npc->GetGuildName() +
                   "\n\nHitpoints: " + zSTRING(a[NPC_ATR_HITPOINTS]) + "/" + zSTRING(a[NPC_ATR_HITPOINTSMAX]) +
                   "\nMana: " + zSTRING(a[NPC_ATR_MANA]) + "/" + zSTRING(a[NPC_ATR_MANAMAX]) +
                   "\n\nStrength: " + zSTRING(a[NPC_ATR_STRENGTH]) + "\nDexterity: " +
                   zSTRING(a[NPC_ATR_DEXTERITY]) + "\n\nAttitude to me: " + attitude + "\n");
    // The picture must be on the screen before the loop starts, as the loop itself draws nothing.
    view->Blit();
    if (zrenderer) zrenderer->Vid_Blit();
    // the game stands still until Escape or the menu key
    while (zinput) {
        // Input has to be fetched in each pass, or the key that ends the loop would go unnoticed.
        // Without an input object the loop is skipped and the window closes at once.
        zinput->ProcessInputEvents();
        if (zinput->KeyPressed(1) || zinput->GetState(14) != 0) break;
    }
    // The view leaves the screen's list before it is deleted, so the screen keeps no pointer to
    // freed memory.
    if (screen) screen->RemoveItem(view);
    delete view;
    if (zinput) {
        // The key that closed the window is dropped here, so that the game does not take it as its
        // next input.
        zinput->ClearKeyBuffer();
        zinput->ResetRepeatKey(1);
    }
}
