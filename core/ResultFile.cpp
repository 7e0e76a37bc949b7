/*
 * Reads a JSON result back into ResultClasses, rejecting bad input with a ResultFileError.
 * ReadResultFile loads the bytes under a size limit and passes them to ParseResult, which parses
 * them with ClassCollector::Take as the parser's callback. Take converts a class when its end is
 * reached and has the parser discard the JSON. A malformed class raises BadClass inside the
 * callback; its text is kept until the parse is over and the top-level members are checked, and
 * then reported through Fail. ResultCopyPath is separate and turns a name from the result into a
 * path.
 */
#include "core/ResultFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace twinscope {

namespace {

using nlohmann::json;

constexpr int kOldestVersion = 2;
constexpr int kNewestVersion = 3;

// A copy object lies at this depth of the document (top, classes, class,
// copies, copy); anything nested deeper is no part of the format.
constexpr int kCopyDepth = 4;

// Ends the whole read, whereas Bad gives up just the class being built and is caught in Take.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ResultFileError("cannot read result \"" + path + "\": " + what);
}

// A class that does not have the format's form; caught while parsing, so
// that a wrong version is reported before what it holds.
struct BadClass {
    std::string what;
};

[[noreturn]] void Bad(std::string what) {
    throw BadClass{std::move(what)};
}

// The reference points into object and is valid as long as object is unchanged.
const json& Member(const json& object, const char* name, const std::string& where) {
    const auto it = object.find(name);
    if (it == object.end())
        Bad(where + " has no \"" + name + "\"");
    return *it;
}

// Accepts whole numbers from minimum to INT_MAX; 5.0 is refused, since the parser stores it as a
// floating-point number.
int IntMember(const json& object, const char* name, int minimum, const std::string& where) {
    const json& value = Member(object, name, where);
    if (!value.is_number_integer())
        Bad(where + ": \"" + name + "\" is not a whole number");
    // Compared in 64 bits before the conversion to int, so that 3000000000 is refused rather than
    // wrapped. The parser stores numbers without a minus sign as unsigned, so the signed branch
    // sees negative ones and needs no upper bound. A 0 with minimum 1 passes here and is caught by
    // the test after the conversion.
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() > INT_MAX
                                   : value.get<std::int64_t>() < minimum)
        Bad(where + ": \"" + name + "\" is out of range");
    const int number = value.get<int>();
    if (number < minimum)
        Bad(where + ": \"" + name + "\" is out of range");
    return number;
}

const std::string& StringMember(const json& object, const char* name, const std::string& where) {
    const json& value = Member(object, name, where);
    if (!value.is_string())
        Bad(where + ": \"" + name + "\" is not a string");
    return value.get_ref<const std::string&>();
}

// A file name: its exact bytes where the writer gave them beside it (hex in
// "<name>Bytes", for a name that is no valid UTF-8), else the string.
std::string NameMember(const json& object, const char* name, const std::string& where) {
    const std::string key = std::string(name) + "Bytes";
    if (!object.contains(key))
        return StringMember(object, name, where);
    StringMember(object, name, where);  // the name shown must be there too
    const std::string& hex = StringMember(object, key.c_str(), where);
    // Upper-case digits give -1 and are refused, like any other character.
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string bytes;
    // Stops at the first pair with a bad digit, and leaves the last digit of an odd length unread.
    // Both show afterwards as a length mismatch: "c3a" yields one byte, and 2 is not 3. A good
    // pair such as "e9" gives 14 * 16 + 9 = 233.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes += static_cast<char>(high * 16 + low);
    }
    if (hex.empty() || 2 * bytes.size() != hex.size())
        Bad(where + ": \"" + key + "\" is not pairs of lower-case hexadecimal digits");
    return bytes;
}
// Sixteen digits of 4 bits fill the 64-bit value exactly, so the shifts lose nothing. Shorter or
// longer text and upper-case digits give nullopt.
std::optional<std::uint64_t> FingerprintValue(std::string_view text) {
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Builds the classes one by one as the parser finishes them, each dropped
// from the document once taken, so that memory holds the classes themselves
// and not a tree of the whole file.
class ClassCollector {
public:
    ResultClasses result;
    std::optional<std::string> problem;  // the first class that is not a class

    // The parser calls this for its events; returning false discards the value or member
    // concerned. Depth 0 is the top object, 1 its members and 2 the elements of "classes".
    // inClasses_ is set by a key at depth 1 and holds until the next such key, so depth 2 under
    // another member is not mistaken for a class.
    bool Take(int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1) {
            inClasses_ = parsed == "classes";
            // The members read; every other one is passed over unkept.
            return inClasses_ || parsed == "version" || parsed == "tokens";
        }
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth > kCopyDepth)
            return false;
        // The end events carry the finished value. A plain value is taken as well, so that a
        // number or string among the classes is reported as no object instead of being lost.
        if (inClasses_ && depth == 2 &&
            (event == json::parse_event_t::object_end || event == json::parse_event_t::array_end ||
             event == json::parse_event_t::value)) {
            // After the first problem later classes are still discarded but no longer built.
            // Nothing is thrown here, because "version" may come after "classes" in the document.
            if (!problem) {
                try {
                    AddClass(parsed);
                } catch (const BadClass& bad) {
                    problem = bad.what;
                }
            }
            return false;
        }
        return true;
    }

