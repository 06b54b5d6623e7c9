// Documents and maps through the manager's operations, as the "Doc_" built-ins call them: IDs,
// creation refused during a dialogue, page layout on a 640 x 480 screen, margins, the keys taken
// while a document shows and the hero's movement locked, the map's marker by the hero's place
// and heading, and the demo's map against its level.
#include "engine/ui/zinput.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGame.h"
#include "game/session/oViewDocument.h"
#include "game/session/oWorld.h"
#include "tests/engine/world/spatial/level_support.h"
#include "tests/engine/ui/zViewObject_fixture.h"
#include "tests/support/oDialogueServiceDouble.h"

#include <array>
#include <cstdio>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace {

// Raw key codes as the manager gets them in HandleEvent. The GAME_ names below are logical keys
// and mean nothing to these codes until Bind ties the two together.
enum : unsigned short { K_RETURN = 0x1C, K_Q = 0x10, K_E = 0x12, K_TAB = 0x0F, K_M = 0x32 };

// Input double that reports a logical key as newly pressed only after a test has put it in the
// set. ProcessInputEvents is emptied so that what a test sets up is all there is to report.
struct ToggleInput : zCInput {
    std::set<unsigned short> toggled; // logical keys
    // set::erase returns how many elements it removed, so asking uses the press up: the first
    // query gives 1, the next gives 0 until the key is inserted again.
    int GetToggled(unsigned short k) override { return toggled.erase(k) ? 1 : 0; }
    void ProcessInputEvents() override {}
};

// Lives outside the fixture, so its value would carry over from one test to the next; SetUp puts
// it back to false.
bool g_dialogueRuns = false;

// Runs the manager on the base fixture's screen with the global input replaced by a double and the
// dialogue state driven by g_dialogueRuns. Tests that set oCNpc::player clear it themselves;
// TearDown does not.
struct Documents : votest::ViewObjectTest {
    ToggleInput input;
    zCInput* savedInput = nullptr;
    testsupport::oCDialogueServiceDouble dialogue;
    oCDocumentManager* manager = nullptr;

    void SetUp() override {
        ViewObjectTest::SetUp();
        // Kept for TearDown, because input is a member of the fixture and zinput must not point to
        // it once the test is over.
        savedInput = zinput;
        zinput = &input;
        // The flag is read on each call, not copied here, so a test can start and end a dialogue
        // halfway through.
        dialogue.infoManagerHasFinished = [] { return !g_dialogueRuns; };
        g_dialogueRuns = false;
        // The sizes are the basis of the pixel positions expected below. Of the marker's textures
        // only O, U and R are written, so the map test turns the hero north, south and east and to
        // no other heading.
        for (const auto& [name, w, h] :
             std::vector<std::tuple<std::string, int, int>>{{"PAGE_A.TGA", 128, 256},
                                                            {"PAGE_B.TGA", 128, 256},
                                                            {"MAP.TGA", 256, 256},
                                                            {"O.TGA", 32, 32},
                                                            {"U.TGA", 32, 32},
                                                            {"R.TGA", 32, 32}})
            Write("TEXTURES/" + name, Tga24(w, h, [](int, int) {
                      return std::array<int, 3>{128, 128, 128};
                  }));
        manager = new oCDocumentManager;
    }
    void TearDown() override {
        // The manager goes first, while the input double and what the base fixture set up are
        // still in place.
        delete manager;
        zinput = savedInput;
        ViewObjectTest::TearDown();
    }
    // Gives the logical key a list of exactly one raw key.
    void Bind(unsigned short logical, unsigned short key) {
        zCArray<unsigned short> keys;
        keys.InsertEnd(key);
        input.Bind(logical, keys);
    }
    static zCPosition Pos(zCViewObject* v) { return v->PixelPosition; }
};

