// The rich-text label: tag scan, colours, character counts and cuts, one-line layout, reflow to a
// width, pictures, anchors, black copies and link touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/app/GameConfig.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "Classes/widgets/TipsBase.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"

namespace lune::test {
namespace {

// Colours are spelled here as the scan should return them: 'ff0000' in a tag must come back as
// kRed, and kWhite is what a run gets when neither its tag nor the label names a colour.
const Rgb kRed(255, 0, 0), kWhite = Rgb::white();

// Expected sizes come from a real TextLabel with the same font and size, so the layout checks
// compare the label with the engine's own text measure and hold no fixed pixel numbers. The
// defaults match the "Helvetica", 20 passed to create in most tests.
Size measured(const std::string& text, const std::string& font = "Helvetica", int size = 20) {
    return TextLabel::create(text, font, float(size))->contentSize();
}

bool sameRgb(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class HTMLLabelTTFTest : public EffectsFixture {
protected:
    // The URL handler is static, so it outlives the test that set it. The link test installs a
    // lambda that holds a reference to a local vector; without this reset a later touch would call
    // it after that vector is gone.
    void TearDown() override {
        LinkLabel::setUrlHandler(nullptr);
        EffectsFixture::TearDown();
    }
    // A sheet with an 8 x 16 red picture "star.png" and a 10 x 10 blue one "gem.png".
    void loadPictures() {
        // The picture heights, 16 and 10, are the divisors in the scale checks further down, so
        // changing a size here means changing those numbers too. A failing ASSERT in this helper
        // returns from the helper only, and the calling test goes on.
        writeSheet("pics", {{"star.png", Rgba(220, 40, 40, 255)}}, 8, 16);
        writeSheet("gems", {{"gem.png", Rgba(40, 80, 230, 255)}}, 10, 10);
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("pics.plist"));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("gems.plist"));
    }
    // Returns a copy of the child list, which does not follow later changes. A test must call it
    // again after a new text, limit or black copy setting, since each of these lays the pieces out
    // anew.
    static std::vector<Node*> kids(HTMLLabelTTF* l) { return l->contentLayer()->children(); }
};

// One expected run. The field defaults are those of plain text in a label created with
// "Helvetica", 20 and no colour, so a row lists just what its tag changes. The constructor is
// implicit on purpose of use: {"x"} in a case table becomes a whole plain run.
struct RunRow {
    RunRow(const char* t, Rgb c = Rgb::white(), int s = 20) : text(t), color(c), size(s) {}
    std::string text;
    Rgb color;
    int size;
    int line = 0;
    std::string img, face = "Helvetica", href;
    float textOffset = 0, lineOffset = 0;
};

// A source text with the runs it must split into, in reading order. The name goes into the failure
// trace, because many of the texts look alike.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<RunRow> runs;
};

