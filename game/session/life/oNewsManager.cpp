// The news manager: creating and spreading news.

#include "game/session/life/oNewsManager.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/npc/oNews.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

#include <vector>

namespace {

constexpr float kSpreadDelayMs = 60000.0f;

} // namespace

void oCNewsManager::CreateNews(int newsId, int gossip, oCNpc* witness, oCNpc* offender, oCNpc* victim,
                               int guildVictim) {
    if (!witness) return;
    oCNewsMemory& memory = witness->knownNews;
    // An item counts as known when id, offender and victim all match. A gossip report then only
    // marks the known item, and a plain report changes nothing. This comes before the hero test
    // below, so an item the hero already has can still get the mark.
    if (oCNews* known = memory.GetNews(newsId, offender, victim)) {
        if (gossip) known->SetGossip(1);
        return;
    }
    if (witness->IsSelfPlayer()) return;
    auto* news = new oCNews(newsId, gossip, witness, offender, victim, guildVictim);
    news->SetSpreadTime(0);
    memory.Insert(news);
    if (gossip) return;
    // The item is already in the memory with spread time 0 here, so a missing script function or
    // an answer of 0 leaves it remembered but without the delay.
    const int func = parser.GetIndex(zSTRING("C_CANNEWSBESPREAD"));
    if (func <= 0) {
        zERR_MESSAGE(5, 0, "U:NEWS:Script-Function C_CANNEWSBESPREAD not found. News cant be spreaded !!!");
        return;
    }
    parser.SetInstance(zSTRING("SELF"), witness);
    parser.SetInstance(zSTRING("OTHER"), offender);
    parser.SetInstance(zSTRING("VICTIM"), victim);
    // The call hands back a pointer to the integer result; null counts as type 0.
    void* result = parser.CallFunc(func);
    const int type = result ? *static_cast<int*>(result) : 0;
    if (type != 0) {
        news->SetSpreadTime(kSpreadDelayMs);
        news->spreadType = type;
    }
}

void oCNewsManager::SpreadNews(oCNews* news) {
    if (!news || news->IsGossip()) return;
    const int func = parser.GetIndex(zSTRING("B_SPREADANDMEMORIZE"));
    if (func < 0) {
        zERR_MESSAGE(5, 0, "U:NEWS:Script-Function B_SPREADANDMEMORIZE not found. News cannot be spread !!!");
        return;
    }
    // All that the round needs is copied out of the item first; neither the loop nor the closing
    // message reads the item again.
    int id = 0, gossip = 0;
    oCNpc *witness = nullptr, *offender = nullptr, *victim = nullptr;
    news->GetNewsData(id, gossip, witness, offender, victim);
    const int type = news->spreadType;
    std::vector<oCNpc*> npcs;
    if (oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr) w->GetNpcList().ForEach([&](oCNpc* n) { npcs.push_back(n); });
    // the listeners are held: a script may remove characters while the news goes round
    for (oCNpc* n : npcs) n->AddRef();
    for (oCNpc* listener : npcs) {
        // Tested when the listener's turn comes, so a character that died through an earlier call
        // of this round is left out.
        if (listener->IsDead() || listener == witness || listener->IsSelfPlayer()) continue;
        const int g = listener->GetTrueGuild();
        bool hears = false;
        // Types 1 to 3 ask whether victim, witness or offender is friendly to the listener's
        // guild; type 4 wants the victim's own guild, so with a victim of guild 3 just listeners
        // of guild 3 pass. A null person is heard of by nobody.
        switch (type) {
        case 1: hears = victim && victim->IsGuildFriendly(g); break;
        case 2: hears = witness && witness->IsGuildFriendly(g); break;
        case 3: hears = offender && offender->IsGuildFriendly(g); break;
        case 4: hears = victim && victim->GetTrueGuild() == g; break;
        default:
            zERR_WARNING("U: NEWS: Unknown News-spreadType used.");
            continue;
        }
        if (!hears) continue;
        parser.SetInstance(zSTRING("OTHER"), offender);
        parser.SetInstance(zSTRING("VICTIM"), victim);
        parser.SetInstance(zSTRING("SELF"), listener);
        parser.CallFunc(func, id, 1);
    }
    for (oCNpc* n : npcs) n->Release();
    zERR_MESSAGE(5, 0, "U:NEWS: News spreaded : " + zSTRING(id));
}

void oCNewsManager::SpreadToGuild(int guild) {
    // The table has 20 places; a 21st guild is dropped silently.
    if (spreadGuildCount < 20) spreadGuilds[spreadGuildCount++] = guild;
}

int oCNewsManager::IsInSpreadList(int guild) const {
    for (int i = 0; i < spreadGuildCount; ++i)
        if (spreadGuilds[i] == guild) return 1;
    return 0;
}
