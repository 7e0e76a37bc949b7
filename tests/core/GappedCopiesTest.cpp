// Gapped classes: pieces of one block joined across a few lines that differ,
// against a plain reference of the same rules and against what a gapped copy
// must be, on random sequences of line classes.
#include "core/GappedCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace twinscope {
namespace {

// The rules of core/GappedCopies.h, each as the plainest loop over every
// class and copy.
GappedJoin ReferenceJoin(const std::vector<CloneClass>& pieces, int maxGap,
                         const std::function<bool(const GappedClass&)>& keep,
                         const std::vector<int>& parts) {
    // Works in stages that build on each other: rank the usable pieces, link copies that follow
    // closely, keep at most one link into and one out of each class, walk the chains, then mark
    // the classes whose copies were all used up.
    GappedJoin out;
    out.absorbed.assign(pieces.size(), false);
    // Maps a rank to an index in pieces. Everything below counts in ranks; only g.pieces and
    // out.absorbed go back to the caller's indices.
    std::vector<int> order;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].length >= 2 && pieces[k].starts.size() >= 2)
            order.push_back(static_cast<int>(k));
    }
    // By first start, the longer class first on a tie: at start 5, a class of 8 lines ranks before
    // one of 3. The filter above guarantees that starts.front() exists.
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        const CloneClass& a = pieces[static_cast<std::size_t>(x)];
        const CloneClass& b = pieces[static_cast<std::size_t>(y)];
        return std::make_pair(a.starts.front(), -a.length) <
               std::make_pair(b.starts.front(), -b.length);
    });
    const auto piece = [&](int r) -> const CloneClass& {
        return pieces[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
    };
    const int count = static_cast<int>(order.size());
    using Pairs = std::vector<std::pair<int, int>>;
    std::map<std::pair<int, int>, Pairs> edges;  // (from, to) -> (fromCopy, toCopy)
    for (int r = 0; r < count; ++r) {
        // Each copy's candidates: by line, then class order, then copy.
        std::vector<std::vector<std::tuple<int, int, int>>> candidates;  // (to, gap, toCopy)
        for (const int s : piece(r).starts) {
            std::vector<std::tuple<int, int, int>>& mine = candidates.emplace_back();
            // Gap is the outer loop, so when the limit on links per copy cuts the list short, it
            // is the nearest links that stay, counted over all target classes together.
            for (int gap = 0; gap <= maxGap; ++gap) {
                for (int to = 0; to < count; ++to) {
                    for (std::size_t j = 0; j < piece(to).starts.size(); ++j) {
                        const int t = piece(to).starts[j];
                        if (to != r && t == s + piece(r).length + gap &&
                            parts[static_cast<std::size_t>(s)] ==
                                parts[static_cast<std::size_t>(t + piece(to).length - 1)] &&
                            mine.size() < static_cast<std::size_t>(kMaxLinksPerCopy))
                            mine.emplace_back(to, gap, static_cast<int>(j));
                    }
                }
            }
        }
        for (int to = 0; to < count; ++to) {
            Pairs pairs;
            // Copies of the target already given away. Two source copies may reach the same target
            // copy; the earlier one gets it, and the later one takes its next nearest or stays
            // without a partner.
            std::set<int> taken;
            bool broken = false;
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                std::vector<std::pair<int, int>> mine;  // (gap, toCopy)
                for (const auto& [t, gap, j] : candidates[i]) {
                    if (t == to)
                        mine.emplace_back(gap, j);
                }
                std::sort(mine.begin(), mine.end());
                for (const auto& [gap, j] : mine) {
                    if (taken.insert(j).second) {
                        pairs.emplace_back(static_cast<int>(i), j);
                        broken = broken || gap > 0;
                        break;
                    }
                }
            }
            // A link needs two pairs, since one pair repeats nothing, and a real gap in at least
            // one of them. Pairs that all touch with gap 0 form no link.
            if (pairs.size() >= 2 && broken)
                edges[{r, to}] = pairs;
        }
    }
    // Compares two links that share one end: more pairs win, then the longer piece at the other
    // end, then the lower rank there. The other ends always differ, so there is never a tie.
    const auto better = [&](const std::pair<int, int>& a, const std::pair<int, int>& b,
                            bool outgoing) {
        const int ea = outgoing ? a.second : a.first;
        const int eb = outgoing ? b.second : b.first;
        return std::make_tuple(edges[a].size(), piece(ea).length, -ea) >
               std::make_tuple(edges[b].size(), piece(eb).length, -eb);
    };
    // First each class picks its best link out, then each target picks the best of the links that
    // chose it. A class whose pick is turned down does not fall back to its second best. What
    // remains gives every class at most one successor and one predecessor, so the links form only
    // chains and closed loops.
    std::map<int, std::pair<int, int>> outOf;
    for (const auto& [key, pairs] : edges) {
        if (!outOf.count(key.first) || better(key, outOf[key.first], true))
            outOf[key.first] = key;
    }
    std::map<int, std::pair<int, int>> into;
    for (const auto& [from, key] : outOf) {
        if (!into.count(key.second) || better(key, into[key.second], false))
            into[key.second] = key;
    }
    std::map<int, std::pair<int, int>> next;
    std::set<int> hasPrev;
    for (const auto& [to, key] : into) {
        next[key.first] = key;
        hasPrev.insert(to);
    }
    std::set<std::pair<int, int>> used;  // (rank, copy)
    std::vector<std::pair<int, GappedClass>> found;
    // Takes copies as indices into each class's starts and turns them into line numbers for the
    // result. A group that keep refuses returns before used is touched, so its pieces are not
    // counted as absorbed on its account.
    const auto emit = [&](const std::vector<int>& classes,
                          const std::vector<std::vector<int>>& copies) {
        // The walk also calls this before it has gathered anything, with an empty list.
        if (classes.size() < 2)
            return;
        GappedClass g;
        for (const int r : classes) {
            g.pieces.push_back(order[static_cast<std::size_t>(r)]);
            g.lengths.push_back(piece(r).length);
        }
        for (const std::vector<int>& copy : copies) {
            std::vector<int>& starts = g.copies.emplace_back();
            for (std::size_t p = 0; p < copy.size(); ++p)
                starts.push_back(piece(classes[p]).starts[static_cast<std::size_t>(copy[p])]);
        }
        std::sort(g.copies.begin(), g.copies.end());
        if (!keep(g))
            return;
        for (const std::vector<int>& copy : copies) {
            for (std::size_t p = 0; p < copy.size(); ++p)
                used.emplace(classes[p], copy[p]);
        }
        found.emplace_back(classes.front(), g);
    };
    std::set<int> visited;
    const auto walk = [&](int first) {
        std::vector<int> classes;
        std::vector<std::vector<int>> copies;
        // The visited test ends the walk on a closed loop, which would otherwise go round forever.
        // Testing next.count first matters too, since next[c] on a missing key would add an empty
        // link.
        for (int c = first; next.count(c) && !visited.count(c);) {
            visited.insert(c);
            const Pairs& pairs = edges[next[c]];
            std::multiset<int> arrived;
            for (const std::vector<int>& copy : copies)
                arrived.insert(copy.back());
            std::multiset<int> leaving;
            for (const auto& pair : pairs)
                leaving.insert(pair.first);
            // The chain grows only if exactly the copies that arrived at this class also leave it.
            // If copies 0, 1 and 2 arrive but only 0 and 2 go on, the group ends here and a new
            // one starts with this same class, which then belongs to both.
            if (!classes.empty() && arrived == leaving) {
                for (std::vector<int>& copy : copies) {
                    // Equal multisets guarantee a match, and a source copy occurs only once in
                    // pairs, so each copy grows by exactly one entry.
                    for (const auto& [from, to] : pairs) {
                        if (from == copy.back()) {
                            copy.push_back(to);
                            break;
                        }
                    }
                }
                classes.push_back(next[c].second);
            } else {
                emit(classes, copies);
                classes = {c, next[c].second};
                copies.clear();
                for (const auto& [from, to] : pairs)
                    copies.push_back({from, to});
            }
            c = next[c].second;
        }
        emit(classes, copies);
    };
    // Chains are walked from their heads, because starting in the middle would cut them in two.
    // What is still unvisited afterwards lies on closed loops, which the second pass enters at
    // their lowest rank.
    for (int r = 0; r < count; ++r) {
        if (!hasPrev.count(r) && next.count(r))
            walk(r);
    }
    for (int r = 0; r < count; ++r) {
        if (!visited.count(r) && next.count(r))
            walk(r);
    }
    // No two groups share a first class, since each starts at a class the walk visits only once,
    // so the order is fully determined.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [rank, g] : found)
        out.classes.push_back(std::move(g));
    // A class is absorbed only if every one of its copies went into some kept group. With three
    // copies and two of them used, it stays. Pieces left out of the ranking keep their initial
    // false.
    for (int r = 0; r < count; ++r) {
        bool all = true;
        for (std::size_t i = 0; i < piece(r).starts.size(); ++i)
            all = all && used.count({r, static_cast<int>(i)});
        out.absorbed[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])] = all;
    }
    return out;
}

