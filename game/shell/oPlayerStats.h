#pragma once
// The player statistics: while [INTERNAL] logStatistics is on, one row per game hour with the
// game clock and the hero's level, experience, guild, attributes and talents, kept as text lines
// and written as "log.sav" into every saved slot (layout: docs/formats/savegame-slot.md). The
// game session supplies the character and the clock through the two small interfaces of
// game/services/oStatsSource.h. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "game/services/oStatsSource.h"

// Set once at start-up from [INTERNAL] logStatistics.
extern int gLogStatistics;
// One element per row, each with its tabs and closing line feed.
extern zCArray<zSTRING> gStatisticsList;
// Clock hour of the last row added.
extern int gStatisticsLastHour;

// The header line of "log.sav": the 21 column names, each followed by a tab, then a line feed.
const zSTRING& LogStatisticsHeader();
// Game minutes since day 0, 8:00.
float LogStatisticsMinutes(int day, int hour, int minute);

// Adds a row for the character when the clock hour differs from the last row's. Without a clock
// (no session) or a character nothing happens. Always false.
bool LogStatistics(const oCStatsCharacter* npc, const oCStatsGameClock* clock);
// Writes dir + "log.sav" (dir ends in a separator) through write-aside-then-rename. False when
// it could not be written (logged); the old file then stays.
bool LogStatisticsWrite(const zSTRING& dir);
// Replaces the list by the rows of dir + "log.sav". False (list empty) when the file is missing,
// or when it is refused as malformed (logged): a first line that is not the header, a row that
// is not 21 tab-ended fields of printable text, or a file above 64 MB.
bool LogStatisticsRead(const zSTRING& dir);
// Empties the list.
void ClearLogStatistics();
