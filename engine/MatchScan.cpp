#include "MatchScan.h"

#include "Parallel.h"
#include "SuffixArray.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

namespace twinscope {

namespace {

// A threshold below 2 would record single lines (1) or zero-length "runs" at
// every difference (0 and below); neither is a duplicate, so both scans take
// such a threshold as 2.
int EffectiveThresholdLess1(int thresholdLess1) {
    return std::max(thresholdLess1, 1);
}

void AppendPair(std::string& indicator, int a, int b) {
    // Two 11-byte numbers, the comma and the colon fit with room to spare.
    char first[16];
    char second[16];
    char* firstEnd = std::to_chars(first, first + sizeof first, a).ptr;
    char* secondEnd = std::to_chars(second, second + sizeof second, b).ptr;
    if (!indicator.empty()) {
        indicator.push_back(':');
    }
    indicator.append(first, firstEnd);
    indicator.push_back(',');
    indicator.append(second, secondEnd);
}

// Range minimum over the LCP array in linear memory: a sparse table over the
// minima of fixed blocks, and a direct scan inside the (at most two) partial
// blocks of a query.
class RangeMin {
public:
    explicit RangeMin(const std::vector<int>& values) : values_(values) {
        const int n = static_cast<int>(values.size());
        const int blocks = (n + kBlock - 1) / kBlock;
        std::vector<int> level(blocks);
        for (int b = 0; b < blocks; ++b) {
            const int from = b * kBlock;
            const int to = std::min(from + kBlock, n);
            level[b] = *std::min_element(values.begin() + from, values.begin() + to);
        }
        table_.push_back(std::move(level));
        for (int width = 2; width <= blocks; width *= 2) {
            const std::vector<int>& prev = table_.back();
            std::vector<int> cur(blocks - width + 1);
            for (int b = 0; b + width <= blocks; ++b) {
                cur[b] = std::min(prev[b], prev[b + width / 2]);
            }
            table_.push_back(std::move(cur));
        }
    }

    // Minimum of values[from..to], both inclusive, from <= to.
    int Query(int from, int to) const {
        const int fromBlock = from / kBlock;
        const int toBlock = to / kBlock;
        if (fromBlock == toBlock) {
            return Scan(from, to);
        }
        int result = std::min(Scan(from, (fromBlock + 1) * kBlock - 1), Scan(toBlock * kBlock, to));
        if (fromBlock + 1 < toBlock) {
            const int first = fromBlock + 1;
            const int count = toBlock - first;
            int level = 0;
            while ((2 << level) <= count) {
                ++level;
            }
            const std::vector<int>& row = table_[level];
            result = std::min({result, row[first], row[toBlock - (1 << level)]});
        }
        return result;
    }

private:
    static constexpr int kBlock = 32;

    int Scan(int from, int to) const {
        return *std::min_element(values_.begin() + from, values_.begin() + to + 1);
    }

