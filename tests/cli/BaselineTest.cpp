/*
 * Exercises the life of a baseline, a JSON text holding clone class fingerprints and the settings
 * they were made under. BaselineText writes it, ParseBaseline reads it from text and ReadBaseline
 * from a file, and MarkKnown compares its settings with those of the current run before flagging
 * the classes whose fingerprints it holds. Refusals arrive as CliError, and the tests compare
 * their full text, so a changed wording fails here.
 */
#include "cli/Baseline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/CliError.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/CloneReportFixture.h"

namespace twinscope::cli {
namespace {

using clitest::Class;
using clitest::Copy;

// Makes one class per fingerprint, in the given order and with repeats kept. Length and places are
// the same in all of them, so the fingerprint is the only thing that can tell two classes apart in
// these tests.
std::vector<CloneClassPlaces> Classes(std::initializer_list<std::uint64_t> fingerprints) {
    std::vector<CloneClassPlaces> classes;
    for (const std::uint64_t fingerprint : fingerprints)
        classes.push_back(Class(5, fingerprint, {Copy(0, 1, 5), Copy(0, 10, 14)}));
    return classes;
}

// The error of f, or "" when it raised none.
template <typename F>
std::string ErrorOf(F f) {
    // Only CliError is turned into text; another exception type escapes and fails the test. Since
    // "" stands for no error, comparing the result with a message also fails when nothing was
    // raised.
    try {
        f();
    } catch (const CliError& e) {
        return e.what();
    }
    return "";
}

// The settings most baselines here are written with. The refusal cases below each change one
// member of it, so its values and their expected messages belong together: threshold 5 here is the
// 5 in "was written with threshold 5".
const BaselineKey kKey{5, "block /* */; appended //", false, 0};

// The input is out of order and holds 0x30 twice; the output is ascending and holds it once.
// Fingerprints are strings of 16 lower-case hex digits, padded with zeros, so 0x10 becomes
// "0000000000000010". As JSON numbers, values like the largest one here would be rounded by
// readers that use doubles.
TEST(Baseline, TextIsSortedWithoutRepeats) {
    EXPECT_EQ(BaselineText("1.2.3", kKey, Classes({0x30, 0xffffffffffffffffULL, 0x10, 0x30})),
              "{\n"
              "  \"kind\": \"twinscope-baseline\",\n"
              "  \"format\": 1,\n"
              "  \"version\": \"1.2.3\",\n"
              "  \"threshold\": 5,\n"
              "  \"rules\": \"block /* */; appended //\",\n"
              "  \"shape\": false,\n"
              "  \"minTokens\": 0,\n"
              "  \"fingerprints\": [\n"
              "    \"0000000000000010\",\n"
              "    \"0000000000000030\",\n"
              "    \"ffffffffffffffff\"\n"
              "  ]\n"
              "}\n");
}

TEST(Baseline, RoundTripMarksKnownAndNewClasses) {
    clitest::ScratchDir dir;
    // Rules with a byte that is not UTF-8 come back as another character and
    // must still count as the same rules.
    const BaselineKey key{7, "appended -- \xE9", true, 12};
    const std::string path = dir.Write("base.json", BaselineText("1.2.3", key, Classes({1, 2, 3})));
    const Baseline baseline = ReadBaseline(path);
    EXPECT_EQ(baseline.version, "1.2.3");
    EXPECT_EQ(baseline.key.threshold, 7);
    EXPECT_TRUE(baseline.key.shape);
    EXPECT_EQ(baseline.key.minTokens, 12);
    EXPECT_EQ(baseline.fingerprints, (std::set<std::uint64_t>{1, 2, 3}));

    std::vector<CloneClassPlaces> now = Classes({3, 4, 1});
    // The run's order differs from the baseline's, and the flags must follow the fingerprint, not
    // the position: 3 and 1 are in {1, 2, 3}, 4 is not. Fingerprint 2 no longer occurs in the run,
    // which is no error.
    MarkKnown(baseline, path, key, now);
    EXPECT_TRUE(now[0].known);
    EXPECT_FALSE(now[1].known);
    EXPECT_TRUE(now[2].known);

    // An empty baseline: everything is new.
    const std::string empty = dir.Write("empty.json", BaselineText("1.2.3", key, {}));
    // The same vector is used again on purpose of the check: its first and third class still carry
    // known = true from the call above, so MarkKnown has to clear the flag as well as set it.
    MarkKnown(ReadBaseline(empty), empty, key, now);
    for (const auto& cloneClass : now)
        EXPECT_FALSE(cloneClass.known);
}

TEST(Baseline, MembersOfLaterFormatsArePassedOver) {
    // The unknown members "note" and "count" hold plain values and are skipped; an unknown member
    // holding an object is refused, as a case further down shows. "version" is absent here and is
    // not required, unlike "threshold" and "fingerprints".
    const Baseline b = ParseBaseline(
        R"({"kind": "twinscope-baseline", "format": 1, "threshold": 5, "rules": "", "shape": false,
            "minTokens": 0, "fingerprints": ["00000000000000aa"], "note": "x", "count": 1})",
        "b.json");
    EXPECT_EQ(b.fingerprints, std::set<std::uint64_t>{0xaa});
}

