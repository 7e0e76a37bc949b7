/*
 * Tests how a baseline of known clone classes is written, read back and used to mark the classes
 * of a later run. The first tests call the functions directly: BaselineText turns places into
 * JSON, ParseBaseline or ReadBaseline turns that into a Baseline, and MarkKnown sets the marks
 * that IsNewToBaseline and NewCopyCount then read. Small builders supply classes and files, and
 * tables of cases pin the matching of copies and the exact wording of refusals. The BaselineGrowth
 * tests at the end run the command line in a scratch directory, where each test starts from a
 * base.json written in SetUp.
 */
#include "cli/Baseline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/CliError.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/CloneReportFixture.h"

namespace twinscope::cli {
namespace {

using clitest::Class;
using clitest::Copy;

std::vector<CloneClassPlaces> Classes(std::initializer_list<std::uint64_t> fingerprints) {
    std::vector<CloneClassPlaces> classes;
    for (const std::uint64_t fingerprint : fingerprints)
        classes.push_back(Class(5, fingerprint, {Copy(0, 1, 5), Copy(0, 10, 14)}));
    return classes;
}

// The error of f, or "" when it raised none.
template <typename F>
std::string ErrorOf(F f) {
    // Only CliError is turned into text. An exception of another type leaves this function and
    // fails the test, so a raw JSON or filesystem error cannot pass for a proper refusal.
    try {
        f();
    } catch (const CliError& e) {
        return e.what();
    }
    return "";
}

// The key most tests write and compare with. The hand-written format 1 file in
// AFileOfFormat1KnowsBlocksButNotTheirCopies repeats these values, so a change here has to be made
// there too, or MarkKnown refuses that file.
const BaselineKey kKey{5, "block /* */; appended //", false, 0};
// Index 0 of this list is the file that the copies made by Classes point to.
const std::vector<std::string> kFiles = {"a.c"};

TEST(Baseline, TextIsSortedWithTheFilesOfTheCopies) {
    // Files as the CI formats name them; a copy without a file has "". Two
    // classes of one fingerprint are one entry with the copies of both.
    const std::vector<std::string> files = {"./src/b.c", "a.c"};
    // The classes stand out of order on purpose. The two of 0x30 have copies in files 0, 1 and 0,
    // which come out sorted as a.c, src/b.c, src/b.c, with the leading "./" gone. The copy with
    // file -1 becomes "" and sorts ahead of a.c.
    const std::vector<CloneClassPlaces> classes = {
        Class(5, 0x30, {Copy(0, 1, 5), Copy(1, 10, 14)}),
        Class(5, 0xffffffffffffffffULL, {Copy(1, 1, 5), Copy(-1, 0, 0)}),
        Class(5, 0x10, {Copy(1, 1, 5), Copy(1, 10, 14)}),
        Class(5, 0x30, {Copy(0, 20, 24)}),
    };
    // The whole text is compared, so spacing, member order and line breaks are pinned as well. The
    // fingerprint of all ones comes last, which holds only if fingerprints are ordered as unsigned
    // numbers.
    EXPECT_EQ(BaselineText("1.2.3", kKey, classes, files),
              "{\n"
              "  \"kind\": \"twinscope-baseline\",\n"
              "  \"format\": 2,\n"
              "  \"version\": \"1.2.3\",\n"
              "  \"threshold\": 5,\n"
              "  \"rules\": \"block /* */; appended //\",\n"
              "  \"shape\": false,\n"
              "  \"minTokens\": 0,\n"
              "  \"classes\": [\n"
              "    {\"fingerprint\": \"0000000000000010\", \"copies\": [\"a.c\", \"a.c\"]},\n"
              "    {\"fingerprint\": \"0000000000000030\", \"copies\": [\"a.c\", \"src/b.c\", "
              "\"src/b.c\"]},\n"
              "    {\"fingerprint\": \"ffffffffffffffff\", \"copies\": [\"\", \"a.c\"]}\n"
              "  ]\n"
              "}\n");
    // Without classes the list closes on its own line instead of opening a block.
    EXPECT_TRUE(BaselineText("1", kKey, {}, {}).ends_with("  \"classes\": []\n}\n"));
}

TEST(Baseline, RoundTripMarksKnownAndNewClasses) {
    clitest::ScratchDir dir;
    // Rules with a byte that is not UTF-8 come back as another character and
    // must still count as the same rules.
    const BaselineKey key{7, "appended -- \xE9", true, 12};
    // Written to disk and read through ReadBaseline, so the path through the file is covered and
    // not just the parser.
    const std::string path =
        dir.Write("base.json", BaselineText("1.2.3", key, Classes({1, 2, 3}), kFiles));
    const Baseline baseline = ReadBaseline(path);
    EXPECT_EQ(baseline.format, 2);
    EXPECT_EQ(baseline.version, "1.2.3");
    EXPECT_EQ(baseline.key.threshold, 7);
    EXPECT_TRUE(baseline.key.shape);
    EXPECT_EQ(baseline.key.minTokens, 12);
    EXPECT_EQ(baseline.files, std::vector<std::string>{"a.c"});
    // The numbers are indices into baseline.files, one for each copy. Both copies of a class lie
    // in a.c, the only name, hence {0, 0}.
    EXPECT_EQ(baseline.classes,
              (std::map<std::uint64_t, std::vector<int>>{{1, {0, 0}}, {2, {0, 0}}, {3, {0, 0}}}));
    // An empty note means there is nothing to tell the user; a format 1 file gets a text here.
    EXPECT_EQ(BaselineNote(baseline, path), "");

    // Fingerprint 4 is not in the baseline, and 3 and 1 stand in another order than they were
    // written, so a match by position would give the wrong marks.
    std::vector<CloneClassPlaces> now = Classes({3, 4, 1});
    MarkKnown(baseline, path, key, now, kFiles);
    EXPECT_TRUE(now[0].known);
    EXPECT_FALSE(now[1].known);
    EXPECT_TRUE(now[2].known);
    // Each copy here lies in the file it was written with, so a known class has no new copy and
    // cannot count as new as well.
    for (const auto& cloneClass : now)
        EXPECT_FALSE(IsNewToBaseline(cloneClass) && cloneClass.known);

    // An empty baseline: everything is new.
    const std::string empty = dir.Write("empty.json", BaselineText("1.2.3", key, {}, kFiles));
    // The same vector goes in again with the marks of the first call still set. MarkKnown has to
    // clear them: now[0] was known and must not stay so.
    MarkKnown(ReadBaseline(empty), empty, key, now, kFiles);
    for (const auto& cloneClass : now) {
        EXPECT_FALSE(cloneClass.known);
        EXPECT_TRUE(IsNewToBaseline(cloneClass));
    }
}

TEST(Baseline, MembersOfLaterFormatsArePassedOver) {
    // Unknown members with plain values are skipped, both at the top and inside a class, and a
    // missing version is accepted. An unknown member that holds an object is refused instead, as
    // the cases of BrokenFilesAreRefusedNamingTheFile show.
    const Baseline b = ParseBaseline(
        R"({"kind": "twinscope-baseline", "format": 2, "threshold": 5, "rules": "", "shape": false,
            "minTokens": 0, "classes": [{"fingerprint": "00000000000000aa", "copies": ["a.c"],
            "lines": 7, "note": "x"}], "note": "x", "count": 1})",
        "b.json");
    EXPECT_EQ(b.classes, (std::map<std::uint64_t, std::vector<int>>{{0xaa, {0}}}));
}

