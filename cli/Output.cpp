/*
 * Writes the results of a run to an output sink in two forms: plain match lines, one per match
 * pair, and a JSON object put together by hand as text. Long lists of pairs are cut into pieces,
 * formatted on several threads and put into the sink in order, so the output does not depend on
 * the number of threads. The JSON members go out in a fixed sequence, with text gathered in a
 * string and handed to the sink before another function writes to it directly. File names are
 * escaped once, up front, and the places of copies then refer to them by file index.
 */
#include "cli/Output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <span>

#include "cli/Baseline.h"
#include "core/Clones.h"
#include "core/OrderedPieces.h"
#include "core/PlaceLocator.h"
#include "engine/EngineJobs.h"

namespace twinscope::cli {

namespace {

// Pairs per piece of the outputs formatted on several threads, for pieces
// of about 100 KB.
constexpr std::size_t kMatchLinesPerPiece = 2048;
// Smaller than the count for match lines because an entry is longer: 100 KB over 256 entries is
// about 400 bytes each, against about 50 for a match line.
constexpr std::size_t kJsonDuplicatesPerPiece = 256;
// The form of the JSON object, which resources/schema/ describes; raised
// with every field added, renamed or removed (1: the match pairs always
// present, no "version"; 2: the copies of "duplicates" named their lines
// fileFirst, lastFile and fileLast). The "...Bytes" members beside names that
// are no valid UTF-8 came later: optional, and a reader of 3 that passes
// over them reads what it read before.
constexpr int kJsonVersion = 3;

// The format callback may run on several threads at once, so it should append to the string it is
// given and change nothing shared. The sink sees the pieces in order.
void PutPieces(int count, int jobs, const PieceFormat& format, OutputSink& sink) {
    WritePiecesInOrder(count, jobs, format, [&](std::string_view text) { sink.Put(text); });
}

// Writes the digits into a local buffer and appends them, which spares a temporary string for each
// number in the long lists.
void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;  // 24 bytes hold every long long
    // to_chars writes no terminating NUL, so the end pointer it returns bounds the text.
    out.append(digits, end);
}

}  // namespace

// The detector is dereferenced only after the test for an empty list, so a result without pairs
// may come without one. The order of the pairs is kept.
void MatchesOutput(const AnalysisResult& result, OutputSink& sink) {
    const std::vector<MatchPair>& pairs = result.matchPairs;
    if (pairs.empty())
        return;
    const MatchLineWriter writer(*result.detector);
    const ListPieces<MatchPair> pieces(pairs, kMatchLinesPerPiece);
    PutPieces(
        pieces.Count(), result.detector->Jobs,
        [&](int piece, std::string& out) {
            // One const writer serves all the pieces; the text goes into the string of the piece.
            for (const MatchPair& pair : pieces.Of(piece)) {
                writer.Append(out, pair);
                out += '\n';
            }
        },
        sink);
}

namespace {

// Appends the UTF-8 form of a code point below 0x800.
void AppendSmallCodePoint(std::string& out, unsigned cp) {
    // The top bits go into a lead byte and the low six into a continuation byte: 0xE9 gives 0xC3
    // (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

// Returns the length of the well-formed multi-byte sequence that starts at i, or 0 if there is
// none. An ASCII byte gives 0 too, so callers test for values below 0x80 first; i must lie inside
// the string.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    unsigned cp = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    // That is why two-byte sequences need no range check further down.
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
    // A sequence cut off by the end of the string is refused here, before the loop would read past
    // it.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses what has the right bit pattern but is no valid code point: overlong forms (E0 80 80
    // decodes to 0), surrogates (ED A0 80 is 0xD800) and values past the last code point (F4 90 80
    // 80 is 0x110000).
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        return 0;
    }
    return n;
}

