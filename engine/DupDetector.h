// DupDetector: carries one analysis from a prepared listing to the list of
// found duplicates.
//
//   BuildTranList(textColumn, listing)  translate every line (comments
//                                       stripped, blanks compacted, natural-mode
//                                       labels and references masked) into
//                                       TranList, then class the lines
//   BuildMatchIndicators()              find every repeated run of at least the
//                                       threshold length
//   FillMatchList(lines)                write "Matched N executable lines
//                                       starting at X and Y" lines
//   MatchPairs()                        the same matches as TranList indexes
//   RunEndLineNo(N, X)                  last listing line of a copy
//   Reset(threshold)                    clear for the next analysis
//
// Ownership: the detector owns TranList, LineClass and MatchIndicators. Its
// comment rules are an immutable CommentRules that it shares with every
// other detector of the same rule set.
//
// Members are public on purpose: the record is plain data that the window,
// the command line and the tests all read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CommentRules.h"
#include "engine/EngineJobs.h"
#include "engine/StringList.h"

namespace twinscope {

// One match of the match list: two runs of length equal lines that begin at
// the TranList entries first and second.
struct MatchPair {
    int length = 0;
    int first = 0;
    int second = 0;
    bool operator==(const MatchPair&) const = default;
};

class DupDetector {
public:
    // rules: nullptr for none.
    DupDetector(int threshold, bool naturalMode, std::shared_ptr<const CommentRules> rules);

    // Clears the last analysis and sets a new threshold (not checked; callers
    // pass 2 or more). Comment rules, mode, MaxMatch, LineNoWidth and
    // TextColumn stay.
    void Reset(int threshold);
    bool HasLines() const { return LineCount != 0; }

    // Splits rule texts ("start end", or "xy" split before its last byte)
    // into start and end markers; returns the number of rules taken.
    static int ParseBlockRules(const StringList& rules, StringList& starts, StringList& ends);

    // --- comment stripping (code mode) ---
    // openBlock: -1, or the number of the block rule whose comment is open.
    // consumed is set (never cleared) when the text ended inside an open block
    // comment, was a whole-line comment, or began with an appended marker.
    // Block comments go first (each replaced by one blank, no nesting), then
    // whole-line markers, then the first appended marker in list order that
    // occurs. Any line length and any number of comments per line are safe:
    // the levels of nested work are kept on the heap, not the call stack.
    // Raises IndexError for an openBlock >= 0 that names no block rule.
    void StripComments(std::string& text, int& openBlock, bool& consumed) const;
    // True when StripComments would leave text as it is and change nothing
    // else: no comment is open and no marker of any rule starts in it. A
    // scan for the markers' first bytes, so that most lines need no copy.
    bool NothingToStrip(std::string_view text, int openBlock) const;
    // The rest of text after the end marker of the open comment; empty, and
    // openBlock unchanged, when the comment does not end in text.
    std::string CloseBlockComment(std::string_view text, int& openBlock) const;

    // --- line normalisation ---
    static std::string CompactBlanks(std::string_view text);
    static std::string CleanNaturalLine(std::string_view text);
    static std::string MaskReferences(std::string_view text);
    static std::string MaskReference(std::string_view content);

    // --- translated list and classes ---
    // Precondition: TranList empty and LineCount 0 (new record or after Reset).
    // Sets TextColumn, LineNoWidth (the width of the line number, the first
    // word of line 0's number field) and TextStart, then fills TranList and
    // LineClass. A listing whose first number field is neither a positive
    // number nor two words, or a list that comes out empty, leaves HasLines()
    // false and LineClass absent: the program goes on, and callers finish
    // their run with an empty match list and say so.
    void BuildTranList(int textColumn, const StringList& listing);
    // BuildTranList without the classes, over the listing's rows
    // [firstRow, endRow) (endRow -1: to the end), of which firstRow is the
    // head: for a listing whose parts are translated by detectors of
    // different rules and joined before classing.
    void TranslateListing(int textColumn, const StringList& listing, int firstRow = 0,
                          int endRow = -1);
    // For a TranList that the caller filled (parts joined, lines' shapes):
    // sets TextColumn, LineNoWidth, TextStart and LineCount as BuildTranList
    // would, and the classes when there are entries.
    void FinishTranList(int textColumn, int lineNoWidth);
    // The width of the line number that the head (line 0's number field)
    // gives; 0 when it gives none (a head such as 0000, or an empty listing),
    // and BuildTranList then translates nothing.
    static int HeadLineNoWidth(const StringList& listing, int textColumn);
    // The same for a part of a listing whose first row is headRow, and the
    // width of that row's whole number field (stripped), which code mode
    // keeps in front of each entry.
    static int HeadLineNoWidth(std::string_view headRow, int textColumn);
    static int HeadFieldWidth(std::string_view headRow, int textColumn);
    // Used by BuildTranList only. Code mode keeps the whole number field of
    // line 0 in front of each entry (LineNoWidth is widened to it meanwhile);
    // natural mode keeps LineNoWidth characters.
    // Both translate the listing's rows [first, end).
    void TranslateCode(const StringList& listing, int first, int end);
    void TranslateNatural(const StringList& listing, int first, int end);
    // Numbers equal texts from column TextStart on with equal classes, in
    // byte order of the texts (0 for the smallest). Precondition: LineCount
    // is the number of TranList entries and at least 1.
    void BuildLineClasses();
    // The texts from column TextStart on are the same bytes.
    bool SameTranText(std::string_view text1, std::string_view text2) const;