// A run whose one class has a copy in each named file, in that order.
struct RunOfOneClass {
    // Each name stands here once, in order of first use; the file number of a copy is an index
    // into this list.
    std::vector<std::string> files;
    std::vector<CloneClassPlaces> classes;
};
RunOfOneClass OneClassIn(const std::vector<std::string>& copyFiles, std::uint64_t fingerprint = 7) {
    RunOfOneClass run;
    std::vector<ClonePlace> copies;
    for (const auto& name : copyFiles) {
        const auto at = std::find(run.files.begin(), run.files.end(), name);
        if (at == run.files.end())
            run.files.push_back(name);
        // Searched again because push_back may have moved the elements and left the first iterator
        // dangling.
        const int file = static_cast<int>(std::find(run.files.begin(), run.files.end(), name) -
                                          run.files.begin());
        // Ten lines for each copy already made keeps copies of five lines apart and in rising
        // order, so "the later copy" in a file is well defined.
        const int line = 10 * static_cast<int>(copies.size()) + 1;
        copies.push_back(Copy(file, line, line + 4));
    }
    run.classes.push_back(Class(5, fingerprint, copies));
    return run;
}

// Which copies of the run's classes MarkKnown finds new, "+" for each new one
// and "." for each known one, classes apart by " ".
std::string NewCopiesAgainst(const Baseline& baseline, RunOfOneClass& run) {
    // The marks are written into the run itself, so callers can go on to check known and
    // NewCopyCount on it. The key is kKey, so the baseline must have been written with that key
    // too.
    MarkKnown(baseline, "b.json", kKey, run.classes, run.files);
    std::string marks;
    for (const auto& cloneClass : run.classes) {
        marks += marks.empty() ? "" : " ";
        for (const auto& copy : cloneClass.copies)
            marks += copy.newCopy ? '+' : '.';
    }
    // A class the baseline does not hold also shows only "." here, since its copies get no mark of
    // their own. The string alone does not tell it from a fully known class.
    return marks;
}