TEST_F(HTMLLabelTTFTest, TagScanGivesRunsWithTheirAttributes) {
    RunRow red{"red", kRed, 30};
    RunRow linked{"go", Rgb(0, 0, 255)};
    linked.line = 2;
    linked.face = "Foo";
    linked.href = "http://a/b";
    linked.textOffset = 4;
    linked.lineOffset = -3;
    RunRow pic{"", kWhite, 10};
    pic.img = "star.png";
    RunRow hrefOnly{"t"};
    hrefOnly.href = "abc";
    // The scan takes three characters for a close: "</" and whatever follows. With "</>" nothing
    // is left over, but "</font>" loses just "</f", so "ont>y" becomes the next plain run. An
    // opening tag with no ">" stays text in a run of its own, and an opening tag inside an open
    // run is part of that run's text. Empty input still gives one empty run.
    const std::vector<ParseCase> cases = {
        {"plain", "abc", {{"abc"}}},
        {"empty", "", {{""}}},
        {"short close", "x<font color='ff0000' size='30'>red</>y", {{"x"}, red, {"y"}}},
        {"named close leaves its name", "x<font color='ff0000' size='30'>red</font>y", {{"x"}, red, {"ont>y"}}},
        {"tag name ignored", "x<a color='ff0000' size='30'>red</>y", {{"x"}, red, {"y"}}},
        {"closed run at the end", "pre<a color='ff0000' size='30'>red</>", {{"pre"}, red}},
        {"unclosed run at the end", "pre<a color='ff0000' size='30'>red", {{"pre"}, red}},
        {"two tags back to back", "<a color='ff0000' size='30'>red</><a color='ff0000' size='30'>red</>",
         {red, red}},
        {"link attributes",
         "<a line='2' href='http://a/b' lineoffset='-3' textoffset='4' face='Foo' color='0000ff'>go</>",
         {linked}},
        {"picture", "<img img='star.png' size='10'></>", {pic}},
        {"unterminated value takes the rest of the tag", "<a href='abc>t</>", {hrefOnly}},
        {"unterminated tag is plain text", "ab<font color='ff", {{"ab"}, {"<font color='ff"}}},
        {"nested opening is run text", "<a size='30'><b>x</>y", {{"<b>x", kWhite, 30}, {"y"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        HTMLLabelTTF* l = HTMLLabelTTF::create(c.text, "Helvetica", 20);
        // This must be an ASSERT: the loop below indexes the label's lists by the expected count,
        // and a shorter list would be read past its end.
        ASSERT_EQ(l->runTexts().size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            SCOPED_TRACE(i);
            const RunRow& r = c.runs[i];
            EXPECT_EQ(l->runTexts()[i], r.text);
            EXPECT_TRUE(sameRgb(l->runColors()[i], r.color));
            EXPECT_EQ(l->runSizes()[i], r.size);
            EXPECT_EQ(l->runLines()[i], r.line);
            EXPECT_EQ(l->runImages()[i], r.img);
            EXPECT_EQ(l->runFonts()[i], r.face);
            EXPECT_EQ(l->runHrefs()[i], r.href);
            EXPECT_FLOAT_EQ(l->runTextOffsets()[i], r.textOffset);
            EXPECT_FLOAT_EQ(l->runLineOffsets()[i], r.lineOffset);
        }
        // The run attributes live in parallel lists that share one index. Every list needs an
        // entry for each run, even a default one, or the attributes of later runs would shift onto
        // the wrong text. The widths are checked here for length only.
        const std::size_t n = l->runTexts().size();
        for (std::size_t len : {l->runImages().size(), l->runFonts().size(), l->runSizes().size(),
                                l->runColors().size(), l->runLines().size(), l->runTextOffsets().size(),
                                l->runLineOffsets().size(), l->runHrefs().size(), l->runWidths().size()})
            EXPECT_EQ(len, n);
    }
}

TEST_F(HTMLLabelTTFTest, PlainRunsTakeTheLabelDefaults) {
    // Three runs: "a" and "c" are plain, "b" sets its size alone. The plain ones must take font,
    // size and colour from the label, while "b" keeps its 9 and still inherits the colour.
    HTMLLabelTTF* l = HTMLLabelTTF::create("a<x size='9'>b</>c", "Serif", 0, Rgb(1, 2, 3));
    EXPECT_EQ(l->getFontSize(), 20);  // a size of 0 keeps the default
    EXPECT_EQ(l->getFontName(), "Serif");
    ASSERT_EQ(l->runTexts().size(), 3u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(l->runFonts()[i], "Serif");
        EXPECT_EQ(l->runSizes()[i], 20);
        EXPECT_TRUE(sameRgb(l->runColors()[i], Rgb(1, 2, 3)));
    }
    EXPECT_EQ(l->runSizes()[1], 9);
    EXPECT_TRUE(sameRgb(l->runColors()[1], Rgb(1, 2, 3)));

    HTMLLabelTTF* empty = HTMLLabelTTF::create();
    EXPECT_EQ(empty->getFontName(), "Helvetica");
    EXPECT_EQ(empty->getFontSize(), 20);
    EXPECT_TRUE(sameRgb(empty->getFontColor(), kWhite));
    EXPECT_FALSE(empty->isBlackbg());
}

TEST_F(HTMLLabelTTFTest, StrToColorReadsThreeHexPairs) {
    // Each pair is read on its own and stops at the first character that is not a hex digit: "1g"
    // gives 1, "zz" gives 0 and "-1" gives 0, not a negative number. Missing pairs are 0, so
    // "00ff" has no blue; a lone "f" is 15; digits after the sixth are ignored; upper and lower
    // case both count.
    const std::vector<std::pair<std::string, Rgb>> cases = {
        {"ff0000", Rgb(255, 0, 0)}, {"00ff", Rgb(0, 255, 0)},  {"0a0B0c", Rgb(10, 11, 12)},
        {"zz10", Rgb(0, 16, 0)},    {"f", Rgb(15, 0, 0)},      {"", Rgb(0, 0, 0)},
        {"-1ffff", Rgb(0, 255, 255)}, {"1g2h3i", Rgb(1, 2, 3)}, {"ffffff77", Rgb(255, 255, 255)},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        const Rgb got = HTMLLabelTTF::strToColor(text);
        // Compared as int so that a failure prints a number whatever type the channel has.
        EXPECT_EQ(int(got.r), int(want.r));
        EXPECT_EQ(int(got.g), int(want.g));
        EXPECT_EQ(int(got.b), int(want.b));
    }
}

TEST_F(HTMLLabelTTFTest, StringCountTakesHighBytesAsThreeByteCharacters) {
    // "a\xe4" ends inside a three-byte character: the lead byte still counts as one, which gives
    // 2. The fourth text is written as two literals because "b" is a hex digit, and joined to
    // "\xad" it would be read as part of the escape.
    const std::vector<std::pair<std::string, int>> cases = {
        {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", 3}, {"ab", 2}, {"", 0}, {"a\xe4\xb8\xad" "b", 3}, {"a\xe4", 2}};
    for (const auto& [text, want] : cases) EXPECT_EQ(HTMLLabelTTF::GetStringCount(text), want) << text;
}

TEST_F(HTMLLabelTTFTest, StringPointCutsWhereThePieceStillFits) {
    // The spaces below are measured widths plus 0.1, so float rounding cannot turn an exact fit
    // into a miss.
    const float w3 = measured("abc").width;
    const std::string cjk = "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97";
    const float cjk2 = measured(cjk.substr(0, 6)).width;
    struct Case {
        std::string text;
        float space;
        int want;
    };
    // The answer is a byte offset, not a character count: two of the three-byte characters fit in
    // the last case, so it is 6. A break ends the piece and is left out, as "ab\ncd" gives 2, but
    // a leading break gives 1. The result is at least one character even in a space of 0.5, so a
    // caller that cuts repeatedly moves forward.
    const std::vector<Case> cases = {
        {"abcdef", w3 + 0.1f, 3},
        {"abcdef", 1000, 6},
        {"abcdef", 0.5f, 1},  // at least one character
        {"ab\ncd", 1000, 2},  // first line only
        {"\nab", 1000, 1},
        {cjk, cjk2 + 0.1f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The run width only helps to find a starting guess. A true width, one far too small and 0
        // must all lead to the same cut, so a stale or unknown width may slow the search but not
        // change it.
        for (float runWidth : {measured(c.text).width, 3.0f, 0.0f})  // the guess does not change the answer
            EXPECT_EQ(HTMLLabelTTF::GetStringPoint(c.text, c.space, runWidth, "Helvetica", 20), c.want) << runWidth;
    }
}

TEST_F(HTMLLabelTTFTest, OneLineLayoutPlacesRunsLeftToRightOnTheTopLine) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("ab<a color='ff0000' size='30' textoffset='4'>cd</>ef", "Helvetica", 20);
    const Size ab = measured("ab"), cd = measured("cd", "Helvetica", 30), ef = measured("ef");
    const auto k = kids(l);
    ASSERT_EQ(k.size(), 3u);
    // Each run starts where the widths before it end. Nodes are anchored at their top left, so y 0
    // puts runs of different sizes on one top line, and textoffset 4 gives y -4: a positive offset
    // moves the run down.
    const std::vector<Point> want = {Point(0, 0), Point(ab.width, -4), Point(ab.width + cd.width, 0)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(k[i]->position().x, want[i].x) << i;
        EXPECT_FLOAT_EQ(k[i]->position().y, want[i].y) << i;
        EXPECT_FLOAT_EQ(k[i]->anchorPoint().x, 0);
        EXPECT_FLOAT_EQ(k[i]->anchorPoint().y, 1);
    }
    EXPECT_TRUE(sameRgb(k[1]->color(), kRed));
    EXPECT_TRUE(sameRgb(k[0]->color(), kWhite));
    EXPECT_FLOAT_EQ(l->getNaturalSize().width, ab.width + cd.width + ef.width);
    // The tallest run sets the height. The text offset of 4 is not added to it.
    EXPECT_FLOAT_EQ(l->getContentSize().height, std::max({ab.height, cd.height, ef.height}));
    EXPECT_FLOAT_EQ(l->runWidths()[1], cd.width);
    EXPECT_EQ(l->computeRow(10000), 1);
}

// The measured text is two lines high, so half of it is the height of one row. The width is the
// sum of both lines, as if they stood side by side, not the wider of the two.
TEST_F(HTMLLabelTTFTest, RunWithLineBreakSumsItsLinesAndCountsHalfItsHeight) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("ab\ncd", "Helvetica", 20);
    EXPECT_FLOAT_EQ(l->getNaturalSize().width, measured("ab").width + measured("cd").width);
    EXPECT_FLOAT_EQ(l->getNaturalSize().height, measured("ab\ncd").height / 2);
}

// Rows of a reflowed label: the distinct top lines of its coloured text pieces.
std::vector<float> rowTops(HTMLLabelTTF* l) {
    // Rows go down from y 0, so the set is read backwards to give the top row first. Tops are
    // compared exactly: pieces of one row must share the same y, and a picture or a run with a
    // text offset counts as a top of its own.
    std::set<float> tops;
    for (Node* n : l->contentLayer()->children()) tops.insert(n->position().y);
    return {tops.rbegin(), tops.rend()};
}

std::string joinedPieces(HTMLLabelTTF* l) {
    // Sprites are skipped by the cast. With black copies on, each piece would appear twice, so
    // callers turn them off first. Line breaks that ended a row are not in any piece and so are
    // missing from the result.
    std::string all;
    for (Node* n : l->contentLayer()->children())
        if (auto* t = dynamic_cast<TextLabel*>(n)) all += t->string();
    return all;
}

TEST_F(HTMLLabelTTFTest, ReflowCutsALongRunIntoRowsOfTheLimit) {
    std::string text;
    while (measured(text).width < 300) text += "abcdefg ";
    HTMLLabelTTF* l = HTMLLabelTTF::create(text, "Helvetica", 20);
    const Size natural = l->getContentSize();
    ASSERT_GE(natural.width, 300);
    // Taken before the limit is set: computeRow gets its width as an argument and works on the
    // one-line layout. A text a little over 300 wide needs at least 3 rows of 100, and perhaps a
    // fourth because each cut leaves some space unused.
    const int estimate = l->computeRow(100);

    l->setLimitSize(Size(100, 0));
    const std::vector<float> tops = rowTops(l);
    EXPECT_GE(tops.size(), 3u);
    EXPECT_LE(tops.size(), 4u);
    EXPECT_GE(estimate, 3);
    EXPECT_LE(estimate, 4);
    EXPECT_EQ(joinedPieces(l), text);  // nothing lost or repeated
    float total = 0;
    for (Node* n : kids(l)) {
        EXPECT_LE(n->position().x + n->contentSize().width, 100.0f) << static_cast<TextLabel*>(n)->string();
        // A piece hangs down from its y, so its bottom lies at -y plus its height. The largest of
        // these is the height the label must report.
        total = std::max(total, -n->position().y + n->contentSize().height);
    }
    EXPECT_FLOAT_EQ(l->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(l->getContentSize().height, total);
    EXPECT_FLOAT_EQ(l->getContentSize().height, float(tops.size()) * natural.height);

    // A limit that fits brings the one-line layout back.
    l->setLimitSize(Size(0, 0));
    EXPECT_EQ(kids(l).size(), 1u);
    EXPECT_FLOAT_EQ(l->getContentSize().width, natural.width);
    l->setLimitSize(Size(natural.width, 0));
    EXPECT_EQ(kids(l).size(), 1u);
}

// Spaced text is cut between words; a word longer than a row is still cut inside.
TEST_F(HTMLLabelTTFTest, ReflowEndsRowsBetweenWords) {
    const std::string text = "Cuts one monster for twice the hero's attack; blade heroes strike harder.";
    const std::set<std::string> words = {"Cuts", "one", "monster", "for", "twice", "the", "hero's",
                                         "attack;", "blade", "heroes", "strike", "harder."};
    for (const float limit : {120.0f, 180.0f, 260.0f}) {
        SCOPED_TRACE(limit);
        HTMLLabelTTF* l = HTMLLabelTTF::create(text, "Helvetica", 20);
        l->setLimitSize(Size(limit, 0));
        EXPECT_GE(rowTops(l).size(), 2u);
        EXPECT_EQ(joinedPieces(l), text);
        for (Node* n : kids(l)) {
            const std::string piece = static_cast<TextLabel*>(n)->string();
            std::istringstream in(piece);
            for (std::string w; in >> w;) EXPECT_TRUE(words.count(w)) << "\"" << piece << "\" cuts a word";
            EXPECT_LE(n->position().x + n->contentSize().width, limit) << piece;
        }
    }
    HTMLLabelTTF* l = HTMLLabelTTF::create("abcdefghijklmnopqrstuvwxyz", "Helvetica", 20);
    l->setLimitSize(Size(measured("abcdefgh").width, 0));
    EXPECT_GE(kids(l).size(), 3u);
    EXPECT_EQ(joinedPieces(l), "abcdefghijklmnopqrstuvwxyz");
}

TEST_F(HTMLLabelTTFTest, ReflowKeepsLimitAcrossSetStringAndEndsRowsAtLineBreaks) {
    HTMLLabelTTF* l = HTMLLabelTTF::create();
    // The limit is set while the label is empty, and setString must reflow to it without a second
    // call.
    l->setLimitSize(Size(100, 0));
    const std::string text = "ab\ncd<a size='20'>xx</>";
    l->setString(text + std::string(40, 'w'));
    // The tagged run has size 20 like the plain text, so all rows have this one height and the
    // second row starts at exactly -row.
    const float row = measured(" ").height;
    const auto k = kids(l);
    ASSERT_GE(k.size(), 3u);
    auto* first = static_cast<TextLabel*>(k[0]);
    auto* second = static_cast<TextLabel*>(k[1]);
    EXPECT_EQ(first->string(), "ab");
    EXPECT_EQ(second->string(), "cd");
    // "cd" would fit beside "ab" within 100, so x 0 on a new row shows that the break ended the
    // row and not the limit.
    EXPECT_FLOAT_EQ(second->position().x, 0);
    EXPECT_FLOAT_EQ(second->position().y, -row);
    EXPECT_EQ(joinedPieces(l), "abcdxx" + std::string(40, 'w'));
    EXPECT_FLOAT_EQ(l->getContentSize().width, 100);
}

TEST_F(HTMLLabelTTFTest, LimitNarrowerThanOneCharacterStillEnds) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("abcde", "Helvetica", 20);
    // No character fits into a width of 1, so each row takes one regardless. If the cut could
    // return nothing here, the reflow would never get through the text.
    l->setLimitSize(Size(1, 0));
    EXPECT_EQ(kids(l).size(), 5u);  // one character a row
    EXPECT_EQ(rowTops(l).size(), 5u);
    EXPECT_EQ(joinedPieces(l), "abcde");
    EXPECT_EQ(l->computeRow(1), 5);
}

TEST_F(HTMLLabelTTFTest, CutRunStartsTheNextRowWhenNoCharacterFitsBesideTheRow) {
    // After "aaaa" there are 2 units left, too few for a "b". GetStringPoint would still hand back
    // one character, so the reflow has to end the row first; otherwise that "b" would stick out
    // beyond the limit.
    const float limit = measured("aaaa").width + 2;
    HTMLLabelTTF* l = HTMLLabelTTF::create("aaaa<a color='ff0000'>bbbbbbbbbbbb</>", "Helvetica", 20);
    l->setLimitSize(Size(limit, 0));
    const auto k = kids(l);
    ASSERT_GE(k.size(), 3u);
    for (Node* n : k) EXPECT_LE(n->position().x + n->contentSize().width, limit) << static_cast<TextLabel*>(n)->string();
    EXPECT_FLOAT_EQ(k[1]->position().x, 0);
    EXPECT_FLOAT_EQ(k[1]->position().y, -measured("a").height);
    EXPECT_EQ(joinedPieces(l), "aaaabbbbbbbbbbbb");
    EXPECT_FLOAT_EQ(l->getContentSize().height, float(rowTops(l).size()) * measured("a").height);
}

// A cut that ends at a line break ends one row, not two.
TEST_F(HTMLLabelTTFTest, CutAtALineBreakLeavesNoEmptyRow) {
    // The limit holds either line with 1 to spare, and the assert checks that both together reach
    // it, so the run has to be cut. The cut after "abc" falls on the break itself: counting both
    // would put "ww" at twice the row height and make the label three rows high.
    const Size abc = measured("abc"), ww = measured("ww");
    const float limit = std::max(abc.width, ww.width) + 1;
    ASSERT_GE(abc.width + ww.width, limit);
    HTMLLabelTTF* l = HTMLLabelTTF::create("abc\nww", "Helvetica", 20);
    l->setLimitSize(Size(limit, 0));
    const auto k = kids(l);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(static_cast<TextLabel*>(k[1])->string(), "ww");
    EXPECT_FLOAT_EQ(k[1]->position().x, 0);
    EXPECT_FLOAT_EQ(k[1]->position().y, -abc.height);
    EXPECT_FLOAT_EQ(l->getContentSize().height, abc.height + ww.height);
}

TEST_F(HTMLLabelTTFTest, PicturesAreScaledToTheRunSize) {
    loadPictures();
    HTMLLabelTTF* l = HTMLLabelTTF::create("a<p img='star.png' size='20'></><p img='gem.png' size='15'></>", "Helvetica", 20);
    const auto k = kids(l);
    ASSERT_EQ(k.size(), 3u);
    auto* star = dynamic_cast<Sprite*>(k[1]);
    auto* gem = dynamic_cast<Sprite*>(k[2]);
    ASSERT_TRUE(star && gem);
    // The picture is scaled by its height to the run size plus imgSizeOff, which is 5 by the
    // numbers below: (20 + 5) / 16 = 1.5625 for the star, so its width is 8 * 1.5625 = 12.5. The
    // gem gets (15 + 5) / 10 = 2 and is 20 wide.
    EXPECT_FLOAT_EQ(star->scaleX(), (20.0f + float(imgSizeOff)) / 16);
    EXPECT_FLOAT_EQ(gem->scaleY(), (15.0f + float(imgSizeOff)) / 10);
    const float a = measured("a").width, starW = 8 * (25.0f / 16);
    EXPECT_FLOAT_EQ(star->position().x, a);
    // The picture is raised by half of its extra height, 2.5, which spreads the extra evenly above
    // and below the space of its run size. The raise does not add to the label's height.
    EXPECT_FLOAT_EQ(star->position().y, float(imgSizeOff) / 2);
    EXPECT_FLOAT_EQ(gem->position().x, a + starW);
    EXPECT_FLOAT_EQ(l->getNaturalSize().width, a + starW + 20);
    EXPECT_FLOAT_EQ(l->getNaturalSize().height, std::max(25.0f, measured("a").height));

    // A picture that does not fit starts the next row.
    l->setLimitSize(Size(a + starW + 5, 0));
    const auto r = kids(l);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[2]->position().x, 0);
    const float firstRow = std::max(25.0f, measured("a").height);
    // A row is as high as its tallest item, so the second row starts below the 25 high star or the
    // text, whichever is taller. The gem then gets the same raise as on the first row.
    EXPECT_FLOAT_EQ(r[2]->position().y, -firstRow + float(imgSizeOff) / 2);
    EXPECT_FLOAT_EQ(l->getContentSize().height, firstRow + 20);
}

TEST_F(HTMLLabelTTFTest, MissingPictureGivesNoSprite) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("a<p img='nothere.png'></>b", "Helvetica", 20);
    // The run itself stays in the lists with width 0, so "b" keeps index 2 and follows "a"
    // directly. The log names the picture that was not found.
    EXPECT_EQ(kids(l).size(), 2u);
    EXPECT_FLOAT_EQ(l->runWidths()[1], 0);
    EXPECT_TRUE(log.contains("nothere.png"));
}

// The block's top-left corner (the content layer's origin) in the label's parent space.
Point blockTopLeft(HTMLLabelTTF* l) { return l->nodeToParentTransform().apply(l->contentLayer()->position()); }

TEST_F(HTMLLabelTTFTest, AnchorPlacesTheBlockOnThePosition) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("hello", "Helvetica", 20);
    const Size s = l->getContentSize();
    // The default anchor is the top left, (0, 1), so the block hangs down and to the right from
    // the position.
    EXPECT_FLOAT_EQ(blockTopLeft(l).x, 0);
    EXPECT_FLOAT_EQ(blockTopLeft(l).y, 0);
    // The corner lies at (-ax * width, (1 - ay) * height) from the position. For (0.5, 0.5) that
    // is half a width to the left and half a height up; for (1, 1) a full width to the left and no
    // rise.
    const std::vector<std::pair<Point, Point>> cases = {
        {Point(0, 0), Point(0, s.height)},
        {Point(0.5f, 0.5f), Point(-s.width / 2, s.height / 2)},
        {Point(1, 1), Point(-s.width, 0)},
        {Point(0, 1), Point(0, 0)},
    };
    for (const auto& [anchor, want] : cases) {
        l->setAnchorPoint(anchor);
        EXPECT_FLOAT_EQ(blockTopLeft(l).x, want.x) << anchor.x << "," << anchor.y;
        EXPECT_FLOAT_EQ(blockTopLeft(l).y, want.y) << anchor.x << "," << anchor.y;
        // The same through the node's own setter, as layouts and scripts holding a node do.
        l->setAnchorPoint(Point(0, 1));
        static_cast<Node*>(l)->setAnchorPoint(anchor);
        EXPECT_FLOAT_EQ(blockTopLeft(l).x, want.x) << "as a node " << anchor.x << "," << anchor.y;
        EXPECT_FLOAT_EQ(blockTopLeft(l).y, want.y) << "as a node " << anchor.x << "," << anchor.y;
    }
    // The anchor holds for a new text.
    l->setAnchorPoint(Point(1, 0));
    l->setString("hello world");
    // The new text is wider, so the offset has to be worked out again from the new size; one kept
    // from "hello" would leave the right edge off the position.
    EXPECT_FLOAT_EQ(blockTopLeft(l).x, -l->getContentSize().width);
    EXPECT_FLOAT_EQ(blockTopLeft(l).y, l->getContentSize().height);
}

// The node's own size is the laid-out block, so code holding the label as a node (stacks, layouts,
// hit tests) sees it, and scaling pivots on the anchor the block sits on.
TEST_F(HTMLLabelTTFTest, NodeSizeIsTheLaidOutSize) {
    std::string text;
    while (measured(text).width < 300) text += "abcdefg ";
    HTMLLabelTTF* l = HTMLLabelTTF::create(text, "Helvetica", 20);
    // The steps run in order on the same label, each on top of the state the last one left. After
    // each, the node's contentSize and the label's getContentSize must agree, as parents and hit
    // tests read the first and text code the second.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"one line", [] {}},
        {"reflowed", [l] { l->setLimitSize(Size(100, 0)); }},
        {"new text", [l] { l->setString("short"); }},
        {"black copies", [l] { l->setBlackbg(true); }},
        {"one line again", [l] { l->setLimitSize(Size(0, 0)); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        const Size s = l->getContentSize();
        EXPECT_GT(s.width, 0);
        EXPECT_GT(s.height, 0);
        EXPECT_EQ(l->contentSize(), s);
    }
    l->setString(text);
    l->setLimitSize(Size(100, 0));
    const Size s = l->getContentSize();
    l->setPosition(10, 200);
    const Rect box = static_cast<Node*>(l)->boundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 10);
    // With the top-left anchor the position is the top edge, so the box reaches from 200 - height
    // up to 200. That is why a touch at y 201 misses while one at half the height hits.
    EXPECT_FLOAT_EQ(box.origin.y, 200 - s.height);
    EXPECT_FLOAT_EQ(box.size.width, 100);
    EXPECT_FLOAT_EQ(box.size.height, s.height);
    EXPECT_EQ(box, l->getBoundingBox());
    scene->addChild(l);
    EXPECT_TRUE(l->hitTest(Point(60, 200 - s.height / 2)));
    EXPECT_FALSE(l->hitTest(Point(60, 201)));

    // Scaled about the anchor: the anchor point of the block stays on the position.
    l->setAnchorPoint(Point(0.5f, 0.5f));
    l->setScale(2);
    // At scale 2 the block is 2 * width wide and centred on x 10, so its left edge is at 10 -
    // width. In the same way the top is half of the doubled height above 200.
    EXPECT_FLOAT_EQ(blockTopLeft(l).x, 10 - s.width);
    EXPECT_FLOAT_EQ(blockTopLeft(l).y, 200 + s.height);
}

// A tip stacks labels by their bounding boxes: each label hangs below the one before.
TEST_F(HTMLLabelTTFTest, TipsStackLabelsByTheirSize) {
    HTMLLabelTTF* first = HTMLLabelTTF::create("first line", "Helvetica", 20);
    HTMLLabelTTF* second = HTMLLabelTTF::create("<a size='30'>second</>", "Helvetica", 20);
    TipsBase* tip = TipsBase::create();
    tip->addShowObject(first, "first");
    tip->addShowObject(second, "second");
    const float h1 = first->getContentSize().height, h2 = second->getContentSize().height;
    // With a height of 0 the stacking check would also hold for labels lying on top of each other.
    ASSERT_GT(h1, 0);
    EXPECT_FLOAT_EQ(second->position().y, first->position().y - h1);
    // The labels touch without a gap, so the heights add up, while the width is that of the widest
    // label.
    EXPECT_FLOAT_EQ(tip->myRect().size.height, h1 + h2);
    EXPECT_FLOAT_EQ(tip->myRect().size.width, std::max(first->getContentSize().width, second->getContentSize().width));
}

// The defaults of plain runs can be set after creation; a label with a text lays it out again.
TEST_F(HTMLLabelTTFTest, FontSettersChangeThePlainRuns) {
    HTMLLabelTTF* l = HTMLLabelTTF::create();
    EXPECT_EQ(l->getFontName(), "Helvetica");
    // The label has no text yet, so the setters only store their values; the setString further
    // down is what applies them to runs.
    l->setFontName("Serif");
    l->setFontSize(30);
    l->setFontColor(Rgb(10, 20, 30));
    EXPECT_EQ(l->getFontName(), "Serif");
    EXPECT_EQ(l->getFontSize(), 30);
    EXPECT_TRUE(sameRgb(l->getFontColor(), Rgb(10, 20, 30)));
    l->setString("a<x size='9' color='ff0000'>b</>c");
    ASSERT_EQ(l->runTexts().size(), 3u);
    EXPECT_EQ(l->runFonts()[0], "Serif");
    EXPECT_EQ(l->runSizes()[0], 30);
    EXPECT_TRUE(sameRgb(l->runColors()[0], Rgb(10, 20, 30)));

    const float tall = l->getContentSize().height;
    // The label now has a text, so each setter rebuilds the runs and pieces. A value given in a
    // tag wins over the default: "b" keeps 9 and red, but takes the new font because its tag names
    // none.
    l->setFontSize(12);
    EXPECT_EQ(l->runSizes()[0], 12);
    EXPECT_EQ(l->runSizes()[1], 9) << "a run's own size stays";
    EXPECT_LT(l->getContentSize().height, tall) << "laid out again";
    EXPECT_EQ(l->contentSize(), l->getContentSize());
    l->setFontColor(Rgb(1, 2, 3));
    auto* plain = dynamic_cast<TextLabel*>(kids(l)[0]);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(sameRgb(plain->color(), Rgb(1, 2, 3)));
    EXPECT_TRUE(sameRgb(kids(l)[1]->color(), kRed));
    l->setFontName("Helvetica");
    EXPECT_EQ(l->runFonts()[2], "Helvetica");
    EXPECT_EQ(static_cast<TextLabel*>(kids(l)[2])->fontName(), "Helvetica");
}

TEST_F(HTMLLabelTTFTest, BoundingBoxHangsDownFromThePosition) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("hello", "Helvetica", 20);
    const Size s = l->getContentSize();
    l->setPosition(10, 50);
    // Uneven scales show what scaling does to the box: the origin drops by the scaled height, 2 *
    // height, while the size keeps the unscaled width and height.
    l->setScale(1, 2);
    const Rect b = l->getBoundingBox();
    EXPECT_FLOAT_EQ(b.origin.x, 10);
    EXPECT_FLOAT_EQ(b.origin.y, 50 - s.height * 2);
    EXPECT_FLOAT_EQ(b.size.width, s.width);
    EXPECT_FLOAT_EQ(b.size.height, s.height);

    l->setAnchorPoint(Point(0.5f, 0.5f));
    // The corner is taken before the size changes. setContentSize stores a size without moving or
    // cutting the pieces, so the corner must be the same afterwards although the anchor is in the
    // middle.
    const Point drawnAt = blockTopLeft(l);
    l->setContentSize(Size(7, 9));  // stored only
    EXPECT_FLOAT_EQ(l->getContentSize().width, 7);
    EXPECT_FLOAT_EQ(blockTopLeft(l).x, drawnAt.x) << "the block stays where it was drawn";
    EXPECT_FLOAT_EQ(blockTopLeft(l).y, drawnAt.y);
    EXPECT_EQ(kids(l).size(), 1u);
    l->setHorizontalAlignment(2);
    EXPECT_EQ(l->getHorizontalAlignment(), 2);
}

