// Matching operations of DupDetector: the scan into MatchIndicators, the match
// lines written from it, and the lookup of a copy's last line.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Errors.h"
#include "engine/Text.h"
#include "engine/internal/MatchScan.h"
#include "engine/internal/Parallel.h"

namespace twinscope {

namespace {

// Reads the leading decimal digits of text from pos on and moves pos past them.
int ReadNumber(std::string_view text, std::size_t& pos) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    (void)ec;  // the indicator strings are written by the scan, always digits
    pos = static_cast<std::size_t>(end - text.data());
    return value;
}

}  // namespace

void DupDetector::BuildMatchIndicators() {
    MaxMatch = 0;
    MatchIndicators.reset();
    if (LineCount <= 0) {
        MatchIndicators.emplace();
        return;
    }
    if (!LineClass || static_cast<int>(LineClass->size()) < LineCount) {
        // Only a caller that skipped BuildTranList gets here; reading past the
        // classes is not an option.
        throw Error("The line classes are missing: translate the listing before matching.");
    }
    ScanResult scan = ScanDiagonalsFast(
        std::span<const int>(LineClass->data(), static_cast<std::size_t>(LineCount)),
        ThresholdLess1);
    MatchIndicators = std::move(scan.indicators);
    MaxMatch = scan.maxMatch;
}

namespace {

// The number fields of the translated lines, side by side in one block, for
// the match lines to copy from: the runs visit the lines in no useful order,
// and a million scattered strings are a cache miss each. Lines whose field
// is short (only a hand-made list has them) keep their own length.
class NumberFields {
public:
    explicit NumberFields(const DupDetector& d)
        : width_(static_cast<std::size_t>(std::max(d.LineNoWidth, 0))) {
        const int count = d.TranList.Count();
        bytes_.assign(static_cast<std::size_t>(count) * width_, ' ');
        lengths_.resize(static_cast<std::size_t>(count));
        constexpr int kPiece = 1 << 15;
        ParallelFor((count + kPiece - 1) / kPiece, EngineJobs(), [&](int piece) {
            const int end = std::min(count, (piece + 1) * kPiece);
            for (int k = piece * kPiece; k < end; ++k) {
                const std::string_view field = CopyView(d.TranList.Get(k), 1, d.LineNoWidth);
                field.copy(bytes_.data() + static_cast<std::size_t>(k) * width_, field.size());
                lengths_[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(field.size());
            }
        });
    }
    // Field of line k, a line of the list.
    std::string_view Get(int k) const {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(k) * width_,
                                               lengths_[static_cast<std::size_t>(k)]);
    }

private:
    std::size_t width_;
    std::string bytes_;
    std::vector<std::uint32_t> lengths_;
};

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct MatchPair {
    int length;
    int a;
    int b;
};

// The match lines, shortest runs first, formatted on several threads into
// their fixed places. A pair that names no translated line (only a hand-set
// indicator can) raises the list's IndexError after the lines before it.
std::string MatchLine(std::string_view prefix, std::string_view first, std::string_view second) {
    std::string line;
    line.reserve(prefix.size() + first.size() + 5 + second.size());
    line += prefix;
    line += first;
    line += " and ";
    line += second;
    return line;
}

std::string MatchPrefix(int length) {
    return "Matched " + IntToStr(length) + " executable lines starting at ";
}

// One thread: each pair parsed and its line written at once.
std::vector<std::string> MatchLinesInOnePass(const DupDetector& d, int last) {
    std::vector<std::string> lines;
    const std::vector<std::string>& indicators = *d.MatchIndicators;
    const int count = d.TranList.Count();
    std::optional<NumberFields> fields;
    for (int length = 2; length <= last; ++length) {
        const std::string& indicator = indicators[static_cast<std::size_t>(length)];
        if (indicator.empty())
            continue;
        if (!fields)
            fields.emplace(d);
        const std::string prefix = MatchPrefix(length);
        std::size_t pos = 0;
        while (pos < indicator.size()) {
            const int a = ReadNumber(indicator, pos);
            ++pos;  // ','
            const int b = ReadNumber(indicator, pos);
            ++pos;  // ':' or the end
            if (a < 0 || a >= count || b < 0 || b >= count) {
                d.TranList.Get(a);
                d.TranList.Get(b);
            }
            lines.push_back(MatchLine(prefix, fields->Get(a), fields->Get(b)));
        }
    }
    return lines;
}

std::vector<std::string> MatchLines(const DupDetector& d) {
    std::vector<std::string> lines;
    if (!d.MatchIndicators) {
        return lines;
    }
    const std::vector<std::string>& indicators = *d.MatchIndicators;
    const int last = std::min(d.MaxMatch, static_cast<int>(indicators.size()) - 1);
    if (EngineJobs() <= 1) {
        return MatchLinesInOnePass(d, last);
    }
    // Parsed on several threads, in pieces of about kPieceBytes: long
    // indicators are cut where a pair begins, short ones share a piece.
    struct Segment {
        int length;
        std::size_t from;
        std::size_t to;
    };
    struct Piece {
        std::vector<Segment> segments;
        std::size_t bytes = 0;
        std::vector<MatchPair> pairs;
        std::size_t bad = kNone;  // first pair that names no line
    };
    constexpr std::size_t kPieceBytes = std::size_t{1} << 18;
    std::vector<Piece> pieces(1);
    for (int length = 2; length <= last; ++length) {
        const std::string& indicator = indicators[static_cast<std::size_t>(length)];
        for (std::size_t from = 0; from < indicator.size();) {
            std::size_t to = std::min(indicator.size(), from + kPieceBytes);
            to = to == indicator.size() ? to : std::min(indicator.find(':', to), indicator.size());
            to = to == indicator.size() ? to : to + 1;
            if (pieces.back().bytes >= kPieceBytes) {
                pieces.emplace_back();
            }
            pieces.back().segments.push_back({length, from, to});
            pieces.back().bytes += to - from;
            from = to;
        }
    }
    const int count = d.TranList.Count();
    ParallelFor(static_cast<int>(pieces.size()), EngineJobs(), [&](int k) {
        Piece& piece = pieces[static_cast<std::size_t>(k)];
        for (const Segment& segment : piece.segments) {
            const std::string_view indicator =
                std::string_view(indicators[static_cast<std::size_t>(segment.length)])
                    .substr(0, segment.to);
            std::size_t pos = segment.from;
            while (pos < indicator.size()) {
                const int a = ReadNumber(indicator, pos);
                ++pos;  // ','
                const int b = ReadNumber(indicator, pos);
                ++pos;  // ':' or the end
                piece.pairs.push_back({segment.length, a, b});
                if (a < 0 || a >= count || b < 0 || b >= count) {
                    piece.bad = piece.pairs.size() - 1;
                    return;
                }
            }
        }
    });
    std::vector<MatchPair> pairs;
    std::size_t bad = kNone;
    {
        std::size_t total = 0;
        for (const Piece& piece : pieces) {
            total += piece.pairs.size();
        }
        pairs.reserve(total);
    }
    for (Piece& piece : pieces) {
        if (piece.bad != kNone) {
            bad = pairs.size() + piece.bad;
        }
        pairs.insert(pairs.end(), piece.pairs.begin(), piece.pairs.end());
        piece.pairs = {};
        if (bad != kNone) {
            break;
        }
    }
    const std::size_t good = std::min(bad, pairs.size());
    if (good > 0) {
        const NumberFields fields(d);
        std::vector<std::string> prefixes(static_cast<std::size_t>(last) + 1);
        for (int length = 2; length <= last; ++length) {
            prefixes[static_cast<std::size_t>(length)] = MatchPrefix(length);
        }
        lines.resize(good);
        constexpr std::size_t kPiece = 1 << 14;
        const int pieces = static_cast<int>((good + kPiece - 1) / kPiece);
        ParallelFor(pieces, EngineJobs(), [&](int piece) {
            const std::size_t end = std::min(good, (static_cast<std::size_t>(piece) + 1) * kPiece);
            for (std::size_t k = static_cast<std::size_t>(piece) * kPiece; k < end; ++k) {
                const MatchPair& pair = pairs[k];
                lines[k] = MatchLine(prefixes[static_cast<std::size_t>(pair.length)],
                                     fields.Get(pair.a), fields.Get(pair.b));
            }
        });
    }
    if (bad != kNone) {
        d.TranList.Get(pairs[bad].a);
        d.TranList.Get(pairs[bad].b);
    }
    return lines;
}

}  // namespace

