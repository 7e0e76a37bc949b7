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
//   - Occurrences of the markers in S are found once per line; occurrences in
//     A are kept up to date as A grows, so no search rescans a long text.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "DupDetector.h"
#include "Errors.h"
#include "Text.h"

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

// Stripped text that grows to the left. Once it is no longer short, it keeps
// for each tracked marker and every position the next position at or after
// it where the marker occurs in the stored bytes; bytes beyond the live window
// may be stale, so a hit is only taken when it ends inside the window (all hits of one marker have
// the same length, so the first hit ending outside means there is none inside).
class LeftGrowingText {
public:
    explicit LeftGrowingText(std::vector<std::string_view> tracked)
        : tracked_(std::move(tracked)), next_(tracked_.size()) {}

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
        Index(beg_, beg_ + s.size());
    }
    void DropFront(std::size_t n) { beg_ += std::min(n, Size()); }
    void KeepFront(std::size_t n) { end_ = beg_ + std::min(n, Size()); }
    void Clear() { beg_ = end_; }

    // Offset in the window of the first occurrence of tracked marker i.
    std::size_t Find(std::size_t i) const {
        if (tracked_[i].empty() || chars_.empty())
            return kNone;
        if (!indexed_)
            return View().find(tracked_[i]);
        const std::uint32_t at = next_[i][beg_];
        if (at == kNoPos || at + tracked_[i].size() > end_)
            return kNone;
        return at - beg_;
    }

private:
    static constexpr std::uint32_t kNoPos = std::numeric_limits<std::uint32_t>::max();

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
        for (std::size_t i = 0; i < tracked_.size(); ++i) {
            if (tracked_[i].empty())
                continue;
            next_[i].assign(capacity + 1, kNoPos);
        }
        Index(beg_, end_);
    }

    // Recomputes the next-occurrence positions of [from, to), right to left.
    void Index(std::size_t from, std::size_t to) {
        if (!indexed_)
            return;
        for (std::size_t i = 0; i < tracked_.size(); ++i) {
            const std::string_view m = tracked_[i];
            if (m.empty())
                continue;
            std::vector<std::uint32_t>& next = next_[i];
            for (std::size_t p = to; p-- > from;) {
                const bool here = p + m.size() <= chars_.size() &&
                                  std::memcmp(chars_.data() + p, m.data(), m.size()) == 0;
                next[p] = here ? static_cast<std::uint32_t>(p) : next[p + 1];
            }
        }
    }

    std::vector<std::string_view> tracked_;
    std::vector<std::vector<std::uint32_t>> next_;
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

class Stripper {
public:
    Stripper(std::string_view line, const std::optional<StringList>& starts,
             const std::optional<StringList>& ends, const StringList* wholeLine,
             const StringList* appended)
        : line_(line),
          wholeLine_(wholeLine),
          startMarkers_(Views(starts ? &*starts : nullptr)),
          endMarkers_(Views(ends ? &*ends : nullptr)),
          appendedMarkers_(Views(appended)),
          startsInLine_(Occurrences(line, startMarkers_)),
          endsInLine_(Occurrences(line, endMarkers_)),
          appendedInLine_(Occurrences(line, appendedMarkers_)),
          sEnd_(line.size()),
          a_(Tracked(endMarkers_, appendedMarkers_)) {}

    StripResult Run(int openBlock) {
        struct Level {
            std::size_t beforeBeg;  // the text before the block start, a slice
            std::size_t beforeEnd;  // of the line
            std::size_t rule;       // the block rule whose comment the level opened
        };
        std::vector<Level> waiting;

        int open = openBlock;
        bool entering = true;
        std::size_t k = 0;
        for (;;) {
            if (entering) {
                if (open >= 0) {
                    const std::size_t e = static_cast<std::size_t>(open);
                    const std::size_t q = FindEnd(e);
                    if (q == kNone)
                        return Consumed(waiting, open);
                    DropFront(q + endMarkers_[e].size());
                    open = -1;
                }
                k = 0;
                entering = false;
            }

            bool opened = false;
            for (; k < startMarkers_.size(); ++k) {
                const std::size_t q = startsInLine_[k].First(sBeg_, sEnd_);
                if (q == kNone)
                    continue;
                waiting.push_back({sBeg_, q, k});
                sBeg_ = q + startMarkers_[k].size();
                open = static_cast<int>(k);
                entering = true;
                opened = true;
                break;
            }
            if (opened)
                continue;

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
            sBeg_ = level.beforeBeg;
            sEnd_ = level.beforeEnd;
            open = -1;
            k = level.rule + 1;
        }
    }

private:
    static std::vector<std::string_view> Views(const StringList* list) {
        std::vector<std::string_view> views;
        if (list == nullptr)
            return views;
        views.reserve(list->Entries().size());
        for (const auto& e : list->Entries())
            views.push_back(e.text);
        return views;
    }
    static std::vector<LineOccurrences> Occurrences(std::string_view line,
                                                    const std::vector<std::string_view>& markers) {
        std::vector<LineOccurrences> occurrences;
        occurrences.reserve(markers.size());
        for (auto m : markers)
            occurrences.emplace_back(line, m);
        return occurrences;
    }
    // The end markers first, then the appended markers.
    static std::vector<std::string_view> Tracked(const std::vector<std::string_view>& ends,
                                                 const std::vector<std::string_view>& appended) {
        std::vector<std::string_view> tracked;
        tracked.reserve(ends.size() + appended.size());
        tracked.insert(tracked.end(), ends.begin(), ends.end());
        tracked.insert(tracked.end(), appended.begin(), appended.end());
        return tracked;
    }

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
    // whenever both parts are non-empty.
    std::size_t FindEnd(std::size_t e) {
        const std::size_t inS = endsInLine_[e].First(sBeg_, sEnd_);
        if (inS != kNone)
            return inS - sBeg_;
        const std::size_t inA = a_.Find(e);
        return inA == kNone ? kNone : SSize() + inA;
    }

