// The document and map built-ins through the interpreter: the manager's documents built page by
// page with every argument in its place, creation refused while a dialogue runs, a map shown
// with the hero's movement locked; the plain document opened, printed on and made a map that
// marks the hero only in its own level, and the warnings when there is none.

#include "tests/game/session/dialogue_fixture.h"

#include "game/session/oDoc.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oViewDocument.h"
#include "game/session/oWorld.h"
#include "tests/support/oDialogueServiceDouble.h"

#include <array>
#include <climits>

using dialoguetest::DialogueTest;

namespace {

// The parser knows these functions and variables by capital names, so the tests ask for TWODOCS or
// DOC. Letter ends with a line for page 5 of a two-page document and one for document 3, which was
// never made; neither may land anywhere.
const char* const kScript = R"(
var int doc;
var int doc2;
func void TwoDocs() { doc = Doc_Create(); doc2 = Doc_Create(); };
func void Letter() {
    doc = Doc_Create();
    Doc_SetPages(doc, 2);
    Doc_SetPage(doc, 0, "PAGE_A.TGA", 0);
    Doc_SetPage(doc, 1, "PAGE_A.TGA", 1);
    Doc_SetFont(doc, -1, "FONT_DOC.TGA");
    Doc_SetMargins(doc, 0, 10, 20, 30, 40, 1);
    Doc_SetMargins(doc, 1, 11, 21, 31, 41, 0);
    Doc_PrintLine(doc, 0, "first");
    Doc_PrintLines(doc, 1, "second");
    Doc_PrintLine(doc, 5, "no such page");
    Doc_PrintLine(3, 0, "no such document");
};
func void Map() {
    doc = Doc_CreateMap();
    Doc_SetPages(doc, 1);
    Doc_SetPage(doc, 0, "PAGE_A.TGA", 1);
    Doc_SetLevel(doc, "newworld.yrv");
    Doc_SetLevelCoords(doc, -1000, 2000, 3000, -4000);
    Doc_Show(doc);
};
func void Plain() {
    Doc_Open("PAGE_A.TGA");
    Doc_Font("FONT_DOC.TGA");
    Doc_Print("hello");
};
var string level;
func void PlainMap() { Doc_MapCoordinates(level, 0.0, 0.0, 10.0, 20.0, 100.0, 200.0, 60.0, 120.0); };
func void OpenNothing() { Doc_Open(""); };
var int pageCount;
func void Pages() { doc = Doc_Create(); Doc_SetPages(doc, 2); Doc_SetPages(doc, pageCount); };
func int NoDocument() {
    var int x;
    x = 40;
    Doc_Print("lost");
    Doc_Font("FONT_DOC.TGA");
    Doc_MapCoordinates("NEWWORLD.YRV", 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0);
    return x + Doc_Create();
};
)";

// Stands in for a running dialogue. It outlives a single test, so SetUp has to put it back to
// false, or a test that left it true would have document creation refused in the next one.
bool g_dialogueRuns = false;

struct DocumentBuiltins : DialogueTest {
    testsupport::oCDialogueServiceDouble dialogue;
    oCGame* game = nullptr;
    oCWorld* gameWorld = nullptr;

    void SetUp() override {
        DialogueTest::SetUp();
        Cast(kScript, false);
        LoadGridFont(uitest::GridFont(), "FONT_DOC.TGA");
        for (const char* name : {"PAGE_A.TGA", "MAPPOS.TGA"})
            Write(std::string("TEXTURES/") + name, Tga24(128, 256, [](int, int) {
                      return std::array<int, 3>{200, 180, 140};
                  }));
        // Has to follow the writes above: file lookups go through a cached directory listing,
        // which would not yet know the new textures.
        zFILE::FlushDirectoryCache();
        // The sense is inverted: finished means that no dialogue runs. The flag is read at each
        // call, so a test can start a dialogue halfway through.
        dialogue.infoManagerHasFinished = [] { return !g_dialogueRuns; };
        g_dialogueRuns = false;
        game = new oCGame;
        gameWorld = new oCWorld;
        // The file name carries folder and extension, the world name neither. The map tests name
        // the level as newworld.yrv, so matching it to this world must cope with both extension
        // and case.
        gameWorld->worldFilename = "NEWWORLD\\NEWWORLD.YRV";
        gameWorld->worldName = "NEWWORLD";
        game->SetWorld(gameWorld);
        // the manager lives to the program's end: it is no view this test leaves behind
        oCDocumentManager::GetDocumentManager();
        livingViews = zCViewObject::classDef.GetNumLivingObjects();
    }
    void TearDown() override {
        // closed as the player closes it, which lets go of its documents
        oCDocumentManager& m = oCDocumentManager::GetDocumentManager();
        // The manager is shared by all tests, and a document left open would still hold id 0 when
        // the next test expects to get it. Event handling is switched on first so that the key
        // press is taken.
        m.SetEnableHandleEvent(1);
        m.HandleEvent(dinput7::DIK_RETURN);
        delete document;
        // This pointer is a global, and the test without a plain document relies on finding it
        // null.
        document = nullptr;
        delete game;
        DialogueTest::TearDown();
    }
    // Takes the name in capitals, whatever the script's spelling, and it must be declared in the
    // script.
    int Var(const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v);
        return v;
    }
    void Call(const char* fn) { parser.CallFunc(zSTRING(fn)); }
    // Gives null for an id that has no document, which the tests use to see that one was closed or
    // refused.
    static oCViewDocument* Doc(int id) { return oCDocumentManager::GetDocumentManager().GetDocumentView(id); }
};