TEST_F(Documents, CreationReplacesTheDocumentAndIsRefusedDuringADialogue) {
    EXPECT_EQ(manager->CreateDocument(), 0);
    oCViewDocument* first = manager->GetDocumentView(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->CreateDocument(), 0) << "one document at a time";
    EXPECT_NE(manager->GetDocumentView(0), nullptr);
    EXPECT_EQ(manager->GetNextAvailableID(), 1);
    EXPECT_EQ(manager->GetDocumentView(1), nullptr);
    // From here creation answers -1. The old document is dropped before the refusal, which is why
    // ID 0 is free again and every ID used below is unknown.
    g_dialogueRuns = true;
    EXPECT_EQ(manager->CreateMap(), -1);
    EXPECT_EQ(manager->GetNextAvailableID(), 0) << "the earlier document is gone all the same";
    // unknown IDs do nothing
    manager->SetPages(3, 2);
    // A negative document ID is just unknown; only the page argument has -1 as "every page".
    manager->SetPage(-1, 0, "PAGE_A.TGA", 0);
    manager->SetLevel(0, "X");
    manager->Show(5);
    EXPECT_FALSE(manager->IsShowing());
}

TEST_F(Documents, PagesLieSideBySideInTheMiddleOrFillTheDocument) {
    const struct {
        const char* what;
        int pages;
        // 0 keeps the texture's own size, 1 stretches the page over the document.
        int scale;
        // page1 is compared only in the row with two pages; the others hold 0,0 as filler.
        zCPosition page0, page1, size;
    } cases[] = {
        {"two small pages", 2, 0, {192, 112}, {320, 112}, {128, 256}},
        {"one small page", 1, 0, {256, 112}, {0, 0}, {128, 256}},
        {"a scaled page fills the document", 1, 1, {0, 0}, {0, 0}, {640, 480}},
    };
    // The pages are centred as one block. Two of 128 pixels make 256, so the block starts at (640
    // - 256) / 2 = 192 and the second page at 192 + 128 = 320. One page alone starts at (640 -
    // 128) / 2 = 256. The top is (480 - 256) / 2 = 112 in both cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Creating drops the document of the round before, so nothing is cleaned up between rows,
        // but view pointers from an earlier round must not be used again.
        const int id = manager->CreateDocument();
        manager->SetPages(id, c.pages);
        oCViewDocument* doc = manager->GetDocumentView(id);
        ASSERT_EQ(doc->GetPageCount(), c.pages);
        manager->SetPage(id, 0, "PAGE_A.TGA", c.scale);
        if (c.pages > 1) manager->SetPage(id, 1, "PAGE_B.TGA", c.scale);
        oCViewDocument* p0 = doc->GetPage(0);
        ASSERT_NE(p0, nullptr);
        EXPECT_EQ(p0->PixelSize, c.size);
        EXPECT_EQ(Pos(p0), c.page0);
        if (c.pages > 1) { EXPECT_EQ(Pos(doc->GetPage(1)), c.page1); }
    }
    // a texture as large as the screen fills the parent instead
    Write("TEXTURES/HUGE.TGA", Tga24(1024, 1024, [](int, int) { return std::array<int, 3>{0, 0, 0}; }));
    const int id = manager->CreateDocument();
    manager->SetPages(id, 1);
    // The scale is 0 here too, so the full 640 x 480 comes from the texture's size and not from
    // the flag.
    manager->SetPage(id, 0, "HUGE.TGA", 0);
    EXPECT_EQ(manager->GetDocumentView(id)->GetPage(0)->PixelSize, zCPosition(640, 480));
}

