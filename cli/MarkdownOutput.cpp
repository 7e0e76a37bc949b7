// GitHub-flavoured Markdown for a pull-request comment or a job summary
// ($GITHUB_STEP_SUMMARY): one summary line, the largest classes as a table,
// the others in a collapsed block, and with a baseline what is new. A comment
// holds at most 65,536 characters, so the collapsed list stops well before.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Baseline.h"
#include "cli/ClassSize.h"
#include "cli/ReportFormats.h"
#include "cli/TextEscapes.h"

namespace twinscope::cli {

namespace {

// Limits the table of new classes and the main table alike; classes past it are counted under the
// first and listed below the second.
constexpr std::size_t kTableRows = 20;
constexpr std::size_t kPlacesPerCell = 10;
// Counts bytes, which in UTF-8 are at least as many as the characters. The loop tests it before
// each list line, so the line that crosses it is still written whole, and the difference to the
// limit leaves room for that line and the closing tag.
constexpr std::size_t kMaxBytes = 60000;

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// names holds the file names already escaped, under the same indices as report.files. Known() is
// asked first because place.file serves as an index after it.
std::string Place(const CloneReport& report, const std::vector<std::string>& names,
                  const ClonePlace& copy) {
    const CopyPlace place = CiPlaceOf(report, copy);
    if (!place.Known())
        return "an unknown place";
    return names[static_cast<std::size_t>(place.file)] + ":" + LineRangeText(place);
}

// The places of a class, up to limit of them, then how many more.
std::string Places(const CloneReport& report, const std::vector<std::string>& names,
                   const CloneClassPlaces& c, std::size_t limit, const char* between) {
    std::string out;
    const std::size_t shown = std::min(limit, c.copies.size());
    for (std::size_t i = 0; i < shown; ++i) {
        out += i == 0 ? "" : between;
        out += Place(report, names, c.copies[i]);
        if (IsNewCopy(report, c, c.copies[i]))
            out += " (new)";
    }
    // With a limit of 10 and 13 copies, ten places are written and "and 3 more" follows after one
    // more separator.
    if (shown < c.copies.size())
        out += std::string(between) + "and " + std::to_string(c.copies.size() - shown) + " more";
    return out;
}

// Gives "new" for a class the baseline lacks, "known" for one without added copies, and "known, 2
// new copies" when it has grown by two.
std::string State(const CloneClassPlaces& c) {
    if (!c.known)
        return "new";
    const std::size_t added = NewCopyCount(c);
    return added == 0 ? "known" : "known, " + Count(added, "new copy", "new copies");
}

// The heading and the rows both ask baselineUsed, as a State cell without its column would shift
// the places. The blank line at the end closes the table, so that text after it is not read as a
// row.
std::string Table(const CloneReport& report, const std::vector<std::string>& names,
                  const std::vector<const CloneClassPlaces*>& rows) {
    std::string out = report.baselineUsed
                          ? "| Lines | Copies | State | Places |\n|---:|---:|---|---|\n"
                          : "| Lines | Copies | Places |\n|---:|---:|---|\n";
    for (const CloneClassPlaces* c : rows) {
        out += "| " + MarkdownText(ClassSizeText(*c)) + (c->gapped ? ", gapped" : "") + " | " +
               std::to_string(c->copies.size()) + " | ";
        if (report.baselineUsed)
            out += State(*c) + " | ";
        // The separator is <br> because a line feed would end the table row.
        out += Places(report, names, *c, kPlacesPerCell, "<br>") + " |\n";
    }
    return out + "\n";
}

}  // namespace

// Builds the whole text in out and hands it to the sink in one piece. context.clones and
// context.result must be set; the files and classes inside the report may be null.
void MarkdownOutput(const ReportContext& context, OutputSink& sink) {
    const CloneReport& report = *context.clones;
    const AnalysisResult& result = *context.result;
    static const std::vector<CloneClassPlaces> kNone;
    const auto& classes = report.classes ? *report.classes : kNone;
    std::vector<std::string> names;
    if (report.files) {
        for (const auto& name : *report.files)
            names.push_back(MarkdownText(NameText(name)));
    }

    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", result.figures.Percent());
    std::string out = "**Twinscope:** ";
    out += classes.empty() ? "no duplicated blocks"
                           : Count(classes.size(), "duplicated block", "duplicated blocks");
    out += "; " + std::to_string(result.figures.duplicatedLines) + " of " +
           Count(static_cast<std::size_t>(result.figures.executableLines), "executable line",
                 "executable lines") +
           " duplicated (" + percent + ") in " + Count(result.files.size(), "file", "files");
    // Points into classes, which stays unchanged while the text is built.
    std::vector<const CloneClassPlaces*> fresh;
    if (report.baselineUsed) {
        for (const auto& c : classes) {
            if (IsNewToBaseline(c))
                fresh.push_back(&c);
        }
        out += "; " + std::to_string(fresh.size()) + " new against the baseline";
    }
    out += ".\n\n";
    if (!fresh.empty()) {
        out += "#### New against the baseline\n\n";
        std::vector<const CloneClassPlaces*> shown(
            fresh.begin(),
            fresh.begin() + static_cast<std::ptrdiff_t>(std::min(kTableRows, fresh.size())));
        out += Table(report, names, shown);
        if (fresh.size() > shown.size())
            out += "and " + std::to_string(fresh.size() - shown.size()) + " more new.\n\n";
    }
    if (!classes.empty()) {
        // Nothing is sorted here: the heading relies on the classes coming largest first. With 27
        // classes the table takes 20 and the collapsed block announces 7 more; with 20 or fewer
        // there is no such block.
        const std::size_t top = std::min(kTableRows, classes.size());
        out += top == classes.size()
                   ? "#### Duplicated blocks\n\n"
                   : "#### The " + std::to_string(top) + " largest duplicated blocks\n\n";
        std::vector<const CloneClassPlaces*> rows;
        for (std::size_t k = 0; k < top; ++k)
            rows.push_back(&classes[k]);
        out += Table(report, names, rows);
        if (top < classes.size()) {
            // GitHub renders Markdown inside an HTML block after a blank line, hence the two line
            // feeds behind the summary.
            out += "<details><summary>" +
                   Count(classes.size() - top, "more duplicated block", "more duplicated blocks") +
                   "</summary>\n\n";
            std::size_t k = top;
            for (; k < classes.size() && out.size() < kMaxBytes; ++k) {
                const CloneClassPlaces& c = classes[k];
                out += "- " + MarkdownText(ClassSizeText(c)) + ", " +
                       Count(c.copies.size(), "copy", "copies") + (c.gapped ? ", gapped" : "") +
                       (report.baselineUsed ? " (" + State(c) + ")" : "") + ": " +
                       Places(report, names, c, kPlacesPerCell, ", ") + "\n";
            }
            // k stands at the first class not written: of 100 classes with k at 70, the line says
            // 30 more.
            if (k < classes.size())
                out += "- and " + std::to_string(classes.size() - k) + " more\n";
            out += "\n</details>\n";
        }
    }
    sink.Put(out);
}

}  // namespace twinscope::cli
