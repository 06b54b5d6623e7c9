// The model script's text: a line scanner. Each line is upper-cased and tested for keywords
// as substrings in a fixed order; arguments are taken by word position from the text between
// the first "(" and the next ")". Every statement is written to the compiled script as it is
// read, then handed to the builder.

#include "engine/model/zModelScript.h"
#include "engine/model/zModelScript_Internal.h"

#include "engine/mesh/zFile3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zmodel_detail;

namespace zmds {
namespace {

// The second Delete works on what the first one left, so a closing bracket ahead of the opening
// one has no effect. ANI ("S_RUN" 1) gives "S_RUN" 1 with its quotes, which QWord and Quoted rely
// on.
zSTRING Args(const zSTRING& line) {
    zSTRING s = line;
    s.Delete("(", zSTR_TO);
    s.Delete(")", zSTR_FROM);
    return s;
}
// Positions count from 1. Quotes are not treated as delimiters, so a quoted text with a blank in
// it falls into two words; Quoted is the one that keeps it whole.
zSTRING Word(const zSTRING& args, unsigned n) {
    return args.PickWord(n, zSTRING(zSTR_SKIP), zSTRING(zSTR_SKIP));
}
// A word without quotes comes back unchanged, which makes the quotes around names optional:
// "S_RUN" and S_RUN give the same result.
zSTRING Unquote(zSTRING w) {
    if (w.Search("\"") < 0) return w;
    w.Delete("\"", zSTR_TO);
    w.Delete("\"", zSTR_FROM);
    return w;
}
zSTRING QWord(const zSTRING& args, unsigned n) {
    return Unquote(Word(args, n));
}
// Cuts the arguments at the quotes, so the text between two strings is a piece too. In 5 "A" "B"
// the pieces are 5, A, a blank and B, which puts the strings at 2 and 4; callers therefore step by
// two.
zSTRING Quoted(const zSTRING& args, unsigned n) {
    return args.PickWord(n, zSTRING("\""), zSTRING("\""));
}
// strtof stops at the first character that does not fit, so 12X gives 12 and a word without a
// number gives 0. An overflow such as 1E99 comes back infinite and is turned into 0 as well.
float ToFloat(const char* s) {
    const float v = std::strtof(s, nullptr);
    return std::isfinite(v) ? v : 0.0f;
}
// Reads decimal digits only: 12.7 gives 12, and a word without digits gives 0. The lower bound is
// one above the smallest int, so the result can be negated without overflow.
int ToInt(const char* s) {
    const long v = std::strtol(s, nullptr, 10);
    return int(std::clamp<long>(v, -2147483647L, 2147483647L));
}
float FloatWord(const zSTRING& args, unsigned n) {
    return ToFloat(Word(args, n).ToChar());
}
int IntWord(const zSTRING& args, unsigned n) {
    return ToInt(Word(args, n).ToChar());
}
// The tag is searched in the whole argument text, so tagged values may stand in any order. FPS:10
// gives 10 and a missing tag gives def, but a tag with no number behind it gives 0, not def.
float Tagged(const zSTRING& args, const char* tag, float def) {
    const int at = args.Search(tag);
    if (at < 0) return def;
    return ToFloat(args.ToChar() + at + std::char_traits<char>::length(tag));
}
// Text between the first and the second double quote (empty without).
zSTRING BetweenQuotes(const zSTRING& line) {
    // Works on the whole line, not only on the part in brackets. With quotes at 5 and 9, the three
    // characters from 6 are taken; without a closing quote, everything up to the end of the line
    // is.
    const std::string s = line.ToStdString();
    const std::size_t a = s.find('"');
    if (a == std::string::npos) return zSTRING();
    const std::size_t b = s.find('"', a + 1);
    return zSTRING(s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1).c_str());
}
// Lets a script name a mesh with or without its extension. ReadModel puts .ASC back on for
// registered meshes.
zSTRING WithoutExtension(zSTRING s) {
    s.Delete(".", zSTR_FROM);
    return s;
}

// Event keywords in the order they are tested (longer ones before their prefixes).
struct EventKeyword {
    const char* text;
    int type;
};
// A new keyword must be in capitals and begin with *EVENT, because Next has upper-cased the line
// and ReadEventBlock keeps no other lines.
constexpr EventKeyword kEventKeywords[] = {
    {"*EVENTSFXGRND", zMDL_EVENT_SOUND_GRND},
    {"*EVENTSFX", zMDL_EVENT_SOUND},
    {"*EVENTSWAPMESH", zMDL_EVENT_SWAPMESH},
    {"*EVENTTAG", zMDL_EVENT_TAG},
    {"*EVENTPFXSTOP", zMDL_EVENT_PFX_STOP},
    {"*EVENTPFXGRND", zMDL_EVENT_PFX_GRND},
    {"*EVENTPFX", zMDL_EVENT_PFX},
    {"*EVENTSETMESH", zMDL_EVENT_SETMESH},
    {"*EVENTMMSTARTANI", zMDL_EVENT_MM_STARTANI},
    {"*EVENTCAMTREMOR", zMDL_EVENT_CAM_TREMOR},
};

// The first match in table order wins: a line with *EVENTPFXSTOP also contains *EVENTPFX and would
// be taken for that if it were tested earlier. On -1 the caller warns and leaves the line out of
// its count.
int EventTypeOf(const zSTRING& line) {
    for (const EventKeyword& k : kEventKeywords)
        if (line.Search(k.text) >= 0) return k.type;
    return -1;
}

// Which slot of value and str holds what depends on the type. ReadEvents fills the same slots from
// a chunk, so a change for one type has to be made in both.
EventLine ParseEvent(const zSTRING& line, int type) {
    const zSTRING a = Args(line);
    EventLine e;
    e.type = type;
    e.line = line;
    e.frame = IntWord(a, 1);
    switch (type) {
    case zMDL_EVENT_SOUND:
    case zMDL_EVENT_SOUND_GRND:
        e.resource = QWord(a, 2);
        // Without R: the value is 2500 for a plain sound and 1000 for a ground sound. The cap
        // applies to written values: R:5000 gives 3500, R:800 stays 800.
        e.value[0] = std::min(Tagged(a, "R:", type == zMDL_EVENT_SOUND ? 2500.0f : 1000.0f), 3500.0f);
        e.value[1] = line.Search("EMPTY_") >= 0 ? 0.0f : 1.0f;
        break;
    case zMDL_EVENT_SWAPMESH:
        e.str[0] = QWord(a, 2);
        e.str[1] = QWord(a, 3);
        break;
    case zMDL_EVENT_TAG:
        e.tag = Quoted(a, 2);
        // The strings are pieces 4, 6, 8 and 10, as the blanks between them take the odd
        // positions.
        for (unsigned i = 0; i < 4; ++i)
            e.str[i] = Quoted(a, 4 + 2 * i);
        break;
    case zMDL_EVENT_PFX_STOP:
        e.value[0] = FloatWord(a, 2);
        break;
    case zMDL_EVENT_PFX:
        e.value[0] = FloatWord(a, 2);
        // Counted by quotes, unlike the number above, so a missing number does not shift the
        // names. In 3 1 "FIRE" "HAND" the second word is 1, and pieces 2 and 4 are FIRE and HAND.
        // In 3 "FIRE" "HAND" the second word is "FIRE", which reads as 0, and the names stay where
        // they were.
        e.resource = Quoted(a, 2);
        e.str[0] = Quoted(a, 4);
        e.value[1] = line.Search("ATTACH") >= 0 ? 1.0f : 0.0f;
        break;
    case zMDL_EVENT_SETMESH:
        e.str[0] = QWord(a, 2);
        break;
    case zMDL_EVENT_MM_STARTANI:
        e.str[0] = QWord(a, 2);
        e.str[1] = QWord(a, 3);
        // The second name is optional. In 5 "T_HIT" I:0.5 the third word is the tag I:0.5, known
        // by the colon in second place, and it must not be taken for an animation name.
        if (e.str[1].Length() > 1 && e.str[1][1] == ':') e.str[1].Clear();
        e.value[0] = Tagged(a, "I:", 1.0f);
        e.value[1] = Tagged(a, "H:", -2.0f);
        break;
    case zMDL_EVENT_CAM_TREMOR: {
        const float w = FloatWord(a, 2);
        // Squared once, here: 50 becomes 2500. ReadEvents takes the stored value with no further
        // arithmetic, so squaring it there or in the builder as well would change the result.
        e.value[0] = w * w;
        e.value[1] = FloatWord(a, 3);
        e.value[2] = FloatWord(a, 4);
        e.value[3] = FloatWord(a, 5);
        break;
    }
    default:
        break;
    }
    return e;
}

// All Read methods share one cursor, pos. Each takes over the lines after its keyword and returns
// behind its closing brace, so the method that called it simply carries on with the next line.
class TextParser {
public:
    // Trailing carriage returns are stripped, so both kinds of line ending work, and a last line
    // without a line feed still counts. out may be null: Start, Int, Float and Str then do nothing
    // and the script is only built.
    TextParser(zCModelPrototype* proto, const zSTRING& text, zCFileBIN* out) : out(out), b(proto, false) {
        const std::string& s = text.ToStdString();
        std::size_t at = 0;
        while (at < s.size()) {
            std::size_t end = s.find('\n', at);
            if (end == std::string::npos) end = s.size();
            std::string l = s.substr(at, end - at);
            while (!l.empty() && (l.back() == '\r' || l.back() == '\n'))
                l.pop_back();
            lines.emplace_back(l.c_str());
            at = end + 1;
        }
    }

