#include "pdf/TextLayout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QRectF &box, std::ostream *os)
{
    *os << '(' << box.x() << ", " << box.y() << ' ' << box.width() << 'x' << box.height() << ')';
}

namespace
{

constexpr float body = 10; // the type size of running text
constexpr qreal margin = 50;

// A run of characters set from `x` on, the pen moving one em for a Chinese
// character and half an em for the rest. `boxWidth` is how much of that
// advance the boxes cover: a producer's wrong width table makes it less.
struct Run {
    QString text;
    qreal x = margin;
    qreal boxWidth = 1;
};

// One line as the extraction gives it: each character's box from the
// ascender to the descender, the line box around them all.
PlacedLine typeset(const QList<Run> &runs, qreal baseline, float size = body)
{
    PlacedLine line;
    for (const Run &run : runs) {
        qreal x = run.x;
        for (const char32_t c : run.text.toUcs4()) {
            const qreal advance = c >= 0x2E80 ? size : size / 2;
            const QRectF box(x, baseline - 0.8 * size, advance * run.boxWidth, size);
            line.chars.append({int(c), box, float(x), size});
            line.box |= box;
            x += advance;
        }
    }
    return line;
}

PlacedLine vertical(PlacedLine line)
{
    line.horizontal = false;
    return line;
}

// A page as wide as the lines' left margin mirrored on the right, unless
// the case gives its width.
QRectF pageFor(const QList<PlacedLine> &lines, qreal width)
{
    if (width == 0) {
        for (const PlacedLine &line : lines)
            width = std::max(width, line.box.right() + margin);
    }
    return QRectF(0, 0, width, 842);
}

struct LayoutCase {
    const char *name;
    QList<PlacedLine> lines;
    QString text;
    qreal pageWidth = 0;
};

class PageLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(PageLayout, ReadsTheLinesAsText)
{
    const LayoutCase &c = GetParam();
    const PdfTextPage page = layoutText(c.lines, pageFor(c.lines, c.pageWidth));
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(page.boxes.size(), page.text.size());
}

std::string caseName(const testing::TestParamInfo<LayoutCase> &info)
{
    return info.param.name;
}

// What lies between the characters of one line.
INSTANTIATE_TEST_SUITE_P(
    Gaps, PageLayout,
    testing::Values(
        LayoutCase{"LatinWordsAThirdOfAnEmApartGetASpace",
                   {typeset({{"Hello"}, {"world", margin + 25 + 3}}, 100)},
                   "Hello world"},
        LayoutCase{"LatinLettersATenthOfAnEmApartGetNone",
                   {typeset({{"Hel"}, {"lo", margin + 15 + 1}}, 100)},
                   "Hello"},
        LayoutCase{"ChineseSetSolidGetsNone", {typeset({{"混凝土"}}, 100)}, "混凝土"},
        // Justified Chinese is spread by up to half an em between characters:
        // still one word, though the boxes show a gap.
        LayoutCase{"ChineseSpreadByJustificationGetsNone",
                   {typeset({{"混"}, {"凝", margin + 14}, {"土", margin + 28}}, 100)},
                   "混凝土"},
        LayoutCase{"ChineseWordsAnEmApartGetASpace",
                   {typeset({{"混凝"}, {"土", margin + 20 + 10}}, 100)},
                   "混凝 土"},
        // A wrong width table ends the Chinese character's box half an em
        // early; the text the pen sets right after it is no new word.
        LayoutCase{"LatinRightAfterAHalfWidthChineseBoxGetsNone",
                   {typeset({{"梁", margin, 0.5}, {"C30", margin + 10}}, 100)},
                   "梁C30"},
        LayoutCase{"BlanksOfTheTextBecomeOneSpace", {typeset({{"a \u3000b"}}, 100)}, "a b"},
        LayoutCase{
            "ABlankAndAGapBecomeOneSpace", {typeset({{"a "}, {"b", margin + 15}}, 100)}, "a b"},
        LayoutCase{"TrailingBlanksAreDropped", {typeset({{"ab  "}}, 100)}, "ab"},
        LayoutCase{
            "VerticalTextGetsNoGaps", {vertical(typeset({{"a"}, {"b", margin + 30}}, 100))}, "ab"}),
    caseName);

// Separately extracted texts of one visual line.
INSTANTIATE_TEST_SUITE_P(
    SameBaseline, PageLayout,
    testing::Values(LayoutCase{"TableCellsBecomeOneLineInTheirOrder",
                               {typeset({{"梁"}}, 100), typeset({{"120", 200}}, 100),
                                typeset({{"二a", 350}}, 100)},
                               "梁 120 二a"},
                    LayoutCase{"ASmallerTextSlightlyLowerJoinsTheLine",
                               {typeset({{"C"}}, 100), typeset({{"30", margin + 5}}, 102, 7)},
                               "C30"},
                    LayoutCase{"TextHalfAnEmLowerIsALineOfItsOwn",
                               {typeset({{"梁"}}, 100), typeset({{"柱"}}, 105)},
                               "梁\n柱",
                               420}),
    caseName);

// Whether a line goes on with the paragraph above it.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, PageLayout,
    testing::Values(
        LayoutCase{"WrappedChineseJoinsWithNothing",
                   {typeset({{"混凝土结构构件的设计应根据建筑的使用功能"}}, 100),
                    typeset({{"合理选择结构方案。"}}, 115)},
                   "混凝土结构构件的设计应根据建筑的使用功能合理选择结构方案。"},
        LayoutCase{
            "WrappedLatinJoinsWithOneSpace",
            {typeset({{"The quick brown fox jumps over the"}}, 100), typeset({{"lazy dog."}}, 115)},
            "The quick brown fox jumps over the lazy dog."},
        LayoutCase{"ChineseWrappedBeforeLatinJoinsWithNothing",
                   {typeset({{"混凝土强度等级不应低于"}}, 100), typeset({{"C30。"}}, 115)},
                   "混凝土强度等级不应低于C30。"},
        LayoutCase{"AnIndentStartsAParagraph",
                   {typeset({{"混凝土结构构件的设计应根据"}}, 100),
                    typeset({{"合理选择结构方案。", margin + 20}}, 115)},
                   "混凝土结构构件的设计应根据\n合理选择结构方案。"},
        LayoutCase{"AShortLineEndsAParagraph",
                   {typeset({{"1 总则"}}, 100), typeset({{"混凝土结构构件的设计应根据"}}, 115)},
                   "1 总则\n混凝土结构构件的设计应根据"},
        // Without the mirrored margin, lines of one length look wrapped.
        LayoutCase{"LinesShortOfTheRightMarginStayApart",
                   {typeset({{"一、材料"}}, 100), typeset({{"二、设计"}}, 115)},
                   "一、材料\n二、设计",
                   420},
        LayoutCase{"ALargerTypeSizeStartsAParagraph",
                   {typeset({{"混凝土结构构件的设计"}}, 100, 14),
                    typeset({{"混凝土结构构件的设计应根据"}}, 120)},
                   "混凝土结构构件的设计\n混凝土结构构件的设计应根据"},
        LayoutCase{"ALineFourLinesBelowStartsAParagraph",
                   {typeset({{"混凝土结构构件的设计应根据"}}, 100),
                    typeset({{"合理选择结构方案。"}}, 140)},
                   "混凝土结构构件的设计应根据\n合理选择结构方案。"},
        // A table row reaches across the column but was never wrapped.
        LayoutCase{"ATableRowIsNotContinued",
                   {typeset({{"梁"}}, 100), typeset({{"120", 200}}, 100),
                    typeset({{"混凝土结构构件的设计应根据"}}, 115)},
                   "梁 120\n混凝土结构构件的设计应根据"},
        LayoutCase{"ALineOfBlanksIsNoParagraph",
                   {typeset({{"  "}}, 100), typeset({{"合理"}}, 115)},
                   "合理"}),
    caseName);

