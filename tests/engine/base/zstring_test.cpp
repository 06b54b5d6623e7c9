/*
 * Pins down the behaviour of zSTRING at its edges: memory layout, number formatting, searching,
 * word picking, cutting at a marker, editing and out-of-range indexing. The tests share no state
 * and mostly work on temporaries, either in single expressions or over a table of cases. Results
 * are usually compared as C strings through ToChar, so a check does not lean on the class's own
 * comparison operators, which have a test of their own.
 */
#include "engine/base/zstring.h"

#include <gtest/gtest.h>

namespace {

// Twenty is no multiple of eight, so an alignment of 8 would pad the type to 24 bytes. The array
// check confirms that neighbours really lie 20 bytes apart.
TEST(zSTRING, LayoutIsTwentyBytesPackedToFour) {
    EXPECT_EQ(sizeof(zSTRING), 20u);
    EXPECT_EQ(alignof(zSTRING), 4u);
    zSTRING arr[3] = {"a", "bb", "ccc"};
    EXPECT_EQ(reinterpret_cast<char*>(&arr[1]) - reinterpret_cast<char*>(&arr[0]), 20);
    EXPECT_STREQ(arr[2].ToChar(), "ccc");
}

TEST(zSTRING, NumberConversions) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // The digits are significant digits, not decimals: 3 gives "3.14". More than nine are cut to
    // nine, and -1 also means nine. Numbers too long for the precision switch to exponent form, as
    // 1234567 with two digits does.
    const Case cases[] = {
        {3.14159265358979, 3, "3.14"},
        {3.14159265358979, 9, "3.14159265"},
        {3.14159265358979, 12, "3.14159265"},
        {3.14159265358979, -1, "3.14159265"},
        {0.5, 0, "0.5"},
        {1234567.0, 2, "1.2e+06"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(zSTRING(c.value, c.digits).ToChar(), c.text) << c.digits;
    EXPECT_STREQ(zSTRING(0.8f).ToChar(), "0.800000012");
    EXPECT_STREQ(zSTRING(1.3f).ToChar(), "1.29999995");
    EXPECT_STREQ(zSTRING(-42).ToChar(), "-42");
    // Leading blanks are skipped and reading stops at the first character that is no digit; text
    // without a number gives 0.
    EXPECT_EQ(zSTRING("  17abc").ToInt(), 17);
    EXPECT_EQ(zSTRING("abc").ToInt(), 0);
    EXPECT_FLOAT_EQ(zSTRING("2.5").ToFloat(), 2.5f);
    EXPECT_FLOAT_EQ(zSTRING("x").ToFloat(), 0.0f);
}

TEST(zSTRING, CaseTouchesOnlyAsciiLetters) {
    // The byte 0xE4 lies outside ASCII and must pass through both conversions unchanged, whatever
    // the locale makes of it.
    zSTRING s("abz AZ 09 \xe4_");
    EXPECT_STREQ(zSTRING(s).Upper().ToChar(), "ABZ AZ 09 \xe4_");
    EXPECT_STREQ(zSTRING(s).Lower().ToChar(), "abz az 09 \xe4_");
    EXPECT_STREQ(zSTRING("hELLO wORLD").UpperFirstLowerRest().ToChar(), "Hello world");
}

TEST(zSTRING, SearchOccurrencesAndEdges) {
    zSTRING s("abcabcabc");
    EXPECT_EQ(s.Search(0, "bc"), 1);
    // The third argument picks the occurrence. "bc" stands at 1, 4 and 7, so the second is at 4
    // and a fourth gives -1.
    EXPECT_EQ(s.Search(0, "bc", 2), 4);
    EXPECT_EQ(s.Search(0, "bc", 3), 7);
    EXPECT_EQ(s.Search(0, "bc", 4), -1);
    EXPECT_EQ(s.Search(2, "bc"), 4);
    EXPECT_EQ(s.Search(0, "BC"), -1);
    // An empty text is found at the start position itself, while a start beyond the nine
    // characters finds nothing.
    EXPECT_EQ(s.Search(3, ""), 3);
    EXPECT_EQ(s.Search(20, "a"), -1);
}

TEST(zSTRING, PickWordRules) {
    struct Case {
        const char* text;
        unsigned n;
        const char* seps;
        const char* skip;
        const char* word;
    };
    // Separators count as words unless they are skip characters too: "alpha, beta ,gamma" has five
    // words, with commas as the second and fourth. Without skip characters each "=" in "a==b" is a
    // word of its own. Word 0 and words past the end are empty.
    const Case cases[] = {
        {"alpha, beta ,gamma", 1, ",", zSTR_SKIP, "alpha"},
        {"alpha, beta ,gamma", 2, ",", zSTR_SKIP, ","},
        {"alpha, beta ,gamma", 3, ",", zSTR_SKIP, "beta"},
        {"alpha, beta ,gamma", 5, ",", zSTR_SKIP, "gamma"},
        {"alpha, beta ,gamma", 6, ",", zSTR_SKIP, ""},
        {"   lead  trail   ", 1, " ", zSTR_SKIP, "lead"},
        {"   lead  trail   ", 2, " ", zSTR_SKIP, "trail"},
        {"a==b", 2, "=", "", "="},
        {"a==b", 3, "=", "", "="},
        {"a==b", 4, "=", "", "b"},
        {"say \"hello there\" now", 2, "\"", "\"", "hello there"},
        {"x;y", 0, ";", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(zSTRING(c.text).PickWord(c.n, c.seps, c.skip).ToChar(), c.word) << c.text << " #" << c.n;
    // a character in both sets is a skip character, never a word
    EXPECT_STREQ(zSTRING("a b").PickWord(2, " ", " ").ToChar(), "b");
    zSTRING w("one two three");
    // The result points into the string's own buffer, so w has to be a named object that outlives
    // the comparison.
    EXPECT_EQ(w.PickWordPos(2, " ", zSTR_SKIP), w.ToChar() + 4);
    EXPECT_EQ(w.PickWordPos(4, " ", zSTR_SKIP), nullptr);
    // Only the given separator splits here: the tab stays inside the first word, which makes
    // "three" the second.
    EXPECT_STREQ(zSTRING("one\ttwo three").PickWord_Old(2, " ").ToChar(), "three");
}

TEST(zSTRING, DeleteAndCopiedKinds) {
    struct Case {
        zTSTR_KIND kind;
        const char* deleted;
        const char* copied;
    };
    // The first "." is the marker. BEFORE and AFTER leave it out of the affected part, TO and FROM
    // include it, so Deleted and Copied always split the text into two complementary pieces.
    const Case cases[] = {
        {zSTR_ONLY, "headtail.x", "."}, {zSTR_BEFORE, ".tail.x", "head"}, {zSTR_AFTER, "head.", "tail.x"},
        {zSTR_TO, "tail.x", "head."},   {zSTR_FROM, "head", ".tail.x"},
    };
    for (const Case& c : cases) {
        zSTRING s("head.tail.x");
        EXPECT_EQ(s.Delete(".", c.kind), 0);
        EXPECT_STREQ(s.ToChar(), c.deleted) << c.kind;
        EXPECT_STREQ(zSTRING("head.tail.x").Deleted(".", c.kind).ToChar(), c.deleted) << c.kind;
        EXPECT_STREQ(zSTRING("head.tail.x").Copied(".", c.kind).ToChar(), c.copied) << c.kind;
    }
    zSTRING absent("nothing");
    absent.Delete("#", zSTR_TO);
    EXPECT_STREQ(absent.ToChar(), "nothing");
    EXPECT_STREQ(zSTRING("abcdef").Delete(2, 2).ToChar(), "abef");
    EXPECT_STREQ(zSTRING("abcdef").Delete(2).ToChar(), "ab");
    // A start past the end changes nothing, and below a count that reaches too far is cut to what
    // is left.
    EXPECT_STREQ(zSTRING("abcdef").Delete(9, 2).ToChar(), "abcdef");
    EXPECT_STREQ(zSTRING("abcdef").Copied(1, 3).ToChar(), "bcd");
    EXPECT_STREQ(zSTRING("abcdef").Copied(4, 99).ToChar(), "ef");
    EXPECT_STREQ(zSTRING("abcdef").Copied(6, 1).ToChar(), "");
}

TEST(zSTRING, Editing) {
    EXPECT_STREQ(zSTRING("abc").Insert(1, "XY").ToChar(), "aXYbc");
    EXPECT_STREQ(zSTRING("abc").Insert(3, "!").ToChar(), "abc!");
    // The conversion gives the largest unsigned value; a position past the end appends.
    EXPECT_STREQ(zSTRING("abc").Insert(static_cast<unsigned>(-1), "!").ToChar(), "abc!");
    EXPECT_STREQ(zSTRING("abcdef").Overwrite(2, "XY").ToChar(), "abXYef");
    EXPECT_STREQ(zSTRING("abc").Overwrite(2, "XYZ").ToChar(), "abXYZ");
    EXPECT_STREQ(zSTRING("xxabcxx").TrimLeft('x').ToChar(), "abcxx");
    EXPECT_STREQ(zSTRING("xxabcxx").TrimRight('x').ToChar(), "xxabc");
    // The width is a minimum: shorter text is filled on the side away from the alignment, longer
    // text is not cut.
    EXPECT_STREQ(zSTRING("7").Align(zSTR_RIGHT, 3, '0').ToChar(), "007");
    EXPECT_STREQ(zSTRING("7").Align(zSTR_LEFT, 3, '.').ToChar(), "7..");
    EXPECT_STREQ(zSTRING("toolong").Align(zSTR_RIGHT, 3, '0').ToChar(), "toolong");
    EXPECT_STREQ(Spaces(3).ToChar(), "   ");
    EXPECT_STREQ(Spaces(-2).ToChar(), "");
    // The argument is the string being changed, so its text must survive the growth and shifting.
    // "ab" becomes "abab", and inserting that at 1 gives "a" + "abab" + "bab".
    zSTRING self("ab");
    self += self;
    self.Insert(1, self);
    EXPECT_STREQ(self.ToChar(), "aababbab");
}

TEST(zSTRING, IndexPastTheEndNeverWritesAnotherString) {
    zSTRING a("ab"), b("cd");
    a[5] = 'X';
    EXPECT_EQ(b[7], ' ');
    EXPECT_EQ(b[9], ' ');
    // out-of-range positions held at once, from two strings and from one
    decltype(auto) rb = b[50];
    // decltype(auto) keeps exactly what the index operator returns, so the position is held and
    // not just its character. If out-of-range positions shared one spare cell, the writes below
    // would show through rb and rb2.
    decltype(auto) rb2 = b[60];
    a[99] = 'X';
    b[70] = 'Y';
    EXPECT_EQ(rb, ' ');
    EXPECT_EQ(rb2, ' ');
    rb = 'Q';
    EXPECT_EQ(a[99], ' ');
    EXPECT_EQ(rb2, ' ');
    EXPECT_STREQ(a.ToChar(), "ab");
    EXPECT_STREQ(b.ToChar(), "cd");
    // Both sides are index results, so this must copy the character and not rebind anything.
    b[1] = a[0];
    EXPECT_STREQ(b.ToChar(), "ca");
    a[0] = 'z';
    EXPECT_STREQ(a.ToChar(), "zb");
    // The const operator follows the same rule: index 2 is the length of "zb" and reads as a
    // blank, not as the terminating zero.
    const zSTRING& c = a;
    EXPECT_EQ(c[2], ' ');
}

TEST(zSTRING, ComparisonAndConcatenation) {
    EXPECT_TRUE(zSTRING("abc") == "abc");
    EXPECT_TRUE("abc" == zSTRING("abc"));
    EXPECT_TRUE(zSTRING("abc") != zSTRING("abd"));
    // Order goes by character code, so "A" (65) comes before "a" (97).
    EXPECT_TRUE(zSTRING("ABC") < zSTRING("abc"));
    // Starts with a literal on the left, which needs a free operator, and zSTRING(3) must become
    // the text "3" and not a character with code 3.
    EXPECT_STREQ(("x" + zSTRING("y") + 'z' + zSTRING(3)).ToChar(), "xyz3");
    EXPECT_TRUE(zSTR_EMPTY.IsEmpty());
    EXPECT_STREQ(zSTR_EMPTY.ToChar(), "");
    zSTRING moved("payload");
    zSTRING to(std::move(moved));
    EXPECT_STREQ(to.ToChar(), "payload");
}

} // namespace
