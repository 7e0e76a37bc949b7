#include "cli/Output.h"

#include <algorithm>
#include <cstdio>

#include "app/core/ListingRows.h"
#include "app/core/Report.h"

namespace twinscope::cli {

void MatchesOutput(const AnalysisResult& result, OutputSink& sink) {
    for (const auto& line : result.matchLines) {
        sink.Put(line);
        sink.Put("\n");
    }
}

namespace {

// Appends the UTF-8 form of a code point below 0x800.
void AppendSmallCodePoint(std::string& out, unsigned cp) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    unsigned cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        return 0;
    }
    return n;
}

}  // namespace

std::string JsonString(std::string_view s) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = Utf8Length(s, i); n > 0) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        } else {
            AppendSmallCodePoint(out, c);
        }
        ++i;
    }
    out += '"';
    return out;
}

CopyLocator::CopyLocator(const AnalysisResult& result) : result_(result), rows_(result.listing) {
    if (result.detector) {
        // An entry begins with its line number, the same digits as the
        // listing line's number field.
        const StringList& tran = result.detector->TranList;
        tranNumbers_.reserve(static_cast<std::size_t>(tran.Count()));
        for (const auto& e : tran.Entries())
            tranNumbers_.push_back(LeadingNumberOf(e.text));
    }
}

long long CopyLocator::RunEnd(int length, long long start) const {
    // RunEndLineNo's search: the start among the lines that leave room for
    // the run. Its fields have one width, so their byte order is the order of
    // their values.
    const auto count = static_cast<long long>(tranNumbers_.size());
    if (length < 1 || length > count || start < 0)
        return -1;
    const auto end = tranNumbers_.begin() + (count - length + 1);
    const auto it = std::lower_bound(tranNumbers_.begin(), end, start);
    if (it == end || *it != start)
        return -1;
    return *(it + (length - 1));
}

CopyPlace CopyLocator::Place(int length, const std::string& startField) const {
    const AnalysisResult& r = result_;
    CopyPlace place;
    place.first = LineNumberValue(startField).value_or(-1);
    place.last = RunEnd(length, place.first);
    const auto firstRow = rows_.RowOf(place.first);
    const auto lastRow = rows_.RowOf(place.last);
    if (!firstRow || !lastRow)
        return place;
    const auto span = FileSpanOfRows(r.rows, *firstRow, *lastRow);
    if (!span)
        return place;
    place.file = span->file;
    place.fileFirst = span->firstLine;
    place.lastFile = span->lastFile;
    place.fileLast = span->lastLine;
    return place;
}

namespace {

std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The "summary" and "classes" members, the last of the object.
void ClassesJson(const AnalysisResult& r, const RunInfo& run, const std::vector<std::string>& names,
                 OutputSink& sink) {
    const CloneFigures& f = r.figures;
    std::string out = "  \"summary\": {\"files\": " + std::to_string(r.files.size()) +
                      ", \"lines\": " + std::to_string(r.listing.Count()) +
                      ", \"executableLines\": " + std::to_string(f.executableLines) +
                      ", \"duplicatedLines\": " + std::to_string(f.duplicatedLines) +
                      ", \"duplicatedPercent\": " + Percent(f.Percent()) +
                      ", \"classes\": " + std::to_string(r.classes.size());
    if (run.baselineUsed) {
        const auto fresh = std::count_if(r.classes.begin(), r.classes.end(),
                                         [](const CloneClassPlaces& c) { return !c.known; });
        out += ", \"newClasses\": " + std::to_string(fresh);
    }
    out += "},\n  \"classes\": [";
    static const std::string kNoName = JsonString("");
    auto name = [&](int file) -> const std::string& {
        return file < 0 ? kNoName : names[static_cast<std::size_t>(file)];
    };
    bool firstClass = true;
    for (const CloneClassPlaces& c : r.classes) {
        out += firstClass ? "\n" : ",\n";
        firstClass = false;
        out += "    {\"fingerprint\": \"" + FingerprintHex(c.fingerprint) +
               "\", \"length\": " + std::to_string(c.length);
        if (run.baselineUsed)
            out += std::string(", \"state\": ") + (c.known ? "\"known\"" : "\"new\"");
        out += ", \"copies\": [";
        bool firstCopy = true;
        for (const ClonePlace& p : c.copies) {
            out += firstCopy ? "\n" : ",\n";
            firstCopy = false;
            out += "      {\"file\": " + name(p.file) +
                   ", \"startLine\": " + std::to_string(p.firstLine) +
                   ", \"endLine\": " + std::to_string(p.lastLine);
            if (p.lastFile != p.file)
                out += ", \"endFile\": " + name(p.lastFile);
            out += std::string(", \"overlaps\": ") + (p.overlaps ? "true" : "false");
            if (run.shape) {
                out += std::string(", \"identical\": ") + (p.identical ? "true" : "false");
                out += ", \"renamings\": [";
                for (std::size_t i = 0; i < p.renamings.size(); ++i)
                    out += (i ? ", " : "") + JsonString(p.renamings[i]);
                out += "]";
            }
            out += "}";
        }
        out += "\n    ]}";
        sink.Put(out);
        out.clear();
    }
    out += firstClass ? "]\n}\n" : "\n  ]\n}\n";
    sink.Put(out);
}

}  // namespace