// Find, selection and copy take a character's place from its box by index,
// so the boxes must stay in step with the text, surrogate pairs, added
// spaces and line breaks included, and lie in page coordinates from the
// page box's corner.
TEST(TextLayout, GivesEachUtf16UnitOfTheTextItsCharactersBox)
{
    const QRectF pageBox(20, 30, 400, 600);
    const PlacedLine first = typeset({{"a b"}, {"c", margin + 20}}, 100);
    const PlacedLine cell = typeset({{QString::fromUcs4(U"\U00020000"), 200}}, 100);
    const PlacedLine next = typeset({{"d"}}, 140);
    const PdfTextPage page = layoutText({first, cell, next}, pageBox);

    ASSERT_EQ(page.text, QString::fromUcs4(U"a b c \U00020000\nd"));
    const auto onPage = [&](const PlacedChar &ch) { return ch.box.translated(-pageBox.topLeft()); };
    const QList<QRectF> expected{
        onPage(first.chars[0]),
        onPage(first.chars[1]), // a, the blank of the text
        onPage(first.chars[2]),
        QRectF(), // b, the space of the gap
        onPage(first.chars[3]),
        QRectF(), // c, the space between cells
        onPage(cell.chars[0]),
        onPage(cell.chars[0]), // both halves of the pair
        QRectF(),
        onPage(next.chars[0]), // the line break, d
    };
    EXPECT_EQ(page.boxes, expected);
}

} // namespace

namespace
{

// What the viewer's find and marks take for a hit: case and width aside,
// at the text's own places.
TEST(FindInText, IgnoresCaseAndWidthAtTheTextsOwnPlaces)
{
    const struct {
        const char *text;
        const char *needle;
        QList<PdfTextRange> hits;
    } cases[] = {
        {"不应低于C30，宜用c30", "C30", {{4, 3}, {10, 3}}},
        {"不应低于Ｃ３０。", "c30", {{4, 3}}},
        {"不应低于C30。", "Ｃ３０", {{4, 3}}},
        {"HRB400钢筋与ｈｒｂ４００钢筋", "Hrb400", {{0, 6}, {9, 6}}},
        {"混凝土　强度", "混凝土 强度", {{0, 6}}},
        {"C3 0", "C30", {}},
        {"aaa", "aa", {{0, 2}}},
        {"混凝土", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findInText(QString::fromUtf8(c.text), QString::fromUtf8(c.needle)), c.hits)
            << c.text << " / " << c.needle;
}

} // namespace
