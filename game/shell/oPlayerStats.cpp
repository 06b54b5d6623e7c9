/*
 * Collects one text row of the hero's values per clock hour and moves the rows to and from a
 * slot's log file. LogStatistics appends to gStatisticsList, LogStatisticsWrite puts the header
 * and the rows into one file, and LogStatisticsRead takes such a file back after checking it
 * whole. The header, the row builder and the row check share one layout of 21 tab-ended columns,
 * so a change to the columns must be made in all three.
 */
#include "game/shell/oPlayerStats.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"

#include <memory>
#include <string>
#include <string_view>

// Not tested by the functions below; a caller that honours the setting checks it first.
int gLogStatistics = 0;
zCArray<zSTRING> gStatisticsList;
int gStatisticsLastHour = 0;

namespace {

const char* const kLogFile = "log.sav";
constexpr int kColumns = 21;
// A table of a whole game's hours is far below this.
constexpr long kMaxFileBytes = 64L << 20;

void Cleared() {
    if (zerr.GetFilterLevel() >= 5) zerr.Message("B: LogStatistics: Cleared.");
}

// 21 fields, each ended by a tab, printable text only.
bool RowWellFormed(std::string_view row) {
    if (row.empty() || row.back() != '\t') return false;
    int tabs = 0;
    for (char c : row) {
        // Unsigned, so that letters above 127 pass; as negative char values they would count as
        // below 32 and be refused.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t')
            ++tabs;
        else if (u < 32 || u == 127)
            return false;
    }
    return tabs == kColumns;
}

} // namespace

const zSTRING& LogStatisticsHeader() {
    static const zSTRING header = [] {
        std::string h;
        for (const char* column :
             {"minutes", "day",      "hour",      "minute",        "level",      "experience", "learnpoints",
              "guild",   "strength", "dexterity", "max.hitpoints", "max.mana",   "1handed",    "2handed",
              "bow",     "crossbow", "circle",    "picklock",      "pickpocket", "sneak",      "acrobatic"}) {
            h += column;
            h += '\t';
        }
        h += '\n';
        return zSTRING(h);
    }();
    return header;
}

float LogStatisticsMinutes(int day, int hour, int minute) {
    // Day 1, 9:30 gives (24 + 9 - 8) * 60 + 30 = 1530; a time before 8:00 on day 0 comes out
    // negative.
    return static_cast<float>((day * 24 + hour - 8) * 60 + minute);
}

bool LogStatistics(const oCStatsCharacter* npc, const oCStatsGameClock* clock) {
    if (!npc || !clock) return false;
    int day = 0, hour = 0, minute = 0;
    clock->GetTime(day, hour, minute);
    // Just the hour is compared: calls at 9:05 and 9:50 give one row, and the next comes once the
    // clock shows 10.
    if (hour == gStatisticsLastHour) return false;
    gStatisticsLastHour = hour;
    const float minutes = LogStatisticsMinutes(day, hour, minute);
    zSTRING row;
    auto field = [&row](const zSTRING& v) {
        row += v;
        row += "\t";
    };
    field(zSTRING(minutes));
    field(zSTRING(day));
    field(zSTRING(hour));
    field(zSTRING(minute));
    field(zSTRING(npc->GetLevel()));
    field(zSTRING(npc->GetExperience()));
    field(zSTRING(npc->GetLearnPoints()));
    field(npc->GetGuildName());
    // The numbers follow the header's order: strength, dexterity, max.hitpoints, max.mana.
    for (int attribute : {4, 5, 1, 3})
        field(zSTRING(npc->GetAttribute(attribute)));
    // Talent 7 comes before 5 and 6 because the circle column stands before picklock and
    // pickpocket.
    for (int talent : {1, 2, 3, 4, 7, 5, 6, 8, 11})
        field(zSTRING(npc->GetTalentSkill(talent)));
    row += "\n";
    gStatisticsList.InsertEnd(row);
    if (zerr.GetFilterLevel() >= 5)
        zerr.Message("B: LogStatistics: New Entry (" + zSTRING(minutes) + " minutes)");
    return false;
}

bool LogStatisticsWrite(const zSTRING& dir) {
    std::string text = LogStatisticsHeader().ToStdString();
    for (const zSTRING& row : gStatisticsList)
        text.append(row.View());
    const zSTRING path = dir + kLogFile;
    zFILE_FILE slotDir(dir);
    slotDir.DirCreate();
    if (!zFILE::WriteReplacing(path, text.data(), text.size())) {
        zERR_WARNING("B: LogStatistics: could not write " + path);
        return false;
    }
    return true;
}

bool LogStatisticsRead(const zSTRING& dir) {
    // Emptied before the file is looked for, so a missing or refused file leaves no rows of an
    // earlier game.
    gStatisticsList.EmptyList();
    Cleared();
    const zSTRING path = dir + kLogFile;
    std::unique_ptr<zFILE> file(zfactory->CreateZFile(path));
    if (!file || !file->Exists() || file->Open(false) != zFILE_OK) return false;
    const long size = file->Size();
    if (size < 0 || size > kMaxFileBytes) {
        file->Close();
        zERR_WARNING("B: LogStatistics: refused " + path + ": size out of range");
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const long got = size > 0 ? file->Read(bytes.data(), size) : 0;
    file->Close();
    if (got != size) {
        zERR_WARNING("B: LogStatistics: refused " + path + ": read failed");
        return false;
    }
    zCArray<zSTRING> rows;
    std::string_view rest(bytes);
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // Without a line feed, end is npos and substr takes the whole rest, so a last line lacking
        // one still counts.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            const std::string_view header = LogStatisticsHeader().View();
            // The line has lost its line feed, so the header is compared without its own.
            if (line != header.substr(0, header.size() - 1)) {
                zERR_WARNING("B: LogStatistics: refused " + path + ": no statistics header");
                return false;
            }
            continue;
        }
        if (line.empty()) continue;
        if (!RowWellFormed(line)) {
            zERR_WARNING("B: LogStatistics: refused " + path + ": malformed row");
            return false;
        }
        // The line feed goes back on, because LogStatisticsWrite joins the rows without adding
        // any.
        rows.InsertEnd(zSTRING(std::string(line) + "\n"));
    }
    if (first) {
        zERR_WARNING("B: LogStatistics: refused " + path + ": empty file");
        return false;
    }
    // Taken over once every row has passed, so a malformed last row cannot leave half a list.
    gStatisticsList = rows;
    return true;
}

void ClearLogStatistics() {
    gStatisticsList.EmptyList();
    Cleared();
}
