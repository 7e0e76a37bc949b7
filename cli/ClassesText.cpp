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
#include "engine/EngineJobs.h"

namespace twinscope::cli {

namespace {

constexpr const char* kBold = "\033[1m";
constexpr const char* kDim = "\033[2m";
constexpr const char* kCyan = "\033[36m";
constexpr const char* kYellow = "\033[33m";
constexpr const char* kReset = "\033[0m";

// Only 1 takes the singular, so 0 gives "0 files".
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

// Bounds of runs of classes that write about equal text (a line per copy,
// long where it lists renamings), at most kCodeClassesPerRead classes each.
std::vector<std::size_t> RunsOfEqualText(const std::vector<CloneClassPlaces>& classes) {
    constexpr std::size_t kRunWork = 8192;  // a line for about 64 bytes
    std::vector<std::size_t> bounds{0};
    std::size_t work = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const CloneClassPlaces& c = classes[k];
        work += 2;
        for (const ClonePlace& p : c.copies)
            work += 1 + p.renamings.size() + p.gaps.size();
        if (work >= kRunWork || k + 1 - bounds.back() >= kCodeClassesPerRead) {
            bounds.push_back(k + 1);
            work = 0;
        }
    }
    if (bounds.back() != classes.size())
        bounds.push_back(classes.size());
    return bounds;
}

// Writes the classes [begin, end) of r, in order, to out.
class ClassesWriter {
public:
    ClassesWriter(const AnalysisResult& r, const TextStyle& style,
                  const std::vector<std::string>& names)
        : r_(r), style_(style), names_(names) {}

    void Write(std::size_t begin, std::size_t end, std::string& out) {
        out_ = &out;
        std::vector<LineSpan> spans;
        std::vector<Excerpt> code;
        if (style_.codeLines > 0) {
            for (std::size_t i = begin; i < end; ++i)
                spans.push_back(CodeSpanOf(r_.classes[i], style_.codeLines));
            code = ReadExcerpts(r_.files, spans, kMaxCodeBytes);
        }
        for (std::size_t k = begin; k < end; ++k) {
            const CloneClassPlaces& c = r_.classes[k];
            PutClass(c);
            if (style_.codeLines > 0)
                AppendCode(out, c, spans[k - begin], code[k - begin]);
            out += '\n';
        }
    }

private:
    std::string_view Name(int file) const {
        return file < 0 ? std::string_view("?") : names_[static_cast<std::size_t>(file)];
    }
    void PutPainted(const char* code, std::string_view text) {
        if (style_.color)
            *out_ += code;
        *out_ += text;
        if (style_.color)
            *out_ += kReset;
    }
    void PutNumber(long long value) {
        char digits[24];
        const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_->append(digits, static_cast<std::size_t>(end - digits));
    }
    void PutCount(long long n, std::string_view one, std::string_view many) {
        PutNumber(n);
        *out_ += ' ';
        *out_ += n == 1 ? one : many;
    }

    // Appended piece by piece: GCC's -O3 warns (-Wrestrict) on a literal
    // joined to a string with +. The places, a line each and often most of
    // the output, are written straight into the buffer.
    void PutClass(const CloneClassPlaces& c) {
        std::string& out = *out_;
        if (style_.color)
            out += kBold;
        out += ClassSizeText(c);
        out += ", ";
        PutCount(static_cast<long long>(c.copies.size()), "copy", "copies");
        if (style_.color)
            out += kReset;
        if (style_.shape) {
            const auto renamed = std::count_if(c.copies.begin(), c.copies.end(),
                                               [](const ClonePlace& p) { return !p.identical; });
            if (renamed > 0)
                out += " (" + std::to_string(renamed) + " renamed)";
        }
        if (c.gapped)
            out += ", gapped";
        out += "  ";
        if (style_.color)
            out += kDim;
        out += '[';
        out += FingerprintHex(c.fingerprint);
        out += ']';
        if (style_.color)
            out += kReset;
        if (style_.baselineUsed) {
            out += "  ";
            if (c.known)
                PutPainted(kDim, "known");
            else
                PutPainted(kYellow, "new");
            if (const auto added = NewCopyCount(c); added > 0) {
                out += ", ";
                PutPainted(kYellow,
                           Plural(static_cast<long long>(added), "new copy", "new copies"));
            }
        }
        out += '\n';
        // A run of copies that overlap one after another is one region.
        for (std::size_t i = 0; i < c.copies.size();) {
            const std::size_t end = OverlappingRunEnd(c, i);
            PutRegion(c, i, end);
            i = end;
        }
    }

