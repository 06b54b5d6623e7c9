// Dialog and choice views on injected keys: the active and done flags, numbering, selection keys
// and digits, wrap-around, scrolling with LineStart, highlight colours, receiver registration.
#include "engine/ui/zViewDialog.h"
#include "platform/dinput7/dinput7_keys.h"
#include "tests/engine/ui/zViewObject_fixture.h"
#include "tests/engine/ui/zinput_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace dinput7;
using votest::ViewObjectTest;

// Feeds keys to a choice view and checks what it selects, how it scrolls and which keys it
// consumes. SetUp replaces the global zinput with a bare device holding one key per logical
// command, then hangs a view three lines high into the screen; Add fills it with choices. Keys go
// in either directly through HandleEvent or through zCInputCallback::DoEvents, which needs the
// view registered by StartSelection. Tests of drawing set the frame time with Tick, render the
// screen and read the tiles recorded in prec. A test that registers the view must take it off the
// input list again before TearDown.
struct ChoiceTest : ViewObjectTest {
    inputtest::BareInput* device = nullptr;
    zCInput* savedInput = nullptr;
    zCViewDialogChoice* choice = nullptr;
    int fh = 0;

    void SetUp() override {
        ViewObjectTest::SetUp();
        savedInput = zinput;
        device = new inputtest::BareInput;
        zinput = device;
        const std::pair<unsigned short, unsigned short> binds[] = {{GAME_UP, DIK_UP},
                                                                   {GAME_DOWN, DIK_DOWN},
                                                                   {GAME_ACTION, DIK_LCONTROL},
                                                                   {GAME_INVENTORY, DIK_TAB},
                                                                   {GAME_WEAPON, DIK_SPACE}};
        for (const auto& [logical, key] : binds) {
            zCArray<unsigned short> keys;
            keys.InsertEnd(key);
            device->Bind(logical, keys);
        }
        LoadGridFont(uitest::GridFont());
        zCViewDraw& s = zCViewDraw::GetScreen();
        choice = new zCViewDialogChoice;
        s.AddChild(choice);
        // The screen took its own reference in AddChild, so this gives up the creator's. From here
        // choice is a borrowed pointer that is valid until CleanupScreen.
        choice->Release();
        choice->ViewFont.Font = zfontman->GetFont(0);
        fh = choice->ViewFont.Font->GetFontY();
        choice->SetVirtualSize({4096, 4096});
        // Set after the virtual size, so this pixel size is the one that holds. The scroll tests
        // rely on exactly three lines fitting.
        choice->SetPixelSize({300, 3 * fh}); // three lines high
    }
    void TearDown() override {
        // The views go first, while zinput still points at the device they were used with. The
        // device is deleted after the global is restored.
        zCViewDraw::CleanupScreen();
        // The list is static, so a receiver left in it would carry over into the next test.
        EXPECT_EQ(zCInputCallback::inputList.GetNumInList(), 0);
        zinput = savedInput;
        delete device;
        ViewObjectTest::TearDown();
    }
    // Appends n choices with the texts "choice 0", "choice 1" and so on. The view needs its font
    // by then, otherwise AddChoice adds nothing.
    void Add(int n, int numbered = 0) {
        for (int i = 0; i < n; ++i)
            choice->AddChoice(zSTRING("choice ") + zSTRING(i), numbered);
    }
};

TEST_F(ChoiceTest, DialogStartsClosedWithoutEffectsAndActive) {
    zCViewDialog d;
    EXPECT_EQ((std::vector<int>{d.IsOpen, d.IsClosed, d.IsActive(), d.HasFinished()}),
              (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(d.ModeOpen, 0u);
    EXPECT_EQ(d.DurationOpen, 500);
    EXPECT_EQ(d.HandleEvent(DIK_RETURN), 0); // a plain dialog consumes nothing
    // On a plain dialog StopSelection sets the finished flag. The choice view differs: there the
    // flag reads 0 after StopSelection.
    d.StopSelection();
    EXPECT_EQ(d.HasFinished(), 1);
    d.StartSelection();
    EXPECT_EQ(d.HasFinished(), 0);
    d.Activate(0);
    EXPECT_EQ(d.IsActive(), 0);
}

// With its constructor's settings a dialog opens without a visible effect: the background at
// once, the texts when the 500 ms opening has run.
TEST_F(ChoiceTest, DialogShowsBackgroundAtOnceAndTextsAfterOpening) {
    zCTexture* tex = zCTexture::Load("BACK.TGA", 1);
    auto* d = new zCViewDialog;
    zCViewDraw::GetScreen().AddChild(d);
    d->Release();
    d->SetTexture(tex);
    d->SetVirtualSize({4096, 4096});
    d->ViewFont.Font = zfontman->GetFont(0);
    d->PrintLine("hello");
    Tick(100);
    // The five renders from here see 100, 200, 300, 400 and 500 ms. The first four show the
    // background alone, the fifth adds the five letters of "hello".
    d->Open();                               // counts this frame's 100 ms: open in the frame that reaches 500
    std::vector<std::pair<int, int>> frames; // background tiles, glyph tiles
    for (int i = 0; i < 7; ++i) {
        // Cleared in each round so that the counts are those of a single frame.
        prec.Clear();
        zCViewDraw::GetScreen().Render();
        int back = 0, glyphs = 0;
        for (const auto& t : prec.tiles)
            (t.texture == tex ? back : glyphs)++;
        frames.emplace_back(back, glyphs);
        if (back) {
            // The background is the first tile, and with ModeOpen 0 it has full alpha even while
            // the dialog is still opening.
            EXPECT_EQ(prec.tiles[0].color.alpha, 255);
        }
    }
    EXPECT_EQ(frames,
              (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 5}, {1, 5}, {1, 5}}));
    tex->Release();
}