TEST(Baseline, CopiesAreMatchedByFileThenByCount) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // the file of each copy when the baseline was written
        std::vector<std::string> now;
        // One mark for each entry of now, in the same order.
        const char* marks;
    } cases[] = {
        {"unchanged", {"a.c", "b.c"}, {"a.c", "b.c"}, ".."},
        {"copied to another file", {"a.c", "b.c"}, {"a.c", "b.c", "c.c"}, "..+"},
        {"copied to a file that held none", {"a.c", "b.c"}, {"a.c", "c.c", "b.c"}, ".+."},
        {"copied within a file: the later copy there is new",
         {"a.c", "b.c"},
         {"a.c", "a.c", "b.c"},
         ".+."},
        {"copied twice", {"a.c", "b.c"}, {"a.c", "b.c", "c.c", "c.c", "d.c"}, "..+++"},
        {"a file renamed", {"a.c", "b.c"}, {"a.c", "d.c"}, ".."},
        {"a file renamed and a copy added: the later one is new",
         {"a.c", "b.c"},
         {"a.c", "c.c", "d.c"},
         "..+"},
        {"a copy removed", {"a.c", "b.c", "c.c"}, {"a.c", "c.c"}, ".."},
        {"a copy moved to another file", {"a.c", "b.c", "c.c"}, {"a.c", "b.c", "d.c"}, "..."},
        {"a file named otherwise", {"src/a.c", "b.c"}, {"./src/a.c", "src/../b.c", "b.c"}, "..+"},
        {"a copy without a file", {"a.c", ""}, {"a.c", "", ""}, "..+"},
    };
    for (const Case& c : cases) {
        RunOfOneClass before = OneClassIn(c.before);
        const Baseline baseline =
            ParseBaseline(BaselineText("1", kKey, before.classes, before.files), "b.json");
        RunOfOneClass now = OneClassIn(c.now);
        // OneClassIn gives the name "" an index like any other name. Here such copies get file -1,
        // the form of a copy without a file, and must still match the "" that the baseline holds.
        for (auto& copy : now.classes[0].copies) {
            if (copy.file >= 0 && now.files[static_cast<std::size_t>(copy.file)].empty())
                copy.file = -1;
        }
        // NewCopiesAgainst has to run first: it sets the marks that the checks below read.
        EXPECT_EQ(NewCopiesAgainst(baseline, now), c.marks) << c.name;
        EXPECT_TRUE(now.classes[0].known) << c.name;
        // The expected count comes from the marks, for example 3 for "..+++", so a case states its
        // result only once.
        const std::size_t added = std::count(c.marks, c.marks + std::strlen(c.marks), '+');
        EXPECT_EQ(NewCopyCount(now.classes[0]), added) << c.name;
        // A known class counts as new to the baseline as soon as one of its copies is new.
        EXPECT_EQ(IsNewToBaseline(now.classes[0]), added > 0) << c.name;
    }
}

TEST(Baseline, ClassesOfOneFingerprintShareItsCopies) {
    RunOfOneClass before = OneClassIn({"a.c", "b.c"});
    const Baseline baseline =
        ParseBaseline(BaselineText("1", kKey, before.classes, before.files), "b.json");
    RunOfOneClass now = OneClassIn({"a.c", "b.c"});
    // Two classes with the same fingerprint and the same two copies, against a baseline that holds
    // two copies in all.
    now.classes.push_back(now.classes[0]);
    // The first class uses up both copies, so nothing is left for the second and both of its
    // copies are new.
    EXPECT_EQ(NewCopiesAgainst(baseline, now), ".. ++");
    // A class of another block is new as a whole; its copies carry no mark.
    RunOfOneClass other = OneClassIn({"a.c", "b.c"}, 8);
    EXPECT_EQ(NewCopiesAgainst(baseline, other), "..");
    EXPECT_FALSE(other.classes[0].known);
    EXPECT_EQ(NewCopyCount(other.classes[0]), 0u);
    // New although its count of new copies is 0: the test for newness has to look at known as well
    // as at the count.
    EXPECT_TRUE(IsNewToBaseline(other.classes[0]));
}

