// Comment stripping for code mode.
//
// The rules are defined recursively: every block start found on a line opens
// a nested call on the rest of the line, which closes the comment and strips
// what follows by the same rules; on the way back each level applies the
// whole-line and appended markers to its own text. Written as plain recursion
// that copies the rest of the line at each level, a line holding many block
// comments would overflow the stack and take quadratic time. So the levels are
// kept on an explicit stack, and the text of the level being worked on is held
// as two parts that need no copying:
//
//   S  a slice of the original line, and
//   A  text already stripped by deeper levels, kept in a buffer that grows to
//      the left, since every level only ever puts its own part in front of it.
//
// Two facts keep the searches cheap:
//   - Stripped text never holds a block start marker: each level replaces the
//     first occurrence of every start marker and everything after it, and the
//     blank that joins two parts cannot be part of a block marker, which never
//     contains white space. Start markers are therefore only looked for in S.
//   - Occurrences of the markers in S are found once per line (StartFinder,
//     LineOccurrences); occurrences in A are kept up to date as A grows, for
//     the markers looked up there, so no search rescans a long text.
//
// Rules are looked up through CommentRuleIndex: one pass over the line names
// the start and appended markers that occur in it, and only those are tried,
// so a settings file with thousands of rules costs little more than one with
// a few. Only a blank-free marker that occurs in the line can occur in any
// text a level holds (those are pieces of the line joined by single blanks),
// so appended markers holding a blank are tried as well when each of their
// blank-free segments occurs in the line.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Errors.h"
#include "engine/Text.h"
#include "engine/internal/CommentRuleIndex.h"

namespace twinscope {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Up to this size texts are searched directly instead of through indexes.
constexpr std::size_t kShortText = 512;

// Every occurrence (overlapping ones included) of one marker in the line,
// listed on first use.
class LineOccurrences {
public:
    LineOccurrences(std::string_view line, std::string_view marker)
        : line_(line), marker_(marker) {}

    // First occurrence that starts at or after from and ends at or before to.
    std::size_t First(std::size_t from, std::size_t to) {
        if (marker_.empty() || from >= to)
            return kNone;
        // A short line is searched directly; listing would cost more.
        if (line_.size() <= kShortText) {
            const std::size_t at = line_.substr(from, to - from).find(marker_);
            return at == kNone ? kNone : from + at;
        }
        if (!listed_) {
            for (std::size_t at = line_.find(marker_); at != kNone;
                 at = line_.find(marker_, at + 1))
                at_.push_back(at);
            listed_ = true;
        }
        const auto it = std::lower_bound(at_.begin(), at_.end(), from);
        if (it == at_.end() || *it + marker_.size() > to)
            return kNone;
        return *it;
    }

private:
    std::string_view line_;
    std::string_view marker_;
    bool listed_ = false;
    std::vector<std::size_t> at_;
};

// Where the next block comment starts in a slice of the line: the smallest
// rule number whose start marker lies wholly inside the slice, at its first
// occurrence there. That is what trying the rules in order finds: a level
// takes the rules in order, and once rule k was taken at q, the text left to
// search is the slice before q, where no rule below k occurs (none did in the
// larger slice) and rule k does not either (q was its first occurrence).
// The occurrences of all start markers in the line sit in a tree ordered by
// position that keeps the smallest rule number and the furthest end of each
// subtree. A line with very many overlapping occurrences is served instead by
// trying the rules that occur in it in order.
class StartFinder {
public:
    struct Hit {
        int rule;
        std::size_t at;
    };

    StartFinder(std::string_view line, const StringList* starts, const MarkerAutomaton& automaton,
                std::vector<int> startIds)
        : ids_(std::move(startIds)) {
        if (starts == nullptr || ids_.empty())
            return;
        // At most two occurrences a byte keep the tree under 100 bytes a byte.
        const std::size_t limit = 2 * line.size() + 4096;
        useTree_ = automaton.Occurrences(line, limit, occ_);
        if (useTree_) {
            BuildTree();
            return;
        }
        occ_ = {};
        inLine_.reserve(ids_.size());
        for (const int k : ids_)
            inLine_.emplace_back(line, starts->Get(k));
    }

