#include "core/CoveredClasses.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace twinscope {

namespace {

// Entries [first, end) of a copy, gaps included.
struct Span {
    int first = 0;
    int end = 0;
    bool operator<(const Span& other) const {
        return std::tie(first, end) < std::tie(other.first, other.end);
    }
};

Span SpanOf(const CloneClassPlaces& c, const ClonePlace& copy) {
    if (copy.pieces.empty())
        return {copy.firstEntry, copy.firstEntry + c.length};
    return {copy.pieces.front().first, copy.pieces.back().first + copy.pieces.back().second};
}

struct ClassSpans {
    std::vector<Span> spans;  // by first, then end
    int widest = 0;           // the longest span
    long long gapLines = 0;   // entries in the spans that the pieces leave out
    bool mayGo = false;       // a token run or a gapped class
};

// Whether class i ranks above class j (see the header).
bool Outranks(const std::vector<CloneClassPlaces>& classes, const std::vector<ClassSpans>& spans,
              std::size_t i, std::size_t j) {
    const auto key = [&](std::size_t k) {
        return std::make_tuple(-classes[k].length, spans[k].gapLines, spans[k].spans.front().first,
                               k);
    };
    return key(i) < key(j);
}

// Whether each span of a lies inside a different span of b. The spans of a
// go by start; each takes, of b's spans that begin at or before it and reach
// past its end, the one that ends first: one that ends later contains every
// later span of a that the other does, so the choice never blocks a match.
// used: at least b's size, all false, and left so.
bool Covers(const ClassSpans& b, const ClassSpans& a, std::vector<char>& used) {
    if (b.spans.size() < a.spans.size())
        return false;
    std::vector<std::size_t> taken;
    bool all = true;
    for (const Span& x : a.spans) {
        if (x.end - x.first > b.widest) {
            all = false;
            break;
        }
        const auto from = std::lower_bound(b.spans.begin(), b.spans.end(), x.end - b.widest,
                                           [](const Span& s, int v) { return s.first < v; });
        const auto to = std::upper_bound(b.spans.begin(), b.spans.end(), x.first,
                                         [](int v, const Span& s) { return v < s.first; });
        if (to - from > kMaxCoverWindow) {
            all = false;
            break;
        }
        std::size_t best = b.spans.size();
        for (auto it = from; it != to; ++it) {
            const auto k = static_cast<std::size_t>(it - b.spans.begin());
            if (!used[k] && it->end >= x.end &&
                (best == b.spans.size() || it->end < b.spans[best].end))
                best = k;
        }
        if (best == b.spans.size()) {
            all = false;
            break;
        }
        used[best] = 1;
        taken.push_back(best);
    }
    for (const std::size_t k : taken)
        used[k] = 0;
    return all;
}

}  // namespace

std::size_t DropCoveredClasses(std::vector<CloneClassPlaces>& classes) {
    std::vector<ClassSpans> spans(classes.size());
    bool anyMayGo = false;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const CloneClassPlaces& c = classes[k];
        ClassSpans& s = spans[k];
        s.mayGo = (c.tokenRun || c.gapped) && !c.copies.empty();
        anyMayGo = anyMayGo || s.mayGo;
        s.spans.reserve(c.copies.size());
        for (const ClonePlace& copy : c.copies) {
            const Span span = SpanOf(c, copy);
            s.spans.push_back(span);
            s.widest = std::max(s.widest, span.end - span.first);
            s.gapLines += span.end - span.first;
        }
        s.gapLines -= static_cast<long long>(c.length) * static_cast<long long>(c.copies.size());
        std::sort(s.spans.begin(), s.spans.end());
    }
    if (!anyMayGo)
        return 0;

    // Every copy, by start and then the longer first: the copies that contain
    // a span begin before it in this order, or with it.
    struct Copy {
        Span span;
        std::size_t owner;
    };
    std::vector<Copy> all;
    std::size_t maxSpans = 0;
    int widest = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        for (const Span& s : spans[k].spans)
            all.push_back({s, k});
        maxSpans = std::max(maxSpans, spans[k].spans.size());
        widest = std::max(widest, spans[k].widest);
    }
    const auto before = [](const Copy& x, const Copy& y) {
        return std::make_tuple(x.span.first, -x.span.end, x.owner) <
               std::make_tuple(y.span.first, -y.span.end, y.owner);
    };
    std::sort(all.begin(), all.end(), before);

    // The classes that may go, by their first copy in the order of all: a
    // sweep over all adds the copies that begin before each.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        if (spans[k].mayGo)
            order.push_back(k);
    }
    const auto firstKey = [&](std::size_t k) {
        const Span s = spans[k].spans.front();
        return std::make_tuple(s.first, -s.end, k);
    };
    std::sort(order.begin(), order.end(),
              [&](std::size_t x, std::size_t y) { return firstKey(x) < firstKey(y); });

    std::vector<char> used(maxSpans, 0);  // for Covers
    std::vector<bool> drop(classes.size(), false);
    std::vector<std::size_t> tries;
    // Of the copies swept, those that reach farthest: a long class that
    // contains many short ones begins many copies before them.
    std::vector<Copy> farthest;
    const auto reachesFarther = [](const Copy& x, const Copy& y) {
        return std::make_tuple(-x.span.end, x.span.first, x.owner) <
               std::make_tuple(-y.span.end, y.span.first, y.owner);
    };
    std::size_t swept = 0;
    const auto consider = [&](const Copy& c, std::size_t a, const Span& first) {
        const std::size_t b = c.owner;
        if (c.span.end >= first.end && b != a && classes[b].length >= classes[a].length &&
            tries.size() < static_cast<std::size_t>(kMaxCoverTries) &&
            std::find(tries.begin(), tries.end(), b) == tries.end())
            tries.push_back(b);
    };
    for (const std::size_t a : order) {
        const Span first = spans[a].spans.front();
        // Past every copy that begins with first and ends at or after it.
        const auto at =
            std::upper_bound(all.begin(), all.end(), first, [](const Span& v, const Copy& c) {
                return std::make_tuple(v.first, -v.end) <
                       std::make_tuple(c.span.first, -c.span.end);
            });
        for (const auto end = static_cast<std::size_t>(at - all.begin()); swept < end; ++swept) {
            const Copy& c = all[swept];
            const auto place =
                std::lower_bound(farthest.begin(), farthest.end(), c, reachesFarther);
            if (place - farthest.begin() < kMaxCoverReach) {
                farthest.insert(place, c);
                if (farthest.size() > static_cast<std::size_t>(kMaxCoverReach))
                    farthest.pop_back();
            }
        }
        tries.clear();
        for (const Copy& c : farthest)
            consider(c, a, first);
        auto back = at;
        for (int looked = 0; back != all.begin() && looked < kMaxCoverLookBack; ++looked) {
            --back;
            if (back->span.first < first.end - widest)
                break;
            consider(*back, a, first);
        }
        for (const std::size_t b : tries) {
            // Of two classes that cover each other, the one that ranks above.
            if (Covers(spans[b], spans[a], used) &&
                (classes[b].length > classes[a].length || !Covers(spans[a], spans[b], used) ||
                 Outranks(classes, spans, b, a))) {
                drop[a] = true;
                break;
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        if (!drop[k]) {
            if (kept != k)
                classes[kept] = std::move(classes[k]);
            ++kept;
        }
    }
    const std::size_t dropped = classes.size() - kept;
    classes.resize(kept);
    return dropped;
}

}  // namespace twinscope
