// Indexes of the comment rules, so that stripping a line costs time in
// proportion to the line and to the markers found in it, not to the number
// of rules a settings file holds. Private to the engine's comment stripping.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/StringList.h"

namespace twinscope {

// A set of markers searched all at once (Aho-Corasick): one pass over a text
// names every marker that occurs in it. Marker i has the id i; an empty
// marker, and one equal to a marker with a smaller id, are left out (the
// stripping rules never let them decide). The trie is also walked on its own.
// Safe to use from several threads at once: the node marks of OccurringIds
// are per thread.
class MarkerAutomaton {
public:
    static constexpr std::uint32_t kNoNode = UINT32_MAX;
    static constexpr std::uint32_t kRoot = 0;

    MarkerAutomaton() = default;
    explicit MarkerAutomaton(const std::vector<std::string_view>& markers);

    bool Empty() const { return id_.size() <= 1; }
    // Whether a byte of text could start a marker; false means none occurs.
    bool MayOccurIn(std::string_view text) const {
        return !Empty() && SkipAtRoot(text, 0) < text.size();
    }
    // The bytes markers start with.
    const std::array<bool, 256>& FirstBytes() const { return leavesRoot_; }
    // The ids of the markers that occur in text, ascending, each once.
    std::vector<int> OccurringIds(std::string_view text) const;

    struct Occurrence {
        std::uint32_t begin;  // the marker is text[begin, end)
        std::uint32_t end;
        int id;
    };
    // Every occurrence in text, overlapping ones included, ascending by end;
    // false, with out incomplete, when there are more than limit.
    bool Occurrences(std::string_view text, std::size_t limit, std::vector<Occurrence>& out) const;

    // The trie: the node reached from node by byte, or kNoNode.
    std::uint32_t Child(std::uint32_t node, unsigned char byte) const;
    bool IsMarker(std::uint32_t node) const { return id_[node] >= 0; }

private:
    std::uint32_t Step(std::uint32_t state, unsigned char byte) const;
    // The first position from i on whose byte leaves the root, or text's end:
    // most bytes of a line start no marker, and this loop passes them by
    // without walking the trie.
    std::size_t SkipAtRoot(std::string_view text, std::size_t i) const {
        if (soleRootByte_ >= 0) {
            // The usual rule sets start every marker with one byte ("/*",
            // "//"): the library's vectorised search finds it.
            const std::size_t at = text.find(static_cast<char>(soleRootByte_), i);
            return at == std::string_view::npos ? text.size() : at;
        }
        while (i < text.size() && !leavesRoot_[static_cast<unsigned char>(text[i])])
            ++i;
        return i;
    }

    // Nodes in breadth-first order; the children of node i are the nodes
    // firstChild_[i] .. firstChild_[i + 1] - 1, ascending by byte_.
    std::vector<std::uint32_t> firstChild_{1, 1};
    std::vector<unsigned char> byte_{0};
    std::vector<int> id_{-1};                   // the marker a node ends, or -1
    std::vector<std::uint32_t> depth_{0};       // bytes from the root
    std::vector<std::uint32_t> fail_{kRoot};    // longest proper suffix in the trie
    std::vector<std::uint32_t> dict_{kNoNode};  // longest proper suffix that is a marker
    std::array<bool, 256> leavesRoot_{};        // the bytes the root has a child for
    int soleRootByte_ = -1;                     // the only such byte, when there is one
};

// Whole-line rules grouped by column: a text is a whole-line comment when a
// marker stands at its column with at least one more byte after it (any
// column below 1 counts as 1, where the marker may end the text).
class WholeLineIndex {
public:
    WholeLineIndex() = default;
    explicit WholeLineIndex(const StringList* rules);

    // at(i) is byte i of the text (0-based), i < size.
    template <typename At>
    bool Matches(std::size_t size, const At& at) const {
        for (const Column& c : columns_) {
            if (c.column >= 1 && static_cast<std::size_t>(c.column) > size)
                break;
            const std::size_t offset = c.column >= 1 ? static_cast<std::size_t>(c.column - 1) : 0;
            // The longest marker that may stand there.
            const std::size_t limit =
                c.column >= 1 ? size - static_cast<std::size_t>(c.column) : size;
            if (c.hasEmpty)
                return true;
            // Most columns fail on their first byte; that test needs no trie.
            if (limit == 0 || !c.StartsWith(static_cast<unsigned char>(at(offset))))
                continue;
            std::uint32_t node = MarkerAutomaton::kRoot;
            for (std::size_t d = 0; d < limit; ++d) {
                node = c.markers.Child(node, static_cast<unsigned char>(at(offset + d)));
                if (node == MarkerAutomaton::kNoNode)
                    break;
                if (c.markers.IsMarker(node))
                    return true;
            }
        }
        return false;
    }

private:
    struct Column {
        long long column = 0;  // 0 stands for every column below 1
        bool hasEmpty = false;
        MarkerAutomaton markers;
        std::array<std::uint64_t, 4> firstBytes{};  // a bit for each byte a marker starts with
        bool StartsWith(unsigned char b) const { return (firstBytes[b >> 6] >> (b & 63)) & 1; }
    };
    std::vector<Column> columns_;  // ascending by column
};

// The appended markers that hold a blank. Such a marker may occur in a text
// made of pieces of a line joined by blanks without occurring in the line,
// but each of its blank-free segments then occurs in the line.
class BlankMarkerIndex {
public:
    BlankMarkerIndex() = default;
    explicit BlankMarkerIndex(const std::vector<std::string_view>& appended);

    // The markers, ascending, whose every segment occurs in line.
    std::vector<int> Possible(std::string_view line) const;

private:
    MarkerAutomaton segments_;                  // ids: distinct segments
    std::vector<std::vector<int>> segmentsOf_;  // by entry: the marker's segments
    std::vector<int> marker_;                   // by entry: the marker
    std::vector<std::vector<int>> keyedBy_;     // by segment: entries keyed by it
    std::vector<int> onlyBlanks_;               // markers without segments
};

// Everything StripComments looks rules up in, built from one rule set.
struct CommentRuleIndex {
    MarkerAutomaton starts;    // ids: block rule numbers
    MarkerAutomaton appended;  // ids: positions in the appended list
    BlankMarkerIndex appendedWithBlank;
    WholeLineIndex wholeLine;
    // Both automata's first bytes as one set ("/*" and "//" share theirs),
    // so that a line without any is told apart in one pass.
    MarkerAutomaton firstBytes;
};

CommentRuleIndex BuildCommentRuleIndex(const StringList* blockStarts, const StringList* appended,
                                       const StringList* wholeLine);

}  // namespace twinscope