TEST_F(Documents, MarginsFontsAndTextGoToOneOrEveryPage) {
    LoadGridFont(uitest::GridFont(), "FONT_DOC.TGA");
    const int id = manager->CreateDocument();
    manager->SetPages(id, 2);
    oCViewDocument* doc = manager->GetDocumentView(id);
    // Page -1 stands for every page; the second page is checked because a call that reached only
    // the first would pass otherwise.
    manager->SetFont(id, -1, "FONT_DOC.TGA");
    ASSERT_NE(doc->GetPage(1)->ViewFont.Font, nullptr);
    manager->SetMargins(id, 0, zCPosition(50, 60), zCPosition(20, 20), 0);
    EXPECT_EQ(doc->GetPage(0)->PixelMargins[0], zCPosition(0, 0)) << "the pixel flag 0 changes nothing";
    // The same margins as before, now with the pixel flag 1 and for every page. They also push the
    // text cursor in, so that printing starts inside them.
    manager->SetMargins(id, -1, zCPosition(50, 60), zCPosition(20, 20), 1);
    for (int p : {0, 1}) {
        EXPECT_EQ(doc->GetPage(p)->PixelMargins[0], zCPosition(50, 60)) << p;
        EXPECT_GE(doc->GetPage(p)->PositionCursor.X, 50);
        EXPECT_GE(doc->GetPage(p)->PositionCursor.Y, 60);
    }
    // The second page receives its own line and the one sent to -1, the first page only the
    // latter: hence 2 and 1.
    manager->PrintLine(id, 1, "only the second page");
    manager->PrintLine(id, -1, "both");
    EXPECT_EQ(doc->GetPage(0)->ListTextLines.GetNum(), 1);
    EXPECT_EQ(doc->GetPage(1)->ListTextLines.GetNum(), 2);
}