TEST_F(DocumentBuiltins, EachCreationReplacesTheDocumentAndADialogueRefusesIt) {
    Call("TWODOCS");
    EXPECT_EQ(Var("DOC"), 0);
    EXPECT_EQ(Var("DOC2"), 0);
    EXPECT_NE(Doc(0), nullptr);
    // With one document alive under id 0 the next free id is 1. Had both stayed alive, doc2 would
    // be 1 and the next free id 2.
    EXPECT_EQ(oCDocumentManager::GetDocumentManager().GetNextAvailableID(), 1) << "the first is gone";
    g_dialogueRuns = true;
    Call("TWODOCS");
    EXPECT_EQ(Var("DOC"), -1);
    EXPECT_EQ(Var("DOC2"), -1);
    // Document 0 from the first call was still open until now, so this also shows that a refused
    // creation closes the document before it.
    EXPECT_EQ(Doc(0), nullptr) << "no document during a dialogue";
}

// A count no document can lay out is refused before it makes a view per page.
TEST_F(DocumentBuiltins, APageCountOutOfRangeIsRefusedAndKeepsThePages) {
    // Pages() first sets 2 pages and then the count under test, so a refused count shows as 2
    // pages left and one warning. 0 and 64 are the accepted ends, -1 and 65 their nearest refused
    // neighbours.
    const struct {
        int count, pages, warnings;
    } cases[] = {{64, 64, 0}, {0, 0, 0}, {-1, 2, 1}, {65, 2, 1}, {INT_MAX, 2, 1}, {INT_MIN, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        parser.GetSymbol(zSTRING("PAGECOUNT"))->SetValue(c.count, 0);
        // The log keeps the warnings of earlier cases, so the difference to this count is what
        // belongs to the current one.
        const int before = Count("C: SCRIPT: Doc_SetPages(): illegal param: page count ");
        Call("PAGES");
        ASSERT_NE(Doc(Var("DOC")), nullptr);
        EXPECT_EQ(Doc(Var("DOC"))->GetPageCount(), c.pages);
        EXPECT_EQ(Count("C: SCRIPT: Doc_SetPages(): illegal param: page count ") - before, c.warnings);
    }
}

TEST_F(DocumentBuiltins, ALetterGetsItsPagesFontsMarginsAndLinesInPlace) {
    Call("LETTER");
    oCViewDocument* doc = Doc(Var("DOC"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetPageCount(), 2);
    oCViewDocument* p0 = doc->GetPage(0);
    oCViewDocument* p1 = doc->GetPage(1);
    ASSERT_TRUE(p0 && p1);
    for (oCViewDocument* p : {p0, p1}) {
        ASSERT_NE(p->ViewFont.Font, nullptr) << "page -1: every page";
        EXPECT_EQ(p->ViewFont.Font->GetFontName().ToStdString(), "FONT_DOC.TGA");
    }
    // The four margin numbers are kept as two corner pairs in plain pixels: 10, 20, 30, 40 becomes
    // (10, 20) and (30, 40).
    EXPECT_EQ(p0->PixelMargins[0], zCPosition(10, 20));
    EXPECT_EQ(p0->PixelMargins[1], zCPosition(30, 40));
    EXPECT_EQ(p1->PixelMargins[0], zCPosition(0, 0)) << "a zero flag changes nothing";
    // Exactly one line: the text for page 5 or for document 3 would show up as a second one if a
    // bad number fell back to an existing page.
    ASSERT_EQ(p0->ListTextLines.GetNum(), 1);
    EXPECT_EQ(p0->ListTextLines[0]->Text.ToStdString(), "first");
    ASSERT_EQ(p1->ListTextLines.GetNum(), 1);
    EXPECT_EQ(p1->ListTextLines[0]->Text.ToStdString().rfind("second", 0), 0u) << "broken to fit the page";
}

TEST_F(DocumentBuiltins, AMapKnowsItsLevelAndCornersAndShowsWithTheHeroHeld) {
    Call("MAP");
    auto* map = dynamic_cast<oCViewDocumentMap*>(Doc(Var("DOC")));
    ASSERT_NE(map, nullptr);
    // The manager's map keeps the extension and only turns the name to capitals, unlike the plain
    // document, which stores ELSEWHERE for elsewhere.yrv.
    EXPECT_EQ(map->levelName.ToStdString(), "NEWWORLD.YRV");
    const float corners[4] = {-1000, 2000, 3000, -4000};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map->levelCoords[i], corners[i]) << i;
    EXPECT_TRUE(oCDocumentManager::GetDocumentManager().IsShowing());
    EXPECT_EQ(hero->IsMovLock(), 1);
}

TEST_F(DocumentBuiltins, ThePlainDocumentOpensPrintsAndMarksTheHeroOnlyInItsLevel) {
    Call("PLAIN");
    ASSERT_NE(document, nullptr);
    // Kept to tell later whether the same object is still open after the call with the empty
    // texture.
    oCDoc* first = document;
    EXPECT_TRUE(first->onDesk);
    EXPECT_EQ(first->GetFontName().ToStdString(), "FONT_DOC.TGA");
    ASSERT_GE(first->textList.GetNumInList(), 1);
    EXPECT_EQ(first->textList.Get(first->textList.GetNumInList() - 1)->text.ToStdString(), "hello");

    Call("OPENNOTHING");
    EXPECT_EQ(document, first) << "an empty texture keeps the document";
    // The prefix is matched letter for letter as the built-in prints it, Dop_Open included.
    EXPECT_EQ(Count("C: SCRIPT: Dop_Open(): invalid param!"), 1);
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: OPENNOTHING"), 1);

    // The map is seen from above: world x and z give the pixel's x and y, while the height, 0
    // here, plays no part.
    hero->SetPositionWorld(zVEC3(50, 0, 100));
    parser.GetSymbol(zSTRING("LEVEL"))->SetValue(zSTRING("elsewhere.yrv"));
    Call("PLAINMAP");
    EXPECT_EQ(first->levelName.ToStdString(), "ELSEWHERE");
    // World units per pixel between the two reference points: (100 - 0) / (60 - 10) = 2 across and
    // (200 - 0) / (120 - 20) = 2 down.
    EXPECT_FLOAT_EQ(first->worldPerPixelX, 2.0f);
    EXPECT_FLOAT_EQ(first->worldPerPixelY, 2.0f);
    EXPECT_EQ(oCDoc::posView, nullptr) << "another level: no marker";

    parser.GetSymbol(zSTRING("LEVEL"))->SetValue(zSTRING("newworld.yrv"));
    Call("PLAINMAP");
    ASSERT_NE(oCDoc::posView, nullptr) << "its level: the hero marked";
    // world (50, 100) lies on pixel (35, 70) by the two reference points
    int x = 0, y = 0, w = 0, h = 0;
    oCDoc::posView->GetPos(x, y);
    oCDoc::posView->GetSize(w, h);
    // Pixel x is 10 + 50 / 2 = 35 and pixel y is 20 + 100 / 2 = 70. The marker is placed by its
    // corner, so its centre is compared, in the view's own units through anx and any, with 2 units
    // allowed for rounding.
    EXPECT_NEAR(x + w / 2, first->anx(35), 2);
    EXPECT_NEAR(y + h / 2, first->any(70), 2);
}

TEST_F(DocumentBuiltins, WithoutAPlainDocumentTheBuiltinsWarnAndChangeNothing) {
    // 40 is x plus the id 0 of the new document. The sum comes out right only if the three refused
    // calls before it left the script's stack and its local variable intact.
    EXPECT_EQ(*static_cast<int*>(parser.CallFunc(zSTRING("NODOCUMENT"))), 40);
    for (const char* w : {"C: SCRIPT: Doc_Print(): no document to print text: lost",
                          "C: SCRIPT: Doc_Font(): no document to set font: FONT_DOC.TGA",
                          "C: SCRIPT: Doc_Mapcoordinates(): no document to set coords. levelname: NEWWORLD.YRV"})
        EXPECT_EQ(Count(w), 1) << w;
    // One such line follows each of the three warnings.
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: NODOCUMENT"), 3);
    // Doc_Create makes a document of the manager and leaves the plain one unset.
    EXPECT_EQ(document, nullptr);
}

} // namespace