    // Lines before a model block are passed over. As in the other readers, // anywhere drops the
    // whole line, including a statement in front of it.
    bool Run() {
        zSTRING line;
        while (!b.Failed() && Next(line))
            if (line.Search("MODEL") >= 0 && line.Search("//") < 0) {
                sawModel = true;
                ReadModel();
            }
        return !b.Failed();
    }

    // A damaged or foreign file reads as lines without statements: it has no model block, or
    // it ends before the block it opened is closed.
    bool SawModel() const { return sawModel; }
    bool EndedInsideBlock() const { return endedInside; }

private:
    bool Next(zSTRING& line) {
        if (pos >= lines.size()) {
            // Must stay set once it is true. When Run makes its own last call, the Block guards
            // have already brought depth back to 0, and a plain assignment would forget that a
            // block was open.
            endedInside = endedInside || depth > 0;
            return false;
        }
        line = lines[pos++];
        // Keywords can thus be tested in one spelling. Names and strings are taken from the same
        // line, so they reach the builder and the compiled file in capitals too.
        line.Upper();
        return true;
    }
    void Start(std::uint16_t id) {
        if (out) out->BinStartChunk(id);
    }
    void Int(int v) {
        if (out) out->BinWriteInt(v);
    }
    void Float(float v) {
        if (out) out->BinWriteFloat(v);
    }
    void Str(const zSTRING& s) {
        if (out) out->BinWriteString(s);
    }