    const std::vector<int>& values_;
    std::vector<std::vector<int>> table_;
};

// Suffix-array positions per piece of the parallel group scan, at least.
constexpr int kScanPiece = 1 << 15;
// Runs per piece of the indicator strings written in parallel, at most.
constexpr std::size_t kIndicatorPiece = std::size_t{1} << 15;

struct Run {
    int length;
    int distance;
    int a;
};

// Sorts runs by (length, distance, a): stable counting sorts on 11-bit digits,
// least significant first, skipping digits above a field's largest value.
// Linear, where a comparison sort of millions of runs took a large share of
// the scan. Each pass counts and places on several threads, every thread its
// own stretch of the runs, the stretches in order, so each pass stays stable.
void SortRuns(std::vector<Run>& runs) {
    constexpr int kDigitBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    const std::size_t n = runs.size();
    const int threads = static_cast<int>(
        std::clamp<std::size_t>(n >> 16, 1, static_cast<std::size_t>(EngineJobs())));
    auto stretch = [&](int t) {
        return std::pair{n * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads),
                         n * (static_cast<std::size_t>(t) + 1) / static_cast<std::size_t>(threads)};
    };
    std::vector<Run> buffer(n);
    std::vector<std::size_t> place(static_cast<std::size_t>(threads) * kBuckets);
    auto passes = [&](int Run::*field) {
        int largest = 0;
        for (const Run& r : runs) {
            largest = std::max(largest, r.*field);
        }
        for (int shift = 0; shift < 31 && (largest >> shift) != 0; shift += kDigitBits) {
            auto digit = [&](const Run& r) {
                return static_cast<std::size_t>(r.*field >> shift) & (kBuckets - 1);
            };
            ParallelFor(threads, threads, [&](int t) {
                std::size_t* count = place.data() + static_cast<std::size_t>(t) * kBuckets;
                std::fill(count, count + kBuckets, 0);
                const auto [from, to] = stretch(t);
                for (std::size_t k = from; k < to; ++k) {
                    ++count[digit(runs[k])];
                }
            });
            std::size_t sum = 0;
            for (std::size_t d = 0; d < kBuckets; ++d) {
                for (int t = 0; t < threads; ++t) {
                    sum += std::exchange(place[static_cast<std::size_t>(t) * kBuckets + d], sum);
                }
            }
            ParallelFor(threads, threads, [&](int t) {
                std::size_t* next = place.data() + static_cast<std::size_t>(t) * kBuckets;
                const auto [from, to] = stretch(t);
                for (std::size_t k = from; k < to; ++k) {
                    buffer[next[digit(runs[k])]++] = runs[k];
                }
            });
            runs.swap(buffer);
        }
    };
    passes(&Run::a);
    passes(&Run::distance);
    passes(&Run::length);
}

}  // namespace

ScanResult ScanDiagonalsPlain(std::span<const int> classes, int thresholdLess1) {
    const int lineCount = static_cast<int>(classes.size());
    const int less1 = EffectiveThresholdLess1(thresholdLess1);
    ScanResult result;
    result.indicators.assign(lineCount, std::string());
    auto record = [&](int s, int i, int n) {
        result.maxMatch = std::max(result.maxMatch, n);
        AppendPair(result.indicators[n], s, s + i);
    };
    for (int i = 1; i < lineCount; ++i) {
        int n = 0;
        int s = 0;
        for (int j = 0; j <= lineCount - 1 - i; ++j) {
            if (classes[j] == classes[j + i]) {
                if (n == 0) {
                    s = j;
                }
                ++n;
            } else {
                if (n > less1) {
                    record(s, i, n);
                }
                n = 0;
            }
        }
        if (n > less1) {
            record(s, i, n);
        }
    }
    return result;
}

