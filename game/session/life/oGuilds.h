#pragma once
// oCGuilds: the guild attitude table of the game session, 62 x 62 bytes, the attitude of guild
// a towards guild b at b * 62 + a. Made with every entry 3 (friendly), then the script array
// "GIL_ATTITUDES" fills the first 16 x 16 in row order. Saved whole as "guildTable", the last
// entry of the global save file. Main thread only.

#include "engine/base/zstring.h"

class zCArchiver;

class oCGuilds {
public:
    static constexpr int kGuildCount = 62;
    static constexpr int kTableBytes = kGuildCount * kGuildCount;

    oCGuilds();
    ~oCGuilds();
    oCGuilds(const oCGuilds&) = delete;
    oCGuilds& operator=(const oCGuilds&) = delete;

    // 0 to 255; a guild outside 0 to 61 gives the warning "U:GIL:Unknown Guild a:b" and 2.
    int GetAttitude(int a, int b) const;
    // A guild outside 0 to 61 leaves the table as it is.
    void SetAttitude(int a, int b, unsigned char value);
    // The first 16 x 16 entries from the script array of that name.
    void InitGuildTable(const zSTRING& name);
    // Element guild of "TXT_GUILDS".
    zSTRING GetGuildName(int guild) const;
    void SaveGuildTable(zCArchiver& arc) const;
    void LoadGuildTable(zCArchiver& arc);

    int guildCount = kGuildCount;
    unsigned char* guildTable = nullptr; // owned, kTableBytes
};
