// The rules of the back and forward lists, as a table of short scripts:
// each step is a jump from a place, back or forward from a place, and the
// step's expected answer; the lists are checked after the last step.
#include "viewer/JumpHistory.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

// A place named by one letter: its standard is the letter's group (a-m: 1,
// n-z: 2), its page the letter's position, its top a tenth of that.
ViewPlace at(char name)
{
    const int page = name - 'a';
    return {name < 'n' ? 1 : 2, page, page / 10.0};
}

std::string names(const QList<ViewPlace> &places)
{
    std::string text;
    for (const ViewPlace &place : places)
        text += char('a' + place.page);
    return text;
}

struct Step {
    char op;     // 'j' jump from `place`, 'b' back from it, 'f' forward from it
    char place;  // '-' for no place (no standard shown)
    char answer; // the place back or forward shows; '-' none (for 'j', unused)
};

struct Case {
    const char *name;
    std::vector<Step> steps;
    std::string back;    // the back list after the steps, oldest first
    std::string forward; // the forward list, the next to go to last
};

const Case cases[] = {
    {"nothing to go back to", {{'b', 'a', '-'}, {'f', 'a', '-'}}, "", ""},
    {"a jump records where the view was", {{'j', 'a', 0}, {'j', 'b', 0}}, "ab", ""},
    {"back returns to the last place, forward goes again",
     {{'j', 'a', 0}, {'b', 'c', 'a'}, {'f', 'a', 'c'}},
     "a",
     ""},
    {"back twice, forward twice",
     {{'j', 'a', 0},
      {'j', 'b', 0},
      {'b', 'c', 'b'},
      {'b', 'b', 'a'},
      {'f', 'a', 'b'},
      {'f', 'b', 'c'},
      {'f', 'c', '-'}},
     "ab",
     ""},
    {"a new jump after going back drops the forward list",
     {{'j', 'a', 0}, {'j', 'b', 0}, {'b', 'c', 'b'}, {'j', 'b', 0}},
     "ab",
     ""},
    {"the place of the last entry is recorded once",
     {{'j', 'a', 0}, {'j', 'a', 0}, {'b', 'b', 'a'}},
     "",
     "b"},
    {"back without a standard shown keeps no forward place",
     {{'j', 'a', 0}, {'b', '-', 'a'}},
     "",
     ""},
    {"places of two standards in one list",
     {{'j', 'a', 0}, {'j', 'p', 0}, {'b', 'q', 'p'}, {'b', 'p', 'a'}},
     "",
     "qp"},
    {"forward after a back to the same place",
     {{'j', 'a', 0}, {'b', 'a', 'a'}, {'f', 'a', 'a'}},
     "a",
     ""},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class JumpHistoryRules : public ::testing::TestWithParam<Case>
{
};

TEST_P(JumpHistoryRules, Follow)
{
    const Case &c = GetParam();
    JumpHistory history;
    int index = 0;
    for (const Step &step : c.steps) {
        SCOPED_TRACE(index++);
        const std::optional<ViewPlace> from =
            step.place == '-' ? std::nullopt : std::optional(at(step.place));
        if (step.op == 'j') {
            history.recordJump(*from);
            continue;
        }
        const std::optional<ViewPlace> shown =
            step.op == 'b' ? history.goBack(from) : history.goForward(from);
        if (step.answer == '-')
            EXPECT_FALSE(shown);
        else
            EXPECT_EQ(shown, at(step.answer));
    }
    EXPECT_EQ(names(history.backList()), c.back);
    EXPECT_EQ(names(history.forwardList()), c.forward);
    EXPECT_EQ(history.canGoBack(), !c.back.empty());
    EXPECT_EQ(history.canGoForward(), !c.forward.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, JumpHistoryRules, ::testing::ValuesIn(cases),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

// A long reading session keeps the newest places, up to the limit.
TEST(JumpHistory, KeepsTheNewestPlacesUpToItsLimit)
{
    JumpHistory history;
    for (int page = 0; page < JumpHistory::kLimit + 20; ++page)
        history.recordJump({1, page, 0});
    ASSERT_EQ(history.backList().size(), JumpHistory::kLimit);
    EXPECT_EQ(history.backList().first().page, 20);
    EXPECT_EQ(history.goBack(std::nullopt)->page, JumpHistory::kLimit + 19);
}

// The exact place comes back, the point below the page's top included.
TEST(JumpHistory, ReturnsTheExactPlace)
{
    JumpHistory history;
    const ViewPlace place{7, 12, 345.5};
    history.recordJump(place);
    EXPECT_EQ(history.goBack(ViewPlace{7, 3, 0}), place);
    EXPECT_EQ(history.goForward(place), (ViewPlace{7, 3, 0}));
}

} // namespace