    // --- matching ---
    void BuildMatchIndicators();
    // Clears lines and appends the match lines, shortest runs first.
    void FillMatchList(std::vector<std::string>& lines) const;
    void FillMatchList(StringList& lines) const;
    // The pairs FillMatchList writes its lines from, in the same order, for
    // outputs that format their own text (MatchLineWriter). Raises the
    // IndexError FillMatchList raises for a pair that names no line.
    std::vector<MatchPair> MatchPairs() const;
    // Line-number field of the last line of the run of length lines that
    // starts at the line numbered startLineNo; empty when there is none.
    std::string RunEndLineNo(int length, std::string_view startLineNo) const;

    // The record, in its documented order.
    int MaxMatch = 0;
    int ThresholdLess1 = 0;
    int LineCount = 0;
    int LineNoWidth = 0;
    int TextColumn = 0;
    std::optional<std::vector<int>> LineClass;
    bool NaturalMode = false;
    // Element L: the runs of exactly L lines, "a,b:a,b..." (TranList
    // indexes); one element for each length up to the longest run.
    std::optional<std::vector<std::string>> MatchIndicators;
    StringList TranList;
    // Column from which TranList entries are compared: LineNoWidth + 2, set
    // by BuildTranList. A member rather than a process-wide value, so that two
    // detectors never disturb each other.
    int TextStart = 0;
    // Threads that the long steps (translation, classes, scan, match lines)
    // may use; the results are the same for any number. Reset keeps it.
    int Jobs = HardwareJobs();

    // The comment rules, never changed; shared with other detectors.
    const CommentRules& Rules() const { return *rules_; }
    const std::shared_ptr<const CommentRules>& SharedRules() const { return rules_; }

private:
    std::shared_ptr<const CommentRules> rules_;
};

// "N executable lines", the run part of a match line.
std::string MatchRunText(int length);
void AppendMatchRunText(std::string& out, int length);

// The match lines of pairs, one at a time, in the bytes FillMatchList gives
// them: for outputs that put the text of many matches around them without
// holding a list of lines. Copies the number fields of the detector's
// lines, so it answers for the detector as it was when built; safe to use
// from several threads at once.
class MatchLineWriter {
public:
    explicit MatchLineWriter(const DupDetector& detector);
    // The fields of a list that no detector wrote (field k for TranList
    // entry k), for lists made by hand.
    explicit MatchLineWriter(const std::vector<std::string>& fields);
    // Appends "Matched N executable lines starting at X and Y".
    void Append(std::string& out, const MatchPair& pair) const;
    // The bytes Append writes for pair.
    std::size_t LineSize(const MatchPair& pair) const;
    // X or Y: the line-number field of TranList entry k (k names an entry).
    std::string_view Field(int k) const {
        const auto at = static_cast<std::size_t>(k);
        return std::string_view(fields_).substr(at * width_,
                                                lengths_.empty() ? width_ : lengths_[at]);
    }

private:
    // The fields side by side in one block: pairs visit the lines in no
    // useful order, and a million scattered strings are a cache miss each.
    // Lines whose field is short (only a hand-made list has them) keep their
    // own length, and only then are lengths kept at all.
    std::size_t width_;
    std::string fields_;
    std::vector<std::uint32_t> lengths_;  // per line; empty: all width_
};

// Sort order of TranList entries: byte-wise over the text from column
// textStart on. <0, 0, >0.
int CompareTranText(const StringList& list, int index1, int index2, int textStart);

}  // namespace twinscope