    void ReadModel() {
        const Block inside(depth);
        State().registeredMeshes.EmptyList();
        Start(kChunkModel);
        int noMesh = 0;
        zSTRING line;
        while (!b.Failed() && Next(line)) {
            if (line.Search("//") >= 0) continue;
            if (line.Search("ANIENUM") >= 0)
                ReadAniEnum(noMesh);
            else if (line.Search("MESHANDTREE") >= 0) {
                const zSTRING base = WithoutExtension(BetweenQuotes(line));
                // Only animation lists further down see this value, since ReadAniEnum gets it as
                // an argument when its keyword is met.
                noMesh = line.Search("DONT_USE_MESH") >= 0 ? 1 : 0;
                Start(kChunkMeshAndTree), Int(noMesh), Str(base);
                b.MeshAndTree(noMesh, base);
            } else if (line.Search("REGISTERMESH") >= 0) {
                const zSTRING asc = WithoutExtension(BetweenQuotes(line)) + ".ASC";
                Start(kChunkRegisterMesh), Str(asc);
                b.RegisterMesh(asc);
            } else if (line.Search("{") >= 0)
                continue;
            else if (line.Search("}") >= 0)
                break;
        }
        // Also written when the builder has failed; ParseModelScript then discards the whole file.
        Start(kChunkModelEnd);
    }

