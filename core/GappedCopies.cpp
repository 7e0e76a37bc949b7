#include "core/GappedCopies.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <span>

#include "engine/EngineJobs.h"

namespace twinscope {

int GappedClass::Length() const {
    return std::accumulate(lengths.begin(), lengths.end(), 0);
}

namespace {

// Classes and copies are named by their rank in class order and their index
// in the class's starts.
struct Link {
    int from;  // class ranks
    int to;
    int fromCopy;
    int toCopy;
    int gap;
};

struct Edge {
    int from = 0;
    int to = 0;
    // (fromCopy, toCopy), by fromCopy: in the pairs of the piece of work
    // that found the edge, all in one array rather than an array an edge.
    std::span<const std::pair<int, int>> pairs;
};

// An edge while its piece's pairs still grow: where its pairs begin.
struct PendingEdge {
    int from;
    int to;
    std::size_t begin;
    std::size_t count;
};

class Joiner {
public:
    Joiner(std::span<const CloneClass> pieces, int lineCount, int maxGap,
           std::span<const int> parts)
        : pieces_(pieces), lineCount_(lineCount), maxGap_(maxGap), parts_(parts) {
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].length >= 2 && pieces[k].starts.size() >= 2)
                order_.push_back(static_cast<int>(k));
        }
        std::sort(order_.begin(), order_.end(), [&](int x, int y) {
            const CloneClass& a = pieces[static_cast<std::size_t>(x)];
            const CloneClass& b = pieces[static_cast<std::size_t>(y)];
            if (a.starts.front() != b.starts.front())
                return a.starts.front() < b.starts.front();
            return a.length > b.length;
        });
    }

    GappedJoin Run(const std::function<bool(const GappedClass&)>& keep, int jobs) {
        GappedJoin out;
        out.absorbed.assign(pieces_.size(), false);
        IndexStarts();
        std::optional<std::vector<Edge>> edges = FindEdges(jobs);
        if (!edges) {
            out.overBudget = true;
            return out;
        }
        ChooseEdges(std::move(*edges));
        used_.assign(offset_.back(), false);
        WalkChains(out, keep);
        std::sort(out.classes.begin(), out.classes.end(),
                  [&](const GappedClass& a, const GappedClass& b) {
                      return rankOf_[static_cast<std::size_t>(a.pieces.front())] <
                             rankOf_[static_cast<std::size_t>(b.pieces.front())];
                  });
        for (std::size_t r = 0; r < order_.size(); ++r) {
            const std::size_t begin = offset_[r];
            const std::size_t end = offset_[r + 1];
            out.absorbed[static_cast<std::size_t>(order_[r])] = std::all_of(
                used_.begin() + static_cast<std::ptrdiff_t>(begin),
                used_.begin() + static_cast<std::ptrdiff_t>(end), [](bool u) { return u; });
        }
        return out;
    }

