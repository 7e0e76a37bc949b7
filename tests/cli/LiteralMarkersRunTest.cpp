// Comment markers inside string literals through the whole command line:
// the built-in rules read them as text, a settings file keeps its markers,
// and --shape lexes what the file says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

const std::string kCLike = std::string(TWINSCOPE_SOURCE_DIR) + "/resources/settings/c-like.ini";

std::string Summary(const std::string& err) {
    return err.substr(err.find(": ") + 2);
}

class LiteralMarkersRun : public ::testing::Test {
protected:
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--min-tokens", "0", "--no-color"});
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(LiteralMarkersRun, UrlsInStringsAreNotCutAtTheirSlashes) {
    std::string text;
    for (int i = 1; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        text += "check(\"https://host" + n + ".example/path" + n + "\", " + n + ");\n";
    }
    dir.Write("urls.c", text);
    const CliResult r = Run({"urls.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Summary(r.err),
              "1 file, 12 executable lines, 0 duplicated (0.0%), 0 clone classes\n");

    // The same rules from a settings file are the window's markers: every
    // line is cut after "https:", and the twelve are one line repeated.
    const CliResult window = Run({"--settings", kCLike, "urls.c"});
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(Summary(window.err),
              "1 file, 12 executable lines, 12 duplicated (100.0%), 7 clone classes\n");
}

TEST_F(LiteralMarkersRun, ABlockMarkerInAStringOpensNoComment) {
    const std::string function =
        "int f(int a)\n{\n    int b = a + 1;\n    int c = b * 2;\n    int d = c - 3;\n"
        "    return d;\n}\n";
    dir.Write("one.c", "const char *accept = \"text/*\";\n" + function);
    dir.Write("two.c", function);
    const CliResult r = Run({"one.c", "two.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "  one.c:2-8\n  two.c:1-7\n\n") << r.out;

    // With the settings file the "/*" swallows the function, as in the window.
    const CliResult window = Run({"--settings", kCLike, "one.c", "two.c"});
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(window.out, "");
    const CliResult matches = Run({"--settings", kCLike, "--format", "matches", "one.c", "two.c"});
    EXPECT_EQ(matches.out, "");
}

TEST_F(LiteralMarkersRun, ShapesSeeTheHereDocumentAfterAHashInAString) {
    const std::string body =
        "\talpha one two three\n\tbeta four five six\n\tgamma seven eight\n"
        "\tdelta nine ten\n\tepsilon eleven twelve\n\tEOF\n";
    // The "#" inside the quotes once cut the line before "<<-EOF", so the
    // here-document went unseen and its lines were read as code.
    dir.Write("a.sh", "test_it () {\n\tsed \"s/#.*$//\" >expect <<-EOF &&\n" + body + "}\n");
    dir.Write("b.sh", "other () {\n\tcat >expect <<-EOF\n" + body + "\ttrue\n}\n");
    for (const bool shape : {true, false}) {
        std::vector<std::string> args{"-t", "5", "a.sh", "b.sh"};
        if (shape)
            args.insert(args.begin(), "--shape");
        const char* const mode = shape ? "shape" : "exact";
        const CliResult r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("6 lines, 2 copies"), std::string::npos) << mode << r.out;
        EXPECT_NE(r.out.find("  a.sh:3-8\n  b.sh:3-8\n"), std::string::npos) << mode << r.out;
    }
}

}  // namespace
}  // namespace twinscope::clitest
