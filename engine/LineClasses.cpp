// Line classes: equal comparable texts get equal class numbers, numbered in
// byte order of the texts.

#include "engine/internal/LineClasses.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <numeric>

#include "engine/DupDetector.h"
#include "engine/Text.h"
#include "engine/internal/Parallel.h"

namespace twinscope {

namespace {

// Ranges this small are sorted by comparing their texts whole: fewer passes
// than 8 bytes at a time when a few texts share a long prefix.
constexpr std::size_t kCompareWhole = 16;

// The 8 bytes of text from offset depth on, zero-padded, as one number whose
// order is the unsigned byte order.
std::uint64_t KeyAt(std::string_view text, std::size_t depth) {
    unsigned char bytes[8] = {};
    // An empty view may hold no pointer at all, which memcpy must not get.
    if (const std::size_t n = std::min<std::size_t>(text.size() - depth, 8); n > 0)
        std::memcpy(bytes, text.data() + depth, n);
    std::uint64_t key = 0;
    for (const unsigned char b : bytes)
        key = key << 8 | b;
    return key;
}

// A text's place in one pass: its key, and how many bytes it has from depth
// on, where 9 stands for "more than 8". Among texts with the same key, one
// that ends inside the key is a prefix of every longer one, so ordering by
// (key, tail) is the byte order except within a group of equal key and tail
// 9, which the next pass orders by the next 8 bytes.
struct Keyed {
    std::uint64_t key;
    std::uint32_t tail;
    int id;
};

// Positions 0..n-1 put in order of their buckets, in increasing order within
// each: counted in pieces on up to jobs threads, then each piece placing its
// own from offsets of its own, so that the order never depends on the
// threads. bucketOf(i) is called twice for each position; placed gets
// value(i) for each. Returns where each bucket starts (buckets + 1 entries).
template <typename BucketOf, typename Value>
std::vector<std::size_t> PlaceByBucket(std::size_t n, std::size_t buckets, int jobs,
                                       BucketOf bucketOf, Value value, std::vector<int>& placed) {
    constexpr std::size_t kPiece = std::size_t{1} << 15;
    const std::size_t pieces = (n + kPiece - 1) / kPiece;
    std::vector<std::size_t> at(pieces * buckets, 0);  // [piece][bucket]
    ParallelFor(static_cast<int>(pieces), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        std::size_t* counts = at.data() + static_cast<std::size_t>(piece) * buckets;
        for (std::size_t i = begin; i < std::min(n, begin + kPiece); ++i)
            ++counts[bucketOf(i)];
    });
    std::vector<std::size_t> start(buckets + 1, 0);
    std::size_t running = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        start[b] = running;
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            const std::size_t count = at[piece * buckets + b];
            at[piece * buckets + b] = running;
            running += count;
        }
    }
    start[buckets] = running;
    placed.resize(n);
    ParallelFor(static_cast<int>(pieces), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        std::size_t* next = at.data() + static_cast<std::size_t>(piece) * buckets;
        for (std::size_t i = begin; i < std::min(n, begin + kPiece); ++i)
            placed[next[bucketOf(i)]++] = value(i);
    });
    return start;
}

template <typename Texts>
void SortTextsByBytes(const Texts& texts, std::vector<int>& ids, int jobs);

template <typename Texts>
std::vector<int> ClassBySorting(const Texts& texts, int jobs) {
    std::vector<int> ids(texts.size());
    std::iota(ids.begin(), ids.end(), 0);
    SortTextsByBytes(texts, ids, jobs);
    std::vector<int> classes(texts.size(), 0);
    int running = 0;
    for (std::size_t p = 1; p < ids.size(); ++p) {
        const auto here = static_cast<std::size_t>(ids[p]);
        if (texts[here] != texts[static_cast<std::size_t>(ids[p - 1])])
            ++running;
        classes[here] = running;
    }
    return classes;
}

}  // namespace

std::uint64_t StandardTextHash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

std::size_t DefaultProbeBudget(std::size_t n) {
    return 16 * n + 4096;
}

