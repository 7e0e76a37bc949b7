#include "cli/ClassesText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/core/RunText.h"
#include "cli/Baseline.h"
#include "cli/CliError.h"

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

}  // namespace

void ClassesTextOutput(const AnalysisResult& r, const TextStyle& style, OutputSink& sink) {
    // Names are made safe for a terminal once, not once per copy.
    std::vector<std::string> names;
    names.reserve(r.files.size());
    for (const auto& f : r.files)
        names.push_back(OneLine(f));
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
    for (const CloneClassPlaces& c : r.classes) {
        if (style.color)
            out += kBold;
        putCount(c.length, "line", "lines");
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
        for (const ClonePlace& p : c.copies) {
            out += "  ";
            putPainted(kCyan, name(p.file));
            out += ':';
            putNumber(p.firstLine);
            out += '-';
            if (p.lastFile != p.file) {
                putPainted(kCyan, name(p.lastFile));
                out += ':';
            }
            putNumber(p.lastLine);
            if (!p.identical) {
                out += "  ";
                std::string renamed = "renamed";
                for (std::size_t i = 0; i < p.renamings.size(); ++i) {
                    renamed += i == 0 ? ": " : ", ";
                    renamed += OneLine(p.renamings[i]);
                }
                putPainted(kDim, renamed);
            }
            if (style.baselineUsed && c.known && p.newCopy) {
                out += "  ";
                putPainted(kYellow, "new");
            }
            out += '\n';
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
