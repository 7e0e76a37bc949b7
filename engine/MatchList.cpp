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
        ThresholdLess1, Jobs);
    MatchIndicators = std::move(scan.indicators);
    MaxMatch = scan.maxMatch;
}

void AppendMatchRunText(std::string& out, int length) {
    char digits[16];
    const char* const end = std::to_chars(digits, digits + sizeof digits, length).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
    out += " executable lines";
}

std::string MatchRunText(int length) {
    std::string text;
    AppendMatchRunText(text, length);
    return text;
}

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The highest run length with an indicator to read.
int LastLength(const DupDetector& d) {
    return std::min(d.MaxMatch, static_cast<int>(d.MatchIndicators->size()) - 1);
}

}  // namespace

MatchLineWriter::MatchLineWriter(const DupDetector& d)
    : width_(static_cast<std::size_t>(std::max(d.LineNoWidth, 0))) {
    const int count = d.TranList.Count();
    fields_.assign(static_cast<std::size_t>(count) * width_, ' ');
    auto field = [&](int k) { return CopyView(d.TranList.Get(k), 1, d.LineNoWidth); };
    constexpr int kPiece = 1 << 15;
    const int pieces = (count + kPiece - 1) / kPiece;
    std::vector<char> shortField(static_cast<std::size_t>(pieces), 0);  // per piece
    ParallelFor(pieces, d.Jobs, [&](int piece) {
        const int end = std::min(count, (piece + 1) * kPiece);
        for (int k = piece * kPiece; k < end; ++k) {
            const std::string_view text = field(k);
            text.copy(fields_.data() + static_cast<std::size_t>(k) * width_, text.size());
            if (text.size() != width_)
                shortField[static_cast<std::size_t>(piece)] = 1;
        }
    });
    if (std::find(shortField.begin(), shortField.end(), 1) != shortField.end()) {
        lengths_.resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            lengths_[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(field(k).size());
    }
}

MatchLineWriter::MatchLineWriter(const std::vector<std::string>& fields) : width_(0) {
    for (const std::string& field : fields)
        width_ = std::max(width_, field.size());
    fields_.assign(fields.size() * width_, ' ');
    lengths_.reserve(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        fields[k].copy(fields_.data() + k * width_, fields[k].size());
        lengths_.push_back(static_cast<std::uint32_t>(fields[k].size()));
    }
}

std::size_t MatchLineWriter::LineSize(const MatchPair& pair) const {
    constexpr std::size_t kWords =
        std::string_view("Matched ").size() + std::string_view(" executable lines").size() +
        std::string_view(" starting at ").size() + std::string_view(" and ").size();
    std::size_t digits = 1;
    for (int n = pair.length; n >= 10; n /= 10)
        ++digits;
    return kWords + digits + Field(pair.first).size() + Field(pair.second).size();
}

void MatchLineWriter::Append(std::string& out, const MatchPair& pair) const {
    // The length written in place: a table of prefixes by length would cost
    // a string for every length up to the longest run, a million of them
    // for a file of one repeated line.
    out += "Matched ";
    AppendMatchRunText(out, pair.length);
    out += " starting at ";
    out += Field(pair.first);
    out += " and ";
    out += Field(pair.second);
}

std::vector<MatchPair> DupDetector::MatchPairs() const {
    std::vector<MatchPair> pairs;
    if (!MatchIndicators) {
        return pairs;
    }
    const std::vector<std::string>& indicators = *MatchIndicators;
    const int last = LastLength(*this);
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
    const int count = TranList.Count();
    ParallelFor(static_cast<int>(pieces.size()), Jobs, [&](int k) {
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
    std::size_t total = 0;
    for (const Piece& piece : pieces) {
        total += piece.pairs.size();
    }
    pairs.reserve(total);
    for (Piece& piece : pieces) {
        if (piece.bad != kNone) {
            // A pair that names no translated line (only a hand-set indicator
            // can): the list's own IndexError.
            const MatchPair& bad = piece.pairs[piece.bad];
            TranList.Get(bad.first);
            TranList.Get(bad.second);
        }
        pairs.insert(pairs.end(), piece.pairs.begin(), piece.pairs.end());
        piece.pairs = {};
    }
    return pairs;
}

namespace {

// The match lines, shortest runs first, formatted on several threads into
// their fixed places.
std::vector<std::string> MatchLines(const DupDetector& d) {
    const std::vector<MatchPair> pairs = d.MatchPairs();
    std::vector<std::string> lines(pairs.size());
    if (pairs.empty()) {
        return lines;
    }
    const MatchLineWriter writer(d);
    constexpr std::size_t kPiece = 1 << 14;
    const int pieces = static_cast<int>((pairs.size() + kPiece - 1) / kPiece);
    ParallelFor(pieces, d.Jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(pairs.size(), begin + kPiece);
        // Written into one buffer and copied, so that each line takes a
        // single allocation of its own size.
        std::string line;
        for (std::size_t k = begin; k < end; ++k) {
            line.clear();
            writer.Append(line, pairs[k]);
            lines[k] = line;
        }
    });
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