private:
    bool OnePart(int first, int last) const {
        return parts_.empty() ||
               parts_[static_cast<std::size_t>(first)] == parts_[static_cast<std::size_t>(last)];
    }

    const CloneClass& Piece(int rank) const {
        return pieces_[static_cast<std::size_t>(order_[static_cast<std::size_t>(rank)])];
    }

    // The copies that start at each line, in class order (a counting sort,
    // placed from the back so that the counts become the lines' starts).
    void IndexStarts() {
        rankOf_.assign(pieces_.size(), -1);
        offset_.assign(order_.size() + 1, 0);
        atLine_.assign(static_cast<std::size_t>(lineCount_) + 1, 0);
        for (std::size_t r = 0; r < order_.size(); ++r) {
            rankOf_[static_cast<std::size_t>(order_[r])] = static_cast<int>(r);
            const CloneClass& c = Piece(static_cast<int>(r));
            offset_[r + 1] = offset_[r] + c.starts.size();
            for (const int s : c.starts)
                ++atLine_[static_cast<std::size_t>(s)];
        }
        std::partial_sum(atLine_.begin(), atLine_.end(), atLine_.begin());
        starting_.resize(offset_.back());
        for (std::size_t r = order_.size(); r-- > 0;) {
            const CloneClass& c = Piece(static_cast<int>(r));
            for (std::size_t i = c.starts.size(); i-- > 0;)
                starting_[--atLine_[static_cast<std::size_t>(c.starts[i])]] = {
                    static_cast<int>(r), static_cast<int>(i), c.length};
        }
    }

    // The link groups that count, class by class: the links of one class's
    // copies are made and grouped before the next class's, so that memory
    // holds one class's links per thread. Classes are taken in pieces on the
    // run's threads and their groups put together in class order, so the
    // result is the same for any jobs. nullopt when the links of all classes
    // come to more than the budget (a sum, so also the same for any jobs).
    std::optional<std::vector<Edge>> FindEdges(int jobs) {
        const std::size_t budget =
            static_cast<std::size_t>(kMaxLinksPerLine) * static_cast<std::size_t>(lineCount_) +
            1024;
        // Pieces of about the same number of copies, several per job so that
        // a thread that ends early takes the next.
        const std::size_t copies = offset_.back();
        const std::size_t pieceCount = std::clamp<std::size_t>(
            copies / 4096, 1, static_cast<std::size_t>(std::max(jobs, 1)) * 8);
        std::vector<std::size_t> pieceStart{0};
        for (std::size_t r = 0; r < order_.size(); ++r) {
            if (offset_[r] * pieceCount >= pieceStart.size() * copies && r > pieceStart.back())
                pieceStart.push_back(r);
        }
        pieceStart.push_back(order_.size());
        const std::size_t pieces = pieceStart.size() - 1;
        std::vector<std::vector<PendingEdge>> found(pieces);
        pairStore_.assign(pieces, {});
        std::atomic<std::size_t> made{0};
        RunOnJobs(static_cast<int>(pieces), jobs, [&](int piece) {
            LinkScratch scratch(order_.size());
            const auto p = static_cast<std::size_t>(piece);
            for (std::size_t r = pieceStart[p]; r < pieceStart[p + 1]; ++r) {
                if (made.load(std::memory_order_relaxed) > budget)
                    return;
                MakeLinks(static_cast<int>(r), scratch);
                if (made.fetch_add(scratch.links.size(), std::memory_order_relaxed) +
                        scratch.links.size() >
                    budget)
                    return;
                GroupLinks(scratch, found[p], pairStore_[p]);
            }
        });
        if (made.load() > budget)
            return std::nullopt;
        std::size_t count = 0;
        for (const std::vector<PendingEdge>& part : found)
            count += part.size();
        std::vector<Edge> edges;
        edges.reserve(count);
        for (std::size_t p = 0; p < pieces; ++p) {
            const std::span<const std::pair<int, int>> store(pairStore_[p]);
            for (const PendingEdge& e : found[p])
                edges.push_back({e.from, e.to, store.subspan(e.begin, e.count)});
        }
        return edges;
    }

    // One thread's room for one class's links at a time.
    struct LinkScratch {
        explicit LinkScratch(std::size_t classes) : bucketOf(classes, -1) {}
        std::vector<Link> made;     // in the order they are made
        std::vector<Link> links;    // grouped by next class, in class order
        std::vector<int> bucketOf;  // per class rank: its group among this class's, -1: none
        std::vector<int> targets;   // the next classes met, in the order met
        std::vector<std::size_t> groupStart;
        std::vector<int> takenAt;  // per copy of a next class: the group that took it
        int stamp = 0;
    };

    // The links of class r's copies, grouped by the class they lead to. They
    // are made copy by copy, each copy's by gap, and one class has at most
    // one copy per line, so within a group they already come by (copy, gap):
    // a stable grouping by next class is all the sorting they need.
    void MakeLinks(int r, LinkScratch& s) const {
        s.made.clear();
        s.targets.clear();
        const CloneClass& c = Piece(r);
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            const int end = c.starts[i] + c.length;
            int taken = 0;
            for (int gap = 0; gap <= maxGap_ && end + gap < lineCount_; ++gap) {
                const auto line = static_cast<std::size_t>(end + gap);
                for (std::size_t k = atLine_[line]; k < atLine_[line + 1]; ++k) {
                    if (taken == kMaxLinksPerCopy)
                        break;
                    const auto [to, toCopy, toLength] = starting_[k];
                    if (to == r || !OnePart(c.starts[i], end + gap + toLength - 1))
                        continue;
                    s.made.push_back({r, to, static_cast<int>(i), toCopy, gap});
                    int& bucket = s.bucketOf[static_cast<std::size_t>(to)];
                    if (bucket < 0) {
                        bucket = static_cast<int>(s.targets.size());
                        s.targets.push_back(to);
                    }
                    ++taken;
                }
            }
        }
        std::sort(s.targets.begin(), s.targets.end());
        s.groupStart.assign(s.targets.size() + 1, 0);
        for (std::size_t t = 0; t < s.targets.size(); ++t)
            s.bucketOf[static_cast<std::size_t>(s.targets[t])] = static_cast<int>(t);
        for (const Link& link : s.made)
            ++s.groupStart[static_cast<std::size_t>(s.bucketOf[static_cast<std::size_t>(link.to)]) +
                           1];
        std::partial_sum(s.groupStart.begin(), s.groupStart.end(), s.groupStart.begin());
        s.links.resize(s.made.size());
        std::vector<std::size_t> fill(s.groupStart.begin(), s.groupStart.end() - 1);
        for (const Link& link : s.made)
            s.links[fill[static_cast<std::size_t>(
                s.bucketOf[static_cast<std::size_t>(link.to)])]++] = link;
        for (const int to : s.targets)
            s.bucketOf[static_cast<std::size_t>(to)] = -1;
    }

    // The links of each pair of classes, each copy on either side once: a
    // copy takes its nearest next copy that no earlier copy took.
    void GroupLinks(LinkScratch& s, std::vector<PendingEdge>& edges,
                    std::vector<std::pair<int, int>>& pairs) const {
        for (std::size_t t = 0; t < s.targets.size(); ++t) {
            const std::size_t begin = s.groupStart[t];
            const std::size_t end = s.groupStart[t + 1];
            const int to = s.targets[t];
            const std::size_t toCopies = Piece(to).starts.size();
            if (s.takenAt.size() < toCopies)
                s.takenAt.resize(toCopies, -1);
            const int stamp = s.stamp++;
            PendingEdge edge{s.links[begin].from, to, pairs.size(), 0};
            bool broken = false;
            for (std::size_t j = begin; j < end;) {
                std::size_t copyEnd = j;
                while (copyEnd < end && s.links[copyEnd].fromCopy == s.links[j].fromCopy)
                    ++copyEnd;
                for (std::size_t m = j; m < copyEnd; ++m) {
                    int& taken = s.takenAt[static_cast<std::size_t>(s.links[m].toCopy)];
                    if (taken == stamp)
                        continue;
                    taken = stamp;
                    pairs.emplace_back(s.links[m].fromCopy, s.links[m].toCopy);
                    ++edge.count;
                    broken = broken || s.links[m].gap > 0;
                    break;
                }
                j = copyEnd;
            }
            if (edge.count >= 2 && broken)
                edges.push_back(edge);
            else
                pairs.resize(edge.begin);
        }
    }

    // Whether edge a is preferred over b as seen from their shared end: more
    // copies, then the longer other class, then the other class's order.
    bool Better(const Edge& a, const Edge& b, bool outgoing) const {
        const int ea = outgoing ? a.to : a.from;
        const int eb = outgoing ? b.to : b.from;
        if (a.pairs.size() != b.pairs.size())
            return a.pairs.size() > b.pairs.size();
        if (Piece(ea).length != Piece(eb).length)
            return Piece(ea).length > Piece(eb).length;
        return ea < eb;
    }

    void ChooseEdges(std::vector<Edge> edges) {
        std::vector<int> out(order_.size(), -1);
        for (std::size_t e = 0; e < edges.size(); ++e) {
            int& best = out[static_cast<std::size_t>(edges[e].from)];
            if (best < 0 || Better(edges[e], edges[static_cast<std::size_t>(best)], true))
                best = static_cast<int>(e);
        }
        std::vector<int> in(order_.size(), -1);
        for (const int e : out) {
            if (e < 0)
                continue;
            int& best = in[static_cast<std::size_t>(edges[static_cast<std::size_t>(e)].to)];
            if (best < 0 || Better(edges[static_cast<std::size_t>(e)],
                                   edges[static_cast<std::size_t>(best)], false))
                best = e;
        }
        next_.assign(order_.size(), -1);
        prev_.assign(order_.size(), -1);
        edges_.clear();
        for (const int e : in) {
            if (e < 0)
                continue;
            const Edge& edge = edges[static_cast<std::size_t>(e)];
            next_[static_cast<std::size_t>(edge.from)] = static_cast<int>(edges_.size());
            prev_[static_cast<std::size_t>(edge.to)] = static_cast<int>(edges_.size());
            edges_.push_back(edge);
        }
    }

    void WalkChains(GappedJoin& out, const std::function<bool(const GappedClass&)>& keep) {
        std::vector<bool> visited(order_.size(), false);
        const auto walk = [&](int first) {
            Segment segment;
            for (int c = first; next_[static_cast<std::size_t>(c)] >= 0 &&
                                !visited[static_cast<std::size_t>(c)];) {
                visited[static_cast<std::size_t>(c)] = true;
                const Edge& edge =
                    edges_[static_cast<std::size_t>(next_[static_cast<std::size_t>(c)])];
                if (!segment.Continues(edge)) {
                    Emit(segment, out, keep);
                    segment.Start(edge);
                } else {
                    segment.Extend(edge);
                }
                c = edge.to;
            }
            Emit(segment, out, keep);
        };
        for (std::size_t r = 0; r < order_.size(); ++r) {
            if (prev_[r] < 0 && next_[r] >= 0)
                walk(static_cast<int>(r));
        }
        // What is left are cycles: each is cut before its first class.
        for (std::size_t r = 0; r < order_.size(); ++r) {
            if (!visited[r] && next_[r] >= 0)
                walk(static_cast<int>(r));
        }
    }

    // A chain's classes so far and the copies through all of them (copy
    // indexes per class).
    struct Segment {
        std::vector<int> classes;
        std::vector<std::vector<int>> copies;

        void Start(const Edge& edge) {
            classes = {edge.from, edge.to};
            copies.clear();
            for (const auto& [from, to] : edge.pairs)
                copies.push_back({from, to});
        }
        // Whether the copies that arrived at edge's first class are the ones
        // that leave it by edge.
        bool Continues(const Edge& edge) const {
            if (classes.empty() || copies.size() != edge.pairs.size())
                return false;
            std::vector<int> arrived;
            for (const std::vector<int>& copy : copies)
                arrived.push_back(copy.back());
            std::vector<int> leaving;
            for (const auto& pair : edge.pairs)
                leaving.push_back(pair.first);
            std::sort(arrived.begin(), arrived.end());
            return arrived == leaving;  // the pairs come by fromCopy
        }
        void Extend(const Edge& edge) {
            classes.push_back(edge.to);
            for (std::vector<int>& copy : copies) {
                const auto at = std::lower_bound(
                    edge.pairs.begin(), edge.pairs.end(), copy.back(),
                    [](const std::pair<int, int>& p, int from) { return p.first < from; });
                copy.push_back(at->second);
            }
        }
    };

    void Emit(const Segment& segment, GappedJoin& out,
              const std::function<bool(const GappedClass&)>& keep) {
        if (segment.classes.size() < 2)
            return;
        GappedClass g;
        for (const int r : segment.classes) {
            g.pieces.push_back(order_[static_cast<std::size_t>(r)]);
            g.lengths.push_back(Piece(r).length);
        }
        for (const std::vector<int>& copy : segment.copies) {
            std::vector<int>& starts = g.copies.emplace_back();
            for (std::size_t p = 0; p < copy.size(); ++p)
                starts.push_back(
                    Piece(segment.classes[p]).starts[static_cast<std::size_t>(copy[p])]);
        }
        std::sort(g.copies.begin(), g.copies.end());
        if (keep && !keep(g))
            return;
        for (const std::vector<int>& copy : segment.copies) {
            for (std::size_t p = 0; p < copy.size(); ++p)
                used_[offset_[static_cast<std::size_t>(segment.classes[p])] +
                      static_cast<std::size_t>(copy[p])] = true;
        }
        out.classes.push_back(std::move(g));
    }

    std::span<const CloneClass> pieces_;
    int lineCount_;
    int maxGap_;
    std::span<const int> parts_;
    std::vector<int> order_;           // piece index by rank
    std::vector<int> rankOf_;          // rank by piece index (-1: not a piece)
    std::vector<std::size_t> offset_;  // per rank: its first copy's number among all copies
    std::vector<std::size_t> atLine_;  // per line: where its copies begin in starting_
    struct Start {
        int rank;
        int copy;
        int length;  // the class's, at hand where the copies are scanned
    };
    std::vector<Start> starting_;  // by line
    std::vector<std::vector<std::pair<int, int>>>
        pairStore_;  // per piece of work: its edges' pairs
    std::vector<Edge> edges_;
    std::vector<int> next_;  // per rank: the edge to the next class, -1: none
    std::vector<int> prev_;
    std::vector<bool> used_;  // per copy number: in a kept gapped class
};

}  // namespace

