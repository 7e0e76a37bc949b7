// twinscope-cli --shape: copies with renamed names and changed literals are
// one class, told apart from identical copies; --min-tokens keeps short
// generic runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// Nine lines, so the ranges expected for it span nine. The trailing comment on the fifth line has
// no counterpart in the renamed copy, which must match all the same: comments take no part in the
// comparison.
const char* const kOriginal =
    "int sum_values(const int* values, int count)\n"
    "{\n"
    "    int total = 0;\n"
    "    for (int i = 0; i < count; ++i) {\n"
    "        total += values[i] * 2;  // doubled\n"
    "    }\n"
    "    printf(\"total is %d\\n\", total);\n"
    "    return total;\n"
    "}\n";
// Renamed throughout, another constant and another message.
const char* const kRenamed =
    "int add_items(const int* items, int n)\n"
    "{\n"
    "    int sum = 0;\n"
    "    for (int k = 0; k < n; ++k) {\n"
    "        sum += items[k] * 3;\n"
    "    }\n"
    "    printf(\"sum: %d\\n\", sum);\n"
    "    return sum;\n"
    "}\n";
// The same names, another structure: a while loop and a subtraction.
const char* const kDifferent =
    "int sum_values(const int* values, int count)\n"
    "{\n"
    "    int total = 0;\n"
    "    while (count-- > 0) {\n"
    "        total -= values[count];\n"
    "    }\n"
    "    printf(\"total is %d\\n\", total);\n"
    "    return total;\n"
    "}\n";

class ShapeRun : public ::testing::Test {
protected:
    // The run starts in the scratch directory, so file names are given and printed relative to it.
    // Five lines is the least a match may have in these tests. The list is taken by value, so the
    // caller's own stays unchanged for another run.
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "-t", "5"});
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(ShapeRun, ARenamedCopyIsOneClassWithItsRenamings) {
    dir.Write("a.c", std::string("void before(void);\n") + kOriginal);
    dir.Write("b.c", std::string("static int other;\n") + kRenamed);
    dir.Write("c.c", std::string("int more;\n") + kOriginal);
    dir.Write("d.c", std::string("int last;\n") + kDifferent);
    const CliResult r = Run({"--shape", "a.c", "b.c", "c.c", "d.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The header is cut before its bracketed part, so the test does not depend on what stands
    // there.
    const std::string header = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(header.substr(0, header.find("  [")), "9 lines, 3 copies (1 renamed)") << r.out;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "  a.c:2-10\n"
              "  b.c:2-10  renamed: sum_values \u2192 add_items, values \u2192 items, "
              "count \u2192 n, total \u2192 sum, i \u2192 k\n"
              "  c.c:2-10\n\n")
        << r.out;

    const CliResult json = Run({"--shape", "--format", "json", "a.c", "b.c", "c.c", "d.c"});
    EXPECT_NE(json.out.find("\"file\": \"b.c\", \"startLine\": 2, \"endLine\": 10, \"overlaps\": "
                            "false, \"identical\": false, \"renamings\": [\"sum_values \u2192 "
                            "add_items\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"file\": \"c.c\", \"startLine\": 2, \"endLine\": 10, \"overlaps\": "
                            "false, \"identical\": true, \"renamings\": []"),
              std::string::npos);

    // Exact matching finds only the verbatim copy, as before.
    const CliResult exact = Run({"a.c", "b.c", "c.c", "d.c"});
    EXPECT_EQ(exact.out.substr(exact.out.find('\n') + 1), "  a.c:2-10\n  c.c:2-10\n\n")
        << exact.out;
}

// The endings that get C's comment rules get its shapes too.
TEST_F(ShapeRun, EveryCppEndingIsShaped) {
    for (const char* ending : {".h", ".inl", ".ipp", ".c++", ".h++"}) {
        const std::string a = std::string("a") + ending;
        const std::string b = std::string("b") + ending;
        dir.Write(a, std::string("void before(void);\n") + kOriginal);
        dir.Write(b, std::string("static int other;\n") + kRenamed);
        const CliResult r = Run({"--shape", a, b});
        EXPECT_EQ(r.status, 0) << ending << ": " << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find("  [")), "9 lines, 2 copies (1 renamed)") << ending;
    }
}

