#include "engine/internal/MatchScan.h"

#include "engine/Errors.h"
#include "engine/WorkerPool.h"
#include "engine/internal/Parallel.h"
#include "engine/internal/SuffixArray.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <tuple>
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
void SortRuns(std::vector<Run>& runs, int jobs) {
    // A few runs sort faster by comparison than through 2048 buckets a pass;
    // the key is the whole run, so both orders are the same.
    if (runs.size() < 4096) {
        std::sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) {
            return std::tie(x.length, x.distance, x.a) < std::tie(y.length, y.distance, y.a);
        });
        return;
    }
    constexpr int kDigitBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    const std::size_t n = runs.size();
    const int threads =
        static_cast<int>(std::clamp<std::size_t>(n >> 16, 1, static_cast<std::size_t>(jobs)));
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
    auto record = [&](int s, int i, int n) {
        result.maxMatch = std::max(result.maxMatch, n);
        if (static_cast<std::size_t>(n) >= result.indicators.size()) {
            result.indicators.resize(static_cast<std::size_t>(n) + 1);
        }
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

ScanResult ScanDiagonalsFast(std::span<const int> classes, int thresholdLess1, int jobs) {
    jobs = std::max(jobs, 1);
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
    // Two windows of less1 + 1 lines need less1 + 2 lines. Compared this way
    // round, the largest thresholds cannot overflow.
    if (lineCount - 1 <= less1) {
        return result;
    }
    const int window = less1 + 1;

    const RepeatIndex index = BuildRepeatIndex(classes, window);
    const int m = static_cast<int>(index.kept.size());
    if (m == 0) {
        return result;
    }
    const std::vector<int>& s = index.classes;
    const std::vector<int>& kept = index.kept;
    const std::vector<int>& sa = index.sa;
    const std::vector<int>& lcp = index.lcp;
    const RangeMin lcpMin(lcp);

    // Every group's members in order of the class before them in the list,
    // side by side. A member pairs with the members from the end of its
    // subgroup (the members with the same class before) to the end of its
    // group; those are its runs.
    struct Member {
        int before;  // class of the list line before, -1 for none
        int line;    // list position
        int rank;    // rank of its suffix in the index
        bool operator<(const Member& o) const {
            return before != o.before ? before < o.before : line < o.line;
        }
    };
    struct Members {
        std::vector<Member> member;
        std::vector<int> subgroupEnd;
        std::vector<int> groupEnd;
    };

    // Collected on several threads, in pieces of the suffix array that begin
    // at a group's start.
    std::vector<int> starts{0};
    for (int j = 1; j < m; ++j) {
        if (lcp[j] < window && j - starts.back() >= kScanPiece) {
            starts.push_back(j);
        }
    }
    starts.push_back(m);
    const int pieces = static_cast<int>(starts.size()) - 1;
    std::vector<Members> pieceMembers(static_cast<std::size_t>(pieces));
    ParallelFor(pieces, jobs, [&](int piece) {
        Members& g = pieceMembers[static_cast<std::size_t>(piece)];
        const int pieceEnd = starts[static_cast<std::size_t>(piece) + 1];
        for (int begin = starts[static_cast<std::size_t>(piece)]; begin < pieceEnd;) {
            int end = begin + 1;
            while (end < m && lcp[end] >= window) {
                ++end;
            }
            // sa[begin..end) share their first `window` classes.
            if (end - begin >= 2) {
                const auto first = static_cast<int>(g.member.size());
                for (int j = begin; j < end; ++j) {
                    const int line = kept[static_cast<std::size_t>(sa[j])];
                    g.member.push_back({line == 0 ? -1 : s[line - 1], line, j});
                }
                const int last = static_cast<int>(g.member.size());
                std::sort(g.member.begin() + first, g.member.end());
                g.groupEnd.resize(static_cast<std::size_t>(last), last);
                g.subgroupEnd.resize(static_cast<std::size_t>(last));
                for (int stop = last; stop > first;) {
                    int from = stop - 1;
                    while (from > first && g.member[from - 1].before == g.member[stop - 1].before) {
                        --from;
                    }
                    std::fill(g.subgroupEnd.begin() + from, g.subgroupEnd.begin() + stop, stop);
                    stop = from;
                }
            }
            begin = end;
        }
    });
    Members all;
    // The pieces side by side in one list, each copied on its own thread;
    // firstRun[x] counts the runs of the members before x.
    std::vector<std::size_t> pieceStart(static_cast<std::size_t>(pieces) + 1, 0);
    for (std::size_t p = 0; p < pieceMembers.size(); ++p) {
        pieceStart[p + 1] = pieceStart[p] + pieceMembers[p].member.size();
    }
    const std::size_t memberCount = pieceStart.back();
    all.member.resize(memberCount);
    all.subgroupEnd.resize(memberCount);
    all.groupEnd.resize(memberCount);
    std::vector<std::size_t> firstRun(memberCount + 1, 0);
    std::vector<std::size_t> pieceRuns(static_cast<std::size_t>(pieces) + 1, 0);
    ParallelFor(pieces, jobs, [&](int piece) {
        const auto p = static_cast<std::size_t>(piece);
        Members& g = pieceMembers[p];
        const std::size_t base = pieceStart[p];
        std::copy(g.member.begin(), g.member.end(),
                  all.member.begin() + static_cast<std::ptrdiff_t>(base));
        std::size_t runs = 0;
        for (std::size_t x = 0; x < g.member.size(); ++x) {
            all.subgroupEnd[base + x] = static_cast<int>(base) + g.subgroupEnd[x];
            all.groupEnd[base + x] = static_cast<int>(base) + g.groupEnd[x];
            runs += static_cast<std::size_t>(g.groupEnd[x] - g.subgroupEnd[x]);
            firstRun[base + x + 1] = runs;
        }
        pieceRuns[p + 1] = runs;
        g = {};
    });
    for (std::size_t p = 0; p < static_cast<std::size_t>(pieces); ++p) {
        pieceRuns[p + 1] += pieceRuns[p];
    }
    ParallelFor(pieces, jobs, [&](int piece) {
        const auto p = static_cast<std::size_t>(piece);
        for (std::size_t x = pieceStart[p] + 1; x <= pieceStart[p + 1]; ++x) {
            firstRun[x] += pieceRuns[p];
        }
    });

    // The runs go straight to their places in one array, written on several
    // threads in stretches of members with about equal numbers of runs.
    // Each run becomes a match line of some 50 bytes: past the limit the list
    // could not be held, so the scan says so before it takes the memory.
    if (firstRun[memberCount] > static_cast<std::size_t>(kMaxMatchLines)) {
        throw Error("The match list would hold " + std::to_string(firstRun[memberCount]) +
                    " lines, more than the " + std::to_string(kMaxMatchLines) +
                    " that can be listed; raise the threshold");
    }
    std::vector<Run> runs(firstRun[memberCount]);
    const std::size_t stretches = static_cast<std::size_t>(8 * jobs);
    std::vector<std::size_t> cut{0};
    for (std::size_t k = 1; k < stretches; ++k) {
        const std::size_t target = runs.size() * k / stretches;
        const auto x = static_cast<std::size_t>(
            std::lower_bound(firstRun.begin(), firstRun.end(), target) - firstRun.begin());
        if (x > cut.back() && x < memberCount) {
            cut.push_back(x);
        }
    }
    cut.push_back(memberCount);
    ParallelFor(static_cast<int>(cut.size()) - 1, jobs, [&](int k) {
        for (std::size_t x = cut[static_cast<std::size_t>(k)];
             x < cut[static_cast<std::size_t>(k) + 1]; ++x) {
            const Member& p = all.member[x];
            Run* out = runs.data() + firstRun[x];
            for (int y = all.subgroupEnd[x]; y < all.groupEnd[x]; ++y) {
                const Member& q = all.member[static_cast<std::size_t>(y)];
                const int ra = std::min(p.rank, q.rank);
                const int rb = std::max(p.rank, q.rank);
                *out++ = Run{lcpMin.Query(ra + 1, rb), std::abs(q.line - p.line),
                             std::min(p.line, q.line)};
            }
        }
    });
    all = {};

    SortRuns(runs, jobs);
    if (!runs.empty()) {
        result.maxMatch = runs.back().length;
        result.indicators.resize(static_cast<std::size_t>(result.maxMatch) + 1);
    }
    // The indicator strings, on several threads. A length's runs form one
    // segment, or several of kIndicatorPiece runs when there are more, which
    // are written apart and joined afterwards; batches of short segments go
    // to one thread together.
    struct Segment {
        std::size_t from;
        std::size_t to;
        int part;  // -1: all runs of its length, written in place; else its text in parts
    };
    std::vector<Segment> segments;
    std::vector<std::string> parts;
    for (std::size_t from = 0; from < runs.size();) {
        std::size_t end = from + 1;
        while (end < runs.size() && runs[end].length == runs[from].length) {
            ++end;
        }
        for (std::size_t cut = from; cut < end; cut += kIndicatorPiece) {
            const bool whole = end - from <= kIndicatorPiece;
            segments.push_back({cut, std::min(end, cut + kIndicatorPiece),
                                whole ? -1 : static_cast<int>(parts.size())});
            if (!whole) {
                parts.emplace_back();
            }
        }
        from = end;
    }
    std::vector<std::size_t> batches{0};  // first segment of each batch
    for (std::size_t k = 0, size = 0; k < segments.size(); ++k) {
        if (size >= kIndicatorPiece) {
            batches.push_back(k);
            size = 0;
        }
        size += segments[k].to - segments[k].from;
    }
    batches.push_back(segments.size());
    ParallelFor(static_cast<int>(batches.size()) - 1, jobs, [&](int batch) {
        for (std::size_t k = batches[static_cast<std::size_t>(batch)];
             k < batches[static_cast<std::size_t>(batch) + 1]; ++k) {
            const Segment& segment = segments[k];
            std::string& text = segment.part < 0 ? result.indicators[runs[segment.from].length]
                                                 : parts[static_cast<std::size_t>(segment.part)];
            for (std::size_t r = segment.from; r < segment.to; ++r) {
                AppendPair(text, runs[r].a, runs[r].a + runs[r].distance);
            }
        }
    });
    for (const Segment& segment : segments) {
        if (segment.part < 0) {
            continue;
        }
        std::string& indicator = result.indicators[runs[segment.from].length];
        if (!indicator.empty()) {
            indicator += ':';
        }
        std::string& text = parts[static_cast<std::size_t>(segment.part)];
        indicator += text;
        text = {};
    }
    return result;
}

}  // namespace twinscope