    // Appended markers are taken from the settings file as they are and may
    // hold blanks, so an occurrence may also span the joint of S and A.
    std::size_t FindAppended(std::size_t j) {
        const std::string_view m = appendedMarkers_[j];
        if (m.empty())
            return kNone;
        const std::size_t inS = appendedInLine_[j].First(sBeg_, sEnd_);
        if (inS != kNone)
            return inS - sBeg_;
        if (m.size() > 1 && SSize() > 0 && a_.Size() > 0) {
            const std::size_t tail = std::min(SSize(), m.size() - 1);
            std::string joint(line_.substr(sEnd_ - tail, tail));
            joint += a_.View().substr(0, m.size() - 1);
            const std::size_t at = joint.find(m);
            if (at != kNone && at < tail)
                return SSize() - tail + at;
        }
        const std::size_t inA = a_.Find(endMarkers_.size() + j);
        return inA == kNone ? kNone : SSize() + inA;
    }

    // The whole-line and appended steps on the current text; true when the
    // text was found to be a comment and has become empty.
    bool WholeLineOrAppended() {
        if (wholeLine_ != nullptr) {
            for (int j = 0; j < wholeLine_->Count(); ++j) {
                const std::string& m = wholeLine_->Get(j);
                const long long column = wholeLine_->GetTag(j);
                const long long size = static_cast<long long>(Size());
                const long long msize = static_cast<long long>(m.size());
                if (size <= column + msize - 1)
                    continue;
                // Taking the marker's length from a column below 1 starts at 1.
                const long long from = std::max(column, 1LL) - 1;
                if (from + msize > size)
                    continue;
                bool same = true;
                for (long long i = 0; i < msize && same; ++i)
                    same = At(static_cast<std::size_t>(from + i)) == m[static_cast<std::size_t>(i)];
                if (same) {
                    Clear();
                    return true;
                }
            }
        }
        for (std::size_t j = 0; j < appendedMarkers_.size(); ++j) {
            const std::size_t q = FindAppended(j);
            if (q == kNone)
                continue;
            if (q == 0) {
                Clear();
                return true;
            }
            KeepFront(q);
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
    const StringList* wholeLine_;
    std::vector<std::string_view> startMarkers_;
    std::vector<std::string_view> endMarkers_;
    std::vector<std::string_view> appendedMarkers_;
    std::vector<LineOccurrences> startsInLine_;
    std::vector<LineOccurrences> endsInLine_;
    std::vector<LineOccurrences> appendedInLine_;
    // The current text: line_[sBeg_, sEnd_) followed by a_.
    std::size_t sBeg_ = 0;
    std::size_t sEnd_;
    LeftGrowingText a_;
};

}  // namespace

std::string DupDetector::CloseBlockComment(std::string_view text, int& openBlock) const {
    if (!BlockEnds)
        throw IndexError("No block comment rules, so no block comment can be open");
    const std::string& end = BlockEnds->Get(openBlock);
    const Pos q = Find(end, text);
    if (q == 0)
        return {};
    openBlock = -1;
    return CopyFrom(text, q + static_cast<Pos>(end.size()));
}

namespace {

// The whole-line and appended steps on a line that holds no block start, the
// usual case; the same rules as Stripper::WholeLineOrAppended on one piece.
void StripWithoutBlocks(std::string& text, bool& consumed, const StringList* wholeLine,
                        const StringList* appended) {
    if (wholeLine != nullptr) {
        for (const auto& rule : wholeLine->Entries()) {
            const long long column = rule.tag;
            const long long msize = static_cast<long long>(rule.text.size());
            if (static_cast<long long>(text.size()) > column + msize - 1 &&
                CopyView(text, column, static_cast<Pos>(msize)) == rule.text) {
                text.clear();
                consumed = true;
                return;
            }
        }
    }
    if (appended != nullptr) {
        for (const auto& rule : appended->Entries()) {
            const Pos q = Find(rule.text, text);
            if (q == 0)
                continue;
            if (q == 1) {
                text.clear();
                consumed = true;
            } else {
                text.resize(static_cast<std::size_t>(q - 1));
            }
            return;
        }
    }
}

}  // namespace

void DupDetector::StripComments(std::string& text, int& openBlock, bool& consumed) const {
    if (BlockStarts && (!BlockEnds || BlockEnds->Count() != BlockStarts->Count()))
        throw IndexError("Block comment rules need as many end markers as start markers");
    if (openBlock >= 0 && (!BlockEnds || openBlock >= BlockEnds->Count()))
        throw IndexError("Open block comment " + std::to_string(openBlock) + " has no end marker");
    if (openBlock < 0) {
        bool anyStart = false;
        if (BlockStarts) {
            for (const auto& start : BlockStarts->Entries())
                anyStart = anyStart || Find(start.text, text) != 0;
        }
        if (!anyStart) {
            StripWithoutBlocks(text, consumed, WholeLineMarkers, AppendedMarkers);
            return;
        }
    }
    const std::string line = std::move(text);
    Stripper stripper(line, BlockStarts, BlockEnds, WholeLineMarkers, AppendedMarkers);
    StripResult result = stripper.Run(openBlock);
    text = std::move(result.text);
    openBlock = result.openBlock;
    if (result.consumed)
        consumed = true;
}

}  // namespace twinscope