TEST_F(ShapeRun, MinTokensKeepsShortGenericRunsOut) {
    // Five short lines that every shape shares: 4 + 4 + 4 + 3 + 1 = 16 tokens.
    const std::string generic = "x = 1;\ny = 2;\nz = 3;\nreturn x;\n}\n";
    // The first lines have different shapes, four tokens against five, so the match can't grow
    // upwards: it stays at five lines, the least that -t 5 lets through, and at 16 tokens.
    dir.Write("a.c", "a();\n" + generic);
    dir.Write("b.c", "b(1);\n" + generic);
    // The floor is inclusive: the same 16 tokens are found at 16 and left out at 17, with and
    // without --shape.
    struct Case {
        std::vector<std::string> args;
        bool found;
    } cases[] = {
        {{"--shape"}, false},  // 50 tokens by default
        {{"--shape", "--min-tokens", "16"}, true},
        {{"--shape", "--min-tokens", "17"}, false},
        {{}, false},  // exact mode has the same floor
        {{"--min-tokens", "16"}, true},
        {{"--min-tokens", "17"}, false},
        {{"--min-tokens", "0"}, true},  // no floor
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"a.c", "b.c"});
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(!r.out.empty(), c.found) << (c.args.empty() ? "exact" : c.args.back());
    }
    // The match lines and the report list the pair scan, which no floor changes.
    const CliResult pairs = Run({"--format", "matches", "--report", "r.txt", "a.c", "b.c"});
    EXPECT_EQ(pairs.status, 0) << pairs.err;
    EXPECT_EQ(pairs.out.rfind("Matched 5 executable lines starting at ", 0), 0u) << pairs.out;
    EXPECT_EQ(dir.Read("r.txt").rfind("5 executable lines from a.c and b.c", 0), 0u);
}

TEST_F(ShapeRun, ABaselineOfShapesStaysValidAcrossRenames) {
    dir.Write("a.c", std::string("void before(void);\n") + kOriginal);
    dir.Write("b.c", std::string("static int other;\n") + kRenamed);
    ASSERT_EQ(Run({"--shape", "--write-baseline", "base.json", "a.c", "b.c"}).status, 0);
    // Another renaming of the same function is the same class.
    std::string again = kRenamed;
    // Changes the variable and the word in the message alike. The loop ends because the
    // replacement holds no "sum" itself.
    for (std::size_t at; (at = again.find("sum")) != std::string::npos;)
        again.replace(at, 3, "acc");
    dir.Write("b.c", "static int other;\n" + again);
    const CliResult r =
        Run({"--shape", "--baseline", "base.json", "--fail-on-duplicates", "a.c", "b.c"});
    // Status 0 under --fail-on-duplicates means that the class counts as known; the next check
    // makes sure that it was found and listed at all.
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("]  known\n"), std::string::npos) << r.out;
    // The exact mode's fingerprints are others: the baseline is refused.
    EXPECT_EQ(Run({"--baseline", "base.json", "a.c", "b.c"}).status, 2);
}

// Counts the headers: lines that begin with neither a space nor a line break. Copies are indented
// and a class ends in an empty line, so a header followed by "  a.c:2-10", "  c.c:2-10" and an
// empty line gives 1.
int ClassCount(const std::string& out) {
    int classes = 0;
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        classes += out.compare(at, 1, " ") != 0 && out.compare(at, 1, "\n") != 0;
        // Needed when the last line has no line break: find would give npos, and npos + 1 wraps to
        // 0, so the loop would start over for ever.
        if (out.find('\n', at) == std::string::npos)
            break;
    }
    return classes;
}

// The number is the only difference between the lines, so no two are identical, yet they read
// alike once names and literals are set aside: ext0, ext1 and so on.
std::string Repeated(int count, const std::string& before, const std::string& after) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += before + std::to_string(k) + after;
    return text;
}