TEST(Baseline, AFileOfFormat1KnowsBlocksButNotTheirCopies) {
    const Baseline old = ParseBaseline(
        R"({"kind": "twinscope-baseline", "format": 1, "version": "0.9", "threshold": 5,
            "rules": "block /* */; appended //", "shape": false, "minTokens": 0,
            "fingerprints": ["0000000000000007"]})",
        "old.json");
    // MarkKnown has no files to compare with in this format, so the fingerprint alone decides.
    EXPECT_FALSE(old.HoldsCopies());
    EXPECT_EQ(BaselineNote(old, "old.json"),
              "baseline 'old.json' is of format 1 and holds no copies: a known block copied once "
              "more is not found; write it again with --write-baseline to find them");
    // Every copy of a known block stays known, however many there are now.
    RunOfOneClass now = OneClassIn({"a.c", "b.c", "c.c", "c.c"});
    EXPECT_EQ(NewCopiesAgainst(old, now), "....");
    EXPECT_TRUE(now.classes[0].known);
    RunOfOneClass other = OneClassIn({"a.c", "b.c"}, 8);
    // Called for the marks it sets on the run; the returned string is not needed.
    NewCopiesAgainst(old, other);
    EXPECT_FALSE(other.classes[0].known);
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
    const Baseline baseline =
        ParseBaseline(BaselineText("1.2.3", kKey, Classes({1}), kFiles), "b.json");
    // Each case differs from kKey in exactly one member, so the message can name only that one.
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
        EXPECT_EQ(ErrorOf([&] { MarkKnown(baseline, "b.json", c.current, classes, kFiles); }),
                  c.message);
        // Fingerprint 1 is in the baseline, so this also shows that the key is checked before any
        // class is marked.
        EXPECT_FALSE(classes[0].known);
    }
    // The shape message has two wordings. This is the other direction, written with --shape and
    // used without it, and the refusal comes even though there are no classes to mark.
    const Baseline shaped =
        ParseBaseline(BaselineText("1", Key(5, kKey.rules, true, 0), {}, {}), "s.json");
    std::vector<CloneClassPlaces> classes;
    EXPECT_EQ(ErrorOf([&] { MarkKnown(shaped, "s.json", kKey, classes, {}); }),
              "baseline 's.json' was written with --shape, this run does not use it");
}

// A baseline's members with the given replacement of the fingerprints line.
std::string Members(const std::string& extra) {
    // The threshold is left to the caller, so that a case can omit it, give it twice or give it a
    // wrong value.
    return R"({"kind": "twinscope-baseline", "format": 1, "version": "1", "rules": "",
               "shape": false, "minTokens": 0, )" +
           extra + "}";
}

// A baseline of format 2 with the given members after the key.
std::string Classes2(const std::string& extra) {
    // The threshold is already in place here, so the cases built on this differ only in their
    // classes.
    return R"({"kind": "twinscope-baseline", "format": 2, "version": "1", "threshold": 5,
               "rules": "", "shape": false, "minTokens": 0, )" +
           extra + "}";
}

