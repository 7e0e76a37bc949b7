// twinscope-cli --format json: the versioned form, the match pairs only with
// --with-pairs, and every form of real runs against the repository's schema
// (scripts/validate-json.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ResultFile.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/CommandOutput.h"

namespace twinscope::clitest {
namespace {

using nlohmann::json;

// Enough tokens per copy for the default token floor.
std::string Block(const std::string& name) {
    std::string text;
    for (int k = 0; k < 7; ++k) {
        text += "    " + name + "[" + std::to_string(k) + "] = compute(" + name + ", " +
                std::to_string(k) + ") + offset * scale;\n";
    }
    return text;
}

// The validator's exit status and output.
std::pair<int, std::string> Validate(std::vector<std::string> files) {
    files.insert(files.begin(), {"bash", ProjectScript("validate-json.sh")});
    return CommandOutput(files);
}

class JsonResult : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("a.c", "int a0;\n" + Block("v") + "int a1;\n" + Block("w"));
        dir.Write("b.c", "int b0;\n" + Block("v") + "int b1;\n");
        dir.Write("c.c", "int c0;\n" + Block("w") + "int c1;\n");
    }
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-q", "-t", "5"});
        args.insert(args.end(), {"a.c", "b.c", "c.c"});
        return RunCli(args, dir.Path());
    }
    json Parsed(const std::vector<std::string>& args) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    ScratchDir dir;
};