void DupDetector::FillMatchList(std::vector<std::string>& lines) const {
    lines.clear();
    lines = MatchLines(*this);
}

void DupDetector::FillMatchList(StringList& lines) const {
    lines.Clear();
    std::vector<std::string> made = MatchLines(*this);
    lines.Reserve(static_cast<int>(made.size()));
    for (std::string& line : made) {
        lines.Append(std::move(line));
    }
}

std::string DupDetector::RunEndLineNo(int length, std::string_view startLineNo) const {
    // No caller passes a length outside 1..LineCount; such a run has no last
    // line, and last below would leave the list.
    if (length < 1 || length > LineCount) {
        return std::string();
    }
    if (static_cast<int>(startLineNo.size()) != LineNoWidth) {
        return std::string();
    }
    if (StrToIntDef(startLineNo, -1) < 0) {
        return std::string();
    }
    auto field = [&](int k) { return CopyView(TranList.Get(k), 1, LineNoWidth); };
    if (CompareBytes(startLineNo, field(0)) < 0) {
        return std::string();
    }
    const int last = LineCount - length;
    if (CompareBytes(startLineNo, field(last)) > 0) {
        return std::string();
    }
    int lo = 0;
    int hi = last;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = CompareBytes(startLineNo, field(mid));
        if (order == 0) {
            return std::string(field(mid + length - 1));
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return std::string();
}

}  // namespace twinscope