TEST(Baseline, BrokenFilesAreRefusedNamingTheFile) {
    clitest::ScratchDir dir;
    const std::string deep = Members(R"("threshold": 5, "fingerprints": )" +
                                     std::string(1'000'000, '[') + std::string(1'000'000, ']'));
    // The byte named (1-based) is the first that cannot continue the JSON.
    const std::string truncated = Members(R"("threshold": 5, "fingerprints": [)");
    // BaselineText gives a complete document, so the added x is the first byte that does not
    // belong, at index size - 1.
    const std::string trailing = BaselineText("1", kKey, {}, {}) + "x";
    // 0xE9 opens a UTF-8 sequence of three bytes, so it is accepted by itself; the quote after it
    // is the byte that cannot continue, hence the + 1 in the case below.
    const std::string notUtf8 = Members("\"threshold\": 5, \"fingerprints\": [\"\xE9\"]");
    // Takes an index counted from 0 and names the byte counted from 1, as the message does.
    auto at = [](std::size_t index) {
        return "not valid JSON (at byte " + std::to_string(index + 1) + ")";
    };
    struct Case {
        // Serves as the file name too, so it must be unique and fit for a path.
        const char* name;
        // A string with its own length, because the binary case starts with a zero byte that a
        // plain C string would end at.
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
        {"format-3", R"({"kind": "twinscope-baseline", "format": 3})",
         "written in baseline format 3, this twinscope-cli reads formats 1 to 2"},
        {"format-0", R"({"kind": "twinscope-baseline", "format": 0})",
         "written in baseline format 0, this twinscope-cli reads formats 1 to 2"},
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
        // Format 2: classes with the files of their copies.
        {"no-classes", Classes2(R"("note": 1)"), "'classes' is missing"},
        {"classes-in-format-1", Members(R"("threshold": 5, "fingerprints": [], "classes": [])"),
         "'classes' is not read in baseline format 1"},
        {"fingerprints-in-format-2", Classes2(R"("classes": [], "fingerprints": [])"),
         "'fingerprints' is not read in baseline format 2"},
        {"class-text", Classes2(R"("classes": ["a.c"])"), "bad class (not an object)"},
        {"class-array", Classes2(R"("classes": [[]])"), "bad class (not an object)"},
        {"class-without-fingerprint", Classes2(R"("classes": [{"copies": []}])"),
         "a class without 'fingerprint'"},
        {"class-without-copies", Classes2(R"("classes": [{"fingerprint": "0000000000000001"}])"),
         "a class without 'copies'"},
        {"class-bad-fingerprint", Classes2(R"("classes": [{"fingerprint": "xyz", "copies": []}])"),
         "bad fingerprint 'xyz'"},
        {"class-fingerprint-number", Classes2(R"("classes": [{"fingerprint": 1, "copies": []}])"),
         "'fingerprint' holds a value of the wrong kind"},
        {"copies-text",
         Classes2(R"("classes": [{"fingerprint": "0000000000000001", "copies": "a.c"}])"),
         "'copies' holds a value of the wrong kind"},
        {"copies-twice",
         Classes2(
             R"("classes": [{"fingerprint": "0000000000000001", "copies": [], "copies": []}])"),
         "'copies' is given twice in a class"},
        {"copy-number",
         Classes2(R"("classes": [{"fingerprint": "0000000000000001", "copies": ["a.c", 1]}])"),
         "bad copy (not a text)"},
        {"copy-object",
         Classes2(R"("classes": [{"fingerprint": "0000000000000001", "copies": [{}]}])"),
         "bad copy (not a text)"},
        {"class-member-nested", Classes2(R"("classes": [{"lines": {"a": 1}}])"),
         "'lines' holds a value of the wrong kind"},
        {"copies-deeply-nested",
         Classes2(R"("classes": [{"fingerprint": "0000000000000001", "copies": )" +
                  std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}]"),
         "bad copy (not a text)"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write(std::string(c.name) + ".json", c.bytes);
        // The whole message is compared, with the quoted path in front of the reason. A file that
        // is accepted gives "" and fails as well.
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
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. Its kind
    // has to be found out without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: the size is refused before anything is read.
    const std::string large = dir.Write("large.json", "");
    // One byte above the limit, the smallest size that must be refused.
    std::filesystem::resize_file(large, kMaxBaselineBytes + 1);
    const std::string unreadable = dir.Write("unreadable.json", BaselineText("1", kKey, {}, {}));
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
        // An empty reason marks the case that cannot be provoked as root, where the file is
        // readable after all.
        if (c.reason.empty())
            continue;
        EXPECT_EQ(ErrorOf([&] { ReadBaseline(c.path); }),
                  "cannot read baseline " + Quoted(c.path) + ": " + c.reason);
    }
}

