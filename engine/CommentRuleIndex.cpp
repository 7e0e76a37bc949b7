#include "CommentRuleIndex.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Errors.h"

namespace twinscope {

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
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b)
            head = head << 8 | (b < m.size() ? static_cast<unsigned char>(m[b]) : 0u);
        entries.push_back({head, m, static_cast<int>(i)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int order = a.text.compare(b.text);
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
        if (spans.size() >= kNoNode - 256)
            throw Error("Too many comment markers to index");
        Span span = spans[node];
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
    firstChild_.push_back(static_cast<std::uint32_t>(spans.size()));
    spans = {};

    const std::size_t nodes = id_.size();
    fail_.assign(nodes, kRoot);
    dict_.assign(nodes, kNoNode);
    seen_.assign(nodes, 0);
    // Breadth-first order: a node's failure link is shorter, so already known.
    for (std::uint32_t u = 0; u < nodes; ++u) {
        for (std::uint32_t v = firstChild_[u]; v < firstChild_[u + 1]; ++v) {
            std::uint32_t f = kRoot;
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

std::uint32_t MarkerAutomaton::Child(std::uint32_t node, unsigned char byte) const {
    const auto begin = byte_.begin() + firstChild_[node];
    const auto end = byte_.begin() + firstChild_[node + 1];
    const auto it = std::lower_bound(begin, end, byte);
    return it != end && *it == byte ? static_cast<std::uint32_t>(it - byte_.begin()) : kNoNode;
}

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

std::vector<int> MarkerAutomaton::OccurringIds(std::string_view text) const {
    std::vector<int> ids;
    if (Empty())
        return ids;
    if (++pass_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        pass_ = 1;
    }
    std::uint32_t state = kRoot;
    for (const char c : text) {
        state = Step(state, static_cast<unsigned char>(c));
        // A marked node's shorter suffixes were all listed when it was, so
        // each marker costs one visit per text however often it occurs.
        for (std::uint32_t node = IsMarker(state) ? state : dict_[state];
             node != kNoNode && seen_[node] != pass_; node = dict_[node]) {
            seen_[node] = pass_;
            ids.push_back(id_[node]);
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool MarkerAutomaton::Occurrences(std::string_view text, std::size_t limit,
                                  std::vector<Occurrence>& out) const {
    out.clear();
    if (Empty())
        return true;
    if (text.size() >= kNoNode)
        return false;
    std::uint32_t state = kRoot;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
    std::map<long long, std::vector<std::string_view>> byColumn;
    for (const auto& rule : rules->Entries())
        byColumn[std::max<long long>(rule.tag, 0)].push_back(rule.text);
    for (const auto& [column, markers] : byColumn) {
        Column c{column, false, MarkerAutomaton(markers), {}};
        for (const std::string_view m : markers) {
            if (m.empty()) {
                c.hasEmpty = true;
            } else {
                const auto b = static_cast<unsigned char>(m.front());
                c.firstBytes[b >> 6] |= std::uint64_t{1} << (b & 63);
            }
        }
        columns_.push_back(std::move(c));
    }
}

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
    for (std::size_t j = 0; j < appendedViews.size(); ++j) {
        if (appendedViews[j].find(' ') != std::string_view::npos)
            index.appendedWithBlank.push_back(static_cast<int>(j));
    }
    index.wholeLine = WholeLineIndex(wholeLine);
    return index;
}

}  // namespace twinscope
