/*
 * Builds search structures over lists of comment markers and answers which markers can occur in a
 * text, so that stripping a line tries just those rules. Markers become a trie whose failure links
 * let one pass over the text follow all of them at once. Whole-line rules get one such automaton
 * per column, and appended markers holding a blank are found through their blank-free segments.
 * BuildCommentRuleIndex puts these together for one set of rule lists; ids are positions in the
 * list a structure was built from, so lower ids are earlier rules. Searches leave the index
 * unchanged and keep their scratch marks per thread.
 */
#include "engine/internal/CommentRuleIndex.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/Errors.h"

namespace twinscope {

namespace {

// Marks of one pass over an index, kept per thread, so that one index serves
// every thread that strips with it. A pass never clears its marks; the next
// pass number outdates them (all are cleared when the number wraps).
class PassMarks {
public:
    // Must run before Mark or Marked. It outdates the marks of the pass before, so two searches
    // that need their marks at the same time need separate sets. The array grows but never
    // shrinks, and its new slots hold 0, which no running pass has as its number.
    void Begin(std::size_t size) {
        if (seen_.size() < size)
            seen_.resize(size, 0);
        if (++pass_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            pass_ = 1;
        }
    }
    bool Marked(std::size_t i) const { return seen_[i] == pass_; }
    void Mark(std::size_t i) { seen_[i] = pass_; }

private:
    std::vector<std::uint32_t> seen_;
    std::uint32_t pass_ = 0;
};

// The marks of automaton nodes and of blank-marker segments: two sets, as a
// segment search runs an automaton first.
PassMarks& AutomatonMarks() {
    thread_local PassMarks marks;
    return marks;
}
PassMarks& SegmentMarks() {
    thread_local PassMarks marks;
    return marks;
}

}  // namespace

// Builds the trie level by level, then the links between its nodes. Empty markers are left out, so
// no marker ends at the root. The bytes are copied into the nodes and no view is kept, so the
// markers' storage may go away afterwards.
MarkerAutomaton::MarkerAutomaton(const std::vector<std::string_view>& markers) {
    // Sorted, the markers below one trie node form one run of the list, and
    // the runs below its children follow each other in byte order. The first
    // eight bytes go along as a number, so that most comparisons need not
    // reach the markers' bytes, wherever they lie in memory.
    struct Entry {
        std::uint64_t head;
        std::string_view text;
        int id;
    };
    std::vector<Entry> entries;
    entries.reserve(markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::string_view m = markers[i];
        if (m.empty())
            continue;
        // The first byte lands in the highest place, so comparing heads as numbers orders the
        // markers by unsigned bytes. Short markers are filled up with zeros: a marker "a" and one
        // of "a" plus a zero byte get equal heads, and the full comparison has to part them.
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b)
            head = head << 8 | (b < m.size() ? static_cast<unsigned char>(m[b]) : 0u);
        entries.push_back({head, m, static_cast<int>(i)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int order = a.text.compare(b.text);
        // Of equal markers the smallest id comes first and is the one that survives below, so a
        // search reports the earliest rule.
        return order != 0 ? order < 0 : a.id < b.id;
    });
    std::vector<std::pair<std::string_view, int>> sorted;
    sorted.reserve(entries.size());
    for (const Entry& e : entries) {
        // Equal markers: the first keeps its id, the others are dropped.
        if (sorted.empty() || sorted.back().first != e.text)
            sorted.emplace_back(e.text, e.id);
    }
    entries = {};

    struct Span {
        std::size_t lo, hi, depth;  // the markers sorted[lo, hi) share depth bytes
    };
    std::vector<Span> spans{{0, sorted.size(), 0}};
    firstChild_.clear();
    byte_.assign(1, 0);
    id_.assign(1, -1);
    depth_.assign(1, 0);
    for (std::size_t node = 0; node < spans.size(); ++node) {
        // A node adds at most 256 children, so this margin keeps every node number below kNoNode.
        if (spans.size() >= kNoNode - 256)
            throw Error("Too many comment markers to index");
        // A copy, as the push_back below may move the spans.
        Span span = spans[node];
        // A marker that ends at this node is a prefix of the rest of the span and sorts first, and
        // without duplicates there is at most one. Once it is stepped over, all that remain are
        // longer than depth and can be read at that byte.
        if (span.lo < span.hi && sorted[span.lo].first.size() == span.depth) {
            id_[node] = sorted[span.lo].second;
            ++span.lo;
        }
        firstChild_.push_back(static_cast<std::uint32_t>(spans.size()));
        for (std::size_t lo = span.lo; lo < span.hi;) {
            const char b = sorted[lo].first[span.depth];
            std::size_t hi = lo + 1;
            while (hi < span.hi && sorted[hi].first[span.depth] == b)
                ++hi;
            spans.push_back({lo, hi, span.depth + 1});
            byte_.push_back(static_cast<unsigned char>(b));
            id_.push_back(-1);
            depth_.push_back(static_cast<std::uint32_t>(span.depth + 1));
            lo = hi;
        }
    }
    // The closing entry gives the last node an end for its run of children.
    firstChild_.push_back(static_cast<std::uint32_t>(spans.size()));
    spans = {};
    for (std::uint32_t v = firstChild_[kRoot]; v < firstChild_[kRoot + 1]; ++v)
        leavesRoot_[byte_[v]] = true;
    if (firstChild_[kRoot + 1] - firstChild_[kRoot] == 1)
        soleRootByte_ = byte_[firstChild_[kRoot]];

    const std::size_t nodes = id_.size();
    fail_.assign(nodes, kRoot);
    dict_.assign(nodes, kNoNode);
    // Breadth-first order: a node's failure link is shorter, so already known.
    for (std::uint32_t u = 0; u < nodes; ++u) {
        for (std::uint32_t v = firstChild_[u]; v < firstChild_[u + 1]; ++v) {
            std::uint32_t f = kRoot;
            // Children of the root keep the root as their link; looking the byte up there would
            // find the child itself and make a link that never ends.
            if (u != kRoot) {
                f = fail_[u];
                while (f != kRoot && Child(f, byte_[v]) == kNoNode)
                    f = fail_[f];
                const std::uint32_t next = Child(f, byte_[v]);
                f = next == kNoNode ? kRoot : next;
            }
            fail_[v] = f;
            dict_[v] = IsMarker(f) ? f : dict_[f];
        }
    }
}

// The binary search relies on children standing in ascending order of unsigned byte, as the sorted
// markers left them.
std::uint32_t MarkerAutomaton::Child(std::uint32_t node, unsigned char byte) const {
    const auto begin = byte_.begin() + firstChild_[node];
    const auto end = byte_.begin() + firstChild_[node + 1];
    const auto it = std::lower_bound(begin, end, byte);
    return it != end && *it == byte ? static_cast<std::uint32_t>(it - byte_.begin()) : kNoNode;
}

// Follows failure links until some suffix of what was read goes on with this byte. Each link leads
// to a shorter text, so the loop ends at the root at the latest.
std::uint32_t MarkerAutomaton::Step(std::uint32_t state, unsigned char byte) const {
    for (;;) {
        const std::uint32_t next = Child(state, byte);
        if (next != kNoNode)
            return next;
        if (state == kRoot)
            return kRoot;
        state = fail_[state];
    }
}

// Returns each id once, in ascending order, so the first element is the earliest rule that occurs.
std::vector<int> MarkerAutomaton::OccurringIds(std::string_view text) const {
    std::vector<int> ids;
    if (Empty())
        return ids;
    PassMarks& seen = AutomatonMarks();
    seen.Begin(id_.size());
    std::uint32_t state = kRoot;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (state == kRoot && (i = SkipAtRoot(text, i)) == text.size())
            break;
        state = Step(state, static_cast<unsigned char>(text[i]));
        // A marked node's shorter suffixes were all listed when it was, so
        // each marker costs one visit per text however often it occurs.
        for (std::uint32_t node = IsMarker(state) ? state : dict_[state];
             node != kNoNode && !seen.Marked(node); node = dict_[node]) {
            seen.Mark(node);
            ids.push_back(id_[node]);
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Lists every occurrence, overlapping ones included, in order of their ends and not of their
// beginnings. On false the list is not complete: the text is too long for 32-bit offsets, or there
// are more than limit occurrences; exactly limit still succeeds.
bool MarkerAutomaton::Occurrences(std::string_view text, std::size_t limit,
                                  std::vector<Occurrence>& out) const {
    out.clear();
    if (Empty())
        return true;
    if (text.size() >= kNoNode)
        return false;
    std::uint32_t state = kRoot;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (state == kRoot && (i = SkipAtRoot(text, i)) == text.size())
            break;
        state = Step(state, static_cast<unsigned char>(text[i]));
        const auto end = static_cast<std::uint32_t>(i + 1);
        for (std::uint32_t node = IsMarker(state) ? state : dict_[state]; node != kNoNode;
             node = dict_[node]) {
            if (out.size() == limit)
                return false;
            out.push_back({end - depth_[node], end, id_[node]});
        }
    }
    return true;
}

WholeLineIndex::WholeLineIndex(const StringList* rules) {
    if (rules == nullptr)
        return;
    // The map sorts the columns in ascending order, and negative tags count as column 0.
    std::map<long long, std::vector<std::string_view>> byColumn;
    for (const auto& rule : rules->Entries())
        byColumn[std::max<long long>(rule.tag, 0)].push_back(rule.text);
    for (const auto& [column, markers] : byColumn) {
        Column c{column, false, MarkerAutomaton(markers), {}};
        for (const std::string_view m : markers) {
            if (m.empty()) {
                // The automaton skips empty markers, so this flag is the one trace of them.
                c.hasEmpty = true;
            } else {
                const auto b = static_cast<unsigned char>(m.front());
                // A set of 256 bits in words of 64: '#', which is 35, is bit 35 of word 0, and
                // '~', which is 126, is bit 62 of word 1.
                c.firstBytes[b >> 6] |= std::uint64_t{1} << (b & 63);
            }
        }
        columns_.push_back(std::move(c));
    }
}

BlankMarkerIndex::BlankMarkerIndex(const std::vector<std::string_view>& appended) {
    std::map<std::string_view, int> idOf;
    std::vector<std::string_view> texts;
    for (std::size_t j = 0; j < appended.size(); ++j) {
        const std::string_view m = appended[j];
        // Blank-free markers are left to the plain automaton over the appended markers.
        if (m.find(' ') == std::string_view::npos)
            continue;
        std::vector<int> ids;
        for (std::size_t at = 0; at < m.size();) {
            const std::size_t blank = std::min(m.find(' ', at), m.size());
            if (blank > at) {
                // Segments are numbered by first appearance and shared between markers: "-- x --
                // y" gives the ids 0, 1, 0, 2.
                const auto [it, added] =
                    idOf.emplace(m.substr(at, blank - at), static_cast<int>(texts.size()));
                if (added)
                    texts.push_back(it->first);
                ids.push_back(it->second);
            }
            at = blank + 1;
        }
        if (ids.empty()) {
            // With no segment to look for, such a marker can never be ruled out, so Possible names
            // it for every line.
            onlyBlanks_.push_back(static_cast<int>(j));
            continue;
        }
        // segmentsOf_ and marker_ grow together; keyedBy_ holds places in them, not marker ids.
        segmentsOf_.push_back(std::move(ids));
        marker_.push_back(static_cast<int>(j));
    }
    segments_ = MarkerAutomaton(texts);
    keyedBy_.resize(texts.size());
    // Each marker is looked at only when its longest segment, likely its
    // rarest, occurs.
    for (std::size_t e = 0; e < segmentsOf_.size(); ++e) {
        const auto longest =
            std::max_element(segmentsOf_[e].begin(), segmentsOf_[e].end(), [&](int a, int b) {
                return texts[static_cast<std::size_t>(a)].size() <
                       texts[static_cast<std::size_t>(b)].size();
            });
        keyedBy_[static_cast<std::size_t>(*longest)].push_back(static_cast<int>(e));
    }
}

std::vector<int> BlankMarkerIndex::Possible(std::string_view line) const {
    std::vector<int> possible = onlyBlanks_;
    if (segmentsOf_.empty())
        return possible;
    const std::vector<int> found = segments_.OccurringIds(line);
    PassMarks& seen = SegmentMarks();
    seen.Begin(keyedBy_.size());
    for (const int s : found)
        seen.Mark(static_cast<std::size_t>(s));
    for (const int s : found) {
        // Each marker is keyed by one segment and found names a segment once, so no marker is
        // added twice.
        for (const int e : keyedBy_[static_cast<std::size_t>(s)]) {
            const auto& ids = segmentsOf_[static_cast<std::size_t>(e)];
            if (std::all_of(ids.begin(), ids.end(),
                            [&](int t) { return seen.Marked(static_cast<std::size_t>(t)); }))
                possible.push_back(marker_[static_cast<std::size_t>(e)]);
        }
    }
    std::sort(possible.begin(), possible.end());
    return possible;
}

// A list that is null counts as empty. Ids follow the order of the entries, so the index fits just
// the lists it was built from and has to be rebuilt when they change.
CommentRuleIndex BuildCommentRuleIndex(const StringList* blockStarts, const StringList* appended,
                                       const StringList* wholeLine) {
    auto views = [](const StringList* list) {
        std::vector<std::string_view> v;
        if (list != nullptr) {
            v.reserve(list->Entries().size());
            for (const auto& e : list->Entries())
                v.push_back(e.text);
        }
        return v;
    };
    CommentRuleIndex index;
    index.starts = MarkerAutomaton(views(blockStarts));
    const std::vector<std::string_view> appendedViews = views(appended);
    index.appended = MarkerAutomaton(appendedViews);
    index.appendedWithBlank = BlankMarkerIndex(appendedViews);
    index.wholeLine = WholeLineIndex(wholeLine);
    // One-byte markers for every byte that begins a start or appended marker. A line holding none
    // of these bytes can hold no such marker, which leaves NothingToStrip with just the whole-line
    // rules to test.
    std::vector<std::string> firsts;
    for (int b = 0; b < 256; ++b) {
        if (index.starts.FirstBytes()[static_cast<std::size_t>(b)] ||
            index.appended.FirstBytes()[static_cast<std::size_t>(b)])
            firsts.emplace_back(1, static_cast<char>(b));
    }
    index.firstBytes = MarkerAutomaton(std::vector<std::string_view>(firsts.begin(), firsts.end()));
    return index;
}

}  // namespace twinscope