    // afterRule: the rule of the comment the slice's level has just handled,
    // or -1; the tree needs no such hint (see above).
    std::optional<Hit> Next(std::size_t from, std::size_t to, int afterRule) {
        if (from >= to || ids_.empty())
            return std::nullopt;
        if (!useTree_) {
            const auto first = std::upper_bound(ids_.begin(), ids_.end(), afterRule) - ids_.begin();
            for (auto c = static_cast<std::size_t>(first); c < ids_.size(); ++c) {
                const std::size_t q = inLine_[c].First(from, to);
                if (q != kNone)
                    return Hit{ids_[c], q};
            }
            return std::nullopt;
        }
        auto beginBefore = [this](std::size_t pos) {
            return static_cast<std::size_t>(
                std::lower_bound(occ_.begin(), occ_.end(), pos,
                                 [](const auto& o, std::size_t p) { return o.begin < p; }) -
                occ_.begin());
        };
        Query query{beginBefore(from), beginBefore(to), to, kNoRule, kNone};
        Visit(1, 0, leaves_, query);
        if (query.best == kNoRule)
            return std::nullopt;
        return Hit{query.best, occ_[query.leaf].begin};
    }

private:
    static constexpr int kNoRule = std::numeric_limits<int>::max();

    struct Query {
        std::size_t lo, hi;  // the occurrences that begin inside the slice
        std::size_t to;      // and must end by here
        int best;
        std::size_t leaf;
    };

    void BuildTree() {
        std::sort(occ_.begin(), occ_.end(),
                  [](const auto& a, const auto& b) { return a.begin < b.begin; });
        leaves_ = 1;
        while (leaves_ < occ_.size())
            leaves_ *= 2;
        minRule_.assign(2 * leaves_, kNoRule);
        maxEnd_.assign(2 * leaves_, 0);
        for (std::size_t i = 0; i < occ_.size(); ++i) {
            minRule_[leaves_ + i] = occ_[i].id;
            maxEnd_[leaves_ + i] = occ_[i].end;
        }
        for (std::size_t n = leaves_; n-- > 1;) {
            minRule_[n] = std::min(minRule_[2 * n], minRule_[2 * n + 1]);
            maxEnd_[n] = std::max(maxEnd_[2 * n], maxEnd_[2 * n + 1]);
        }
    }

    // Left to right, so that of equal rules the first occurrence wins.
    void Visit(std::size_t node, std::size_t nodeLo, std::size_t nodeHi, Query& q) const {
        if (nodeHi <= q.lo || nodeLo >= q.hi || minRule_[node] >= q.best)
            return;
        if (q.lo <= nodeLo && nodeHi <= q.hi && maxEnd_[node] <= q.to) {
            q.best = minRule_[node];
            while (node < leaves_)
                node = minRule_[2 * node] == q.best ? 2 * node : 2 * node + 1;
            q.leaf = node - leaves_;
            return;
        }
        if (nodeHi - nodeLo == 1)
            return;  // a marker that runs past the slice's end
        const std::size_t mid = nodeLo + (nodeHi - nodeLo) / 2;
        Visit(2 * node, nodeLo, mid, q);
        Visit(2 * node + 1, mid, nodeHi, q);
    }

    std::vector<int> ids_;
    bool useTree_ = false;
    std::vector<MarkerAutomaton::Occurrence> occ_;  // ascending by begin
    std::size_t leaves_ = 0;
    std::vector<int> minRule_;  // the tree, node 1 at the top
    std::vector<std::uint32_t> maxEnd_;
    std::vector<LineOccurrences> inLine_;  // without the tree: parallel to ids_
};

// Stripped text that grows to the left. Once it is no longer short, it keeps,
// for each marker looked up in it, the next position at or after every
// position where the marker occurs in the stored bytes; bytes beyond the live
// window may be stale, so a hit is only taken when it ends inside the window
// (all hits of one marker have the same length, so the first hit ending
// outside means there is none inside). A marker is indexed from its first
// lookup on, while all indexes together stay within a memory budget; beyond
// it lookups search the text directly.
class LeftGrowingText {
public:
    std::size_t Size() const { return end_ - beg_; }
    char At(std::size_t i) const { return chars_[beg_ + i]; }
    std::string_view View() const { return {chars_.data() + beg_, Size()}; }

    void Prepend(std::string_view s) {
        if (s.empty())
            return;
        if (beg_ < s.size())
            Grow(s.size());
        beg_ -= s.size();
        std::memcpy(chars_.data() + beg_, s.data(), s.size());
        for (auto& t : tracked_)
            Index(t, beg_, beg_ + s.size());
    }
    void DropFront(std::size_t n) { beg_ += std::min(n, Size()); }
    void KeepFront(std::size_t n) { end_ = beg_ + std::min(n, Size()); }
    void Clear() { beg_ = end_; }

