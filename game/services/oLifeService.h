#pragma once
// The world's life (guilds, spawning, trade, missions, portal rooms, news) as the lower game
// libraries call it. The base answers "absent": no guild table, no spawn manager, no trade
// module, no mission, no rooms, no news spread.

#include "game/services/oServices.h"

class oCItem;
class oCItemReactModule;
class oCNews;
class oCNpc;
class zSTRING;

class oCLifeService {
 public:
  virtual ~oCLifeService() = default;

  // The guild table's attitude from one guild to another; false when there is no table.
  virtual bool GuildAttitude(int, int, int&) { return false; }

  // ---- the spawn manager ----
  // Its insert range (cm); false without a spawn manager.
  virtual bool SpawnInsertRange(float&) { return false; }
  // A fresh character of the script instance at the spawn point after delay game ms; the copy
  // (no reference for the caller) or null.
  virtual oCNpc* SpawnNpc(int, const zSTRING&, float) { return nullptr; }
  // Lets the character go (out of every list).
  virtual void DeleteNpc(oCNpc*) {}
  // Its checks at once.
  virtual void SpawnImmediately() {}
  // Removes a far character from the world now; true when it did.
  virtual bool CheckRemoveNpc(oCNpc*) { return false; }

  // The trade manager's module of (npc, other, item), owned by the manager, or null.
  virtual oCItemReactModule* GetTradeModule(oCNpc*, oCNpc*, oCItem*) { return nullptr; }

  // A mission between npc and giver whose success conditions hold; its success.
  virtual bool MissionSucceeds(oCNpc*, oCNpc*) { return false; }
  virtual void MissionSuccess(oCNpc*, oCNpc*) {}

  // ---- portal rooms ----
  // The hero's frame: the manager follows the room he is in.
  virtual void PlayerChangedPortalRoom() {}
  // The session holds portal rooms, or the outdoor sky hints at the camera's location.
  virtual bool HintTargetInPortalRoom() { return false; }

  // The news manager spreads the news.
  virtual void SpreadNews(oCNews*) {}
};
