// The HTML report of real runs: what the page holds and escapes, the pages
// that wait for the script on a large tree, and the page as a browser shows
// it (headless Chromium, skipped when the machine has none).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"
#include "tests/cli/CommandOutput.h"
#include "tests/cli/ReportTree.h"

namespace twinscope::clitest {
namespace {

// Spaces, markup and a byte that is no UTF-8 (\xE9) in one name.
const std::string kOddName = "sub/my <odd> \xE9 file.c";
const std::string kOddNameHtml = "./sub/my &lt;odd&gt; \\xe9 file.c";

// Three classes: f (a.c, sub/b.c), g whose lines end a script element and
// open another (a.c and the odd name), h in all three files.
void WriteTree(const ScratchDir& dir) {
    WriteReportTree(dir, kOddName, " + sizeof \"</script><script>alert(1)</script>\x01\"");
}

// count blocks, each in two places of its own file.
void WriteManyClasses(const ScratchDir& dir, int count) {
    for (int k = 0; k < count; ++k) {
        const std::string block = Block("q" + std::to_string(k) + "_", 5);
        dir.Write("many/m" + std::to_string(k) + ".c", block + "int sep;\n" + block);
    }
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class HtmlReport : public ::testing::Test {
protected:
    CliResult Run(std::vector<std::string> args) {
        // Exact classes: g and h, a line apart in two files, would be one
        // gapped class.
        args.insert(args.begin(),
                    {"-q", "--no-git", "--no-settings", "--min-tokens", "0", "--max-gap", "0"});
        args.emplace_back(".");
        return RunCli(args, dir.Path());
    }
    ScratchDir dir;
};

TEST_F(HtmlReport, HoldsEverythingEscapedAndLoadsNothing) {
    WriteTree(dir);
    const CliResult r = Run({"--format", "html"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& page = r.out;
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<p>3 duplicated blocks; 49 of 54 executable lines duplicated (90.7%) in "
                        "3 files.</p>"),
              std::string::npos);
    // Three classes on one page need no script; the code's script tags are text.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_GE(Occurrences(page, "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;\xE2\x90\x81"),
              12);
    EXPECT_NE(page.find(kOddNameHtml + ":2-7"), std::string::npos);
    EXPECT_EQ(page.find("\x01"), std::string::npos);
    // Nothing from elsewhere: the policy forbids it, and nothing asks for it.
    EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
    EXPECT_EQ(page.find(" src="), std::string::npos);
    EXPECT_EQ(page.find("href=\"http"), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);

    // The classes in the order of the text output, each copy pointing at the next.
    std::vector<std::string> textOrder;
    const std::string text = Run({}).out;
    const std::regex fingerprint("\\[([0-9a-f]{16})\\]");
    for (std::sregex_iterator it(text.begin(), text.end(), fingerprint), end; it != end; ++it)
        textOrder.push_back((*it)[1]);
    std::vector<std::string> pageOrder;
    for (std::sregex_iterator it(page.begin(), page.end(), fingerprint), end; it != end; ++it)
        pageOrder.push_back((*it)[1]);
    EXPECT_EQ(pageOrder, textOrder);
    ASSERT_EQ(textOrder.size(), 3u);
    EXPECT_NE(page.find("<div class=\"copy\" id=\"c1-3\"><div class=\"where\"><a class=\"next\" "
                        "href=\"#c1-1\">next copy &#8594;</a>" +
                        kOddNameHtml + ":9-15</div>"),
              std::string::npos)
        << page;
    // The shared lines in blue, with their line numbers; the context plain.
    EXPECT_NE(page.find("<span class=\"ln\">10</span>int a1;\n<span class=\"hit\"><span "
                        "class=\"ln\">11</span>int g0(int x)"),
              std::string::npos)
        << page;

    // The folders' bars, the larger share of duplicated lines first, each a
    // link to the list of its classes.
    EXPECT_NE(page.find("<a href=\"#d1\" role=\"listitem\"><title>./sub</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<div class=\"share\" id=\"d1\"><h4>./sub: 28 of 31 executable lines "
                        "duplicated (90.3%)</h4>3 classes: <a href=\"#c1\">#1</a>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<div class=\"share\" id=\"f1\"><h4>./sub/b.c: 15 of 16"),
              std::string::npos);
}

TEST_F(HtmlReport, ShapeModeMarksTheRenamedNames) {
    dir.Write("a.c", Block("f", 6) + "int a1;\n");
    dir.Write("b.c", "int b0;\n" + Block("g", 6));
    const CliResult r = Run({"--shape", "--format", "html"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(1 renamed)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("<span class=\"tag\">renamed: f0 \xE2\x86\x92 g0, f1 \xE2\x86\x92 g1"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("int <mark>g2</mark>(int x)"), std::string::npos);
    EXPECT_NE(r.out.find("int <mark>f2</mark>(int x)"), std::string::npos);
}

TEST_F(HtmlReport, ClassesPastTheFirstPageWaitForTheScript) {
    WriteManyClasses(dir, 250);
    const CliResult r = Run({"--format", "html"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& page = r.out;
    const auto firstTemplate = page.find("<template class=\"page\">");
    ASSERT_NE(firstTemplate, std::string::npos);
    EXPECT_EQ(Occurrences(page, "<template class=\"page\">"), 2);
    EXPECT_LT(page.find("id=\"c100\""), firstTemplate);
    EXPECT_GT(page.find("id=\"c101\""), firstTemplate);
    EXPECT_NE(page.find("<noscript><p>The other 150 blocks are shown with JavaScript"),
              std::string::npos);
    EXPECT_EQ(Occurrences(page, "<script>"), 1);
}

// What a browser makes of the page: the classes and bars it shows, no
// script from the code, and the waiting pages moved in when a link names a
// class on them. A screenshot of the small tree's page is left in the build
// folder for a reader.
TEST_F(HtmlReport, ABrowserShowsThePage) {
    WriteTree(dir);
    WriteManyClasses(dir, 150);
    ASSERT_EQ(Run({"-o", "html=report.html"}).status, 0);
    const std::string url = "file://" + dir.Path().string() + "/report.html";
    const std::string screenshot = TWINSCOPE_BINARY_DIR "/screenshots/html-report.png";
    auto [status, dom] = CommandOutput({"bash", ProjectScript("browser-dom.sh"), url, screenshot});
    if (status == 77)
        GTEST_SKIP() << dom;
    ASSERT_EQ(status, 0) << dom;
    EXPECT_NE(dom.find("<h1>Duplicated code</h1>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("id=\"c1\""), std::string::npos);
    EXPECT_NE(dom.find("<title>./sub</title>"), std::string::npos);
    EXPECT_NE(dom.find("&lt;/script&gt;&lt;script&gt;alert(1)"), std::string::npos);
    EXPECT_EQ(Occurrences(dom, "<script"), 1);  // the page's own
    EXPECT_EQ(dom.find("<script>alert"), std::string::npos);
    EXPECT_NE(dom.find(kOddNameHtml), std::string::npos);

    // The last class waits on the second page until a link names it.
    std::tie(status, dom) = CommandOutput({"bash", ProjectScript("browser-dom.sh"), url + "#c153"});
    ASSERT_EQ(status, 0) << dom;
    EXPECT_EQ(dom.find("<template"), std::string::npos);
    EXPECT_NE(dom.find("id=\"c153\""), std::string::npos);
}

}  // namespace
}  // namespace twinscope::clitest
