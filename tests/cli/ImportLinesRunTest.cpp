// The per-language runs: import lines join no copy unless --keep-imports
// (in token runs too), lines compare by their tokens, and C's preprocessor conditionals are code;
// a settings file keeps its compacted lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

std::string Lines(const std::string& prefix, int count, const std::string& suffix) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += prefix + std::to_string(k) + suffix + "\n";
    return text;
}

CliResult Classes(const ScratchDir& dir, std::initializer_list<std::string> extra,
                  const std::string& a, const std::string& b) {
    std::vector<std::string> args{"-q", "--min-tokens", "0", "-t", "5"};
    args.insert(args.end(), extra);
    args.push_back(a);
    args.push_back(b);
    return RunCli(args, dir.Path());
}

TEST(ImportLinesRun, ThirteenEqualImportsMakeNoClassUnlessKept) {
    const struct {
        const char* ending;
        std::string head;  // before the imports
        std::string imports;
        bool imported;       // else the lines are code, compared by default
        bool tokens = true;  // lexed in token runs: not a whole-line comment there
    } cases[] = {
        {"java", "package p;\n", Lines("import a.b.C", 13, ";"), true},
        {"py", "", Lines("from m import n", 13, ""), true},
        {"go", "package main\n", "import (\n" + Lines("  \"pkg/p", 11, "\"") + ")\n", true},
        {"c", "", Lines("#include \"h", 13, ".h\""), true, false},
        {"cs", "", Lines("using N", 13, ";"), true},
        {"rs", "", "use a::{\n" + Lines("    b", 11, ",") + "};\n", true},
        {"js", "", Lines("const m", 13, " = require('m');"), true},
        // Statements that dispose of what they open are code.
        {"cs", "", Lines("using (var r", 13, " = Open()) Use();"), false},
    };
    // A token run counts tokens: 10 keeps the "( ) ;" of the last lines out.
    for (const bool tokens : {false, true}) {
        for (const auto& c : cases) {
            if (tokens && !c.tokens)
                continue;
            SCOPED_TRACE((tokens ? "--tokens " : "") + c.imports.substr(0, c.imports.find('\n')));
            ScratchDir dir;
            const std::string a = std::string("a.") + c.ending;
            const std::string b = std::string("b.") + c.ending;
            dir.Write(a, c.head + c.imports + "one();\n");
            dir.Write(b, c.head + c.imports + "two();\n");
            const std::initializer_list<std::string> mode = {"--tokens", "--min-tokens", "10"};
            const auto run = [&](bool keep) {
                std::vector<std::string> args(tokens ? mode : std::initializer_list<std::string>{});
                if (keep)
                    args.push_back("--keep-imports");
                args.insert(args.end(), {a, b});
                std::vector<std::string> all{"-q", "--min-tokens", "0", "-t", "5"};
                all.insert(all.end(), args.begin(), args.end());
                return RunCli(all, dir.Path());
            };
            const CliResult byDefault = run(false);
            ASSERT_EQ(byDefault.status, 0) << byDefault.err;
            const CliResult kept = run(true);
            ASSERT_EQ(kept.status, 0) << kept.err;
            EXPECT_NE(kept.out.find(" 2 copies"), std::string::npos) << kept.out;
            if (c.imported)
                EXPECT_EQ(byDefault.out, "");
            else
                EXPECT_EQ(byDefault.out, kept.out);
        }
    }
}

TEST(ImportLinesRun, ConditionalBlocksAreComparedAsCode) {
    // Each copy holds its #if blocks: the class takes all seven lines.
    ScratchDir dir;
    const std::string body =
        "int f(int x) {\n#if WIDE\n  x *= 2;\n#else\n  x += 1;\n#endif\n  return x;\n}\n";
    dir.Write("a.c", "#include <a.h>\n" + body);
    dir.Write("b.c", "void g(void);\n" + body);
    const CliResult r = Classes(dir, {}, "a.c", "b.c");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("  [")), "8 lines, 2 copies") << r.out;
    EXPECT_NE(r.out.find("  a.c:2-9\n  b.c:2-9\n"), std::string::npos) << r.out;
}

TEST(ImportLinesRun, LinesCompareByTokensButASettingsFileKeepsItsBlanks) {
    ScratchDir dir;
    dir.Write("a.c", "x();\nint f(int a,int b){\n  int s=a+b;\n  s=s*2;\n  return s;\n}\n");
    dir.Write("b.c",
              "y();\nint f( int a, int b ) {\n  int s = a + b;\n  s = s * 2;\n  return s;\n}\n");
    const CliResult perLanguage = Classes(dir, {}, "a.c", "b.c");
    ASSERT_EQ(perLanguage.status, 0) << perLanguage.err;
    EXPECT_EQ(perLanguage.out.substr(0, perLanguage.out.find("  [")), "5 lines, 2 copies")
        << perLanguage.out;
    const CliResult lang = Classes(dir, {"--lang", "c-like"}, "a.c", "b.c");
    EXPECT_EQ(lang.out, perLanguage.out);
    dir.Write("rules.ini", "[BlockComment]\nC=/* */\n");
    const CliResult settings = Classes(dir, {"--settings", "rules.ini"}, "a.c", "b.c");
    ASSERT_EQ(settings.status, 0) << settings.err;
    EXPECT_EQ(settings.out, "");
}

}  // namespace
}  // namespace twinscope::clitest