// What every gapped copy is, whatever the choices: pieces of equal lines in
// every copy, each at least 2 lines, gaps of 0..maxGap lines, not all of
// them 0 at any one junction, two distinct copies at least.
void ExpectGappedCopies(const std::vector<int>& lines, const GappedClass& g, int maxGap) {
    // Must stop here on failure, since the loop below reads copies.front().
    ASSERT_GE(g.copies.size(), 2u);
    ASSERT_GE(g.lengths.size(), 2u);
    EXPECT_EQ(std::set<std::vector<int>>(g.copies.begin(), g.copies.end()).size(), g.copies.size());
    for (std::size_t p = 0; p < g.lengths.size(); ++p) {
        EXPECT_GE(g.lengths[p], 2);
        // The first piece has no junction before it, so it counts as broken from the start.
        bool broken = p == 0;
        for (const std::vector<int>& copy : g.copies) {
            const std::vector<int>& model = g.copies.front();
            EXPECT_TRUE(std::equal(lines.begin() + model[p],
                                   lines.begin() + model[p] + g.lengths[p],
                                   lines.begin() + copy[p]));
            if (p > 0) {
                // With lengths 7 and 7 and a copy at 17 and 25, the gap is 25 - (17 + 7) = 1 line.
                const int gap = copy[p] - (copy[p - 1] + g.lengths[p - 1]);
                EXPECT_GE(gap, 0);
                EXPECT_LE(gap, maxGap);
                broken = broken || gap > 0;
            }
        }
        EXPECT_TRUE(broken) << "junction " << p << " is no gap in any copy";
    }
}