namespace {

template <typename Texts>
void SortSpanByBytes(const Texts& texts, std::span<int> ids) {
    // Most significant 8 bytes first, ranges of equal prefixes on a work list
    // rather than the call stack: a long line can need many passes.
    struct Range {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };
    std::vector<Keyed> keyed(ids.size());
    std::vector<Range> todo{{0, ids.size(), 0}};
    auto text = [&](int id) { return texts[static_cast<std::size_t>(id)]; };
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        if (r.end - r.begin <= kCompareWhole) {
            std::sort(ids.begin() + static_cast<std::ptrdiff_t>(r.begin),
                      ids.begin() + static_cast<std::ptrdiff_t>(r.end), [&](int a, int b) {
                          return text(a).substr(r.depth) < text(b).substr(r.depth);
                      });
            continue;
        }
        for (std::size_t k = r.begin; k < r.end; ++k) {
            const std::string_view t = text(ids[k]);
            keyed[k] = {KeyAt(t, r.depth),
                        static_cast<std::uint32_t>(std::min<std::size_t>(t.size() - r.depth, 9)),
                        ids[k]};
        }
        const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(r.begin);
        const auto last = keyed.begin() + static_cast<std::ptrdiff_t>(r.end);
        std::sort(first, last, [](const Keyed& a, const Keyed& b) {
            return a.key != b.key ? a.key < b.key : a.tail < b.tail;
        });
        for (std::size_t k = r.begin; k < r.end;) {
            std::size_t group = k + 1;
            while (group < r.end && keyed[group].key == keyed[k].key &&
                   keyed[group].tail == keyed[k].tail)
                ++group;
            for (std::size_t g = k; g < group; ++g)
                ids[g] = keyed[g].id;
            if (group - k >= 2 && keyed[k].tail == 9)
                todo.push_back({k, group, r.depth + 8});
            k = group;
        }
    }
}

template <typename Texts>
void SortTextsByBytes(const Texts& texts, std::vector<int>& ids, int jobs) {
    const std::size_t n = ids.size();
    if (jobs <= 1 || n < (std::size_t{1} << 16)) {
        SortSpanByBytes(texts, ids);
        return;
    }
    // Many texts: a sample sort. Splitters taken from a sorted sample cut the
    // texts into buckets of about equal size whatever bytes they share (code
    // lines mostly begin with the same blanks), and the buckets are sorted on
    // several threads. A text equal to a splitter goes after it, so equal
    // texts share a bucket.
    auto text = [&](int id) { return texts[static_cast<std::size_t>(id)]; };
    const std::size_t buckets = std::min<std::size_t>(8 * static_cast<std::size_t>(jobs), 1024);
    constexpr std::size_t kOversampling = 16;
    std::vector<int> sample;
    const std::size_t step = std::max<std::size_t>(1, n / (buckets * kOversampling));
    for (std::size_t k = step / 2; k < n; k += step)
        sample.push_back(ids[k]);
    SortSpanByBytes(texts, sample);
    std::vector<std::string_view> splitters;
    for (std::size_t b = 1; b < buckets; ++b)
        splitters.push_back(text(sample[b * sample.size() / buckets]));

    // Each text's bucket first, once: finding it is a search over the
    // splitters.
    constexpr std::size_t kPiece = std::size_t{1} << 14;
    constexpr std::size_t kAhead = 8;
    const std::size_t pieces = (n + kPiece - 1) / kPiece;
    std::vector<std::uint32_t> bucketOf(n);
    ParallelFor(static_cast<int>(pieces), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(n, begin + kPiece);
        for (std::size_t k = begin; k < end; ++k) {
            // The ids jump about the texts: their bytes are fetched a few ids
            // ahead.
            if (k + kAhead < end)
                __builtin_prefetch(text(ids[k + kAhead]).data());
            bucketOf[k] = static_cast<std::uint32_t>(
                std::upper_bound(splitters.begin(), splitters.end(), text(ids[k])) -
                splitters.begin());
        }
    });
    std::vector<int> bucketed;
    const std::vector<std::size_t> start = PlaceByBucket(
        n, buckets, jobs, [&](std::size_t k) { return std::size_t{bucketOf[k]}; },
        [&](std::size_t k) { return ids[k]; }, bucketed);
    bucketOf = {};
    ParallelFor(static_cast<int>(buckets), jobs, [&](int k) {
        const auto b = static_cast<std::size_t>(k);
        SortSpanByBytes(texts, std::span<int>(bucketed).subspan(start[b], start[b + 1] - start[b]));
    });
    ids = std::move(bucketed);
}

}  // namespace

void SortByBytes(std::span<const std::string_view> texts, std::vector<int>& ids, int jobs) {
    SortTextsByBytes(texts, ids, jobs);
}

