/*
 * Checks the JSON that CodeClimateOutput writes for clone reports built by hand, without running
 * the command line program. Each test fills a ReportFixture, has it written to a string and parses
 * that back. Issues are then looked up by index, so the expected values depend on the order of the
 * classes and of the copies within each.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "tests/cli/CloneReportFixture.h"

namespace twinscope::cli {
namespace {

using clitest::Class;
using clitest::Copy;
using nlohmann::json;

clitest::ReportFixture TwoClasses() {
    clitest::ReportFixture f;
    // Both paths are expected to come out relative: one loses its "./", the other the fixture's
    // working directory, /work/project. The lone byte E9 is not valid UTF-8.
    f.files = {"./src/a.c", "/work/project/src/b\xE9.c"};
    f.classes.push_back(Class(6, 0xabc, {Copy(0, 3, 9), Copy(1, 40, 45), Copy(0, 70, 76)}));
    f.classes.push_back(Class(5, 0xdef, {Copy(1, 10, 14), Copy(-1, 0, 0)}));
    return f;
}

json Issues(const clitest::ReportFixture& f) {
    // The parser throws on malformed JSON or invalid UTF-8, so either one fails the calling test.
    return json::parse(clitest::Written(CodeClimateOutput, f));
}

TEST(CodeClimateOutput, OneIssuePerPlacedCopy) {
    const json issues = Issues(TwoClasses());
    ASSERT_TRUE(issues.is_array());
    // Stops the test here on a wrong count, since the lookups below go up to index 3 and are not
    // range-checked on a const array.
    ASSERT_EQ(issues.size(), 4u);  // the copy without a file has no path to show
    const json first = issues[0];
    EXPECT_EQ(first["type"], "issue");
    EXPECT_EQ(first["check_name"], "duplicate-block");
    // The copies span 6 and 7 lines of their files, 6 of them compared.
    // Each issue names the other places of its class.
    EXPECT_EQ(first["description"],
              "6-7 lines (6 compared) duplicated in 3 places, also at src/b\xC3\xA9.c:40, "
              "src/a.c:70");
    EXPECT_EQ(issues[1]["description"],
              "6-7 lines (6 compared) duplicated in 3 places, also at src/a.c:3, src/a.c:70");
    EXPECT_EQ(first["categories"], json::array({"Duplication"}));
    EXPECT_EQ(first["severity"], "minor");
    EXPECT_EQ(first["location"], json::parse(R"({"path": "src/a.c",
                                                 "lines": {"begin": 3, "end": 9}})"));
    // Bytes that are not UTF-8 stay readable, one character each.
    EXPECT_EQ(issues[1]["location"]["path"], "src/b\xC3\xA9.c");
    // The copy without a file still counts as one of the 2 places, but there is nothing to name
    // after "also at".
    EXPECT_EQ(issues[3]["description"], "5 lines duplicated in 2 places");

    std::set<std::string> fingerprints;
    for (const json& issue : issues)
        fingerprints.insert(issue["fingerprint"].get<std::string>());
    // Issues 0 and 2 share both class and file, so those two alone cannot make a fingerprint.
    EXPECT_EQ(fingerprints.size(), issues.size());
}

TEST(CodeClimateOutput, ADescriptionNamesAFewPlaces) {
    clitest::ReportFixture f;
    f.files = {"a.c"};
    std::vector<ClonePlace> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Copy(0, 1 + 10 * i, 5 + 10 * i));
    f.classes.push_back(Class(5, 0x1, many));
    // The last copy has 39 others: five are named, which leaves 34.
    EXPECT_EQ(Issues(f)[39]["description"],
              "5 lines duplicated in 40 places, also at a.c:1, a.c:11, a.c:21, a.c:31, a.c:41 and "
              "34 more");
}

TEST(CodeClimateOutput, FingerprintsSurviveMovedLines) {
    // GitLab compares a merge request's issues to its target's by
    // fingerprint: copies that only moved are the same issues.
    clitest::ReportFixture moved = TwoClasses();
    // Only line numbers change; class fingerprints, files and the order of copies stay.
    for (auto& cloneClass : moved.classes) {
        for (auto& copy : cloneClass.copies) {
            copy.firstLine += 11;
            copy.lastLine += 11;
        }
    }
    const json before = Issues(TwoClasses());
    const json after = Issues(moved);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i]["fingerprint"], after[i]["fingerprint"]) << i;
}

TEST(CodeClimateOutput, NoClassesIsAnEmptyArray) {
    EXPECT_EQ(clitest::Written(CodeClimateOutput, clitest::ReportFixture{}), "[]\n");
    // The file list is empty here, so a file of -1 must never be used as an index.
    clitest::ReportFixture unplaced;
    unplaced.classes.push_back(Class(2, 1, {Copy(-1, 0, 0), Copy(-1, 0, 0)}));
    EXPECT_EQ(Issues(unplaced), json::array());
}

}  // namespace
}  // namespace twinscope::cli
