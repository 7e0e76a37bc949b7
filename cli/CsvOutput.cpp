// One CSV row per copy (RFC 4180: CR LF line ends, fields quoted when they
// must be), for spreadsheets and scripts.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/ClassSize.h"
#include "cli/ReportFormats.h"
#include "cli/TextEscapes.h"

namespace twinscope::cli {

void CsvOutput(const ReportContext& context, OutputSink& sink) {
    const CloneReport& report = *context.clones;
    std::vector<std::string> names;
    if (report.files) {
        for (const auto& name : *report.files)
            names.push_back(CsvField(NameText(name)));
    }
    if (!report.classes) {
        sink.Put("class,fingerprint,lines,tokens,copies,file,first,last,state,gaps\r\n");
        return;
    }
    // Token runs add their columns, after the fields of line runs.
    const bool columns = std::any_of(report.classes->begin(), report.classes->end(),
                                     [](const CloneClassPlaces& c) { return c.tokenRun; });
    sink.Put(std::string("class,fingerprint,lines,tokens,copies,file,first,last,state,gaps") +
             (columns ? ",firstColumn,lastColumn" : "") + "\r\n");
    std::string out;
    std::size_t number = 0;
    for (const auto& c : *report.classes) {
        ++number;
        // Known or new: a copy of a known class is new when the baseline
        // does not hold it.
        const std::string head = std::to_string(number) + "," + FingerprintHex(c.fingerprint) +
                                 "," + std::to_string(ClassLines(c)) + "," +
                                 (c.tokens > 0 ? std::to_string(c.tokens) : "") + "," +
                                 std::to_string(c.copies.size()) + ",";
        for (const auto& copy : c.copies) {
            const CopyPlace place = CiPlaceOf(report, copy);
            out += head;
            if (place.Known()) {
                out += names[static_cast<std::size_t>(place.file)] + "," +
                       std::to_string(place.firstLine) + "," + std::to_string(place.lastLine);
            } else {
                out += ",,";
            }
            out += ",";
            if (report.baselineUsed)
                out += !c.known || copy.newCopy ? "new" : "known";
            // A gapped copy's lines between its pieces, "none" when it has none.
            out += ",";
            if (c.gapped)
                out += copy.gaps.empty() ? std::string("none") : CsvField(GapRangesText(copy));
            if (columns && place.HasColumns())
                out += "," + std::to_string(place.firstColumn) + "," +
                       std::to_string(place.lastColumn);
            else if (columns)
                out += ",,";
            out += "\r\n";
        }
        sink.Put(out);
        out.clear();
    }
}

}  // namespace twinscope::cli