// Random sequences of few line classes, with copies of one stretch put in
// with a line or two changed, inserted or removed.
std::vector<int> RandomLines(std::mt19937& rng) {
    // Between 3 and 12 kinds of background lines, so that short runs repeat by chance as well.
    // Their values stay below 100, apart from those of the block.
    std::uniform_int_distribution<int> alphabet(0, 2 + static_cast<int>(rng() % 10));
    std::vector<int> lines(10 + rng() % 60);
    for (int& line : lines)
        line = alphabet(rng);
    std::vector<int> block(4 + rng() % 10);
    for (int& line : block)
        line = 100 + static_cast<int>(rng() % 30);
    for (int copy = 0, copies = 2 + static_cast<int>(rng() % 3); copy < copies; ++copy) {
        std::vector<int> edited = block;
        // Ranges from 1 to size - 2, so the first and last lines of the block are never the ones
        // edited. The block has at least 4 lines, which keeps the modulus above zero.
        const auto at = static_cast<std::ptrdiff_t>(1 + rng() % (block.size() - 2));
        switch (rng() % 4) {
            case 0:
                // Adding the copy number makes the new line different in each copy, so the edit
                // itself never matches.
                edited.insert(edited.begin() + at, 200 + copy);
                break;
            case 1:
                edited[static_cast<std::size_t>(at)] = 300 + copy;
                break;
            case 2:
                edited.erase(edited.begin() + at);
                break;
            default:
                break;
        }
        // Any position will do, even inside a copy put in earlier, which then is split by a longer
        // stretch.
        const auto where = static_cast<std::ptrdiff_t>(rng() % (lines.size() + 1));
        lines.insert(lines.begin() + where, edited.begin(), edited.end());
    }
    return lines;
}