    void ReadAniEnum(int noMesh) {
        const Block inside(depth);
        zERR_MESSAGE(5, 0, "D: MDL: Parsing 'aniEnum'...");
        Start(kChunkAniEnum);
        b.BeginAniEnum(noMesh);
        zSTRING line;
        while (!b.Failed() && Next(line)) {
            if (line.IsEmpty() || line.Search("//") >= 0) continue;
            const zSTRING a = Args(line);
            if (line.Search("ANIMAXFPS") >= 0) {
                const float fps = FloatWord(a, 1);
                Start(kChunkAniMaxFps), Float(fps);
                b.MaxFps(fps);
            } else if (line.Search("ANI ") >= 0 || line.Search("ANI\t") >= 0 || line.Search("ANI(") >= 0) {
                // ANI counts only with a blank, a tab or a bracket behind it, which keeps
                // ANIALIAS, ANIBLEND and the other longer keywords for the tests below.
                AniLine l;
                l.name = QWord(a, 1), l.layer = IntWord(a, 2), l.next = QWord(a, 3);
                l.blendIn = FloatWord(a, 4), l.blendOut = FloatWord(a, 5), l.flags = Word(a, 6);
                l.asc = QWord(a, 7), l.dir = Word(a, 8), l.first = IntWord(a, 9), l.last = IntWord(a, 10);
                // The fallback is the rate in force at this line: after ANIMAXFPS (10) it is 10,
                // before any such line the builder's initial 25. The compiled file stores the
                // resolved number.
                l.fps = Tagged(a, "FPS:", b.GetMaxFps());
                l.speed = Tagged(a, "SPD:", 0.0f);
                // CVS:25 is held to 10, a negative value to 0, and a missing tag means 1.
                l.cvs = std::clamp(Tagged(a, "CVS:", 1.0f), 0.0f, 10.0f);
                // Written before the builder sees the line, so a refused animation is already in
                // the file by then. That does no harm because a failed parse discards the file.
                Start(kChunkAni), Str(l.name), Int(l.layer), Str(l.next), Float(l.blendIn), Float(l.blendOut);
                Str(l.flags), Str(l.asc), Str(l.dir), Int(l.first), Int(l.last), Float(l.fps), Float(l.speed);
                Float(l.cvs);
                b.Ani(l);
            } else if (line.Search("ANIALIAS") >= 0) {
                DerivedLine d;
                d.type = zMDL_ANI_TYPE_ALIAS;
                d.name = QWord(a, 1), d.layer = IntWord(a, 2), d.next = QWord(a, 3);
                d.blendIn = FloatWord(a, 4), d.blendOut = FloatWord(a, 5), d.flags = Word(a, 6);
                d.alias = QWord(a, 7), d.dir = Word(a, 8);
                Start(kChunkAniAlias), Str(d.name), Int(d.layer), Str(d.next), Float(d.blendIn);
                Float(d.blendOut), Str(d.flags), Str(d.alias), Str(d.dir);
                b.Derived(d);
            } else if (line.Search("ANIBLEND") >= 0) {
                DerivedLine d;
                d.type = zMDL_ANI_TYPE_BLEND;
                // There is no layer here, so the next animation and the blend times stand one word
                // earlier than in ANIALIAS.
                d.name = QWord(a, 1), d.next = QWord(a, 2), d.blendIn = FloatWord(a, 3),
                d.blendOut = FloatWord(a, 4);
                Start(kChunkAniBlend), Str(d.name), Str(d.next), Float(d.blendIn), Float(d.blendOut);
                b.Derived(d);
            } else if (line.Search("ANISYNC") >= 0) {
                DerivedLine d;
                d.type = zMDL_ANI_TYPE_SYNC;
                d.name = QWord(a, 1), d.next = QWord(a, 2);
                Start(kChunkAniSync), Str(d.name), Str(d.next);
                b.Derived(d);
            } else if (line.Search("ANIBATCH") >= 0) {
                // This line gives only the name. The animations follow as *ANIBATCH lines in a
                // block of their own.
                ReadBatch(QWord(a, 1));
            } else if (line.Search("ANICOMB") >= 0) {
                DerivedLine d;
                d.type = zMDL_ANI_TYPE_COMB;
                d.name = QWord(a, 1), d.layer = IntWord(a, 2), d.next = QWord(a, 3);
                d.blendIn = FloatWord(a, 4), d.blendOut = FloatWord(a, 5), d.flags = Word(a, 6);
                d.alias = QWord(a, 7), d.count = IntWord(a, 8);
                Start(kChunkAniComb), Str(d.name), Int(d.layer), Str(d.next), Float(d.blendIn);
                Float(d.blendOut), Str(d.flags), Str(d.alias), Int(d.count);
                b.Derived(d);
            } else if (line.Search("ANIDISABLE") >= 0) {
                DerivedLine d;
                d.type = zMDL_ANI_TYPE_DISABLED;
                d.name = QWord(a, 1);
                Start(kChunkAniDisable), Str(d.name);
                b.Derived(d);
            } else if (line.Search("MODELTAG") >= 0) {
                // No number stands before the first quote here, so the tag is piece 1 and the
                // strings are 3, 5, 7 and 9, each one lower than for an event tag.
                const zSTRING tag = Quoted(a, 1);
                zSTRING s[4];
                for (unsigned i = 0; i < 4; ++i)
                    s[i] = Quoted(a, 3 + 2 * i);
                Start(kChunkModelTag), Str(tag);
                for (const zSTRING& x : s)
                    Str(x);
                b.ModelTag(tag, s);
            } else if (line.Search("{") >= 0 && b.LastAni()) {
                // A brace belongs to the animation read last. The brace that opens the first list
                // comes while LastAni is still null, so it is passed over.
                ReadEventBlock();
            } else if (line.Search("}") >= 0) {
                break;
            }
        }
        Start(kChunkAniEnumEnd);
        b.EndAniEnum();
    }

