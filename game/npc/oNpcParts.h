#pragma once
// What a character holds or owns, one include for the character code: its items and containers,
// the interactive objects, ways and news, and from magic (game/npc/magic/) the border guard, the
// spell book, the spells and the visual effects. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oNpc_States.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/items/oVob.h"

class oCNpc;
class oCVisualFX;
class zCWorld;

// The item containers, the character inventory and the steal and plunder lists.
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpcInventory.h"
#include "game/npc/oStealContainer.h"

// Interactive objects: the mob base and its message, the usable objects and their kinds.
#include "game/npc/oMob.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"

// The game's waypoints and ways (ladders and doors on the way), and the news a character knows.
#include "game/npc/oNews.h"
#include "game/npc/oWay.h"

// The border guard, the spell book and the spells are magic's own.
#include "game/npc/magic/oMagFrontier.h"
#include "game/npc/magic/oMagic.h"
#include "game/npc/magic/oSpell.h"

// The visual effects the scripts attach to characters are magic's own.
#include "game/npc/magic/oVisFX.h"
