// The CPD report XML that Jenkins Warnings NG, SonarQube's CPD import and
// Codacy read: one <duplication> per class, with every copy as a <file> and
// the first copy's code as the <codefragment>.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "cli/ClassSize.h"
#include "cli/ReportFormats.h"
#include "cli/SourceExcerpts.h"
#include "cli/TextEscapes.h"

namespace twinscope::cli {

namespace {

constexpr const char* kNamespace = "https://pmd-code.org/schema/cpd-report";
// A code fragment is for a reader to recognise the block.
constexpr std::size_t kMaxFragmentBytes = 64 * 1024;

// The time of the report, ISO 8601 in UTC; SOURCE_DATE_EPOCH, when set,
// gives it instead, so that a build can write the same bytes twice.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        const long long value = std::strtoll(epoch, &end, 10);
        if (*end == '\0' && value >= 0)
            now = static_cast<std::time_t>(value);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

// Columns count characters, the first being 1.
int Characters(const std::string& line) {
    const std::string text = AsUtf8(line);
    const auto n = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<int>(n);
}

// The words of the lines, as a line without a lexer counts its tokens.
int Words(const std::vector<std::string>& lines) {
    int words = 0;
    for (const auto& line : lines) {
        bool inWord = false;
        for (const char c : line) {
            const bool blank = c == ' ' || c == '\t';
            words += !blank && !inWord;
            inWord = !blank;
        }
    }
    return words;
}

}  // namespace

void CpdXmlOutput(const ReportContext& context, OutputSink& sink) {
    const CloneReport& report = *context.clones;
    static const std::vector<CloneClassPlaces> kNone;
    static const std::vector<std::string> kNoFiles;
    const auto& classes = report.classes ? *report.classes : kNone;
    const auto& files = report.files ? *report.files : kNoFiles;

    // The duplication needs two placed copies; its fragment is the first
    // copy's code, and the others' last lines give their end columns.
    std::vector<std::vector<CopyPlace>> places(classes.size());
    std::vector<std::size_t> firstSpan(classes.size());
    std::vector<LineSpan> spans;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        for (const auto& copy : classes[k].copies) {
            if (const CopyPlace place = CiPlaceOf(report, copy); place.Known())
                places[k].push_back(place);
        }
        firstSpan[k] = spans.size();
        if (places[k].size() < 2)
            continue;
        for (std::size_t i = 0; i < places[k].size(); ++i) {
            const CopyPlace& p = places[k][i];
            spans.push_back({p.file, i == 0 ? p.firstLine : p.lastLine, p.lastLine});
        }
    }
    const std::vector<Excerpt> code = ReadExcerpts(files, spans, kMaxFragmentBytes);
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const auto& name : files)
        paths.push_back(XmlText(NameText(name)));

    sink.Put(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pmd-cpd xmlns=\"") +
             kNamespace + "\" version=\"1.0.0\" pmdVersion=\"" +
             XmlText("twinscope-cli " + report.version) + "\" timestamp=\"" + Timestamp() +
             "\">\n");
    std::string out;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        if (places[k].size() < 2)
            continue;
        const CloneClassPlaces& cloneClass = classes[k];
        const Excerpt& fragment = code[firstSpan[k]];
        const int tokens = cloneClass.tokens > 0 ? cloneClass.tokens : Words(fragment.lines);
        out += "  <duplication lines=\"" + std::to_string(std::max(1, ClassLines(cloneClass))) +
               "\" tokens=\"" + std::to_string(std::max(1, tokens)) + "\">\n";
        if (cloneClass.gapped)
            out += "    <!-- gapped: the copies have a few other lines between their pieces -->\n";
        for (std::size_t i = 0; i < places[k].size(); ++i) {
            // Whole lines: from the first column of the first line to the
            // last character of the last one, where the file still has it.
            const CopyPlace& place = places[k][i];
            const Excerpt& lines = code[firstSpan[k] + i];
            const bool lastKnown = !lines.lines.empty() && !lines.cut;
            // A token run names its own columns.
            const int column = place.HasColumns() ? place.firstColumn : 1;
            const int endColumn = place.HasColumns() ? place.lastColumn
                                  : lastKnown        ? std::max(1, Characters(lines.lines.back()))
                                                     : 1;
            out += "    <file path=\"" + paths[static_cast<std::size_t>(place.file)] +
                   "\" line=\"" + std::to_string(place.firstLine) + "\" endline=\"" +
                   std::to_string(place.lastLine) + "\" column=\"" + std::to_string(column) +
                   "\" endcolumn=\"" + std::to_string(endColumn) +
                   "\" begintoken=\"0\" endtoken=\"0\"/>\n";
        }
        std::string text;
        for (const auto& line : fragment.lines) {
            text += line;
            text += '\n';
        }
        if (fragment.cut)
            text += "...\n";
        out += "    <codefragment>" + XmlCdata(text) + "</codefragment>\n  </duplication>\n";
        sink.Put(out);
        out.clear();
    }
    sink.Put("</pmd-cpd>\n");
}

}  // namespace twinscope::cli