private:
    // Gives a name its index in result.files, adding it on first sight. Names a.c, b.c, a.c give
    // 0, 1, 0. The map and the list must grow together, as the next index is the list's size.
    int FileIndex(const std::string& name) {
        const auto [at, added] =
            fileIndex_.try_emplace(name, static_cast<int>(result.files.size()));
        if (added)
            result.files.push_back(name);
        return at->second;
    }

    void AddClass(const json& object) {
        // Counted from 1. As building stops at the first bad class, this number is also its
        // position in the document.
        const std::string where = "class " + std::to_string(result.classes.size() + 1);
        if (!object.is_object())
            Bad(where + " is not an object");
        CloneClassPlaces out;
        const auto fingerprint = FingerprintValue(StringMember(object, "fingerprint", where));
        if (!fingerprint)
            Bad(where + ": \"fingerprint\" is not 16 hexadecimal digits");
        out.fingerprint = *fingerprint;
        // Must be read before the pieces, which AddPieces checks against out.length.
        out.length = IntMember(object, "length", 1, where);
        if (object.contains("pieces"))
            AddPieces(object, where, out);
        const json& copies = Member(object, "copies", where);
        if (!copies.is_array())
            Bad(where + ": \"copies\" is not an array");
        if (copies.size() < 2)
            Bad(where + " has fewer than two copies");
        out.copies.reserve(copies.size());
        for (const json& copy : copies) {
            const std::string at = where + " copy " + std::to_string(out.copies.size() + 1);
            if (!copy.is_object())
                Bad(at + " is not an object");
            ClonePlace place;
            // Fills the CopyPlace part of place and leaves the members that ClonePlace adds at
            // their defaults.
            static_cast<CopyPlace&>(place) = ReadPlace(copy, at);
            if (place.lastFile == place.file && place.lastLine < place.firstLine)
                Bad(at + " ends before it starts");
            if (out.gapped)
                AddGaps(copy, at, out, place);
            // One copy with this member marks the whole result as a shape run. Only a literal
            // false makes the copy not identical; a value that is no boolean counts as true.
            if (const auto identical = copy.find("identical"); identical != copy.end()) {
                result.shape = true;
                place.identical = !identical->is_boolean() || identical->get<bool>();
            }
            out.copies.push_back(std::move(place));
        }
        // Reached once all checks have passed, so a class that fails leaves no half-built entry in
        // the list.
        result.classes.push_back(std::move(out));
    }

    // A gapped class's pieces: at least two, of 2 lines or more, that add up
    // to its length.
    static void AddPieces(const json& object, const std::string& where, CloneClassPlaces& out) {
        // For length 10, pieces 4 and 6 pass, while 4 and 5 add up to 9 and are refused. The limit
        // on the number of pieces keeps a long list from being walked for a short class.
        const json& pieces = object["pieces"];
        if (!pieces.is_array() || pieces.size() < 2 ||
            pieces.size() > static_cast<std::size_t>(out.length))
            Bad(where + ": \"pieces\" is not a list of piece lengths");
        long long sum = 0;
        for (const json& piece : pieces) {
            // The upper bound is out.length, an int, so the conversion to int that follows cannot
            // lose anything.
            if (!piece.is_number_integer() || piece.get<long long>() < 2 ||
                piece.get<long long>() > out.length)
                Bad(where + ": \"pieces\" is not a list of piece lengths");
            out.pieceLengths.push_back(piece.get<int>());
            sum += out.pieceLengths.back();
        }
        if (sum != out.length)
            Bad(where + ": \"pieces\" do not add up to \"length\"");
        out.gapped = true;
    }

    // A copy's or a gap's files and lines, as the JSON output writes places
    // (names with their exact bytes beside them where they have any).
    CopyPlace ReadPlace(const json& object, const std::string& at) {
        CopyPlace place;
        place.file = FileIndex(NameMember(object, "file", at));
        // Without "endFile" the place ends in the file it starts in.
        place.lastFile =
            object.contains("endFile") ? FileIndex(NameMember(object, "endFile", at)) : place.file;
        place.firstLine = IntMember(object, "startLine", 1, at);
        place.lastLine = IntMember(object, "endLine", 1, at);
        return place;
    }

    // The lines between a gapped copy's pieces, fewer gaps than junctions.
    void AddGaps(const json& copy, const std::string& at, const CloneClassPlaces& out,
                 ClonePlace& place) {
        const json& gaps = Member(copy, "gaps", at);
        if (!gaps.is_array() || gaps.size() >= out.pieceLengths.size())
            Bad(at + ": \"gaps\" is not a list of gaps");
        for (const json& gap : gaps) {
            if (!gap.is_object())
                Bad(at + ": a gap is not an object");
            const CopyPlace lines = ReadPlace(gap, at);
            if (lines.lastFile == lines.file && lines.lastLine < lines.firstLine)
                Bad(at + ": a gap ends before it starts");
            place.gaps.push_back(lines);
        }
    }

    bool inClasses_ = false;
    std::unordered_map<std::string, int> fileIndex_;
};

}  // namespace

