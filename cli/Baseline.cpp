#include "cli/Baseline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <unordered_map>

#include "cli/ArtifactUri.h"
#include "cli/CliError.h"
#include "cli/Output.h"

namespace twinscope::cli {

namespace {

constexpr const char* kKind = "twinscope-baseline";
constexpr int kFormat = 2;        // the format written
constexpr int kOldestFormat = 1;  // fingerprints only, still read

std::string Problem(const std::string& path, const std::string& what) {
    return "cannot read baseline " + Quoted(path) + ": " + what;
}

// A member name or value from the file, quoted and cut short: the file may
// hold anything, the message stays one short line.
std::string Named(std::string_view text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? Quoted(text)
                                 : Quoted(std::string(text.substr(0, kShown)) + "...");
}

bool IsMember(const std::string& name) {
    static const std::set<std::string> kMembers{"kind",      "format",       "version",
                                                "threshold", "rules",        "shape",
                                                "minTokens", "fingerprints", "classes"};
    return kMembers.count(name) > 0;
}

bool IsClassMember(const std::string& name) {
    return name == "fingerprint" || name == "copies";
}

std::optional<std::uint64_t> FingerprintValue(std::string_view text) {
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

// How a baseline names the file of a copy: as the CI formats do, so that
// "./src/a.c" and "src/a.c" are one file.
std::string CopyFileName(const std::string& name) {
    return LocateArtifact(name, "").path;
}

// A text as ParseBaseline reads it back once JsonString has written it:
// bytes that are not UTF-8 come back as other characters.
std::string AsReadBack(const std::string& text) {
    return nlohmann::json::parse(JsonString(text)).get<std::string>();
}

// Reads the file's members straight into a Baseline as the parser meets
// them: no tree of the document is built, so memory stays within the
// classes themselves, and nesting deeper than the format's own ends the
// parse at once.
class BaselineReader : public nlohmann::json_sax<nlohmann::json> {
public:
    Baseline baseline;
    std::string problem;  // why the bytes are not a baseline; empty: none yet

    bool null() override { return Scalar() && Fail(Named(Key()) + " has no value"); }
    bool boolean(bool value) override {
        if (!Scalar())
            return false;
        if (where_ == Where::Top && key_ == "shape") {
            baseline.key.shape = value;
            return true;
        }
        return Unknown();
    }
    bool number_integer(number_integer_t value) override {
        if (value >= 0)
            return number_unsigned(static_cast<number_unsigned_t>(value));
        return Scalar() && Fail(Named(Key()) + " is negative");
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (!Scalar())
            return false;
        if (where_ != Where::Top)
            return Unknown();
        if (key_ == "format") {
            format_ = value;
            return true;
        }
        int* field = key_ == "threshold"   ? &baseline.key.threshold
                     : key_ == "minTokens" ? &baseline.key.minTokens
                                           : nullptr;
        if (!field)
            return Unknown();
        if (value > INT_MAX)
            return Fail(Named(key_) + " is too large");
        *field = static_cast<int>(value);
        return true;
    }
    bool number_float(number_float_t, const string_t&) override {
        return Scalar() && Fail(Named(Key()) + " is not a whole number");
    }
    bool string(string_t& value) override {
        if (where_ == Where::Fingerprints) {
            const auto fingerprint = FingerprintValue(value);
            if (!fingerprint)
                return Fail("bad fingerprint " + Named(value));
            baseline.classes.try_emplace(*fingerprint);
            return true;
        }
        if (where_ == Where::Copies) {
            // Each name is kept once however many copies it holds, found by
            // its hash; should two names share one, the later is kept again
            // for each copy (MarkKnown goes by the names).
            const int next = static_cast<int>(baseline.files.size());
            const auto [at, added] = fileIndex_.try_emplace(TextFingerprint(value), next);
            if (added || baseline.files[static_cast<std::size_t>(at->second)] != value) {
                baseline.files.push_back(std::move(value));
                classCopies_.push_back(next);
            } else {
                classCopies_.push_back(at->second);
            }
            return true;
        }
        if (!Scalar())
            return false;
        if (where_ == Where::Class) {
            if (classKey_ != "fingerprint")
                return Unknown();
            const auto fingerprint = FingerprintValue(value);
            if (!fingerprint)
                return Fail("bad fingerprint " + Named(value));
            classFingerprint_ = *fingerprint;
            return true;
        }
        std::string* field = key_ == "kind"      ? &kind_
                             : key_ == "version" ? &baseline.version
                             : key_ == "rules"   ? &baseline.key.rules
                                                 : nullptr;
        if (!field)
            return Unknown();
        *field = std::move(value);
        return true;
    }
    bool binary(binary_t&) override { return Fail("not JSON text"); }
    bool start_object(std::size_t) override {
        if (where_ == Where::Outside) {
            where_ = Where::Top;
            return true;
        }
        if (where_ == Where::Classes) {
            where_ = Where::Class;
            classSeen_.clear();
            classCopies_.clear();
            return true;
        }
        return Nested();
    }
    bool key(string_t& name) override {
        // Only the format's own members are remembered: a file of a million
        // other names must not cost a million strings.
        if (where_ == Where::Class) {
            if (IsClassMember(name) && !classSeen_.insert(name).second)
                return Fail(Named(name) + " is given twice in a class");
            classKey_ = std::move(name);
            return true;
        }
        if (IsMember(name) && !seen_.insert(name).second)
            return Fail(Named(name) + " is given twice");
        key_ = std::move(name);
        return true;
    }
    bool end_object() override {
        if (where_ == Where::Class) {
            where_ = Where::Classes;
            return EndClass();
        }
        where_ = Where::Outside;
        return true;
    }
    bool start_array(std::size_t) override {
        if (where_ == Where::Top && (key_ == "fingerprints" || key_ == "classes")) {
            where_ = key_ == "fingerprints" ? Where::Fingerprints : Where::Classes;
            return true;
        }
        if (where_ == Where::Class && classKey_ == "copies") {
            where_ = Where::Copies;
            return true;
        }
        return Nested();
    }
    bool end_array() override {
        where_ = where_ == Where::Copies ? Where::Class : Where::Top;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        if (problem.empty())
            problem = "not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

    // After a complete parse: what a baseline must hold.
    void CheckComplete() {
        if (kind_ != kKind) {
            problem = "not a twinscope baseline";
            return;
        }
        if (!seen_.count("format")) {
            problem = "'format' is missing";
            return;
        }
        if (format_ < kOldestFormat || format_ > kFormat) {
            problem = "written in baseline format " + std::to_string(format_) +
                      ", this twinscope-cli reads formats " + std::to_string(kOldestFormat) +
                      " to " + std::to_string(kFormat);
            return;
        }
        for (const char* name : {"threshold", "rules", "shape", "minTokens"}) {
            if (!seen_.count(name)) {
                problem = std::string("'") + name + "' is missing";
                return;
            }
        }
        // Format 1 lists fingerprints, later ones classes with their copies.
        const std::string list = format_ == 1 ? "fingerprints" : "classes";
        const std::string other = format_ == 1 ? "classes" : "fingerprints";
        if (!seen_.count(list))
            problem = "'" + list + "' is missing";
        else if (seen_.count(other))
            problem = "'" + other + "' is not read in baseline format " + std::to_string(format_);
        baseline.format = static_cast<int>(format_);
    }

private:
    // Where the parser is: the containers of the format, one inside the other.
    enum class Where { Outside, Top, Fingerprints, Classes, Class, Copies };

    // The member being read in the object the parser is in.
    const std::string& Key() const { return where_ == Where::Class ? classKey_ : key_; }
    // A scalar must be a member of the top object or of a class; in a list
    // it is what the list holds, or out of place.
    bool Scalar() {
        switch (where_) {
            case Where::Top:
            case Where::Class:
                return true;
            case Where::Outside:
                return Fail("not a twinscope baseline");
            case Where::Fingerprints:
                return Fail("bad fingerprint (not a text)");
            case Where::Copies:
                return Fail("bad copy (not a text)");
            case Where::Classes:
                break;
        }
        return Fail("bad class (not an object)");
    }
    // Plain members of later formats are passed over; one of the format's
    // own of the wrong type is not.
    bool Unknown() {
        const bool own = where_ == Where::Class ? IsClassMember(classKey_) : IsMember(key_);
        return own ? WrongKind() : true;
    }
    // A container where the format has none.
    bool Nested() {
        if (where_ == Where::Top || where_ == Where::Class)
            return WrongKind();
        return Scalar();
    }
    bool WrongKind() { return Fail(Named(Key()) + " holds a value of the wrong kind"); }
    bool EndClass() {
        if (!classSeen_.count("fingerprint"))
            return Fail("a class without 'fingerprint'");
        if (!classSeen_.count("copies"))
            return Fail("a class without 'copies'");
        // A fingerprint given twice holds the copies of both.
        std::vector<int>& copies = baseline.classes[classFingerprint_];
        copies.insert(copies.end(), classCopies_.begin(), classCopies_.end());
        return true;
    }
    bool Fail(const std::string& why) {
        problem = why;
        return false;
    }

    Where where_ = Where::Outside;
    std::set<std::string> seen_;  // the format's own member names met so far
    std::string key_;             // of the top object's member being read
    std::string kind_;
    number_unsigned_t format_ = 0;
    // The class being read.
    std::set<std::string> classSeen_;
    std::string classKey_;
    std::uint64_t classFingerprint_ = 0;
    std::vector<int> classCopies_;
    std::unordered_map<std::uint64_t, int> fileIndex_;  // a name's hash: its index in files
};

// At most kMaxBaselineBytes: the file's size is checked before anything is
// read, and reading stops past the limit should the file grow meanwhile.
std::string ReadBounded(const std::string& path) {
    // O_NONBLOCK so that opening a FIFO without a writer cannot hang; only
    // regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw CliError(Problem(path, std::strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw CliError(Problem(path, std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw CliError(Problem(path, "not a file"));
    const auto tooLarge = [&] {
        return CliError(
            Problem(path, "larger than " + std::to_string(kMaxBaselineBytes >> 20) + " MB"));
    };
    if (static_cast<unsigned long long>(st.st_size) > kMaxBaselineBytes)
        throw tooLarge();
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > kMaxBaselineBytes)
                throw tooLarge();
            bytes.resize(std::min(size * 2 + 1, kMaxBaselineBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CliError(Problem(path, std::strerror(errno)));
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

std::string BaselineText(const std::string& version, const BaselineKey& key,
                         const std::vector<CloneClassPlaces>& classes,
                         const std::vector<std::string>& files) {
    // Each file's name, written once; a copy without a file has "".
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const auto& name : files)
        names.push_back(JsonString(CopyFileName(name)));
    const std::string noFile = JsonString("");
    // Classes of one fingerprint are one entry.
    std::map<std::uint64_t, std::vector<const std::string*>> copies;
    for (const auto& cloneClass : classes) {
        auto& list = copies[cloneClass.fingerprint];
        for (const ClonePlace& copy : cloneClass.copies) {
            const bool named = copy.file >= 0 && static_cast<std::size_t>(copy.file) < names.size();
            list.push_back(named ? &names[static_cast<std::size_t>(copy.file)] : &noFile);
        }
    }
    std::string out =
        std::string("{\n  \"kind\": \"") + kKind + "\",\n  \"format\": " + std::to_string(kFormat) +
        ",\n  \"version\": " + JsonString(version) +
        ",\n  \"threshold\": " + std::to_string(key.threshold) +
        ",\n  \"rules\": " + JsonString(key.rules) +
        ",\n  \"shape\": " + (key.shape ? "true" : "false") +
        ",\n  \"minTokens\": " + std::to_string(key.minTokens) + ",\n  \"classes\": [";
    bool first = true;
    for (auto& [fingerprint, list] : copies) {
        std::sort(list.begin(), list.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        out += first ? "\n    {\"fingerprint\": \"" : ",\n    {\"fingerprint\": \"";
        out += FingerprintHex(fingerprint) + "\", \"copies\": [";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += *list[i];
        }
        out += "]}";
        first = false;
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

Baseline ParseBaseline(std::string_view bytes, const std::string& path) {
    BaselineReader reader;
    const bool parsed = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
    if (parsed)
        reader.CheckComplete();
    else if (reader.problem.empty())
        reader.problem = "not valid JSON";
    if (!reader.problem.empty())
        throw CliError(Problem(path, reader.problem));
    return std::move(reader.baseline);
}

Baseline ReadBaseline(const std::string& path) {
    return ParseBaseline(ReadBounded(path), path);
}

void MarkKnown(const Baseline& baseline, const std::string& path, const BaselineKey& current,
               std::vector<CloneClassPlaces>& classes, const std::vector<std::string>& files) {
    const std::string written = "baseline " + Quoted(path) + " was written with ";
    const BaselineKey& old = baseline.key;
    if (old.threshold != current.threshold) {
        throw CliError(written + "threshold " + std::to_string(old.threshold) + ", this run uses " +
                       std::to_string(current.threshold));
    }
    // The file holds the rules as JsonString wrote them; bytes that are not
    // UTF-8 come back as other characters, so both sides compare in that form.
    if (JsonString(old.rules) != JsonString(current.rules))
        throw CliError(written + "other comment rules than this run uses");
    if (old.shape != current.shape) {
        throw CliError(written + (old.shape ? "--shape, this run does not use it"
                                            : "no --shape, this run uses it"));
    }
    if (old.minTokens != current.minTokens) {
        throw CliError(written + "--min-tokens " + std::to_string(old.minTokens) +
                       ", this run uses " + std::to_string(current.minTokens));
    }

    // One number per file name, for the run's files and the baseline's: the
    // run's names are taken as the file would give them back (see the rules
    // above), and the baseline's, which may be millions, are looked up once
    // each (-1: a file this run does not have).
    std::unordered_map<std::string, int> nameId;
    std::vector<int> runFile;
    runFile.reserve(files.size());
    for (const auto& name : files) {
        const int id = static_cast<int>(nameId.size());
        runFile.push_back(nameId.emplace(AsReadBack(CopyFileName(name)), id).first->second);
    }
    const int noFile = nameId.emplace("", static_cast<int>(nameId.size())).first->second;
    std::vector<int> baselineFile;
    baselineFile.reserve(baseline.files.size());
    for (const auto& name : baseline.files) {
        const auto found = nameId.find(name);
        baselineFile.push_back(found == nameId.end() ? -1 : found->second);
    }
    const auto fileOf = [&](const ClonePlace& copy) {
        const bool named = copy.file >= 0 && static_cast<std::size_t>(copy.file) < files.size();
        return named ? runFile[static_cast<std::size_t>(copy.file)] : noFile;
    };

    // Classes of one fingerprint share the copies that the baseline holds of it.
    std::map<std::uint64_t, std::vector<CloneClassPlaces*>> known;
    for (auto& cloneClass : classes) {
        for (ClonePlace& copy : cloneClass.copies)
            copy.newCopy = false;
        cloneClass.known = baseline.classes.count(cloneClass.fingerprint) > 0;
        if (cloneClass.known && baseline.HoldsCopies())
            known[cloneClass.fingerprint].push_back(&cloneClass);
    }
    for (const auto& [fingerprint, group] : known) {
        const std::vector<int>& held = baseline.classes.at(fingerprint);
        std::unordered_map<int, std::size_t> left;  // per file, its copies not yet matched
        for (const int file : held)
            ++left[baselineFile[static_cast<std::size_t>(file)]];
        std::size_t leftInAll = held.size();
        // By file first: a copy in a file that held one before is known,
        // wherever in the file it lies now.
        std::vector<ClonePlace*> unmatched;
        for (CloneClassPlaces* cloneClass : group) {
            for (ClonePlace& copy : cloneClass->copies) {
                const auto found = left.find(fileOf(copy));
                if (found != left.end() && found->second > 0) {
                    --found->second;
                    --leftInAll;
                } else {
                    unmatched.push_back(&copy);
                }
            }
        }
        // Then by count: the rest stand in for copies whose files are gone
        // (renamed, or moved to another file); beyond those they are new.
        for (ClonePlace* copy : unmatched) {
            if (leftInAll > 0)
                --leftInAll;
            else
                copy->newCopy = true;
        }
    }
}

std::size_t NewCopyCount(const CloneClassPlaces& cloneClass) {
    if (!cloneClass.known)
        return 0;
    return static_cast<std::size_t>(std::count_if(cloneClass.copies.begin(),
                                                  cloneClass.copies.end(),
                                                  [](const ClonePlace& p) { return p.newCopy; }));
}

std::size_t NewCopyCount(const std::vector<CloneClassPlaces>& classes) {
    std::size_t count = 0;
    for (const CloneClassPlaces& cloneClass : classes)
        count += NewCopyCount(cloneClass);
    return count;
}

bool IsNewToBaseline(const CloneClassPlaces& cloneClass) {
    return !cloneClass.known || NewCopyCount(cloneClass) > 0;
}

std::string BaselineNote(const Baseline& baseline, const std::string& path) {
    if (baseline.HoldsCopies())
        return "";
    return "baseline " + Quoted(path) + " is of format " + std::to_string(baseline.format) +
           " and holds no copies: a known block copied once more is not found; write it again "
           "with --write-baseline to find them";
}

}  // namespace twinscope::cli
