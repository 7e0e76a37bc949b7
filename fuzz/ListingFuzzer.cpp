// Fuzz target for the listing path: the bytes of a source file as the Load
// command and the multi-file join read them, through preparation,
// translation in one of the two modes, the diagonal scan and the match list.
//
// Allowed outcomes: a prepared listing, or the ConversionError that
// PrepareListing documents for a leading number beyond 32 bits. Any other
// exception escapes and ends the run as a crash, and so does every property
// below that fails. (PrepareListing's padding error needs more than 1 GiB of
// padding, far beyond any input a fuzzer feeds, so it counts as a crash too.)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ListingRows.h"
#include "core/MultiFile.h"
#include "core/PlaceLocator.h"
#include "core/Report.h"
#include "engine/DupDetector.h"
#include "engine/Errors.h"
#include "engine/Listing.h"
#include "engine/StringList.h"
#include "engine/Text.h"
#include "engine/internal/MatchScan.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScanCheck.h"

using namespace twinscope;
using twinscope::fuzz::Check;

namespace {

// The plain scan is quadratic; beyond this many lines the production scan is
// held to the linear check of ScanCheck.h alone.
constexpr std::size_t kMaxPlainScanLines = 128;
// A listing whose lines repeat in many runs (lines of two kinds, alternating
// at random, give about n^2/8) costs in proportion to its match list, and
// the fuzzer's corpus drifts towards such inputs. Beyond this many runs it
// is analysed as its first half, quarter, ... down to one that gives no
// more: a few hundred runs take every path of the match list and its
// checks, more are only the size of the result.
constexpr long long kMaxRuns = 256;
// One thread: starting threads would cost more than most inputs' scans.
constexpr int kJobs = 1;

// Threshold 2, the smallest any caller passes, so that most runs are listed.
constexpr int kThreshold = 2;

const StringList kBlockRules{"/* */"};
const StringList kAppendedRules{"//"};
StringList MakeWholeLineRules() {
    StringList rules;
    rules.Append("#", 1);
    return rules;
}
const StringList kWholeLineRules = MakeWholeLineRules();

// Reading for the multi-file join drops blank lines on the way; it must keep
// exactly the lines that loading plus blank-line deletion keeps, with their
// physical line numbers, or header rows and editor positions drift.
void CheckJoinReading(std::string_view bytes, const StringList& loaded) {
    StringList kept;
    std::vector<int> fileLines;
    const int n = AppendNonBlankLines(bytes, kept, fileLines);
    Check(n == kept.Count() && fileLines.size() == static_cast<std::size_t>(n),
          "AppendNonBlankLines: count differs from the lines it appended");
    int k = 0;
    for (int i = 0; i < loaded.Count(); ++i) {
        if (IsBlankText(loaded.Get(i)))
            continue;
        Check(k < n, "AppendNonBlankLines kept fewer lines than LoadFromBytes");
        Check(kept.Get(k) == loaded.Get(i), "AppendNonBlankLines: line text differs");
        Check(fileLines[static_cast<std::size_t>(k)] == i + 1,
              "AppendNonBlankLines: wrong physical line number");
        ++k;
    }
    Check(k == n, "AppendNonBlankLines kept more lines than LoadFromBytes");
}

// What every prepared listing looks like: digits from column 1, strictly
// increasing numbers of one width, so that line numbers can be found by
// binary search.
void CheckPreparedListing(const StringList& listing, int textColumn) {
    Check(textColumn >= 2, "TextColumn below 2 for a non-empty listing");
    std::size_t width = 0;
    long long prev = -1;
    for (int i = 0; i < listing.Count(); ++i) {
        const std::string_view line = listing.Get(i);
        Check(!IsBlankText(line), "prepared listing holds a blank line");
        std::size_t d = 0;
        while (d < line.size() && IsDigit(static_cast<unsigned char>(line[d])))
            ++d;
        Check(d > 0, "prepared line does not begin with a digit");
        if (i == 0)
            width = d;
        Check(d == width, "number fields of the prepared listing differ in width");
        const long long v = LeadingNumberOf(line);
        Check(v > prev, "line numbers of the prepared listing do not increase");
        prev = v;
    }
}

// The production scan at this threshold, held to the plain one on short
// listings and to the linear check on all.
void CheckScan(const std::vector<int>& classes, const twinscope::fuzz::RunHashes& hashes,
               int thresholdLess1, const ScanResult& fast) {
    const std::span<const int> span(classes.data(), classes.size());
    if (classes.size() <= kMaxPlainScanLines)
        Check(ScanDiagonalsPlain(span, thresholdLess1) == fast,
              "ScanDiagonalsFast differs from ScanDiagonalsPlain");
    twinscope::fuzz::CheckScanResult(span, thresholdLess1, fast, hashes);
}

void CheckMatchLines(const DupDetector& d, const std::vector<std::string>& lines,
                     const StringList& listing) {
    // Line-number field -> TranList position; fields are unique (they increase).
    std::unordered_map<std::string, int> position;
    auto field = [&](int k) { return std::string(CopyView(d.TranList.Get(k), 1, d.LineNoWidth)); };
    for (int k = 0; k < d.LineCount; ++k)
        position.emplace(field(k), k);
    std::unordered_set<std::string> rowsFound;
    const PlaceLocator locator(&listing, nullptr, &d);
    for (const std::string& line : lines) {
        const MatchLineParts parts = ParseMatchLine(line);
        Check(parts.length >= 2 && parts.length <= d.MaxMatch,
              "match line length outside 2..MaxMatch");
        Check(static_cast<int>(parts.first.size()) == d.LineNoWidth &&
                  static_cast<int>(parts.second.size()) == d.LineNoWidth,
              "match line copy field not LineNoWidth characters");
        Check(CompareBytes(parts.first, parts.second) < 0,
              "match line: first copy does not precede the second");
        Check(line == "Matched " + IntToStr(parts.length) + " executable lines starting at " +
                          parts.first + " and " + parts.second,
              "match line does not read back as it was written");
        for (const std::string& start : {parts.first, parts.second}) {
            const auto at = position.find(start);
            Check(at != position.end(), "match line names a line that is not in TranList");
            const int last = at->second + parts.length - 1;
            Check(last < d.LineCount, "a listed copy runs past the end of TranList");
            const std::string end = d.RunEndLineNo(parts.length, start);
            Check(!end.empty(), "RunEndLineNo empty for a copy of a listed match");
            Check(end == field(last), "RunEndLineNo names the wrong last line");
            // The locator's integer search answers as the engine's text search.
            Check(locator.RunEnd(parts.length, LeadingNumberOf(start)) == LeadingNumberOf(end),
                  "PlaceLocator::RunEnd differs from RunEndLineNo");
            // The report and the views find the copy's row by its number.
            if (rowsFound.insert(start).second) {
                Check(locator.RowOf(LeadingNumberOf(start)).has_value(),
                      "no listing row carries the line number of a listed copy");
            }
        }
    }
}

void CheckTranList(const DupDetector& d) {
    Check(d.LineCount == d.TranList.Count(), "LineCount differs from the TranList size");
    Check(d.LineClass && static_cast<int>(d.LineClass->size()) == d.LineCount,
          "LineClass missing or of the wrong size");
    Check(d.TextStart == d.LineNoWidth + 2, "TextStart is not LineNoWidth + 2");
    for (int k = 0; k < d.LineCount; ++k) {
        const std::string_view entry = d.TranList.Get(k);
        Check(static_cast<int>(entry.size()) > d.LineNoWidth + 1,
              "TranList entry without translated text");
        Check(static_cast<unsigned char>(entry.back()) > ' ',
              "TranList entry ends in a blank or control byte");
        if (k > 0) {
            Check(CompareBytes(CopyView(d.TranList.Get(k - 1), 1, d.LineNoWidth),
                               CopyView(entry, 1, d.LineNoWidth)) < 0,
                  "TranList line numbers do not increase");
        }
    }
    // Equal classes exactly for equal comparable texts, numbered in text order.
    const std::vector<int>& classes = *d.LineClass;
    for (int k = 1; k < d.LineCount; ++k) {
        const int order = CompareTranText(d.TranList, k - 1, k, d.TextStart);
        const int c1 = classes[static_cast<std::size_t>(k - 1)];
        const int c2 = classes[static_cast<std::size_t>(k)];
        Check((order < 0) == (c1 < c2) && (order == 0) == (c1 == c2),
              "line classes disagree with the order of the texts");
    }
}

void Analyse(bool naturalMode, bool again, int textColumn, const StringList& listing) {
    static const auto rules = CommentRules::Make(&kBlockRules, &kAppendedRules, &kWholeLineRules);
    DupDetector d(kThreshold, naturalMode, rules);
    d.Jobs = kJobs;
    d.BuildTranList(textColumn, listing);
    if (!d.HasLines())
        return;
    CheckTranList(d);
    const twinscope::fuzz::RunHashes hashes(*d.LineClass);
    if (twinscope::fuzz::CountRuns(*d.LineClass, std::min(d.ThresholdLess1, 4), hashes) >
        kMaxRuns) {
        StringList half;
        for (int i = 0; i < listing.Count() / 2; ++i)
            half.Append(listing.Get(i), listing.GetTag(i));
        Analyse(naturalMode, again, textColumn, half);
        return;
    }
    d.BuildMatchIndicators();
    Check(d.MatchIndicators &&
              static_cast<int>(d.MatchIndicators->size()) == (d.MaxMatch == 0 ? 0 : d.MaxMatch + 1),
          "MatchIndicators missing or of the wrong size");
    Check(d.MaxMatch == 0 || (d.MaxMatch >= kThreshold && d.MaxMatch < d.LineCount),
          "MaxMatch outside threshold..LineCount-1");
    std::vector<std::string> lines;
    d.FillMatchList(lines);
    Check((d.MaxMatch == 0) == lines.empty(), "match list and MaxMatch disagree");
    CheckMatchLines(d, lines, listing);

    // The detector's own scan, and the classes at another threshold.
    CheckScan(*d.LineClass, hashes, d.ThresholdLess1, ScanResult{*d.MatchIndicators, d.MaxMatch});
    CheckScan(*d.LineClass, hashes, 4, ScanDiagonalsFast(*d.LineClass, 4, kJobs));

    // A reset detector translates the same listing to the same result.
    if (!again)
        return;
    const StringList tranList = d.TranList;
    const std::vector<std::string> indicators = *d.MatchIndicators;
    d.Reset(kThreshold);
    Check(!d.HasLines() && !d.LineClass && !d.MatchIndicators, "Reset left results behind");
    d.BuildTranList(textColumn, listing);
    d.BuildMatchIndicators();
    Check(d.TranList == tranList && *d.MatchIndicators == indicators,
          "a second analysis after Reset differs from the first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StringList listing;
    listing.LoadFromBytes(bytes);
    CheckJoinReading(bytes, listing);

    int textColumn = 0;
    try {
        textColumn = PrepareListing(listing);
    } catch (const ConversionError&) {
        return 0;
    }
    if (listing.Empty()) {
        Check(textColumn == 0, "TextColumn not 0 for an empty listing");
        return 0;
    }
    CheckPreparedListing(listing, textColumn);
    if (textColumn < 2)
        return 0;
    // One mode and the second analysis on a share of the inputs, picked by
    // their size: an input costs about a third of what both modes twice did, so the
    // fuzzer tries more than twice as many, and every input still takes the
    // same path every time it is run.
    Analyse(size % 2 == 1, size % 4 >= 2, textColumn, listing);
    return 0;
}