// Appends a quoted literal that is valid UTF-8 whatever bytes come in. The price is that different
// inputs can look alike: a lone byte 0xE9 and the valid pair C3 A9 both come out as C3 A9, which
// is why names also get their bytes in hex.
void AppendJsonString(std::string& out, std::string_view s) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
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
            // A valid sequence is copied whole and stepped over whole; the continue skips the
            // single step at the foot of the loop.
            out.append(s.substr(i, n));
            i += n;
            continue;
        } else {
            // A byte that starts no valid sequence is written as the code point of the same value.
            // Only this one byte is used up, so the next is judged afresh.
            AppendSmallCodePoint(out, c);
        }
        ++i;
    }
    out += '"';
}

std::string JsonString(std::string_view s) {
    std::string out;
    AppendJsonString(out, s);
    return out;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
        } else if (const std::size_t n = Utf8Length(s, i); n > 0) {
            i += n;
        } else {
            return false;
        }
    }
    return true;
}

// An empty result means the name is valid UTF-8 and needs no bytes beside it; the empty name
// counts as valid. Otherwise the whole name is written, ASCII included: the bytes 61 FF give
// "61ff".
std::string NameBytesHex(std::string_view name) {
    static const char* const kHex = "0123456789abcdef";
    if (IsUtf8(name))
        return std::string();
    std::string out;
    out.reserve(2 * name.size());
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

namespace {

// The file names as JSON writes them, made once and not once per copy.
struct JsonNames {
    // Both vectors run parallel to the list of files, so a file index picks the matching entry in
    // either.
    std::vector<std::string> quoted;  // the string literals
    std::vector<std::string> bytes;   // NameBytesHex of each
};

JsonNames JsonNamesOf(const std::vector<std::string>& files) {
    JsonNames names;
    for (const auto& f : files) {
        names.quoted.push_back(JsonString(f));
        names.bytes.push_back(NameBytesHex(f));
    }
    return names;
}

// "file", "startLine", "endLine" of a copy, and "endFile" for one that ends
// in another file: the same in "classes" and "duplicates"; a name that is no
// valid UTF-8 gets its bytes beside it ("fileBytes", "endFileBytes"). -1
// names no file.
void AppendJsonPlace(std::string& out, const CopyPlace& p, const JsonNames& names) {
    // The key goes out unescaped and gets "Bytes" appended for the second member, so it must be
    // plain text without quotes or backslashes.
    auto name = [&](std::string_view key, int file) {
        out += '"';
        out += key;
        out += "\": ";
        // Must come before the lookups below, where a negative index cast to size_t would run far
        // outside the vectors.
        if (file < 0) {
            out += "\"\"";
            return;
        }
        out += names.quoted[static_cast<std::size_t>(file)];
        if (const std::string& hex = names.bytes[static_cast<std::size_t>(file)]; !hex.empty()) {
            out += ", \"";
            out += key;
            out += "Bytes\": \"" + hex + "\"";
        }
    };
    name("file", p.file);
    out += ", \"startLine\": ";
    AppendNumber(out, p.firstLine);
    out += ", \"endLine\": ";
    AppendNumber(out, p.lastLine);
    if (p.lastFile != p.file) {
        out += ", ";
        name("endFile", p.lastFile);
    }
    // Column members are left out entirely when the place has none, so a reader has to treat them
    // as optional.
    if (p.HasColumns()) {
        out += ", \"startColumn\": ";
        AppendNumber(out, p.firstColumn);
        out += ", \"endColumn\": ";
        AppendNumber(out, p.lastColumn);
    }
}

// A list of names, and beside it ("<key>Bytes") the bytes of those that are
// no valid UTF-8 (null for the others), when there are any.
void AppendNameList(std::string& out, const char* key, const std::vector<std::string>& list,
                    bool oneALine) {
    // Both separators and the ending end up inside the object, and the ending carries a comma, so
    // another member must follow the list.
    const char* const gap = oneALine ? ",\n    " : ", ";
    const char* const first = oneALine ? "\n    " : "";
    // An empty list closes on the line it was opened on, as [].
    const char* const end = oneALine && !list.empty() ? "\n  ],\n" : "],\n";
    out += std::string("  \"") + key + "\": [";
    bool lossy = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += (i ? gap : first) + JsonString(list[i]);
        lossy = lossy || !IsUtf8(list[i]);
    }
    out += end;
    if (!lossy)
        return;
    // Has one entry per name in the same order, so equal positions belong together: the names "a"
    // and a lone byte FF give [null, "ff"].
    out += std::string("  \"") + key + "Bytes\": [";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string hex = NameBytesHex(list[i]);
        out += (i ? gap : first) + (hex.empty() ? std::string("null") : "\"" + hex + "\"");
    }
    out += end;
}