    void PutRegion(const CloneClassPlaces& c, std::size_t i, std::size_t end) {
        std::string& out = *out_;
        const ClonePlace& p = c.copies[i];
        const ClonePlace& last = c.copies[end - 1];
        out += "  ";
        PutPainted(kCyan, Name(p.file));
        out += ':';
        PutNumber(p.firstLine);
        const bool columns = p.HasColumns() && last.HasColumns();
        if (columns) {
            out += ':';
            PutNumber(p.firstColumn);
        }
        out += '-';
        if (last.lastFile != p.file) {
            PutPainted(kCyan, Name(last.lastFile));
            out += ':';
        }
        PutNumber(last.lastLine);
        if (columns) {
            out += ':';
            PutNumber(last.lastColumn);
        }
        if (!p.gaps.empty()) {
            out += "  ";
            PutPainted(kDim, (p.gaps.size() == 1 ? "gap " : "gaps ") + GapRangesText(p));
        }
        if (end - i > 1) {
            out += "  ";
            PutPainted(kDim, RegionNote(c, i, end));
        } else if (!p.identical) {
            out += "  ";
            if (style_.color)
                out += kDim;
            out += "renamed";
            for (std::size_t k = 0; k < p.renamings.size(); ++k) {
                out += k == 0 ? ": " : ", ";
                out += OneLine(p.renamings[k]);
            }
            if (style_.color)
                out += kReset;
        }
        const bool newInRun = std::any_of(c.copies.begin() + static_cast<std::ptrdiff_t>(i),
                                          c.copies.begin() + static_cast<std::ptrdiff_t>(end),
                                          [](const ClonePlace& q) { return q.newCopy; });
        if (style_.baselineUsed && c.known && newInRun) {
            out += "  ";
            PutPainted(kYellow, "new");
        }
        out += '\n';
    }

    const AnalysisResult& r_;
    const TextStyle& style_;
    const std::vector<std::string>& names_;
    std::string* out_ = nullptr;
};

}  // namespace

void ClassesTextOutput(const AnalysisResult& r, const TextStyle& style, OutputSink& sink) {
    // Names are made safe for a terminal once, not once per copy.
    std::vector<std::string> names;
    names.reserve(r.files.size());
    for (const auto& f : r.files)
        names.push_back(NameText(f));
    // Runs of classes are written on the run's threads, a batch of runs at a
    // time, and put out in order: the text is the same for any number of
    // threads, and no more than a batch of it is held. Code is read back one
    // run at a time, so that no more files and excerpts are held than that.
    const std::vector<std::size_t> bounds = RunsOfEqualText(r.classes);
    const std::size_t runs = bounds.size() - 1;
    const int jobs = style.codeLines > 0 ? 1 : std::max(style.jobs, 1);
    const std::size_t batch = style.codeLines > 0 ? 1 : static_cast<std::size_t>(jobs) * 2;
    std::vector<std::string> texts(std::min(runs, batch));
    for (std::size_t first = 0; first < runs; first += batch) {
        const std::size_t count = std::min(batch, runs - first);
        RunOnJobs(static_cast<int>(count), jobs, [&](int k) {
            const std::size_t run = first + static_cast<std::size_t>(k);
            std::string& text = texts[static_cast<std::size_t>(k)];
            text.clear();
            ClassesWriter(r, style, names).Write(bounds[run], bounds[run + 1], text);
        });
        for (std::size_t k = 0; k < count; ++k)
            sink.Put(texts[k]);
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