TEST_F(JsonResult, HoldsTheMatchPairsOnlyWithWithPairs) {
    const CliResult plain = Run({"--format", "json"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The version comes first, so that a reader can tell the form at once.
    EXPECT_EQ(plain.out.substr(0, 18), "{\n  \"version\": 3,\n") << plain.out;
    const json classesOnly = json::parse(plain.out);
    EXPECT_FALSE(classesOnly.contains("duplicates")) << plain.out;
    EXPECT_FALSE(classesOnly.contains("counts")) << plain.out;
    EXPECT_EQ(classesOnly["classes"].size(), 2u);

    const json withPairs = Parsed({"--format", "json", "--with-pairs"});
    EXPECT_EQ(withPairs["version"], 3);
    ASSERT_EQ(withPairs["duplicates"].size(), 2u) << withPairs.dump(2);
    EXPECT_EQ(withPairs["counts"]["duplicates"], 2);
    EXPECT_EQ(withPairs["duplicates"][0]["length"], 7);
    // The rest is the same object.
    json rest = withPairs;
    rest.erase("duplicates");
    rest.erase("counts");
    EXPECT_EQ(rest, classesOnly);

    // -o json=FILE takes the option too; the other formats pass it over.
    const CliResult both = Run({"--with-pairs", "--format", "text", "-o", "json=r.json"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(json::parse(dir.Read("r.json")), withPairs);
    EXPECT_EQ(both.out, Run({"--format", "text"}).out);
}

TEST_F(JsonResult, WithoutPairsTheirScanDoesNotRunAndWithThemItsCapHolds) {
    // One short block 11,000 times: about 60 million match pairs, over the
    // cap of the match list, but a single clone class.
    std::string many;
    for (int i = 0; i < 11000; ++i)
        many += "x = 1;\ny = 2;\nunique" + std::to_string(i) + "();\n";
    dir.Write("many.c", many);
    const std::vector<std::string> args{"-q", "-t", "2", "--min-tokens", "0", "--format", "json"};
    std::vector<std::string> run = args;
    run.push_back("many.c");
    const CliResult classes = RunCli(run, dir.Path());
    ASSERT_EQ(classes.status, 0) << classes.err;
    const json result = json::parse(classes.out);
    ASSERT_EQ(result["classes"].size(), 1u);
    EXPECT_EQ(result["classes"][0]["copies"].size(), 11000u);

    run.insert(run.end() - 1, "--with-pairs");
    const CliResult pairs = RunCli(run, dir.Path());
    EXPECT_EQ(pairs.status, 2);
    EXPECT_NE(pairs.err.find("more than the 50000000 that can be listed"), std::string::npos)
        << pairs.err;
    EXPECT_EQ(pairs.out, "");
}

TEST_F(JsonResult, EveryFormValidatesAgainstTheSchema) {
    ASSERT_EQ(Run({"--write-baseline", "base.json"}).status, 0);
    ASSERT_EQ(Run({"--shape", "--write-baseline", "shape-base.json"}).status, 0);
    ASSERT_EQ(Run({"--tokens", "--write-baseline", "tokens-base.json"}).status, 0);
    // A new class, and a renamed copy of a known one for --shape.
    dir.Write("c.c", "int c0;\n" + Block("w") + "int c1;\n" + Block("u") + "int c2;\n" +
                         Block("u") + "int c3;\n" + Block("q"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"plain", {}},
        {"pairs", {"--with-pairs"}},
        {"baseline", {"--baseline", "base.json"}},
        {"baseline-pairs", {"--baseline", "base.json", "--with-pairs"}},
        {"shape", {"--shape"}},
        {"shape-baseline-pairs", {"--shape", "--with-pairs", "--baseline", "shape-base.json"}},
        {"tokens", {"--tokens"}},
        {"tokens-baseline", {"--tokens", "--baseline", "tokens-base.json"}},
        {"gapped", {"g.c"}},
    };
    // The block of a.c and b.c once more, a line inserted in its middle.
    const std::string v = Block("v");
    const std::size_t half = v.find('\n', v.size() / 2) + 1;
    dir.Write("g.c", "int g0;\n" + v.substr(0, half) + "    inserted();\n" + v.substr(half));
    std::vector<std::string> files;
    for (const Case& c : cases) {
        std::vector<std::string> args{"--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        files.push_back(dir.Write(std::string(c.name) + ".json", r.out));
    }
    const json gapped = json::parse(dir.Read("gapped.json"));
    const auto isGapped = [](const json& c) { return c.contains("gapped"); };
    const auto joined = std::find_if(gapped["classes"].begin(), gapped["classes"].end(), isGapped);
    ASSERT_NE(joined, gapped["classes"].end()) << gapped.dump(2);
    EXPECT_EQ((*joined)["copies"][0]["file"], "g.c");
    EXPECT_EQ((*joined)["copies"][0]["gaps"],
              json::parse(R"([{"file": "g.c", "startLine": 6, "endLine": 6}])"));
    EXPECT_EQ((*joined)["copies"][1]["gaps"], json::array());
    const json shape = json::parse(dir.Read("shape.json"));
    ASSERT_NE(shape.dump().find("\"renamings\":[\""), std::string::npos) << shape.dump(2);
    // No executable lines after comment removal: empty lists everywhere.
    dir.Write("empty.c", "// one\n// two\n");
    const CliResult empty =
        RunCli({"-q", "--format", "json", "--with-pairs", "empty.c"}, dir.Path());
    ASSERT_EQ(empty.status, 0) << empty.err;
    files.push_back(dir.Write("empty.json", empty.out));

    const auto [status, output] = Validate(files);
    if (status == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;

    // A renamed field, a field of another form, a state without a baseline
    // and pairs without their counts all fail, so that a pass means something.
    const json plain = json::parse(dir.Read("plain.json"));
    json renamed = plain;
    renamed["classes"][0]["copies"][0]["firstLine"] =
        renamed["classes"][0]["copies"][0]["startLine"];
    renamed["classes"][0]["copies"][0].erase("startLine");
    json older = plain;
    older["version"] = 2;
    json stateless = plain;
    stateless["classes"][0]["state"] = "new";
    // Gaps on a copy of a class that is not gapped; a gapped class without them.
    json strayGaps = plain;
    strayGaps["classes"][0]["copies"][0]["gaps"] = json::array();
    json gapless = gapped;
    for (json& c : gapless["classes"]) {
        if (c.contains("gapped"))
            c["copies"][1].erase("gaps");
    }
    json pairsOnly = json::parse(dir.Read("pairs.json"));
    pairsOnly.erase("counts");
    // A token run's copy with one column of its two, and with a column 0.
    const json tokens = json::parse(dir.Read("tokens.json"));
    // (The run begins at the ";" of "int a0;", which "int b0;" shares.)
    ASSERT_EQ(tokens["classes"][0]["copies"][0]["startColumn"], 7) << tokens.dump(2);
    json halfColumns = tokens;
    halfColumns["classes"][0]["copies"][0].erase("endColumn");
    json columnZero = tokens;
    columnZero["classes"][0]["copies"][0]["startColumn"] = 0;
    // A pair's copy in the form of version 2.
    json oldPairNames = json::parse(dir.Read("pairs.json"));
    json& pairCopy = oldPairNames["duplicates"][0]["copies"][0];
    pairCopy["fileFirst"] = pairCopy["startLine"];
    pairCopy.erase("startLine");
    for (const auto& [name, document] :
         {std::pair{"renamed", renamed}, std::pair{"older", older},
          std::pair{"stateless", stateless}, std::pair{"pairs-only", pairsOnly},
          std::pair{"old-pair-names", oldPairNames}, std::pair{"half-columns", halfColumns},
          std::pair{"column-zero", columnZero}, std::pair{"stray-gaps", strayGaps},
          std::pair{"gapless", gapless}}) {
        const std::string file = dir.Write(std::string("bad-") + name + ".json", document.dump());
        EXPECT_EQ(Validate({file}).first, 1) << name;
    }
}

// A name that is no valid UTF-8 cannot stand in a JSON string as it is: its
// bytes go beside it, so that "\xff.c" and "ÿ.c", shown alike, stay apart
// in the JSON and Code Quality outputs and in what the window reads back.
TEST_F(JsonResult, NamesThatAreNoUtf8KeepTheirBytesBeside) {
    const std::string raw = "\xff.c";
    const std::string shown = "\xc3\xbf.c";  // ÿ.c, as the raw name is shown
    dir.Write(raw, Block("v"));
    dir.Write(shown, Block("v"));
    const std::vector<std::string> args{"-q", "--format", "json", "--with-pairs", raw, shown};
    const CliResult r = RunCli(args, dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json result = json::parse(r.out);
    ASSERT_EQ(result["files"].size(), 2U);
    EXPECT_EQ(result["files"][0], result["files"][1]);  // shown alike
    // Back from the bytes where they are given, else the name itself.
    const auto decode = [](const json& name, const json* bytes) {
        if (bytes == nullptr || bytes->is_null())
            return name.get<std::string>();
        std::string out;
        const std::string hex = bytes->get<std::string>();
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    };
    std::set<std::string> files;
    for (std::size_t i = 0; i < 2; ++i)
        files.insert(decode(result["files"][i], &result["filesBytes"][i]));
    EXPECT_EQ(files, (std::set<std::string>{raw, shown}));
    std::set<std::string> inputs;
    for (std::size_t i = 0; i < 2; ++i)
        inputs.insert(decode(result["inputs"][i], &result["inputsBytes"][i]));
    EXPECT_EQ(inputs, files);
    for (const json* copies :
         {&result["classes"][0]["copies"], &result["duplicates"][0]["copies"]}) {
        std::set<std::string> named;
        for (const json& copy : *copies)
            named.insert(
                decode(copy["file"], copy.contains("fileBytes") ? &copy["fileBytes"] : nullptr));
        EXPECT_EQ(named, files);
    }
    // The window's Open Result reads the same names back.
    const ResultClasses read = ParseResult(r.out, "result.json");
    EXPECT_EQ(std::set<std::string>(read.files.begin(), read.files.end()), files);

    const CliResult quality = RunCli({"-q", "--format", "codeclimate", raw, shown}, dir.Path());
    ASSERT_EQ(quality.status, 0) << quality.err;
    std::set<std::string> paths;
    for (const json& issue : json::parse(quality.out)) {
        const json& at = issue["location"];
        paths.insert(decode(at["path"], at.contains("pathBytes") ? &at["pathBytes"] : nullptr));
    }
    EXPECT_EQ(paths, files);

    const auto [status, output] = Validate({dir.Write("names.json", r.out)});
    if (status == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
    json odd = result;
    odd["filesBytes"][0] = "f";
    EXPECT_EQ(Validate({dir.Write("bad-bytes.json", odd.dump())}).first, 1);
}

// What the walk of a directory left out is listed, as binary files are,
// with the bytes of a name that is no UTF-8 beside it.
TEST_F(JsonResult, LinksOutOfTheTreeAndSpecialFilesAreListed) {
    const std::string oddLink = "src/\xff-out.c";
    dir.Write("src/a.c", Block("v"));
    dir.Write("src/b.c", Block("v"));
    std::filesystem::create_symlink("../a.c", dir.Path() / "src/out.c");
    std::filesystem::create_symlink("../a.c", dir.Path() / oddLink);
    ASSERT_EQ(::mkfifo((dir.Path() / "src/fifo.c").c_str(), 0600), 0);
    const CliResult r = RunCli({"-q", "--no-git", "--format", "json", "src"}, dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json result = json::parse(r.out);
    EXPECT_EQ(result["files"], json::parse(R"(["src/a.c", "src/b.c"])"));
    EXPECT_EQ(result["linksOutside"], json::parse("[\"src/out.c\", \"src/\u00ff-out.c\"]"))
        << r.out;
    EXPECT_EQ(result["linksOutsideBytes"], json::parse(R"([null, "7372632fff2d6f75742e63"])"));
    EXPECT_EQ(result["specialSkipped"], json::parse(R"(["src/fifo.c"])"));
    EXPECT_FALSE(result.contains("specialSkippedBytes"));
    // Followed, the links are read (the same file once) and listed no more.
    const CliResult followed =
        RunCli({"-q", "--no-git", "--follow-links", "--format", "json", "src"}, dir.Path());
    ASSERT_EQ(followed.status, 0) << followed.err;
    EXPECT_EQ(json::parse(followed.out)["linksOutside"], json::array());

    const auto [status, output] = Validate({dir.Write("skipped.json", r.out)});
    if (status == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
    json odd = result;
    odd["specialSkipped"][0] = 1;
    EXPECT_EQ(Validate({dir.Write("bad-special.json", odd.dump())}).first, 1);
    odd = result;
    odd["linksOutsideBytes"][1] = "f";
    EXPECT_EQ(Validate({dir.Write("bad-link-bytes.json", odd.dump())}).first, 1);
}

// One rule set over the whole listing: a comment left open at the end of a
// file hides the next file's header, so that a copy runs on from one file
// into the next. Both arrays name its end alike, and only where it differs.
TEST_F(JsonResult, ACopyIntoTheNextFileNamesItsEndFileInBothArrays) {
    // (An unindented first line, so that the listing's text column is
    // that of the files' text.)
    dir.Write("p1.c", "int p;\n" + Block("v") + "/* open\n");
    dir.Write("p2.c", "closed */\n" + Block("w"));
    dir.Write("p3.c", "int p;\n" + Block("v") + "/* open\n");
    dir.Write("p4.c", "closed */\n" + Block("w"));
    const CliResult r =
        RunCli({"-q", "--format", "json", "--with-pairs", "--settings",
                std::string(TWINSCOPE_SOURCE_DIR) + "/resources/settings/c-like.ini", "p1.c",
                "p2.c", "p3.c", "p4.c"},
               dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json result = json::parse(r.out);
    std::vector<json> copies;
    for (const json& pair : result["duplicates"])
        copies.insert(copies.end(), pair["copies"].begin(), pair["copies"].end());
    const std::size_t pairCopies = copies.size();
    for (const json& c : result["classes"])
        copies.insert(copies.end(), c["copies"].begin(), c["copies"].end());
    int acrossPairs = 0;
    int acrossClasses = 0;
    for (std::size_t k = 0; k < copies.size(); ++k) {
        const json& copy = copies[k];
        ASSERT_TRUE(copy.contains("startLine") && copy.contains("endLine")) << copy.dump();
        if (!copy.contains("endFile"))
            continue;
        EXPECT_NE(copy["endFile"], copy["file"]) << copy.dump();
        ++(k < pairCopies ? acrossPairs : acrossClasses);
    }
    EXPECT_EQ(acrossClasses, 2) << r.out;
    EXPECT_GE(acrossPairs, 2) << r.out;
    const auto [status, output] = Validate({dir.Write("across.json", r.out)});
    if (status == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace twinscope::clitest