TEST_F(HTMLLabelTTFTest, BlackBackgroundDrawsAShiftedBlackCopyFirst) {
    HTMLLabelTTF* l = HTMLLabelTTF::create("ab<a color='ff0000' textoffset='3'>cd</>", "Helvetica", 20);
    l->setBlackbg(true);
    const auto k = kids(l);
    ASSERT_EQ(k.size(), 4u);
    // Children come in pairs, the copy at an even index and its text right after it, so the
    // coloured text is drawn over the black. The copy is 1 to the right and 1 down from its text,
    // with the text offset included: "cd" is at y -3 and its copy at -4.
    for (std::size_t i = 0; i < 4; i += 2) {
        auto* copy = static_cast<TextLabel*>(k[i]);
        auto* text = static_cast<TextLabel*>(k[i + 1]);
        EXPECT_EQ(copy->string(), text->string());
        EXPECT_TRUE(sameRgb(copy->color(), Rgb::black()));
        EXPECT_FLOAT_EQ(copy->position().x, text->position().x + 1);
        EXPECT_FLOAT_EQ(copy->position().y, text->position().y - 1);
    }
    EXPECT_TRUE(sameRgb(k[3]->color(), kRed));
    EXPECT_FLOAT_EQ(k[3]->position().y, -3);

    // Cut pieces get their copies too.
    l->setLimitSize(Size(measured("abc").width, 0));
    const auto r = kids(l);
    ASSERT_EQ(r.size() % 2, 0u);
    for (std::size_t i = 0; i < r.size(); i += 2) EXPECT_TRUE(sameRgb(r[i]->color(), Rgb::black()));

    l->setBlackbg(false);
    EXPECT_EQ(joinedPieces(l), "abcd");
}

