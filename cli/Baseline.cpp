#include "cli/Baseline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/CliError.h"
#include "cli/Output.h"

namespace twinscope::cli {

namespace {

constexpr const char* kKind = "twinscope-baseline";
constexpr int kFormat = 1;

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
    static const std::set<std::string> kMembers{"kind",  "format", "version",   "threshold",
                                                "rules", "shape",  "minTokens", "fingerprints"};
    return kMembers.count(name) > 0;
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

// Reads the file's members straight into a Baseline as the parser meets
// them: no tree of the document is built, so memory stays within the
// fingerprints themselves, and nesting deeper than the format's own ends the
// parse at once.
class BaselineReader : public nlohmann::json_sax<nlohmann::json> {
public:
    Baseline baseline;
    std::string problem;  // why the bytes are not a baseline; empty: none yet

    bool null() override { return Member() && Fail(Named(key_) + " has no value"); }
    bool boolean(bool value) override {
        if (!Member())
            return false;
        if (key_ == "shape") {
            baseline.key.shape = value;
            return true;
        }
        return Unknown();
    }
    bool number_integer(number_integer_t value) override {
        if (value >= 0)
            return number_unsigned(static_cast<number_unsigned_t>(value));
        return Member() && Fail(Named(key_) + " is negative");
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (!Member())
            return false;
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
        return Member() && Fail(Named(key_) + " is not a whole number");
    }
    bool string(string_t& value) override {
        if (inFingerprints_) {
            const auto fingerprint = FingerprintValue(value);
            if (!fingerprint)
                return Fail("bad fingerprint " + Named(value));
            baseline.fingerprints.insert(*fingerprint);
            return true;
        }
        if (!Member())
            return false;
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
        if (depth_++ == 0)
            return true;
        return Nested();
    }
    bool key(string_t& name) override {
        // Only the format's own members are remembered: a file of a million
        // other names must not cost a million strings.
        if (IsMember(name) && !seen_.insert(name).second)
            return Fail(Named(name) + " is given twice");
        key_ = std::move(name);
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1 && key_ == "fingerprints" && !inFingerprints_) {
            inFingerprints_ = true;
            hasFingerprints_ = true;
            return true;
        }
        return depth_ == 0 ? Fail("not a twinscope baseline") : Nested();
    }
    bool end_array() override {
        inFingerprints_ = false;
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
        } else if (!seen_.count("format")) {
            problem = "'format' is missing";
        } else if (format_ != kFormat) {
            problem = "written in baseline format " + std::to_string(format_) +
                      ", this twinscope-cli reads format " + std::to_string(kFormat);
        } else {
            for (const char* name : {"threshold", "rules", "shape", "minTokens"}) {
                if (!seen_.count(name)) {
                    problem = std::string("'") + name + "' is missing";
                    return;
                }
            }
            if (!hasFingerprints_)
                problem = "'fingerprints' is missing";
        }
    }

private:
    // A scalar must be a member of the top object, not inside fingerprints.
    bool Member() {
        if (depth_ == 0)
            return Fail("not a twinscope baseline");
        if (inFingerprints_)
            return Fail("bad fingerprint (not a text)");
        return true;
    }
    // Plain members of later formats are passed over; one of the format's
    // own of the wrong type is not.
    bool Unknown() { return IsMember(key_) ? WrongKind() : true; }
    // Only the fingerprints hold more than one value, and only texts.
    bool Nested() { return inFingerprints_ ? Fail("bad fingerprint (not a text)") : WrongKind(); }
    bool WrongKind() { return Fail(Named(key_) + " holds a value of the wrong kind"); }
    bool Fail(const std::string& why) {
        problem = why;
        return false;
    }

    std::set<std::string> seen_;  // the format's own member names met so far
    std::string key_;             // of the member being read
    std::string kind_;
    number_unsigned_t format_ = 0;
    int depth_ = 0;
    bool inFingerprints_ = false;
    bool hasFingerprints_ = false;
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
                         const std::vector<CloneClassPlaces>& classes) {
    std::set<std::uint64_t> fingerprints;
    for (const auto& cloneClass : classes)
        fingerprints.insert(cloneClass.fingerprint);
    std::string out =
        std::string("{\n  \"kind\": \"") + kKind + "\",\n  \"format\": " + std::to_string(kFormat) +
        ",\n  \"version\": " + JsonString(version) +
        ",\n  \"threshold\": " + std::to_string(key.threshold) +
        ",\n  \"rules\": " + JsonString(key.rules) +
        ",\n  \"shape\": " + (key.shape ? "true" : "false") +
        ",\n  \"minTokens\": " + std::to_string(key.minTokens) + ",\n  \"fingerprints\": [";
    bool first = true;
    for (const std::uint64_t fingerprint : fingerprints) {
        out += first ? "\n    \"" : ",\n    \"";
        out += FingerprintHex(fingerprint) + "\"";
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
               std::vector<CloneClassPlaces>& classes) {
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
    for (auto& cloneClass : classes)
        cloneClass.known = baseline.fingerprints.count(cloneClass.fingerprint) > 0;
}

}  // namespace twinscope::cli