// A shell function that a copy renames, with a here-document inside.
std::string ShellCopy(const std::string& name, const std::string& var) {
    return name + "() {\n  " + var + "=\"$1\"\n  if test -z \"$" + var +
           "\"\n  then\n    cat <<EOF\nusage: give a name\nEOF\n    return 1\n  fi\n  echo \"$" +
           var + "\" >>log\n}\n";
}

// Lists, tables and runs of similar calls have one shape on every line: they
// do not match themselves at every shift, while copies beside them, and two
// copies of one region, still match.
TEST_F(ShapeRun, ARepeatingRegionMatchesOnlyOtherCopies) {
    const std::string list = "EXTS = [\n" + Repeated(60, "    \"ext", "\",\n") + "]\n";
    const std::string calls = "void setup(void)\n{\n" +
                              Repeated(12, "    register_cmd(\"cmd", "\", handler, 1);\n") + "}\n";
    const std::string words =
        "TEXT = \"\"\"\n" + Repeated(60, "word", " of the text\n") + "\"\"\"\n";
    // In a.c the calls take 15 lines, so the original function stands at 16-24. The words take 62
    // lines with their delimiters, which gives 1-62 and, after one line in front, 2-63. In a.sh
    // the <<EOF inside quotes must not open a here-document: if it did, the start of the function
    // would be taken as its text up to the EOF line, and the copy at 4-14 would not match from its
    // first line.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        int classes;
        std::string holds;  // in the output
    } cases[] = {
        {"a list", {{"list.py", list}}, 0, ""},
        {"a run of calls", {{"calls.c", calls}}, 0, ""},
        {"a renamed copy beside calls",
         {{"a.c", calls + kOriginal}, {"b.c", std::string("int other;\n") + kRenamed}},
         1,
         "  a.c:16-24\n  b.c:2-10  renamed"},
        {"a string of words", {{"words.py", words}}, 0, ""},
        {"two copies of a string",
         {{"a.py", words}, {"b.py", "x = 1\n" + words}},
         1,
         "  a.py:1-62\n  b.py:2-63\n"},
        {"a here-document word in a quoted string",
         {{"a.sh", "echo \"one\ndata <<EOF\" &&\necho two\n" + ShellCopy("first", "name")},
          {"b.sh", ShellCopy("second", "value")}},
         1,
         "  a.sh:4-14\n  b.sh:1-11  renamed"},
    };
    for (const Case& c : cases) {
        // With the token floor off, a case without classes can't owe that to too few tokens.
        std::vector<std::string> args{"--shape", "--min-tokens", "0"};
        for (const auto& [name, text] : c.files) {
            dir.Write(name, text);
            args.push_back(name);
        }
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(ClassCount(r.out), c.classes) << c.name << ":\n" << r.out;
        EXPECT_EQ(r.out.find("overlapping"), std::string::npos) << c.name << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.holds), std::string::npos) << c.name << ":\n" << r.out;
    }
}

// A block of family j in the names given (function, two parameters, an
// accumulator, a counter): each family has shapes of its own.
std::string FamilyBlock(int j, const std::vector<std::string>& names) {
    // Writes the term j + 1 times: for the operator * and the name b, family 0 gives " * b" and
    // family 1 gives " * b * b".
    const auto terms = [&](const std::string& op, const std::string& name) {
        std::string text;
        for (int k = 0; k <= j; ++k)
            text += " " + op + " " + name;
        return text;
    };
    const std::string& f = names[0];
    const std::string& a = names[1];
    const std::string& b = names[2];
    const std::string& t = names[3];
    const std::string& i = names[4];
    return "int " + f + "(int " + a + ", int " + b + ") {\n" +  //
           "    int " + t + " = " + a + terms("*", b) + ";\n" + "    for (int " + i + " = 0; " + i +
           " < " + b + "; ++" + i + ") {\n" + "        " + t + " += " + i + terms("-", a) +
           ";\n" +                                                //
           "    }\n" +                                            //
           "    if (" + t + " > 10" + terms("&&", a) + ") {\n" +  //
           "        return " + t + " / 2;\n" +                    //
           "    }\n" +                                            //
           "    return " + t + " % (" + b + terms("|", i) + ");\n}\n";
}