TEST_F(HTMLLabelTTFTest, LinkRunHasUnderlineAndOpensItsTargetOnTouchEnd) {
    std::vector<std::string> opened;
    // The handler writes to a local vector by reference, so it may not outlive this test. It is
    // cleared near the end and again in TearDown, which also covers an early return from an
    // ASSERT.
    LinkLabel::setUrlHandler([&](const std::string& t) { opened.push_back(t); });
    HTMLLabelTTF* l = HTMLLabelTTF::create(
        "see <a line='2' lineoffset='1' href='help/page' color='00ff00'>help</>", "Helvetica", 20);
    l->setPosition(100, 500);
    scene->addChild(l);
    stepFrames(1);

    const auto k = kids(l);
    ASSERT_EQ(k.size(), 2u);
    auto* link = dynamic_cast<LinkLabel*>(k[1]);
    ASSERT_NE(link, nullptr);
    const Size s = measured("help");
    EXPECT_FLOAT_EQ(link->contentSize().width, s.width);
    EXPECT_EQ(link->target(), "help/page");
    // lineoffset gives the height of the underline above the link's bottom and line its thickness,
    // here 1 and 2. It is as wide as the text and takes the run's colour.
    EXPECT_FLOAT_EQ(link->underline()->position().y, 1);
    EXPECT_FLOAT_EQ(link->underline()->contentSize().height, 2);
    EXPECT_FLOAT_EQ(link->underline()->contentSize().width, s.width);
    EXPECT_TRUE(sameRgb(link->underline()->color(), Rgb(0, 255, 0)));

    auto& touches = TouchDispatcher::instance();
    // The link starts after "see ", space included, and the label's top is at y 500, so half the
    // text height below that is the middle of the row.
    const float left = 100 + measured("see ").width;
    // Outside: not claimed, nothing opened.
    touches.touchBegan(Point(left - 5, 500 - s.height / 2));
    // A touch that is not claimed at its start cannot open the link at its end, so the claim is
    // what decides, not where the finger lifts alone.
    EXPECT_EQ(touches.claimerCount(), 0u);
    touches.touchEnded(Point(left - 5, 500 - s.height / 2));
    EXPECT_TRUE(opened.empty());
    // Inside: claimed, opened when it ends.
    touches.touchBegan(Point(left + s.width / 2, 500 - s.height / 2));
    EXPECT_EQ(touches.claimerCount(), 1u);
    // Nothing may open on the touch down; the target is passed on when the claimed touch ends.
    EXPECT_TRUE(opened.empty());
    touches.touchEnded(Point(left + s.width / 2, 500 - s.height / 2));
    EXPECT_EQ(opened, std::vector<std::string>{"help/page"});

    // Without a handler a touched link does nothing.
    LinkLabel::setUrlHandler(nullptr);
    // This point is inside the link, 1 in from its left and top edges, so the touch reaches it and
    // only the missing handler keeps the count at 1.
    touches.touchBegan(Point(left + 1, 500 - 1));
    touches.touchEnded(Point(left + 1, 500 - 1));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HTMLLabelTTFTest, DrawnLabelShowsColoursPictureAndLink) {
    loadPictures();
    HTMLLabelTTF* l = HTMLLabelTTF::create(
        "Red <a color='ff3030'>fire</> and <a color='30a0ff'>water</> beads <p img='gem.png' size='20'></> "
        "then <a line='2' href='x' color='ffd000'>read more</> about them",
        "Helvetica", 20);
    // With the position at (10, 190) and a width of 230, the block has a margin of 10 at the left,
    // right and top of the 250 x 200 image.
    l->setLimitSize(Size(230, 0));
    l->setPosition(10, 190);
    Image img = drawNode(l, 250, 200, Rgba(30, 30, 30, 255));
    // The test needs a writable /tmp, since a failed save ends it before the pixels are counted.
    ASSERT_TRUE(img.savePng("/tmp/htmllabel.png"));

    int red = 0, blue = 0, gem = 0, gold = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Rgba c = img.colorAt(x, y);
            // The limits are loose because smoothed glyph edges mix with the background, yet no
            // pixel can count twice. The two blues are told apart by green: "water" has 160 and
            // needs over 120, the gem has 80 and must stay under 100. White text and the dark
            // background match none of the four.
            if (c.r > 200 && c.g < 90 && c.b < 90) ++red;
            if (c.b > 200 && c.r < 90 && c.g > 120) ++blue;
            if (c.b > 200 && c.r < 60 && c.g < 100) ++gem;
            if (c.r > 200 && c.g > 170 && c.b < 60) ++gold;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    // A full 25 x 25 picture covers 625 pixels, so the bound leaves ample room for blended edges.
    EXPECT_GT(gem, 100);   // the picture, scaled to 25 x 25
    EXPECT_GT(gold, 60);   // link text and its underline
    EXPECT_GE(rowTops(l).size(), 3u);
}

}  // namespace
}  // namespace lune::test