TEST(GappedCopiesTest, MatchesThePlainReferenceOnRandomLines) {
    std::mt19937 rng(4242);
    int joined = 0;
    for (int round = 0; round < 600; ++round) {
        const std::vector<int> lines = RandomLines(rng);
        const std::vector<CloneClass> pieces = FindCloneClasses(lines, 1);
        // The cycles of 3 and 7 rounds have no common factor, so every gap limit meets every
        // minimum length.
        const int maxGap = 1 + round % 3;
        const int minLength = 2 + round % 7;
        const auto keep = [&](const GappedClass& g) { return g.Length() >= minLength; };
        // Parts as the files of a joined listing: a copy never spans two.
        std::vector<int> parts(lines.size());
        // Odd rounds start a new part at about one line in 40; even rounds leave the whole
        // sequence in part 0.
        for (std::size_t k = 1; k < parts.size(); ++k)
            parts[k] = parts[k - 1] + (round % 2 == 1 && rng() % 40 == 0);
        const GappedJoin fast =
            JoinGappedCopies(pieces, static_cast<int>(lines.size()), maxGap, keep, parts);
        const GappedJoin plain = ReferenceJoin(pieces, maxGap, keep, parts);
        ASSERT_EQ(fast.classes, plain.classes) << "round " << round;
        ASSERT_EQ(fast.absorbed, plain.absorbed) << "round " << round;
        // The run's step leaves the classes that nothing took in whole.
        std::vector<CloneClass> left;
        // Unabsorbed pieces shorter than minLength are left out too: they were only searched for
        // as material for joining.
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].length >= minLength && !plain.absorbed[k])
                left.push_back(pieces[k]);
        }
        // TakeGappedClasses changes the list it is given, so it works on a copy and pieces stays
        // as the input of both joins.
        std::vector<CloneClass> found = pieces;
        const std::vector<GappedClass> taken = TakeGappedClasses(
            found, static_cast<int>(lines.size()), maxGap, minLength, 0, {}, parts);
        ASSERT_EQ(taken, plain.classes) << "round " << round;
        ASSERT_EQ(found, left) << "round " << round;
        for (const GappedClass& g : fast.classes) {
            ExpectGappedCopies(lines, g, maxGap);
            EXPECT_GE(g.Length(), minLength);
            for (const std::vector<int>& copy : g.copies)
                EXPECT_EQ(parts[static_cast<std::size_t>(copy.front())],
                          parts[static_cast<std::size_t>(copy.back() + g.lengths.back() - 1)]);
        }
        joined += static_cast<int>(fast.classes.size());
    }
    EXPECT_GT(joined, 300);  // the inputs do make gapped classes
}

TEST(GappedCopiesTest, ThreadsDoNotChangeTheJoin) {
    // Many random stretches one after another, each with its own lines, so
    // that the copies come to several pieces of work; and a budget case.
    std::mt19937 rng(777);
    std::vector<int> lines;
    for (int stretch = 0; stretch < 400; ++stretch) {
        // Line values stay below 1000, so the shift keeps stretches of different groups apart. The
        // shift comes round again every 50 stretches, so equal lines also occur far from each
        // other.
        for (const int line : RandomLines(rng))
            lines.push_back(line + 1000 * (stretch % 50));
    }
    const std::vector<CloneClass> pieces = FindCloneClasses(lines, 1);
    std::size_t copies = 0;
    for (const CloneClass& c : pieces)
        copies += c.starts.size();
    ASSERT_GT(copies, 20000u);  // enough for several pieces of work
    const auto keep = [](const GappedClass& g) { return g.Length() >= 5; };
    const auto n = static_cast<int>(lines.size());
    const GappedJoin one = JoinGappedCopies(pieces, n, 2, keep, {}, 1);
    EXPECT_FALSE(one.classes.empty());
    for (const int jobs : {2, 7, 16}) {
        const GappedJoin many = JoinGappedCopies(pieces, n, 2, keep, {}, jobs);
        EXPECT_EQ(many.classes, one.classes) << jobs << " jobs";
        EXPECT_EQ(many.absorbed, one.absorbed) << jobs << " jobs";
    }
    // Two kinds of lines again and again, enough to go over the budget, which must be noticed with
    // one job as with eight.
    std::vector<int> few(20000);
    for (int& line : few)
        line = static_cast<int>(rng() % 2);
    for (const int jobs : {1, 8}) {
        EXPECT_TRUE(JoinGappedCopies(FindCloneClasses(few, 1), static_cast<int>(few.size()), 9, {},
                                     {}, jobs)
                        .overBudget)
            << jobs << " jobs";
    }
}

TEST(GappedCopiesTest, ClassesOfAThresholdAreThoseOfTwoLinesAndMore) {
    // The run finds its pieces and its classes in one search at threshold 2.
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        const std::vector<int> lines = RandomLines(rng);
        const int threshold = 3 + round % 6;
        std::set<std::pair<int, std::vector<int>>> atThreshold;
        // The second argument is one less than the shortest length wanted, so 1 in the search
        // below means two lines or more.
        for (const CloneClass& c : FindCloneClasses(lines, threshold - 1))
            atThreshold.emplace(c.length, c.starts);
        std::set<std::pair<int, std::vector<int>>> fromTwo;
        for (const CloneClass& c : FindCloneClasses(lines, 1)) {
            if (c.length >= threshold)
                fromTwo.emplace(c.length, c.starts);
        }
        ASSERT_EQ(atThreshold, fromTwo) << "round " << round;
    }
}

