// Engine progress bar (range stack, least step, one presented frame per accepted step, the log
// line) and status bar (maximal and current ranges, clamping).
#include "engine/ui/zViewProgressBar.h"
#include "tests/engine/ui/zViewObject_fixture.h"

#include <gtest/gtest.h>

namespace {

using votest::ViewObjectTest;

struct BarTest : ViewObjectTest {
    std::unique_ptr<zCViewProgressBar> bar;
    void SetUp() override {
        ViewObjectTest::SetUp();
        MakeScreen(640, 480);
        zrenderer = &prec;
        bar = std::make_unique<zCViewProgressBar>(0, 0, 8191, 1000);
        screen->InsertItem(bar.get());
        bar->Init();
    }
    void TearDown() override {
        bar.reset();
        ViewObjectTest::TearDown();
    }
};

TEST_F(BarTest, PercentClampedAndEachAcceptedStepPresentsOneFrame) {
    struct Step {
        int percent;
        int expect;
        int frames; // presented frames so far
    };
    const Step steps[] = {
        {150, 100, 1},              // clamped; after 100 anything is accepted
        {10, 10, 2},   {10, 10, 2}, // below MinStep: nothing
        {5, 10, 2},                 // lower: ignored
        {11, 11, 3},   {-5, 11, 3}, // -5 -> 0 is lower: ignored
        {100, 100, 4}, {-5, 0, 5},  // after 100: 0 accepted
        {0, 0, 6},                  // after 0 anything is accepted
    };
    for (const Step& s : steps) {
        bar->SetPercent(s.percent);
        EXPECT_EQ(bar->GetPercent(), s.expect) << s.percent;
        EXPECT_EQ(prec.presented, s.frames) << s.percent;
        EXPECT_EQ(prec.begun, prec.presented);
        EXPECT_EQ(prec.ended, prec.presented);
    }
    EXPECT_TRUE(Logged("B: ---------- 11% ----------"));
}

TEST_F(BarTest, NestedRangesAndMinStep) {
    bar->SetRange(0, 50);
    bar->SetRange(50, 100);
    ASSERT_EQ(bar->GetNumRanges(), 2);
    EXPECT_EQ(bar->ListRanges.Get(0)->Min, 25);
    EXPECT_EQ(bar->ListRanges.Get(0)->Max, 50);
    EXPECT_EQ(bar->ListRanges.Get(0)->Depth, 1);
    bar->SetPercent(50, "loading");
    EXPECT_EQ(bar->GetPercent(), 37);
    EXPECT_EQ(bar->Text, "loading");
    const int frames = prec.presented;
    bar->SetPercent(51, "ignored"); // 37.75: less than one step above 37
    EXPECT_EQ(bar->GetPercent(), 37);
    EXPECT_EQ(bar->Text, "loading");
    EXPECT_EQ(prec.presented, frames);
    bar->SetPercent(52); // 38.0
    EXPECT_EQ(bar->GetPercent(), 38);
    EXPECT_EQ(bar->Text, "loading"); // an empty text keeps the old one
    EXPECT_EQ(prec.presented, frames + 1);
    bar->MinStep = 5;
    bar->SetPercent(60); // 40
    EXPECT_EQ(bar->GetPercent(), 38);
    bar->ResetRange();
    bar->ResetRange();
    bar->ResetRange(); // none left: nothing
    EXPECT_EQ(bar->GetNumRanges(), 0);
    bar->SetPercent(90);
    EXPECT_EQ(bar->GetPercent(), 90);
    bar->SetPercent(92); // less than one step above 90
    EXPECT_EQ(bar->GetPercent(), 90);
    bar->SetPercent(100); // but the whole operation's end always shows
    EXPECT_EQ(bar->GetPercent(), 100);
}

TEST_F(BarTest, PrintsPercentIntoItsWindow) {
    bar->SetPercent(42);
    std::vector<std::string> texts = Texts(*bar);
    EXPECT_EQ(texts, (std::vector<std::string>{"42%"}));
    bar->SetPercent(60);
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"60%"}));
}

TEST_F(BarTest, InitDeletesOwnedInnerViewAndKeepsRanges) {
    auto* inner = new zCView(0, 0, 100, 100);
    bar->InsertItem(inner);
    bar->ViewBar = inner;
    bar->SetRange(10, 20);
    bar->Init();
    EXPECT_EQ(bar->ViewBar, nullptr);
    EXPECT_TRUE(Children(*bar).empty());
    EXPECT_EQ(bar->GetNumRanges(), 1);
    EXPECT_EQ(bar->GetPercent(), 0);
    EXPECT_EQ(bar->MinStep, 1);
}

TEST(StatusBar, RangesAndValuesClamp) {
    zCViewStatusBar s;
    EXPECT_EQ((std::vector<float>{s.MinLow, s.MaxHigh, s.Low, s.High, s.PreviewValue, s.CurrentValue}),
              (std::vector<float>{0, 100, 0, 100, 0, 50}));
    s.SetMaxRange(80, 20);
    EXPECT_EQ((std::vector<float>{s.MinLow, s.MaxHigh, s.Low, s.High}), (std::vector<float>{20, 80, 20, 80}));
    s.SetMaxRange(-10, 100); // low raised to 0; the current range stays
    EXPECT_EQ((std::vector<float>{s.MinLow, s.MaxHigh, s.Low, s.High}), (std::vector<float>{0, 100, 20, 80}));
    s.SetRange(150, -3); // 0..150, clamped into 0..100
    EXPECT_EQ((std::vector<float>{s.Low, s.High}), (std::vector<float>{0, 100}));
    s.SetRange(10, 30);
    s.SetValue(500);
    EXPECT_EQ(s.CurrentValue, 100); // the maximal range, not the current one
    s.SetValue(-1);
    EXPECT_EQ(s.CurrentValue, 0);
    s.SetPreview(70);
    EXPECT_EQ(s.PreviewValue, 70);
    s.Init();
    EXPECT_EQ((std::vector<float>{s.MinLow, s.MaxHigh, s.Low, s.High, s.PreviewValue, s.CurrentValue}),
              (std::vector<float>{0, 100, 0, 100, 0, 50}));
}

} // namespace