    void ReadBatch(const zSTRING& name) {
        const Block inside(depth);
        std::vector<zSTRING> anis;
        zSTRING line;
        while (Next(line)) {
            if (line.Search("//") >= 0) continue;
            if (line.Search("*ANIBATCH") >= 0) {
                anis.push_back(QWord(Args(line), 1));
                if (anis.size() > 4) break; // refused by the builder
            } else if (line.Search("}") >= 0)
                break;
        }
        b.Batch(name, anis);
        // Stored only once the builder has accepted the batch, because the compiled reader refuses
        // a count outside 1 to 4.
        if (b.Failed()) return;
        Start(kChunkAniBatch), Str(name), Int(int(anis.size()));
        for (const zSTRING& a : anis)
            Str(a);
    }

    void ReadEventBlock() {
        const Block inside(depth);
        // The lines are collected first because the block's chunk begins with their count. A line
        // that holds both an event and a closing brace is kept as an event and does not end the
        // collection.
        std::vector<zSTRING> kept;
        zSTRING line;
        while (Next(line)) {
            if (line.Search("//") >= 0) continue;
            if (line.Search("*EVENT") >= 0)
                kept.push_back(line);
            else if (line.Search("}") >= 0)
                break;
        }
        zCModelAni* ani = b.LastAni();
        // LastAni cannot be null, as ReadAniEnum checks it before coming here. The block has been
        // read to its end by now, so the parser can go on behind it; the builder is not marked as
        // failed, and nothing is stored for the alias.
        if (ani->aniType == zMDL_ANI_TYPE_ALIAS) {
            zerr.Fault("D: MDL: aniAlias are not allowed to have *aniEvents: " + ani->aniName);
            return;
        }
        std::vector<EventLine> events;
        int count = 0;
        bool stopped = false;
        for (const zSTRING& l : kept) {
            const int type = EventTypeOf(l);
            if (type < 0) {
                zerr.Warning("D: MDL: unknown animation event skipped, ani: " + ani->aniName +
                             ", line: " + l);
                continue;
            }
            // Counts known events even when they are not parsed. With three lines of which the
            // second carries a closing brace, count is 3 but events holds only the first.
            ++count;
            if (stopped || l.Search("}") >= 0) {
                stopped = true; // the rest of the block stays zero
                continue;
            }
            events.push_back(ParseEvent(l, type));
        }
        // A block without known events reaches neither the builder nor the file.
        if (count == 0) return;
        b.Events(events, count);
        if (b.Failed()) return;
        Start(kChunkEventBlock), Int(count);
        if (out)
            for (const EventLine& e : events)
                WriteEvent(*out, e);
        Start(kChunkEventBlockEnd);
    }