TEST(GappedCopiesTest, LinesOfFewKindsAreNotJoinedAtAll) {
    // Two kinds of lines at random: every short run repeats everywhere, and
    // the links would grow with the square of the nesting. Past the budget
    // nothing is joined and every class stays.
    std::mt19937 rng(5);
    std::vector<int> lines(4000);
    for (int& line : lines)
        line = static_cast<int>(rng() % 2);
    std::vector<CloneClass> found = FindCloneClasses(lines, 1);
    const std::size_t before = found.size();
    const GappedJoin join = JoinGappedCopies(found, static_cast<int>(lines.size()), 9, {});
    EXPECT_TRUE(join.overBudget);
    EXPECT_TRUE(join.classes.empty());
    EXPECT_EQ(std::count(join.absorbed.begin(), join.absorbed.end(), true), 0);
    // The minimum of 2 lines is what the search already used, so no class is dropped for its
    // length and the count must stay the same.
    EXPECT_TRUE(TakeGappedClasses(found, static_cast<int>(lines.size()), 9, 2, 0, {}).empty());
    EXPECT_EQ(found.size(), before);
    // Code-like lines stay well below it.
    std::mt19937 again(6);
    const std::vector<int> code = RandomLines(again);
    EXPECT_FALSE(JoinGappedCopies(FindCloneClasses(code, 1), static_cast<int>(code.size()), 9, {})
                     .overBudget);
}

TEST(GappedCopiesTest, TakesWhatItJoinsOutOfTheClasses) {
    // A 14-line block twice, a line inserted in the middle of the second:
    // two 7-line pieces become one gapped class of 14 lines.
    std::vector<int> block(14);
    // The values 10 to 23 are all different, so nothing repeats inside the block itself.
    std::iota(block.begin(), block.end(), 10);
    std::vector<int> lines{1, 2};
    lines.insert(lines.end(), block.begin(), block.end());
    lines.push_back(3);
    lines.insert(lines.end(), block.begin(), block.begin() + 7);
    lines.push_back(99);
    lines.insert(lines.end(), block.begin() + 7, block.end());
    lines.push_back(4);
    struct Case {
        int maxGap;
        int minLength;
        int minTokens;
        std::size_t gapped;
        std::size_t classes;  // exact classes left of minLength lines or more
    };
    // With gap 0 the two 7-line pieces stay apart and both remain. At a minimum of 15 lines the
    // joined 14 are too few, and so are the pieces. With 15 tokens asked for, the join fails at
    // 14, but the pieces remain when 5 lines are enough and go when 8 are needed.
    for (const Case& c :
         {Case{2, 5, 0, 1, 0}, Case{1, 5, 0, 1, 0}, Case{0, 5, 0, 0, 2}, Case{2, 15, 0, 0, 0},
          Case{2, 5, 15, 0, 2}, Case{2, 8, 14, 1, 0}, Case{2, 8, 15, 0, 0}}) {
        std::vector<CloneClass> found = FindCloneClasses(lines, 1);
        const std::vector<GappedClass> gapped =
            TakeGappedClasses(found, static_cast<int>(lines.size()), c.maxGap, c.minLength,
                              c.minTokens, [](int, int length) { return length; });
        EXPECT_EQ(gapped.size(), c.gapped) << c.maxGap << " " << c.minLength << " " << c.minTokens;
        const auto longEnough = std::count_if(found.begin(), found.end(), [&](const CloneClass& k) {
            return k.length >= c.minLength;
        });
        EXPECT_EQ(static_cast<std::size_t>(longEnough), found.size());
        EXPECT_EQ(found.size(), c.classes) << c.maxGap << " " << c.minLength << " " << c.minTokens;
        if (!gapped.empty()) {
            EXPECT_EQ(gapped[0].lengths, (std::vector<int>{7, 7}));
            EXPECT_EQ(gapped[0].copies, (std::vector<std::vector<int>>{{2, 9}, {17, 25}}));
        }
    }
}

}  // namespace
}  // namespace twinscope