TEST_F(Documents, AShownDocumentTakesEveryKeyAndLocksTheHeroUntilAClosingKey) {
    Bind(GAME_END, K_E);
    Bind(GAME_INVENTORY, K_TAB);
    Bind(GAME_SCREEN_MAP, K_M);
    // Showing locks the movement of oCNpc::player, so the hero has to be in place before the first
    // Show.
    auto* hero = new oCNpc;
    oCNpc::player = hero;
    struct Case {
        const char* what;
        unsigned short key;
        // Whether the input double reports GAME_SCREEN_MAP as newly pressed. The two rows with K_M
        // send the same raw key and differ in this alone: held, it is swallowed; newly pressed, it
        // closes the document.
        bool toggled;
        bool closes;
    } cases[] = {
        {"an unbound key", K_Q, false, false},
        {"the map key held", K_M, false, false},
        {"return", K_RETURN, false, true},
        {"the right mouse button", MOUSE_BUTTONRIGHT, false, true},
        {"the end key", K_E, false, true},
        {"the inventory key", K_TAB, false, true},
        {"the map key newly pressed", K_M, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = manager->CreateDocument();
        manager->SetPages(id, 1);
        manager->SetPage(id, 0, "PAGE_A.TGA", 0);
        EXPECT_EQ(manager->HandleEvent(c.key), 0) << "not shown yet: no key taken";
        manager->Show(id);
        ASSERT_TRUE(manager->IsShowing());
        EXPECT_EQ(hero->IsMovLock(), 1);
        // The list's head node is passed over; the entry after it is the first to be offered a
        // key. Showing has to put the manager there so that no other receiver gets the key before
        // it.
        EXPECT_EQ(zCInputCallback::inputList.GetNextInList()->GetData(), manager) << "the first receiver";
        // Set only now, after the HandleEvent call made before showing, so that the press is still
        // unused when the shown document asks for it.
        if (c.toggled) input.toggled.insert(GAME_SCREEN_MAP);
        EXPECT_EQ(manager->HandleEvent(c.key), 1);
        EXPECT_EQ(manager->IsShowing(), !c.closes);
        EXPECT_EQ(hero->IsMovLock(), c.closes ? 0 : 1);
        // Closing also takes the document out of the dialog's children, it does not merely hide
        // it.
        EXPECT_EQ(manager->GetDialog()->ListChildren.GetNumInList(), c.closes ? 0 : 1);
        // Rows whose key leaves the document open close it with return, so that the next row
        // starts with nothing shown and the hero unlocked.
        if (!c.closes) manager->HandleEvent(K_RETURN);
    }
    // The global pointer is cleared before the hero is released, so it never refers to a freed
    // object.
    oCNpc::player = nullptr;
    hero->Release();
}

TEST_F(Documents, AStandAloneDocumentShowsCentredAtOnceAndLocksTheHero) {
    auto* hero = new oCNpc;
    oCNpc::player = hero;
    // The constructor alone does what otherwise takes SetPage, SetMargins and Show: it hangs the
    // view on the screen, gives it the texture's size, centres it, sets margins, opens it and
    // locks the hero.
    auto* doc = new oCViewDocument(zSTRING("PAGE_A.TGA"));
    EXPECT_EQ(doc->ViewParent, &zCViewDraw::GetScreen());
    EXPECT_EQ(doc->PixelSize, zCPosition(128, 256));
    EXPECT_EQ(doc->PixelPosition, zCPosition(256, 112));
    EXPECT_EQ(doc->IsOpen, 1) << "shown at once";
    EXPECT_EQ(doc->PixelMargins[0], zCPosition(10, 10));
    EXPECT_EQ(doc->PixelMargins[1], zCPosition(20, 10));
    EXPECT_TRUE(doc->GetEnableHandleEvent());
    EXPECT_EQ(hero->IsMovLock(), 1);
    // The constructor made the view a child of the screen, so it is taken off there before the
    // test gives up its own reference.
    zCViewDraw::GetScreen().RemoveChild(doc);
    doc->Release();
    oCNpc::player = nullptr;
    hero->Release();
}

TEST_F(Documents, ShowingDuringADialogueShowsNothingUntilCalledAgain) {
    const int id = manager->CreateDocument();
    g_dialogueRuns = true;
    // Unlike creation, a refused Show leaves the document alone: the same ID works once the
    // dialogue is over.
    manager->Show(id);
    EXPECT_FALSE(manager->IsShowing());
    g_dialogueRuns = false;
    manager->Show(id);
    EXPECT_TRUE(manager->IsShowing());
    manager->HandleEvent(K_RETURN);
}

TEST_F(Documents, TheMarkerFollowsTheHeroesPlaceAndHeading) {
    // Eight sectors of 45 degrees, centred on the multiples of 45. A limit belongs to the sector
    // below it: 22.5 is still O and 22.6 is LO, while -22.5 is still RO and -22.4 is O. The sector
    // of U runs across the seam, so 180 and -180 give the same texture.
    const struct {
        float azimuth;
        const char* texture;
    } headings[] = {{0, "O"},        {22.5f, "O"},  {22.6f, "LO"}, {90, "L"},      {135, "LU"},
                    {157.5f, "LU"},  {157.6f, "U"}, {180, "U"},    {-180, "U"},    {-157.5f, "U"},
                    {-157.4f, "RU"}, {-90, "R"},    {-45, "RO"},   {-22.5f, "RO"}, {-22.4f, "O"}};
    for (const auto& h : headings)
        EXPECT_STREQ(oCViewDocumentMap::MarkerTexture(h.azimuth), h.texture) << h.azimuth;

    // On each axis the result is the page's corner, plus the share of the rectangle times the
    // page's size, less half the marker. For x = 500 between -1000 and 1000 the share is 0.75, so
    // 120 + 300 - 16 = 404. For z = 500 it is counted from the top at 1000: 0.25, so 40 + 100 - 16
    // = 124.
    const zCPosition page(120, 40), size(400, 400), marker(32, 32);
    const struct {
        const char* what;
        // left and right are world x, top and bottom world z. Top is the larger z, since z grows
        // to the north while pixel rows grow downwards.
        float left, top, right, bottom, x, z;
        zCPosition at;
    } places[] = {
        {"the middle", -1000, 1000, 1000, -1000, 0, 0, {304, 224}},
        {"north-east", -1000, 1000, 1000, -1000, 500, 500, {404, 124}},
        {"the south-west corner", -1000, 1000, 1000, -1000, -1000, -1000, {104, 424}},
        {"a rectangle without width", 300, 1000, 300, -1000, 900, 0, {304, 224}},
        {"a rectangle without height", -1000, 50, 1000, 50, -500, 900, {204, 224}},
    };
    // An axis without extent would mean dividing by zero; the marker then takes the page's middle
    // on that axis, whatever the hero's coordinate, and the other axis is worked out as usual. In
    // the corner case the marker hangs half over the page's edge: the position is not clamped.
    for (const auto& p : places)
        EXPECT_EQ(
            oCViewDocumentMap::MarkerPosition(page, size, p.left, p.top, p.right, p.bottom, p.x, p.z, marker),
            p.at)
            << p.what;
}

TEST_F(Documents, AMapShowsItsMarkerOnlyInItsLevel) {
    auto* game = new oCGame;
    auto* world = new oCWorld;
    world->worldFilename = "NEWWORLD\\NEWWORLD.YRV";
    world->worldName = "NEWWORLD";
    game->SetWorld(world);
    auto* hero = new oCNpc;
    world->AddVob(hero);
    oCNpc::player = hero;
    // Three quarters of the way across and down the rectangle set below, so 192 of the page's 256
    // pixels on both axes.
    hero->SetPositionWorld(zVEC3(500, 0, -500));

    const int id = manager->CreateMap();
    auto* map = dynamic_cast<oCViewDocumentMap*>(manager->GetDocumentView(id));
    ASSERT_NE(map, nullptr);
    // The name a new map holds until SetLevel is called.
    EXPECT_EQ(map->levelName.ToStdString(), "INVALID.YRV");
    manager->SetPages(id, 1);
    manager->SetPage(id, 0, "MAP.TGA", 0);
    // Setting the page's texture is what makes it the map page and the marker's parent. The
    // marker's PixelPosition still counts from the screen's corner, as the expected values below
    // include the page's 192,112.
    ASSERT_EQ(map->mapPage, map->GetPage(0));
    EXPECT_EQ(map->marker->ViewParent, map->mapPage);
    manager->SetLevelCoords(id, -1000, 1000, 1000, -1000);

    manager->SetLevel(id, "elsewhere.yrv");
    manager->UpdateMap(id);
    // Opening and closing take time, so the tests look at the running times TimeClose and TimeOpen
    // and not at a finished state.
    EXPECT_GT(map->marker->TimeClose, 0) << "another level: the marker closes";

    // Lower case on purpose: the name has to match the world's upper-case file name all the same.
    manager->SetLevel(id, "newworld\\newworld.yrv");
    manager->Show(id);
    EXPECT_GT(map->marker->TimeOpen, 0) << "its level: the marker opens";
    EXPECT_EQ(map->marker->GetTexture()->GetObjectName().ToStdString(), "O.TGA") << "facing north";
    // the page lies at 192,112 with 256 x 256 pixels for 2000 x 2000 cm; the marker's 32 pixels
    // centre it, from the first showing on
    EXPECT_EQ(map->marker->PixelPosition, zCPosition(192 + 192 - 16, 112 + 256 - 64 - 16));
    // A second update with the hero unmoved must give the same place, so nothing adds up from call
    // to call.
    manager->UpdateMap(id);
    EXPECT_EQ(map->marker->PixelPosition, zCPosition(192 + 192 - 16, 112 + 256 - 64 - 16));
    // without level coordinates the level's box stands for them: a floor of the same extent
    manager->SetLevelCoords(id, 0, 0, 0, 0);
    // The expected pixel stays the same only because the floor's box spans the same -1000 to 1000
    // in x and z as the rectangle it replaces.
    zCMesh* floor = leveltest::MakeFloorMesh(20);
    leveltest::BuildLevel(world->GetBspTree(), floor);
    floor->Release();
    manager->UpdateMap(id);
    EXPECT_EQ(map->marker->PixelPosition, zCPosition(192 + 192 - 16, 112 + 256 - 64 - 16));
    hero->SetHeadingAtWorld(zVEC3(0, 0, -1));
    manager->UpdateMap(id);
    EXPECT_EQ(map->marker->GetTexture()->GetObjectName().ToStdString(), "U.TGA") << "facing south";
    // East gives an R texture, so azimuths turn negative towards the east, in line with -90 being
    // R in the table of headings.
    hero->SetHeadingAtWorld(zVEC3(1, 0, 0));
    manager->UpdateMap(id);
    EXPECT_EQ(map->marker->GetTexture()->GetObjectName().ToStdString(), "R.TGA") << "facing east";

    manager->HandleEvent(K_RETURN);
    oCNpc::player = nullptr;
    // By now the document is closed and the player pointer cleared. The game goes last, so the
    // world is still there to give up the hero.
    world->RemoveVob(hero);
    hero->Release();
    delete game;
}

// A 32-bit Targa, plain or run-length coded, as rows of RGB from the top; empty if it is neither.
std::vector<std::vector<std::array<int, 3>>> TgaRows(const std::string& f) {
    // A Targa header has 18 bytes; the length is tested first so that the bytes after it can be
    // read. Byte 2 is the image type, 2 for plain and 10 for run-length coded true colour, and
    // byte 16 the bits per pixel.
    if (f.size() < 18 || (f[2] != 2 && f[2] != 10) || f[16] != 32) return {};
    // char may be signed, and a byte such as 0xFF would then come out as -1 in the sums below.
    const auto u8 = [&f](size_t i) { return static_cast<unsigned char>(f[i]); };
    // Both sizes are stored low byte first: 0x00, 0x01 is 256.
    const int w = u8(12) | u8(13) << 8, h = u8(14) | u8(15) << 8;
    std::vector<std::array<int, 3>> px;
    // Byte 0 gives the length of an optional ID field between the header and the pixels.
    size_t i = 18 + u8(0);
    // Pixels are stored as blue, green, red, alpha; they are turned round to RGB and the alpha is
    // dropped. The caller must have checked that four bytes are left at this offset.
    const auto next = [&](size_t at) { px.push_back({u8(at + 2), u8(at + 1), u8(at)}); };
    // Ends as soon as the picture is full, so a footer behind the pixels is not read as image
    // data.
    while (px.size() < static_cast<size_t>(w) * h && i < f.size()) {
        if (f[2] == 2) {
            if (i + 4 > f.size()) return {};
            next(i), i += 4;
            continue;
        }
        // A packet's head holds the count less one in its low seven bits, and its top bit marks a
        // run. 0x83 is one stored pixel repeated four times, 0x03 four pixels stored one after the
        // other.
        const int head = u8(i++), n = (head & 0x7f) + 1;
        for (int k = 0; k < n; ++k) {
            if (i + 4 > f.size()) return {};
            next(i);
            // In a run the offset stays on the one stored pixel until the last repeat, then steps
            // over it; otherwise it moves on with each pixel.
            if (!(head & 0x80) || k == n - 1) i += 4;
        }
    }
    // Data that ends early counts as unreadable. A last packet may have given too many pixels; the
    // rows below take only the first w * h.
    if (px.size() < static_cast<size_t>(w) * h) return {};
    std::vector<std::vector<std::array<int, 3>>> rows(h);
    // Bit 0x20 of byte 17 says that the first stored row is the top one. Without it the rows run
    // from the bottom, so in a picture of 256 rows the first stored row becomes row 255.
    for (int y = 0; y < h; ++y)
        rows[(u8(17) & 0x20) ? y : h - 1 - y].assign(px.begin() + y * w, px.begin() + (y + 1) * w);
    return rows;
}

// The demo's map (make_map_art.py) with the world rectangle its script gives: each place the
// level's generator builds lies under the marker where the picture draws it.
// The demo's letter as its script builds it (its sheet, font, margins and lines from docs.d): the
// sheet shows at its own size, and every line lies on it, none below its foot's margin.
TEST_F(Documents, TheDemoLetterFitsItsSheet) {
    // the demo's window of 800 x 600, which holds the sheet at its own size
    delete manager;
    // The screen is rebuilt because the sheet is 512 pixels high and would not fit into 480. The
    // old manager has to go before its screen, and the new one is created only after the size is
    // set; TearDown deletes that one.
    zCViewDraw::CleanupScreen();
    prec.width = 800;
    prec.height = 600;
    manager = new oCDocumentManager;
    for (const char* name : {"DEMO_LETTER.TGA", "FONT_DEFAULT.TGA"})
        Write(std::string("TEXTURES/") + name,
              testsupport::ReadFileBytes(testsupport::Source(std::string("demo/data/textures/") + name)));
    const std::string script =
        testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/items/docs.d"));
    const size_t from = script.find("func void Use_Letter_Traveller()");
    ASSERT_NE(from, std::string::npos);
    // Cuts the function off at its Doc_Show call, so that the searches below do not pick up the
    // lines of other documents in the script.
    const std::string body = script.substr(from, script.find("Doc_Show(nDocID);", from) - from);
    int left = 0, top = 0, right = 0, bottom = 0;
    const size_t margins = body.find("Doc_SetMargins(nDocID, -1,");
    ASSERT_NE(margins, std::string::npos);
    // The literal part of the format must match the script's text, and the result 4 shows that all
    // four numbers were read, in the order left, top, right, bottom.
    ASSERT_EQ(std::sscanf(body.c_str() + margins, "Doc_SetMargins(nDocID, -1, %d, %d, %d, %d", &left, &top,
                          &right, &bottom),
              4);
    const int id = manager->CreateDocument();
    manager->SetPages(id, 1);
    manager->SetPage(id, 0, "DEMO_LETTER.TGA", 0);
    manager->SetFont(id, -1, "FONT_DEFAULT.TGA");
    manager->SetMargins(id, -1, zCPosition(left, top), zCPosition(right, bottom), 1);
    // each Doc_PrintLine or Doc_PrintLines (nDocID, 0, "...") in order
    int printed = 0;
    // "Doc_Print" is the common start of both calls; going on from at + 1 keeps the search from
    // finding the same one again.
    for (size_t at = body.find("Doc_Print"); at != std::string::npos; at = body.find("Doc_Print", at + 1)) {
        const size_t open = body.find('"', at), close = body.find('"', open + 1);
        ASSERT_NE(close, std::string::npos);
        const zSTRING text(body.substr(open + 1, close - open - 1).c_str());
        // The 15 characters include the "s" and the bracket, which is what tells Doc_PrintLines
        // from Doc_PrintLine.
        if (body.compare(at, 15, "Doc_PrintLines(") == 0)
            manager->PrintLines(id, 0, text);
        else
            manager->PrintLine(id, 0, text);
        ++printed;
    }
    // Keeps the checks below from passing on a body in which hardly any call was found.
    ASSERT_GT(printed, 2);
    oCViewDocument* page = manager->GetDocumentView(id)->GetPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->ViewFont.Font, nullptr);
    EXPECT_EQ(page->PixelSize, zCPosition(256, 512));
    const zCFont& font = *page->ViewFont.Font;
    const int lineHeight = font.GetFontY();
    ASSERT_GT(page->ListTextLines.GetNum(), printed) << "the long line wraps";
    for (zCViewText2* line : page->ListTextLines) {
        SCOPED_TRACE(line->Text.ToStdString());
        EXPECT_GE(line->Position.X, left);
        // as drawn: a blank as the blank's width, a glyph and the letter distance after it
        std::string text = line->Text.ToStdString();
        // Trailing blanks draw nothing and may reach into the margin. For a line of blanks only,
        // find_last_not_of gives npos, npos + 1 is 0, and the whole text is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        int end = line->Position.X;
        for (char c : text)
            end += c == ' ' ? font.GetWidth(' ') : font.GetWidth(c) + font.GetLetterDistance();
        // The loop adds the letter distance after the last glyph as well, where nothing follows.
        // Two glyphs of width 8 at distance 1 end at 8 + 1 + 8 = 17, not 18.
        if (!text.empty()) end -= font.GetLetterDistance();
        EXPECT_LE(end, page->PixelSize.X - right) << "into the right margin";
        EXPECT_LE(line->Position.Y + lineHeight, page->PixelSize.Y - bottom) << "below the sheet's foot";
    }
}

