// Matching operations of DupDetector: the scan into MatchIndicators, the match
// lines written from it, and the lookup of a copy's last line.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "DupDetector.h"
#include "Errors.h"
#include "MatchScan.h"
#include "Text.h"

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
        const int count = std::min(d.LineCount, d.TranList.Count());
        bytes_.reserve(static_cast<std::size_t>(count) * width_);
        lengths_.reserve(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            const std::string_view field = CopyView(d.TranList.Get(k), 1, d.LineNoWidth);
            bytes_ += field;
            bytes_.append(width_ - field.size(), ' ');
            lengths_.push_back(static_cast<std::uint32_t>(field.size()));
        }
    }
    // Field of line k; lines beyond the table raise IndexError like the list.
    std::string_view Get(const DupDetector& d, int k) const {
        if (k < 0 || static_cast<std::size_t>(k) >= lengths_.size())
            return CopyView(d.TranList.Get(k), 1, d.LineNoWidth);
        return std::string_view(bytes_).substr(static_cast<std::size_t>(k) * width_,
                                               lengths_[static_cast<std::size_t>(k)]);
    }

private:
    std::size_t width_;
    std::string bytes_;
    std::vector<std::uint32_t> lengths_;
};

template <typename AppendLine>
void WriteMatchLines(const DupDetector& d, AppendLine append) {
    if (!d.MatchIndicators) {
        return;
    }
    const std::vector<std::string>& indicators = *d.MatchIndicators;
    const int last = std::min(d.MaxMatch, static_cast<int>(indicators.size()) - 1);
    if (last < 2) {
        return;
    }
    const NumberFields fields(d);
    for (int length = 2; length <= last; ++length) {
        const std::string& indicator = indicators[length];
        const std::string prefix = "Matched " + IntToStr(length) + " executable lines starting at ";
        std::size_t pos = 0;
        while (pos < indicator.size()) {
            const int a = ReadNumber(indicator, pos);
            ++pos;  // ','
            const int b = ReadNumber(indicator, pos);
            ++pos;  // ':' or the end
            const std::string_view first = fields.Get(d, a);
            const std::string_view second = fields.Get(d, b);
            std::string line;
            line.reserve(prefix.size() + first.size() + 5 + second.size());
            line += prefix;
            line += first;
            line += " and ";
            line += second;
            append(std::move(line));
        }
    }
}

}  // namespace

void DupDetector::FillMatchList(std::vector<std::string>& lines) const {
    lines.clear();
    WriteMatchLines(*this, [&](std::string&& line) { lines.push_back(std::move(line)); });
}

void DupDetector::FillMatchList(StringList& lines) const {
    lines.Clear();
    WriteMatchLines(*this, [&](std::string&& line) { lines.Append(std::move(line)); });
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
