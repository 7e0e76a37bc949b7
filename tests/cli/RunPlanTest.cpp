// The plan of a run: what the options resolve into before the analysis.
#include "cli/RunPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Options.h"
#include "engine/EngineJobs.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::cli {
namespace {

// Both writers drop what they get, so a message from PlanRun can't mix with the test's own output.
Streams Quiet() {
    Streams streams;
    streams.writeOut = [](std::string_view) {};
    streams.writeErr = [](const std::string&) {};
    return streams;
}

TEST(SetUpAnalysis, CarriesTheJobsAndTheRulesOfTheSettingsFileItHolds) {
    clitest::ScratchDir dir;
    const std::string source = dir.Write("a.c", "int a;\nint b;\n");
    const std::string ini =
        dir.Write("rules.ini", "[CONFIG]\nMINLINES=7\n[BlockComment]\nC=/* */\n");
    const NoteSink none;
    // The second pair gives no -j, so the expected count is whatever HardwareJobs() returns on the
    // machine that runs the test. Where that is 3, both rounds expect the same number.
    for (const auto& [jobs, expected] : {std::pair{std::vector<std::string>{"-j", "3"}, 3},
                                         std::pair{std::vector<std::string>{}, HardwareJobs()}}) {
        std::vector<std::string> args{"--settings", ini, source};
        args.insert(args.end(), jobs.begin(), jobs.end());
        // Moved out of the function: the rules must still be the ones it holds.
        const AnalysisSetup setup = SetUpAnalysis(ParseOptions(args), "twinscope-cli", none);
        EXPECT_EQ(setup.request.jobs, expected);
        EXPECT_EQ(setup.threshold, 7);
        EXPECT_EQ(setup.request.threshold, 7);
        // Stops the test on null, since the rules are read through this raw pointer two lines on.
        // The next check compares addresses, not contents: the request must point at the very
        // object that setup.settings owns, as a pointer to one of the function's locals would
        // dangle after the return.
        ASSERT_NE(setup.request.rules.settings, nullptr);
        EXPECT_EQ(setup.request.rules.settings, setup.settings.get());
        EXPECT_EQ(setup.request.rules.settings->blockCommentRules, StringList{"/* */"});
        EXPECT_EQ(setup.request.files, std::vector<std::string>{source});
    }
}

TEST(PlanRun, AsksOnlyForTheStepsThatItsOutputsAndGatesRead) {
    clitest::ScratchDir dir;
    const std::string source = dir.Write("a.c", "int a;\nint b;\n");
    // Each row gives the extra arguments and the steps they should switch on. The needs add up:
    // matches alone asks for the match lines, and --fail-above beside it brings in the clone
    // classes as well. Rows that leave out the third flag expect renamings.
    const struct Case {
        std::vector<std::string> args;
        bool matchLines;
        bool cloneClasses;
        bool renamings = true;  // which copies were renamed (with --shape)
    } cases[] = {
        {{}, false, true},
        {{"--format", "matches"}, true, false, false},
        {{"--format", "json"}, false, true},
        {{"--format", "json", "--with-pairs"}, true, true},
        {{"--format", "matches", "--fail-above", "1"}, true, true, false},
        {{"--format", "matches", "-o", "sarif=" + (dir.Path() / "o.sarif").string()},
         true,
         true,
         false},
        {{"--report", (dir.Path() / "r.txt").string()}, true, true},
        {{"--format", "csv", "--shape"}, false, true, false},
        {{"--format", "sarif", "--fail-on-duplicates"}, false, true, false},
        {{"--format", "csv", "-o", "html=" + (dir.Path() / "o.html").string()}, false, true},
    };
    Streams streams = Quiet();
    for (const Case& c : cases) {
        std::vector<std::string> args{"--no-settings", source};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunPlan plan = PlanRun(ParseOptions(args), "twinscope-cli", "1", streams);
        // The rows have no names, so the printed arguments tell which one failed.
        EXPECT_EQ(plan.analysis.request.matchLines, c.matchLines) << testing::PrintToString(args);
        EXPECT_EQ(plan.analysis.request.cloneClasses, c.cloneClasses)
            << testing::PrintToString(args);
        EXPECT_EQ(plan.analysis.request.renamings, c.renamings) << testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace twinscope::cli