TEST_F(Documents, TheDemoMapDrawsTheFirstLevelWhereTheMarkerStands) {
    const std::string script =
        testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/items/docs.d"));
    // Takes the first such call in the whole script, so the map's call must come before any other.
    const size_t at = script.find("Doc_SetLevelCoords(nDocID,");
    ASSERT_NE(at, std::string::npos);
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(script.c_str() + at, "Doc_SetLevelCoords(nDocID, %d, %d, %d, %d)", &left, &top,
                          &right, &bottom),
              4);
    const auto rows =
        TgaRows(testsupport::ReadFileBytes(testsupport::Source("demo/data/textures/DEMO_MAP.TGA")));
    // Also catches a picture that TgaRows could not read, as it returns no rows then, before
    // rows[0] is touched.
    ASSERT_EQ(rows.size(), 256u);
    ASSERT_EQ(rows[0].size(), 256u);

    enum Drawn { Water, Ink, Parchment };
    // Water is tested first, so a dark blue is not taken for ink. (90, 120, 150) is water as 150 >
    // 90 + 40, (100, 80, 60) is ink by its red below 150, and (220, 200, 160) is parchment.
    const auto drawn = [](const std::array<int, 3>& c) {
        const auto [r, g, b] = c;
        return b > r + 40 ? Water : r < 150 ? Ink : Parchment;
    };
    const struct {
        const char* place;
        float x, z;
        Drawn expected;
    } places[] = {
        {"the pool at the field's east edge", 1750, 0, Water},
        {"the pool's north end", 1750, 450, Water},
        {"the path from the start point", 0, -1000, Ink},
        {"the path near the gate", 0, 1900, Ink},
        {"the gate's west post in the north wall", -175, 2025, Ink},
        {"the gate's east post", 175, 2025, Ink},
        {"the field's south wall", 1000, -2025, Ink},
        {"the field's west wall", -2025, 500, Ink},
        {"the hut's south wall", -1000, -305, Ink},
        {"the tower's east wall", 1305, 900, Ink},
        {"the stair's west side", -1890, -1200, Ink},
        {"the grass between the hut and the path", -500, 0, Parchment},
        {"the grass west of the pool", 1200, -200, Parchment},
    };
    for (const auto& p : places) {
        // With the page at 0,0, the picture's own size and a marker of no size, the marker's
        // position is the texel under the place itself: the middle of the rectangle gives 128,128.
        const zCPosition texel = oCViewDocumentMap::MarkerPosition(
            zCPosition(0, 0), zCPosition(256, 256), static_cast<float>(left), static_cast<float>(top),
            static_cast<float>(right), static_cast<float>(bottom), p.x, p.z, zCPosition(0, 0));
        // A place on the right or bottom edge of the rectangle would give 256, one past the last
        // texel, so the range is checked before the rows are indexed.
        ASSERT_TRUE(texel.X >= 0 && texel.X < 256 && texel.Y >= 0 && texel.Y < 256) << p.place;
        EXPECT_EQ(drawn(rows[texel.Y][texel.X]), p.expected)
            << p.place << " at " << texel.X << "," << texel.Y;
    }
}

} // namespace