TEST_F(ChoiceTest, NumberedChoicesStartAtZeroAndDigitsSelect) {
    Add(3, 1);
    EXPECT_EQ(choice->ListTextLines[0]->Text, "0. choice 0");
    // The first choice added becomes the selection without a key press.
    EXPECT_EQ(choice->ChoiceSelected, 0);
    struct Case {
        int key, consumed, selected;
    };
    // The rows build on each other. With three choices, DIK_3 and DIK_9 are consumed but leave the
    // selection at 0, while DIK_A is passed on and leaves it at 1.
    const Case cases[] = {{DIK_2, 1, 2}, {DIK_0, 1, 0}, {DIK_3, 1, 0},
                          {DIK_9, 1, 0}, {DIK_1, 1, 1}, {DIK_A, 0, 1}}; // key 3 and on: no such choice
    for (const Case& c : cases) {
        EXPECT_EQ(choice->HandleEvent(c.key), c.consumed) << c.key;
        EXPECT_EQ(choice->ChoiceSelected, c.selected) << c.key;
    }
}

TEST_F(ChoiceTest, UpDownWrapAroundWithKeysAndWheel) {
    Add(3);
    struct Case {
        int key, selected;
    };
    // Starts from choice 0 of three, each row continuing from the last: up wraps to 2, down wraps
    // to 0. 0x20A steps back like DIK_UP and 0x20B forward like DIK_DOWN.
    const Case cases[] = {{DIK_UP, 2}, {DIK_DOWN, 0}, {DIK_DOWN, 1}, {0x20A, 0},
                          {0x20A, 2},  {0x20B, 0},    {DIK_DOWN, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(choice->HandleEvent(c.key), 1) << c.key;
        EXPECT_EQ(choice->ChoiceSelected, c.selected) << c.key;
    }
}

TEST_F(ChoiceTest, HighlightColoursFollowSelection) {
    Add(3);
    choice->HandleEvent(DIK_DOWN);
    for (int i = 0; i < 3; ++i) {
        const zCViewText2* t = choice->ListTextLines[i];
        EXPECT_EQ(t->EnabledColor, 1);
        // The selected line is white and the others are grey, so moving the selection has to
        // recolour the line it leaves as well.
        EXPECT_EQ(t->ViewFont.Color.GetDWord(),
                  (i == 1 ? zCOLOR(255, 255, 255, 255) : zCOLOR(159, 159, 159, 255)).GetDWord())
            << i;
    }
    EXPECT_EQ(choice->GetSelectedText(), "choice 1");
}

TEST_F(ChoiceTest, ScrollsByWholeLinesToKeepSelectionVisible) {
    Add(10);
    struct Case {
        int digitKey, lineStart, offsetLines;
    };
    const Case cases[] = {{DIK_4, 2, -2}, {DIK_0, 0, 0},  {DIK_9, 7, -7},
                          {DIK_7, 7, -7}, {DIK_3, 3, -3}, {DIK_5, 3, -3}};
    for (const Case& c : cases) {
        choice->HandleEvent(c.digitKey);
        EXPECT_EQ(choice->LineStart, c.lineStart) << c.digitKey;
        EXPECT_EQ(choice->OffsetTextPixel.Y, c.offsetLines * fh) << c.digitKey;
    }
    // wrap from the first to the last scrolls to the end
    choice->HandleEvent(DIK_0);
    choice->HandleEvent(DIK_UP);
    EXPECT_EQ(choice->ChoiceSelected, 9);
    EXPECT_EQ(choice->LineStart, 7);
}

TEST_F(ChoiceTest, ListDrawnFromLineStartWhenOpen) {
    Add(10);
    choice->StartSelection(); // no effects: opens on the next frame
    Tick(40);
    zCViewDraw::GetScreen().Render();
    // The bound makes a view that fails to open end in the assertion below instead of looping
    // endlessly.
    for (int i = 0; i < 20 && choice->IsOpen == 0; ++i)
        zCViewDraw::GetScreen().Render();
    ASSERT_EQ(choice->IsOpen, 1);
    choice->HandleEvent(DIK_4); // the fifth: LineStart 2
    prec.Clear();
    zCViewDraw::GetScreen().Render();
    // lines 2, 3, 4 are inside; 5 onwards are cut at the bottom edge
    std::vector<int> rows;
    for (const auto& t : prec.tiles)
        if (rows.empty() || rows.back() != int(t.p0.y)) rows.push_back(int(t.p0.y));
    EXPECT_EQ(rows, (std::vector<int>{0, fh, 2 * fh}));
    choice->StopSelection();
}

TEST_F(ChoiceTest, AcceptFinishesAndStopSelectionLeavesReceivers) {
    Add(2);
    choice->StartSelection();
    EXPECT_EQ(choice->GetEnableHandleEvent(), 1);
    EXPECT_EQ(zCInputCallback::inputList.GetNumInList(), 1);
    EXPECT_EQ(zCInputCallback::DoEvents(DIK_TAB), 1);   // inventory swallowed
    EXPECT_EQ(zCInputCallback::DoEvents(DIK_SPACE), 1); // weapon swallowed
    // Moves to choice 1, so that a DIK_UP handled by mistake further down would show as 0.
    choice->HandleEvent(DIK_DOWN);
    for (int key : {int(DIK_LCONTROL), int(DIK_RETURN), 0x20C}) {
        // Accepting deactivates the view, so each round has to start the selection again.
        // DIK_LCONTROL accepts through its GAME_ACTION binding; DIK_RETURN is not bound in SetUp
        // and still accepts.
        choice->StartSelection();
        EXPECT_EQ(zCInputCallback::DoEvents(key), 1) << key;
        EXPECT_EQ(choice->HasFinished(), 1);
        EXPECT_EQ(choice->IsActive(), 0);
        EXPECT_EQ(choice->HandleEvent(DIK_UP), 0); // inactive: not consumed
        EXPECT_EQ(choice->ChoiceSelected, 1);
    }
    choice->StopSelection();
    EXPECT_EQ(choice->HasFinished(), 0);
    // Four starts came before, yet one StopSelection empties the list.
    EXPECT_EQ(zCInputCallback::inputList.GetNumInList(), 0);
    EXPECT_EQ(zCInputCallback::DoEvents(DIK_TAB), 0); // reaches the game again
}

TEST_F(ChoiceTest, NoChoicesKeysConsumedAcceptFinishesWithNone) {
    choice->StartSelection();
    // Keys are consumed even with nothing to select, so they do not pass through to other
    // receivers.
    EXPECT_EQ(choice->HandleEvent(DIK_UP), 1);
    EXPECT_EQ(choice->HandleEvent(DIK_DOWN), 1);
    EXPECT_EQ(choice->HandleEvent(DIK_1), 1);
    EXPECT_EQ(choice->ChoiceSelected, -1);
    // Accepting an empty list still finishes, so a caller has to check for ChoiceSelected -1
    // before using the result as an index.
    EXPECT_EQ(choice->HandleEvent(DIK_RETURN), 1);
    EXPECT_EQ(choice->HasFinished(), 1);
    EXPECT_EQ(choice->ChoiceSelected, -1);
    EXPECT_EQ(choice->GetSelectedText(), "");
    choice->StopSelection();
}

TEST_F(ChoiceTest, WithoutFontNoChoiceIsAdded) {
    // Takes away the font given in SetUp. The choices are then dropped entirely, not kept for
    // later.
    choice->ViewFont.Font = nullptr;
    Add(3);
    EXPECT_EQ(choice->Choices, 0);
    EXPECT_EQ(choice->ChoiceSelected, -1);
    EXPECT_EQ(choice->GetSelectedText(), "");
    EXPECT_EQ(choice->HandleEvent(DIK_DOWN), 1);
    EXPECT_EQ(choice->ChoiceSelected, -1);
}

TEST_F(ChoiceTest, RemoveAllChoicesResets) {
    Add(10);
    // Scrolls to LineStart 7 first, so that the zeros expected for LineStart and the text offset
    // prove a reset.
    choice->HandleEvent(DIK_9);
    choice->RemoveChoice(0); // no effect
    EXPECT_EQ(choice->Choices, 10);
    choice->RemoveAllChoices();
    EXPECT_EQ((std::vector<int>{choice->Choices, choice->ChoiceSelected, choice->LineStart,
                                choice->OffsetTextPixel.Y, choice->ListTextLines.GetNum()}),
              (std::vector<int>{0, -1, 0, 0, 0}));
    EXPECT_EQ(choice->GetSelectedText(), "");
}

TEST_F(ChoiceTest, StartSelectionOnOpenViewKeepsItOpenAndUnclosable) {
    // The 1 makes the view open from the start, so StartSelection has no opening to run and
    // TimeOpen stays 0.
    choice->Init(nullptr, 1, 0, 0, 500, 500, zSTRING());
    choice->StartSelection();
    EXPECT_EQ(choice->IsOpen, 1);
    EXPECT_EQ(choice->TimeOpen, 0);
    // While the selection runs, neither call may begin a closing.
    choice->Close();
    choice->CloseSafe();
    EXPECT_EQ(choice->TimeClose, 0);
    EXPECT_EQ(choice->IsOpen, 1);
    // Unregisters the view by hand, since this test does not call StopSelection and TearDown
    // expects an empty list.
    choice->SetEnableHandleEvent(0);
}

} // namespace