ScanResult ScanDiagonalsFast(std::span<const int> classes, int thresholdLess1) {
    // A run that the plain scan records is a pair (a, b = a + i) whose next
    // `window` classes agree and whose preceding classes differ (or a = 0); its
    // length is the longest common extension of the two positions. So:
    //
    // - Suffix array and LCP array over the classes. Positions whose first
    //   `window` classes agree are exactly the maximal stretches of the suffix
    //   array with LCP >= window: the grouping is exact, no hash and no
    //   verification step, and built in linear time (induced sorting).
    // - Each group is split by the class of the line before each position
    //   (a = 0 has its own "no line"). Pairs from two different subgroups are
    //   precisely the run starts; pairs within one subgroup are continuations
    //   of a run that starts earlier and are never visited. The work is the
    //   group size plus the number of runs, even for thousands of identical
    //   lines, where one group holds every position but only position 0 has a
    //   different predecessor.
    // - A run's length is a range minimum over the LCP array between the two
    //   ranks (block sparse table, linear memory). Extending directly would cost
    //   the run's length, which on a long stretch of one repeated line adds up
    //   to the plain scan's quadratic work.
    // - Runs are sorted by (length, distance, a) with a radix sort and written
    //   out; time and memory are O(lines + runs).
    const int lineCount = static_cast<int>(classes.size());
    const int less1 = EffectiveThresholdLess1(thresholdLess1);
    ScanResult result;
    result.indicators.assign(lineCount, std::string());
    // Two windows of less1 + 1 lines need less1 + 2 lines. Compared this way
    // round, the largest thresholds cannot overflow.
    if (lineCount - 1 <= less1) {
        return result;
    }
    const int window = less1 + 1;

    std::vector<int> s;
    const int alphabet = DenseClasses(classes, s);
    std::vector<int> sa;
    std::vector<int> rank;
    BuildSuffixArray(s, alphabet, sa, rank);
    const std::vector<int> lcp = BuildLcp(s, sa, rank);
    const RangeMin lcpMin(lcp);

    // The groups are independent: pieces of the suffix array that begin at
    // a group's start go to several threads, each with runs of its own.
    std::vector<int> starts{0};
    for (int j = 1; j < lineCount; ++j) {
        if (lcp[j] < window && j - starts.back() >= kScanPiece) {
            starts.push_back(j);
        }
    }
    starts.push_back(lineCount);
    const int pieces = static_cast<int>(starts.size()) - 1;
    std::vector<std::vector<Run>> pieceRuns(static_cast<std::size_t>(pieces));
    ParallelFor(pieces, EngineJobs(), [&](int piece) {
        std::vector<Run>& runs = pieceRuns[static_cast<std::size_t>(piece)];
        std::vector<std::pair<int, int>> members;  // (class before, position)
        const int pieceEnd = starts[static_cast<std::size_t>(piece) + 1];
        for (int begin = starts[static_cast<std::size_t>(piece)]; begin < pieceEnd;) {
            int end = begin + 1;
            while (end < lineCount && lcp[end] >= window) {
                ++end;
            }
            // sa[begin..end) share their first `window` classes.
            if (end - begin >= 2) {
                members.clear();
                for (int j = begin; j < end; ++j) {
                    const int pos = sa[j];
                    members.emplace_back(pos == 0 ? -1 : s[pos - 1], pos);
                }
                std::sort(members.begin(), members.end());
                const int count = static_cast<int>(members.size());
                for (int first = 0; first < count;) {
                    int last = first + 1;
                    while (last < count && members[last].first == members[first].first) {
                        ++last;
                    }
                    // Pair this subgroup with every later one.
                    for (int x = first; x < last; ++x) {
                        for (int y = last; y < count; ++y) {
                            const int p = members[x].second;
                            const int q = members[y].second;
                            const int a = std::min(p, q);
                            const int b = std::max(p, q);
                            const int ra = std::min(rank[p], rank[q]);
                            const int rb = std::max(rank[p], rank[q]);
                            runs.push_back(Run{lcpMin.Query(ra + 1, rb), b - a, a});
                        }
                    }
                    first = last;
                }
            }
            begin = end;
        }
    });
    std::size_t total = 0;
    for (const auto& part : pieceRuns) {
        total += part.size();
    }
    std::vector<Run> runs;
    runs.reserve(total);
    for (auto& part : pieceRuns) {
        runs.insert(runs.end(), part.begin(), part.end());
        part = {};
    }

    SortRuns(runs);
    // The indicator strings, written in pieces of at most kIndicatorPiece runs
    // of one length on several threads, then each length's pieces joined.
    struct IndicatorPiece {
        std::size_t from;
        std::size_t to;
        std::string text;
    };
    std::vector<IndicatorPiece> indicatorPieces;
    for (std::size_t from = 0; from < runs.size();) {
        std::size_t to = from + 1;
        while (to < runs.size() && to - from < kIndicatorPiece &&
               runs[to].length == runs[from].length) {
            ++to;
        }
        indicatorPieces.push_back({from, to, {}});
        from = to;
    }
    ParallelFor(static_cast<int>(indicatorPieces.size()), EngineJobs(), [&](int k) {
        IndicatorPiece& piece = indicatorPieces[static_cast<std::size_t>(k)];
        for (std::size_t r = piece.from; r < piece.to; ++r) {
            AppendPair(piece.text, runs[r].a, runs[r].a + runs[r].distance);
        }
    });
    for (IndicatorPiece& piece : indicatorPieces) {
        std::string& indicator = result.indicators[runs[piece.from].length];
        if (indicator.empty()) {
            indicator = std::move(piece.text);
        } else {
            indicator += ':';
            indicator += piece.text;
        }
    }
    if (!runs.empty()) {
        result.maxMatch = runs.back().length;
    }
    return result;
}

}  // namespace twinscope
