// The document and map built-ins: paged documents and maps of the document manager, and the
// one plain document.

#include "engine/script/zParser.h"
#include "engine/ui/zViewObject.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/npc/oNpc.h"
#include "game/session/oDoc.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGame.h"

using namespace oExtArg;

namespace {

// Exposes the script's document calls as handlers that pop their arguments from the parser, last
// argument first, and pass them on. There are two separate paths. The managed one works by number:
// a create call returns a number, and later calls give it back to the document manager to set up
// pages, text and level and to show the result. The plain one works on the single global document,
// which Doc_Open replaces and shows and the other plain calls then change. The table at the end
// ties script names to handlers.
constexpr int kMaxPages = 64;

// Taken on the first call and kept to the program's end.
oCDocumentManager& Manager() {
    // A function-local static is set up when control first reaches it, so the manager is not asked
    // for during static initialisation, when other globals may not exist yet.
    static oCDocumentManager* manager = &oCDocumentManager::GetDocumentManager();
    return *manager;
}

// ---- the document manager -----------------------------------------------------------------------

int Doc_Create() {
    // The script gets its result through SetReturn. The C++ return value is 0 in every handler
    // here, also after a refused call, so it tells nothing about success.
    Par()->SetReturn(Manager().CreateDocument());
    return 0;
}

// The number comes from the same manager as Doc_Create's, so the script hands it back in the same
// way, as the first argument of later calls.
int Doc_CreateMap() {
    Par()->SetReturn(Manager().CreateMap());
    return 0;
}

int Doc_SetPages() {
    zCParser* par = Par();
    // The script writes document, then count, and the parser gives back the last one first.
    // Swapping these two lines would still compile, as both are ints, but would exchange the
    // values.
    const int count = PopIntParam(par);
    const int doc = PopIntParam(par);
    // every page is a view laid beside the others: a count past what a screen lays out would
    // make views by the billion
    if (count < 0 || count > kMaxPages) {
        // Counts 0 and 64 pass, -1 and 65 end here. SetPages is not reached then, so this call
        // changes nothing in the document.
        ReportParamError("Doc_SetPages(): illegal param: page count " + zSTRING(count) + " (0 to " +
                             zSTRING(kMaxPages) + ")",
                         1);
        return 0;
    }
    Manager().SetPages(doc, count);
    return 0;
}

int Doc_SetPage() {
    zCParser* par = Par();
    const int scale = PopIntParam(par);
    const zSTRING texture = PopStringParam(par);
    const int page = PopIntParam(par);
    const int doc = PopIntParam(par);
    Manager().SetPage(doc, page, texture, scale);
    return 0;
}

int Doc_SetFont() {
    zCParser* par = Par();
    const zSTRING font = PopStringParam(par);
    const int page = PopIntParam(par);
    const int doc = PopIntParam(par);
    Manager().SetFont(doc, page, font);
    return 0;
}

int Doc_SetLevel() {
    zCParser* par = Par();
    const zSTRING level = PopStringParam(par);
    const int doc = PopIntParam(par);
    Manager().SetLevel(doc, level);
    return 0;
}

// For a script call with the edges 10, 20, 300, 400 the pops give bottom 400, right 300, top 20
// and left 10, which are then passed on in script order.
int Doc_SetLevelCoords() {
    zCParser* par = Par();
    const int bottom = PopIntParam(par);
    const int right = PopIntParam(par);
    const int top = PopIntParam(par);
    const int left = PopIntParam(par);
    const int doc = PopIntParam(par);
    Manager().SetLevelCoords(doc, left, top, right, bottom);
    return 0;
}

// The four edges are regrouped into two corners. Edges 10, 20, 30, 40 in script order become the
// positions (10, 20) and (30, 40); the flag comes last in the script and so is popped first.
int Doc_SetMargins() {
    zCParser* par = Par();
    const int flag = PopIntParam(par);
    const int bottom = PopIntParam(par);
    const int right = PopIntParam(par);
    const int top = PopIntParam(par);
    const int left = PopIntParam(par);
    const int page = PopIntParam(par);
    const int doc = PopIntParam(par);
    Manager().SetMargins(doc, page, zCPosition(left, top), zCPosition(right, bottom), flag);
    return 0;
}

int Doc_PrintLine() {
    zCParser* par = Par();
    const zSTRING text = PopStringParam(par);
    const int page = PopIntParam(par);
    const int doc = PopIntParam(par);
    Manager().PrintLine(doc, page, text);
    return 0;
}

int Doc_PrintLines() {
    zCParser* par = Par();
    const zSTRING text = PopStringParam(par);
    const int page = PopIntParam(par);
    const int doc = PopIntParam(par);
    Manager().PrintLines(doc, page, text);
    return 0;
}

// Showing is a step of its own here, so a script can fill a managed document first. Doc_Open, in
// contrast, shows the plain one at once.
int Doc_Show() {
    const int doc = PopIntParam(Par());
    Manager().Show(doc);
    return 0;
}

// ---- the plain document ---------------------------------------------------------------------------

int Doc_Open() {
    const zSTRING texture = PopStringParam(Par());
    // Tested before the old document is deleted, so a refused call leaves the current one in
    // place.
    if (texture.IsEmpty()) {
        ReportParamError("Dop_Open(): invalid param!", 1);
        return 0;
    }
    // Only one plain document is held at a time. Deleting a null pointer does nothing, so the
    // first call needs no test.
    delete document;
    document = new oCDoc(texture);
    document->Show();
    return 0;
}

int Doc_Font() {
    const zSTRING font = PopStringParam(Par());
    // The argument is popped before this test, so it leaves the parser in either case and can be
    // named in the report.
    if (!document) {
        ReportParamError("Doc_Font(): no document to set font: " + font, 1);
        return 0;
    }
    document->SetFont(font);
    return 0;
}

int Doc_Print() {
    const zSTRING text = PopStringParam(Par());
    if (!document) {
        ReportParamError("Doc_Print(): no document to print text: " + text, 1);
        return 0;
    }
    // The line break is added here: printing "a" and then "b" sends "a\n" and "b\n", so scripts
    // need not end their text with one.
    document->Printwin(text + "\n");
    return 0;
}

int Doc_MapCoordinates() {
    zCParser* par = Par();
    float v[8];
    // The floats follow the level name in the script call, so they are popped first, the last one
    // into v[7]. Counting down leaves v[0] to v[7] in script order.
    for (int i = 7; i >= 0; --i) v[i] = PopFloatParam(par);
    const zSTRING level = PopStringParam(par);
    if (!document) {
        ReportParamError("Doc_Mapcoordinates(): no document to set coords. levelname: " + level, 1);
        return 0;
    }
    // Coordinates and level name are set before the position is drawn. Without a hero both still
    // take effect and only the drawing is left out.
    document->MapInitCoordinates(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    document->SetLevelName(level);
    // the map's second axis is the world's z
    if (oCNpc* hero = Hero()) {
        const zVEC3 at = hero->GetPositionWorld();
        // A hero at (100, 50, -300) is drawn from 100 and -300; the middle value is not used.
        document->MapDrawCoordinates(at[0], at[2]);
    }
    return 0;
}

using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Doc_Create",         &Doc_Create,         I, {0}},
    {"Doc_CreateMap",      &Doc_CreateMap,      I, {0}},
    {"Doc_SetPages",       &Doc_SetPages,       V, {I, I, 0}},
    {"Doc_SetPage",        &Doc_SetPage,        V, {I, I, S, I, 0}},
    {"Doc_SetFont",        &Doc_SetFont,        V, {I, I, S, 0}},
    {"Doc_SetLevel",       &Doc_SetLevel,       V, {I, S, 0}},
    {"Doc_SetLevelCoords", &Doc_SetLevelCoords, V, {I, I, I, I, I, 0}},
    {"Doc_SetMargins",     &Doc_SetMargins,     V, {I, I, I, I, I, I, I, 0}},
    {"Doc_PrintLine",      &Doc_PrintLine,      V, {I, I, S, 0}},
    {"Doc_PrintLines",     &Doc_PrintLines,     V, {I, I, S, 0}},
    {"Doc_Show",           &Doc_Show,           V, {I, 0}},
    {"Doc_Open",           &Doc_Open,           V, {S, 0}},
    {"Doc_Font",           &Doc_Font,           V, {S, 0}},
    {"Doc_Print",          &Doc_Print,          V, {S, 0}},
    {"Doc_MapCoordinates", &Doc_MapCoordinates, V, {S, F, F, F, F, F, F, F, F, 0}},
};
// clang-format on

} // namespace

std::span<const oTBuiltinRow> oExtRows_Documents() {
    return kRows;
}