void JsonOutput(const AnalysisResult& r, const RunInfo& run, OutputSink& sink) {
    const std::vector<std::string>& inputs = run.inputs;
    const int threshold = run.threshold;
    std::string out = "{\n  \"inputs\": [";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        out += (i ? ", " : "") + JsonString(inputs[i]);
    }
    out += "],\n  \"files\": [";
    for (std::size_t i = 0; i < r.files.size(); ++i) {
        out += (i ? ",\n    " : "\n    ") + JsonString(r.files[i]);
    }
    out += r.files.empty() ? "],\n" : "\n  ],\n";
    out += "  \"fileRules\": [";
    for (std::size_t i = 0; i < run.fileRules.size(); ++i)
        out += (i ? ", " : "") + JsonString(run.fileRules[i]);
    out += "],\n";
    out += "  \"multiFile\": ";
    out += r.multiFile ? "true" : "false";
    out += ",\n  \"threshold\": " + std::to_string(threshold);
    const int executable = r.detector ? r.detector->LineCount : 0;
    out += ",\n  \"counts\": {\"files\": " + std::to_string(r.files.size()) +
           ", \"lines\": " + std::to_string(r.listing.Count()) +
           ", \"executableLines\": " + std::to_string(executable) +
           ", \"duplicates\": " + std::to_string(r.matchLines.size()) + "},\n";
    out += "  \"duplicates\": [";
    const CopyLocator locator(r);
    // File names are escaped once, not once per copy; -1 names no file.
    std::vector<std::string> names;
    names.reserve(r.files.size());
    for (const auto& f : r.files)
        names.push_back(JsonString(f));
    static const std::string kNoName = JsonString("");
    auto json = [&](int file) -> const std::string& {
        return file < 0 ? kNoName : names[static_cast<std::size_t>(file)];
    };
    bool firstEntry = true;
    for (const auto& line : r.matchLines) {
        const MatchLineParts parts = ParseMatchLine(line);
        out += firstEntry ? "\n" : ",\n";
        firstEntry = false;
        out += "    {\"length\": " + std::to_string(parts.length) +
               ", \"match\": " + JsonString(line) + ", \"copies\": [";
        bool firstCopy = true;
        for (const std::string* field : {&parts.first, &parts.second}) {
            const CopyPlace p = locator.Place(parts.length, *field);
            out += firstCopy ? "\n" : ",\n";
            firstCopy = false;
            out += "      {\"file\": " + json(p.file) + ", \"first\": " + std::to_string(p.first) +
                   ", \"last\": " + std::to_string(p.last) +
                   ", \"fileFirst\": " + std::to_string(p.fileFirst) +
                   ", \"lastFile\": " + json(p.lastFile) +
                   ", \"fileLast\": " + std::to_string(p.fileLast) + "}";
        }
        out += "\n    ]}";
        sink.Put(out);
        out.clear();
    }
    out += firstEntry ? "],\n" : "\n  ],\n";
    sink.Put(out);
    out.clear();
    ClassesJson(r, run, names, sink);
}

}  // namespace twinscope::cli