namespace {

// Open addressing with linear probing, at most two thirds full. A slot keeps
// the hash's upper half, so that most different texts are told apart
// without reading their bytes.
struct TableSlot {
    std::uint32_t tag = 0;
    int id = -1;
};

// Numbers the distinct texts among count positions, position(j) for j in
// [0, count) in increasing order: classes[position] gets the number of its
// text, from 0 up in order of first appearance, and firstOf that text's
// first position. Adds its probes to spent, which tables on other threads
// may share, a batch at a time; gives up, false, when spent passes budget.
template <typename Texts, typename Position>
bool NumberDistinctTexts(const Texts& texts, const std::vector<std::uint64_t>& hashes,
                         std::size_t count, Position position, std::size_t budget,
                         std::atomic<std::size_t>& spent, std::vector<int>& classes,
                         std::vector<int>& firstOf) {
    constexpr std::size_t kBatch = 4096;
    std::size_t probes = 0;
    const std::size_t capacity = std::bit_ceil(count + count / 2 + 1);
    const std::size_t mask = capacity - 1;
    std::vector<TableSlot> table(capacity);
    // A few texts ahead, their slots are on their way into the cache.
    constexpr std::size_t kAhead = 16;
    for (std::size_t j = 0; j < count; ++j) {
        if (j + kAhead < count)
            __builtin_prefetch(
                &table[static_cast<std::size_t>(hashes[position(j + kAhead)]) & mask]);
        const std::size_t i = position(j);
        const std::string_view t = texts[i];
        const std::uint64_t h = hashes[i];
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        for (std::size_t slot = static_cast<std::size_t>(h) & mask;; slot = (slot + 1) & mask) {
            if (++probes == kBatch) {
                probes = 0;
                if (spent.fetch_add(kBatch, std::memory_order_relaxed) + kBatch > budget)
                    return false;
            }
            TableSlot& s = table[slot];
            if (s.id < 0) {
                s = {tag, static_cast<int>(firstOf.size())};
                firstOf.push_back(static_cast<int>(i));
                classes[i] = s.id;
                break;
            }
            if (s.tag == tag &&
                texts[static_cast<std::size_t>(firstOf[static_cast<std::size_t>(s.id)])] == t) {
                classes[i] = s.id;
                break;
            }
        }
    }
    return spent.fetch_add(probes, std::memory_order_relaxed) + probes <= budget;
}

// Texts are split into this many shards by the top bits of their hashes,
// each numbered on its own thread (equal texts share a shard).
constexpr int kShardBits = 6;
constexpr std::size_t kShards = std::size_t{1} << kShardBits;
// Fewer texts than this are numbered in one table.
constexpr std::size_t kShardedFrom = std::size_t{1} << 16;

std::size_t ShardOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kShardBits));
}

// NumberDistinctTexts over the shards on up to jobs threads; firstOf lists
// the distinct texts shard after shard, and classes index it. False when
// the shards' probes together pass budget.
template <typename Texts>
bool NumberDistinctTextsInShards(const Texts& texts, const std::vector<std::uint64_t>& hashes,
                                 std::size_t budget, int jobs, std::vector<int>& classes,
                                 std::vector<int>& firstOf) {
    std::atomic<std::size_t> spent{0};
    const std::size_t n = texts.size();
    constexpr std::size_t kPiece = std::size_t{1} << 15;
    const std::size_t pieces = (n + kPiece - 1) / kPiece;
    // The positions of each shard in increasing order.
    std::vector<int> members;
    const std::vector<std::size_t> shardStart = PlaceByBucket(
        n, kShards, jobs, [&](std::size_t i) { return ShardOf(hashes[i]); },
        [](std::size_t i) { return static_cast<int>(i); }, members);

    std::vector<std::vector<int>> firsts(kShards);
    ParallelFor(static_cast<int>(kShards), jobs, [&](int k) {
        const auto shard = static_cast<std::size_t>(k);
        const int* first = members.data() + shardStart[shard];
        NumberDistinctTexts(
            texts, hashes, shardStart[shard + 1] - shardStart[shard],
            [first](std::size_t j) { return static_cast<std::size_t>(first[j]); }, budget, spent,
            classes, firsts[shard]);
    });
    // Known only now that every shard has added its last probes.
    if (spent.load() > budget)
        return false;
    // Each shard's numbers follow those of the shards before it.
    std::vector<int> offset(kShards, 0);
    for (std::size_t shard = 0; shard < kShards; ++shard) {
        offset[shard] = static_cast<int>(firstOf.size());
        firstOf.insert(firstOf.end(), firsts[shard].begin(), firsts[shard].end());
        firsts[shard] = {};
    }
    ParallelFor(static_cast<int>(pieces), jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        for (std::size_t i = begin; i < std::min(n, begin + kPiece); ++i)
            classes[i] += offset[ShardOf(hashes[i])];
    });
    return true;
}

