// The guild attitude table and its fill from the scripts.

#include "game/session/life/oGuilds.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"

#include <cstring>

oCGuilds::oCGuilds() {
    guildTable = new unsigned char[kTableBytes];
    // Filled before the scripts are read: InitGuildTable may return early or set just part of the
    // table, and the rest must hold a value.
    std::memset(guildTable, 3, kTableBytes);
    InitGuildTable("GIL_ATTITUDES");
}

oCGuilds::~oCGuilds() {
    delete[] guildTable;
}

int oCGuilds::GetAttitude(int a, int b) const {
    if (a < 0 || a >= guildCount || b < 0 || b >= guildCount) {
        zERR_WARNING("U:GIL:Unknown Guild " + zSTRING(a) + ":" + zSTRING(b));
        return 2;
    }
    // b picks the row: guild 1 towards guild 2 lies at 2 * 62 + 1 = 125, guild 2 towards guild 1
    // at 1 * 62 + 2 = 64.
    return guildTable[b * guildCount + a];
}

void oCGuilds::SetAttitude(int a, int b, unsigned char value) {
    if (a < 0 || a >= guildCount || b < 0 || b >= guildCount) return;
    guildTable[b * guildCount + a] = value;
}

void oCGuilds::InitGuildTable(const zSTRING& name) {
    zCPar_Symbol* sym = parser.GetSymbol(name);
    if (!sym) {
        zERR_WARNING("U:GUILDS:Guild-Attitudes not found :" + name);
        return;
    }
    const int count = sym->GetEle();
    // A wrong size is reported, but the fill goes on with what the array has.
    if (count != 256) zERR_WARNING("U:GUILDS:Guild-attitude-table size mismatch : Size has to be " + zSTRING(256));
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // Script rows are the guild that holds the attitude, table rows the guild it is held
            // towards: element 18 gives r = 1, c = 2 and lands at 125, where GetAttitude(1, 2)
            // reads it.
            const int i = r * 16 + c;
            int value = 0;
            // A single element serves all 256 pairs; an array that is merely too short leaves the
            // pairs past its end as they were.
            if (count == 1)
                sym->GetValue(value, 0);
            else if (i < count)
                sym->GetValue(value, i);
            else
                continue;
            guildTable[c * guildCount + r] = static_cast<unsigned char>(value & 0xFF);
        }
    zERR_MESSAGE(5, 0, "U:GUILDS:Guild-attitude-table changed : " + name);
}

zSTRING oCGuilds::GetGuildName(int guild) const {
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING("TXT_GUILDS"));
    if (!sym) return "Error : Missing guild-names !";
    zSTRING out;
    // An index outside the array leaves the name empty.
    if (guild >= 0 && guild < sym->GetEle()) sym->GetValue(out, guild);
    return out;
}

void oCGuilds::SaveGuildTable(zCArchiver& arc) const {
    arc.WriteRaw("guildTable", guildTable, kTableBytes);
}

void oCGuilds::LoadGuildTable(zCArchiver& arc) {
    // a short entry leaves the table as it was rather than half overwritten
    unsigned char read[kTableBytes];
    if (arc.ReadRaw("guildTable", read, kTableBytes) == kTableBytes) std::memcpy(guildTable, read, kTableBytes);
}
