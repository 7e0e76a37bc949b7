// Classes that repeat the places of another: left out when every copy lies
// in a different copy of one class that ranks above them, kept otherwise.
#include "core/CoveredClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace twinscope {
namespace {

// A run of tokens of length entries at each start.
CloneClassPlaces TokenRun(int length, const std::vector<int>& starts) {
    // Every field set here feeds the expected ranking, so a helper that leaves one out gets the
    // struct's own default for it.
    CloneClassPlaces c;
    c.length = length;
    // Tokens equal entries here, so a run of 50 counts as 50 tokens and length alone tells two
    // runs apart.
    c.tokens = length;
    c.tokenRun = true;
    for (const int start : starts) {
        ClonePlace copy;
        copy.firstEntry = start;
        c.copies.push_back(copy);
    }
    return c;
}

// An exact class of lines.
CloneClassPlaces Lines(int length, const std::vector<int>& starts) {
    // Built as a token run and then unmarked, so an exact class differs from TokenRun only in this
    // flag; tokens stays equal to length.
    CloneClassPlaces c = TokenRun(length, starts);
    c.tokenRun = false;
    return c;
}

// A gapped class: per copy, the start of each piece of the given lengths.
CloneClassPlaces Gapped(const std::vector<int>& lengths,
                        const std::vector<std::vector<int>>& copies) {
    CloneClassPlaces c;
    c.gapped = true;
    c.pieceLengths = lengths;
    // The length is the sum of the pieces without the gaps: {5, 6} gives 11, however far apart the
    // pieces start.
    for (const int length : lengths)
        c.length += length;
    for (const std::vector<int>& starts : copies) {
        ClonePlace copy;
        // The first piece must be listed first and starts must not be empty, since front() gives
        // the place where the copy begins.
        copy.firstEntry = starts.front();
        // Start p takes length p, so a copy may not list more starts than there are lengths. With
        // lengths {2, 4}, starts {100, 103} become the pieces (100, 2) and (103, 4), and entry 102
        // is the gap.
        for (std::size_t p = 0; p < starts.size(); ++p)
            copy.pieces.emplace_back(starts[p], lengths[p]);
        c.copies.push_back(copy);
    }
    return c;
}

// In the first case the run of 64 spans 0 to 63 and 1000 to 1063. The run of 50 spans 14 to 63 and
// 1000 to 1049, so each of its copies has a cover of its own and it goes, as does the run of 36.
TEST(CoveredClassesTest, LeavesOutWhatAnotherClassShowsAlready) {
    struct Case {
        const char* name;
        std::vector<CloneClassPlaces> classes;
        std::vector<int> kept;  // indices into classes, in order
    } cases[] = {
        {"a token run shifted by one entry of its table, inside the whole run's copies",
         {TokenRun(64, {0, 1000}), TokenRun(50, {14, 1000}), TokenRun(36, {28, 1000})},
         {0}},
        {"the cover listed after the class it covers",
         {TokenRun(50, {14, 1000}), TokenRun(64, {0, 1000})},
         {1}},
        {"a shorter run with a copy outside the longer run's copies stays",
         {TokenRun(64, {0, 1000}), TokenRun(50, {14, 2000})},
         {0, 1}},
        {"two copies inside one copy of the longer run stay: the repeat is the table's own",
         {TokenRun(64, {0, 1000}), TokenRun(20, {0, 30})},
         {0, 1}},
        {"more copies than the longer run has stay",
         {TokenRun(64, {0, 1000}), TokenRun(20, {0, 1000, 1030})},
         {0, 1}},
        {"a gapped class whose gap is the same line in every copy of an exact class",
         {Lines(7, {100, 200}), Gapped({2, 4}, {{100, 103}, {200, 203}})},
         {0}},
        {"an exact class of lines stays, inside any other",
         {Lines(10, {100, 200}), Lines(5, {102, 202}), Gapped({6, 6}, {{100, 107}, {200, 207}})},
         {0, 1, 2}},
        {"two gapped classes over one place set: the longer one",
         {Gapped({5, 6}, {{100, 107}, {200, 207}}), Gapped({6, 6}, {{100, 107}, {200, 207}})},
         {1}},
        {"a gapped class inside the copies of one as long: the wider one",
         {Gapped({5, 6}, {{100, 107}, {200, 208}}), Gapped({6, 5}, {{100, 107}, {200, 207}})},
         {0}},
        {"two gapped classes over one place set, as long and as gapped: the first",
         {Gapped({5, 6}, {{100, 106}, {200, 206}}), Gapped({6, 5}, {{100, 107}, {200, 207}})},
         {0}},
        {"a gapped class longer than the one whose copies contain it stays",
         {Gapped({6, 6}, {{100, 110}, {200, 210}}), Gapped({6, 7}, {{102, 109}, {202, 209}})},
         {0, 1}},
        {"a gapped class with a copy wider than every copy of the longer class stays",
         {Lines(20, {0, 100}), Gapped({4, 4}, {{2, 8}, {102, 125}})},
         {0, 1}},
        {"each copy takes the tightest cover that is left, the wide one first",
         {Gapped({5, 5}, {{0, 25}, {1, 7}}), Gapped({4, 4}, {{2, 7}, {3, 16}})},
         {0}},
        {"each copy takes the tightest cover that is left, the tight one first",
         {Gapped({5, 5}, {{0, 7}, {1, 26}}), Gapped({4, 4}, {{2, 7}, {3, 16}})},
         {0}},
    };
    for (Case& c : cases) {
        // The call changes its argument, so it works on a copy and c.classes stays whole for
        // building the expected list.
        std::vector<CloneClassPlaces> classes = c.classes;
        const std::size_t dropped = DropCoveredClasses(classes);
        std::vector<CloneClassPlaces> expected;
        for (const int k : c.kept)
            expected.push_back(c.classes[static_cast<std::size_t>(k)]);
        EXPECT_EQ(dropped, c.classes.size() - c.kept.size()) << c.name;
        EXPECT_EQ(classes.size(), expected.size()) << c.name;
        // A wrong count has been reported by now; going on would index past the end of the shorter
        // list.
        if (classes.size() != expected.size())
            continue;
        for (std::size_t k = 0; k < classes.size(); ++k) {
            EXPECT_EQ(classes[k].length, expected[k].length) << c.name << ", class " << k;
            EXPECT_EQ(classes[k].copies.front().firstEntry, expected[k].copies.front().firstEntry)
                << c.name << ", class " << k;
            // Pieces settle what length and start cannot: {5, 6} and {6, 5} both sum to 11 and
            // both begin at 100.
            EXPECT_EQ(classes[k].copies.front().pieces, expected[k].copies.front().pieces)
                << c.name << ", class " << k;
        }
    }
}

// Far more copies than are looked back at begin between the copy of a long
// run and that of the short one inside it.
TEST(CoveredClassesTest, FindsALongCoverPastManyCopiesBetween) {
    std::vector<CloneClassPlaces> classes = {TokenRun(2000, {0, 5000})};
    const int between = 4 * kMaxCoverLookBack;
    for (int k = 1; k <= between; ++k)
        classes.push_back(TokenRun(3, {k, 20000 + 10 * k}));
    // Both copies sit at the same offset in the long run. The offset plus 50 must not pass 2000,
    // so a much larger kMaxCoverLookBack needs a longer run above.
    classes.push_back(TokenRun(50, {between + 100, 5000 + between + 100}));
    EXPECT_EQ(DropCoveredClasses(classes), 1u);
    ASSERT_EQ(classes.size(), static_cast<std::size_t>(between) + 1);
    // The run of 50 was added last, so a class of length 3 at the back shows that it was the one
    // dropped.
    EXPECT_EQ(classes.back().length, 3);
}

}  // namespace
}  // namespace twinscope