std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The "summary" and "classes" members, the last of the object.
void ClassesJson(const AnalysisResult& r, const RunInfo& run, const JsonNames& names,
                 OutputSink& sink) {
    // Closes the whole object at the end, so nothing may be written after this function.
    const CloneFigures& f = r.figures;
    std::string out = "  \"summary\": {\"files\": " + std::to_string(r.files.size()) +
                      ", \"lines\": " + std::to_string(r.listing.Count()) +
                      ", \"executableLines\": " + std::to_string(f.executableLines) +
                      ", \"duplicatedLines\": " + std::to_string(f.duplicatedLines) +
                      ", \"duplicatedPercent\": " + Percent(f.Percent()) +
                      ", \"classes\": " + std::to_string(r.classes.size());
    // The counts and states of new and known clones appear only when a baseline was used; without
    // one there is nothing to compare with.
    if (run.baselineUsed) {
        const auto fresh = std::count_if(r.classes.begin(), r.classes.end(),
                                         [](const CloneClassPlaces& c) { return !c.known; });
        out += ", \"newClasses\": " + std::to_string(fresh);
        out += ", \"newCopies\": " + std::to_string(NewCopyCount(r.classes));
    }
    out += "},\n  \"classes\": [";
    // Picks the separator before a class and, after the loop, the ending: if it is still true
    // there were no classes, and the array closes at once.
    bool firstClass = true;
    for (const CloneClassPlaces& c : r.classes) {
        out += firstClass ? "\n" : ",\n";
        firstClass = false;
        out += "    {\"fingerprint\": \"" + FingerprintHex(c.fingerprint) +
               "\", \"length\": " + std::to_string(c.length);
        if (run.baselineUsed)
            out += std::string(", \"state\": ") + (c.known ? "\"known\"" : "\"new\"");
        if (c.gapped) {
            out += ", \"gapped\": true, \"pieces\": [";
            for (std::size_t i = 0; i < c.pieceLengths.size(); ++i)
                out += (i ? ", " : "") + std::to_string(c.pieceLengths[i]);
            out += "]";
        }
        out += ", \"copies\": [";
        bool firstCopy = true;
        for (const ClonePlace& p : c.copies) {
            out += firstCopy ? "\n" : ",\n";
            firstCopy = false;
            out += "      {";
            AppendJsonPlace(out, p, names);
            out += std::string(", \"overlaps\": ") + (p.overlaps ? "true" : "false");
            if (c.gapped) {
                out += ", \"gaps\": [";
                for (std::size_t i = 0; i < p.gaps.size(); ++i) {
                    out += i ? ", {" : "{";
                    AppendJsonPlace(out, p.gaps[i], names);
                    out += "}";
                }
                out += "]";
            }
            if (run.baselineUsed) {
                // A copy is known only if its class is known and the copy itself is not new. In a
                // new class all copies are therefore "new", whatever their own flag says.
                const bool known = c.known && !p.newCopy;
                out += std::string(", \"state\": ") + (known ? "\"known\"" : "\"new\"");
            }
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
        // Handing over the text after each class keeps the buffer to about one class, however many
        // there are.
        sink.Put(out);
        out.clear();
    }
    out += firstClass ? "]\n}\n" : "\n  ]\n}\n";
    sink.Put(out);
}

}  // namespace