// Runs of twinscope-cli over a block of 7 lines with enough tokens for any
// --min-tokens floor, shared by a.c and b.c when the baseline is written.
class BaselineGrowth : public ::testing::Test {
protected:
    static constexpr const char* kBlock =
        "int checksum(const unsigned char *data, int size, int seed)\n"
        "{\n"
        "    int total = seed;\n"
        "    for (int i = 0; i < size; ++i)\n"
        "        total = (total * 31 + data[i]) % 65521;\n"
        "    return total ^ (size << 3);\n"
        "}\n";
    void SetUp() override {
        // The line before the block differs from file to file, so the duplicate cannot grow
        // upwards past the block.
        dir.Write("a.c", std::string("int a_first = 1;\n") + kBlock + "int a_last = 2;\n");
        dir.Write("b.c", std::string("static int b_first;\n") + kBlock);
        const clitest::CliResult written = Run({"--write-baseline", "base.json", "a.c", "b.c"});
        // A fatal check, as the tests have nothing to compare with when base.json was not written.
        ASSERT_EQ(written.status, 0) << written.err;
    }
    // Puts -q and --no-settings in front of the arguments and runs in the scratch directory, so
    // plain names such as a.c are found there.
    clitest::CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "--no-settings"});
        return clitest::RunCli(args, dir.Path());
    }
    // Checked against base.json, failing on what is new.
    clitest::CliResult Check(std::vector<std::string> args) {
        // These go in front of the test's arguments, and Run then puts its own in front of them.
        // File names therefore still come last.
        args.insert(args.begin(), {"--baseline", "base.json", "--fail-on-duplicates"});
        return Run(args);
    }
    // A member of the fixture, so every test gets a fresh directory and may overwrite or delete
    // files freely.
    clitest::ScratchDir dir;
};

TEST_F(BaselineGrowth, AKnownBlockCopiedOnceMoreIsNew) {
    dir.Write("c.c", std::string("void c_start(void);\n") + kBlock);
    const std::vector<std::string> files = {"a.c", "b.c", "c.c"};
    // Puts the file names after the given options, so that each output format is run over the same
    // three files.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), files.begin(), files.end());
        return args;
    };

    const clitest::CliResult text = Check(files);
    // The class is known, yet the run fails: one new copy is enough for --fail-on-duplicates.
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("]  known, 1 new copy\n  a.c:2-8\n  b.c:2-8\n  c.c:2-8  new\n"),
              std::string::npos)
        << text.out;
    // Without --fail-on-duplicates it is reported, not failed; the summary counts it.
    const clitest::CliResult report = clitest::RunCli(
        {"--no-settings", "--baseline", "base.json", "a.c", "b.c", "c.c"}, dir.Path());
    // This run goes to RunCli directly, without the -q that Run adds, because the summary on the
    // error output is checked here.
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.err.find("1 clone class (0 new, 1 new copy)\n"), std::string::npos)
        << report.err;

    // The annotation goes to the new copy, and to it alone.
    const clitest::CliResult github = Check(with({"--format", "github"}));
    EXPECT_EQ(github.status, 1);
    EXPECT_EQ(github.out,
              "::warning file=c.c,line=2,endLine=8,title=Duplicated block::7 lines also at a.c:2, "
              "b.c:2\n");

    const nlohmann::json json = nlohmann::json::parse(Check(with({"--format", "json"})).out);
    // The class counts as known and its additional copy is counted apart, so a reader of
    // newClasses alone would see nothing new.
    EXPECT_EQ(json["summary"]["newClasses"], 0);
    EXPECT_EQ(json["summary"]["newCopies"], 1);
    const nlohmann::json& cloneClass = json["classes"][0];
    EXPECT_EQ(cloneClass["state"], "known");
    std::vector<std::string> states;
    for (const auto& copy : cloneClass["copies"])
        states.push_back(copy["file"].get<std::string>() + " " + copy["state"].get<std::string>());
    EXPECT_EQ(states, (std::vector<std::string>{"a.c known", "b.c known", "c.c new"}));

    // One result, updated, shown at the new copy.
    const nlohmann::json sarif = nlohmann::json::parse(Check(with({"--format", "sarif"})).out);
    // The new copy takes the primary location, although it is the last of the three in the text
    // output. The known copies follow as related locations and keep their numbers, so the first is
    // "copy 1 of 3".
    const nlohmann::json& result = sarif["runs"][0]["results"][0];
    EXPECT_EQ(sarif["runs"][0]["results"].size(), 1u);
    EXPECT_EQ(result["baselineState"], "updated");
    EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "c.c");
    EXPECT_EQ(result["locations"][0]["properties"]["newCopy"], true);
    EXPECT_EQ(result["relatedLocations"][0]["message"]["text"], "copy 1 of 3");

    // Written again, the baseline holds the new copy.
    ASSERT_EQ(Run(with({"--write-baseline", "base.json"})).status, 0);
    const clitest::CliResult accepted = Check(files);
    EXPECT_EQ(accepted.status, 0) << accepted.out;
    EXPECT_NE(accepted.out.find("]  known\n"), std::string::npos) << accepted.out;
}

