// The command line lists exactly what the engine's match list holds for the
// same listing, single file and joined files alike.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/MultiFile.h"
#include "engine/DupDetector.h"
#include "engine/Listing.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// Runs the detector in-process and returns its match list as the text the tool is expected to
// print. The listing comes by value, so preparing it leaves the caller's list as it was. A null
// block or appended pointer means no rules of that kind.
std::string EngineLines(StringList listing, int threshold, const StringList* block,
                        const StringList* appended) {
    // The steps depend on each other: the column found here goes into BuildTranList, and the
    // indicators have to be built before the match list is filled.
    const int textColumn = PrepareListing(listing);
    DupDetector detector(threshold, false, CommentRules::Make(block, appended, nullptr));
    detector.BuildTranList(textColumn, listing);
    detector.BuildMatchIndicators();
    std::vector<std::string> lines;
    detector.FillMatchList(lines);
    std::string text;
    // Each match ends in a line break, the last one too, so the result compares byte for byte with
    // standard output; no matches give an empty string.
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

TEST(EngineParity, MatchesOutputEqualsTheEnginesMatchList) {
    ScratchDir dir;
    const std::string example = std::string(TWINSCOPE_SOURCE_DIR) + "/resources/examples/example.c";
    // A second file: the example with its comments changed and lines moved,
    // so that copies are found inside each file and across both.
    std::string other = "int extra(void)\n{\n    return 1;  // one\n}\n";
    {
        StringList lines;
        lines.LoadFromFile(example);
        for (const auto& e : lines.Entries())
            other.append(e.text).append("\n");
    }
    const std::string second = dir.Write("second.c", other);
    // The same comment marks as the two lists below, so the tool and the engine work from equal
    // rules.
    dir.Write("rules.ini", "[BlockComment]\nC=/* */\n[AppendedComment]\nCPP=//\n");
    const StringList block{"/* */"};
    const StringList appended{"//"};

    for (int threshold : {2, 3, 5}) {
        for (bool rules : {false, true}) {
            const std::vector<std::string> settings =
                rules ? std::vector<std::string>{"--settings", "rules.ini"}
                      : std::vector<std::string>{"--lang", "none"};
            // Null here pairs with "--lang none" above: both sides then run without comment rules.
            const StringList* b = rules ? &block : nullptr;
            const StringList* a = rules ? &appended : nullptr;

            std::vector<std::string> args = settings;
            args.insert(args.end(),
                        {"--format", "matches", "-q", "-t", std::to_string(threshold), example});
            StringList single;
            single.LoadFromFile(example);
            const std::string expected = EngineLines(single, threshold, b, a);
            // Two empty outputs would also be equal, so the comparison counts only if the engine
            // found something.
            EXPECT_FALSE(expected.empty()) << threshold;
            CliResult r = RunCli(args, dir.Path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, expected) << "single, threshold " << threshold << ", rules " << rules;

            // The second path goes after the example, the same order JoinFiles gets below.
            args.push_back(second);
            const std::string joined =
                EngineLines(JoinFiles({example, second}, false).lines, threshold, b, a);
            r = RunCli(args, dir.Path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, joined) << "joined, threshold " << threshold << ", rules " << rules;
        }
    }
}

}  // namespace
}  // namespace twinscope::clitest