namespace {

// The "duplicates" array: one entry per match pair, formatted in pieces on
// the engine's threads.
void DuplicatesJson(const AnalysisResult& r, const JsonNames& names, OutputSink& sink) {
    // The caller has already written the key and the opening bracket; both ways out of this
    // function close the array and add the comma before the next member.
    const std::vector<MatchPair>& pairs = r.matchPairs;
    if (pairs.empty()) {
        sink.Put("],\n");
        return;
    }
    const MatchLineWriter writer(*r.detector);
    // The locator gets a null pointer instead of an empty table when there are no tranRows.
    const PlaceLocator locator(&r.listing, &r.rows, r.detector.get(),
                               r.tranRows.empty() ? nullptr : &r.tranRows);
    auto appendCopy = [&](std::string& out, const PlaceLocator::NamedCopy& copy) {
        out += "      {";
        AppendJsonPlace(out, copy.place, names);
        out += ", \"first\": ";
        AppendNumber(out, copy.first);
        out += ", \"last\": ";
        AppendNumber(out, copy.last);
        out += '}';
    };
    const ListPieces<MatchPair> pieces(pairs, kJsonDuplicatesPerPiece);
    PutPieces(
        pieces.Count(), r.detector->Jobs,
        [&](int piece, std::string& out) {
            // Holds the match line before it is escaped into the JSON text; it is reused within
            // the piece to save allocations.
            std::string line;
            // Only the first piece starts without a comma. The first entry of a later piece begins
            // with one, so the pieces join into one valid list although they are formatted
            // independently.
            bool firstEntry = piece == 0;
            for (const MatchPair& pair : pieces.Of(piece)) {
                out += firstEntry ? "\n" : ",\n";
                firstEntry = false;
                line.clear();
                writer.Append(line, pair);
                out += "    {\"length\": ";
                AppendNumber(out, pair.length);
                out += ", \"match\": ";
                AppendJsonString(out, line);
                out += ", \"copies\": [\n";
                appendCopy(out, locator.NamedBy(writer, pair.length, pair.first));
                out += ",\n";
                appendCopy(out, locator.NamedBy(writer, pair.length, pair.second));
                out += "\n    ]}";
            }
        },
        sink);
    sink.Put("\n  ],\n");
}

}  // namespace

// Writes the lists and settings first, then the match pairs if asked for, then the summary and the
// classes, which end the object.
void JsonOutput(const AnalysisResult& r, const RunInfo& run, OutputSink& sink) {
    const std::vector<std::string>& inputs = run.inputs;
    const int threshold = run.threshold;
    std::string out = "{\n  \"version\": " + std::to_string(kJsonVersion) + ",\n";
    AppendNameList(out, "inputs", inputs, false);
    AppendNameList(out, "files", r.files, true);
    AppendNameList(out, "binarySkipped", run.binarySkipped, true);
    AppendNameList(out, "linksOutside", run.linksOutside, true);
    AppendNameList(out, "specialSkipped", run.specialSkipped, true);
    out += "  \"fileRules\": [";
    for (std::size_t i = 0; i < run.fileRules.size(); ++i)
        out += (i ? ", " : "") + JsonString(run.fileRules[i]);
    out += "],\n";
    out += "  \"multiFile\": ";
    out += r.multiFile ? "true" : "false";
    out += ",\n  \"threshold\": " + std::to_string(threshold) + ",\n";
    if (run.tokens)
        out += "  \"tokens\": true,\n";
    // Made once and shared by the pairs and the classes, so their file indexes must refer to
    // r.files.
    const JsonNames names = JsonNamesOf(r.files);
    if (run.withPairs) {
        // A result may have no detector; the count of executable lines is then 0.
        const int executable = r.detector ? r.detector->LineCount : 0;
        out += "  \"counts\": {\"files\": " + std::to_string(r.files.size()) +
               ", \"lines\": " + std::to_string(r.listing.Count()) +
               ", \"executableLines\": " + std::to_string(executable) +
               ", \"duplicates\": " + std::to_string(r.matchPairs.size()) + "},\n";
        out += "  \"duplicates\": [";
        // The text so far has to reach the sink before DuplicatesJson writes there itself, or the
        // array's entries would come ahead of its opening. Clearing the string keeps the later Put
        // from repeating it.
        sink.Put(out);
        out.clear();
        DuplicatesJson(r, names, sink);
    }
    // Without pairs this hands over all the members gathered so far; with pairs the string is
    // already empty.
    sink.Put(out);
    ClassesJson(r, run, names, sink);
}

}  // namespace twinscope::cli