template <typename Texts>
std::vector<int> ClassTextsOf(const Texts& texts, TextHash hash, std::size_t probeBudget,
                              int jobs) {
    const std::size_t n = texts.size();
    std::vector<int> classes(n, 0);
    if (n == 0)
        return classes;

    // The hashes first, on several threads; then the table, or one table
    // for each shard of the hashes, each on a thread of its own.
    std::vector<std::uint64_t> hashes(n);
    constexpr std::size_t kPiece = std::size_t{1} << 15;
    ParallelFor(static_cast<int>((n + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t end = std::min(n, (static_cast<std::size_t>(piece) + 1) * kPiece);
        for (std::size_t k = static_cast<std::size_t>(piece) * kPiece; k < end; ++k)
            hashes[k] = hash(texts[k]);
    });
    std::vector<int> firstOf;  // distinct text -> its first position
    std::atomic<std::size_t> spent{0};
    const bool numbered =
        jobs > 1 && n >= kShardedFrom
            ? NumberDistinctTextsInShards(texts, hashes, probeBudget, jobs, classes, firstOf)
            : NumberDistinctTexts(
                  texts, hashes, n, [](std::size_t j) { return j; }, probeBudget, spent, classes,
                  firstOf);
    if (!numbered)
        return ClassBySorting(texts, jobs);
    hashes = {};

    // Number the distinct texts in byte order, then every position after its
    // text: the same numbers however the texts were first numbered.
    std::vector<int> order = firstOf;
    SortTextsByBytes(texts, order, jobs);
    // Each distinct text has its own number: the ranks are written apart.
    std::vector<int> rankOf(order.size());
    ParallelFor(static_cast<int>((order.size() + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t end =
            std::min(order.size(), (static_cast<std::size_t>(piece) + 1) * kPiece);
        for (std::size_t r = static_cast<std::size_t>(piece) * kPiece; r < end; ++r)
            rankOf[static_cast<std::size_t>(classes[static_cast<std::size_t>(order[r])])] =
                static_cast<int>(r);
    });
    ParallelFor(static_cast<int>((n + kPiece - 1) / kPiece), jobs, [&](int piece) {
        const std::size_t end = std::min(n, (static_cast<std::size_t>(piece) + 1) * kPiece);
        for (std::size_t k = static_cast<std::size_t>(piece) * kPiece; k < end; ++k)
            classes[k] = rankOf[static_cast<std::size_t>(classes[k])];
    });
    return classes;
}

// The entries of a list from one byte on, read in place.
class EntryTexts {
public:
    EntryTexts(StringList::EntryRange entries, std::size_t from) : entries_(entries), from_(from) {}
    std::size_t size() const { return entries_.size(); }
    std::string_view operator[](std::size_t k) const {
        const std::string_view text = entries_[k].text;
        return text.substr(std::min(from_, text.size()));
    }

private:
    StringList::EntryRange entries_;
    std::size_t from_;
};

}  // namespace

std::vector<int> ClassTexts(std::span<const std::string_view> texts, TextHash hash,
                            std::size_t probeBudget, int jobs) {
    return ClassTextsOf(texts, hash, probeBudget, jobs);
}

int CompareTranText(const StringList& list, int index1, int index2, int textStart) {
    return CompareBytes(CopyFromView(list.Get(index1), textStart),
                        CopyFromView(list.Get(index2), textStart));
}

bool DupDetector::SameTranText(std::string_view text1, std::string_view text2) const {
    return CopyFromView(text1, TextStart) == CopyFromView(text2, TextStart);
}

void DupDetector::BuildLineClasses() {
    // Read from the list in place: a view of every entry would cost 16
    // bytes a line at the run's fullest.
    const EntryTexts texts(TranList.Entries(),
                           static_cast<std::size_t>(std::max(TextStart, 1) - 1));
    LineClass = ClassTextsOf(texts, &StandardTextHash, DefaultProbeBudget(texts.size()), Jobs);
}

}  // namespace twinscope
