#include "cli/ClassesText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/Baseline.h"
#include "cli/ClassSize.h"
#include "cli/CliError.h"
#include "cli/SourceExcerpts.h"
#include "cli/TextEscapes.h"
#include "core/RunText.h"

namespace twinscope::cli {

namespace {

constexpr const char* kBold = "\033[1m";
constexpr const char* kDim = "\033[2m";
constexpr const char* kCyan = "\033[36m";
constexpr const char* kYellow = "\033[33m";
constexpr const char* kReset = "\033[0m";

std::string Plural(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The end of the run of copies from first on that overlap one after another
// (first + 1 when the copy at first overlaps no later one).
std::size_t OverlappingRunEnd(const CloneClassPlaces& c, std::size_t first) {
    std::size_t end = first + 1;
    while (end < c.copies.size() && c.copies[end - 1].overlaps && c.copies[end].overlaps &&
           c.copies[end].firstEntry < c.copies[end - 1].firstEntry + c.length) {
        ++end;
    }
    return end;
}

// "7 overlapping copies, 1 line apart" for copies [first, end) of one run:
// the step between their first lines when it is one step and all lie in one
// file, and how many of them were renamed.
std::string RegionNote(const CloneClassPlaces& c, std::size_t first, std::size_t end) {
    const ClonePlace& head = c.copies[first];
    const int step = c.copies[first + 1].firstLine - head.firstLine;
    bool even = step > 0;
    long long renamed = 0;
    for (std::size_t k = first; k < end; ++k) {
        const ClonePlace& p = c.copies[k];
        even = even && p.file == head.file && p.lastFile == head.file &&
               (k == first || p.firstLine - c.copies[k - 1].firstLine == step);
        renamed += !p.identical;
    }
    std::string note = std::to_string(end - first) + " overlapping copies";
    if (even)
        note += ", " + Plural(step, "line", "lines") + " apart";
    if (renamed > 0)
        note += ", " + std::to_string(renamed) + " renamed";
    return note;
}

// Code is read back for this many classes at a time, to bound memory.
constexpr std::size_t kCodeClassesPerRead = 1000;
constexpr std::size_t kMaxCodeBytes = 16 * 1024;

// The span of a class's first copy that --show-code shows.
LineSpan CodeSpanOf(const CloneClassPlaces& c, int lines) {
    const ClonePlace& p = c.copies.front();
    const int last = p.lastFile == p.file && p.lastLine >= p.firstLine ? p.lastLine : p.firstLine;
    return {p.file, std::max(1, p.firstLine), std::min(last, std::max(1, p.firstLine) + lines - 1)};
}

// A line of code for a terminal: tabs stay, every other control byte is
// written as an escape, so that no line of a file can steer the terminal.
void AppendCodeLine(std::string& out, std::string_view line) {
    for (std::size_t from = 0;;) {
        const auto tab = line.find('\t', from);
        out += OneLine(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (tab == std::string_view::npos)
            break;
        out += '\t';
        from = tab + 1;
    }
}

void AppendCode(std::string& out, const CloneClassPlaces& c, const LineSpan& span,
                const Excerpt& code) {
    if (code.lines.empty())
        return;
    const std::string widest = std::to_string(span.begin + static_cast<int>(code.lines.size()) - 1);
    for (std::size_t j = 0; j < code.lines.size(); ++j) {
        const std::string number = std::to_string(span.begin + static_cast<int>(j));
        out.append(4 + widest.size() - number.size(), ' ');
        out += number;
        out += " | ";
        AppendCodeLine(out, code.lines[j]);
        out += '\n';
    }
    const ClonePlace& p = c.copies.front();
    const int last = p.lastFile == p.file ? p.lastLine : p.firstLine;
    const int shownLast = span.begin + static_cast<int>(code.lines.size()) - 1;
    if (shownLast < last) {
        out.append(4 + widest.size() + 1, ' ');
        out += "| (" + Plural(last - shownLast, "more line", "more lines") + ")\n";
    }
}

}  // namespace

void ClassesTextOutput(const AnalysisResult& r, const TextStyle& style, OutputSink& sink) {
    // Names are made safe for a terminal once, not once per copy.
    std::vector<std::string> names;
    names.reserve(r.files.size());
    for (const auto& f : r.files)
        names.push_back(NameText(f));
    auto name = [&](int file) -> std::string_view {
        return file < 0 ? std::string_view("?") : names[static_cast<std::size_t>(file)];
    };

    // Appended piece by piece: GCC's -O3 warns (-Wrestrict) on a literal
    // joined to a string with +. The places, a line each and often most of
    // the output, are written straight into the buffer.
    std::string out;
    auto putPainted = [&](const char* code, std::string_view text) {
        if (style.color)
            out += code;
        out += text;
        if (style.color)
            out += kReset;
    };
    auto putNumber = [&](long long value) {
        char digits[24];
        const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    };
    auto putCount = [&](long long n, std::string_view one, std::string_view many) {
        putNumber(n);
        out += ' ';
        out += n == 1 ? one : many;
    };
    std::vector<LineSpan> spans;
    std::vector<Excerpt> code;
    for (std::size_t k = 0; k < r.classes.size(); ++k) {
        const CloneClassPlaces& c = r.classes[k];
        if (style.codeLines > 0 && k % kCodeClassesPerRead == 0) {
            spans.clear();
            const std::size_t end = std::min(r.classes.size(), k + kCodeClassesPerRead);
            for (std::size_t i = k; i < end; ++i)
                spans.push_back(CodeSpanOf(r.classes[i], style.codeLines));
            code = ReadExcerpts(r.files, spans, kMaxCodeBytes);
        }
        if (style.color)
            out += kBold;
        out += ClassSizeText(c);
        out += ", ";
        putCount(static_cast<long long>(c.copies.size()), "copy", "copies");
        if (style.color)
            out += kReset;
        if (style.shape) {
            const auto renamed = std::count_if(c.copies.begin(), c.copies.end(),
                                               [](const ClonePlace& p) { return !p.identical; });
            if (renamed > 0)
                out += " (" + std::to_string(renamed) + " renamed)";
        }
        if (c.gapped)
            out += ", gapped";
        out += "  ";
        if (style.color)
            out += kDim;
        out += '[';
        out += FingerprintHex(c.fingerprint);
        out += ']';
        if (style.color)
            out += kReset;
        if (style.baselineUsed) {
            out += "  ";
            if (c.known)
                putPainted(kDim, "known");
            else
                putPainted(kYellow, "new");
            if (const auto added = NewCopyCount(c); added > 0) {
                out += ", ";
                putPainted(kYellow,
                           Plural(static_cast<long long>(added), "new copy", "new copies"));
            }
        }
        out += '\n';
        // A run of copies that overlap one after another is one region.
        for (std::size_t i = 0; i < c.copies.size();) {
            const std::size_t end = OverlappingRunEnd(c, i);
            const ClonePlace& p = c.copies[i];
            const ClonePlace& last = c.copies[end - 1];
            out += "  ";
            putPainted(kCyan, name(p.file));
            out += ':';
            putNumber(p.firstLine);
            const bool columns = p.HasColumns() && last.HasColumns();
            if (columns) {
                out += ':';
                putNumber(p.firstColumn);
            }
            out += '-';
            if (last.lastFile != p.file) {
                putPainted(kCyan, name(last.lastFile));
                out += ':';
            }
            putNumber(last.lastLine);
            if (columns) {
                out += ':';
                putNumber(last.lastColumn);
            }
            if (!p.gaps.empty()) {
                out += "  ";
                putPainted(kDim, (p.gaps.size() == 1 ? "gap " : "gaps ") + GapRangesText(p));
            }
            if (end - i > 1) {
                out += "  ";
                putPainted(kDim, RegionNote(c, i, end));
            } else if (!p.identical) {
                out += "  ";
                std::string renamed = "renamed";
                for (std::size_t k = 0; k < p.renamings.size(); ++k) {
                    renamed += k == 0 ? ": " : ", ";
                    renamed += OneLine(p.renamings[k]);
                }
                putPainted(kDim, renamed);
            }
            const bool newInRun = std::any_of(c.copies.begin() + static_cast<std::ptrdiff_t>(i),
                                              c.copies.begin() + static_cast<std::ptrdiff_t>(end),
                                              [](const ClonePlace& q) { return q.newCopy; });
            if (style.baselineUsed && c.known && newInRun) {
                out += "  ";
                putPainted(kYellow, "new");
            }
            out += '\n';
            i = end;
        }
        if (style.codeLines > 0) {
            const std::size_t at = k % kCodeClassesPerRead;
            AppendCode(out, c, spans[at], code[at]);
        }
        out += '\n';
        sink.Put(out);
        out.clear();
    }
}

std::string SummaryText(const AnalysisResult& r, std::uint32_t milliseconds, bool baselineUsed) {
    const CloneFigures& f = r.figures;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", f.Percent());
    std::string text =
        StatusText(r.listing.Count(), milliseconds) + ": " +
        Plural(static_cast<long long>(r.files.size()), "file", "files") + ", " +
        Plural(f.executableLines, "executable line", "executable lines") + ", " +
        std::to_string(f.duplicatedLines) + " duplicated (" + percent + "), " +
        Plural(static_cast<long long>(r.classes.size()), "clone class", "clone classes");
    if (baselineUsed) {
        const auto fresh = std::count_if(r.classes.begin(), r.classes.end(),
                                         [](const CloneClassPlaces& c) { return !c.known; });
        text += " (" + std::to_string(fresh) + " new";
        const std::size_t added = NewCopyCount(r.classes);
        if (added > 0)
            text += ", " + Plural(static_cast<long long>(added), "new copy", "new copies");
        text += ")";
    }
    return text;
}

}  // namespace twinscope::cli