    // Offset in the window of the first occurrence of marker; key names the
    // marker among all that are looked up.
    std::size_t Find(int key, std::string_view marker) {
        if (marker.empty() || Size() == 0)
            return kNone;
        const Tracked* t = indexed_ ? TrackedFor(key, marker) : nullptr;
        if (t == nullptr)
            return View().find(marker);
        const std::uint32_t at = t->next[beg_];
        if (at == kNoPos || at + marker.size() > end_)
            return kNone;
        return at - beg_;
    }

private:
    static constexpr std::uint32_t kNoPos = std::numeric_limits<std::uint32_t>::max();
    // Entries of all indexes together: 64 MB.
    static constexpr std::size_t kIndexBudget = std::size_t{1} << 24;

    struct Tracked {
        std::string_view marker;
        std::vector<std::uint32_t> next;
    };

    const Tracked* TrackedFor(int key, std::string_view marker) {
        const auto it = slotOf_.find(key);
        if (it != slotOf_.end())
            return &tracked_[it->second];
        if ((tracked_.size() + 1) * (chars_.size() + 1) > kIndexBudget)
            return nullptr;
        slotOf_.emplace(key, tracked_.size());
        tracked_.push_back({marker, std::vector<std::uint32_t>(chars_.size() + 1, kNoPos)});
        Index(tracked_.back(), beg_, chars_.size());
        return &tracked_.back();
    }

    void Grow(std::size_t need) {
        const std::size_t size = Size();
        const std::size_t capacity = std::max(chars_.size() * 2, size + need + 64);
        if (capacity >= kNoPos)
            throw Error("A source line is too long to strip its comments");
        std::vector<char> grown(capacity);
        if (size > 0)
            std::memcpy(grown.data() + capacity - size, chars_.data() + beg_, size);
        chars_ = std::move(grown);
        beg_ = capacity - size;
        end_ = capacity;
        indexed_ = capacity > kShortText;
        if (!indexed_)
            return;
        if (tracked_.size() * (capacity + 1) > kIndexBudget) {
            tracked_.clear();
            slotOf_.clear();
        }
        for (auto& t : tracked_) {
            t.next.assign(capacity + 1, kNoPos);
            Index(t, beg_, end_);
        }
    }

    // Recomputes the next-occurrence positions of [from, to), right to left.
    void Index(Tracked& t, std::size_t from, std::size_t to) {
        const std::string_view m = t.marker;
        for (std::size_t p = to; p-- > from;) {
            const bool here = p + m.size() <= chars_.size() &&
                              std::memcmp(chars_.data() + p, m.data(), m.size()) == 0;
            t.next[p] = here ? static_cast<std::uint32_t>(p) : t.next[p + 1];
        }
    }