// Built member by member: GCC 12 at -O3 takes the string of a braced
// BaselineKey in a table of cases for uninitialised (-Wmaybe-uninitialized).
BaselineKey Key(int threshold, const std::string& rules, bool shape, int minTokens) {
    BaselineKey key;
    key.threshold = threshold;
    key.rules = rules;
    key.shape = shape;
    key.minTokens = minTokens;
    return key;
}

TEST(Baseline, AnotherKeyIsRefusedNamingWhatDiffers) {
    // Parsed straight from text: no file "b.json" exists, and the name serves only to be quoted in
    // the messages.
    const Baseline baseline = ParseBaseline(BaselineText("1.2.3", kKey, Classes({1})), "b.json");
    struct Case {
        BaselineKey current;
        std::string message;
    } cases[] = {
        {Key(6, kKey.rules, false, 0),
         "baseline 'b.json' was written with threshold 5, this run uses 6"},
        {Key(5, "appended #", false, 0),
         "baseline 'b.json' was written with other comment rules than this run uses"},
        {Key(5, kKey.rules, true, 0),
         "baseline 'b.json' was written with no --shape, this run uses it"},
        {Key(5, kKey.rules, false, 3),
         "baseline 'b.json' was written with --min-tokens 0, this run uses 3"},
    };
    for (const auto& c : cases) {
        std::vector<CloneClassPlaces> classes = Classes({1});
        EXPECT_EQ(ErrorOf([&] { MarkKnown(baseline, "b.json", c.current, classes); }), c.message);
        // Fingerprint 1 is in the baseline, so the class would be known if the settings matched.
        // It must stay unmarked, which means the settings are compared before any class is
        // touched.
        EXPECT_FALSE(classes[0].known);
    }
    const Baseline shaped =
        ParseBaseline(BaselineText("1", Key(5, kKey.rules, true, 0), {}), "s.json");
    // The list is empty, yet the mismatch must still be reported: the settings are compared even
    // when the run found no classes.
    std::vector<CloneClassPlaces> classes;
    EXPECT_EQ(ErrorOf([&] { MarkKnown(shaped, "s.json", kKey, classes); }),
              "baseline 's.json' was written with --shape, this run does not use it");
}

// A baseline's members with the given replacement of the fingerprints line.
std::string Members(const std::string& extra) {
    // Leaves out both threshold and fingerprints, so each caller supplies them, or omits one to
    // test its absence. The closing brace is added here, so extra must not bring its own.
    return R"({"kind": "twinscope-baseline", "format": 1, "version": "1", "rules": "",
               "shape": false, "minTokens": 0, )" +
           extra + "}";
}

