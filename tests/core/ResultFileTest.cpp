// Result files read back: the classes of a result, each malformed file
// refused with one line that says why, and copies whose files changed since
// told apart from those that stand as they were.
#include "core/ResultFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Analysis.h"
#include "core/RuleChoice.h"
#include "core/StaleCopies.h"
#include "tests/support/ScratchFolderTest.h"

namespace twinscope {
namespace {

// Checks how JSON results become classes in memory and how those classes are later held against
// the files on disk. The reading tests compose JSON text from small builders and hand it to
// ParseResult directly, or write it to the scratch folder for ReadResultFile. The staleness tests
// need no JSON: they run Analyse on scratch files, move its files and classes into a
// ResultClasses, rewrite the files and ask StaleCopies again. Copies name their files by index
// into the result's file list, and StaleCopies takes a list of paths in that same order. Within a
// test the scratch files carry over from step to step, so the order of the writes matters.
class ResultFileTest : public ScratchFolderTest {};

// A complete, valid copy, so that a case built on it can be refused only for what the case itself
// changes.
const char* const kCopy = R"({"file": "a.c", "startLine": 3, "endLine": 9, "overlaps": false})";

// Both arguments go in as raw JSON, so a caller can pass a quoted version or classes that are no
// array. The odd nesting under "duplicates" is there to be skipped: a reader that stumbled over
// members it does not use would fail the valid cases too.
std::string Result(const std::string& version, const std::string& classes) {
    return "{\"version\": " + version + ", \"inputs\": [\".\"], \"files\": [\"a.c\", \"b.c\"]," +
           " \"duplicates\": [{\"anything\": [1, {\"x\": null}]}], \"classes\": " + classes + "}";
}

// The members go in last and unchecked, so they must be comma-separated JSON without a trailing
// comma. The length is fixed at 5, which is what any "pieces" passed in have to add up to.
std::string OneClass(const std::string& members) {
    return "[{\"fingerprint\": \"00000000000000ff\", \"length\": 5, " + members + "}]";
}

TEST_F(ResultFileTest, ReadsTheClassesOfVersionsTwoAndThree) {
    const std::string classes =
        R"([{"fingerprint": "0123456789abcdef", "length": 5, "copies": [)"
        R"({"file": "a.c", "startLine": 3, "endLine": 9, "overlaps": false},)"
        R"({"file": "b.c", "startLine": 1, "endLine": 7, "overlaps": false, "state": "new"}]},)"
        R"({"fingerprint": "ffffffffffffffff", "length": 2, "copies": [)"
        R"({"file": "b.c", "startLine": 20, "endLine": 21, "overlaps": true},)"
        R"({"file": "a.c", "startLine": 30, "endFile": "c.c", "endLine": 1, "overlaps": false}]}])";
    for (const char* version : {"2", "3"}) {
        const ResultClasses r = ParseResult(Result(version, classes), "r.json");
        EXPECT_EQ(r.version, std::stoi(version));
        EXPECT_FALSE(r.shape);
        // The list is built from the names the copies use, in order of first appearance, with an
        // "endFile" counted like a "file". That is why c.c is in it although the result's own
        // "files" names only a.c and b.c.
        EXPECT_EQ(r.files, (std::vector<std::string>{"a.c", "b.c", "c.c"}));
        ASSERT_EQ(r.classes.size(), 2U);
        EXPECT_EQ(r.classes[0].fingerprint, 0x0123456789abcdefULL);
        EXPECT_EQ(r.classes[0].length, 5);
        ASSERT_EQ(r.classes[0].copies.size(), 2U);
        // An index into r.files: 1 is b.c.
        EXPECT_EQ(r.classes[0].copies[1].file, 1);
        EXPECT_EQ(r.classes[0].copies[1].firstLine, 1);
        EXPECT_EQ(r.classes[0].copies[1].lastLine, 7);
        // Sixteen f digits fill all 64 bits, so the value must be read as unsigned.
        EXPECT_EQ(r.classes[1].fingerprint, ~0ULL);
        EXPECT_EQ(r.classes[1].copies[1].file, 0);
        EXPECT_EQ(r.classes[1].copies[1].lastFile, 2);
        EXPECT_EQ(r.classes[1].copies[1].lastLine, 1);
    }
    // The same version without these members gave shape as false above; here a copy that carries
    // "identical" and "renamings" marks the whole result as one of shapes.
    const ResultClasses shaped = ParseResult(
        Result("3", OneClass(std::string("\"copies\": [") + kCopy +
                             R"(, {"file": "b.c", "startLine": 1, "endLine": 7, "overlaps": false,)"
                             R"( "identical": false, "renamings": ["a → b"]}])")),
        "r.json");
    EXPECT_TRUE(shaped.shape);
    EXPECT_FALSE(shaped.classes[0].copies[1].identical);
}

// A name that is no valid UTF-8 comes with its bytes beside it; they, not
// the name shown, are the file, so two names shown alike stay two files.
TEST_F(ResultFileTest, NamesAreReadByTheirBytesWhereTheResultGivesThem) {
    const ResultClasses r = ParseResult(
        Result("3", OneClass(R"("copies": [)"
                             R"({"file": "\u00ff.c", "fileBytes": "ff2e63", "startLine": 1,)"
                             R"( "endLine": 5, "overlaps": false},)"
                             R"({"file": "\u00ff.c", "startLine": 1, "endLine": 5,)"
                             R"( "endFile": "x\u0080", "endFileBytes": "7880", "overlaps": false},)"
                             R"({"file": "a\\xff.c", "startLine": 1, "endLine": 5,)"
                             R"( "overlaps": false}])")),
        "r.json");
    // The first name is taken from its bytes ff 2e 63. The second looks the same but has no bytes
    // beside it, so it stays the UTF-8 form c3 bf and gets its own entry. The last holds a literal
    // backslash, which must not be taken for an escaped byte. The "files" of the result, a.c and
    // b.c, do not appear since no copy uses them.
    EXPECT_EQ(r.files, (std::vector<std::string>{"\xff.c", "\xc3\xbf.c", "x\x80", "a\\xff.c"}));
    ASSERT_EQ(r.classes.size(), 1U);
    EXPECT_EQ(r.classes[0].copies[1].lastFile, 2);
}

TEST_F(ResultFileTest, EachMalformedResultGivesOneLineSayingWhy) {
    // Two equal copies satisfy the minimum of two, and being the same place twice is no ground for
    // refusal.
    const std::string copies = std::string("\"copies\": [") + kCopy + ", " + kCopy + "]";
    // Classes and copies are counted from 1 in the messages, and the first fault met is the one
    // reported: a case with a bad first copy may have an empty {} as its second. For gapped
    // classes the length is 5, so pieces 2 and 2 fall short, 5 alone is no split, 1 and 4 has a
    // piece that is too small, and 3 and 2 passes on to the check of the gaps, where two pieces
    // allow just one gap per copy.
    struct Case {
        std::string bytes;
        // A part of the expected message; empty means that the result must be read without an
        // error and give one class.
        std::string says;
    } cases[] = {
        {"", "not JSON"},
        {"not json at all", "not JSON"},
        {Result("2", OneClass(copies)).substr(0, 120), "not JSON"},  // truncated
        {"[1, 2]", "no JSON object"},
        {R"({"classes": []})", "no \"version\""},
        {Result("1", "[]"), "version 1 is not read"},
        {Result("4", "[]"), "version 4 is not read"},
        {Result("\"3\"", "[]"), "version \"3\" is not read"},
        {R"({"version": 2})", "no \"classes\""},
        {Result("2", "{}"), "\"classes\" is not an array"},
        {Result("2", "[7]"), "class 1 is not an object"},
        {Result("2", "[[1, 2]]"), "class 1 is not an object"},
        {Result("2", R"([{"length": 5, "copies": []}])"), "class 1 has no \"fingerprint\""},
        {Result("2", R"([{"fingerprint": 12, "length": 5, "copies": []}])"),
         "\"fingerprint\" is not a string"},
        {Result("2", R"([{"fingerprint": "12ab", "length": 5, "copies": []}])"),
         "not 16 hexadecimal digits"},
        {Result("2", R"([{"fingerprint": "00000000000000FF", "length": 5, "copies": []}])"),
         "not 16 hexadecimal digits"},
        {Result("2", OneClass("\"copies\": [" + std::string(kCopy) + "]")),
         "class 1 has fewer than two copies"},
        {Result("2", OneClass("\"copies\": {}")), "\"copies\" is not an array"},
        {Result("2", R"([{"fingerprint": "00000000000000ff", "length": "5", "copies": []}])"),
         "\"length\" is not a whole number"},
        {Result("2", R"([{"fingerprint": "00000000000000ff", "length": 0, "copies": []}])"),
         "\"length\" is out of range"},
        {Result("2",
                R"([{"fingerprint": "00000000000000ff", "length": 9999999999, "copies": []}])"),
         "\"length\" is out of range"},
        {Result("2", OneClass(R"("copies": [7, 8])")), "class 1 copy 1 is not an object"},
        {Result("3", OneClass(R"("copies": [{"file": "a", "fileBytes": "f", "startLine": 1,)"
                              R"( "endLine": 2}, {}])")),
         "class 1 copy 1: \"fileBytes\" is not pairs of lower-case hexadecimal digits"},
        {Result("3", OneClass(R"("copies": [{"file": "a", "fileBytes": "FF", "startLine": 1,)"
                              R"( "endLine": 2}, {}])")),
         "class 1 copy 1: \"fileBytes\" is not pairs of lower-case hexadecimal digits"},
        {Result("3", OneClass(R"("copies": [{"fileBytes": "ff", "startLine": 1,)"
                              R"( "endLine": 2}, {}])")),
         "class 1 copy 1 has no \"file\""},
        {Result("2", OneClass(copies) + ", 5"), "not JSON"},
        {Result("2", "[" + OneClass(copies).substr(1, OneClass(copies).size() - 2) + ", " +
                         R"({"fingerprint": "00000000000000ff", "length": 5, "copies": [)" +
                         std::string(kCopy) + R"(, {"file": 3, "startLine": 1, "endLine": 2}]}])"),
         "class 2 copy 2: \"file\" is not a string"},
        {Result("2", OneClass(R"("copies": [{"file": "a.c", "endLine": 2}, {}])")),
         "class 1 copy 1 has no \"startLine\""},
        {Result("2",
                OneClass(R"("copies": [{"file": "a.c", "startLine": 1.5, "endLine": 2}, {}])")),
         "\"startLine\" is not a whole number"},
        {Result("2", OneClass(R"("copies": [{"file": "a.c", "startLine": 9, "endLine": 2}, {}])")),
         "class 1 copy 1 ends before it starts"},
        {Result("2",
                OneClass(R"("copies": [{"file": ["a.c"], "startLine": 1, "endLine": 2}, {}])")),
         "class 1 copy 1: \"file\" is not a string"},
        // A gapped class: pieces that add up to its length, gaps per copy.
        {Result("3", OneClass("\"pieces\": [2, 2], " + copies)), "do not add up to \"length\""},
        {Result("3", OneClass("\"pieces\": [5], " + copies)), "not a list of piece lengths"},
        {Result("3", OneClass("\"pieces\": [1, 4], " + copies)), "not a list of piece lengths"},
        {Result("3", OneClass("\"pieces\": [3, 2], " + copies)), "class 1 copy 1 has no \"gaps\""},
        {Result("3", OneClass(R"("pieces": [3, 2], "copies": [)"
                              R"({"file": "a.c", "startLine": 3, "endLine": 9, "gaps": [)"
                              R"({"file": "a.c", "startLine": 5, "endLine": 5},)"
                              R"({"file": "a.c", "startLine": 7, "endLine": 7}]}, {}])")),
         "\"gaps\" is not a list of gaps"},
        // Nesting far beyond the format's own neither recurses nor keeps it.
        {Result("2", OneClass(copies + ", \"deep\": " + std::string(100000, '[') +
                              std::string(100000, ']'))),
         ""},
        {std::string(100000, '[') + std::string(100000, ']'), "no JSON object"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("result.json", c.bytes);
        try {
            const ResultClasses r = ReadResultFile(path);
            // Reached only when nothing was thrown, so a case that expects a message fails here.
            // The text is cut because the deeply nested cases are about 200,000 characters long.
            EXPECT_EQ(c.says, "") << c.bytes.substr(0, 200);
            EXPECT_EQ(r.classes.size(), 1U);
        } catch (const ResultFileError& error) {
            const std::string message = error.what();
            // Needed beside the search below: an empty text is found in any message, so a valid
            // result that was refused would otherwise pass.
            EXPECT_NE(c.says, "") << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            // Searching backwards from position 0 can match only at the start, so this asks that
            // the message begins with the path of the result.
            EXPECT_EQ(message.rfind("cannot read result \"" + path + "\": ", 0), 0U) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST_F(ResultFileTest, FilesThatAreMissingOrTooLargeAreRefused) {
    // The blanks after the closing brace are valid JSON whitespace and must not make the result
    // unreadable, nor must a list of classes that is empty.
    const std::string path = Write("big.json", Result("2", "[]") + std::string(100, ' '));
    EXPECT_EQ(ReadResultFile(path).classes.size(), 0U);
    // Gives the error's text, or an empty string when the file was read; a search in the empty
    // string finds nothing, so a read that wrongly succeeds fails the checks below.
    const auto says = [](const std::string& file, std::size_t maxBytes) {
        try {
            ReadResultFile(file, maxBytes);
        } catch (const ResultFileError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_NE(says(path, 64).find("larger than 64 bytes"), std::string::npos);
    EXPECT_NE(says((dir_ / "missing.json").string(), 64).find("missing.json"), std::string::npos);
    // A folder exists and can be named like a file, so it has to be told apart from a missing one.
    EXPECT_NE(says(dir_.string(), 64).find("not a regular file"), std::string::npos);
}

TEST(ResultCopyPathTest, RelativeNamesLieBelowTheResultsFolder) {
    EXPECT_EQ(ResultCopyPath("/p/out/r.json", "src/a.c"), "/p/out/src/a.c");
    // The dots are resolved in the path's text, so one file written in two ways gives one path.
    EXPECT_EQ(ResultCopyPath("/p/r.json", "./src/../b.c"), "/p/b.c");
    EXPECT_EQ(ResultCopyPath("/p/r.json", "/abs/a.c"), "/abs/a.c");
    // A result named without a folder leaves the name relative, to be found from the working
    // directory.
    EXPECT_EQ(ResultCopyPath("r.json", "a.c"), "a.c");
}

// Three copies of one block, found by the analysis a folder run makes; the
// result's classes as they came are all fresh, and an edit stales only the
// copy it touches, also an edit in a comment's place that keeps the line count.
TEST_F(ResultFileTest, StaleCopiesAreThoseWhoseFilesChanged) {
    const std::string block =
        "int total = first + second * 3; /* sum */\n"
        "int rest = total - limit / 2;\n"
        "if (rest > maximum) { rest = maximum - 1; }\n"
        "values[index] = rest + total * scale;\n"
        "report(values, index, total, rest);\n";
    const std::string a = Write("a.c", "a_only();\n" + block);
    const std::string b = Write("b.c", block + "\nint b_mid = 2;\n" + block);
    for (const bool shape : {false, true}) {
        // The pass before leaves a.c cut down to one line, so it is restored before the next
        // analysis.
        Write("a.c", "a_only();\n" + block);
        AnalysisRequest request = ClassesRequest({a, b});
        request.shape = shape;
        const AnalysisResult run = Analyse(request);
        ASSERT_EQ(run.stop.reason, StopReason::None);
        ASSERT_EQ(run.classes.size(), 1U);
        ASSERT_EQ(run.classes[0].copies.size(), 3U);
        ResultClasses result;
        result.files = run.files;
        result.classes = run.classes;
        result.shape = shape;
        // One inner list per class with one flag per copy, in the order of the class's copies;
        // true means stale.
        EXPECT_EQ(StaleCopies(result, result.files),
                  (std::vector<std::vector<bool>>{{false, false, false}}));

        // A comment's text is no part of the compared lines.
        Write("a.c", "a_only();\n" + block.substr(0, block.find("sum")) + "total" +
                         block.substr(block.find("sum") + 3));
        EXPECT_EQ(StaleCopies(result, result.files),
                  (std::vector<std::vector<bool>>{{false, false, false}}));
        std::string edited = "a_only();\n" + block;
        edited.replace(edited.find("limit"), 5, "other");
        Write("a.c", edited);
        // Exact lines differ once "limit" is renamed, so the copy is stale when shape is false.
        // Compared by shape, the renamed name stands in the same place and the copy stays fresh.
        EXPECT_EQ(StaleCopies(result, result.files),
                  (std::vector<std::vector<bool>>{{!shape, false, false}}))
            << "renamed: still the shape";
        Write("a.c", "a_only();\n");  // too short
        EXPECT_EQ(StaleCopies(result, result.files),
                  (std::vector<std::vector<bool>>{{true, false, false}}));
        std::vector<std::string> moved = result.files;
        moved[1] = (dir_ / "gone.c").string();
        // A file that cannot be found makes its copies stale instead of raising an error. Both
        // copies in b.c turn, while the one in a.c is still stale from the write before.
        EXPECT_EQ(StaleCopies(result, moved), (std::vector<std::vector<bool>>{{true, true, true}}));
    }
}

TEST_F(ResultFileTest, AGappedCopyIsStaleOnlyWhenAPieceChanged) {
    const std::string first =
        "int total = first + second * 3;\nint rest = total - limit / 2;\n"
        "if (rest > maximum) { rest = maximum - 1; }\n";
    const std::string second =
        "values[index] = rest + total * scale;\nreport(values, index, total, rest);\n"
        "index = index + step_size + 1;\n";
    const std::string a = Write("a.c", "a_only();\n" + first + second);
    const std::string b = Write("b.c", first + "inserted(here);\n" + second);
    AnalysisRequest request = ClassesRequest({a, b});
    // Without a gap allowed, the inserted line would split the match and there would be no gapped
    // class to check.
    request.maxGap = 2;
    const AnalysisResult run = Analyse(request);
    ASSERT_EQ(run.stop.reason, StopReason::None);
    ASSERT_EQ(run.classes.size(), 1U);
    ASSERT_TRUE(run.classes[0].gapped);
    ResultClasses result;
    result.files = run.files;
    result.classes = run.classes;
    EXPECT_EQ(StaleCopies(result, result.files), (std::vector<std::vector<bool>>{{false, false}}));
    // The line between the pieces is no part of the copy.
    Write("b.c", first + "changed(too);\n" + second);
    EXPECT_EQ(StaleCopies(result, result.files), (std::vector<std::vector<bool>>{{false, false}}));
    // A line more in the gap: the copy no longer ends where it did.
    Write("b.c", first + "changed(too);\nmore();\n" + second);
    EXPECT_EQ(StaleCopies(result, result.files), (std::vector<std::vector<bool>>{{false, true}}));
    // Pieces of other lengths give another fingerprint.
    std::string shifted = "a_only();\n" + first + second;
    // "report" stands in the second piece, so this is a change inside the copy. Writing b.c back
    // first leaves a.c as the only stale one.
    shifted.replace(shifted.find("report"), 6, "record");
    Write("b.c", first + "inserted(here);\n" + second);
    Write("a.c", shifted);
    EXPECT_EQ(StaleCopies(result, result.files), (std::vector<std::vector<bool>>{{true, false}}));
    ResultClasses split = result;
    // The pieces were 3 and 3; 2 and 4 cover the same six lines in total. Both files are back as
    // they were analysed, so only the other split can make the copies stale.
    split.classes[0].pieceLengths = {2, 4};
    Write("a.c", "a_only();\n" + first + second);
    EXPECT_EQ(StaleCopies(split, split.files), (std::vector<std::vector<bool>>{{true, true}}));
}

// Each path is read once however many names a result gives it, with a step
// before each; a cancel leaves the copies not yet checked stale.
TEST_F(ResultFileTest, StaleCopiesStepsPerPathAndCanBeCancelled) {
    const std::string block =
        "int total = first + second * 3;\nint rest = total - limit / 2;\n"
        "if (rest > maximum) { rest = maximum - 1; }\nvalues[index] = rest + total * scale;\n"
        "report(values, index, total, rest);\n";
    const std::string a = Write("a.c", block + "\nx();\n" + block);
    AnalysisRequest request = ClassesRequest({a});
    const AnalysisResult run = Analyse(request);
    ASSERT_EQ(run.classes.size(), 1U);
    ResultClasses result;
    result.files = {"a.c", "./a.c"};
    result.classes = run.classes;
    // Both indexes have to move together, or the copy would start under one name and end under the
    // other.
    result.classes[0].copies[1].file = result.classes[0].copies[1].lastFile = 1;
    const std::vector<std::string> paths = {a, a};
    std::vector<std::pair<int, int>> steps;
    const auto step = [&steps](int done, int total) { steps.emplace_back(done, total); };
    EXPECT_EQ(StaleCopies(result, paths, step), (std::vector<std::vector<bool>>{{false, false}}));
    // The total counts distinct paths, so two names for one file give 1, and the last step reports
    // that all are done.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    steps.clear();
    // The cancel already holds at the first check, so no step is reported. The file is unchanged,
    // which shows that a true flag can also mean a copy that was never checked.
    EXPECT_EQ(StaleCopies(result, paths, step, [] { return true; }),
              (std::vector<std::vector<bool>>{{true, true}}));
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace twinscope