GappedJoin JoinGappedCopies(std::span<const CloneClass> pieces, int lineCount, int maxGap,
                            const std::function<bool(const GappedClass&)>& keep,
                            std::span<const int> parts, int jobs) {
    if (maxGap <= 0 || lineCount <= 0) {
        GappedJoin none;
        none.absorbed.assign(pieces.size(), false);
        return none;
    }
    return Joiner(pieces, lineCount, maxGap, parts).Run(keep, jobs);
}

std::vector<GappedClass> TakeGappedClasses(std::vector<CloneClass>& found, int lineCount,
                                           int maxGap, int minLength, int minTokens,
                                           const std::function<long long(int, int)>& tokens,
                                           std::span<const int> parts, bool* overBudget, int jobs) {
    const auto keep = [&](const GappedClass& g) {
        if (g.Length() < minLength)
            return false;
        if (minTokens <= 0 || !tokens)
            return true;
        long long sum = 0;
        for (std::size_t p = 0; p < g.lengths.size(); ++p)
            sum += tokens(g.copies.front()[p], g.lengths[p]);
        return sum >= minTokens;
    };
    GappedJoin join = JoinGappedCopies(found, lineCount, maxGap, keep, parts, jobs);
    if (overBudget != nullptr)
        *overBudget = join.overBudget;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k].length < minLength || join.absorbed[k])
            continue;
        if (kept != k)
            found[kept] = std::move(found[k]);
        ++kept;
    }
    found.resize(kept);
    return std::move(join.classes);
}

}  // namespace twinscope