// The checks after the parse run from the outside in: JSON, top object, version, "classes", then
// the first bad class. A file of another version is thus reported by its version even when its
// classes have a form unknown here.
ResultClasses ParseResult(std::string_view bytes, const std::string& path) {
    ClassCollector collector;
    json top;
    try {
        top = json::parse(bytes, [&collector](int depth, json::parse_event_t event, json& parsed) {
            return collector.Take(depth, event, parsed);
        });
    } catch (const json::parse_error& error) {
        Fail(path, "not JSON (byte " + std::to_string(error.byte) + ")");
    }
    if (!top.is_object())
        Fail(path, "not a twinscope-cli result (no JSON object)");
    const auto version = top.find("version");
    if (version == top.end())
        Fail(path, "not a twinscope-cli result (no \"version\")");
    if (!version->is_number_integer() || version->get<std::int64_t>() < kOldestVersion ||
        version->get<std::int64_t>() > kNewestVersion) {
        // The offending value may be of any type and size, so its text is cut to 20 characters to
        // keep the message short.
        Fail(path, "version " + version->dump().substr(0, 20) + " is not read (only " +
                       std::to_string(kOldestVersion) + " to " + std::to_string(kNewestVersion) +
                       ")");
    }
    if (!top.contains("classes"))
        Fail(path, "no \"classes\"");
    // The array itself is still in the document, though emptied, because Take discards its
    // elements and not the array.
    if (!top["classes"].is_array())
        Fail(path, "\"classes\" is not an array");
    if (collector.problem)
        Fail(path, *collector.problem);
    collector.result.version = version->get<int>();
    // Applied after the parse, since "tokens" may follow "classes" in the document. Just the
    // boolean true counts; a 1 does not.
    if (const auto tokens = top.find("tokens"); tokens != top.end() && *tokens == true) {
        collector.result.tokens = true;
        for (CloneClassPlaces& c : collector.result.classes)
            c.tokenRun = true;
    }
    // The move is written out because a member of a local object is otherwise copied on return.
    return std::move(collector.result);
}

ResultClasses ReadResultFile(const std::string& path, std::size_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        Fail(path, error.message());
    if (!fs::is_regular_file(status))
        Fail(path, "not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(path, "cannot open it");
    // Read in pieces up to one byte more than allowed, which tells a file
    // too large however it grew since its size was asked.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string bytes;
    // The loop condition keeps maxBytes + 1 - had at 1 or more. With maxBytes 10 the first piece
    // asks for 11 bytes: a file of 10 gives 10 and ends the loop at end of file, a longer one
    // gives 11 and is refused below.
    while (in && bytes.size() <= maxBytes) {
        const std::size_t had = bytes.size();
        bytes.resize(had + std::min(kPiece, maxBytes + 1 - had));
        in.read(bytes.data() + had, static_cast<std::streamsize>(bytes.size() - had));
        // Shrinks to what was really read, so that no zero bytes from the resize reach the parser.
        bytes.resize(had + static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    // Reaching the end of the file sets the eof and fail bits, which is the normal way out of the
    // loop; bad stands for a real read error.
    if (in.bad())
        Fail(path, "cannot read it");
    if (bytes.size() > maxBytes)
        Fail(path, "larger than " + std::to_string(maxBytes) + " bytes");
    return ParseResult(bytes, path);
}

// An absolute name comes back unchanged, and so does a relative one when resultPath has no folder
// part. Otherwise the two are joined and tidied by text alone, without looking at the disk:
// "out/result.json" with "../src/a.c" gives "src/a.c".
std::string ResultCopyPath(const std::string& resultPath, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path file(name);
    if (file.is_absolute())
        return name;
    const fs::path folder = fs::path(resultPath).parent_path();
    return folder.empty() ? name : (folder / file).lexically_normal().generic_string();
}

}  // namespace twinscope