TEST_F(BaselineGrowth, MovedAndRenamedCopiesStayKnown) {
    struct Case {
        const char* name;
        std::string bBytes;              // b.c after the change
        const char* bName;               // what b.c is called then
        std::vector<std::string> files;  // the run's files
        // The expected exit status also selects the expected text below: 0 for a class that is
        // simply known, 1 for one with a new copy.
        int status;
    } cases[] = {
        {"moved down within its file",
         "static int b_first;\nint b_more;\n\n\nint b_again;\n" + std::string(kBlock),
         "b.c",
         {"a.c", "b.c"},
         0},
        {"its file renamed",
         std::string("static int b_first;\n") + kBlock,
         "d.c",
         {"a.c", "d.c"},
         0},
        {"named through another path",
         std::string("static int b_first;\n") + kBlock,
         "b.c",
         {"./a.c", "sub/../b.c"},
         0},
        {"renamed and copied",
         std::string("static int b_first;\n") + kBlock,
         "d.c",
         {"a.c", "d.c", "e.c"},
         1},
    };
    for (const Case& c : cases) {
        // Each round starts with a.c alone. From the second round on b.c is already gone, and
        // removing a file that does not exist is not an error.
        std::filesystem::remove(dir.Path() / "b.c");
        dir.Write(c.bName, c.bBytes);
        // Written in every round, but it counts only where the case names it. In the last case d.c
        // takes the place of b.c, and e.c is the copy left over.
        dir.Write("e.c", std::string("int e_first;\n") + kBlock);
        // On POSIX systems "sub/../b.c" opens only if sub exists, even though the path leaves it
        // again at once.
        std::filesystem::create_directories(dir.Path() / "sub");
        const clitest::CliResult r = Check(c.files);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out << r.err;
        EXPECT_NE(r.out.find(c.status == 0 ? "]  known\n" : "]  known, 1 new copy\n"),
                  std::string::npos)
            << c.name << ": " << r.out;
        std::filesystem::remove(dir.Path() / c.bName);
    }
}

TEST_F(BaselineGrowth, AnOldBaselineKnowsItsBlocksAndSaysWhatItCannotTell) {
    // Format 1 held the fingerprints alone: the one written now, cut down.
    const nlohmann::json current = nlohmann::json::parse(dir.Read("base.json"));
    nlohmann::json old = current;
    // This member has to go, as a file of format 1 that holds classes is refused.
    old.erase("classes");
    old["format"] = 1;
    old["fingerprints"] = {current["classes"][0]["fingerprint"]};
    dir.Write("old.json", old.dump());
    dir.Write("c.c", std::string("void c_start(void);\n") + kBlock);

    const clitest::CliResult r = Run({"--baseline", "old.json", "--fail-on-duplicates", "--format",
                                      "github", "a.c", "b.c", "c.c"});
    // The copy in c.c is additional, but without stored copies it cannot be told from the others.
    // The run passes and prints no annotation.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The note appears despite the -q from Run, and nothing else stands on the error output.
    EXPECT_EQ(r.err,
              "twinscope-cli: note: baseline 'old.json' is of format 1 and holds no copies: a "
              "known block copied once more is not found; write it again with --write-baseline "
              "to find them\n");
    // A block it does not hold is still new.
    const std::string other =
        "static long scaled(long value, long factor, long offset)\n"
        "{\n"
        "    long result = value * factor;\n"
        "    if (result > 1000000 || result < -1000000)\n"
        "        result = result / (factor + 1);\n"
        "    return result + offset * 2 - (value & 7);\n"
        "}\n";
    dir.Write("d.c", "int d_first;\n" + other);
    dir.Write("e.c", "int e_first;\n" + other);
    const clitest::CliResult fresh =
        Run({"--baseline", "old.json", "--fail-on-duplicates", "a.c", "b.c", "d.c", "e.c"});
    EXPECT_EQ(fresh.status, 1) << fresh.err;
    // Both blocks appear in one report, each with its own state. The known one gets no remark on
    // copies, and the new one alone causes status 1.
    EXPECT_NE(fresh.out.find("]  new\n  d.c:2-8\n  e.c:2-8\n"), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("]  known\n  a.c:2-8\n  b.c:2-8\n"), std::string::npos) << fresh.out;
}

}  // namespace
}  // namespace twinscope::cli