TEST(Baseline, BrokenFilesAreRefusedNamingTheFile) {
    clitest::ScratchDir dir;
    // The brackets are balanced, so this is valid JSON. The refusal must therefore come from
    // finding an array where a fingerprint belongs, not from a syntax error.
    const std::string deep = Members(R"("threshold": 5, "fingerprints": )" +
                                     std::string(1'000'000, '[') + std::string(1'000'000, ']'));
    // The byte named (1-based) is the first that cannot continue the JSON.
    const std::string truncated = Members(R"("threshold": 5, "fingerprints": [)");
    const std::string trailing = BaselineText("1", kKey, {}) + "x";
    const std::string notUtf8 = Members("\"threshold\": 5, \"fingerprints\": [\"\xE9\"]");
    // Takes a 0-based index and reports it 1-based. In truncated the offending byte is the last,
    // the "}" that Members adds inside the open array. In notUtf8 it is the one after 0xE9: that
    // byte may start a three-byte UTF-8 sequence, and the quote after it cannot continue one.
    auto at = [](std::size_t index) {
        return "not valid JSON (at byte " + std::to_string(index + 1) + ")";
    };
    // The cases also fix the order of the checks. Format 2 is reported although every other member
    // is missing, so the format is judged before the rest, and a wrong or absent kind is reported
    // before anything about the format.
    struct Case {
        const char* name;
        // A std::string rather than a C string, because the binary case starts with a zero byte.
        // Its explicit length of 4 keeps the bytes that a plain literal would lose.
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "not valid JSON (at byte 1)"},
        {"binary", std::string("\x00\xff\xfe{", 4), "not valid JSON (at byte 1)"},
        {"truncated", truncated, at(truncated.size() - 1)},
        {"trailing", trailing, at(trailing.size() - 1)},
        {"not-utf8", notUtf8, at(notUtf8.find('\xE9') + 1)},
        {"array", "[]", "not a twinscope baseline"},
        {"number", "5", "not a twinscope baseline"},
        {"no-kind", R"({"format": 1, "threshold": 5})", "not a twinscope baseline"},
        {"other-kind", R"({"kind": "sarif", "format": 1})", "not a twinscope baseline"},
        {"no-format", R"({"kind": "twinscope-baseline"})", "'format' is missing"},
        {"format-2", R"({"kind": "twinscope-baseline", "format": 2})",
         "written in baseline format 2, this twinscope-cli reads format 1"},
        {"no-threshold", Members(R"("fingerprints": [])"), "'threshold' is missing"},
        {"no-fingerprints", Members(R"("threshold": 5)"), "'fingerprints' is missing"},
        {"threshold-text", Members(R"("threshold": "5", "fingerprints": [])"),
         "'threshold' holds a value of the wrong kind"},
        {"threshold-negative", Members(R"("threshold": -5, "fingerprints": [])"),
         "'threshold' is negative"},
        {"threshold-fraction", Members(R"("threshold": 5.5, "fingerprints": [])"),
         "'threshold' is not a whole number"},
        {"threshold-huge", Members(R"("threshold": 99999999999, "fingerprints": [])"),
         "'threshold' is too large"},
        {"threshold-twice", Members(R"("threshold": 5, "threshold": 6, "fingerprints": [])"),
         "'threshold' is given twice"},
        {"threshold-null", Members(R"("threshold": null, "fingerprints": [])"),
         "'threshold' has no value"},
        {"fingerprints-text", Members(R"("threshold": 5, "fingerprints": "00")"),
         "'fingerprints' holds a value of the wrong kind"},
        {"fingerprint-short", Members(R"("threshold": 5, "fingerprints": ["abc"])"),
         "bad fingerprint 'abc'"},
        {"fingerprint-upper", Members(R"("threshold": 5, "fingerprints": ["ABCDEF0123456789"])"),
         "bad fingerprint 'ABCDEF0123456789'"},
        {"fingerprint-number", Members(R"("threshold": 5, "fingerprints": [12])"),
         "bad fingerprint (not a text)"},
        {"nested-object", Members(R"("threshold": {"a": 1}, "fingerprints": [])"),
         "'threshold' holds a value of the wrong kind"},
        // What the file holds is quoted on one line, and cut short.
        {"line-break-in-name", Members(R"("threshold": 5, "a\nb": {}, "fingerprints": [])"),
         R"('a\nb' holds a value of the wrong kind)"},
        {"long-fingerprint",
         Members(R"("threshold": 5, "fingerprints": [")" + std::string(1000, 'a') + "\"]"),
         "bad fingerprint '" + std::string(40, 'a') + "...'"},
        // Refused at the second bracket, without building a million arrays.
        {"deeply-nested", deep, "bad fingerprint (not a text)"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write(std::string(c.name) + ".json", c.bytes);
        EXPECT_EQ(ErrorOf([&] { ReadBaseline(path); }),
                  "cannot read baseline " + Quoted(path) + ": " + c.reason)
            << c.name;
    }
}

TEST(Baseline, FilesThatCannotBeReadAreRefused) {
    clitest::ScratchDir dir;
    const std::string folder = (dir.Path() / "folder").string();
    std::filesystem::create_directory(folder);
    const std::string fifo = (dir.Path() / "fifo").string();
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
    // reader that opened it that way before looking at the kind of file would hang this test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: the size is refused before anything is read.
    const std::string large = dir.Write("large.json", "");
    // One byte above the limit, the smallest size that must be refused.
    std::filesystem::resize_file(large, kMaxBaselineBytes + 1);
    // The content is a valid baseline, so the permissions are the only possible ground for
    // refusal.
    const std::string unreadable = dir.Write("unreadable.json", BaselineText("1", kKey, {}));
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const bool root = ::geteuid() == 0;  // reads whatever the permissions say

    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {(dir.Path() / "missing.json").string(), "No such file or directory"},
        {folder, "not a file"},
        {fifo, "not a file"},
        {large, "larger than 64 MB"},
        {unreadable, root ? "" : "Permission denied"},
    };
    for (const auto& c : cases) {
        // An empty reason marks a case that cannot fail in this environment: root can read the
        // file despite its permissions.
        if (c.reason.empty())
            continue;
        EXPECT_EQ(ErrorOf([&] { ReadBaseline(c.path); }),
                  "cannot read baseline " + Quoted(c.path) + ": " + c.reason);
    }
}

}  // namespace
}  // namespace twinscope::cli