    // The blocks being read, for telling a file that ends inside one.
    struct Block {
        // Tied to scope so that depth also drops on the early returns, such as those in
        // ReadEventBlock. Without that, a complete script would count as ending inside a block.
        explicit Block(int& d) : d(d) { ++d; }
        ~Block() { --d; }
        int& d;
    };

    std::vector<zSTRING> lines;
    std::size_t pos = 0;
    int depth = 0;
    bool sawModel = false;
    bool endedInside = false;
    zCFileBIN* out;
    Builder b;
};

} // namespace
} // namespace zmds

int zCModelScript::ParseModelScript(zCModelPrototype* proto, const zSTRING& text, const zSTRING& scriptDir,
                                    const zSTRING& compiledName, const zSTRING& sourcePath) {
    using namespace zmds;
    if (!proto) return 0;
    State().scriptDir = scriptDir;
    zCFileBIN file;
    zCFileBIN* out = nullptr;
    if (!compiledName.IsEmpty()) {
        ChangeDir(DIR_COMPILED_ANIMS);
        // If the file cannot be created, or no name is given, out stays null and the model is
        // still built from the text.
        if (file.BinCreate(compiledName)) out = &file;
    }
    if (out) {
        out->BinStartChunk(kChunkHeader);
        out->BinWriteInt(GetMDSFileVersion());
        out->BinWriteString(scriptDir);
        // The stamp lets the compiled reader compare this file with its source on later loads.
        out->BinStartChunk(kChunkSource);
        WriteSourceStamp(*out, sourcePath);
    }
    TextParser parser(proto, text, out);
    // Run reports only what the builder refused. The two checks after it catch text that gave no
    // error but was not a complete script.
    bool ok = parser.Run();
    if (ok && !parser.SawModel()) {
        zerr.Fault("D: MDS: no model block in the model script " + sourcePath);
        ok = false;
    } else if (ok && parser.EndedInsideBlock()) {
        zerr.Fault("D: MDS: the model script ends inside a block (cut short?): " + sourcePath);
        ok = false;
    }
    if (out) {
        out->BinStartChunk(kChunkEnd);
        out->BinEndChunk();
        // A refused script must not leave a compiled twin, or the next load would pick it up
        // before the text.
        if (!ok) out->BinDiscard();
        // BinClose stands first in the condition, so it runs for a discarded file too. If closing
        // fails after a good parse, that is only a warning, since the prototype is already built.
        if (!out->BinClose() && ok)
            zerr.Warning("D: MDS: the compiled model script could not be written: " + compiledName);
    }
    return ok ? 1 : 0;
}