    std::vector<Tracked> tracked_;
    std::unordered_map<int, std::size_t> slotOf_;
    std::vector<char> chars_;
    std::size_t beg_ = 0;
    std::size_t end_ = 0;
    bool indexed_ = false;
};

struct StripResult {
    std::string text;
    int openBlock = -1;
    bool consumed = false;
};

std::vector<int> Merged(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

class Stripper {
public:
    // startIds: the block rules whose start marker occurs in the line.
    Stripper(std::string_view line, const CommentRules& rules, std::vector<int> startIds)
        : line_(line),
          starts_(rules.BlockStarts()),
          ends_(rules.BlockEnds()),
          appended_(rules.AppendedMarkers()),
          index_(rules.Index()),
          startFinder_(line, starts_, index_.starts, std::move(startIds)),
          appendedIds_(appended_ != nullptr ? Merged(index_.appended.OccurringIds(line),
                                                     index_.appendedWithBlank.Possible(line))
                                            : std::vector<int>{}),
          sEnd_(line.size()) {
        appendedInLine_.reserve(appendedIds_.size());
        for (const int j : appendedIds_) {
            appendedInLine_.emplace_back(line, appended_->Get(j));
            appendedHasBlank_.push_back(appended_->Get(j).find(' ') != std::string::npos);
        }
    }

    StripResult Run(int openBlock) {
        struct Level {
            std::size_t beforeBeg;  // the text before the block start, a slice
            std::size_t beforeEnd;  // of the line
            int rule;               // the block rule whose comment the level opened
        };
        std::vector<Level> waiting;

        int open = openBlock;
        bool entering = true;
        int afterRule = -1;
        for (;;) {
            if (entering) {
                if (open >= 0) {
                    const std::size_t q = FindEnd(open);
                    if (q == kNone)
                        return Consumed(waiting, open);
                    DropFront(q + ends_->Get(open).size());
                    open = -1;
                }
                afterRule = -1;
                entering = false;
            }

            if (const auto hit = startFinder_.Next(sBeg_, sEnd_, afterRule)) {
                waiting.push_back({sBeg_, hit->at, hit->rule});
                sBeg_ = hit->at + starts_->Get(hit->rule).size();
                open = hit->rule;
                entering = true;
                continue;
            }

            if (WholeLineOrAppended())
                return Consumed(waiting, open);
            if (waiting.empty())
                return {Materialise(), open, false};

            // Back in the level that opened the comment: its text becomes the
            // text before the comment, one blank, and what the deeper level left.
            const Level level = waiting.back();
            waiting.pop_back();
            a_.Prepend(line_.substr(sBeg_, sEnd_ - sBeg_));
            a_.Prepend(" ");
            aFloor_ = lastAppended_;
            sBeg_ = level.beforeBeg;
            sEnd_ = level.beforeEnd;
            open = -1;
            afterRule = level.rule;
        }
    }

private:
    std::size_t SSize() const { return sEnd_ - sBeg_; }
    std::size_t Size() const { return SSize() + a_.Size(); }
    char At(std::size_t i) const { return i < SSize() ? line_[sBeg_ + i] : a_.At(i - SSize()); }

    void DropFront(std::size_t n) {
        if (n <= SSize()) {
            sBeg_ += n;
        } else {
            a_.DropFront(n - SSize());
            sBeg_ = sEnd_;
        }
    }
    void KeepFront(std::size_t n) {
        if (n <= SSize()) {
            sEnd_ = sBeg_ + n;
            a_.Clear();
        } else {
            a_.KeepFront(n - SSize());
        }
    }
    void Clear() {
        sBeg_ = sEnd_;
        a_.Clear();
    }

    // Block markers hold no white space, so none spans the blank that starts A
    // whenever both parts are non-empty. S is searched directly: what the
    // search passes over becomes the comment's body, so the searches of all
    // levels together read each byte of the line about once.
    std::size_t FindEnd(int rule) {
        const std::string_view end = ends_->Get(rule);
        const std::size_t inS = line_.substr(sBeg_, SSize()).find(end);
        if (inS != kNone)
            return inS;
        const std::size_t inA = a_.Find(rule, end);
        return inA == kNone ? kNone : SSize() + inA;
    }

    // Appended markers are taken from the settings file as they are and may
    // hold blanks, so an occurrence may also span the joint of S and A, or
    // take in the blank that starts A; one without blanks lies within S or
    // within what A holds after its first blank, which the deeper level left.
    // That level cut its text at the first occurrence of its marker j, after
    // which the text holds no marker up to j (none at all when it found none),
    // so such markers are not searched for in A.
    std::size_t FindAppended(std::size_t i) {
        const int j = appendedIds_[i];
        const std::string_view m = appended_->Get(j);
        const std::size_t inS = appendedInLine_[i].First(sBeg_, sEnd_);
        if (inS != kNone)
            return inS - sBeg_;
        if (!appendedHasBlank_[i] && j <= aFloor_)
            return kNone;
        if (appendedHasBlank_[i] && SSize() > 0 && a_.Size() > 0) {
            const std::size_t tail = std::min(SSize(), m.size() - 1);
            std::string joint(line_.substr(sEnd_ - tail, tail));
            joint += a_.View().substr(0, m.size() - 1);
            const std::size_t at = joint.find(m);
            if (at != kNone && at < tail)
                return SSize() - tail + at;
        }
        // Keys below 0 keep the appended markers apart from the end markers.
        const std::size_t inA = a_.Find(-1 - j, m);
        return inA == kNone ? kNone : SSize() + inA;
    }

    // The whole-line and appended steps on the current text; true when the
    // text was found to be a comment and has become empty.
    bool WholeLineOrAppended() {
        if (index_.wholeLine.Matches(Size(), [this](std::size_t i) { return At(i); })) {
            Clear();
            return true;
        }
        lastAppended_ = kNoMarker;
        for (std::size_t i = 0; i < appendedIds_.size(); ++i) {
            const std::size_t q = FindAppended(i);
            if (q == kNone)
                continue;
            if (q == 0) {
                Clear();
                return true;
            }
            KeepFront(q);
            lastAppended_ = appendedIds_[i];
            return false;
        }
        return false;
    }

    // A consumed level hands only its own "before" upwards, and every level
    // above returns at once with its own "before": the outermost one wins.
    template <typename Levels>
    StripResult Consumed(const Levels& waiting, int open) const {
        if (waiting.empty())
            return {std::string(), open, true};
        const auto& outer = waiting.front();
        return {std::string(line_.substr(outer.beforeBeg, outer.beforeEnd - outer.beforeBeg)), open,
                true};
    }

    std::string Materialise() const {
        std::string text(line_.substr(sBeg_, SSize()));
        text += a_.View();
        return text;
    }

    std::string_view line_;
    const StringList* starts_;
    const StringList* ends_;
    const StringList* appended_;
    const CommentRuleIndex& index_;
    StartFinder startFinder_;
    // The appended markers worth trying, ascending by rule number.
    std::vector<int> appendedIds_;
    std::vector<LineOccurrences> appendedInLine_;  // parallel to appendedIds_
    std::vector<bool> appendedHasBlank_;           // parallel to appendedIds_
    static constexpr int kNoMarker = std::numeric_limits<int>::max();
    // No appended marker without blanks up to this number lies in A.
    int aFloor_ = kNoMarker;
    // The appended marker that cut the text at the last step 4, or kNoMarker.
    int lastAppended_ = kNoMarker;
    // The current text: line_[sBeg_, sEnd_) followed by a_.
    std::size_t sBeg_ = 0;
    std::size_t sEnd_;
    LeftGrowingText a_;
};

// The whole-line and appended steps on a line that holds no block start, the
// usual case; the same rules as Stripper::WholeLineOrAppended on one piece.
void StripWithoutBlocks(std::string& text, bool& consumed, const CommentRuleIndex& index,
                        const StringList* appended) {
    if (index.wholeLine.Matches(text.size(), [&](std::size_t i) { return text[i]; })) {
        text.clear();
        consumed = true;
        return;
    }
    if (appended == nullptr)
        return;
    const std::vector<int> found = index.appended.OccurringIds(text);
    if (found.empty())
        return;
    const std::size_t q = text.find(appended->Get(found.front()));
    if (q == 0) {
        text.clear();
        consumed = true;
    } else {
        text.resize(q);
    }
}

}  // namespace

std::string DupDetector::CloseBlockComment(std::string_view text, int& openBlock) const {
    const StringList* ends = rules_->BlockEnds();
    if (ends == nullptr)
        throw IndexError("No block comment rules, so no block comment can be open");
    const std::string_view end = ends->Get(openBlock);
    const Pos q = Find(end, text);
    if (q == 0)
        return {};
    openBlock = -1;
    return CopyFrom(text, q + static_cast<Pos>(end.size()));
}

bool DupDetector::NothingToStrip(std::string_view text, int openBlock) const {
    // An open comment takes the long way (to its error, when it names no rule).
    if (openBlock >= 0)
        return false;
    const CommentRuleIndex& index = rules_->Index();
    if (index.firstBytes.MayOccurIn(text))
        return false;
    return !index.wholeLine.Matches(text.size(), [&](std::size_t i) { return text[i]; });
}

void DupDetector::StripComments(std::string& text, int& openBlock, bool& consumed) const {
    const CommentRules& rules = *rules_;
    if (openBlock >= rules.BlockRuleCount())
        throw IndexError("Open block comment " + std::to_string(openBlock) + " has no end marker");

    const CommentRuleIndex& index = rules.Index();
    std::vector<int> startIds;
    if (rules.BlockStarts() != nullptr)
        startIds = index.starts.OccurringIds(text);
    if (openBlock < 0 && startIds.empty()) {
        StripWithoutBlocks(text, consumed, index, rules.AppendedMarkers());
        return;
    }
    const std::string line = std::move(text);
    Stripper stripper(line, rules, std::move(startIds));
    StripResult result = stripper.Run(openBlock);
    text = std::move(result.text);
    openBlock = result.openBlock;
    if (result.consumed)
        consumed = true;
}

}  // namespace twinscope