// Many classes, each with identical copies, copies of one renamed text and
// copies renamed otherwise: every copy gets its own text's renamings, and
// the result is the same on any number of threads.
TEST_F(ShapeRun, EveryCopyGetsItsOwnRenamingsOnAnyNumberOfThreads) {
    std::vector<std::string> args{"--shape", "--min-tokens", "0", "--format", "json"};
    std::vector<std::string> expected;
    for (int j = 0; j < 12; ++j) {
        const std::string fn = "fn" + std::to_string(j);
        const std::string gn = "gn" + std::to_string(j);
        const std::vector<std::string> first{fn, "a", "b", "total", "i"};
        const std::vector<std::string> second{gn, "x", "y", "sum", "k"};
        // Keeps the function, a and i of the first list, so its renamings are only b and total.
        // With the two files of the second list that makes three renamed copies out of five.
        const std::vector<std::string> third{fn, "a", "n", "acc", "i"};
        const std::string stem = "f" + std::string(j < 10 ? "0" : "") + std::to_string(j);
        const std::pair<const char*, const std::vector<std::string>*> copies[] = {
            {"_a.c", &first},
            {"_b.c", &second},
            {"_c.c", &first},
            {"_d.c", &third},
            {"_e.c", &second}};
        for (const auto& [ending, names] : copies) {
            dir.Write(stem + ending, FamilyBlock(j, *names));
            args.push_back(stem + ending);
        }
        const std::string renamed2 =
            fn + " \u2192 " + gn + ", a \u2192 x, b \u2192 y, total " + "\u2192 sum, i \u2192 k\n";
        // This header is the same for every family, so finding it shows only that some class has
        // it. The count of 12 classes and the lists of copies cover the rest.
        expected.push_back("10 lines, 5 copies (3 renamed)");
        expected.push_back("  " + stem + "_a.c:1-10\n  " + stem +
                           "_b.c:1-10  renamed: " + renamed2 + "  " + stem + "_c.c:1-10\n  " +
                           stem + "_d.c:1-10  renamed: b \u2192 n, total \u2192 acc\n  " + stem +
                           "_e.c:1-10  renamed: " + renamed2);
    }
    std::vector<std::string> text = args;
    // Elements 3 and 4 of args are --format and json, so the default output is left. An option put
    // in before them would make this cut the wrong ones.
    text.erase(text.begin() + 3, text.begin() + 5);  // the text output
    const CliResult r = Run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ClassCount(r.out), 12) << r.out;
    for (const std::string& part : expected)
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin:\n" << r.out;

    // The run on one thread is the yardstick: the others have to repeat its whole JSON output byte
    // for byte, order included.
    std::vector<std::string> one = args;
    one.insert(one.begin(), {"-j", "1"});
    const CliResult single = Run(one);
    ASSERT_EQ(single.status, 0) << single.err;
    for (const char* jobs : {"3", "16"}) {
        std::vector<std::string> many = args;
        many.insert(many.begin(), {"-j", jobs});
        EXPECT_EQ(Run(many).out, single.out) << jobs << " threads";
    }
}

// A line that a literal of earlier lines runs into is read on from inside
// the literal: its names are those after the literal's end.
TEST_F(ShapeRun, ALineInsideALiteralIsReadFromTheLiteral) {
    const auto block = [](const std::string& fn, const std::string& arg, const std::string& last) {
        return "int " + fn + "(int " + arg + ") {\n" +         //
               "    const char* usage = R\"(\n" +              //
               "the tool \"reads\" the file\n" +               //
               ")\"; int " + last + " = " + arg + " + 1;\n" +  //
               "    int count = " + arg + " * 2;\n" +          //
               "    return count * " + arg + ";\n}\n";
    };
    dir.Write("a.cpp", block("first", "alpha", "gamma"));
    dir.Write("b.cpp", "int x;\n" + block("first", "alpha", "delta"));
    const CliResult r = Run({"--shape", "--min-tokens", "0", "a.cpp", "b.cpp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "  a.cpp:1-7\n  b.cpp:2-8  renamed: gamma \u2192 delta\n\n")
        << r.out;
}

}  // namespace
}  // namespace twinscope::clitest
